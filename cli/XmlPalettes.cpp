#include "cli/Palette.h"

#include "base/Text.h"
#include "base/TextTable.h"
#include "cli/Identifiers.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ccp {

namespace {

// An element's or attribute's name without its namespace prefix: palettes
// are matched by what they are, not by the prefix their writer chose.
const char* Local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(Local(node.name()), local) == 0;
}

pugi::xml_attribute Attribute(const pugi::xml_node& node, const char* local) {
    for (auto a : node.attributes())
        if (std::strcmp(Local(a.name()), local) == 0)
            return a;
    return {};
}

pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
    for (auto c : node.children())
        if (Is(c, local))
            return c;
    return {};
}

// The colour's name for a message: what the palette calls it, else its place.
std::string Called(const std::string& name, std::size_t index) {
    return name.empty() ? "colour " + std::to_string(index) : "colour \"" + name + "\"";
}

// A name as UTF-8, or an error saying whose name it is: a colour's by its
// place (from 1), the palette's or a group's (0).
std::string Name(const char* text, std::size_t index) {
    std::string name = Trimmed(text);
    if (!IsUtf8(name))
        throw PaletteError(0, (index ? "the name of colour " + std::to_string(index)
                                     : std::string("a palette's or group's name")) +
                                  " is not valid UTF-8 or UTF-16");
    return name;
}

// "#rrggbb" (or "#ccmmyykk" for four bytes) into `bytes`; false when the text
// is anything else.
bool HashHexBytes(const char* text, int* bytes, std::size_t count) {
    return text[0] == '#' && std::strlen(text) == 1 + 2 * count &&
           HexBytes(text + 1, bytes, count, 2);
}

