// Photoshop's swatches (.aco).
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <cstdint>
#include <string>

namespace ccp {

namespace {

using Words = BigEndianReader;

// One colour of an .aco: its space and four 16-bit values.
PaletteColour AcoColour(Words& in) {
    const std::size_t at = in.At();
    const std::uint32_t space = in.Word(2, "a colour's space");
    std::uint32_t w[4];
    for (auto& v : w)
        v = in.Word(2, "a colour's value");
    PaletteColour c;
    Rgb rgb{};
    switch (space) {
    case 0: // RGB, each 0..65535
        rgb = {FromGray(w[0] / 65535.0).r, FromGray(w[1] / 65535.0).r, FromGray(w[2] / 65535.0).r};
        break;
    case 1: // HSB, each 0..65535: the hue a fraction of the circle
        rgb = FromHsb(w[0] / 65535.0 * 360, w[1] / 65535.0, w[2] / 65535.0);
        c.given = "HSB " + Number(w[0] / 65535.0 * 360) + " " + Number(w[1] / 655.35) + "% " +
                  Number(w[2] / 655.35) + "%";
        break;
    case 2: // CMYK, 0 for full ink, 65535 for none
        rgb = FromCmyk(1 - w[0] / 65535.0, 1 - w[1] / 65535.0, 1 - w[2] / 65535.0,
                       1 - w[3] / 65535.0);
        c.given = "CMYK " + Number(100 - w[0] / 655.35) + "% " + Number(100 - w[1] / 655.35) +
                  "% " + Number(100 - w[2] / 655.35) + "% " + Number(100 - w[3] / 655.35) + "%";
        break;
    case 7: { // L*a*b*: L 0..10000, a and b signed hundredths
        const double l = w[0] / 100.0;
        const double a = static_cast<std::int16_t>(w[1]) / 100.0;
        const double b = static_cast<std::int16_t>(w[2]) / 100.0;
        rgb = FromLab(l, a, b);
        c.given = "Lab " + Number(l) + " " + Number(a) + " " + Number(b);
        break;
    }
    case 8: // grey as an amount of ink, 0..10000
        rgb = FromGray(1 - std::min(w[0], 10000u) / 10000.0);
        c.given = "Gray " + Number(std::min(w[0], 10000u) / 100.0) + "%";
        break;
    default:
        throw PaletteError(0, "byte " + std::to_string(at) + ": colour space " +
                                  std::to_string(space) +
                                  " is not read (RGB 0, HSB 1, CMYK 2, Lab 7 and grey 8 are)");
    }
    c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
    return c;
}

// A version 2 name: its length in UTF-16 code units, its terminating zero
// counted, then the units, big-endian.
std::string AcoName(Words& in) {
    const std::uint32_t units = in.Word(4, "a name's length");
    if (units > in.Left() / 2)
        in.Fail("a name of " + std::to_string(units) + " characters runs past the end of the file");
    std::string utf8;
    if (!Utf16ToUtf8(in.Bytes(units * 2, "a name"), true, utf8))
        in.Fail("a name is not valid UTF-16");
    return utf8;
}

} // namespace

// Photoshop's .aco: a version 1 list of colours, then, from Photoshop 6 on,
// the same colours again as version 2 with their names. A file of version 2
// alone is read too. No text starts with a NUL; a colour table (.act) of a
// first colour 0 1 x might, so a file of a table's size is one unless its
// colours fill it as an .aco's would.
const char* DetectAco(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 0 || (bytes[1] != 1 && bytes[1] != 2))
        return nullptr;
    if (!LooksLikeAct(bytes) || bytes[1] == 2)
        return "aco";
    const std::size_t count =
        static_cast<unsigned char>(bytes[2]) << 8 | static_cast<unsigned char>(bytes[3]);
    const std::size_t end = 4 + 10 * count;
    return end == bytes.size() ||
                   (end + 2 <= bytes.size() && bytes[end] == 0 && bytes[end + 1] == 2)
               ? "aco"
               : nullptr;
}

Palette ReadAco(std::string_view bytes) {
    Words in(bytes);
    Palette palette;
    palette.format = "aco";
    std::size_t entries = 0;
    std::uint32_t version = in.Word(2, "the version");
    if (version != 1 && version != 2)
        in.Fail("version " + std::to_string(version) + " is not read (1 and 2 are)");
    if (version == 1) {
        const std::uint32_t count = in.Word(2, "the number of colours");
        for (std::uint32_t i = 0; i < count; ++i) {
            CountEntry(entries, 0);
            palette.groups[0].colours.push_back(AcoColour(in));
        }
        if (in.Left() == 0)
            return palette;
        version = in.Word(2, "the version");
        if (version != 2)
            in.Fail("version " + std::to_string(version) +
                    " follows version 1 (2, the colours with their names, is read)");
        // The same colours with their names: the second list is the one kept.
        palette.groups[0].colours.clear();
        entries = 0;
    }
    const std::uint32_t count = in.Word(2, "the number of colours");
    for (std::uint32_t i = 0; i < count; ++i) {
        CountEntry(entries, 0);
        PaletteColour c = AcoColour(in);
        c.name = AcoName(in);
        palette.groups[0].colours.push_back(std::move(c));
    }
    if (in.Left() != 0)
        in.Fail(std::to_string(in.Left()) + " bytes past the last colour");
    return palette;
}

} // namespace ccp
