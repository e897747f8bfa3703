#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <string_view>

namespace ccp {

// Which of the text formats the text is, by its first line that is not empty
// or a comment: the GIMP header, a Paint.NET colour (AARRGGBB), a hex colour,
// or three numbers; nullptr for none of them.
const char* DetectTextPalette(std::string_view bytes) {
    Lines lines(bytes);
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == '!' || t[0] == ';' || IsHexComment(t))
            continue;
        if (t == "GIMP Palette")
            return "gpl";
        if (IsPaintNetLine(t))
            return "paintnet";
        PaletteColour e;
        if (t[0] == '#' || ReadHexLine(t, e))
            return "hex"; // a "#" colour, well made or not: its line says what is wrong
        std::string_view rest = t;
        if (ReadComponent(rest, e.r))
            return "rgb";
        break;
    }
    return nullptr;
}

} // namespace ccp
