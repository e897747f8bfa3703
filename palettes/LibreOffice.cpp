// LibreOffice's colour tables (.soc).
#include "palettes/Toolkit.h"
#include "palettes/XmlFamily.h"

#include "base/TextTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <string>
#include <vector>

namespace ccp {

// LibreOffice: draw:color elements with draw:name and draw:color="#rrggbb".
Palette ReadColorTable(const pugi::xml_node& root) {
    Palette palette;
    palette.format = "soc";
    std::size_t index = 0, entries = 0;
    for (auto node : root.children()) {
        if (!Is(node, "color"))
            continue;
        // Counted after the skip, so the index is a colour's place among the colour elements
        // alone, from 1.
        ++index;
        PaletteColour c;
        c.name = Name(Attribute(node, "name").value(), index);
        int rgb[3];
        const char* value = Attribute(node, "color").value();
        // One bad value refuses the whole table rather than dropping a colour; "#ff8000" gives
        // 255, 128, 0.
        if (!HashHexBytes(value, rgb, 3))
            throw PaletteError(0, Called(c.name, index) + ": \"" + value + "\" is not #rrggbb");
        c.r = rgb[0], c.g = rgb[1], c.b = rgb[2];
        // Counting comes before storing, so the entry past MostEntries is never added. A new
        // Palette already holds groups[0].
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

} // namespace ccp
