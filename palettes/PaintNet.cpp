#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <string>
#include <string_view>

namespace ccp {

// Paint.NET's palette: a line of eight hex digits, AARRGGBB, for each colour;
// ";" starts a comment. Colours have no names.
bool IsPaintNetLine(std::string_view t) {
    int v[4];
    return t.size() == 8 && HexBytes(t, v, 4, 2);
}

Palette ReadPaintNet(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == ';')
            continue;
        int v[4];
        if (t.size() != 8 || !HexBytes(t, v, 4, 2))
            throw PaletteError(
                n, "not a colour of a Paint.NET palette: AARRGGBB (eight hex digits) is "
                   "expected");
        PaletteColour e;
        e.r = v[1], e.g = v[2], e.b = v[3];
        e.alpha = v[0] / 255.0;
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

} // namespace ccp
