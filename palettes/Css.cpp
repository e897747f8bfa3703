// CSS custom properties, SCSS and LESS variables: read from a style sheet,
// written as one :root rule of custom properties.
#include "base/Text.h"
#include "base/TextTable.h"
#include "palettes/Identifiers.h"
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ccp {

namespace {

// CSS's named colours, sorted by name for a binary search.
constexpr struct Named {
    const char* name;
    std::uint32_t rgb;
} NamedColours[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// A number of a colour function: a plain number, a percentage (`percent`
// told so), or an angle in deg or turn; "none" is 0. False for anything else.
bool Number(std::string_view word, double& v, bool& percent, bool angle) {
    percent = false;
    if (word == "none") {
        v = 0;
        return true;
    }
    double scale = 1;
    if (!word.empty() && word.back() == '%') {
        percent = true;
        word.remove_suffix(1);
    } else if (angle && word.size() > 3 && word.substr(word.size() - 3) == "deg") {
        word.remove_suffix(3);
    } else if (angle && word.size() > 4 && word.substr(word.size() - 4) == "turn") {
        word.remove_suffix(4);
        scale = 360;
    }
    if (!word.empty() && word[0] == '+')
        word.remove_prefix(1);
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(v))
        return false;
    v *= scale;
    return true;
}

} // namespace

bool ReadCssColour(std::string_view value, PaletteColour& c) {
    value = TrimmedView(value);
    if (value.size() > 200) // no colour is written so long
        return false;
    std::string text(value);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; });
    if (!text.empty() && text[0] == '#') {
        const std::string_view digits = std::string_view(text).substr(1);
        const std::size_t n = digits.size();
        if (n != 3 && n != 4 && n != 6 && n != 8)
            return false;
        const std::size_t each = n <= 4 ? 1 : 2;
        int v[4] = {0, 0, 0, 255};
        if (!HexBytes(digits, v, n / each, each))
            return false;
        c.r = v[0], c.g = v[1], c.b = v[2];
        c.alpha = v[3] / 255.0;
        c.given.clear();
        return true;
    }
    const auto open = text.find('(');
    if (open == std::string::npos) {
        const auto* end = std::end(NamedColours);
        const auto* found = std::lower_bound(
            std::begin(NamedColours), end, text, [](const Named& n, const auto& t) {
                return std::string_view(n.name) < std::string_view(t);
            });
        if (found == end || found->name != text)
            return false;
        c.r = static_cast<int>(found->rgb >> 16), c.g = static_cast<int>(found->rgb >> 8 & 0xFF),
        c.b = static_cast<int>(found->rgb & 0xFF);
        c.alpha = 1;
        c.given.clear();
        return true;
    }
    const std::string function = text.substr(0, open);
    const bool rgb = function == "rgb" || function == "rgba";
    if ((!rgb && function != "hsl" && function != "hsla") || text.back() != ')')
        return false;
    // The arguments, split at commas, blanks and the "/" before the alpha.
    std::vector<std::string_view> words;
    const std::string_view inside = std::string_view(text).substr(open + 1, text.size() - open - 2);
    for (std::size_t at = 0; at < inside.size();) {
        if (IsBlank(inside[at]) || inside[at] == ',' || inside[at] == '/') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < inside.size() && !IsBlank(inside[end]) && inside[end] != ',' &&
               inside[end] != '/')
            ++end;
        words.push_back(inside.substr(at, end - at));
        if (words.size() > 4)
            return false;
        at = end;
    }
    if (words.size() < 3)
        return false;
    double v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < words.size(); ++i) {
        bool percent;
        if (!Number(words[i], v[i], percent, !rgb && i == 0))
            return false;
        if (i == 3)
            v[i] = percent ? v[i] / 100 : v[i];
        else if (rgb)
            v[i] = percent ? v[i] / 100 : v[i] / 255;
        else if (i > 0)
            v[i] = v[i] / 100; // saturation and lightness: percentages, with or without "%"
    }
    Rgb converted{};
    if (rgb) {
        converted = {FromGray(v[0]).r, FromGray(v[1]).r, FromGray(v[2]).r};
        const bool exact = std::all_of(v, v + 3, [](double u) {
            return u >= 0 && u <= 1 && std::abs(u * 255 - std::round(u * 255)) < 1e-9;
        });
        c.given = exact ? std::string() : std::string(value);
    } else {
        converted = FromHsl(v[0], v[1], v[2]);
        c.given = std::string(value);
    }
    c.r = converted.r, c.g = converted.g, c.b = converted.b;
    c.alpha = std::clamp(v[3], 0.0, 1.0);
    return true;
}