// LibreOffice: draw:color elements with draw:name and draw:color="#rrggbb".
Palette ReadColorTable(const pugi::xml_node& root) {
    Palette palette;
    std::size_t index = 0, entries = 0;
    for (auto node : root.children()) {
        if (!Is(node, "color"))
            continue;
        ++index;
        PaletteColour c;
        c.name = Name(Attribute(node, "name").value(), index);
        int rgb[3];
        const char* value = Attribute(node, "color").value();
        if (!HashHexBytes(value, rgb, 3))
            throw PaletteError(0, Called(c.name, index) + ": \"" + value + "\" is not #rrggbb");
        c.r = rgb[0], c.g = rgb[1], c.b = rgb[2];
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

// Scribus: COLOR elements with NAME and RGB="#rrggbb" or CMYK="#ccmmyykk".
Palette ReadScribus(const pugi::xml_node& root) {
    Palette palette;
    palette.name = Name(root.attribute("Name").value(), 0);
    std::size_t index = 0, entries = 0;
    for (auto node : root.children("COLOR")) {
        ++index;
        PaletteColour c;
        c.name = Name(node.attribute("NAME").value(), index);
        int v[4];
        if (auto rgb = node.attribute("RGB")) {
            if (!HashHexBytes(rgb.value(), v, 3))
                throw PaletteError(0, Called(c.name, index) + ": RGB \"" + rgb.value() +
                                          "\" is not #rrggbb");
            c.r = v[0], c.g = v[1], c.b = v[2];
        } else if (auto cmyk = node.attribute("CMYK")) {
            if (!HashHexBytes(cmyk.value(), v, 4))
                throw PaletteError(0, Called(c.name, index) + ": CMYK \"" + cmyk.value() +
                                          "\" is not #ccmmyykk");
            const Rgb converted = FromCmyk(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0);
            c.r = converted.r, c.g = converted.g, c.b = converted.b;
            c.given = std::string("CMYK ") + cmyk.value();
        } else {
            throw PaletteError(0, Called(c.name, index) + " has neither RGB nor CMYK");
        }
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

// The numbers of a values element; empty when one is not a number or not
// finite ("nan", "inf"), which no colour is.
std::vector<double> Numbers(const char* text) {
    std::vector<double> numbers;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        double v;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc() || !std::isfinite(v) ||
            (r.ptr < end && *r.ptr != ' ' && *r.ptr != '\t' && *r.ptr != '\r' && *r.ptr != '\n'))
            return {};
        numbers.push_back(v);
        p = r.ptr;
    }
    return numbers;
}

// The models a SwatchBooker colour is read from, best first: RGB before the
// models that must be converted.
constexpr struct {
    const char* model;
    std::size_t count;
} SwatchModels[] = {{"sRGB", 3}, {"RGB", 3}, {"CMYK", 4}, {"CMY", 3}, {"GRAY", 1}, {"Lab", 3}};

// A SwatchBooker colour in RGB, from the best of its values that we read. One
// pass over its values, however many models it lists.
PaletteColour SwatchColour(const pugi::xml_node& material, std::size_t index) {
    PaletteColour c;
    const auto metadata = Child(material, "metadata");
    const char* title = Child(metadata, "title").text().get();
    c.name = Name(*title ? title : Child(metadata, "identifier").text().get(), index);
    constexpr std::size_t none = std::size(SwatchModels);
    std::size_t best = none;
    pugi::xml_node chosen;
    std::string seen; // the models not read, for the message: the first few
    std::size_t unread = 0;
    TextSet listed;
    for (auto values : material.children()) {
        if (!Is(values, "values"))
            continue;
        const char* model = values.attribute("model").value();
        std::size_t rank = 0;
        while (rank < none && std::strcmp(SwatchModels[rank].model, model) != 0)
            ++rank;
        if (rank < best)
            best = rank, chosen = values;
        if (rank == none && listed.insert(model).second && ++unread <= 8)
            seen += (seen.empty() ? "" : ", ") + std::string(model);
    }
    if (best == none) {
        if (unread > 8)
            seen += ", ...";
        throw PaletteError(0, Called(c.name, index) + ": no model this reads (" +
                                  (seen.empty() ? std::string("none") : seen) +
                                  "; RGB, CMYK, CMY, GRAY and Lab are read)");
    }
    const std::string model = SwatchModels[best].model;
    const std::string given = Trimmed(chosen.text().get());
    const std::vector<double> v = Numbers(given.c_str());
    if (v.size() != SwatchModels[best].count)
        throw PaletteError(0, Called(c.name, index) + ": " + model + " takes " +
                                  std::to_string(SwatchModels[best].count) + " finite numbers");
    Rgb rgb{};
    if (model == "sRGB" || model == "RGB") {
        const auto byte = [](double u) { return FromGray(u).r; };
        rgb = {byte(v[0]), byte(v[1]), byte(v[2])};
        // A component past 0..1 is clipped, and what was given kept.
        if (std::any_of(v.begin(), v.end(), [](double u) { return u < 0 || u > 1; }))
            c.given = model + " " + given;
    } else {
        if (model == "CMYK")
            rgb = FromCmyk(v[0], v[1], v[2], v[3]);
        else if (model == "CMY")
            rgb = FromCmyk(v[0], v[1], v[2], 0);
        else if (model == "GRAY") // an amount of ink, as its CMYK's K
            rgb = FromCmyk(0, 0, 0, v[0]);
        else
            rgb = FromLab(v[0], v[1], v[2]);
        c.given = model + " " + given;
    }
    c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
    return c;
}

// SwatchBooker: colours among the materials, in the book's order and groups.
// A material is read once, however many swatches show it.
Palette ReadSwatchBook(const pugi::xml_node& root) {
    Palette palette;
    const auto metadata = Child(root, "metadata");
    palette.name = Name(Child(metadata, "title").text().get(), 0);
    std::vector<pugi::xml_node> colours;
    TextMap<std::size_t> byId; // into `colours`
    for (auto material : Child(root, "materials").children()) {
        if (!Is(material, "color"))
            continue;
        const auto id = Child(Child(material, "metadata"), "identifier").text().get();
        colours.push_back(material);
        byId.emplace(Trimmed(id), colours.size() - 1); // the first of a repeated identifier
    }
    std::vector<std::optional<PaletteColour>> read(colours.size());
    std::size_t index = 0, entries = 0;
    const auto add = [&](PaletteGroup& group, std::size_t material) {
        CountEntry(entries, 0);
        ++index;
        if (!read[material])
            read[material] = SwatchColour(colours[material], index);
        group.colours.push_back(*read[material]);
    };
    const auto book = Child(root, "book");
    if (!book) { // no book: every colour, as listed
        for (std::size_t i = 0; i < colours.size(); ++i)
            add(palette.groups[0], i);
        return palette;
    }
    const auto swatches = [&](PaletteGroup& group, const pugi::xml_node& parent) {
        for (auto swatch : parent.children()) {
            if (!Is(swatch, "swatch"))
                continue;
            const auto found = byId.find(Trimmed(swatch.attribute("material").value()));
            if (found != byId.end())
                add(group, found->second);
        }
    };
    swatches(palette.groups[0], book);
    for (auto group : book.children()) {
        if (!Is(group, "group"))
            continue;
        CountEntry(entries, 0);
        palette.groups.push_back(
            {Name(Child(Child(group, "metadata"), "title").text().get(), 0), {}});
        swatches(palette.groups.back(), group);
    }
    return palette;
}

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

Palette ReadColorset(const pugi::xml_node& root) {
    Palette palette;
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

std::size_t LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    std::size_t line = 1;
    for (std::size_t i = 0; i < end && i < bytes.size(); ++i)
        line += bytes[i] == '\n';
    return line;
}

// A document in UTF-16 or UTF-32, as the parser would take it by its first
// bytes: `units` of 2 or 4 bytes, big-endian or not; 0 for an 8-bit one.
struct Wide {
    int units = 0;
    bool big = false;
    std::size_t bom = 0;
};

Wide WideEncoding(std::string_view bytes) {
    const auto at = [&](std::size_t i) -> int {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    const int d0 = at(0), d1 = at(1), d2 = at(2), d3 = at(3);
    if (d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF)
        return {4, true, 4};
    if (d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0)
        return {4, false, 4};
    if (d0 == 0xFE && d1 == 0xFF)
        return {2, true, 2};
    if (d0 == 0xFF && d1 == 0xFE)
        return {2, false, 2};
    if (d0 == 0xEF && d1 == 0xBB && d2 == 0xBF)
        return {};
    if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<')
        return {4, true, 0};
    if (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0)
        return {4, false, 0};
    if (d0 == 0 && d1 == '<')
        return {2, true, 0};
    if (d0 == '<' && d1 == 0)
        return {2, false, 0};
    return {};
}

// Whether an 8-bit document's declaration names Latin-1 or Windows-1252,
// looked for where the parser looks: a declaration at the very start.
bool DeclaresWindows1252(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml")
        return false;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    auto at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return false;
    at = declaration.find_first_not_of(" \t\r\n=", at + 8);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return false;
    const auto end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string name = UpperCase(declaration.substr(at + 1, end - at - 1));
    return name == "ISO-8859-1" || name == "LATIN1" || name == "WINDOWS-1252";
}

[[noreturn]] void NotXml(std::size_t line, const std::string& why) {
    throw PaletteError(line, "not well-formed XML: " + why);
}

// A UTF-16 or UTF-32 document as UTF-8, strictly: the parser would drop a
// lone surrogate, and with it a letter of a name, without a word.
std::string FromWide(std::string_view bytes, const Wide& wide) {
    bytes.remove_prefix(wide.bom);
    const auto n = static_cast<std::size_t>(wide.units);
    if (bytes.size() % n)
        NotXml(0, "the file ends within a character");
    std::string out;
    out.reserve(bytes.size() / n * 3 / 2);
    std::size_t line = 1;
    const auto unit = [&](std::size_t i) {
        char32_t u = 0;
        for (std::size_t k = 0; k < n; ++k)
            u |= static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k]))
                 << (8 * (wide.big ? n - 1 - k : k));
        return u;
    };
    for (std::size_t i = 0; i < bytes.size(); i += n) {
        char32_t u = unit(i);
        if (n == 2 && u >= 0xD800 && u <= 0xDBFF && i + 2 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            NotXml(line, "a lone surrogate, which is no character");
        if (u > 0x10FFFF)
            NotXml(line, "a code point past U+10FFFF");
        line += u == '\n';
        AppendUtf8(out, u);
    }
    return out;
}

// The most elements and attributes a palette's document may have: the
// parser spends some 64 bytes on each element and each run of text, 40 on
// each attribute, so a file of nothing but "<a/>" would cost sixteen times
// its size. A palette of ten thousand colours has some hundred thousand.
constexpr std::size_t MostMarkup = 2u << 20;

// What the parser would take without a word but a palette cannot hold: a
// NUL, written or as a character reference (the parser cuts a name short at
// it), and references to surrogates or past U+10FFFF. Each is an error at its
// line. Also more markup than MostMarkup, counted as every "<" and "=". Linear,
// once over the document.
void Screen(std::string_view text) {
    std::size_t line = 1, markup = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '<' || c == '=') {
            if (++markup > MostMarkup)
                throw PaletteError(line, "more than " + std::to_string(MostMarkup) +
                                             " elements and attributes: not a palette this reads");
        } else if (c == '\0') {
            NotXml(line, "a NUL character");
        } else if (c == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = text[j] == 'x' || text[j] == 'X';
            j += hex;
            std::uint64_t v = 0;
            const std::size_t digits = j;
            for (; j < text.size(); ++j) {
                const char d = text[j];
                int digit;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && ((d | 0x20) >= 'a' && (d | 0x20) <= 'f'))
                    digit = (d | 0x20) - 'a' + 10;
                else
                    break;
                v = std::min<std::uint64_t>(v * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit),
                                            0x110000);
            }
            if (j == digits || j == text.size() || text[j] != ';')
                continue; // not a reference: the parser leaves it as text
            if (v == 0)
                NotXml(line, "a reference to the NUL character, which no name holds");
            if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
                NotXml(line, "a reference to no character (" +
                                 std::string(text.substr(i, j + 1 - i)) + ")");
            i = j;
        }
    }
}

} // namespace

