#pragma once

#include "base/TextTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// A section's colours for the tools designers use: "gpl" (a GIMP palette),
// "css" (custom properties, "--name: #rrggbb;"), "json" (design tokens: the
// section a group of {"$type": "color", "$value": "#rrggbb"} tokens),
// "json-flat" (an object of name to "#rrggbb") or "ase" (Adobe swatch
// exchange, the section one group). A colour that is not plain RGB (a system
// colour, high byte $80, or any other high byte) has no such value: it is
// written as a comment (left out of JSON and ASE), and `report` is told of
// it. Names that are not UTF-8 are read as Windows-1252, the scripts' own
// 8-bit text.
// `designerNames`: the names are a designer's, so CSS writes each as an
// identifier made of its words ("Butter 1" gives --butter-1, with the name in
// a comment); else as the name escaped (--Butter\ 1).
std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report,
                          bool designerNames = false);

// The designers' names of a section of the script `bytes`, by the upper-cased
// name of the colour they stand above: the text of a ";" line right above an
// entry, as import writes it, without the note of another colour model that
// import adds in brackets ("Butter 1 (CMYK 0 0 1 0)" gives "Butter 1").
TextMap<std::string> DesignerNames(const std::string& bytes, const std::string& section);

// Whether FormatPalette writes `format`.
bool IsPaletteFormat(const std::string& format);

} // namespace ccp
