// Adobe swatch exchange (.ase): read, and written as one group.
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace ccp {

namespace {

// Adobe Swatch Exchange: "ASEF", version 1.0, a block count, then blocks of a
// 16-bit type and a 32-bit length, all big-endian. A colour block holds its
// name (UTF-16 with a terminating zero, its length counted in code units),
// a model of four letters, that model's 32-bit floats and a 16-bit kind.
using Reader = BigEndianReader;

// A UTF-16BE name, its terminating zero taken off, as UTF-8.
std::string Name(Reader& in) {
    const std::size_t units = in.Word(2, "a name's length");
    const std::string_view raw = in.Bytes(units * 2, "a name");
    std::string name;
    if (!Utf16ToUtf8(raw, true, name))
        in.Fail("a name is not valid UTF-16");
    return name;
}

PaletteColour Colour(Reader& in) {
    PaletteColour c;
    c.name = Name(in);
    const std::size_t at = in.At();
    const std::string model(in.Bytes(4, "a colour's model"));
    const auto called = "colour \"" + c.name + "\"";
    std::size_t count;
    if (model == "RGB " || model == "LAB ")
        count = 3;
    else if (model == "CMYK")
        count = 4;
    else if (model == "Gray")
        count = 1;
    else
        throw PaletteError(0, "byte " + std::to_string(at) + ": " + called +
                                  ": no such colour model: \"" + model + "\"");
    const std::string what = Trimmed(model);
    float v[4];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = in.At();
        v[i] = in.Float(what.c_str());
        if (!std::isfinite(v[i])) // no colour; clipping would make one up
            throw PaletteError(0, "byte " + std::to_string(from) + ": " + called + ": " + what +
                                      " value " + Number(v[i]) + " is not a number");
    }
    Rgb rgb{};
    if (model == "RGB ") {
        rgb = {FromGray(v[0]).r, FromGray(v[1]).r, FromGray(v[2]).r};
        // A component past 0..1 is clipped, and what was given kept.
        if (std::any_of(v, v + 3, [](float u) { return u < 0 || u > 1; }))
            c.given = "RGB " + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]);
    } else if (model == "CMYK") {
        rgb = FromCmyk(v[0], v[1], v[2], v[3]);
        c.given =
            "CMYK " + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + " " + Number(v[3]);
    } else if (model == "Gray") {
        rgb = FromGray(v[0]);
        c.given = "Gray " + Number(v[0]);
    } else {
        rgb = FromLab(v[0] * 100.0, v[1], v[2]); // L is stored as a fraction
        c.given = "LAB " + Number(v[0] * 100.0) + " " + Number(v[1]) + " " + Number(v[2]);
    }
    in.Word(2, "a colour's kind"); // global, spot or normal: all one to a script
    c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
    return c;
}

} // namespace

const char* DetectAse(std::string_view bytes) {
    return bytes.substr(0, 4) == "ASEF" ? "ase" : nullptr;
}

Palette ReadAse(std::string_view bytes) {
    Reader in(bytes);
    if (in.Bytes(4, "the signature") != "ASEF")
        in.Fail("not Adobe swatches: they start with \"ASEF\"");
    const auto major = in.Word(2, "the version");
    in.Word(2, "the version");
    if (major != 1)
        in.Fail("version " + std::to_string(major) + " is not read (1 is)");
    const std::uint32_t count = in.Word(4, "the number of blocks");
    Palette palette;
    palette.format = "ase";
    bool inGroup = false;
    std::size_t entries = 0;
    // Fewer blocks than the count says is a file cut short; more is a writer
    // that counted only its colours, and they are read to the end.
    for (std::uint32_t n = 0; n < count || in.Left() > 0; ++n) {
        const auto type = in.Word(2, "a block's type");
        const std::uint32_t length = in.Word(4, "a block's length");
        if (length > in.Left())
            in.Fail("a block of " + std::to_string(length) +
                    " bytes runs past the end of the file");
        const std::size_t end = in.At() + length;
        in.Limit(end);
        switch (type) {
        case 0x0001:
            CountEntry(entries, 0);
            (inGroup ? palette.groups.back() : palette.groups[0]).colours.push_back(Colour(in));
            break;
        case 0xC001:
            if (inGroup)
                in.Fail("a group starts inside a group");
            CountEntry(entries, 0);
            palette.groups.push_back({Name(in), {}});
            inGroup = true;
            break;
        case 0xC002:
            if (!inGroup)
                in.Fail("a group ends that has not started");
            inGroup = false;
            break;
        default:
            break; // a block of a kind not known to us: skipped whole
        }
        // What a block holds past what we read (a writer's own data) is
        // skipped, never read as the next block.
        in.Whole();
        in.Bytes(end - in.At(), "a block");
    }
    if (inGroup)
        in.Fail("a group does not end");
    return palette;
}

