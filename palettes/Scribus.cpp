// Scribus's colour lists.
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

// Scribus: COLOR elements with NAME and RGB="#rrggbb" or CMYK="#ccmmyykk".
Palette ReadScribus(const pugi::xml_node& root) {
    Palette palette;
    palette.format = "scribus";
    palette.name = Name(root.attribute("Name").value(), 0);
    std::size_t index = 0, entries = 0;
    for (auto node : root.children("COLOR")) {
        // Counted from 1 and before any check, so an error can point at the element by its place.
        ++index;
        PaletteColour c;
        c.name = Name(node.attribute("NAME").value(), index);
        int v[4];
        // RGB wins when both attributes are present. A malformed RGB throws; it does not fall back
        // to CMYK.
        if (auto rgb = node.attribute("RGB")) {
            if (!HashHexBytes(rgb.value(), v, 3))
                throw PaletteError(0, Called(c.name, index) + ": RGB \"" + rgb.value() +
                                          "\" is not #rrggbb");
            c.r = v[0], c.g = v[1], c.b = v[2];
        } else if (auto cmyk = node.attribute("CMYK")) {
            if (!HashHexBytes(cmyk.value(), v, 4))
                throw PaletteError(0, Called(c.name, index) + ": CMYK \"" + cmyk.value() +
                                          "\" is not #ccmmyykk");
            // The bytes become fractions of full ink: #00ff0080 gives 0, 1, 0 and about 0.502. The
            // divisor must stay floating point, as integer division would turn every byte below
            // 255 into 0.
            const Rgb converted = FromCmyk(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0);
            c.r = converted.r, c.g = converted.g, c.b = converted.b;
            // The conversion to RGB replaces the ink values, so the attribute's text is kept
            // beside the result.
            c.given = std::string("CMYK ") + cmyk.value();
        } else {
            throw PaletteError(0, Called(c.name, index) + " has neither RGB nor CMYK");
        }
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

} // namespace ccp
