/*
 * Keeps registry settings in memory as an ordered list of keys, each with its own ordered values,
 * and turns them from and into registry editor text. Hive::Parse settles the encoding, then a
 * Parser walks the lines once and stores what it finds through CreateKey and SetValue, so a file
 * follows the same rules as values set later. Serialize walks the same lists in their order. Names
 * match whatever their case but keep the spelling they were first stored with. Lookups go through
 * indexes of upper-cased names which even const calls may rebuild, so a change to the list of keys
 * must extend its index or mark it stale.
 */
#include "platform/Hive.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "platform/Dword.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ccp {

// Equality is exact, the case of the name included, unlike the lookups.
bool operator==(const HiveValue& a, const HiveValue& b) {
    return a.name == b.name && a.type == b.type && a.data == b.data;
}
// The order of the values counts. The index is left out: it is a cache, and two equal keys may
// differ in whether a lookup has filled it yet.
bool operator==(const HiveKey& a, const HiveKey& b) {
    return a.path == b.path && a.values == b.values;
}

namespace {

constexpr std::string_view Header = "REGEDIT4";
// What Windows' registry editor exports: UTF-16 text, strings in hex values
// UTF-16 too.
constexpr std::string_view UnicodeHeader = "Windows Registry Editor Version 5.00";

// UTF-16LE bytes as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    // The bound makes sure a unit has both its bytes; an odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra step of 2 keeps the low half from being
        // read again as a lone one.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && EqualsUpper(a, UpperCase(b));
}

// True when `path` is `key` itself or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view key) {
    if (path.size() < key.size() || !SameName(path.substr(0, key.size()), key))
        return false;
    // The character after the prefix must be a separator, or "Software\AppTwo" would pass as lying
    // below "Software\App".
    return path.size() == key.size() || path[key.size()] == '\\';
}

// A single pass over the text. It holds a view of the text and a reference to the source's name,
// so both must outlive it.
class Parser {
  public:
    // `unicode`: the text came as UTF-16, the form of the registry editor's
    // exports, whose header it then carries.
    Parser(std::string_view text, const std::string& source, bool unicode = false)
        : text_(text), source_(source), unicode_(unicode) {
        // Editors on some systems start a UTF-8 file with a byte-order mark.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            text_.remove_prefix(3);
    }

    Hive Run() {
        Hive hive;
        std::string_view line;
        bool sawHeader = false;
        std::string key;
        while (NextLine(line)) {
            std::string_view t = TrimmedView(line);
            if (!sawHeader) {
                if (t.empty())
                    continue;
                // Blank lines may come before the header, comments may not: the first line with
                // text must be the header in full.
                if (t != (unicode_ ? UnicodeHeader : Header))
                    Fail("the file does not start with " +
                         std::string(unicode_ ? UnicodeHeader : Header));
                sawHeader = true;
                continue;
            }
            if (t.empty() || t.front() == ';')
                continue;
            if (t.front() == '[') {
                // Three characters are the least that leave a name between the brackets, so `key`
                // is never empty once a key line was read.
                if (t.back() != ']' || t.size() < 3)
                    Fail("a key line must look like [HKEY_CURRENT_USER\\...]");
                if (t[1] == '-')
                    Fail("key deletions ([-...]) do not belong in a settings file");
                key = std::string(t.substr(1, t.size() - 2));
                // Created at once, so that a key without values is kept too. A key that comes
                // twice goes on filling the first one.
                hive.CreateKey(key);
                continue;
            }
            if (key.empty())
                Fail("a value stands before the first key");
            ParseValue(hive, key, t);
        }
        return hive;
    }

