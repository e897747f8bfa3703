#include "cli/Palette.h"

#include "base/Text.h"

#include <cstdint>
#include <string>

namespace ccp {

namespace {

// Big-endian words of a binary palette, each read checked against the end.
class Words {
  public:
    Words(std::string_view bytes, const char* format) : bytes_(bytes), format_(format) {}

    std::size_t At() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

    std::uint32_t Word(std::size_t size, const char* what) {
        if (Left() < size)
            Fail(std::string(what) + " is cut short by the end of the file");
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += size;
        return v;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw PaletteError(0, std::string(format_) + ": byte " + std::to_string(at_) + ": " + why);
    }

  private:
    std::string_view bytes_;
    const char* format_;
    std::size_t at_ = 0;
};

constexpr const char* Aco = "Photoshop swatches (.aco)";

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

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
        throw PaletteError(0, std::string(Aco) + ": byte " + std::to_string(at) +
                                  ": colour space " + std::to_string(space) +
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
    std::u16string name;
    for (std::uint32_t i = 0; i < units; ++i)
        name += static_cast<char16_t>(in.Word(2, "a name"));
    if (!name.empty() && name.back() == 0)
        name.pop_back();
    std::string utf8;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t u = name[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (name[++i] - 0xDC00);
        }
        if ((u >= 0xD800 && u <= 0xDFFF) || u == 0)
            in.Fail("a name is not valid UTF-16");
        AppendUtf8(utf8, u);
    }
    return utf8;
}

} // namespace

// Photoshop's .aco: a version 1 list of colours, then, from Photoshop 6 on,
// the same colours again as version 2 with their names. A file of version 2
// alone is read too. No text starts with a NUL; a colour table (.act) of a
// first colour 0 1 x might, so a file of a table's size is one unless its
// colours fill it as an .aco's would.
bool LooksLikeAco(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 0 || (bytes[1] != 1 && bytes[1] != 2))
        return false;
    if (!LooksLikeAct(bytes))
        return true;
    if (bytes[1] == 2)
        return true;
    const std::size_t count =
        static_cast<unsigned char>(bytes[2]) << 8 | static_cast<unsigned char>(bytes[3]);
    const std::size_t end = 4 + 10 * count;
    return end == bytes.size() ||
           (end + 2 <= bytes.size() && bytes[end] == 0 && bytes[end + 1] == 2);
}

Palette ReadAcoPalette(std::string_view bytes) {
    Words in(bytes, Aco);
    Palette palette;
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

// Photoshop's colour table (.act): 256 colours of three bytes; from
// Photoshop 6 on, four bytes more: how many colours are used and which one
// is transparent (0xFFFF: none).
bool LooksLikeAct(std::string_view bytes) {
    return bytes.size() == 768 || bytes.size() == 772;
}

Palette ReadActPalette(std::string_view bytes) {
    constexpr const char* act = "Photoshop colour table (.act): ";
    if (bytes.size() != 768 && bytes.size() != 772)
        throw PaletteError(0, std::string(act) + "768 or 772 bytes are expected, not " +
                                  std::to_string(bytes.size()));
    std::size_t count = 256, transparent = 0xFFFF;
    if (bytes.size() == 772) {
        const auto word = [&](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                            static_cast<unsigned char>(bytes[at + 1]));
        };
        count = word(768), transparent = word(770);
        if (count > 256)
            throw PaletteError(0, std::string(act) + "byte 768: " + std::to_string(count) +
                                      " colours, of 256 at most");
        if (count == 0) // a table of no colours is no palette: taken as a full one
            count = 256;
    }
    Palette palette;
    for (std::size_t i = 0; i < count; ++i) {
        PaletteColour c;
        c.r = static_cast<unsigned char>(bytes[3 * i]);
        c.g = static_cast<unsigned char>(bytes[3 * i + 1]);
        c.b = static_cast<unsigned char>(bytes[3 * i + 2]);
        if (i == transparent)
            c.given = "transparent";
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

} // namespace ccp
