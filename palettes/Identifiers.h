#pragma once

#include <cstddef>

#include <string>
#include <string_view>

namespace ccp {

// A Pascal identifier made of a name's words, for a unit or a constant that
// must compile whatever the palette called it: "Dark Red" gives "DarkRed",
// "50% Gray" gives "50Gray". Each word starts with a capital and keeps the
// rest of its letters; letters with accents (UTF-8 or Windows-1252) lose
// them; every other byte parts words. `prefix` goes first ("cl" for a
// colour). Without one, a name that starts with a digit gets an underscore
// before it; an identifier that is a reserved word, prefix and all ("clAss"),
// one after it; a name with no letter or digit at all gives `prefix` and
// "Unnamed".
std::string PascalIdentifier(std::string_view name, std::string_view prefix = {});

// Whether `name` is a Pascal identifier: an ASCII letter or "_", then ASCII
// letters, digits and "_".
bool IsIdentifier(std::string_view name);

// Whether `name` is one of Delphi's reserved words, in any letter case.
bool IsReservedWord(std::string_view name);

// The longest identifier a Pascal compiler takes, and how many of its first
// characters Free Pascal tells identifiers apart by.
inline constexpr std::size_t MostIdentifierCharacters = 255;
inline constexpr std::size_t SignificantCharacters = 127;

// Why a unit or a constant named `name` would not compile: "is not a Pascal
// identifier", "is longer than 255 characters, ...", "is a reserved word",
// or empty when it compiles. Lint and export judge names by this one rule.
std::string_view WhyNotCompiling(std::string_view name);

} // namespace ccp
