// import [--format F] [--name SECTION] [--keep-names] FILE|-, or as first
// named, import-gpl PALETTE [SECTION]: the palette as a colour script
// section, on standard output.
#include "cli/Command.h"

#include "base/Errors.h"
#include "palettes/Palette.h"
#include "palettes/ScriptImport.h"

#include <cstdio>
#include <filesystem>

namespace ccp::tool {

namespace {

Ended Import(const Args& a, bool firstForm) {
    const char* const command = firstForm ? "import-gpl: " : "import: ";
    ImportOptions options;
    std::vector<std::string> rest;
    bool optionsOpen = !firstForm;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        if (!optionsOpen || arg == "-" || !arg.starts_with("-")) {
            rest.push_back(arg);
        } else if (arg == "--") {
            optionsOpen = false; // a file whose name starts with "-" follows
        } else if (arg == "--keep-names") {
            options.keepNames = true;
        } else if (arg == "--format" || arg == "--name") {
            if (i + 1 == a.size())
                throw Misuse(command + arg + " needs a value");
            (arg == "--format" ? options.format : options.section) = a[++i];
        } else {
            throw Misuse(command + std::string("unknown option '") + arg + "'");
        }
    }
    if (rest.empty())
        throw Misuse(command + std::string("a PALETTE is needed"));
    if (rest.size() > (firstForm ? 2u : 1u))
        throw Misuse(command + std::string("one PALETTE") + (firstForm ? " and a SECTION" : "") +
                     ", not '" + rest.back() + "' as well");
    const std::string& file = rest[0];
    if (firstForm && rest.size() == 2)
        options.section = rest[1];
    options.fallback = file == "-" ? "Palette" : std::filesystem::path(file).stem().string();
    options.report = [](const std::string& note) { Warn("ccs-tool: warning: " + note); };
    std::string text;
    try {
        // Read a block at a time up to the bound a palette has.
        std::string bytes = file == "-" ? ReadPaletteInput(stdin)
                                        : Reading(file, [&] { return ReadPaletteFile(file); });
        text = ImportPalette(std::move(bytes), options);
    } catch (const PaletteError& e) {
        throw Exception((file == "-" ? std::string("standard input") : file) +
                        (e.line ? ":" + std::to_string(e.line) : std::string()) + ": " + e.what());
    }
    Out(text);
    return Ended::Done;
}

const Command Commands[] = {
    {"import", OneOrMore, [](const Args& a, StringList&) { return Import(a, false); }},
    // The first name of import, kept for the scripts that use it.
    {"import-gpl", OneOrMore, [](const Args& a, StringList&) { return Import(a, true); }},
};

} // namespace

std::span<const Command> ImportCommands() {
    return Commands;
}

} // namespace ccp::tool