namespace {

[[noreturn]] void Fail(std::size_t line, const std::string& why) {
    throw PaletteError(line, why);
}

// A variable's name from its first character past "--", "$" or "@", up to
// the ":" that ends it, CSS escapes undone ("\31 " is "1", "\ " a blank);
// `at` left on the ":". Empty when no name and ":" follow.
std::string VariableName(std::string_view s, std::size_t& at) {
    std::string name;
    while (at < s.size()) {
        const char ch = s[at];
        if (ch == '\\' && at + 1 < s.size()) {
            ++at;
            char32_t code = 0;
            std::size_t digits = 0;
            while (digits < 6 && at < s.size() && HexDigit(s[at]) >= 0)
                code = code * 16 + static_cast<char32_t>(HexDigit(s[at++])), ++digits;
            if (digits) {
                if (at < s.size() && IsBlank(s[at]))
                    ++at;
                AppendUtf8(name, code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)
                                     ? 0xFFFD
                                     : code);
            } else {
                name += s[at++];
            }
            continue;
        }
        const auto u = static_cast<unsigned char>(ch);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            ch == '-' || ch == '_' || u >= 0x80) {
            name += ch;
            ++at;
            continue;
        }
        break;
    }
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    if (at == s.size() || s[at] != ':')
        return {};
    return name;
}

// Whether a comment names what the variable's name spells: the same letters
// and digits, in any case, whatever stands between them ("Butter 1" and
// "butter-1"), letters past ASCII kept ("caf\u00e9-x"), left out ("caf-x")
// or without their accents ("cafe-x") for "Caf\u00e9 \\x". Any other comment
// after a declaration ("deprecated, use --x") is no name.
bool SameWords(std::string_view comment, std::string_view name) {
    const auto words = [](std::string_view s, bool ascii) {
        std::string out;
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (!ascii && u >= 0x80))
                out += c;
            else if (u >= 'A' && u <= 'Z')
                out += static_cast<char>(u + 32);
        }
        return out;
    };
    const std::string all = words(comment, false), ascii = words(comment, true);
    if (!all.empty() && all == words(name, false))
        return true;
    if (ascii.empty())
        return false;
    return ascii == words(name, true) ||
           words(PascalIdentifier(comment), true) == words(PascalIdentifier(name), true);
}

std::size_t SkipComment(std::string_view s, std::size_t at, std::size_t& line) {
    const auto end = s.find("*/", at + 2);
    if (end == std::string_view::npos)
        Fail(line, "a comment (/*) does not end");
    line += static_cast<std::size_t>(std::count(s.begin() + at, s.begin() + end, '\n'));
    return end + 2;
}

} // namespace

// Whether a variable is declared ("--x:", "$x:" or "@x:") at the start of
// a line, or after a "{" or ";". Once over the text: a name is read only
// where a declaration could start, and ends at the first other character.
const char* DetectCss(std::string_view bytes) {
    bool start = true;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c == '\n' || c == '{' || c == ';') {
            start = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        if (start) {
            std::size_t from = bytes.compare(at, 2, "--") == 0 ? at + 2
                               : (c == '$' || c == '@')        ? at + 1
                                                               : 0;
            if (from && from < bytes.size()) {
                if (!VariableName(bytes, from).empty())
                    return "css";
                // Go on after the name: a "{" or ";" escaped inside it starts
                // nothing, and reading the name again from there would make
                // the pass quadratic.
                at = std::max(at, from - 1);
            }
        }
        start = false;
    }
    return nullptr;
}

