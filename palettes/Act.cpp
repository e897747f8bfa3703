// Photoshop's colour table (.act).
#include "palettes/Rows.h"

#include <string>
#include <string_view>

namespace ccp {

// Photoshop's colour table (.act): 256 colours of three bytes; from
// Photoshop 6 on, four bytes more: how many colours are used and which one
// is transparent (0xFFFF: none).
bool LooksLikeAct(std::string_view bytes) {
    return bytes.size() == 768 || bytes.size() == 772;
}

// Whether the bytes hold a control character that no text palette has.
bool IsBinary(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n' &&
            c != '\f')
            return true;
    return false;
}

// A table has no signature: a file of its size is one when it holds what no
// text does, or when it is nothing else this reads.
const char* DetectAct(std::string_view bytes) {
    if (!LooksLikeAct(bytes))
        return nullptr;
    if (IsBinary(bytes))
        return "act";
    return DetectJson(bytes) || DetectTextPalette(bytes) || DetectCss(bytes) ? nullptr : "act";
}

Palette ReadAct(std::string_view bytes) {
    if (bytes.size() != 768 && bytes.size() != 772)
        throw PaletteError(0, "768 or 772 bytes are expected, not " + std::to_string(bytes.size()));
    std::size_t count = 256, transparent = 0xFFFF;
    if (bytes.size() == 772) {
        const auto word = [&](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                            static_cast<unsigned char>(bytes[at + 1]));
        };
        count = word(768), transparent = word(770);
        if (count > 256)
            throw PaletteError(0,
                               "byte 768: " + std::to_string(count) + " colours, of 256 at most");
        if (count == 0) // a table of no colours is no palette: taken as a full one
            count = 256;
    }
    Palette palette;
    palette.format = "act";
    for (std::size_t i = 0; i < count; ++i) {
        PaletteColour c;
        c.r = static_cast<unsigned char>(bytes[3 * i]);
        c.g = static_cast<unsigned char>(bytes[3 * i + 1]);
        c.b = static_cast<unsigned char>(bytes[3 * i + 2]);
        if (i == transparent)
            c.alpha = 0;
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

} // namespace ccp
