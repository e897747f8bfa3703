/*
 * Turns lines of three numbers and a name into colours of the palette's first group, passing over
 * empty and "!" lines. A line of another shape ends the read with an error that carries its line
 * number.
 */
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <string>
#include <string_view>

namespace ccp {

namespace {

[[noreturn]] void Fail(std::size_t line, const std::string& why) {
    throw PaletteError(line, why);
}

const char* const NotAColour = "not a colour: three numbers from 0 to 255 and a name are expected";

} // namespace

// X11's rgb.txt: "R G B name", "!" starting a comment.
Palette ReadRgbTxt(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == '!')
            continue;
        PaletteColour e;
        std::string_view rest = t;
        // Each call takes its number off the front of rest, so the order matters: "1 2 3 dark red"
        // leaves "dark red" as the name.
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b) ||
            Trimmed(rest).empty())
            Fail(n, NotAColour);
        e.name = Trimmed(rest);
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

} // namespace ccp
