// SwatchBooker's swatch books, bare or zipped (.sbz).
#include "palettes/Toolkit.h"
#include "palettes/XmlFamily.h"

#include "base/TextTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <string>
#include <vector>

namespace ccp {

namespace {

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
} // namespace

Palette ReadSwatchBook(const pugi::xml_node& root) {
    Palette palette;
    palette.format = "sbz";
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

} // namespace ccp
