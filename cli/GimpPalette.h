#pragma once

#include <string>

namespace ccp {

// A GIMP palette (.gpl) as one colour script section, CR LF line ends. Names
// are kept (a quote becomes an apostrophe, which a script cannot hold);
// unnamed entries are named after their value ("clFF8000"); names are made
// unique.
// The section is named `section`, else the palette's "Name:", else
// `fallback`. Throws Exception("LINE: text") for a line not of the format.
std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback);

struct ImportOptions {
    std::string section;  // the section's name; empty: the palette's, else `fallback`
    std::string fallback; // the name a palette without one gets (its file's)
    std::string format;   // "gpl", "rgb" (X11's rgb.txt), "hex" (#rrggbb lines); empty: seen
    bool keepNames = false;
};

// A palette as one colour script section, as ImportGimpPalette makes it, from
// any of the formats; a UTF-8 byte-order mark and CR LF line ends are read.
// Unless `keepNames`, every name becomes a Pascal identifier that compiles
// ("Dark Red" gives "clDarkRed"; a Delphi colour constant such as "clMaroon"
// stays), with the palette's own name kept on a ";" line above its entry,
// which the reader skips. Throws Exception("LINE: text").
std::string ImportPalette(const std::string& bytes, const ImportOptions& options);

} // namespace ccp