  private:
    // The line comes without its line feed but with any CR before it, so callers trim it before
    // they look at its end. Continuation lines of hex data are counted here too, which keeps the
    // number in an error right.
    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        auto end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        // One past the line feed, or past the end of the text after a last line without one; hence
        // the >= above.
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw ERegistryException("The settings file " + source_ +
                                 " is not a valid REGEDIT4 file: line " + std::to_string(lineNo_) +
                                 ": " + why);
    }

    // A quoted string with \\ and \" escapes; `s` starts at the opening quote.
    // Leaves `s` after the closing quote.
    std::string Quoted(std::string_view& s) {
        std::string out;
        std::size_t i = 1;
        for (; i < s.size() && s[i] != '"'; ++i) {
            // Only these two pairs are escapes; a backslash before any other character stays as it
            // is. Stepping over the first of the pair keeps an escaped quote from ending the loop:
            // "a\\b\"c" gives a\b"c.
            if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
                ++i;
            out += s[i];
        }
        if (i >= s.size())
            Fail("a quoted text is not closed");
        s.remove_prefix(i + 1);
        return out;
    }

    void ParseValue(Hive& hive, const std::string& key, std::string_view t) {
        std::string name;
        // The name stays empty for @, the key's default value; Serialize writes an empty name back
        // as @.
        if (t.front() == '@') {
            t.remove_prefix(1);
        } else if (t.front() == '"') {
            name = Quoted(t);
        } else {
            Fail("expected a key in [brackets] or a value line \"name\"=data");
        }
        t = TrimmedView(t);
        if (t.empty() || t.front() != '=')
            Fail("expected = after the value name");
        t = TrimmedView(t.substr(1));

        if (!t.empty() && t.front() == '"') {
            std::string data = Quoted(t);
            if (!TrimmedView(t).empty())
                Fail("unexpected text after the closing quote");
            hive.SetValue(key, name, REG_SZ, std::move(data));
            return;
        }
        if (t.starts_with("dword:")) {
            std::string_view digits = t.substr(6);
            std::int32_t v = 0;
            // The $ marks the digits as hex. The number is read as signed, and the cast below
            // keeps its bits: dword:00000010 is 16, stored as the bytes 10 00 00 00.
            if (digits.empty() || digits.size() > 8 ||
                !TryStrToInt(std::string("$").append(digits), v))
                Fail("dword: needs one to eight hex digits");
            hive.SetValue(key, name, REG_DWORD, DwordData(static_cast<std::uint32_t>(v)));
            return;
        }
        if (t.starts_with("hex")) {
            std::uint32_t type = REG_BINARY;
            t.remove_prefix(3);
            if (!t.empty() && t.front() == '(') {
                auto close = t.find(')');
                std::int32_t v = 0;
                // With the opening bracket at 0, a closing one at 2 to 9 leaves one to eight
                // digits: in "(2):" it stands at 2 and the type is 2.
                if (close == std::string_view::npos || close < 2 || close > 9 ||
                    !TryStrToInt("$" + std::string(t.substr(1, close - 1)), v))
                    Fail("hex(N): needs a hex type number");
                type = static_cast<std::uint32_t>(v);
                t.remove_prefix(close + 1);
            }
            if (t.empty() || t.front() != ':')
                Fail("expected : after hex");
            t.remove_prefix(1);
            std::string data = HexBytes(t);
            // In an export the text types hold UTF-16 inside their hex bytes, which the conversion
            // of the file itself did not reach. Other types keep their bytes untouched.
            if (unicode_ && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
                data = Utf8FromUtf16(data);
            hive.SetValue(key, name, type, std::move(data));
            return;
        }
        if (t == "-")
            Fail("value deletions (=-) do not belong in a settings file");
        Fail("unknown value data; expected \"text\", dword:, hex: or hex(N):");
    }

    // Comma-separated hex bytes, continued on the next line after a backslash.
    std::string HexBytes(std::string_view t) {
        std::string joined(TrimmedView(t));
        // The lines are joined before any byte is read. Each is trimmed first, so the indent goes
        // and a backslash is the last character: "01,\" and "  02" become "01,02".
        while (!joined.empty() && joined.back() == '\\') {
            joined.pop_back();
            std::string_view next;
            if (!NextLine(next))
                Fail("the file ends inside a hex value");
            joined += TrimmedView(next);
        }
        std::string data;
        std::size_t i = 0;
        auto skipSpace = [&] {
            while (i < joined.size() && (joined[i] == ' ' || joined[i] == '\t'))
                ++i;
        };
        skipSpace();
        // Nothing after the colon is valid and gives empty data, which is how AppendHex writes an
        // empty value.
        while (i < joined.size()) {
            std::size_t start = i;
            while (i < joined.size() && joined[i] != ',' && joined[i] != ' ' && joined[i] != '\t')
                ++i;
            std::int32_t v = 0;
            std::string_view byte(joined.data() + start, i - start);
            if (byte.empty() || byte.size() > 2 || !TryStrToInt(std::string("$").append(byte), v))
                Fail("hex data must be two-digit bytes separated by commas");
            data += static_cast<char>(v);
            skipSpace();
            // Blanks may stand around a comma but not in its place: "01 02" is refused.
            if (i < joined.size()) {
                if (joined[i] != ',')
                    Fail("hex data must be two-digit bytes separated by commas");
                ++i;
                skipSpace();
            }
        }
        return data;
    }

    std::string_view text_;
    const std::string& source_;
    std::size_t pos_ = 0;
    int lineNo_ = 0;
    bool unicode_ = false;
};

std::string QuoteText(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool PrintableAsString(std::string_view data) {
    // A line feed inside quotes would end the line for the parser, so text with control characters
    // is written as hex. The cast matters where char is signed: bytes from 0x80 up, as in UTF-8
    // text, would be negative and count as controls.
    return std::none_of(data.begin(), data.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// `lineStart` is where the current line begins in `out`, its name included, so that a long name
// makes the first line break sooner.
void AppendHex(std::string& out, std::size_t lineStart, std::string_view data) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
        if (i + 1 < data.size()) {
            out += ',';
            // The break comes only after a comma with a byte still to follow, so the last line
            // never ends in a backslash. A continuation line takes 25 bytes: 2 blanks and 25 times
            // 3 characters make 77, the first length over 76.
            if (out.size() - lineStart > 76) {
                out += "\\\r\n  ";
                lineStart = out.size() - 2;
            }
        }
    }
}

} // namespace

