#include "cli/Palette.h"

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
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t At() const { return at_; }
    std::size_t Left() const { return end_ - at_; }

    // Reads stop at `end`, the end of the current block; Whole() lifts that.
    void Limit(std::size_t end) { end_ = end, inBlock_ = true; }
    void Whole() { end_ = bytes_.size(), inBlock_ = false; }

    std::uint32_t Word(std::size_t size, const char* what) {
        Need(size, what);
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += size;
        return v;
    }

    float Float(const char* what) { return std::bit_cast<float>(Word(4, what)); }

    std::string_view Bytes(std::size_t size, const char* what) {
        Need(size, what);
        const auto v = bytes_.substr(at_, size);
        at_ += size;
        return v;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw PaletteError(0, "byte " + std::to_string(at_) + ": " + why);
    }

  private:
    void Need(std::size_t size, const char* what) const {
        if (end_ - at_ < size)
            Fail(std::string(what) + (inBlock_ ? " runs past the end of its block"
                                               : " is cut short by the end of the file"));
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = bytes_.size();
    bool inBlock_ = false;
};

// A UTF-16BE name, its terminating zero taken off, as UTF-8.
std::string Name(Reader& in) {
    const std::size_t units = in.Word(2, "a name's length");
    const std::string_view raw = in.Bytes(units * 2, "a name");
    std::string name;
    for (std::size_t i = 0; i < raw.size(); i += 2) {
        char32_t u =
            static_cast<unsigned char>(raw[i]) << 8 | static_cast<unsigned char>(raw[i + 1]);
        if (u == 0 && i + 2 == raw.size())
            break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= raw.size()) {
            const char32_t low = static_cast<unsigned char>(raw[i + 2]) << 8 |
                                 static_cast<unsigned char>(raw[i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if ((u >= 0xD800 && u <= 0xDFFF) || u == 0)
            in.Fail("a name is not valid UTF-16");
        AppendUtf8(name, u);
    }
    return name;
}

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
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
        c.given = "LAB " + Number(v[0] * 100) + " " + Number(v[1]) + " " + Number(v[2]);
    }
    in.Word(2, "a colour's kind"); // global, spot or normal: all one to a script
    c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
    return c;
}

} // namespace

Palette ReadAsePalette(std::string_view bytes) {
    Reader in(bytes);
    if (in.Bytes(4, "the signature") != "ASEF")
        in.Fail("not Adobe swatches: they start with \"ASEF\"");
    const auto major = in.Word(2, "the version");
    in.Word(2, "the version");
    if (major != 1)
        in.Fail("version " + std::to_string(major) + " is not read (1 is)");
    const std::uint32_t count = in.Word(4, "the number of blocks");
    Palette palette;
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

} // namespace ccp
