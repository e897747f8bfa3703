// find: a colour among the registered scripts (or one script), by a fragment
// of its name or nearest to a colour the user has.
#include "cli/Command.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "palettes/Note.h"
#include "palettes/Palette.h"
#include "palettes/ScriptExport.h"
#include "platform/SysColors.h"
#include "scripts/ColourFind.h"
#include "scripts/Parser.h"
#include "scripts/SectionFind.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace ccp::tool {

namespace {

struct FindArgs {
    std::string script, format = "text", query;
    std::size_t nearest = 5;
    bool colourOnly = false, all = false;
};

// Says what is wrong before the usage text follows.
[[noreturn]] void Mistake(const std::string& what) {
    throw Misuse("find: " + what);
}

void Parse(const Args& a, FindArgs& f) {
    std::vector<std::string> rest;
    bool options = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        if (!options || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            rest.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
        } else if (arg == "--colour" || arg == "--color") {
            f.colourOnly = true;
        } else if (arg == "--all") {
            f.all = true;
        } else if (arg == "--script" || arg == "--format" || arg == "--nearest") {
            if (i + 1 == a.size())
                Mistake(arg + " needs a value");
            const std::string& value = a[++i];
            if (arg == "--script") {
                f.script = value;
            } else if (arg == "--format") {
                if (value != "text" && value != "json")
                    Mistake("unknown format '" + value + "' (text or json)");
                f.format = value;
            } else {
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), f.nearest);
                if (value.empty() || ec != std::errc() || end != value.data() + value.size())
                    Mistake("--nearest needs a count, not '" + value + "'");
            }
        } else {
            Mistake("unknown option '" + arg + "'");
        }
    }
    if (rest.size() != 1)
        Mistake(rest.empty() ? "nothing to find" : "one QUERY only");
    f.query = rest[0];
    // Every name holds the empty text: that finds nothing in particular.
    if (f.query.find_first_not_of(" \t") == std::string::npos)
        Mistake("nothing to find");
}

struct Hit {
    std::size_t section; // in the order searched
    std::string name;
    std::string designer; // the designer's name on the colour's ";" line; empty: none
    std::int32_t value;
    bool readable;
    std::optional<double> deltaE; // for a colour query
};

struct Searched {
    std::string name, file;
};

// The colour a value shows as, with a system colour's from this desktop.
std::optional<Rgb> Shown(std::int32_t value) {
    return RgbOf(value, [](int index) { return RgbOfValue(DesktopSysColor(index)); });
}

bool IsSystem(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) >> 24) == 0x80;
}

// Every colour of a section with its value and its designer's name, in
// list order, or those whose names (either) `wanted` picks: one pass over the
// file when it answers for all of them, else the kept reading, and the
// designers' names from a pass of their own. A file of many sections goes
// to the kept reading at once: it is read once for them all, where a pass
// for each would read the file's start again for every section. `readable`
// is false for a colour whose value text does not convert.
using EachColour =
    std::function<void(std::string_view, std::int32_t, bool, const std::string& designer)>;
// The designers' names of every section of a file, read once for them all.
using FileNotes = TextMap<TextMap<ColourNote>>;
void ForEachColour(const Searched& s, bool alone, const EachColour& each,
                   const std::function<void()>& restart, FileNotes& fileNotes,
                   const std::function<bool(std::string_view)>& wanted = nullptr) {
    const auto designerOf = [](std::string_view note) {
        return note.empty() ? std::string() : ReadNote(note).name;
    };
    if (alone &&
        once::ColorValues(s.file, s.name)
            .WalkNoted(
                [&](std::string_view name, std::int32_t value, std::string_view note) {
                    each(name, value, true, designerOf(note));
                },
                wanted ? [&](std::string_view name,
                             std::string_view note) { return wanted(name) || (!note.empty() && wanted(designerOf(note))); }
                       : std::function<bool(std::string_view, std::string_view)>()))
        return;
    restart();
    const SectionValues values(s.file, s.name);
    auto [read, fresh] = fileNotes.try_emplace(s.file);
    if (fresh)
        read->second = AllDesignerNotes(ReadFileBytes(s.file));
    const TextMap<ColourNote>& notes = read->second;
    const std::string section = UpperCase(s.name) + '\x1F';
    for (std::size_t i = 0; i < values.Count(); ++i) {
        std::string designer;
        if (const auto it = notes.find(section + UpperCase(values.Name(i))); it != notes.end())
            designer = it->second.name;
        if (wanted && !wanted(values.Name(i)) && (designer.empty() || !wanted(designer)))
            continue;
        std::int32_t value = 0;
        bool readable = true;
        try {
            value = values.ValueOf(i);
        } catch (const EConvertError&) {
            readable = false;
        }
        each(values.Name(i), value, readable, designer);
    }
}

