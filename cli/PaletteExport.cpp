#include "cli/PaletteExport.h"

#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "cli/Palette.h"
#include "scripts/ScriptLine.h"
#include "scripts/SectionWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// A designer's name as a custom property's: kept when it is an identifier
// already; else its ASCII letters lower-cased and each run of other ASCII
// made one "-" ("Butter 1" gives "butter-1"). Letters past ASCII stay, as CSS
// allows them in identifiers, so nothing can end the line. Empty when the
// name holds no letter or digit at all.
std::string CssIdentifier(std::string_view name) {
    const auto kept = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c >= 0x80;
    };
    if (!name.empty() && std::all_of(name.begin(), name.end(),
                                     [&](char c) { return kept(static_cast<unsigned char>(c)); }))
        return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (kept(c) && c != '-')
            out += ch;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    if (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

// A name design tokens can hold: "{", "}" and "." mark references there, and
// a leading "$" a property, so each becomes "_".
std::string TokenName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '{' || c == '}' || c == '.')
            c = '_';
    if (!out.empty() && out[0] == '$')
        out[0] = '_';
    return out;
}

// Swatch exchange's big-endian numbers and UTF-16 names.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// A name as swatch exchange holds it: its length in UTF-16 code units with the
// terminating zero, then the units. The length is 16 bits: a longer name is
// cut, at a whole character, which `cut` is told.
void PutName(std::string& out, std::string_view utf8, bool& cut) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        // Valid UTF-8 only reaches here (AsUtf8).
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t u = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + more;
        const std::size_t need = u >= 0x10000 ? 2 : 1;
        if (units.size() + need > 0xFFFE) {
            cut = true;
            break;
        }
        if (u >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(u);
        }
    }
    Put16(out, static_cast<std::uint32_t>(units.size() + 1));
    for (char16_t u : units)
        Put16(out, u);
    Put16(out, 0);
}

// A block: its type, its length, and what `fill` writes into it.
template <class F> void PutBlock(std::string& out, std::uint32_t type, F&& fill) {
    Put16(out, type);
    const std::size_t at = out.size();
    Put32(out, 0);
    fill();
    const auto length = static_cast<std::uint32_t>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
}

void PutFloat(std::string& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(out, bits);
}

// The note import puts after a name for a colour given in another model, such
// as " (CMYK 0 0 1 0)" or " (RGB 1.2 0 0)": a word, then numbers.
bool IsModelNote(std::string_view note) {
    std::size_t i = 0;
    while (i < note.size() &&
           ((note[i] >= 'A' && note[i] <= 'Z') || (note[i] >= 'a' && note[i] <= 'z')))
        ++i;
    if (i == 0 || i == note.size())
        return false;
    bool digit = false;
    for (; i < note.size(); ++i) {
        const char c = note[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && c != '.' && c != '-' && c != '+' && c != 'e' && c != '%')
            return false;
    }
    return digit;
}

// The designer's name on a ";" line: the line's text without the ";" and any
// model note.
std::string NoteName(std::string_view line) {
    std::string_view text = TrimmedView(TrimmedView(line).substr(1));
    if (text.ends_with(')')) {
        const std::size_t open = text.rfind('(');
        if (open != std::string_view::npos &&
            IsModelNote(text.substr(open + 1, text.size() - open - 2)))
            text = TrimmedView(text.substr(0, open));
    }
    return std::string(text);
}

} // namespace

bool IsPaletteFormat(const std::string& format) {
    return format == "gpl" || format == "css" || format == "json" || format == "json-flat" ||
           format == "ase";
}

