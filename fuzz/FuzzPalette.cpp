// The palette importer over any bytes, each kind of file found by its
// content: it either says what is wrong, or writes a script that lint has
// nothing to say about and that holds one COLOR line per colour of the
// palette, whatever the names were.
#include "palettes/ScriptImport.h"
#include "cli/Lint.h"
#include "palettes/Palette.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string script;
    try {
        script = ccp::ImportPalette(bytes, {"", "fuzz", "", false, {}});
    } catch (const ccp::PaletteError&) {
        return 0;
    }
    if (!ccp::LintScript(script).empty())
        std::abort();
    // The names kept as they are still make a script the reader takes whole.
    const std::string kept = ccp::ImportPalette(bytes, {"", "fuzz", "", true, {}});
    std::size_t lines = 0, keptLines = 0;
    for (std::size_t at = 0; (at = script.find("\r\n  COLOR \"", at)) != std::string::npos; ++at)
        ++lines;
    for (std::size_t at = 0; (at = kept.find("\r\n  COLOR \"", at)) != std::string::npos; ++at)
        ++keptLines;
    if (lines != keptLines)
        std::abort();
    return 0;
}
