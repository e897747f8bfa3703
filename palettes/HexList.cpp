#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace ccp {

// Whether a line of a hex list is a comment: "//", or "#" and a word that
// cannot be meant for a colour ("# Reds", "#", "#---", "#Accents"): one with
// no decimal digit and some letter past F. A word with a digit, or of hex
// digits alone, is a colour, so a mistyped one ("#12345", "#0000FG",
// "#ffffff,White") is an error rather than a colour quietly lost.
bool IsHexComment(std::string_view t) {
    if (t.starts_with("//"))
        return true;
    if (t.empty() || t[0] != '#')
        return false;
    const std::string_view word = t.substr(1, t.find_first_of(" \t,;", 1) - 1);
    bool digit = false, allHex = true;
    for (char c : word) {
        digit = digit || (c >= '0' && c <= '9');
        allHex = allHex && HexDigit(c) >= 0;
    }
    return word.empty() || (!digit && !allHex);
}

// "#rrggbb", "#rgb", "#rrggbbaa" or "#rgba" (the alpha kept with the colour)
// and an optional name; "rrggbb" without its "#" too.
bool ReadHexLine(std::string_view t, PaletteColour& e) {
    const bool hash = !t.empty() && t[0] == '#';
    if (hash)
        t.remove_prefix(1);
    const std::size_t size = std::min(t.find_first_of(" \t"), t.size());
    if (size != 6 && !(hash && (size == 3 || size == 4 || size == 8)))
        return false;
    const std::size_t each = size <= 4 ? 1 : 2;
    int v[4] = {0, 0, 0, 255};
    if (!HexBytes(t, v, size / each, each))
        return false;
    e.r = v[0];
    e.g = v[1];
    e.b = v[2];
    e.alpha = v[3] / 255.0;
    e.name = Trimmed(t.substr(size));
    return true;
}

Palette ReadHexList(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || IsHexComment(t))
            continue;
        PaletteColour e;
        if (!ReadHexLine(t, e))
            throw PaletteError(n, "not a colour: #rrggbb and a name are expected");
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

} // namespace ccp
