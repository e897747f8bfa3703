#include "cli/Palette.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

namespace {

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

using Entry = PaletteColour;

[[noreturn]] void Fail(std::size_t line, const std::string& why) {
    throw PaletteError(line, why);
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

Palette ReadGimp(const std::vector<std::string>& lines) {
    if (lines.empty() || lines[0] != "GIMP Palette")
        Fail(1, "a GIMP palette starts with the line \"GIMP Palette\"");
    Palette read;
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
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

// X11's rgb.txt: "R G B name", "!" starting a comment.
Palette ReadRgbTxt(const std::vector<std::string>& lines) {
    Palette read;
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
        read.groups[0].colours.push_back(std::move(e));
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

Palette ReadHexList(const std::vector<std::string>& lines) {
    Palette read;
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
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

} // namespace

// Which of the text formats the text is, by its first line that is not empty:
// the GIMP header, a hex colour, or three numbers; empty for none of them.
std::string DetectTextPalette(std::string_view bytes) {
    const std::vector<std::string> lines = Lines(bytes);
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
    return {};
}

Palette ReadTextPalette(std::string_view bytes, const std::string& format) {
    const std::vector<std::string> lines = Lines(bytes);
    if (format == "gpl")
        return ReadGimp(lines);
    if (format == "rgb")
        return ReadRgbTxt(lines);
    return ReadHexList(lines);
}

} // namespace ccp
