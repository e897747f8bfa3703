#pragma once
// The designers' palettes as this program sees them, whatever file they came
// from: named colours in groups, each in RGB with its alpha and, when the
// file gave it in another model, that model as written.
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
    // Opacity, 0 (clear) to 1 (opaque). A colour script's literal has no room
    // for it, so it travels in the colour's note (palettes/Note.h).
    double alpha = 1;
    // The colour as the palette gives it when that is not plain RGB ("CMYK 0
    // 0 0 100%", "rgba(0, 0, 0, 0.5)"), so that an import loses nothing;
    // empty for RGB.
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
    // The format it was read as (a row of the format table): a family's one
    // reader tells its members apart by their content.
    std::string format;
    // What the reader left out, for the user: "113 variables left out,
    // computed by functions: $blue-100 (tint-color), ...". Empty: nothing.
    std::vector<std::string> notes;
};

// What is wrong with a palette, and where when that is a line of text
// (`line` from 1; 0 when the error has no line). `format`, when the reader
// knows it, names the format the refusal is about; else the one it was
// being read as does.
class PaletteError : public Exception {
  public:
    PaletteError(std::size_t where, const std::string& why, std::string as = {})
        : Exception(why), line(where), format(std::move(as)) {}
    std::size_t line;
    std::string format;
    std::size_t file = 0; // of several read as one, the one it is about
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

// A CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(),
// hsla() or one of CSS's names, in any case. Sets the colour, its alpha and,
// when it is not plain opaque RGB, `given` to the value as written; false for
// anything else.
bool ReadCssColour(std::string_view value, PaletteColour& colour);

} // namespace ccp
