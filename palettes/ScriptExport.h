#pragma once
// A colour script's section for the tools designers use.
#include "base/TextTable.h"
#include "palettes/Note.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ccp {

// A section's colours in a designer's format, a row of the format table
// that writes (palettes/Formats.h): "gpl", "css", "json", "json-flat",
// "ase". A colour that is not plain RGB (a system colour, high byte $80, or
// any other high byte) has no such value: it is written as a comment (left
// out of JSON and ASE), and `report` is told of it, as of anything else the
// format cannot keep. Names that are not UTF-8 are read as Windows-1252, the
// scripts' own 8-bit text. `alpha` (empty: all opaque) gives each colour's,
// written where the format has room for it.
// `designerNames`: the names are a designer's, so CSS writes each as an
// identifier made of its words ("Butter 1" gives --butter-1, with the name in
// a comment); else as the name escaped (--Butter\ 1).
std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report,
                          bool designerNames = false,
                          const std::function<double(std::size_t)>& alpha = {});

// The notes of every section of the script `bytes` at once, by the
// upper-cased section and colour names, "\x1F" between: one walk of the
// script for a search of all its sections.
TextMap<ColourNote> AllDesignerNotes(const std::string& bytes);

// Whether FormatPalette writes `format`.
bool IsPaletteFormat(const std::string& format);

} // namespace ccp
