// The three ways to a unit on arbitrary scripts: the one-pass export that
// ccs-tool makes, the kept reading the picker exports from, and the plain
// reader looked up colour by colour. Each must write the same bytes, or fail
// with the same text and leave the old unit. The section's GPL, CSS and JSON
// keep one line a colour. Input: section name, NUL, the script's bytes.
#include "base/Errors.h"
#include "palettes/ScriptExport.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Scratch(const std::string& name) {
    return "/tmp/ccp-fuzz-export-" + std::to_string(::getpid()) + "-" + name;
}

// The unit an export leaves at `unit`, which held "old" before, or its error.
template <class F> std::string Outcome(const std::string& unit, F&& exportTo) {
    std::ofstream(unit, std::ios::binary | std::ios::trunc) << "old";
    std::string error;
    try {
        exportTo(unit);
    } catch (const ccp::Exception& e) {
        error = std::string("error: ") + e.what() + "\n";
    }
    std::ifstream in(unit, std::ios::binary);
    return error + std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const auto cut = in.find('\0');
    if (cut == std::string::npos)
        return 0;
    const std::string section = in.substr(0, cut), script = Scratch("s.ccs");
    std::ofstream(script, std::ios::binary | std::ios::trunc) << in.substr(cut + 1);
    // One name for every unit: the unit's name comes from it.
    const std::string unit = Scratch("u.pas");

    const std::string onePass =
        Outcome(unit, [&](const std::string& to) { ccp::ExportSection(to, script, section); });
    const std::string kept = Outcome(unit, [&](const std::string& to) {
        const ccp::SectionValues values(script, section);
        ccp::ExportPascalUnit(
            to, values.Count(), [&](std::size_t i) { return values.Name(i); },
            [&](std::size_t i) { return values.ValueOf(i); });
    });
    const std::string direct = Outcome(unit, [&](const std::string& to) {
        ccp::StringList colors;
        ccp::direct::GetSectionColors(script, section, colors);
        ccp::ExportPascalUnit(to, colors.Items(), [&](const std::string& color) {
            return ccp::direct::GetColorValue(script, section, color);
        });
    });
    if (onePass != direct || kept != direct)
        std::abort();
    if (kept.starts_with("error: "))
        return 0;
    // The designers' formats: whatever the names hold, each colour takes one
    // line of its own and no line is broken.
    const ccp::SectionValues values(script, section);
    for (const std::string kind : {"gpl", "css", "css-designer", "json", "json-flat"}) {
        const bool designer = kind == "css-designer";
        const std::string format = designer ? "css" : kind;
        const std::string out = ccp::FormatPalette(
            format, section, values.Count(), [&](std::size_t i) { return values.Name(i); },
            [&](std::size_t i) { return values.ValueOf(i); }, [](const std::string&) {}, designer);
        std::vector<std::string_view> lines;
        for (std::size_t at = 0; at < out.size();) {
            const std::size_t end = out.find('\n', at);
            if (end == std::string::npos)
                std::abort(); // every line ends
            lines.push_back(std::string_view(out).substr(at, end - at));
            at = end + 1;
        }
        const auto broken = [](std::string_view line) {
            return std::any_of(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
            });
        };
        if (std::any_of(lines.begin(), lines.end(), broken))
            std::abort();
        if (format == "gpl" && lines.size() != 3 + values.Count())
            std::abort();
        if (format == "css" && lines.size() != 3 + values.Count())
            std::abort();
        if (format == "json-flat" && lines.size() > 2 + values.Count())
            std::abort();
        // A section named by a token path opens a group for each of its parts.
        const auto groups = 1 + static_cast<std::size_t>(
                                    std::count(section.begin(), section.end(), '.'));
        if (format == "json" && lines.size() > 2 + 2 * groups + values.Count())
            std::abort();
    }
    return 0;
}
