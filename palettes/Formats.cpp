/*
 * Picks the reader for a palette's bytes and turns its result into one checked Palette. A format
 * name or DetectPaletteFormat chooses a row of the table; ReadPalette calls that row's reader,
 * puts a title before its errors, fills in the format and refuses a palette of no colours.
 * ReadPalettes takes several files down the same path, except that style sheets and design tokens
 * go to readers that see all the files together. The name lists and the usage text are built from
 * the same constant table, and no state is kept between calls.
 */
#include "palettes/Formats.h"

#include "palettes/Rows.h"

#include <algorithm>
#include <array>
#include <functional>

namespace ccp {

namespace {

// In the order detection asks them: signatures first, then the layouts of
// binary files, then the first character of XML and JSON, then text by its
// first line, CSS by its declarations.
constexpr PaletteFormat Table[] = {
    {"ase", "", "Adobe swatch exchange (.ase)", "Adobe swatch exchange", "", DetectAse, ReadAse,
     WriteAse},
    {"sbz", "", "SwatchBooker palette (.sbz)", "SwatchBooker",
     "zipped palette (.sbz, .kpl or .swatches)", DetectZip, ReadZip, nullptr},
    {"kpl", "", "Krita palette (.kpl)", "Krita", "zipped palette (.sbz, .kpl or .swatches)",
     DetectZip, ReadZip, nullptr},
    {"swatches", "", "Procreate swatches (.swatches)", "Procreate",
     "zipped palette (.sbz, .kpl or .swatches)", DetectZip, ReadZip, nullptr},
    {"aco", "", "Photoshop swatches (.aco)", "Photoshop swatches", "", DetectAco, ReadAco, nullptr},
    {"soc", "", "LibreOffice palette (.soc)", "LibreOffice", "XML palette", DetectXml, ReadXml,
     nullptr},
    {"scribus", "", "Scribus palette", "Scribus", "XML palette", DetectXml, ReadXml, nullptr},
    {"act", "", "Photoshop colour table (.act)", "Photoshop colour table", "", DetectAct, ReadAct,
     nullptr},
    {"json", "tokens", "design tokens (JSON)", "W3C design tokens, also Style Dictionary's",
     "JSON palette", DetectJson, ReadJson, WriteTokens},
    {"json-flat", "", "flat JSON", "an object of name to colour", "JSON palette", nullptr, nullptr,
     WriteFlatJson},
    {"sketch", "", "Sketch palette (.sketchpalette)", "Sketch .sketchpalette", "JSON palette",
     DetectJson, ReadJson, nullptr},
    {"gpl", "", "GIMP palette (.gpl)", "GIMP palette, also RGBA", "", DetectTextPalette, ReadGimp,
     WriteGimp},
    {"paintnet", "", "Paint.NET palette", "Paint.NET .txt", "", DetectTextPalette, ReadPaintNet,
     nullptr},
    {"hex", "", "hex colour list", "#rrggbb, #rgb, #rrggbbaa lines", "", DetectTextPalette,
     ReadHexList, nullptr},
    {"rgb", "", "X11 rgb.txt", "X11 rgb.txt", "", DetectTextPalette, ReadRgbTxt, nullptr},
    {"css", "scss less", "CSS, SCSS or LESS variables",
     "CSS custom properties, SCSS or LESS colour variables", "", DetectCss, ReadCss, WriteCss},
};

// Compares whole words, case included: "scss less" is tried as "scss", then as "less", and "sc"
// matches neither.
bool HasAlias(const PaletteFormat& f, std::string_view name) {
    std::string_view aliases = f.aliases;
    while (!aliases.empty()) {
        const auto blank = aliases.find(' ');
        if (aliases.substr(0, blank) == name)
            return true;
        // The last word has no blank after it, so all that is left goes and the loop ends.
        aliases.remove_prefix(blank == std::string_view::npos ? aliases.size() : blank + 1);
    }
    return false;
}

// Joins the names of the rows `has` accepts, in table order; with Writes this gives "ase, json,
// json-flat, gpl, css".
std::string Names(bool (*has)(const PaletteFormat&)) {
    std::string names;
    for (const auto& f : Table)
        if (has(f))
            names.append(names.empty() ? "" : ", ").append(f.name);
    return names;
}

std::string Described(bool (*has)(const PaletteFormat&)) {
    std::string text;
    for (const auto& f : Table) {
        if (!has(f))
            continue;
        text.append(text.empty() ? "" : ", ").append(f.name);
        text.append(" (").append(*f.usage ? f.usage : f.title);
        if (*f.aliases) {
            text.append("; also ");
            // Blanks between aliases become ", ", so the css row ends in "; also scss, less)".
            for (const char* c = f.aliases; *c; ++c)
                text.append(*c == ' ' ? ", " : std::string(1, *c));
        }
        text.append(")");
    }
    return text;
}

bool Reads(const PaletteFormat& f) {
    return f.read != nullptr;
}
bool Writes(const PaletteFormat& f) {
    return f.write != nullptr;
}

} // namespace

std::span<const PaletteFormat> PaletteFormats() {
    return Table;
}

const PaletteFormat* FindPaletteFormat(std::string_view name) {
    for (const auto& f : Table)
        if (name == f.name || HasAlias(f, name))
            return &f;
    return nullptr;
}

// Aliases are not tried here: "tokens" finds the json row through FindPaletteFormat but throws in
// this one.
const PaletteFormat& PaletteFormatNamed(std::string_view name) {
    for (const auto& f : Table)
        if (name == f.name)
            return f;
    throw PaletteError(0, "no such format: " + std::string(name));
}

const PaletteFormat& DetectPaletteFormat(std::string_view bytes) {
    if (bytes.empty())
        throw PaletteError(0, "the file is empty");
    const char* (*asked)(std::string_view) = nullptr;
    for (const auto& f : Table) {
        // Only the last detector asked is remembered, so rows sharing one must stay together in
        // the table. json-flat, between json and sketch, has no reader and is passed over without
        // changing `asked`, so sketch does not ask DetectJson a second time.
        if (!f.read || !f.detect || f.detect == asked)
            continue;
        asked = f.detect;
        // The answer can name another row of the family than `f`, so the row is looked up by that
        // name.
        if (const char* row = f.detect(bytes))
            return PaletteFormatNamed(row);
    }
    std::string list;
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        if (!Table[i].read)
            continue;
        // " or " goes before the table's last row by position, so that row needs a reader for the
        // sentence to end properly.
        list.append(list.empty()                ? ""
                    : i + 1 == std::size(Table) ? " or "
                                                : ", ")
            .append(Table[i].title);
    }
    throw PaletteError(0, "not a palette this reads: " + list);
}