namespace {

// CSS custom properties (--x), SCSS ($x) and LESS (@x) variables whose value
// is a colour; other variables and rules are passed over. Variables inside
// a rule other than :root belong to a group named by its selectors. A value
// that names an earlier colour variable (var(--x), $x, @x), or one of an
// SCSS map (map-get) or a LESS list (extract), is that colour. An SCSS map
// of colours, and a LESS detached ruleset, is a group of its own, named
// after the variable ("palette.latte" for a map inside a map). A comment
// after the declaration on its line is the colour's name: the form this
// tool's own CSS gives a designer's name that is no identifier.
class CssReader {
  public:
    explicit CssReader(std::string_view text) : s(text) {}

    Palette Read() {
        if (s.substr(0, 3) == "\xEF\xBB\xBF")
            s.remove_prefix(3);
        std::size_t line = 1;
        std::size_t at = 0;
        // A comment of one line before anything else, then ":root {": the
        // palette's name, as this tool writes it ("*/" written "* /").
        std::string leading;
        bool started = false;
        while (at < s.size()) {
            const char ch = s[at];
            if (ch == '\n') {
                ++line, ++at;
            } else if (IsBlank(ch) || ch == ';') {
                ++at;
            } else if (s.compare(at, 2, "/*") == 0) {
                const std::size_t from = at;
                at = SkipComment(s, at, line);
                const std::string_view comment = s.substr(from + 2, at - from - 4);
                if (!started && leading.empty() && comment.find('\n') == std::string_view::npos) {
                    const std::string_view name = TrimmedView(comment);
                    for (std::size_t k = 0; k < name.size(); ++k)
                        if (!(name[k] == ' ' && k > 0 && name[k - 1] == '*' &&
                              k + 1 < name.size() && name[k + 1] == '/'))
                            leading += name[k];
                }
            } else if (s.compare(at, 2, "//") == 0) { // SCSS's and LESS's line comments
                at = std::min(s.find('\n', at), s.size());
            } else if (ch == '}') {
                if (!selectors_.empty()) {
                    selectors_.pop_back();
                    named_ = std::min(named_, selectors_.size());
                }
                ++at;
            } else {
                // One statement: up to a ";", "{" or "}" outside brackets and quotes.
                const std::size_t startLine = line;
                int depth = 0;
                std::string text; // the statement without its comments
                for (; at < s.size(); ++at) {
                    const char c = s[at];
                    if (c == '\n')
                        ++line;
                    if (c == '/' && s.compare(at, 2, "/*") == 0) {
                        at = SkipComment(s, at, line) - 1;
                        text += ' ';
                        continue;
                    }
                    if (c == '"' || c == '\'') {
                        const auto close = s.find(c, at + 1);
                        if (close == std::string_view::npos)
                            Fail(line, "a string does not end");
                        line += static_cast<std::size_t>(
                            std::count(s.begin() + at, s.begin() + close, '\n'));
                        text.append(s.substr(at, close + 1 - at));
                        at = close;
                        continue;
                    }
                    if (c == '\\' && at + 1 < s.size()) {
                        text += c;
                        text += s[++at];
                        continue;
                    }
                    if (c == '(' || c == '[')
                        ++depth;
                    else if ((c == ')' || c == ']') && depth > 0)
                        --depth;
                    else if (depth == 0 && (c == ';' || c == '{' || c == '}'))
                        break;
                    text += c;
                }
                if (at < s.size() && s[at] == '{') {
                    std::string selector = Trimmed(text);
                    if (!started && selector == ":root" && IsUtf8(leading))
                        palette_.name = leading;
                    started = true;
                    // A LESS detached ruleset ("@name: {") holds colours as "key: value".
                    const bool map =
                        selector.size() > 2 && selector[0] == '@' && selector.back() == ':';
                    if (map)
                        selector =
                            Trimmed(std::string_view(selector).substr(1, selector.size() - 2));
                    else if (selector == ":root" || selector == "html")
                        selector.clear();
                    selectors_.push_back({Cut(selector), map, {}, false});
                    if (selectors_.size() > 256)
                        Fail(line, "rules nested more than 256 deep");
                    ++at;
                    continue;
                }
                started = true;
                const bool ended = at < s.size() && s[at] == ';';
                if (ended)
                    ++at;
                const std::string_view t = TrimmedView(text);
                std::size_t from =
                    t.substr(0, 2) == "--" ? 2 : (!t.empty() && (t[0] == '$' || t[0] == '@'));
                // Inside a LESS detached ruleset, a plain "name: value" is one of its colours.
                if (!from && (selectors_.empty() || !selectors_.back().map))
                    continue;
                if (from >= t.size())
                    continue;
                std::size_t colon = from;
                const std::string name = VariableName(t, colon);
                if (name.empty())
                    continue;
                std::string_view value = TrimmedView(t.substr(colon + 1));
                for (const std::string_view flag : {"!default", "!important", "!global"})
                    if (value.size() >= flag.size() &&
                        UpperCase(value.substr(value.size() - flag.size())) == UpperCase(flag))
                        value = TrimmedView(value.substr(0, value.size() - flag.size()));
                const std::string variable = std::string(t.substr(0, from)) + name;
                if (!value.empty() && value[0] == '(' && value.back() == ')') {
                    // An SCSS map: a group of its own, named after the variable.
                    ReadMap(value, variable, GroupName(name), 0, startLine);
                    continue;
                }
                PaletteColour c;
                if (!ReadCssColour(value, c) && !Lookup(value, c)) {
                    Remember(variable, value); // maybe a LESS list, for extract()
                    continue;                  // a variable that holds no colour
                }
                read_.insert_or_assign(variable, c);
                c.name = name;
                // The designer's name, in a comment after the declaration on its line.
                std::size_t after = at;
                while (after < s.size() && (s[after] == ' ' || s[after] == '\t'))
                    ++after;
                if (ended && s.compare(after, 2, "/*") == 0) {
                    const auto end = s.find("*/", after + 2);
                    const std::string_view comment = end == std::string_view::npos
                                                         ? std::string_view()
                                                         : s.substr(after + 2, end - after - 2);
                    if (end != std::string_view::npos &&
                        comment.find('\n') == std::string_view::npos && SameWords(comment, name)) {
                        c.name = Trimmed(comment);
                        at = end + 2;
                    }
                }
                Add(GroupName(std::string()), std::move(c), startLine);
            }
        }
        if (entries_ == 0)
            throw PaletteError(0, "no variable holds a colour (#rrggbb, rgb(), "
                                  "hsl() or a colour's name)");
        return std::move(palette_);
    }

