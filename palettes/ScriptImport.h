#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ccp {

struct ImportOptions {
    std::string section;  // the section's name; empty: the palette's, else `fallback`
    std::string fallback; // the name a palette without one gets (its file's)
    // A name or alias of the format table (palettes/Formats.h); empty: seen
    // from the content
    std::string format;
    bool keepNames = false;
    // Told what the reader left out, a line each; empty: nobody asks.
    std::function<void(const std::string&)> report;
};

// A palette as colour script sections, CR LF line ends: one for the colours
// outside any group, named `section`, else the palette's own name, else
// `fallback`, and one per group of the palette, named after it.
// Unless `keepNames`, every name becomes a Pascal identifier that compiles
// ("Dark Red" gives "clDarkRed"; a Delphi colour constant such as "clMaroon"
// stays), with the palette's own name kept on a ";" line above its entry,
// which the reader skips, with the colour's alpha and the model the palette
// gave it in (palettes/Note.h). Unnamed entries are named after their value ("clFF8000"); names
// are made unique within a section. Throws PaletteError.
std::string ImportPalette(std::string bytes, const ImportOptions& options);

// Several palettes as one import (palettes/Formats.h, ReadPalettes):
// design tokens or style sheets that name each other's tokens and
// variables, or palettes of any kind side by side. `names`: the files'.
std::string ImportPalettes(const std::vector<std::string>& files,
                           const std::vector<std::string>& names, const ImportOptions& options);

// A palette read already, as ImportPalette writes it.
struct Palette;
std::string ScriptOf(const Palette& palette, const ImportOptions& options);

// A palette's bytes from the file at `path`, or from `in` (standard input),
// read a block at a time and never past MostPaletteBytes (palettes/Palette.h):
// more is refused with a PaletteError before memory holds more than that.
// Open and read failures of a file throw EInOutError, as ReadFileBytes does.
std::string ReadPaletteFile(const std::string& path);
std::string ReadPaletteInput(std::FILE* in);

// A GIMP palette (.gpl) as one colour script section, its names kept (a
// quote becomes an apostrophe, which a script cannot hold).
std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback);

} // namespace ccp
