#pragma once

#include "scripts/Konsts.h"
#include "scripts/Strings.h"

#include <cstdint>
#include <string>

// The colour script reader. Every call reads the file from its start, so an
// edited script is seen at the next call; nothing is kept between calls.
//
// A section whose END_SECTION line never comes runs to the end of the file:
// the lines read up to there are its body. A forgotten closing line at the
// end of a script is the usual way this happens, and its colours should show.
namespace ccp {

// Clears `list`, then adds the name of every line holding BEGIN_SECTION, in
// file order, duplicates included.
void GetSectionNames(const std::string& fileName, Strings& list);

// Clears `list`, then adds the colour names of every section named
// `sectionName` (ASCII case-insensitive), in file order.
void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list);

// The value of `colorName` in `sectionName`; the last matching entry wins.
// ColorNotFound when no entry matches. A bad value text throws EConvertError.
std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName);

// Deletes the line through its first `skipQuotes` double quotes and gives what
// stands before the next one: 1 gives a name, 3 gives an entry's value text.
// Empty when the line has fewer quotes than that needs.
std::string_view QuotedText(std::string_view line, int skipQuotes);

} // namespace ccp
