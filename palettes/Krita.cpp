// Krita's colour sets, bare or zipped (.kpl).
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

namespace {

// Krita's colorset.xml (inside a .kpl): ColorSetEntry elements, each with
// one colour element of its model (RGB r g b, CMYK c m y k and Gray g from 0
// to 1, Lab L from 0 to 100 and a b), at the top or in a Group.
PaletteColour KritaColour(const pugi::xml_node& entry, std::size_t index) {
    PaletteColour c;
    c.name = Name(entry.attribute("name").value(), index);
    const auto number = [&](const pugi::xml_node& e, const char* name) {
        const std::vector<double> v = Numbers(e.attribute(name).value());
        if (v.size() != 1)
            throw PaletteError(0, Called(c.name, index) + ": " + e.name() + " " + name +
                                      " is not a number");
        return v[0];
    };
    for (auto e : entry.children()) {
        if (e.type() != pugi::node_element)
            continue;
        const std::string model = e.name();
        Rgb rgb{};
        if (model == "RGB" || model == "sRGB") {
            const double r = number(e, "r"), g = number(e, "g"), b = number(e, "b");
            rgb = {FromGray(r).r, FromGray(g).r, FromGray(b).r};
            // A component past 0..1 is clipped, and what was given kept.
            if (std::min({r, g, b}) < 0 || std::max({r, g, b}) > 1)
                c.given = "RGB " + Number(r) + " " + Number(g) + " " + Number(b);
        } else if (model == "CMYK") {
            const double v[4] = {number(e, "c"), number(e, "m"), number(e, "y"), number(e, "k")};
            rgb = FromCmyk(v[0], v[1], v[2], v[3]);
            c.given = "CMYK " + std::string(e.attribute("c").value()) + " " +
                      e.attribute("m").value() + " " + e.attribute("y").value() + " " +
                      e.attribute("k").value();
        } else if (model == "Gray") {
            rgb = FromGray(number(e, "g"));
            c.given = "Gray " + std::string(e.attribute("g").value());
        } else if (model == "Lab") {
            rgb = FromLab(number(e, "L"), number(e, "a"), number(e, "b"));
            c.given = "Lab " + std::string(e.attribute("L").value()) + " " +
                      e.attribute("a").value() + " " + e.attribute("b").value();
        } else {
            continue; // the entry's position, or a model not read: a later element may do
        }
        c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
        return c;
    }
    throw PaletteError(0, Called(c.name, index) +
                              ": no colour this reads (RGB, CMYK, Gray and Lab are read)");
}

} // namespace

Palette ReadColorset(const pugi::xml_node& root) {
    Palette palette;
    palette.format = "kpl";
    palette.name = Name(root.attribute("name").value(), 0);
    std::size_t index = 0, entries = 0;
    const auto entriesOf = [&](const pugi::xml_node& parent, PaletteGroup& group) {
        for (auto entry : parent.children("ColorSetEntry")) {
            CountEntry(entries, 0);
            group.colours.push_back(KritaColour(entry, ++index));
        }
    };
    entriesOf(root, palette.groups[0]);
    for (auto g : root.children("Group")) {
        CountEntry(entries, 0);
        palette.groups.push_back({Name(g.attribute("name").value(), 0), {}});
        entriesOf(g, palette.groups.back());
    }
    return palette;
}

} // namespace ccp
