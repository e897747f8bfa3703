/*
 * Turns free text, such as a colour's name from a palette, into an identifier Pascal source can
 * declare, and tests whether a name is one already. The text first goes through a pass that works
 * on bytes and leaves ASCII letters, digits and single blanks; a second pass joins those words
 * with capitals behind a prefix. The two tests stand apart: one looks at the characters, the other
 * looks the name up in the reserved words, so a caller that needs both must ask both. The tables
 * are constant and no state is kept between calls.
 */
#include "cli/Identifiers.h"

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

// Compares fixed ranges instead of asking the C library, so the locale has no say and a byte from
// 0x80 up is no letter here.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The name's letters and digits, accents taken off, each run of other bytes
// made one blank.
std::string Words(std::string_view name) {
    std::string out;
    // Adds a blank unless the text is empty or ends in one already, so the result never starts
    // with a blank or holds two in a row. One may be left at the end, which PascalIdentifier
    // ignores.
    const auto part = [&] {
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, a byte such as 0xC3 would be negative and fail the comparisons
        // below.
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsAsciiAlnum(c)) {
            out += static_cast<char>(c);
            continue;
        }
        std::string_view letters;
        // The UTF-8 pair must be tried first, as its lead byte 0xC3 also passes the test for 0xC0
        // and above: "é" as C3 A9 would otherwise give "A" and a blank. Both encodings reach the
        // same table entry: 0xA9 & 0x3F is 41, and so is 0xE9 - 0xC0, which holds "e". The ++i
        // consumes the second byte.
        if (c == 0xC3 && i + 1 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80)
            letters = Latin1Letters[static_cast<unsigned char>(name[++i]) & 0x3F]; // UTF-8
        else if (c >= 0xC0)
            letters = Latin1Letters[c - 0xC0]; // Windows-1252
        // Empty for punctuation, an underscore, bytes from 0x80 to 0xBF and the two signs without
        // a letter, all of which part words: "dark_red" becomes "dark red".
        if (letters.empty())
            part();
        else
            out += letters;
    }
    return out;
}

} // namespace

// Different names can give the same result, "Dark Red" and "dark-red" both "DarkRed" after the
// prefix, so a caller that needs unique names must number them itself.
std::string PascalIdentifier(std::string_view name, std::string_view prefix) {
    std::string id(prefix);
    bool wordStart = true;
    for (char c : Words(name)) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // Raises just the first character of a word and leaves the others as they are: "dark RED"
        // gives "DarkRED". A digit uses up the word's start too, so "3d" stays "3d".
        id += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    // Nothing of the name was left, as with "" or "***"; with the prefix "cl" the result is
    // "clUnnamed".
    if (id.size() == prefix.size())
        return id + "Unnamed";
    // Without a prefix the name's own start counts. A digit needs the underscore in front, "3d
    // red" giving "_3dRed", while a reserved word is changed by one at the end, "begin" giving
    // "Begin_".
    if (prefix.empty() && (std::isdigit(static_cast<unsigned char>(id[0])) || IsReservedWord(id)))
        id = id[0] >= '0' && id[0] <= '9' ? "_" + id : id + "_";
    return id;
}

// Tests the characters alone: a reserved word such as "begin" passes, and an accented letter
// fails. The check for an empty name comes first because name[0] is read next.
bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Case does not matter, as in Pascal: "Begin" is looked up as "BEGIN". A word added to the set
// must therefore be in upper case, or it is never found.
bool IsReservedWord(std::string_view name) {
    return ReservedWords.count(UpperCase(std::string(name))) != 0;
}

} // namespace ccp
