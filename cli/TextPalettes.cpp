#include "cli/Palette.h"

#include <algorithm>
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
const char* const NotAColourWithAlpha =
    "not a colour: four numbers from 0 to 255 (RGBA) and a name are expected";

// The palette's lines one at a time, each without its blanks at either end,
// a UTF-8 byte-order mark taken off: views into the bytes, so that a file of
// millions of empty lines costs nothing but the walk.
class Lines {
  public:
    explicit Lines(std::string_view bytes) : rest_(bytes) {
        if (rest_.substr(0, 3) == "\xEF\xBB\xBF")
            rest_.remove_prefix(3);
    }

    // The next line and its number (from 1); false after the last.
    bool Next(std::string_view& line, std::size_t& number) {
        if (rest_.empty())
            return false;
        const auto end = rest_.find('\n');
        line = TrimmedView(rest_.substr(0, end));
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        number = ++number_;
        return true;
    }

  private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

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
        if (t.empty() || t[0] == '#' || StartsWith(t, "Columns:"))
            continue;
        if (StartsWith(t, "Name:")) {
            if (read.name.empty())
                read.name = Trimmed(t.substr(5));
            continue;
        }
        if (StartsWith(t, "Channels:")) {
            const std::string_view channels = TrimmedView(t.substr(9));
            if (channels != "RGB" && channels != "RGBA")
                Fail(n, "a GIMP palette's channels are RGB or RGBA, not \"" +
                            std::string(channels) + "\"");
            alpha = channels == "RGBA";
            continue;
        }
        Entry e;
        std::string_view rest = t;
        int a = 255;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b) ||
            (alpha && !ReadComponent(rest, a)))
            Fail(n, alpha ? NotAColourWithAlpha : NotAColour);
        e.name = Trimmed(rest);
        if (e.name == "Untitled")
            e.name.clear();
        if (a != 255)
            e.given = "alpha " + std::to_string(a);
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

// X11's rgb.txt: "R G B name", "!" starting a comment.
Palette ReadRgbTxt(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == '!')
            continue;
        Entry e;
        std::string_view rest = t;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b) ||
            Trimmed(rest).empty())
            Fail(n, NotAColour);
        e.name = Trimmed(rest);
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

// Whether a line of a hex list is a comment: "//", or "#" and a word that
// cannot be meant for a colour ("# Reds", "#", "#---", "#Accents"): one with
// no decimal digit and some letter past F. A word with a digit, or of hex
// digits alone, is a colour, so a mistyped one ("#12345", "#0000FG",
// "#ffffff,White") is an error rather than a colour quietly lost.
bool IsHexComment(std::string_view t) {
    if (StartsWith(t, "//"))
        return true;
    if (t.empty() || t[0] != '#')
        return false;
    const std::string_view word = t.substr(1, t.find_first_of(" \t,;", 1) - 1);
    bool digit = false, allHex = true;
    for (char c : word) {
        digit = digit || (c >= '0' && c <= '9');
        allHex = allHex && HexDigit(c) >= 0;
    }
    return word.empty() || (!digit && !allHex);
}

// "#rrggbb", "#rgb", "#rrggbbaa" or "#rgba" (the alpha kept as given, unless
// opaque) and an optional name; "rrggbb" without its "#" too.
bool ReadHexLine(std::string_view t, Entry& e) {
    const bool hash = !t.empty() && t[0] == '#';
    if (hash)
        t.remove_prefix(1);
    const std::size_t size = std::min(t.find_first_of(" \t"), t.size());
    if (size != 6 && !(hash && (size == 3 || size == 4 || size == 8)))
        return false;
    const std::size_t each = size <= 4 ? 1 : 2;
    int v[4] = {0, 0, 0, 255};
    if (!HexBytes(t, v, size / each, each))
        return false;
    e.r = v[0];
    e.g = v[1];
    e.b = v[2];
    if (v[3] != 255)
        e.given = std::string(1, '#').append(t.substr(0, size));
    e.name = Trimmed(t.substr(size));
    return true;
}

Palette ReadHexList(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || IsHexComment(t))
            continue;
        Entry e;
        if (!ReadHexLine(t, e))
            Fail(n, "not a colour: #rrggbb and a name are expected");
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

// Paint.NET's palette: a line of eight hex digits, AARRGGBB, for each colour;
// ";" starts a comment. Colours have no names.
bool IsPaintNetLine(std::string_view t) {
    int v[4];
    return t.size() == 8 && HexBytes(t, v, 4, 2);
}

Palette ReadPaintNet(std::string_view bytes) {
    Lines lines(bytes);
    Palette read;
    std::size_t entries = 0;
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == ';')
            continue;
        int v[4];
        if (t.size() != 8 || !HexBytes(t, v, 4, 2))
            Fail(n, "not a colour of a Paint.NET palette: AARRGGBB (eight hex digits) is "
                    "expected");
        Entry e;
        e.r = v[1], e.g = v[2], e.b = v[3];
        if (v[0] != 255)
            e.given = std::string(t);
        CountEntry(entries, n);
        read.groups[0].colours.push_back(std::move(e));
    }
    return read;
}

} // namespace

// Which of the text formats the text is, by its first line that is not empty
// or a comment: the GIMP header, a Paint.NET colour (AARRGGBB), a hex colour,
// or three numbers; else "css" when a line declares a variable; empty for none
// of them.
std::string DetectTextPalette(std::string_view bytes) {
    Lines lines(bytes);
    std::string_view t;
    for (std::size_t n = 0; lines.Next(t, n);) {
        if (t.empty() || t[0] == '!' || t[0] == ';' || IsHexComment(t))
            continue;
        if (t == "GIMP Palette")
            return "gpl";
        if (IsPaintNetLine(t))
            return "paintnet";
        Entry e;
        if (t[0] == '#' || ReadHexLine(t, e))
            return "hex"; // a "#" colour, well made or not: its line says what is wrong
        std::string_view rest = t;
        if (ReadComponent(rest, e.r))
            return "rgb";
        break;
    }
    return LooksLikeCss(bytes) ? "css" : "";
}

Palette ReadTextPalette(std::string_view bytes, const std::string& format) {
    if (format == "gpl")
        return ReadGimp(bytes);
    if (format == "rgb")
        return ReadRgbTxt(bytes);
    if (format == "paintnet")
        return ReadPaintNet(bytes);
    return ReadHexList(bytes);
}

} // namespace ccp
