#include "cli/PaletteExport.h"

#include "base/KeyedHash.h"
#include "base/Text.h"
#include "cli/Palette.h"

#include <cstdio>
#include <unordered_set>

namespace ccp {

namespace {

// A name as UTF-8: as it is when it is UTF-8 already, else read as
// Windows-1252 (its five unassigned bytes as the C1 controls Windows maps
// them to).
std::string Utf8(std::string_view name) {
    if (IsUtf8(name))
        return std::string(name);
    static const char16_t c1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? c1[c - 0x80] : c);
    }
    return out;
}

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
// stand as they are; the rest is escaped, as CSS escapes.
std::string CssName(const std::string& name) {
    std::string out = "--";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c >= 0x80) {
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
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

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Text inside a comment that cannot end it early.
std::string CommentText(std::string text, const char* end) {
    for (std::size_t at; (at = text.find(end)) != std::string::npos;)
        text.insert(at + 1, " ");
    return text;
}

} // namespace

bool IsPaletteFormat(const std::string& format) {
    return format == "gpl" || format == "css" || format == "json";
}

std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report) {
    std::string out;
    if (format == "gpl")
        out = "GIMP Palette\nName: " + CommentText(Utf8(section), "\n") + "\n#\n";
    else if (format == "css")
        out = "/* " + CommentText(Utf8(section), "*/") + " */\n:root {\n";
    else
        out = "{";
    std::unordered_set<std::string, KeyedStringHash> given; // JSON keys, once each
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = Utf8(name(i));
        const std::int32_t v = value(i);
        const auto high = static_cast<std::uint32_t>(v) >> 24;
        if (high != 0) {
            const std::string what = n + ": " +
                                     (high == 0x80 ? "a system colour" : "not an RGB colour") +
                                     " (" + Literal(v) + ")";
            report(what + (format == "json" ? ", left out" : ", written as a comment"));
            if (format == "gpl")
                out += "# " + what + "\n";
            else if (format == "css")
                out += "  /* " + CommentText(what, "*/") + " */\n";
            continue;
        }
        if (format == "gpl") {
            const auto u = static_cast<std::uint32_t>(v);
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, "%3u %3u %3u\t", u & 0xFF, (u >> 8) & 0xFF,
                          (u >> 16) & 0xFF);
            out += rgb + n + "\n";
        } else if (format == "css") {
            out += "  " + CssName(n) + ": " + Hex(v) + ";\n";
        } else if (given.insert(n).second) {
            out +=
                std::string(first ? "\n" : ",\n") + "  " + JsonString(n) + ": \"" + Hex(v) + "\"";
            first = false;
        } else {
            report(n + ": given again, left out");
        }
    }
    if (format == "css")
        out += "}\n";
    else if (format == "json")
        out += first ? "}\n" : "\n}\n";
    return out;
}

} // namespace ccp