std::string HexOf(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return text;
}

void Print(const FindArgs& f, const std::vector<Searched>& sections, const std::vector<Hit>& hits) {
    const bool json = f.format == "json";
    if (json)
        Out("[");
    bool first = true;
    for (const Hit& h : hits) {
        const Searched& s = sections[h.section];
        const std::optional<Rgb> rgb = h.readable ? Shown(h.value) : std::nullopt;
        const std::string literal = h.readable ? ColorLiteral(h.value) : std::string();
        const std::string hex = rgb ? HexOf(*rgb) : std::string();
        char deltaE[32] = "";
        if (h.deltaE)
            std::snprintf(deltaE, sizeof deltaE, "%.2f", *h.deltaE);
        const bool system = h.readable && IsSystem(h.value);
        if (json) {
            const auto orNull = [](const std::string& v) {
                return v.empty() ? std::string("null") : JsonString(v);
            };
            Out(std::string(first ? "\n" : ",\n") + "  {\"section\": " +
                JsonString(AsUtf8(s.name)) + ", \"name\": " + JsonString(AsUtf8(h.name)) +
                ", \"designer\": " + orNull(AsUtf8(h.designer)) +
                ", \"literal\": " + orNull(literal) + ", \"hex\": " + orNull(hex) +
                ", \"deltaE\": " + (h.deltaE ? deltaE : "null") + ", \"file\": " +
                JsonString(AsUtf8(s.file)) + ", \"system\": " + (system ? "true" : "false") + "}");
        } else {
            // Names are written so that they read back: a backslash too.
            std::string line = Escaped(s.name, true) + "\t" + Escaped(h.name, true) + "\t" +
                               literal + "\t" + hex + "\t" + deltaE + "\t" +
                               Escaped(h.designer, true);
            // The mark has a column of its own whenever a file follows it.
            if (system || f.all)
                line += system ? "\tsystem colour" : "\t";
            if (f.all)
                line.append("\t").append(Escaped(s.file));
            Out(line + "\n");
        }
        first = false;
    }
    if (json)
        Out(first ? "]\n" : "\n]\n");
}