  private:
    struct Rule {
        std::string name; // its first 256 bytes; empty for :root
        bool map = false; // a LESS detached ruleset
        // The group this rule and those around it make, once asked for, and
        // whether the last rule of it with a name is a ruleset.
        std::string group;
        bool lastMap = false;
    };

    // At most 256 bytes of a name, cut between characters: a group's name
    // is made of them.
    static std::string Cut(std::string_view name) {
        if (name.size() <= 256)
            return std::string(name);
        std::size_t end = 256;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        return std::string(name.substr(0, end));
    }

    // The group the rules we are inside make, and `extra` after them: a
    // ruleset's or map's names joined by ".", selectors by a blank, the whole
    // cut past 1,024 bytes. Each rule's group is made once, from the one
    // around it, when a colour first asks for it: a colour costs no more
    // than the names of the rules it opens.
    std::string GroupName(const std::string& extra) {
        for (; named_ < selectors_.size(); ++named_) {
            Rule& rule = selectors_[named_];
            const Rule* outer = named_ ? &selectors_[named_ - 1] : nullptr;
            rule.group = outer ? outer->group : std::string();
            rule.lastMap = outer && outer->lastMap;
            if (rule.name.empty() || rule.group.size() >= 1024)
                continue;
            if (!rule.group.empty())
                rule.group += rule.lastMap && rule.map ? "." : " ";
            rule.group += rule.name;
            rule.lastMap = rule.map;
        }
        std::string name = selectors_.empty() ? std::string() : selectors_.back().group;
        if (!extra.empty())
            name.append(name.empty() ? "" : ".").append(Cut(extra));
        return name;
    }