namespace {

// Swatch exchange's big-endian numbers and UTF-16 names.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// A name as swatch exchange holds it: its length in UTF-16 code units with the
// terminating zero, then the units. The length is 16 bits: a longer name is
// cut, at a whole character, which `cut` is told.
void PutName(std::string& out, std::string_view utf8, bool& cut) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        // Valid UTF-8 only reaches here (AsUtf8).
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t u = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + more;
        const std::size_t need = u >= 0x10000 ? 2 : 1;
        if (units.size() + need > 0xFFFE) {
            cut = true;
            break;
        }
        if (u >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(u);
        }
    }
    Put16(out, static_cast<std::uint32_t>(units.size() + 1));
    for (char16_t u : units)
        Put16(out, u);
    Put16(out, 0);
}

// A block: its type, its length, and what `fill` writes into it.
template <class F> void PutBlock(std::string& out, std::uint32_t type, F&& fill) {
    Put16(out, type);
    const std::size_t at = out.size();
    Put32(out, 0);
    fill();
    const auto length = static_cast<std::uint32_t>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
}

void PutFloat(std::string& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(out, bits);
}

} // namespace

// Swatch exchange has no alpha: a colour that had one is written opaque,
// and that is said once.
std::string WriteAse(const PaletteOut& out) {
    const auto lineText = [&](std::string_view text) { return ReportedLineText(out, text, false); };
    const auto putName = [&](std::string& to, const std::string& shown) {
        bool cut = false;
        PutName(to, shown, cut);
        if (cut)
            out.report(std::string(Utf8Head(shown, 64)) + "...: cut to 65534 characters");
    };
    if (Alphas(out).any)
        out.report("Adobe swatch exchange holds no alpha: every colour is written opaque");
    std::string text = "ASEF";
    std::uint32_t blocks = 0;
    Put32(text, 0x00010000); // version 1.0
    Put32(text, 0);          // the blocks, counted at the end
    PutBlock(text, 0xC001, [&] { putName(text, lineText(AsUtf8(out.section))); });
    ++blocks;
    for (std::size_t i = 0; i < out.count; ++i) {
        const std::string n = AsUtf8(out.name(i));
        const std::int32_t v = out.value(i);
        if (const std::string what = NoRgbValue(n, v, false); !what.empty()) {
            out.report(what + ", left out");
            continue;
        }
        const auto u = static_cast<std::uint32_t>(v);
        PutBlock(text, 0x0001, [&] {
            putName(text, lineText(n));
            text += "RGB ";
            for (int shift = 0; shift <= 16; shift += 8)
                PutFloat(text, static_cast<float>((u >> shift) & 0xFF) / 255.0f);
            Put16(text, 2); // a normal colour, neither global nor spot
        });
        ++blocks;
    }
    PutBlock(text, 0xC002, [] {});
    ++blocks;
    for (int i = 0; i < 4; ++i)
        text[8 + i] = static_cast<char>((blocks >> (24 - 8 * i)) & 0xFF);
    return text;
}

} // namespace ccp
