// export: a section as a Delphi unit, as the picker's Export writes it, or
// in a designer's format; --check compares a file with what would be written.
#include "cli/Command.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/TextFile.h"
#include "cli/Identifiers.h"
#include "cli/PaletteExport.h"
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
void ExportRegistered(const std::string& section, const std::string& path,
                      const std::string& unit) {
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
    if (!named.valid() || !ExportSection(
                              path, likely, section, [&] { return named.get() == likely; }, unit))
        ExportSection(path, named.valid() ? named.get() : RegisteredFile(section, &warning),
                      section, {}, unit);
    if (named.valid())
        named.wait(); // the warning is written by the catalogue's thread
    Warn(warning);
}

// export [--check] [--script FILE] [--unit NAME] SECTION OUT
struct ExportArgs {
    bool check = false;
    std::string script, unit, section, out;
    std::string format = "pas"; // or a designer's format: gpl, css, json
};

bool ParseExport(const Args& a, ExportArgs& e) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--check") {
            e.check = true;
        } else if ((a[i] == "--script" || a[i] == "--unit" || a[i] == "--format") &&
                   i + 1 < a.size()) {
            (a[i] == "--script" ? e.script : a[i] == "--unit" ? e.unit : e.format) = a[i + 1];
            ++i;
        } else {
            rest.push_back(a[i]);
        }
    }
    if (rest.size() != 2 || (e.check && rest[1] == "-"))
        return false;
    // A unit's name means nothing to the other formats.
    if (e.format != "pas" && (!IsPaletteFormat(e.format) || !e.unit.empty()))
        return false;
    e.section = rest[0];
    e.out = rest[1];
    // A unit written to a pipe has no file name to be named after.
    if (e.out == "-" && e.unit.empty())
        e.unit = PascalIdentifier(e.section);
    return true;
}

// The section as the picker would export it: from the named script, or from
// the first registered one that has it.
std::unique_ptr<SectionValues> SectionToExport(const ExportArgs& e) {
    if (!e.script.empty())
        return Reading(e.script,
                       [&] { return std::make_unique<SectionValues>(e.script, e.section); });
    std::string warning;
    const std::string file = RegisteredFile(e.section, &warning);
    auto values = Reading(file, [&] { return std::make_unique<SectionValues>(file, e.section); });
    Warn(warning);
    return values;
}

// The unit on standard output: every value is looked up first, so a failing
// one prints nothing of the unit.
void ExportToStandardOutput(const ExportArgs& e) {
    const auto values = SectionToExport(e);
    std::vector<std::int32_t> looked(values->Count());
    for (std::size_t i = 0; i < looked.size(); ++i)
        looked[i] = values->ValueOf(i);
    FormatPascalUnit(
        e.unit, values->Count(), [&](std::size_t i) { return values->Name(i); },
        [&](std::size_t i) { return looked[i]; }, [](std::string_view piece) { Out(piece); });
}

// The section in a designer's format, to OUT or standard output; what has no
// RGB value is reported on standard error. Every value is looked up first,
// so a failing one writes nothing.
std::string PaletteText(const ExportArgs& e) {
    const auto values = SectionToExport(e);
    std::vector<std::int32_t> looked(values->Count());
    for (std::size_t i = 0; i < looked.size(); ++i)
        looked[i] = values->ValueOf(i);
    return FormatPalette(
        e.format, e.section, looked.size(), [&](std::size_t i) { return values->Name(i); },
        [&](std::size_t i) { return looked[i]; },
        [](const std::string& what) { Warn("ccs-tool: warning: " + what); });
}

void ExportPalette(const ExportArgs& e) {
    const std::string text = PaletteText(e);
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
    std::string unit;
    if (e.format == "pas") {
        const auto values = SectionToExport(e);
        const auto name = [&](std::size_t i) { return values->Name(i); };
        const auto value = [&](std::size_t i) { return values->ValueOf(i); };
        FormatPascalUnit(e.unit.empty() ? UnitNameFor(e.out) : e.unit, values->Count(), name, value,
                         [&](std::string_view piece) { unit.append(piece); });
    } else {
        unit = PaletteText(e);
    }
    std::string current;
    try {
        current = ReadFileBytes(e.out);
    } catch (const EInOutError& error) {
        throw Exception(e.out + ": " + error.what());
    }
    if (current != unit)
        throw Exception(e.out + ": differs from the export at line " +
                        std::to_string(FirstDifferentLine(current, unit)));
}

const Command Commands[] = {
    {"export", OneOrMore,
     [](const Args& a, StringList&) -> Ended {
         ExportArgs e;
         if (!ParseExport(a, e))
             return Ended::UsageMistake;
         if (e.check) {
             CheckExport(e);
         } else if (e.format != "pas") {
             ExportPalette(e);
         } else if (e.out == "-") {
             ExportToStandardOutput(e);
         } else if (e.script.empty()) {
             ExportRegistered(e.section, e.out, e.unit);
         } else {
             Reading(e.script, [&] { ExportSection(e.out, e.script, e.section, {}, e.unit); });
         }
         return Ended::Done;
     }},
};

} // namespace

std::span<const Command> ExportCommands() {
    return Commands;
}

} // namespace ccp::tool
