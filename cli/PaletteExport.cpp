#include "cli/PaletteExport.h"

#include "base/Text.h"
#include "base/TextTable.h"
#include "cli/Palette.h"

#include <cstdio>

namespace ccp {

namespace {

std::string Hex(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return text;
}

std::string Literal(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<std::uint32_t>(value));
    return text;
}

// A custom property's name: letters, digits, "-", "_" and anything past ASCII
// stand as they are; the rest is escaped, as CSS escapes. A control byte
// becomes a hex escape, so no name can end or break the line; NUL has no
// escape in CSS (it reads back as U+FFFD), which `lost` is told.
std::string CssName(std::string_view name, bool& lost) {
    std::string out = "--";
    out.reserve(2 + name.size());
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c >= 0x80) {
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            if (c == 0)
                lost = true;
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\%x ", c);
            out += hex;
        } else {
            out += '\\';
            out += ch;
        }
    }
    return out;
}

// A name or section on a line of its own that has no escapes (a GPL colour
// line or header, a comment): every control byte but the tab becomes a blank,
// since a line feed, a CR or a Ctrl-Z would end the line for some reader and
// turn the rest into a line of its own. In a CSS comment, "*/" would end the
// comment: it is written "* /". Each byte is looked at once.
std::string LineText(std::string_view text, bool css, bool& changed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            out += ' ';
            changed = true;
        } else {
            out += text[i];
            if (css && c == '*' && i + 1 < text.size() && text[i + 1] == '/')
                out += ' ';
        }
    }
    return out;
}

} // namespace

bool IsPaletteFormat(const std::string& format) {
    return format == "gpl" || format == "css" || format == "json";
}

std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report) {
    const bool gpl = format == "gpl", css = format == "css", json = format == "json";
    // What no format can keep is said once for each name it changes.
    const auto lineText = [&](std::string_view text) {
        bool changed = false;
        std::string out = LineText(text, css, changed);
        if (changed)
            report(out + ": control characters written as blanks");
        return out;
    };
    std::string out;
    if (gpl)
        out = "GIMP Palette\nName: " + lineText(AsUtf8(section)) + "\n#\n";
    else if (css)
        out = "/* " + lineText(AsUtf8(section)) + " */\n:root {\n";
    else
        out = "{";
    TextSet given; // JSON keys, once each
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = AsUtf8(name(i));
        const std::int32_t v = value(i);
        const auto high = static_cast<std::uint32_t>(v) >> 24;
        if (high != 0) {
            bool changed = false;
            const std::string what = LineText(n, css, changed) + ": " +
                                     (high == 0x80 ? "a system colour" : "not an RGB colour") +
                                     " (" + Literal(v) + ")";
            report(what + (json ? ", left out" : ", written as a comment"));
            if (gpl)
                out += "# " + what + "\n";
            else if (css)
                out += "  /* " + what + " */\n";
            continue;
        }
        if (gpl) {
            const auto u = static_cast<std::uint32_t>(v);
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, "%3u %3u %3u\t", u & 0xFF, (u >> 8) & 0xFF,
                          (u >> 16) & 0xFF);
            out += rgb + lineText(n) + "\n";
        } else if (css) {
            bool lost = false;
            out += "  " + CssName(n, lost) + ": " + Hex(v) + ";\n";
            if (lost)
                report(LineText(n, true, lost) + ": a NUL in a name reads back as U+FFFD in CSS");
        } else if (given.insert(n).second) {
            out +=
                std::string(first ? "\n" : ",\n") + "  " + JsonString(n) + ": \"" + Hex(v) + "\"";
            first = false;
        } else {
            bool changed = false;
            report(LineText(n, false, changed) + ": given again, left out");
        }
    }
    if (css)
        out += "}\n";
    else if (json)
        out += first ? "}\n" : "\n}\n";
    return out;
}

} // namespace ccp