Palette ReadXmlPalette(std::string_view bytes) {
    // The parser is given UTF-8: wider text is made UTF-8 here, strictly, and
    // so is 8-bit text whose declaration names Latin-1 or Windows-1252.
    const Wide wide = WideEncoding(bytes);
    std::string text;
    if (wide.units) {
        text = FromWide(bytes, wide);
    } else if (DeclaresWindows1252(bytes)) {
        // Read as the picker reads 8-bit text: a Latin-1 file from Windows
        // holds its euro signs and curly quotes at 0x80..0x9F, where Latin-1
        // itself has only invisible controls.
        text.reserve(bytes.size());
        for (const char c : bytes)
            AppendUtf8(text, FromWindows1252(c));
    } else {
        text = bytes;
    }
    Screen(text);
    pugi::xml_document doc;
    // Entities are never expanded: a document type declaration is refused
    // below, and the few predefined entities are all the parser knows.
    const auto parsed = doc.load_buffer_inplace(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
        throw PaletteError(LineAt(text, parsed.offset),
                           std::string("not well-formed XML: ") + parsed.description());
    for (auto node : doc.children())
        if (node.type() == pugi::node_doctype)
            throw PaletteError(0, "a document type declaration (<!DOCTYPE ...>) is not read: "
                                  "palettes have none");
    const auto root = doc.document_element();
    if (Is(root, "color-table"))
        return ReadColorTable(root);
    if (std::strcmp(root.name(), "SCRIBUSCOLORS") == 0)
        return ReadScribus(root);
    if (Is(root, "SwatchBook"))
        return ReadSwatchBook(root);
    if (std::strcmp(root.name(), "Colorset") == 0)
        return ReadColorset(root);
    throw PaletteError(0, std::string("not a palette this reads: an XML document of <") +
                              root.name() + ">");
}

} // namespace ccp