    void Add(const std::string& group, PaletteColour c, std::size_t line) {
        if (!IsUtf8(c.name))
            Fail(line, "a colour's name is not valid UTF-8");
        std::size_t index = 0;
        if (!group.empty()) {
            const auto [it, fresh] = groups_.try_emplace(group, palette_.groups.size());
            if (fresh) {
                CountEntry(entries_, line);
                palette_.groups.push_back({group, {}});
            }
            index = it->second;
        }
        CountEntry(entries_, line);
        palette_.groups[index].colours.push_back(std::move(c));
    }

    // The parts of a bracket's inside split at its commas outside brackets
    // and quotes.
    static std::vector<std::string_view> Split(std::string_view inside) {
        std::vector<std::string_view> parts;
        int depth = 0;
        char quote = 0;
        std::size_t from = 0;
        for (std::size_t i = 0; i < inside.size(); ++i) {
            const char c = inside[i];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == ',' && depth == 0) {
                parts.push_back(TrimmedView(inside.substr(from, i - from)));
                from = i + 1;
            }
        }
        const auto last = TrimmedView(inside.substr(from));
        if (!last.empty())
            parts.push_back(last);
        return parts;
    }

    static std::string Unquoted(std::string_view key) {
        key = TrimmedView(key);
        if (key.size() >= 2 && (key[0] == '"' || key[0] == '\'') && key.back() == key[0])
            key = key.substr(1, key.size() - 2);
        return std::string(key);
    }

    // An SCSS map, "(key: value, ...)": its colours into `group`, each kept
    // for map-get() under the variable and its keys; a map inside it a
    // group of its own. Each level reads its own text once, and there are
    // at most MostMapDepth of them.
    void ReadMap(std::string_view value, const std::string& variable, const std::string& group,
                 std::size_t depth, std::size_t line) {
        constexpr std::size_t MostMapDepth = 16;
        if (depth >= MostMapDepth)
            Fail(line, "SCSS maps nested more than " + std::to_string(MostMapDepth) + " deep");
        for (const std::string_view part : Split(value.substr(1, value.size() - 2))) {
            std::size_t colon = std::string_view::npos;
            char quote = 0;
            for (std::size_t i = 0; i < part.size() && colon == std::string_view::npos; ++i) {
                if (quote)
                    quote = part[i] == quote ? 0 : quote;
                else if (part[i] == '"' || part[i] == '\'')
                    quote = part[i];
                else if (part[i] == ':')
                    colon = i;
            }
            if (colon == std::string_view::npos)
                continue; // a list, not a map
            const std::string key = Unquoted(part.substr(0, colon));
            const std::string_view v = TrimmedView(part.substr(colon + 1));
            const std::string path = variable + '\x1F' + key;
            if (!v.empty() && v[0] == '(' && v.back() == ')') {
                ReadMap(v, path, group + "." + key, depth + 1, line);
                continue;
            }
            PaletteColour c;
            if (!ReadCssColour(v, c) && !Lookup(v, c))
                continue;
            read_.insert_or_assign(path, c);
            c.name = key;
            Add(group, std::move(c), line);
        }
    }

    // A LESS list of colours, read once for every extract() of it.
    void Remember(const std::string& variable, std::string_view value) {
        if (variable[0] != '@' || value.find(',') == std::string_view::npos)
            return;
        std::vector<std::optional<PaletteColour>> items;
        for (const std::string_view item : Split(value)) {
            PaletteColour c;
            items.push_back(ReadCssColour(item, c) ? std::optional(c) : std::nullopt);
        }
        lists_.insert_or_assign(variable, std::move(items));
    }

