#pragma once
// The one table of the palette formats this program reads and writes. The
// order of detection, `--format`, the usage text, the list of what is read
// and every refusal's title come from it, so that a new format is one file
// and one row.
#include "palettes/Palette.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// A section's colours as a writer is given them: each by index, so that a
// section of a million colours is never copied to be written.
struct PaletteOut {
    std::string_view section; // UTF-8 or Windows-1252, as the script has it
    std::size_t count = 0;
    std::function<std::string_view(std::size_t)> name;
    std::function<std::int32_t(std::size_t)> value; // $00BBGGRR; another high byte: no RGB
    std::function<double(std::size_t)> alpha;       // empty: every colour opaque
    std::function<void(const std::string&)> report; // what the format cannot keep
    // The names are a designer's, not constants: CSS writes each as an
    // identifier made of its words ("Butter 1" gives --butter-1).
    bool designerNames = false;
};

struct PaletteFormat {
    const char* name;    // for --format and the usage text: "gpl"
    const char* aliases; // other names --format takes, blank-separated; "" for none
    const char* title;   // what it is called in messages: "GIMP palette (.gpl)"
    const char* usage;   // how the usage text describes it, "" for the title
    // Formats of one family share a detection and a reader, which tells them
    // apart by their content and says which it read in Palette::format. The
    // family's title, for a refusal made before the reader knew which; ""
    // for a format its detection tells apart.
    const char* family;
    // The row the bytes are, of this row's family; nullptr: none of them.
    // Rows of a family share it; it is asked once.
    const char* (*detect)(std::string_view bytes);
    Palette (*read)(std::string_view bytes);     // nullptr: not read
    std::string (*write)(const PaletteOut& out); // nullptr: not written
};

// Every format, in the order detection asks them.
std::span<const PaletteFormat> PaletteFormats();

// The row named `name` or one of its aliases; nullptr for none.
const PaletteFormat* FindPaletteFormat(std::string_view name);

// The row whose name is `name` exactly (a reader's Palette::format).
const PaletteFormat& PaletteFormatNamed(std::string_view name);

// The row the bytes look like, asked in the table's order. Throws
// PaletteError for an empty file and for one that is none of them, naming
// every format read.
const PaletteFormat& DetectPaletteFormat(std::string_view bytes);

// Reads the bytes as `format` (a name or alias; empty: seen from the
// content). A refusal starts with the title of the format it is about. A
// format named that the content shows to be another of its family is
// refused, naming what it looks like.
Palette ReadPalette(std::string_view bytes, std::string_view format);

// Several files as one palette, each seen as ReadPalette sees it (or all as
// `format`): design tokens and style sheets are read as one, so that an
// alias or a variable may name what another file defines; any other file
// is read as itself, and its colours outside a group go into a group named
// after it (`names`, the files' own names). A refusal says which file it is
// about in PaletteError::file.
Palette ReadPalettes(const std::vector<std::string_view>& files,
                     const std::vector<std::string>& names, std::string_view format);

// The names the readers take, "gpl, rgb, ...", and those the writers take.
std::string ReadFormatNames();
std::string WriteFormatNames();

// The usage text's paragraph of what import reads: "gpl (GIMP palette, also
// RGBA), ...", in the table's order.
std::string ReadFormatsUsage();
// What export --format writes: "gpl (GIMP palette), css (...)".
std::string WriteFormatsUsage();

} // namespace ccp