Ended Find(const Args& a, StringList&) {
    FindArgs f;
    Parse(a, f);
    FindQuery query;
    std::string badColour;
    try {
        query = ParseFindQuery(f.query, f.colourOnly);
    } catch (const EBadColourQuery& e) {
        badColour = e.what();
    }
    // The forms import reads that the picker's find does not: rgba(), hsl(),
    // hsla(), #rgba and #rrggbbaa. A colour's name ("red") stays a name to
    // find, as it is in the picker.
    const std::string lower = UpperCase(f.query);
    const bool cssForm = lower.starts_with("RGBA(") || lower.starts_with("HSL(") ||
                         lower.starts_with("HSLA(") ||
                         (f.query.starts_with('#') && (f.query.size() == 5 || f.query.size() == 9));
    if (!query.isColour && cssForm) {
        PaletteColour c;
        if (ReadCssColour(f.query, c)) {
            query.isColour = true;
            query.value = c.r | c.g << 8 | c.b << 16;
            badColour.clear();
            if (c.alpha < 1)
                Warn("ccs-tool: warning: " + Escaped(f.query) +
                     ": the alpha is not part of the distance; the colour is taken as opaque");
        }
    }
    if (!badColour.empty())
        Mistake(badColour);

    // The sections searched: each name once, from the first file that gives
    // it, as the picker shows them; with --all also those it hides.
    // A file that gives a name twice has one section of it to read: its
    // second would repeat the first's colours, even with --all.
    std::vector<Searched> sections;
    TextSet seen, seenInFile;
    const auto add = [&](const std::string& name, const std::string& file) {
        const bool isNew = seen.insert(UpperCase(name)).second;
        const bool newInFile = seenInFile.insert(UpperCase(name) + '\0' + file).second;
        if (isNew || (f.all && f.script.empty() && newInFile))
            sections.push_back({name, file});
    };
    std::string failure, failedAt, failedWith;
    if (!f.script.empty()) {
        StringList names;
        Reading(f.script, [&] { GetSectionNames(f.script, names); });
        for (const auto& name : names.Items())
            add(name, f.script);
    } else {
        Registered registered;
        LoadRegistered(registered);
        for (const auto& [name, path] : registered.sections)
            add(name, path);
        failure = registered.failure;
        failedAt = registered.failedAt;
        failedWith = registered.failedWith;
    }

    TextMap<std::size_t> sectionsOfFile;
    for (const Searched& s : sections)
        ++sectionsOfFile[s.file];
    const auto alone = [&](const Searched& s) { return sectionsOfFile[s.file] == 1; };

    std::vector<Hit> hits;
    std::size_t unreadable = 0;
    FileNotes fileNotes;
    if (!query.isColour) {
        const NameFragment fragment(query.fragment);
        for (std::size_t s = 0; s < sections.size(); ++s) {
            const std::size_t start = hits.size();
            Reading(sections[s].file, [&] {
                ForEachColour(
                    sections[s], alone(sections[s]),
                    [&](std::string_view name, std::int32_t value, bool readable,
                        const std::string& designer) {
                        hits.push_back({s, std::string(name), designer, value, readable, {}});
                    },
                    [&] { hits.resize(start); }, fileNotes,
                    [&](std::string_view name) { return fragment.Matches(name); });
            });
        }
    } else {
        const Rgb target = Shown(query.value).value_or(Rgb{0, 0, 0});
        struct Kept {
            std::string name, designer;
            std::int32_t value;
        };
        std::vector<Hit> nearest;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            // The nearest of each section; the nearest of all are among them.
            std::optional<NearestColours<Kept>> local(std::in_place, target, f.nearest);
            std::size_t passed = 0;
            Reading(sections[s].file, [&] {
                ForEachColour(
                    sections[s], alone(sections[s]),
                    [&](std::string_view name, std::int32_t value, bool readable,
                        const std::string& designer) {
                        if (!readable)
                            ++passed;
                        else if (const std::optional<Rgb> rgb = Shown(value))
                            local->Offer(*rgb, [&] {
                                return Kept{std::string(name), designer, value};
                            });
                    },
                    [&] {
                        local.emplace(target, f.nearest);
                        passed = 0;
                    },
                    fileNotes);
            });
            for (const auto& e : local->Exact())
                hits.push_back({s, e.payload.name, e.payload.designer, e.payload.value, true, 0.0});
            for (const auto& n : local->Nearest())
                nearest.push_back(
                    {s, n.payload.name, n.payload.designer, n.payload.value, true, n.deltaE});
            unreadable += passed;
        }
        std::stable_sort(nearest.begin(), nearest.end(),
                         [](const Hit& x, const Hit& y) { return *x.deltaE < *y.deltaE; });
        if (nearest.size() > f.nearest)
            nearest.resize(f.nearest);
        hits.insert(hits.end(), nearest.begin(), nearest.end());
    }
    if (unreadable > 0)
        Warn("ccs-tool: warning: " + std::to_string(unreadable) +
             " colours whose values cannot be read were passed over");
    if (!failure.empty())
        Warn("ccs-tool: warning: " + failedAt + ": " + failedWith +
             " (neither it nor the scripts after it were searched)");
    Print(f, sections, hits);
    return hits.empty() ? Ended::Warned : Ended::Done;
}

const Command Commands[] = {{"find", OneOrMore, Find}};

} // namespace

std::span<const Command> FindCommands() {
    return Commands;
}

} // namespace ccp::tool
