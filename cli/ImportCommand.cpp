// import [--format F] [--name SECTION] [--keep-names] FILE|-, or as first
// named, import-gpl PALETTE [SECTION]: the palette as a colour script
// section, on standard output.
#include "cli/Command.h"

#include "base/Errors.h"
#include "cli/Import.h"
#include "cli/Palette.h"

#include <cstdio>
#include <filesystem>

namespace ccp::tool {

namespace {

Ended Import(const Args& a, bool firstForm) {
    ImportOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!firstForm && a[i] == "--keep-names") {
            options.keepNames = true;
        } else if (!firstForm && (a[i] == "--format" || a[i] == "--name") && i + 1 < a.size()) {
            (a[i] == "--format" ? options.format : options.section) = a[i + 1];
            ++i;
        } else {
            rest.push_back(a[i]);
        }
    }
    if (rest.empty() || rest.size() > (firstForm ? 2u : 1u))
        return Ended::UsageMistake;
    const std::string& file = rest[0];
    if (firstForm && rest.size() == 2)
        options.section = rest[1];
    options.fallback = file == "-" ? "Palette" : std::filesystem::path(file).stem().string();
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
