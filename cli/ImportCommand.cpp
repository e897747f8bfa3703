// import [--format F] [--name SECTION] [--keep-names] FILE|-, or as first
// named, import-gpl PALETTE [SECTION]: the palette as a colour script
// section, on standard output.
#include "cli/Command.h"

#include "base/Errors.h"
#include "palettes/Palette.h"
#include "palettes/ScriptImport.h"

#include <algorithm>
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
    if (firstForm && rest.size() > 2)
        throw Misuse(command + std::string("one PALETTE and a SECTION, not '") + rest.back() +
                     "' as well");
    if (firstForm && rest.size() == 2) {
        options.section = rest[1];
        rest.pop_back();
    }
    if (std::count(rest.begin(), rest.end(), "-") > 1)
        throw Misuse(command + std::string("standard input (-) can be read once"));
    const auto shown = [](const std::string& file) {
        return file == "-" ? std::string("standard input") : file;
    };
    const auto nameOf = [](const std::string& file) {
        return file == "-" ? std::string("Palette") : std::filesystem::path(file).stem().string();
    };
    options.fallback = nameOf(rest[0]);
    options.report = [](const std::string& note) { Warn("ccs-tool: warning: " + note); };
    std::string text;
    std::size_t at = 0; // the file being read; rest.size() once all are
    try {
        // Read a block at a time up to the bound a palette has, which the
        // files of one import share.
        std::vector<std::string> files, names;
        std::size_t total = 0;
        for (; at < rest.size(); ++at) {
            const std::string& file = rest[at];
            files.push_back(file == "-" ? ReadPaletteInput(stdin)
                                        : Reading(file, [&] { return ReadPaletteFile(file); }));
            total += files.back().size();
            if (total > MostPaletteBytes)
                throw PaletteError(0, "the files together are larger than " +
                                          std::to_string(MostPaletteBytes >> 20) +
                                          " MB: not a palette this reads");
            names.push_back(nameOf(file));
        }
        if (files.size() == 1) {
            text = ImportPalette(std::move(files[0]), options);
        } else {
            text = ImportPalettes(files, names, options);
        }
    } catch (const PaletteError& e) {
        // While the files are read, the one being read; after, the one the
        // reader names.
        const std::size_t which = at < rest.size() ? at : std::min(e.file, rest.size() - 1);
        throw Exception(shown(rest[which]) +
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
