#pragma once
// What the palette formats share: bounded big-endian bytes, UTF-16 with one
// policy, text lines, hex bytes, numbers written short and a line of text
// no reader can break.
#include "palettes/Formats.h"
#include "palettes/Palette.h"

#include "base/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ccp {

// `count` bytes from the hex digits of `digits`, `each` (1 or 2) a byte; one
// digit is doubled ("f" is "ff"). False unless every digit read is one.
bool HexBytes(std::string_view digits, int* bytes, std::size_t count, std::size_t each);

// A number as short as it reads back: "0.5", "100", "1e+06".
std::string Number(double v);

// Big-endian words of a binary palette, each read checked against the end
// of the file or of the block it is limited to. A refusal names the byte.
class BigEndianReader {
  public:
    explicit BigEndianReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t At() const { return at_; }
    std::size_t Left() const { return end_ - at_; }

    // Reads stop at `end`, the end of the current block; Whole() lifts that.
    void Limit(std::size_t end) { end_ = end, inBlock_ = true; }
    void Whole() { end_ = bytes_.size(), inBlock_ = false; }

    std::uint32_t Word(std::size_t size, const char* what);
    float Float(const char* what);
    std::string_view Bytes(std::size_t size, const char* what);

    [[noreturn]] void Fail(const std::string& why) const;

  private:
    void Need(std::size_t size, const char* what) const;

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = bytes_.size();
    bool inBlock_ = false;
};

// UTF-16 code units as UTF-8, big-endian (`big`) or little-endian. The one
// policy: a pair of surrogates is one character, and a lone surrogate or a
// zero unit inside the text is refused (false), never guessed at. One zero
// unit at the end, a terminator, is dropped.
[[nodiscard]] bool Utf16ToUtf8(std::string_view units, bool big, std::string& out);

// A palette's text, a line at a time, each without its blanks at either
// end, a UTF-8 byte-order mark taken off: views into the bytes, so that a
// file of millions of empty lines costs nothing but the walk.
class Lines {
  public:
    explicit Lines(std::string_view bytes);

    // The next line and its number (from 1); false after the last.
    bool Next(std::string_view& line, std::size_t& number);

  private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

// A colour component: decimal digits with an optional sign, then a blank or
// the end. False for anything else, or a value outside 0 to 255.
bool ReadComponent(std::string_view& rest, int& value);

// A name or section on a line of its own that has no escapes (a GPL colour
// line or header, a comment): every control byte but the tab becomes a blank,
// since a line feed, a CR or a Ctrl-Z would end the line for some reader and
// turn the rest into a line of its own. In a CSS comment (`css`), "*/" would
// end the comment: it is written "* /". `changed` is set when a byte was.
std::string LineText(std::string_view text, bool css, bool& changed);

// The same for a writer, what it changed said through `out.report`.
std::string ReportedLineText(const PaletteOut& out, std::string_view text, bool css);

// Names given out once each: a name given again is numbered apart, name,
// `before`, a number from 2, `after` ("Red_2", "Theme (2)", "--red-2"), with
// the first number no name holds, taken or reserved, so that no later name
// takes it back. Each name remembers the number its next repeat tries first:
// every number below it is taken for good, so a name given thousands of
// times costs no more than as many different names. `foldCase`: names that
// differ only in ASCII case are one, as the scripts' names are. Each name
// given out may carry a `Payload` (what it was given for).
template <class Payload = char> class NamesApart {
  public:
    NamesApart(std::string before, std::string after, bool foldCase)
        : before_(std::move(before)), after_(std::move(after)), fold_(foldCase) {}

    // Holds `name` back for a later Claim of its own: no number takes it.
    void Reserve(const std::string& name) { taken_.try_emplace(Key(name)); }

    // What `name` was given out with; nullptr when it was not.
    const Payload* Given(const std::string& name) const {
        const auto it = taken_.find(Key(name));
        return it != taken_.end() && it->second.given ? &it->second.payload : nullptr;
    }

    // `name` when no Claim gave it before, else it numbered apart; given out.
    std::string Claim(const std::string& name, Payload payload = {}) {
        Use& use = taken_[Key(name)];
        if (!use.given) {
            use.given = true;
            use.payload = std::move(payload);
            return name;
        }
        for (;; ++use.next) {
            std::string numbered = name + before_ + std::to_string(use.next) + after_;
            const auto [it, fresh] = taken_.try_emplace(Key(numbered));
            if (fresh) {
                it->second.given = true;
                it->second.payload = std::move(payload);
                ++use.next;
                return numbered;
            }
        }
    }

  private:
    struct Use {
        bool given = false;   // given out already
        std::size_t next = 2; // the number its next repeat tries first
        Payload payload{};
    };
    std::string Key(const std::string& name) const { return fold_ ? UpperCase(name) : name; }

    std::string before_, after_;
    bool fold_;
    TextMap<Use> taken_;
};

// A script value ($00BBGGRR) as CSS writes it: "#rrggbb", or "#rrggbbaa"
// when `alpha` is not opaque.
std::string HexColour(std::int32_t value, int alpha = 255);

// What a writer says of a colour with no RGB value (a system colour, high
// byte $80, or any other high byte): "NAME: a system colour ($80000005)",
// the name as LineText writes it. Empty for a plain RGB value.
std::string NoRgbValue(std::string_view name, std::int32_t value, bool css);

// Each colour's alpha as a byte, and whether any is not opaque.
struct Alphas {
    explicit Alphas(const PaletteOut& out);
    int operator()(std::size_t i) const;
    bool any = false;

  private:
    const PaletteOut& out_;
};

} // namespace ccp
