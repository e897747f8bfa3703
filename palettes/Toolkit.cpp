/*
 * Gives palette code its low-level steps for taking bytes and text apart and for formatting
 * colours and messages. BigEndianReader moves a cursor through binary data and throws PaletteError
 * when a read does not fit, while the hex, UTF-16 and component parsers return false and leave the
 * message to their caller. Lines hands out trimmed views one at a time from what is left of its
 * text. The output helpers clean names for messages and turn a value with its alpha into hex.
 */
#include "palettes/Toolkit.h"

#include "palettes/Formats.h"
#include "palettes/Note.h"

#include <bit>
#include <cstdio>

namespace ccp {

// Digits past count * each are ignored. On a bad digit, the entries before it have already been
// written.
bool HexBytes(std::string_view digits, int* bytes, std::size_t count, std::size_t each) {
    if (digits.size() < count * each)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        int v = 0;
        for (std::size_t k = 0; k < each; ++k) {
            const int d = HexDigit(digits[i * each + k]);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        // A single digit stands for itself doubled: 8 gives 8 * 17 = 136, which is 0x88.
        bytes[i] = each == 1 ? v * 17 : v;
    }
    return true;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::uint32_t BigEndianReader::Word(std::size_t size, const char* what) {
    Need(size, what);
    std::uint32_t v = 0;
    // With more than four bytes the first ones would be shifted out of the result.
    for (std::size_t i = 0; i < size; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += size;
    return v;
}

float BigEndianReader::Float(const char* what) {
    return std::bit_cast<float>(Word(4, what));
}

std::string_view BigEndianReader::Bytes(std::size_t size, const char* what) {
    Need(size, what);
    const auto v = bytes_.substr(at_, size);
    at_ += size;
    return v;
}

void BigEndianReader::Fail(const std::string& why) const {
    throw PaletteError(0, "byte " + std::to_string(at_) + ": " + why);
}

void BigEndianReader::Need(std::size_t size, const char* what) const {
    // Subtracting keeps a huge size from overflowing, as at_ + size could; it relies on at_ never
    // passing end_.
    if (end_ - at_ < size)
        Fail(std::string(what) + (inBlock_ ? " runs past the end of its block"
                                           : " is cut short by the end of the file"));
}

// Appends to out as it goes, so text converted before a failure stays there. An odd last byte
// makes the result false after the whole units are converted.
bool Utf16ToUtf8(std::string_view units, bool big, std::string& out) {
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(units[i]);
        const auto b = static_cast<unsigned char>(units[i + 1]);
        return big ? (a << 8 | b) : (b << 8 | a);
    };
    const std::size_t n = units.size() / 2 * 2;
    for (std::size_t i = 0; i < n; i += 2) {
        char32_t u = unit(i);
        // One zero unit at the very end is a terminator and is dropped; a zero anywhere else is
        // refused below.
        if (u == 0 && i + 2 == n)
            break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= n) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if ((u >= 0xD800 && u <= 0xDFFF) || u == 0)
            return false;
        AppendUtf8(out, u);
    }
    return n == units.size();
}

Lines::Lines(std::string_view bytes) : rest_(bytes) {
    if (rest_.substr(0, 3) == "\xEF\xBB\xBF")
        rest_.remove_prefix(3);
}

bool Lines::Next(std::string_view& line, std::size_t& number) {
    if (rest_.empty())
        return false;
    const auto end = rest_.find('\n');
    line = TrimmedView(rest_.substr(0, end));
    // A newline that ends the text yields no extra empty line.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    number = ++number_;
    return true;
}

// On failure value is untouched, though leading blanks may be gone from rest. "-0" passes as 0.
bool ReadComponent(std::string_view& rest, int& value) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    rest.remove_prefix(start);
    std::size_t i = (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
    const std::size_t digits = i;
    long long v = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        // Growth stops once past 255, so a long run of digits cannot overflow: "99999" stays at
        // 999 and is refused.
        if (v <= 255)
            v = v * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == digits || (i < rest.size() && rest[i] != ' ' && rest[i] != '\t'))
        return false;
    if (rest[0] == '-' && v != 0)
        return false;
    if (v > 255)
        return false;
    value = static_cast<int>(v);
    rest.remove_prefix(i);
    return true;
}

std::string LineText(std::string_view text, bool css, bool& changed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            out += ' ';
            changed = true;
        } else {
            out += text[i];
            if (css && c == '*' && i + 1 < text.size() && text[i + 1] == '/')
                out += ' ';
        }
    }
    return out;
}

std::string ReportedLineText(const PaletteOut& out, std::string_view text, bool css) {
    bool changed = false;
    std::string line = LineText(text, css, changed);
    if (changed)
        out.report(line + ": control characters written as blanks");
    return line;
}

// Red is the low byte: 0x332211 becomes "#112233".
std::string HexColour(std::int32_t value, int alpha) {
    const auto v = static_cast<std::uint32_t>(value);
    char text[16];
    if (alpha == 255)
        std::snprintf(text, sizeof text, "#%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF,
                      (v >> 16) & 0xFF);
    else
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF,
                      (v >> 16) & 0xFF, static_cast<unsigned>(alpha) & 0xFF);
    return text;
}

// An empty result means the top byte is zero and the value can be written as RGB.
std::string NoRgbValue(std::string_view name, std::int32_t value, bool css) {
    const auto high = static_cast<std::uint32_t>(value) >> 24;
    if (high == 0)
        return {};
    bool changed = false;
    return LineText(name, css, changed) + ": " +
           (high == 0x80 ? "a system colour" : "not an RGB colour") + " (" + ColorLiteral(value) +
           ")";
}

Alphas::Alphas(const PaletteOut& out) : out_(out) {
    if (out.alpha)
        for (std::size_t i = 0; i < out.count && !any; ++i)
            any = AlphaByte(out.alpha(i)) != 255;
}

int Alphas::operator()(std::size_t i) const {
    // When any is false, out_.alpha is not called, since it may be unset.
    return any ? AlphaByte(out_.alpha(i)) : 255;
}

} // namespace ccp