std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report,
                          bool designerNames) {
    const bool gpl = format == "gpl", css = format == "css", tokens = format == "json",
               flat = format == "json-flat", ase = format == "ase";
    const bool json = tokens || flat;
    // What no format can keep is said once for each name it changes.
    const auto lineText = [&](std::string_view text) {
        bool changed = false;
        std::string out = LineText(text, css, changed);
        if (changed)
            report(out + ": control characters written as blanks");
        return out;
    };
    const auto tokenName = [&](const std::string& text) {
        std::string out = TokenName(text);
        if (out != text) {
            bool changed = false;
            report(LineText(text, false, changed) + ": written as " +
                   LineText(out, false, changed) +
                   " (design tokens take no '{', '}', '.' or leading '$' in a name)");
        }
        return out;
    };
    std::string out;
    std::uint32_t blocks = 0; // swatch exchange's
    if (gpl) {
        out = "GIMP Palette\nName: " + lineText(AsUtf8(section)) + "\n#\n";
    } else if (css) {
        out = "/* " + lineText(AsUtf8(section)) + " */\n:root {\n";
    } else if (tokens) {
        out = "{\n  " + JsonString(tokenName(AsUtf8(section))) + ": {";
    } else if (flat) {
        out = "{";
    } else {
        out = "ASEF";
        Put32(out, 0x00010000); // version 1.0
        Put32(out, 0);          // the blocks, counted at the end
        PutBlock(out, 0xC001, [&] {
            const std::string shown = lineText(AsUtf8(section));
            bool cut = false;
            PutName(out, shown, cut);
            if (cut)
                report(std::string(Utf8Head(shown, 64)) + "...: cut to 65534 characters");
        });
        ++blocks;
    }
    TextMap<std::int32_t> given;     // JSON keys, once each, with the value each gave
    TextSet properties;              // custom properties, once each
    TextMap<std::size_t> nextNumber; // the number a property given again tries next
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
            report(what + (json || ase ? ", left out" : ", written as a comment"));
            if (gpl)
                out += "# " + what + "\n";
            else if (css)
                out += "  /* " + what + " */\n";
            continue;
        }
        const auto u = static_cast<std::uint32_t>(v);
        if (gpl) {
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, "%3u %3u %3u\t", u & 0xFF, (u >> 8) & 0xFF,
                          (u >> 16) & 0xFF);
            out += rgb + lineText(n) + "\n";
        } else if (css && designerNames) {
            // A property given twice would hide the first: the later ones are
            // numbered apart, from the first number no other name holds.
            std::string id = CssIdentifier(n);
            if (id.empty())
                id = "color";
            if (!properties.insert(id).second) {
                std::size_t& next = nextNumber.try_emplace(id, 2).first->second;
                std::string numbered;
                do
                    numbered = id + "-" + std::to_string(next++);
                while (!properties.insert(numbered).second);
                id = std::move(numbered);
            }
            out += "  --" + id + ": " + Hex(v) + ";";
            if (id != n) {
                bool changed = false;
                out += " /* " + LineText(n, true, changed) + " */";
            }
            out += "\n";
        } else if (css) {
            bool lost = false;
            out += "  " + CssName(n, lost) + ": " + Hex(v) + ";\n";
            if (lost)
                report(LineText(n, true, lost) + ": a NUL in a name reads back as U+FFFD in CSS");
        } else if (ase) {
            PutBlock(out, 0x0001, [&] {
                bool cut = false;
                const std::string shown = lineText(n);
                PutName(out, shown, cut);
                if (cut)
                    report(std::string(Utf8Head(shown, 64)) + "...: cut to 65534 characters");
                out += "RGB ";
                for (int shift = 0; shift <= 16; shift += 8)
                    PutFloat(out, static_cast<float>((u >> shift) & 0xFF) / 255.0f);
                Put16(out, 2); // a normal colour, neither global nor spot
            });
            ++blocks;
        } else {
            std::string key = tokens ? tokenName(n) : n;
            if (const auto [was, isNew] = given.try_emplace(key, v); !isNew) {
                bool changed = false;
                // The same colour again says nothing new; another colour of
                // the same name (two designers' "Brick Red") is kept,
                // numbered as CSS numbers its properties.
                if (was->second == v) {
                    report(LineText(key, false, changed) + ": given again, left out");
                    continue;
                }
                std::size_t& next = nextNumber.try_emplace(key, 2).first->second;
                std::string numbered;
                do
                    numbered = key + " " + std::to_string(next++);
                while (!given.try_emplace(numbered, v).second);
                report(LineText(key, false, changed) +
                       ": given again with another colour, written as " +
                       LineText(numbered, false, changed));
                key = std::move(numbered);
            }
            const std::string indent = tokens ? "    " : "  ";
            out += std::string(first ? "\n" : ",\n") + indent + JsonString(key) + ": ";
            out += tokens ? "{\"$type\": \"color\", \"$value\": \"" + Hex(v) + "\"}"
                          : "\"" + Hex(v) + "\"";
            first = false;
        }
    }
    if (css) {
        out += "}\n";
    } else if (flat) {
        out += first ? "}\n" : "\n}\n";
    } else if (tokens) {
        out += first ? "}\n}\n" : "\n  }\n}\n";
    } else if (ase) {
        PutBlock(out, 0xC002, [] {});
        ++blocks;
        for (int i = 0; i < 4; ++i)
            out[8 + i] = static_cast<char>((blocks >> (24 - 8 * i)) & 0xFF);
    }
    return out;
}

TextMap<std::string> DesignerNames(const std::string& bytes, const std::string& section) {
    TextMap<std::string> names;
    SectionWalk walk(UpperCase(section));
    TextFile file = TextFile::FromBytes(bytes);
    std::string note; // of the line before, when it was a ";" line
    while (!file.Eof()) {
        const std::string_view line = file.ReadLn();
        const SectionWalk::Step step = walk.Next(line);
        std::string_view trimmed = TrimmedView(line);
        if (step.carried && !step.closes && trimmed.starts_with(';')) {
            note = NoteName(trimmed);
            continue;
        }
        if (step.body && !note.empty() && IsColorEntry(line))
            names[UpperCase(ColorName(line))] = std::move(note);
        note.clear();
    }
    return names;
}

} // namespace ccp
