/*
 * Turns free-text colour names into Pascal identifiers and tells why a given name would not
 * compile. PascalIdentifier has Words reduce the name to ASCII letters, digits and single blanks,
 * then joins the words with capitals and mends a leading digit or a reserved word. WhyNotCompiling
 * applies the checks to a name as it stands and changes nothing. Both rely on the same upper-cased
 * word set, and nothing is stored between calls.
 */
#include "palettes/Identifiers.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <set>
#include <string>

namespace ccp {

namespace {

// U+00C0..U+00FF without their accents; empty for the two that are no
// letters (the multiplication and division signs).
constexpr std::array<std::string_view, 64> Latin1Letters = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// Delphi's reserved words, upper-cased.
const std::set<std::string, std::less<>> ReservedWords = {"AND",
                                                          "ARRAY",
                                                          "AS",
                                                          "ASM",
                                                          "BEGIN",
                                                          "CASE",
                                                          "CLASS",
                                                          "CONST",
                                                          "CONSTRUCTOR",
                                                          "DESTRUCTOR",
                                                          "DISPINTERFACE",
                                                          "DIV",
                                                          "DO",
                                                          "DOWNTO",
                                                          "ELSE",
                                                          "END",
                                                          "EXCEPT",
                                                          "EXPORTS",
                                                          "FILE",
                                                          "FINALIZATION",
                                                          "FINALLY",
                                                          "FOR",
                                                          "FUNCTION",
                                                          "GOTO",
                                                          "IF",
                                                          "IMPLEMENTATION",
                                                          "IN",
                                                          "INHERITED",
                                                          "INITIALIZATION",
                                                          "INLINE",
                                                          "INTERFACE",
                                                          "IS",
                                                          "LABEL",
                                                          "LIBRARY",
                                                          "MOD",
                                                          "NIL",
                                                          "NOT",
                                                          "OBJECT",
                                                          "OF",
                                                          "OR",
                                                          "OUT",
                                                          "PACKED",
                                                          "PROCEDURE",
                                                          "PROGRAM",
                                                          "PROPERTY",
                                                          "RAISE",
                                                          "RECORD",
                                                          "REPEAT",
                                                          "RESOURCESTRING",
                                                          "SET",
                                                          "SHL",
                                                          "SHR",
                                                          "STRING",
                                                          "THEN",
                                                          "THREADVAR",
                                                          "TO",
                                                          "TRY",
                                                          "TYPE",
                                                          "UNIT",
                                                          "UNTIL",
                                                          "USES",
                                                          "VAR",
                                                          "WHILE",
                                                          "WITH",
                                                          "XOR"};

// Plain ranges rather than std::isalnum, whose answer depends on the locale.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter past ASCII without its accent; empty for anything else.
std::string_view Unaccented(char32_t c) {
    // The table starts at U+00C0, so é (U+00E9) is entry 0x29, or 41, which is "e".
    if (c >= 0xC0 && c <= 0xFF)
        return Latin1Letters[c - 0xC0];
    // These are the letters Windows-1252 has outside Latin-1, in its 0x80 to 0x9F range.
    switch (c) {
    case 0x0152:
        return "OE";
    case 0x0153:
        return "oe";
    case 0x0160:
        return "S";
    case 0x0161:
        return "s";
    case 0x0178:
        return "Y";
    case 0x017D:
        return "Z";
    case 0x017E:
        return "z";
    case 0x0192:
        return "f";
    default:
        return {};
    }
}

// The next code point of a UTF-8 text known to be valid, from `i`.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    // No bounds are checked: `i` must be at the first byte of a character inside the text. It is
    // left at the first byte of the next one.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow. For é, C3 A9, that is 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t v = c & (0x3F >> more);
    for (int k = 0; k < more; ++k)
        v = (v << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return v;
}

// The name's letters and digits, accents taken off, each run of other
// characters made one blank. The name is read as UTF-8 when it is valid
// UTF-8, else as Windows-1252, as the picker shows it.
std::string Words(std::string_view name) {
    std::string out;
    // Decided once for the whole name, so a single invalid byte makes all of it Windows-1252.
    const bool utf8 = IsUtf8(name);
    for (std::size_t i = 0; i < name.size();) {
        char32_t c;
        if (utf8) {
            c = NextUtf8(name, i);
        } else {
            c = FromWindows1252(name[i++]);
        }
        // The range test must come before the cast, which keeps only the low byte: U+0141 would
        // otherwise pass as 0x41, "A".
        if (c < 0x80 && IsAsciiAlnum(static_cast<unsigned char>(c))) {
            out += static_cast<char>(c);
        } else if (const std::string_view letters = Unaccented(c); !letters.empty()) {
            // One character may give two letters: "ß" adds "ss" and "Æ" adds "AE".
            out += letters;
        } else if (!out.empty() && out.back() != ' ') {
            // There is no blank at the start and no two in a row, but one may be left at the end:
            // "Crème, brûlée!" gives "Creme brulee ".
            out += ' ';
        }
    }
    return out;
}

} // namespace

// The prefix is taken as it is, and only the rest is built from the name. Different names can give
// the same identifier, "Red 1" and "Red-1" both "Red1", and the length is not limited here.
std::string PascalIdentifier(std::string_view name, std::string_view prefix) {
    std::string id(prefix);
    bool wordStart = true;
    for (char c : Words(name)) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // Only a word's first letter is raised and the others keep their case, so "deepSKY blue"
        // becomes "DeepSKYBlue". A digit at the start uses up the word start: "1st" stays "1st".
        id += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    // Nothing was added, as for "---" or a name wholly in Cyrillic, so a fixed word stands in:
    // prefix "cl" gives "clUnnamed".
    if (id.size() == prefix.size())
        return id + "Unnamed";
    // A prefix and a word can make a reserved word too: "cl" and "Ass".
    if (prefix.empty() && std::isdigit(static_cast<unsigned char>(id[0])))
        id = "_" + id;
    else if (IsReservedWord(id))
        id += "_";
    // With no prefix, "1 Red" has become "_1Red" and "to" has become "To_"; with "cl", "ass" has
    // become "clAss_".
    return id;
}

bool IsIdentifier(std::string_view name) {
    // The empty test must come first, since name[0] is read next. The cast keeps std::isdigit
    // defined for bytes past 0x7F, which are negative where char is signed.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool IsReservedWord(std::string_view name) {
    // Pascal ignores case, so "Begin" is looked up as "BEGIN"; entries of the set must therefore
    // be in capitals.
    return ReservedWords.count(UpperCase(std::string(name))) != 0;
}

// An empty result means no objection was found. The reasons are literals, worded to follow the
// name in a message, and the views stay valid.
std::string_view WhyNotCompiling(std::string_view name) {
    if (!IsIdentifier(name))
        return "is not a Pascal identifier";
    // After IsIdentifier the name is pure ASCII, so its size in bytes is its number of characters.
    // The text spells the limit out and must change along with the constant.
    if (name.size() > MostIdentifierCharacters)
        return "is longer than 255 characters, the most a Pascal identifier has";
    if (IsReservedWord(name))
        return "is a reserved word";
    return {};
}

} // namespace ccp
