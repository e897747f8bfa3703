#include "cli/GimpPalette.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "cli/Identifiers.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace ccp {

namespace {

// A palette's text as a script can hold it: a line break or Ctrl-Z would end
// the line or the file, a zero byte or another control character has no place
// in a name, a double quote would end the name and a ";" would make the
// reader skip the whole entry.
std::string ScriptText(std::string s) {
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
        else if (c == '"')
            c = '\'';
        else if (c == ';')
            c = ',';
    }
    return s;
}

std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// A colour component: decimal digits with an optional sign, then a blank or
// the end. False for anything else, or a value outside 0 to 255.
bool ReadComponent(std::string_view& rest, int& value) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    rest.remove_prefix(start);
    std::size_t i = (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
    const std::size_t digits = i;
    long long v = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        if (v <= 255)
            v = v * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == digits || (i < rest.size() && rest[i] != ' ' && rest[i] != '\t'))
        return false;
    if (rest[0] == '-' && v != 0)
        return false;
    if (v > 255)
        return false;
    value = static_cast<int>(v);
    rest.remove_prefix(i);
    return true;
}

} // namespace

namespace {

struct Entry {
    std::string name; // as the palette gives it; empty: none
    int r = 0, g = 0, b = 0;
};

struct Read {
    std::string name; // the palette's own name; empty: none
    std::vector<Entry> entries;
};

[[noreturn]] void Fail(std::size_t line, const std::string& why) {
    throw Exception(std::to_string(line) + ": " + why);
}

const char* const NotAColour = "not a colour: three numbers from 0 to 255 and a name are expected";

// The palette's lines, a UTF-8 byte-order mark and the line ends taken off.
std::vector<std::string> Lines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::vector<std::string> lines;
    std::istringstream in{std::string(bytes)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(Trimmed(line));
    return lines;
}

Read ReadGimp(const std::vector<std::string>& lines) {
    if (lines.empty() || lines[0] != "GIMP Palette")
        Fail(1, "a GIMP palette starts with the line \"GIMP Palette\"");
    Read read;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& t = lines[n];
        if (t.empty() || t[0] == '#' || t.rfind("Columns:", 0) == 0)
            continue;
        if (t.rfind("Name:", 0) == 0) {
            if (read.name.empty())
                read.name = Trimmed(std::string_view(t).substr(5));
            continue;
        }
        Entry e;
        std::string_view rest = t;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b))
            Fail(n + 1, NotAColour);
        e.name = Trimmed(rest);
        if (e.name == "Untitled")
            e.name.clear();
        read.entries.push_back(std::move(e));
    }
    return read;
}

// X11's rgb.txt: "R G B name", "!" starting a comment.
Read ReadRgbTxt(const std::vector<std::string>& lines) {
    Read read;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& t = lines[n];
        if (t.empty() || t[0] == '!')
            continue;
        Entry e;
        std::string_view rest = t;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b) ||
            Trimmed(rest).empty())
            Fail(n + 1, NotAColour);
        e.name = Trimmed(rest);
        read.entries.push_back(std::move(e));
    }
    return read;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#rrggbb" and an optional name; "#" or "//" starting a comment line.
bool ReadHexLine(std::string_view t, Entry& e) {
    if (!t.empty() && t[0] == '#')
        t.remove_prefix(1);
    if (t.size() < 6 || (t.size() > 6 && t[6] != ' ' && t[6] != '\t'))
        return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(t[2 * i]), lo = HexDigit(t[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        rgb[i] = hi * 16 + lo;
    }
    e.r = rgb[0];
    e.g = rgb[1];
    e.b = rgb[2];
    e.name = Trimmed(t.substr(6));
    return true;
}

Read ReadHexList(const std::vector<std::string>& lines) {
    Read read;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& t = lines[n];
        if (t.empty() || t.rfind("//", 0) == 0)
            continue;
        Entry e;
        if (!ReadHexLine(t, e)) {
            if (t[0] == '#')
                continue; // a comment
            Fail(n + 1, "not a colour: #rrggbb and a name are expected");
        }
        read.entries.push_back(std::move(e));
    }
    return read;
}

// Which of the formats the text is, by its first line that is not empty: the
// GIMP header, a hex colour, or three numbers.
std::string Detect(const std::vector<std::string>& lines) {
    for (const auto& t : lines) {
        if (t.empty() || t[0] == '!' || t.rfind("//", 0) == 0)
            continue;
        if (t == "GIMP Palette")
            return "gpl";
        Entry e;
        if (ReadHexLine(t, e))
            return "hex";
        std::string_view rest = t;
        if (ReadComponent(rest, e.r))
            return "rgb";
        if (t[0] == '#')
            continue;
        break;
    }
    Fail(1, "not a palette this reads: a GIMP palette (.gpl), X11's rgb.txt, or #rrggbb lines");
}

// A name that is a Delphi colour constant already ("clMaroon") is kept.
bool IsColourConstant(const std::string& name) {
    return name.size() > 2 && name.rfind("cl", 0) == 0 && IsIdentifier(name) &&
           !(name[2] >= 'a' && name[2] <= 'z');
}

} // namespace

std::string ImportPalette(const std::string& bytes, const ImportOptions& options) {
    const std::vector<std::string> lines = Lines(bytes);
    const std::string format = options.format.empty() ? Detect(lines) : options.format;
    Read read;
    if (format == "gpl")
        read = ReadGimp(lines);
    else if (format == "rgb")
        read = ReadRgbTxt(lines);
    else if (format == "hex")
        read = ReadHexList(lines);
    else
        throw Exception("1: no such format: " + format + " (gpl, rgb, hex)");

    struct Named {
        std::string name, source; // the name written, and the palette's when it differs
        int r, g, b;
    };
    std::vector<Named> named;
    for (const auto& e : read.entries) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "cl%02X%02X%02X", e.r, e.g, e.b);
        const std::string text = Trimmed(ScriptText(e.name));
        std::string name = text.empty() ? hex : text; // a name a unit can declare
        if (!options.keepNames && !text.empty() && !IsColourConstant(text))
            name = PascalIdentifier(text, "cl");
        named.push_back({name, name == text || text.empty() ? std::string() : text, e.r, e.g, e.b});
    }

    // A repeated name gets the first free "_2", "_3", ...: free of every name
    // of the palette, in any case, so that no later entry takes it back, and
    // still an identifier when the name is one.
    std::set<std::string> taken;
    for (const auto& e : named)
        taken.insert(UpperCase(e.name));
    std::set<std::string> given;
    std::string body;
    for (auto& e : named) {
        std::string unique = e.name;
        if (!given.insert(UpperCase(unique)).second) {
            for (int k = 2;; ++k) {
                unique = e.name + "_" + std::to_string(k);
                if (!taken.count(UpperCase(unique)) && given.insert(UpperCase(unique)).second)
                    break;
            }
        }
        // The palette's own name, on a line the reader skips: nothing of the
        // palette is lost.
        if (!e.source.empty())
            body += "  ; " + e.source + "\r\n";
        char literal[16];
        std::snprintf(literal, sizeof literal, "$00%02X%02X%02X", e.b, e.g, e.r);
        body += "  COLOR \"" + unique + "\" \"" + literal + "\"\r\n";
    }
    std::string name = options.section.empty() ? read.name : options.section;
    if (name.empty())
        name = options.fallback;
    return "BEGIN_SECTION \"" + ScriptText(name) + "\"\r\n" + body + "END_SECTION\r\n";
}

std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback) {
    return ImportPalette(bytes, {section, fallback, "gpl", true});
}

} // namespace ccp
