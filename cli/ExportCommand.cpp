// export: a section as a Delphi unit, as the picker's Export writes it, or
// in a designer's format; --check compares a file with what would be written.
#include "cli/Command.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "palettes/Identifiers.h"
#include "palettes/ScriptExport.h"
#include "platform/Registry.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <system_error>

namespace ccp::tool {

namespace {

// Exports `section` of the registered scripts to `path`. The catalogue that
// names the section's script reads every registered one, a pass of its own
// over a large palette. So it is read beside the export, which starts at once
// on the first script holding the section; the unit takes the old one's place
// only once the catalogue has come through and named that script too.
void ExportRegistered(const std::string& section, const std::string& path, const std::string& unit,
                      const NameCheck& check) {
    std::string likely;
    try {
        auto store = CreateUserRegistryStore();
        TRegistry reg(*store);
        StringList scripts;
        ReadInstalledScripts(reg, scripts);
        for (const auto& script : scripts.Items())
            if (once::HasSection(script, section)) {
                likely = script;
                break;
            }
    } catch (const std::exception&) {
        // No guess: the catalogue, read first, tells what is wrong.
    }
    std::string warning;
    std::shared_future<std::string> named;
    if (!likely.empty())
        try {
            named = std::async(std::launch::async, [&] {
                        return RegisteredFile(section, &warning);
                    }).share();
        } catch (const std::system_error&) {
        }
    if (!named.valid() ||
        !ExportSection(
            path, likely, section, [&] { return named.get() == likely; }, unit, check, true))
        ExportSection(path, named.valid() ? named.get() : RegisteredFile(section, &warning),
                      section, {}, unit, check, true);
    if (named.valid())
        named.wait(); // the warning is written by the catalogue's thread
    Warn(warning);
}

// export [--check] [--force] [--format F] [--names designer|constant]
//        [--script FILE] [--unit NAME] SECTION OUT
struct ExportArgs {
    bool check = false;
    bool force = false;         // write a unit that would not compile
    bool constantNames = false; // the designers' formats take the constants' names
    std::string script, unit, section, out;
    std::string format = "pas"; // or a designer's format: gpl, css, json, json-flat, ase
};

// Throws Misuse naming what is wrong.
ExportArgs ParseExport(const Args& a) {
    ExportArgs e;
    std::vector<std::string> rest;
    bool named = false, options = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        if (!options || arg == "-" || !arg.starts_with("-")) {
            rest.push_back(arg);
        } else if (arg == "--") {
            options = false; // a section whose name starts with "-" follows
        } else if (arg == "--check") {
            e.check = true;
        } else if (arg == "--force") {
            e.force = true;
        } else if (arg == "--script" || arg == "--unit" || arg == "--format" || arg == "--names") {
            if (i + 1 == a.size())
                throw Misuse("export: " + arg + " needs a value");
            const std::string& v = a[++i];
            if (arg == "--names") {
                if (v != "designer" && v != "constant")
                    throw Misuse("export: --names is designer or constant, not '" + v + "'");
                e.constantNames = v == "constant";
                named = true;
            } else {
                (arg == "--script" ? e.script : arg == "--unit" ? e.unit : e.format) = v;
            }
        } else {
            throw Misuse("export: unknown option '" + arg + "'");
        }
    }
    if (e.format != "pas" && !IsPaletteFormat(e.format))
        throw Misuse("export: unknown format '" + e.format +
                     "' (pas, gpl, css, json, json-flat, ase)");
    // A unit's name means nothing to the other formats, nor a designer's to a unit.
    if (e.format != "pas" && !e.unit.empty())
        throw Misuse("export: --unit names a Delphi unit; --format " + e.format + " has none");
    if (e.format == "pas" && named)
        throw Misuse("export: --names is for the designers' formats; a unit's constants keep "
                     "their names");
    if (rest.size() != 2)
        throw Misuse(rest.size() < 2 ? "export: SECTION and OUT are needed"
                                     : "export: one SECTION and one OUT, not '" + rest[2] + "'");
    e.section = rest[0];
    e.out = rest[1];
    if (e.check && e.out == "-")
        throw Misuse("export: --check compares with a file, not standard output");
    // A unit written to a pipe has no file name to be named after.
    if (e.out == "-" && e.unit.empty())
        e.unit = PascalIdentifier(e.section);
    return e;
}

// A unit's or a constant's name that would not compile stops the export
// before anything is written, unless --force: the unit would only fail in
// the build that uses it, far from here.
void CheckUnitName(const ExportArgs& e) {
    const std::string unit = e.unit.empty() ? UnitNameFor(e.out) : e.unit;
    if (e.force || e.format != "pas")
        return;
    const std::string_view why = WhyNotCompiling(unit);
    if (why.empty())
        return;
    const std::string way = "name it with --unit NAME, or write it anyway with --force";
    if (!e.unit.empty())
        throw Exception("ccs-tool: export: the unit name '" + unit + "' " + std::string(why) +
                        ", so the unit would not compile; " + way);
    // The compilers want the file named as its unit: a new name for the file
    // is the way out that needs nothing else.
    const std::string file = NameOf(e.out);
    if (unit.empty())
        throw Exception("ccs-tool: export: OUT's file name '" + file +
                        "' gives the unit no name (that is what comes before its first '.'), "
                        "so the unit would not compile; " +
                        way);
    throw Exception("ccs-tool: export: the unit name '" + unit + "' (from OUT's file name) " +
                    std::string(why) +
                    ", so the unit would not compile; write it to a file named as a unit, such "
                    "as " +
                    PascalIdentifier(unit) + file.substr(unit.size()) + ", or " + way);
}

NameCheck ConstantCheck(const ExportArgs& e) {
    if (e.force)
        return {};
    // Pascal reads names without their case, and Free Pascal tells them
    // apart by their first 127 characters: two constants alike so are one
    // identifier declared twice.
    auto seen = std::make_shared<TextMap<std::string>>();
    return [section = e.section, seen](std::string_view name, std::size_t at) {
        const auto refuse = [&](const std::string& why) {
            throw Exception("ccs-tool: export: the colour '" + std::string(name) +
                            "' of section '" + section + "' " + why +
                            ", so the unit would not compile; import the palette without "
                            "--keep-names, or write it anyway with --force");
        };
        if (const std::string_view why = WhyNotCompiling(name); !why.empty())
            refuse(std::string(why));
        if (at == 0)
            seen->clear(); // a walk over the section starts again
        const auto [it, fresh] =
            seen->try_emplace(UpperCase(name.substr(0, SignificantCharacters)), std::string(name));
        if (!fresh)
            refuse("is the identifier '" + it->second + "' again, as Pascal reads names");
    };
}

// The section as the picker would export it, from the named script or from
// the first registered one that has it, with that script's path.
struct Exported {
    std::string file;
    std::unique_ptr<SectionValues> values;
};

Exported SectionToExport(const ExportArgs& e) {
    std::string warning;
    const std::string file = e.script.empty() ? RegisteredFile(e.section, &warning) : e.script;
    auto values = Reading(file, [&] { return std::make_unique<SectionValues>(file, e.section); });
    // The reading the colours come from says whether the section is there: a
    // file rewritten since it was found gives an error, never an empty export.
    if (!values->Found())
        throw ESectionNotFound(file, e.section);
    Warn(warning);
    return {file, std::move(values)};
}

// The unit as text: every value and name is looked up first, so a failing
// one writes nothing of it.
std::string UnitText(const ExportArgs& e) {
    const auto values = SectionToExport(e).values;
    const NameCheck check = ConstantCheck(e);
    std::vector<std::int32_t> looked(values->Count());
    for (std::size_t i = 0; i < looked.size(); ++i) {
        if (check)
            check(values->Name(i), i);
        looked[i] = values->ValueOf(i);
    }
    std::string unit;
    FormatPascalUnit(
        e.unit.empty() ? UnitNameFor(e.out) : e.unit, values->Count(),
        [&](std::size_t i) { return values->Name(i); }, [&](std::size_t i) { return looked[i]; },
        [&](std::string_view piece) { unit.append(piece); });
    return unit;
}

// The section in a designer's format, to OUT or standard output; what has no
// RGB value is reported on standard error. Every value is looked up first,
// so a failing one writes nothing. Each colour goes by its designer's name,
// the ";" line import left above it, unless --names constant; its alpha
// comes from there too. Values and notes are of one version of the script,
// and what is held is the section, not the file: one pass gives both for
// most sections; one it cannot answer for takes the kept reading's values
// and a pass of the section for its notes, which must be of the same
// version.
std::string PaletteText(const ExportArgs& e) {
    std::string warning;
    const std::string file = e.script.empty() ? RegisteredFile(e.section, &warning) : e.script;
    std::vector<std::string> names;
    std::vector<std::int32_t> looked;
    std::vector<ColourNote> notes;
    const bool onePass = Reading(file, [&] {
        return once::ColorValues(file, e.section)
            .WalkNoted([&](std::string_view name, std::int32_t value, std::string_view note) {
                names.emplace_back(name);
                looked.push_back(value);
                notes.push_back(note.empty() ? ColourNote{} : ReadNote(note));
            });
    });
    for (int reading = 1; !onePass; ++reading) {
        names.clear(), looked.clear(), notes.clear();
        const SectionValues values(file, e.section);
        if (!values.Found())
            throw ESectionNotFound(file, e.section);
        TextMap<ColourNote> byName;
        FileStamp read;
        const bool whole = Reading(file, [&] {
            return once::ColorValues(file, e.section)
                .Notes([&](std::string_view name,
                           std::string_view note) { byName[UpperCase(name)] = ReadNote(note); },
                       read);
        });
        if (!whole || !values.IsVersion(read)) {
            if (reading == ReadingsOfAChangingFile)
                RaiseFileChanged();
            continue;
        }
        for (std::size_t i = 0; i < values.Count(); ++i) {
            names.emplace_back(values.Name(i));
            looked.push_back(values.ValueOf(i));
            const auto it = byName.find(UpperCase(values.Name(i)));
            notes.push_back(it == byName.end() ? ColourNote{} : it->second);
        }
        break;
    }
    Warn(warning);
    const auto name = [&](std::size_t i) -> std::string_view {
        if (!e.constantNames && !notes[i].name.empty())
            return notes[i].name;
        return names[i];
    };
    return FormatPalette(
        e.format, e.section, looked.size(), name, [&](std::size_t i) { return looked[i]; },
        [](const std::string& what) { Warn("ccs-tool: warning: " + what); }, !e.constantNames,
        [&](std::size_t i) { return notes[i].alpha; });
}

void WriteOut(const ExportArgs& e, const std::string& text) {
    if (e.out == "-")
        Out(text);
    else if (const int err = ReplaceFile(e.out, text))
        throw EFCreateError("Cannot create file " + e.out, err);
}

// The number (from 1) of the first line where the two texts part.
std::size_t FirstDifferentLine(const std::string& a, const std::string& b) {
    const auto end = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
    return 1 + static_cast<std::size_t>(std::count(a.begin(), end, '\n'));
}

void CheckExport(const ExportArgs& e) {
    const std::string unit = e.format == "pas" ? UnitText(e) : PaletteText(e);
    const std::string current = Reading(e.out, [&] { return ReadFileBytes(e.out); });
    if (current != unit)
        throw Exception("ccs-tool: " + e.out + ": differs from the export at line " +
                        std::to_string(FirstDifferentLine(current, unit)));
}

const Command Commands[] = {
    {"export", OneOrMore,
     [](const Args& a, StringList&) -> Ended {
         const ExportArgs e = ParseExport(a);
         CheckUnitName(e);
         if (e.check) {
             CheckExport(e);
         } else if (e.format != "pas") {
             WriteOut(e, PaletteText(e));
         } else if (e.out == "-") {
             WriteOut(e, UnitText(e));
         } else if (e.script.empty()) {
             ExportRegistered(e.section, e.out, e.unit, ConstantCheck(e));
         } else {
             Reading(e.script, [&] {
                 ExportSection(e.out, e.script, e.section, {}, e.unit, ConstantCheck(e), true);
             });
         }
         return Ended::Done;
     }},
};

} // namespace

std::span<const Command> ExportCommands() {
    return Commands;
}

} // namespace ccp::tool