Hive Hive::Parse(std::string_view text, const std::string& source) {
    // An export of Windows' registry editor, read as UTF-8 like every other
    // text of ours.
    if (text.substr(0, 2) == "\xFF\xFE") {
        // Held in a local because the parser only views it.
        const std::string utf8 = Utf8FromUtf16(text.substr(2));
        return Parser(utf8, source, true).Run();
    }
    return Parser(text, source).Run();
}

std::string Hive::Serialize() const {
    // The header is this one even for a hive read from a UTF-16 export, whose text values were
    // made UTF-8 on the way in.
    std::string out = std::string(Header) + "\r\n\r\n";
    for (const auto& key : keys_) {
        out += "[" + key.path + "]\r\n";
        for (const auto& v : key.values) {
            std::size_t lineStart = out.size();
            out += v.name.empty() ? std::string("@") : QuoteText(v.name);
            out += '=';
            if (v.type == REG_SZ && PrintableAsString(v.data)) {
                out += QuoteText(v.data);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", DwordValue(v.data));
                out += buf;
            } else {
                if (v.type == REG_BINARY) {
                    out += "hex:";
                } else {
                    char buf[24];
                    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                    out += buf;
                }
                AppendHex(out, lineStart, v.data);
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

const HiveKey* Hive::FindKey(std::string_view path) const {
    // The index maps an upper-cased path to a place in the list. Of paths that differ only in
    // case, try_emplace keeps the first.
    if (keyIndexStale_) {
        keyIndex_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            keyIndex_.try_emplace(UpperCase(keys_[i].path), i);
        keyIndexStale_ = false;
    }
    const auto it = keyIndex_.find(UpperCase(path));
    return it == keyIndex_.end() ? nullptr : &keys_[it->second];
}

HiveKey* Hive::FindKey(std::string_view path) {
    return const_cast<HiveKey*>(std::as_const(*this).FindKey(path));
}

bool Hive::KeyExists(std::string_view path) const {
    // A scan, since a key may exist only through one below it: with just "A\B" stored, "A" exists
    // here while FindKey returns nullptr for it.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const HiveKey& k) { return IsAtOrBelow(k.path, path); });
}

HiveKey& Hive::CreateKey(std::string_view path) {
    if (HiveKey* k = FindKey(path))
        return *k;
    // FindKey has just brought the index up to date, so one entry is enough. It goes in before the
    // push, while the size is still the new key's place.
    keyIndex_.emplace(UpperCase(path), keys_.size());
    keys_.push_back(HiveKey{std::string(path), {}});
    return keys_.back();
}

bool Hive::DeleteKey(std::string_view path) {
    auto n = std::erase_if(keys_, [&](const HiveKey& k) { return IsAtOrBelow(k.path, path); });
    // Erasing shifts the later keys, so their places in the index no longer hold. A mark set
    // earlier must survive a call that erases nothing.
    keyIndexStale_ = keyIndexStale_ || n > 0;
    return n > 0;
}

void Hive::ReplaceKey(std::string_view path, std::vector<HiveValue> values) {
    // The keys below `path` go as well, and the new key stands at the end of the list, not in the
    // old place.
    static_cast<void>(DeleteKey(path)); // absent or not, the key is made anew
    keyIndexStale_ = true;
    keys_.push_back(HiveKey{std::string(path), std::move(values)});
}

namespace {

// The place of the value named `name` in `k`, or npos.
std::size_t FindValue(const HiveKey& k, std::string_view name) {
    // The count alone tells whether the index is current. A key made by ReplaceKey starts with an
    // empty one, filled at its first lookup; code that renames a value in place would have to
    // clear it.
    if (k.index.size() != k.values.size()) {
        k.index.clear();
        for (std::size_t i = 0; i < k.values.size(); ++i)
            k.index.try_emplace(UpperCase(k.values[i].name), i);
    }
    auto it = k.index.find(UpperCase(name));
    return it == k.index.end() ? std::string::npos : it->second;
}

} // namespace

const HiveValue* Hive::GetValue(std::string_view key, std::string_view name) const {
    const HiveKey* k = FindKey(key);
    if (!k)
        return nullptr;
    const std::size_t at = FindValue(*k, name);
    return at == std::string::npos ? nullptr : &k->values[at];
}

void Hive::SetValue(std::string_view key, std::string_view name, std::uint32_t type,
                    std::string data) {
    HiveKey& k = CreateKey(key);
    // A value already there keeps its place and the spelling of its name, so when a file gives one
    // twice the later data wins.
    if (const std::size_t at = FindValue(k, name); at != std::string::npos) {
        k.values[at].type = type;
        k.values[at].data = std::move(data);
        return;
    }
    // FindValue left the index in step with the values; both grow by one here, which keeps their
    // counts equal and spares the next lookup a rebuild.
    k.index.emplace(UpperCase(name), k.values.size());
    k.values.push_back(HiveValue{std::string(name), type, std::move(data)});
}

} // namespace ccp
