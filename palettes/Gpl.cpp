// The GIMP palette (.gpl): a header line, "Name:", "Columns:" and
// "Channels:" lines, then "R G B name" (or "R G B A name" for RGBA) a colour.
#include "palettes/Note.h"
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace ccp {

namespace {

[[noreturn]] void Fail(std::size_t line, const std::string& why) {
    throw PaletteError(line, why);
}

const char* const NotAColour = "not a colour: three numbers from 0 to 255 and a name are expected";
const char* const NotAColourWithAlpha =
    "not a colour: four numbers from 0 to 255 (RGBA) and a name are expected";

} // namespace

Palette ReadGimp(std::string_view bytes) {
    Lines lines(bytes);
    std::string_view t;
    std::size_t n = 0;
    if (!lines.Next(t, n) || t != "GIMP Palette")
        Fail(1, "a GIMP palette starts with the line \"GIMP Palette\"");
    Palette read;
    std::size_t entries = 0;
    bool alpha = false; // "Channels: RGBA": a fourth number on each line
    while (lines.Next(t, n)) {
        if (t.empty() || t[0] == '#' || t.starts_with("Columns:"))
            continue;
        if (t.starts_with("Name:")) {
            if (read.name.empty())
                read.name = Trimmed(t.substr(5));
            continue;
        }
        if (t.starts_with("Channels:")) {
            const std::string_view channels = TrimmedView(t.substr(9));
            if (channels != "RGB" && channels != "RGBA")
                Fail(n, "a GIMP palette's channels are RGB or RGBA, not \"" +
                            std::string(channels) + "\"");
            alpha = channels == "RGBA";
            continue;
        }
        PaletteColour e;
        std::string_view rest = t;
        int a = 255;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b) ||
            (alpha && !ReadComponent(rest, a)))
            Fail(n, alpha ? NotAColourWithAlpha : NotAColour);
        e.name = Trimmed(rest);
        if (e.name == "Untitled")
            e.name.clear();
        e.alpha = a / 255.0;
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

// Names and the header on lines of their own, with no escapes: what would
// break a line is written as a blank, and said.
std::string WriteGimp(const PaletteOut& out) {
    const auto lineText = [&](std::string_view text) { return ReportedLineText(out, text, false); };
    const Alphas alphas(out);
    std::string text = "GIMP Palette\nName: " + lineText(AsUtf8(out.section)) + "\n";
    if (alphas.any)
        text += "Channels: RGBA\n";
    text += "#\n";
    for (std::size_t i = 0; i < out.count; ++i) {
        const std::string name = AsUtf8(out.name(i));
        const std::int32_t v = out.value(i);
        if (const std::string what = NoRgbValue(name, v, false); !what.empty()) {
            out.report(what + ", written as a comment");
            text += "# " + what + "\n";
            continue;
        }
        const auto u = static_cast<std::uint32_t>(v);
        char rgb[24];
        if (alphas.any)
            std::snprintf(rgb, sizeof rgb, "%3u %3u %3u %3d\t", u & 0xFF, (u >> 8) & 0xFF,
                          (u >> 16) & 0xFF, alphas(i));
        else
            std::snprintf(rgb, sizeof rgb, "%3u %3u %3u\t", u & 0xFF, (u >> 8) & 0xFF,
                          (u >> 16) & 0xFF);
        text += rgb + lineText(name) + "\n";
    }
    return text;
}

} // namespace ccp
