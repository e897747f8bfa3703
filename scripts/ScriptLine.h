#pragma once

#include <cstddef>
#include <string_view>

// How a colour script's lines are told apart, in the one place the reader,
// its kept index and lint all take them from. Keyword tests look anywhere in
// the line, so leading blanks and trailing text do not matter, except where a
// rule says the line must be the keyword alone.
namespace ccp {

inline constexpr std::string_view BeginSectionKeyword = "BEGIN_SECTION";
inline constexpr std::string_view EndSectionKeyword = "END_SECTION";
inline constexpr std::string_view ColorKeyword = "COLOR \"";

// Starts a section: holds "BEGIN_SECTION", in that case, anywhere.
bool IsSectionStart(std::string_view line);

// Closes the section being read: "END_SECTION" in any case and nothing else,
// not even a blank.
bool IsSectionEnd(std::string_view line);

// Counts in a section's body: not empty, and holding neither "END_SECTION" in
// that case (an indented or commented closing line is skipped, not obeyed)
// nor ";" anywhere (a comment, even behind an entry).
bool IsBodyLine(std::string_view line);

// A body line that defines a colour: holds `COLOR "` in any case.
bool IsColorEntry(std::string_view line);

// The name of a section start or a colour entry: the text between the line's
// first two double quotes.
std::string_view SectionName(std::string_view line);
std::string_view ColorName(std::string_view line);

// An entry's value text: between its third and fourth double quotes.
std::string_view ValueText(std::string_view line);

// Deletes the line through its first `skipQuotes` double quotes and gives what
// stands before the next one: 1 gives a name, 3 gives an entry's value text.
// Empty when the line has fewer quotes than that needs.
std::string_view QuotedText(std::string_view line, int skipQuotes);

// Where the next double quote stands at or after `from`; npos when none does.
// Quotes stand a few bytes apart, closer than a library search pays off.
inline std::size_t FindQuote(std::string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        if (line[i] == '"')
            return i;
    return std::string_view::npos;
}

} // namespace ccp
