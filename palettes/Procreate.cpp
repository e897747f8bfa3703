// Procreate's swatches (.swatches: a zip holding Swatches.json).
#include "palettes/JsonFamily.h"
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ccp {

// Procreate's Swatches.json: a list of palettes (or one), each a name and
// its swatches as hue, saturation and brightness from 0 to 1; a null swatch
// is an empty place.
Palette ReadProcreate(const Document& nodes) {
    Palette palette;
    palette.format = "swatches";
    std::size_t entries = 0;
    // Both root shapes go through this lambda. It captures by reference, so the entry count runs
    // on from one palette to the next, and every palette read appends one group.
    const auto add = [&](std::size_t object) {
        const std::size_t swatches = Member(nodes, object, "swatches");
        if (!swatches || nodes[swatches].kind != Node::Array)
            throw PaletteError(0, "a palette without \"swatches\"");
        PaletteGroup group;
        if (const auto name = Member(nodes, object, "name");
            name && nodes[name].kind == Node::String)
            group.name = nodes.Text(name);
        // Counts null places too, so an error names the swatch by its place in the list: after a
        // colour and a null, a faulty third is "swatch 3".
        std::size_t index = 0;
        for (std::size_t at = nodes[swatches].first; at; at = nodes[at].next) {
            ++index;
            if (nodes[at].kind == Node::Null)
                continue;
            double v[3];
            const char* keys[] = {"hue", "saturation", "brightness"};
            for (int i = 0; i < 3; ++i) {
                // NAN stands in for a missing number, so the finite test below refuses it and no
                // colour is made from a guessed value.
                v[i] = NumberOf(nodes, Member(nodes, at, keys[i]), NAN);
                if (!std::isfinite(v[i]))
                    throw PaletteError(0, "swatch " + std::to_string(index) + " has no number \"" +
                                              keys[i] + "\"");
            }
            PaletteColour c;
            // Hue is scaled to degrees while the other two stay fractions: 0.5, 0.25, 1 passes
            // 180, 0.25, 1, and the text kept in given shows 180, 25% and 100%.
            const Rgb rgb = FromHsb(v[0] * 360, v[1], v[2]);
            c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
            c.given = "HSB " + Number(v[0] * 360) + " " + Number(v[1] * 100) + "% " +
                      Number(v[2] * 100) + "%";
            if (const auto name = Member(nodes, at, "name");
                name && nodes[name].kind == Node::String)
                c.name = nodes.Text(name);
            CountEntry(entries, 0);
            group.colours.push_back(std::move(c));
        }
        // The palette goes through the same counter as its swatches, so a list of empty palettes
        // adds to it too.
        CountEntry(entries, 0);
        palette.groups.push_back(std::move(group));
    };
    if (nodes[1].kind == Node::Array) {
        for (std::size_t at = nodes[1].first; at; at = nodes[at].next)
            add(at);
    } else if (nodes[1].kind == Node::Object) {
        add(1);
    } else {
        throw PaletteError(0, "Swatches.json is neither a list nor an object");
    }
    // One palette, as Procreate makes them: its name is the palette's.
    if (palette.groups.size() == 2) {
        // Group 0 is there from the start, so a size of 2 means one palette was read. Its name and
        // colours must be taken before pop_back destroys the group.
        palette.name = palette.groups[1].name;
        palette.groups[0].colours = std::move(palette.groups[1].colours);
        palette.groups.pop_back();
    }
    return palette;
}

} // namespace ccp
