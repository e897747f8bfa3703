// Sketch's palettes (.sketchpalette).
#include "palettes/JsonFamily.h"
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ccp {

// Sketch's palette: {"colors": [{"name", "red", "green", "blue", "alpha"}]},
// each component 0..1; its first version lists "#rrggbb" strings.
Palette ReadSketch(const Document& nodes) {
    // Node 1 is the document's root, and index 0 means no such member, which is why it is tested
    // before the node's kind.
    const std::size_t colours = Member(nodes, 1, "colors");
    if (!colours || nodes[colours].kind != Node::Array)
        throw PaletteError(0, "no \"colors\" list");
    Palette palette;
    palette.format = "sketch";
    std::size_t entries = 0, index = 0;
    for (std::size_t at = nodes[colours].first; at; at = nodes[at].next) {
        // Strings and objects share this count from 1, so an error gives the colour's place in the
        // list.
        ++index;
        PaletteColour c;
        const Node& n = nodes[at];
        if (n.kind == Node::String) {
            if (!ReadCssColour(nodes.Text(at), c))
                throw PaletteError(0, "colour " + std::to_string(index) + " is not a colour");
        } else if (n.kind == Node::Object) {
            double v[3];
            const char* keys[] = {"red", "green", "blue"};
            for (int i = 0; i < 3; ++i) {
                // A missing component becomes NAN and is refused below, rather than read as 0,
                // which would quietly change the colour.
                v[i] = NumberOf(nodes, Member(nodes, at, keys[i]), NAN);
                if (!std::isfinite(v[i]))
                    throw PaletteError(0, "colour " + std::to_string(index) + " has no number \"" +
                                              keys[i] + "\"");
            }
            // Each component is converted on its own as a grey, of which one channel is taken as
            // the byte.
            c.r = FromGray(v[0]).r, c.g = FromGray(v[1]).r, c.b = FromGray(v[2]).r;
            // A component past 0..1 is clipped, and what was given kept.
            if (std::min({v[0], v[1], v[2]}) < 0 || std::max({v[0], v[1], v[2]}) > 1)
                c.given = "RGB " + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]);
            // Unlike the components, alpha may be absent, which means opaque. A value out of range
            // is clamped without a note: 1.5 becomes 1.
            const double alpha = NumberOf(nodes, Member(nodes, at, "alpha"), 1);
            c.alpha = std::clamp(alpha, 0.0, 1.0);
            // A missing name, or one that is not a string, is no error: the name stays empty, and
            // ScriptOf then names the entry after its value.
            if (const auto name = Member(nodes, at, "name");
                name && nodes[name].kind == Node::String)
                c.name = nodes.Text(name);
        } else {
            throw PaletteError(0, "colour " + std::to_string(index) + " is not a colour");
        }
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

} // namespace ccp
