#include "cli/Palette.h"

#include "base/TextTable.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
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

int HexByte(const char* p) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = p[i];
        v *= 16;
        if (c >= '0' && c <= '9')
            v += c - '0';
        else if (c >= 'a' && c <= 'f')
            v += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v += c - 'A' + 10;
        else
            return -1;
    }
    return v;
}

// "#rrggbb" (or "#ccmmyykk" for four bytes) into `bytes`; false when the text
// is anything else.
bool HexBytes(const char* text, int* bytes, std::size_t count) {
    if (text[0] != '#' || std::strlen(text) != 1 + 2 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if ((bytes[i] = HexByte(text + 1 + 2 * i)) < 0)
            return false;
    return true;
}

// LibreOffice: draw:color elements with draw:name and draw:color="#rrggbb".
Palette ReadColorTable(const pugi::xml_node& root) {
    Palette palette;
    std::size_t index = 0;
    for (auto node : root.children()) {
        if (!Is(node, "color"))
            continue;
        ++index;
        PaletteColour c;
        c.name = Name(Attribute(node, "name").value(), index);
        int rgb[3];
        const char* value = Attribute(node, "color").value();
        if (!HexBytes(value, rgb, 3))
            throw PaletteError(0, Called(c.name, index) + ": \"" + value + "\" is not #rrggbb");
        c.r = rgb[0], c.g = rgb[1], c.b = rgb[2];
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

// Scribus: COLOR elements with NAME and RGB="#rrggbb" or CMYK="#ccmmyykk".
Palette ReadScribus(const pugi::xml_node& root) {
    Palette palette;
    palette.name = Name(root.attribute("Name").value(), 0);
    std::size_t index = 0;
    for (auto node : root.children("COLOR")) {
        ++index;
        PaletteColour c;
        c.name = Name(node.attribute("NAME").value(), index);
        int v[4];
        if (auto rgb = node.attribute("RGB")) {
            if (!HexBytes(rgb.value(), v, 3))
                throw PaletteError(0, Called(c.name, index) + ": RGB \"" + rgb.value() +
                                          "\" is not #rrggbb");
            c.r = v[0], c.g = v[1], c.b = v[2];
        } else if (auto cmyk = node.attribute("CMYK")) {
            if (!HexBytes(cmyk.value(), v, 4))
                throw PaletteError(0, Called(c.name, index) + ": CMYK \"" + cmyk.value() +
                                          "\" is not #ccmmyykk");
            const Rgb converted = FromCmyk(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0);
            c.r = converted.r, c.g = converted.g, c.b = converted.b;
            c.given = std::string("CMYK ") + cmyk.value();
        } else {
            throw PaletteError(0, Called(c.name, index) + " has neither RGB nor CMYK");
        }
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

// The numbers of a values element, as many as the model has.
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
        if (r.ec != std::errc() ||
            (r.ptr < end && *r.ptr != ' ' && *r.ptr != '\t' && *r.ptr != '\r' && *r.ptr != '\n'))
            return {};
        numbers.push_back(v);
        p = r.ptr;
    }
    return numbers;
}

// A SwatchBooker colour in RGB, from the first of its values that we read:
// RGB before the models that must be converted.
PaletteColour SwatchColour(const pugi::xml_node& material, std::size_t index) {
    PaletteColour c;
    const auto metadata = Child(material, "metadata");
    const char* title = Child(metadata, "title").text().get();
    c.name = Name(*title ? title : Child(metadata, "identifier").text().get(), index);
    static const struct {
        const char* model;
        std::size_t count;
    } models[] = {{"sRGB", 3}, {"RGB", 3}, {"CMYK", 4}, {"CMY", 3}, {"GRAY", 1}, {"Lab", 3}};
    std::string seen;
    for (const auto& m : models) {
        for (auto values : material.children()) {
            if (!Is(values, "values"))
                continue;
            const std::string model = values.attribute("model").value();
            if (seen.find(model) == std::string::npos)
                seen += (seen.empty() ? "" : ", ") + model;
            if (model != m.model)
                continue;
            const std::vector<double> v = Numbers(values.text().get());
            if (v.size() != m.count)
                throw PaletteError(0, Called(c.name, index) + ": " + model + " takes " +
                                          std::to_string(m.count) + " numbers");
            Rgb rgb{};
            if (model == "sRGB" || model == "RGB") {
                const auto byte = [](double u) { return FromGray(u).r; };
                rgb = {byte(v[0]), byte(v[1]), byte(v[2])};
            } else {
                if (model == "CMYK")
                    rgb = FromCmyk(v[0], v[1], v[2], v[3]);
                else if (model == "CMY")
                    rgb = FromCmyk(v[0], v[1], v[2], 0);
                else if (model == "GRAY") // an amount of ink, as its CMYK's K
                    rgb = FromCmyk(0, 0, 0, v[0]);
                else
                    rgb = FromLab(v[0], v[1], v[2]);
                c.given = model + " " + Trimmed(values.text().get());
            }
            c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
            return c;
        }
    }
    throw PaletteError(0, Called(c.name, index) + ": no model this reads (" +
                              (seen.empty() ? std::string("none") : seen) +
                              "; RGB, CMYK, CMY, GRAY and Lab are read)");
}

// SwatchBooker: colours among the materials, in the book's order and groups.
Palette ReadSwatchBook(const pugi::xml_node& root) {
    Palette palette;
    const auto metadata = Child(root, "metadata");
    palette.name = Name(Child(metadata, "title").text().get(), 0);
    std::vector<pugi::xml_node> colours;
    TextMap<pugi::xml_node> byId;
    for (auto material : Child(root, "materials").children()) {
        if (!Is(material, "color"))
            continue;
        const auto id = Child(Child(material, "metadata"), "identifier").text().get();
        colours.push_back(material);
        byId.emplace(Trimmed(id), material); // the first of a repeated identifier
    }
    std::size_t index = 0;
    const auto add = [&](PaletteGroup& group, const pugi::xml_node& material) {
        group.colours.push_back(SwatchColour(material, ++index));
    };
    const auto book = Child(root, "book");
    if (!book) { // no book: every colour, as listed
        for (const auto& material : colours)
            add(palette.groups[0], material);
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
        palette.groups.push_back(
            {Name(Child(Child(group, "metadata"), "title").text().get(), 0), {}});
        swatches(palette.groups.back(), group);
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

} // namespace

Palette ReadXmlPalette(std::string_view bytes) {
    pugi::xml_document doc;
    // Entities are never expanded: a document type declaration is refused
    // below, and the few predefined entities are all the parser knows.
    const auto parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed)
        throw PaletteError(LineAt(bytes, parsed.offset),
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
    throw PaletteError(0, std::string("not a palette this reads: an XML document of <") +
                              root.name() + ">");
}

} // namespace ccp