    // The colour a value names: var(--x), $x, @x, map-get($map, key...) or
    // extract(@list, n).
    bool Lookup(std::string_view value, PaletteColour& c) const {
        std::string key;
        const auto call = [&](std::string_view name) {
            return value.size() > name.size() + 1 && value.substr(0, name.size()) == name &&
                   value[name.size()] == '(' && value.back() == ')';
        };
        if (call("var")) {
            key = Trimmed(value.substr(4, value.size() - 5));
        } else if (call("map-get")) {
            const auto args = Split(value.substr(8, value.size() - 9));
            if (args.empty())
                return false;
            key = std::string(args[0]);
            for (std::size_t i = 1; i < args.size(); ++i)
                key += '\x1F' + Unquoted(args[i]);
        } else if (call("extract")) {
            const auto args = Split(value.substr(8, value.size() - 9));
            if (args.size() != 2)
                return false;
            const auto list = lists_.find(std::string(args[0]));
            std::size_t n = 0;
            const auto r = std::from_chars(args[1].data(), args[1].data() + args[1].size(), n);
            if (list == lists_.end() || r.ec != std::errc() || n == 0)
                return false;
            if (n > list->second.size() || !list->second[n - 1])
                return false;
            c = *list->second[n - 1];
            return true;
        } else {
            key = std::string(value);
        }
        const auto found = read_.find(key);
        if (found == read_.end())
            return false;
        c = found->second;
        return true;
    }

    std::string_view s;
    Palette palette_;
    std::vector<Rule> selectors_; // the rules we are inside, outermost first
    TextMap<std::size_t> groups_; // group name to its place in palette_.groups
    TextMap<PaletteColour> read_; // every colour variable read, by its name as written
    TextMap<std::vector<std::optional<PaletteColour>>> lists_; // LESS lists, for extract()
    std::size_t named_ = 0;                                    // the rules whose group is made
    std::size_t entries_ = 0;
};

} // namespace

Palette ReadCssFiles(const std::vector<std::string_view>& texts) {
    std::string joined;
    std::vector<std::size_t> firstLines; // of each file in `joined`
    std::size_t lines = 1;
    for (std::string_view text : texts) {
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        firstLines.push_back(lines);
        joined.append(text).append("\n");
        lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    }
    try {
        return ReadCss(joined);
    } catch (PaletteError& e) {
        if (e.line) {
            const auto it = std::upper_bound(firstLines.begin(), firstLines.end(), e.line);
            e.file = static_cast<std::size_t>(it - firstLines.begin()) - 1;
            e.line -= firstLines[e.file] - 1;
        }
        throw;
    }
}

Palette ReadCss(std::string_view bytes) {
    Palette palette = CssReader(bytes).Read();
    palette.format = "css";
    return palette;
}

namespace {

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

} // namespace

std::string WriteCss(const PaletteOut& out) {
    const auto lineText = [&](std::string_view text) {
        bool changed = false;
        std::string line = LineText(text, true, changed);
        if (changed)
            out.report(line + ": control characters written as blanks");
        return line;
    };
    const Alphas alphas(out);
    std::string text = "/* " + lineText(AsUtf8(out.section)) + " */\n:root {\n";
    TextSet properties;              // custom properties, once each
    TextMap<std::size_t> nextNumber; // the number a property given again tries next
    for (std::size_t i = 0; i < out.count; ++i) {
        const std::string n = AsUtf8(out.name(i));
        const std::int32_t v = out.value(i);
        if (const std::string what = NoRgbValue(n, v, true); !what.empty()) {
            out.report(what + ", written as a comment");
            text += "  /* " + what + " */\n";
            continue;
        }
        if (out.designerNames) {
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
            text += "  --" + id + ": " + HexColour(v, alphas(i)) + ";";
            if (id != n) {
                bool changed = false;
                text += " /* " + LineText(n, true, changed) + " */";
            }
            text += "\n";
        } else {
            bool lost = false;
            text += "  " + CssName(n, lost) + ": " + HexColour(v, alphas(i)) + ";\n";
            if (lost)
                out.report(LineText(n, true, lost) +
                           ": a NUL in a name reads back as U+FFFD in CSS");
        }
    }
    return text + "}\n";
}

} // namespace ccp