Palette ReadPalette(std::string_view bytes, std::string_view format) {
    const PaletteFormat* named = nullptr;
    if (!format.empty()) {
        named = FindPaletteFormat(format);
        // A row may exist and still have no reader: "json-flat" is only written, so it is refused
        // like an unknown name.
        if (!named || !named->read)
            throw PaletteError(0, "no such format: " + std::string(format) + " (" +
                                      ReadFormatNames() + ")");
    }
    // Naming a format skips detection, so a reader must itself refuse bytes that are not its own,
    // as ReadGimp does by its first line.
    const PaletteFormat& row = named ? *named : DetectPaletteFormat(bytes);
    Palette palette;
    try {
        palette = row.read(bytes);
    } catch (const PaletteError& e) {
        // Before a family's reader knows which of its formats it reads, the
        // refusal is the family's.
        const PaletteFormat& about = e.format.empty() ? row : PaletteFormatNamed(e.format);
        // Broken JSON that was detected is reported as "JSON palette: ..."; with the format named
        // as "json" it is "design tokens (JSON): ...", unless the error says which format it met.
        const char* title = e.format.empty() && !named && *row.family ? row.family : about.title;
        throw PaletteError(e.line, std::string(title) + ": " + e.what(), about.name);
    }
    // A format named is honoured within its family: a Scribus file read as
    // LibreOffice's is refused, saying what it is.
    if (named && !palette.format.empty() && palette.format != named->name) {
        const PaletteFormat& is = PaletteFormatNamed(palette.format);
        throw PaletteError(0,
                           std::string(named->title) + ": this looks like a " + is.title +
                               ", not a " + named->title + " (--format " + is.name + ")",
                           named->name);
    }
    // Readers of a single format, such as ReadGimp, leave this empty; the lookup by name below
    // needs it set.
    if (palette.format.empty())
        palette.format = row.name;
    // A file of no colours is refused, whatever its format: an empty section
    // helps nobody and hides a file that is not what it seems.
    if (std::all_of(palette.groups.begin(), palette.groups.end(),
                    [](const PaletteGroup& g) { return g.colours.empty(); })) {
        const PaletteFormat& is = PaletteFormatNamed(palette.format);
        throw PaletteError(0, std::string(is.title) + ": no colour", is.name);
    }
    return palette;
}

