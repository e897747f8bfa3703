#pragma once

#include "base/Errors.h"
#include "base/Text.h"
#include "scripts/ColourScience.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// One colour of a palette, in RGB whatever model the palette gave it in.
struct PaletteColour {
    std::string name; // as the palette gives it, UTF-8; empty: none
    int r = 0, g = 0, b = 0;
    // The colour as the palette gives it when that is not RGB ("CMYK 0 0 0
    // 100%"), so that an import loses nothing; empty for RGB.
    std::string given;
};

// A palette's colours in its own groups. The first group holds the colours
// outside any group and has no name.
struct PaletteGroup {
    std::string name;
    std::vector<PaletteColour> colours;
};

struct Palette {
    std::string name; // the palette's own name; empty: none
    std::vector<PaletteGroup> groups{1};
};

// A hex digit's value, or -1 for any other character.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

// `count` bytes from the hex digits of `digits`, `each` (1 or 2) a byte; one
// digit is doubled ("f" is "ff"). False unless every digit read is one.
inline bool HexBytes(std::string_view digits, int* bytes, std::size_t count, std::size_t each) {
    for (std::size_t i = 0; i < count; ++i) {
        int v = 0;
        for (std::size_t k = 0; k < each; ++k) {
            const int d = HexDigit(digits[i * each + k]);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        bytes[i] = each == 1 ? v * 17 : v;
    }
    return true;
}

// What is wrong with a palette, and where when that is a line of text
// (`line` from 1; 0 when the error has no line).
class PaletteError : public Exception {
  public:
    PaletteError(std::size_t where, const std::string& why) : Exception(why), line(where) {}
    std::size_t line;
};

// The most a palette may hold. The largest palettes people have are a few
// hundred kilobytes with a few thousand colours; these keep a file that is
// no palette, or one made to exhaust memory, to a few hundred megabytes.
inline constexpr std::size_t MostPaletteBytes = 256u << 20; // of the file as read
inline constexpr std::size_t MostEntries = 1u << 20;        // colours and groups together

// Counts one more colour or group of a palette, and refuses the palette that
// holds more than MostEntries: each costs a hundred bytes or so, whatever
// few bytes of the file it took.
inline void CountEntry(std::size_t& entries, std::size_t line) {
    if (++entries > MostEntries)
        throw PaletteError(line, "more than " + std::to_string(MostEntries) +
                                     " colours and groups: not a palette this reads");
}

// "gpl", "rgb", "hex", "paintnet" or "css" when the text looks like one of
// those; empty if not.
std::string DetectTextPalette(std::string_view bytes);
bool LooksLikeCss(std::string_view bytes);
bool LooksLikeAco(std::string_view bytes);
bool LooksLikeAct(std::string_view bytes);

// The readers, one per kind of file. Each throws PaletteError.
Palette ReadTextPalette(std::string_view bytes,
                        const std::string& format);    // gpl, rgb, hex, paintnet
Palette ReadCssPalette(std::string_view bytes);        // CSS, SCSS and LESS variables
Palette ReadXmlPalette(std::string_view bytes);        // LibreOffice, Scribus, SwatchBooker, Krita
Palette ReadZippedPalette(std::string_view bytes);     // .sbz, .kpl, .swatches
Palette ReadAsePalette(std::string_view bytes);        // Adobe Swatch Exchange
Palette ReadAcoPalette(std::string_view bytes);        // Photoshop swatches
Palette ReadActPalette(std::string_view bytes);        // Photoshop colour table
Palette ReadJsonPalette(std::string_view bytes);       // design tokens, Sketch
Palette ReadProcreateSwatches(std::string_view bytes); // a .swatches' Swatches.json

// A CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(),
// hsla() or one of CSS's names, in any case. Sets the colour and, when it is
// not plain opaque RGB, `given` to the value as written; false for anything
// else.
bool ReadCssColour(std::string_view value, PaletteColour& colour);

} // namespace ccp
