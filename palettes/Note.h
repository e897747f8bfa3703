#pragma once
// A palette colour's note: the ";" line import writes right above a colour's
// entry in a script, which the script reader skips. It keeps what a script's
// literal cannot: the designer's own name, the model the colour was given in
// and its alpha. Import writes it and export reads it through this pair
// alone, so that what one writes the other reads back exactly.
//
// The line is "; NAME", then "; alpha A" when the colour is not opaque, then
// "; as GIVEN" when it was given in another model:
//     ; overlay; alpha 0.502; as rgba(0, 0, 0, 0.5)
// A script's text cannot hold a ";" inside a name (import writes it ","), so
// the parts never run into each other. Scripts written before the parts had
// their own field hold "; NAME (GIVEN)"; such a line is still read, and a
// name of its own that ends in brackets is written with a ";" after it
// ("; black (#000000);"), so that it is never taken for one.
#include "palettes/Palette.h"

#include <string>
#include <string_view>

namespace ccp {

struct ColourNote {
    std::string name;  // the designer's; empty: the constant's is the only one
    double alpha = 1;  // 0 to 1
    std::string given; // the model as given; empty: RGB
};

// The note's text after "; " for a colour whose designer's name is `name`
// (empty when the constant's name says it all). Empty when there is nothing
// to note. `name` and the colour's model are script text already.
std::string WriteNote(std::string_view name, const PaletteColour& colour);

// The note of a ";" line (with its ";"), as WriteNote wrote it.
ColourNote ReadNote(std::string_view line);

// The alpha as the note writes it: three decimals at most, which tell every
// 8-bit alpha apart ("0.502" for 128 of 255).
std::string AlphaText(double alpha);

// An alpha of 0 to 1 as a byte, as CSS rounds it.
int AlphaByte(double alpha);

} // namespace ccp