Palette ReadPalettes(const std::vector<std::string_view>& files,
                     const std::vector<std::string>& names, std::string_view format) {
    // A lone file needs no merging, and `names` is not used for it.
    if (files.size() == 1)
        return ReadPalette(files[0], format);
    // Which format each file is, for reading those of one language as one.
    std::vector<const PaletteFormat*> rows;
    // An unknown format gives null rows here. They match neither shortcut below, so the refusal
    // comes from ReadPalette on the first file.
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            rows.push_back(format.empty() ? &DetectPaletteFormat(files[i])
                                          : FindPaletteFormat(format));
        } catch (PaletteError& e) {
            // The error is caught by reference, so the bare throw passes on the same object with
            // the index in it.
            e.file = i;
            throw;
        }
    }
    const auto all = [&](std::string_view name) {
        return std::all_of(rows.begin(), rows.end(),
                           [&](const PaletteFormat* r) { return r && r->name == name; });
    };
    // Does for a joint read what ReadPalette does for a single one: sets the format and puts the
    // row's title before an error.
    const auto together = [&](std::string_view name, const std::function<Palette()>& read) {
        const PaletteFormat& row = PaletteFormatNamed(name);
        try {
            Palette palette = read();
            palette.format = row.name;
            return palette;
        } catch (const PaletteError& e) {
            // This is a new error, so the file index the reader stored must be copied over or the
            // caller could not tell which file failed.
            PaletteError titled(e.line, std::string(row.title) + ": " + e.what(), row.name);
            titled.file = e.file;
            throw titled;
        }
    };
    if (all("css"))
        return together("css", [&] { return ReadCssFiles(files); });
    if (all("json")) {
        // Design tokens only: Sketch's and Procreate's JSON are each a palette
        // of its own.
        bool tokens = false;
        Palette read = together("json", [&] {
            Palette palette;
            tokens = ReadTokenFiles(files, palette);
            return palette;
        });
        // When ReadTokenFiles says these are not tokens, its result is dropped and the files are
        // read one by one below.
        if (tokens)
            return read;
    }
    Palette merged;
    // Counts one for each group and one for each colour: a file with three colours in its first
    // group and two in a second adds 4 + 3 = 7.
    std::size_t entries = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Palette palette;
        try {
            palette = ReadPalette(files[i], format);
        } catch (PaletteError& e) {
            e.file = i;
            throw;
        }
        if (i == 0) {
            // The first file is kept whole, so the merged palette has its name, format and group
            // names.
            merged = std::move(palette);
            for (const auto& g : merged.groups)
                entries += 1 + g.colours.size();
            continue;
        }
        auto& groups = palette.groups;
        // The first group exists, because ReadPalette has refused a palette without colours.
        if (!groups[0].colours.empty())
            groups[0].name = !palette.name.empty() ? palette.name : names[i];
        for (auto& group : groups) {
            // Only an empty first group is dropped; other empty groups are kept and counted.
            if (group.colours.empty() && &group == &groups[0])
                continue;
            entries += 1 + group.colours.size();
            if (entries > MostEntries)
                CountEntry(entries, 0); // throws
            merged.groups.push_back(std::move(group));
        }
        merged.notes.insert(merged.notes.end(), palette.notes.begin(), palette.notes.end());
    }
    return merged;
}

std::string ReadFormatNames() {
    return Names(Reads);
}

std::string WriteFormatNames() {
    return Names(Writes);
}

std::string ReadFormatsUsage() {
    return Described(Reads);
}

std::string WriteFormatsUsage() {
    return Described(Writes);
}

} // namespace ccp
