#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ccp {

// Upper-cases a-z only: names are compared this way whatever the locale, so a
// script behaves the same on every machine.
std::string UpperCase(std::string_view s);

// A hex digit's value, or -1 for any other character.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}
inline char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Case-insensitive (ASCII) tests; `upperNeedle` must already be upper-cased.
bool ContainsUpper(std::string_view haystack, std::string_view upperNeedle);
bool EqualsUpper(std::string_view s, std::string_view upperOther);

// `s` without the blanks (space, tab, CR, LF) at either end.
std::string_view TrimmedView(std::string_view s);
inline std::string Trimmed(std::string_view s) {
    return std::string(TrimmedView(s));
}

// The run-time library's integer conversion: leading spaces, then an optionally
// signed decimal number in the 32-bit range, or "$" and one to eight hex digits
// (wrapping to negative from $80000000). Nothing may follow the digits.
// Throws EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
[[nodiscard]] bool TryStrToInt(std::string_view text, std::int32_t& value);

// "$" and the eight upper-case hex digits of the value's two's-complement form.
std::string ColorLiteral(std::int32_t value);

// Appends a code point (below 0x110000) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view s);

// The longest start of UTF-8 `s` of at most `bytes` bytes that ends between
// two characters.
std::string_view Utf8Head(std::string_view s, std::size_t bytes);

// The code point of a Windows-1252 byte, the scripts' own 8-bit text:
// Latin-1 but for 0x80..0x9F, whose five unassigned bytes stand for the C1
// controls Windows maps them to.
char32_t FromWindows1252(char byte);

// A name as UTF-8: as it is when it is UTF-8 already, else read as
// Windows-1252.
std::string AsUtf8(std::string_view name);

// `text` as a JSON string, quotes included: the quote, the backslash and
// every control byte escaped; the rest (UTF-8 for valid JSON) as it is.
std::string JsonString(std::string_view text);

} // namespace ccp
