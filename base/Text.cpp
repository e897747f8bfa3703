/*
 * Converts and compares text byte by byte with ASCII and fixed-table rules, so no locale takes
 * part. Numbers go from text to 32-bit integers and back to hex literals; names are tested as
 * UTF-8 and, failing that, decoded from Windows-1252 one byte at a time and encoded again. The
 * functions keep no state between calls and share only constant tables. Those that return a view
 * point into the caller's text, which must outlive the result.
 */
#include "base/Text.h"

#include "base/Errors.h"

#include <algorithm>
#include <array>

namespace ccp {

std::string UpperCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return UpperChar(c); });
    return out;
}

// Only `s` is raised, so a lower-case letter in `upperOther` can never match.
bool EqualsUpper(std::string_view s, std::string_view upperOther) {
    if (s.size() != upperOther.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (UpperChar(s[i]) != upperOther[i])
            return false;
    return true;
}

bool ContainsUpper(std::string_view haystack, std::string_view upperNeedle) {
    if (upperNeedle.empty())
        return true;
    if (haystack.size() < upperNeedle.size())
        return false;
    auto it = std::search(haystack.begin(), haystack.end(), upperNeedle.begin(), upperNeedle.end(),
                          [](char h, char n) { return UpperChar(h) == n; });
    return it != haystack.end();
}

namespace {

// Digit values by byte, -1 for a byte that is none: colour values are
// random hex digits, which a chain of comparisons keeps mispredicting.
constexpr auto HexDigits = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        digits[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        digits[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
        digits[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<signed char>(c - 'A' + 10);
    }
    return digits;
}();

} // namespace

// `value` is written only on success, so a caller's default survives a text that is no number.
bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view s = text.substr(i);
    if (s.empty())
        return false;

    if (s[0] == '$') {
        std::string_view digits = s.substr(1);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t u = 0;
        // Gathers the sign bit: a byte that is no hex digit contributes -1 and makes `bad`
        // negative for good, while 0 to 15 leave it as it was. One test after the loop replaces a
        // branch for each digit.
        int bad = 0;
        for (char c : digits) {
            const int d = HexDigits[static_cast<unsigned char>(c)];
            bad |= d;
            u = (u << 4) | static_cast<std::uint32_t>(d & 0xF);
        }
        if (bad < 0)
            return false;
        // The 32 bits are taken as they are: $FFFFFFFF gives -1 and $7FFFFFFF gives 2147483647.
        value = static_cast<std::int32_t>(u);
        return true;
    }

    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    // The negative side reaches one further, so -2147483648 passes and 2147483648 does not.
    // Testing after each digit keeps the 64-bit sum far from overflow, however many digits follow.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::string ColorLiteral(std::int32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    auto u = static_cast<std::uint32_t>(value);
    // Starts as nine '$': the loop fills places 8 down to 1 from the lowest four bits up, and
    // place 0 keeps its sign. 255 becomes $000000FF.
    std::string out(9, '$');
    for (int i = 8; i >= 1; --i) {
        out[static_cast<std::size_t>(i)] = digits[u & 0xF];
        u >>= 4;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string_view Utf8Head(std::string_view s, std::size_t bytes) {
    if (bytes >= s.size())
        return s;
    // A character's later bytes read 10xxxxxx: the cut moves back over them.
    while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80)
        --bytes;
    // For the bytes C3 A9 and a limit of 1, the cut falls on A9 and moves back to 0, so the result
    // is empty.
    return s.substr(0, bytes);
}

// Each lead byte sets `n`, the number of bytes to follow, and `v`, its own payload bits. C0 and C1
// could only start overlong forms, and F5 upward only values past 0x10FFFF, so they are refused at
// once.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t v;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, v = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n) // the sequence runs past the end
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            v = (v << 6) | (t & 0x3F);
        }
        // Refuses values that a shorter form could hold, surrogates and values past the last code
        // point. ED A0 80, for one, decodes to 0xD800 and fails here.
        if ((n == 2 && v < 0x800) || (n == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
            (v >= 0xD800 && v <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

namespace {

// Windows-1252's letters and signs at 0x80..0x9F, by code point.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

} // namespace

char32_t FromWindows1252(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return c >= 0x80 && c < 0xA0 ? Windows1252High[c - 0x80] : c;
}

std::string AsUtf8(std::string_view name) {
    // The UTF-8 test must come first: C3 A9 stays one letter, where Windows-1252 would make two of
    // it. A lone E9 fails the test and becomes C3 A9.
    if (IsUtf8(name))
        return std::string(name);
    std::string out;
    out.reserve(name.size() + name.size() / 2);
    for (char c : name)
        AppendUtf8(out, FromWindows1252(c));
    return out;
}

std::string_view TrimmedView(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string JsonString(std::string_view text) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(2 + text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += Digits[c >> 4];
            out += Digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace ccp
