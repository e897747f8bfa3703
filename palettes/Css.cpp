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
// told so), or an angle in deg, grad, rad or turn; "none" is 0. False for anything else.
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
    } else if (angle && word.size() > 4 && word.substr(word.size() - 4) == "grad") {
        word.remove_suffix(4);
        scale = 0.9;
    } else if (angle && word.size() > 3 && word.substr(word.size() - 3) == "rad") {
        word.remove_suffix(3);
        scale = 180 / 3.14159265358979323846;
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
    // A property this tool numbered apart ("black-2", a second "Black")
    // names its colour by the comment too.
    if (const auto dash = name.rfind('-');
        dash != std::string_view::npos && dash + 1 < name.size() &&
        name.find_first_not_of("0123456789", dash + 1) == std::string_view::npos &&
        SameWords(comment, name.substr(0, dash)))
        return true;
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
// a rule other than :root belong to a group named by its selectors. Every
// declaration is read first and settled after, each by its own language's
// rules: a custom property's var() by the properties of its selector's
// rules, then the page's, in any order, with its fallback when there is
// none; an SCSS variable by the innermost block that declared it before, in
// order (a block's own is local unless !global); a LESS variable lazily, by
// the last declaration of the innermost block that has one. A value that
// names a colour variable, an SCSS map's entry (map-get) or a LESS list's
// item (extract) is that colour; one that mixes, lightens, darkens or fades
// a colour as Sass, LESS and CSS define it is the colour made; one computed
// by any other function is left out, and said. An SCSS map of colours, and
// a LESS detached ruleset, is a group of its own, named after the variable
// ("palette.latte" for a map inside a map). A comment after the declaration
// on its line is the colour's name: the form this tool's own CSS gives a
// designer's name that is no identifier.
class CssReader {
  public:
    explicit CssReader(std::string_view text) : s(text) {}

    Palette Read() {
        if (s.substr(0, 3) == "\xEF\xBB\xBF")
            s.remove_prefix(3);
        // Room for a declaration at each ";", up to the palette's bound:
        // the lists grow once, not by doubling.
        const auto room = std::min<std::size_t>(
            static_cast<std::size_t>(std::count(s.begin(), s.end(), ';')) + 1, MostEntries + 1);
        decls_.reserve(room);
        results_.reserve(room);
        state_.reserve(room);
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
                    const bool root = selector.empty() && !map;
                    const std::size_t parent = selectors_.empty() ? 0 : selectors_.back().scope;
                    // Custom properties cascade by selector: rules of one
                    // selector are one scope, :root's the page's.
                    const std::size_t css =
                        root
                            ? 0
                            : cssScopes_.try_emplace(selector, cssScopes_.size() + 1).first->second;
                    scopes_.push_back({parent, css});
                    selectors_.push_back({Cut(selector), map, {}, false, scopes_.size() - 1});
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
                bool global = false;
                for (const std::string_view flag : {"!default", "!important", "!global"})
                    if (value.size() >= flag.size() &&
                        UpperCase(value.substr(value.size() - flag.size())) == UpperCase(flag)) {
                        global = global || flag == "!global";
                        value = TrimmedView(value.substr(0, value.size() - flag.size()));
                    }
                const std::string variable = std::string(t.substr(0, from)) + name;
                Decl d;
                d.variable = variable;
                d.name = name;
                d.value = std::string(value);
                d.scope = global || selectors_.empty() ? 0 : selectors_.back().scope;
                d.line = startLine;
                if (IsMap(value)) {
                    // An SCSS map: a group of its own, named after the variable.
                    ReadMap(value, d, GroupName(name), 0);
                    continue;
                }
                d.group = GroupOf(GroupName(std::string()));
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
                        d.name = Trimmed(comment);
                        at = end + 2;
                    }
                }
                Declare(std::move(d), true);
            }
        }
        Settle();
        if (std::all_of(palette_.groups.begin(), palette_.groups.end(),
                        [](const PaletteGroup& g) { return g.colours.empty(); }))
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
        std::size_t scope = 0; // in scopes_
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
        // The colour's declaration is counted already.
        palette_.groups[index].colours.push_back(std::move(c));
    }

    // The parts of a bracket's inside split at its commas outside brackets
    // and quotes.
    // At most `most` parts: the last holds the rest, so that a value of
    // millions of commas costs no more than the parts it is asked for.
    static std::vector<std::string_view> Split(std::string_view inside,
                                               std::size_t most = MostEntries + 1) {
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
                if (parts.size() + 1 == most)
                    break;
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

    // A variable's declaration, read first and settled once all are read:
    // a value may name a variable declared after it (CSS, LESS).
    struct Decl {
        std::string variable; // as written, with its "--", "$" or "@"; a map's
                              // entries are the map's and their keys, \x1F apart
        std::string name;     // the colour's, when it is one
        std::string value;
        std::size_t group = 0; // in groupNames_
        std::size_t scope = 0;
        std::size_t line = 0;
        bool colour = false; // a colour of the palette, not a map's inner name
    };
    struct Scope {
        std::size_t parent = 0;
        std::size_t css = 0; // the scope custom properties of its selector share
    };
    // What a value comes to.
    enum class Got { Colour, NotColour, Missing, Unknown, Built, Need };
    struct Result {
        Got got = Got::NotColour;
        PaletteColour colour;
        std::string why;      // Missing: the variable; Unknown: the function
        std::size_t need = 0; // Need: the declaration to settle first
    };

    // "(key: value, ...)": a ":" right inside the brackets.
    static bool IsMap(std::string_view value) {
        if (value.size() < 2 || value[0] != '(' || value.back() != ')')
            return false;
        return TopColon(value.substr(1, value.size() - 2)) != std::string_view::npos;
    }

    // The ":" of a "key: value" outside quotes and brackets.
    static std::size_t TopColon(std::string_view part) {
        char quote = 0;
        int depth = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (quote)
                quote = part[i] == quote ? 0 : quote;
            else if (part[i] == '"' || part[i] == '\'')
                quote = part[i];
            else if (part[i] == '(')
                ++depth;
            else if (part[i] == ')')
                --depth;
            else if (part[i] == ':' && depth == 0)
                return i;
        }
        return std::string_view::npos;
    }

    void Declare(Decl d, bool colour) {
        d.colour = colour;
        const std::size_t index = decls_.size();
        // Each declaration costs its text and a place: counted against the
        // palette's bound, as a colour is, whether it turns out one or not.
        CountEntry(entries_, d.line);
        // A colour as it stands, as most are, is settled now, and its text
        // is not kept: nothing will read it again.
        Result r;
        if (ReadCssColour(d.value, r.colour)) {
            r.got = Got::Colour;
            state_.push_back(Settled);
            std::string().swap(d.value);
        } else {
            state_.push_back(Unsettled);
        }
        results_.push_back(std::move(r));
        last_[Key(Language(d.variable) == '-' ? scopes_[d.scope].css : d.scope, d.variable)] =
            index;
        decls_.push_back(std::move(d));
    }

    // A group's place among the names groups are given, made once; the
    // group of the declaration before, most often, found without a look.
    std::size_t GroupOf(const std::string& name) {
        if (!decls_.empty() && groupNames_[decls_.back().group] == name)
            return decls_.back().group;
        const auto [it, fresh] = groupIndex_.try_emplace(name, groupNames_.size());
        if (fresh)
            groupNames_.push_back(name);
        return it->second;
    }

    static char Language(std::string_view variable) {
        return variable.starts_with("--") ? '-' : variable.empty() ? '@' : variable[0];
    }

    static std::string Key(std::size_t scope, std::string_view variable) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, scope).ptr;
        std::string key;
        key.reserve(static_cast<std::size_t>(end - digits) + 1 + variable.size());
        key.append(digits, end).append(1, '\x1F').append(variable);
        return key;
    }

    // An SCSS map, "(key: value, ...)": its colours into `group`, each also
    // a declaration of the map's variable and its keys, for map-get(); a map
    // inside it a group of its own. Each level reads its own text once, and
    // there are at most MostMapDepth of them.
    void ReadMap(std::string_view value, const Decl& map, const std::string& group,
                 std::size_t depth) {
        constexpr std::size_t MostMapDepth = 16;
        if (depth >= MostMapDepth)
            Fail(map.line, "SCSS maps nested more than " + std::to_string(MostMapDepth) + " deep");
        for (const std::string_view part : Split(value.substr(1, value.size() - 2))) {
            const std::size_t colon = TopColon(part);
            if (colon == std::string_view::npos)
                continue; // a list, not a map
            const std::string key = Unquoted(part.substr(0, colon));
            const std::string_view v = TrimmedView(part.substr(colon + 1));
            Decl entry = map;
            entry.variable = map.variable + '\x1F' + key;
            entry.name = key;
            entry.value = std::string(v);
            entry.group = GroupOf(group);
            if (IsMap(v)) {
                ReadMap(v, entry, group + "." + key, depth + 1);
                continue;
            }
            Declare(std::move(entry), true);
        }
    }

    // The declaration a reference from `from` names, by its language's
    // rules: CSS's custom properties by their selector's rules, then the
    // page's, in any order, the last winning; LESS's variables by the block
    // that declares them, in any order, the last winning (lazily); SCSS's by
    // the innermost block that declared them before the reference, in order.
    // None when no scope around declares it.
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    std::size_t Find(std::string_view variable, std::size_t from) const {
        const char language = Language(variable);
        const Decl& d = decls_[from];
        std::size_t scope = d.scope;
        for (std::size_t depth = 0;; ++depth) {
            const std::size_t key = language == '-' ? scopes_[scope].css : scope;
            // SCSS's: the last declared before the reference, as Settle
            // passes them in order; the others': the last declared.
            const TextMap<std::size_t>& declared = language == '$' ? visible_ : last_;
            if (const auto found = declared.find(Key(key, variable)); found != declared.end())
                return found->second;
            if (scope == 0)
                return None;
            // CSS: a selector's own rules, then the page's.
            scope = language == '-' ? 0 : scopes_[scope].parent;
            (void)depth;
        }
    }

    // A number with "%", as a fraction; false for anything else.
    static bool Fraction(std::string_view text, double& v) {
        text = TrimmedView(text);
        bool percent = false;
        if (!Number(text, v, percent, false))
            return false;
        if (percent)
            v /= 100;
        return true;
    }

    // What `text`, a value of the declaration `from`, comes to. A function
    // it calls is computed when it has one definition: Sass's and LESS's
    // mix(), lighten(), darken(), rgba() and fade() of a colour, and CSS's
    // color-mix() in sRGB. Nesting is bounded, so each value costs its text
    // a bounded number of times.
    Result Eval(std::string_view text, std::size_t from, std::size_t depth) const {
        Result r;
        text = TrimmedView(text);
        if (depth > 32 || text.empty())
            return r;
        if (text.front() == '(' && text.back() == ')' && !IsMap(text))
            return Eval(text.substr(1, text.size() - 2), from, depth + 1);
        if (ReadCssColour(text, r.colour)) {
            r.got = Got::Colour;
            return r;
        }
        const auto reference = [&](std::string_view variable) {
            Result v;
            if (variable.find("#{") != std::string_view::npos) {
                // A name Sass builds as it compiles: no reading can follow it.
                v.got = Got::Built;
                v.why = std::string(variable);
                return v;
            }
            const std::size_t at = Find(variable, from);
            if (at == None) {
                v.got = Got::Missing;
                v.why = std::string(variable);
                return v;
            }
            if (state_[at] == Settled)
                return results_[at];
            if (state_[at] == Settling) { // a cycle: the variable has no value
                v.got = Got::Missing;
                v.why = std::string(variable);
                return v;
            }
            v.got = Got::Need;
            v.need = at;
            return v;
        };
        const bool sigil = text[0] == '$' || text[0] == '@';
        if (sigil && text.find_first_of(" \t(,") == std::string_view::npos)
            return reference(text);
        const auto open = text.find('(');
        if (open == std::string_view::npos || text.back() != ')')
            return r;
        // One call: its bracket closes at the end ("var(--w) solid var(--c)"
        // is a shorthand, not a colour).
        int nesting = 0;
        for (std::size_t i = open; i + 1 < text.size(); ++i) {
            nesting += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (nesting == 0)
                return r;
        }
        const std::string function = Lower(TrimmedView(text.substr(0, open)));
        // No function read here takes more than three arguments.
        const std::vector<std::string_view> args =
            Split(text.substr(open + 1, text.size() - open - 2), 4);
        // A colour argument: settled, or the declaration to settle first.
        const auto colourOf = [&](std::string_view arg, Result& out) {
            out = Eval(arg, from, depth + 1);
            return out.got == Got::Colour;
        };
        Result a, b;
        if (function == "var" && !args.empty()) {
            Result v = reference(TrimmedView(args[0]));
            if (v.got == Got::Missing && args.size() > 1) {
                // The fallback is all after the first comma.
                const std::size_t comma = text.find(',', open);
                return Eval(text.substr(comma + 1, text.size() - comma - 2), from, depth + 1);
            }
            return v;
        }
        if (function == "map-get" && args.size() >= 2) {
            // A key for each map deep, and maps nest 16 deep at most.
            const auto keys = Split(text.substr(open + 1, text.size() - open - 2), 18);
            std::string key(TrimmedView(keys[0]));
            for (std::size_t i = 1; i < keys.size(); ++i)
                key += '\x1F' + Unquoted(keys[i]);
            return reference(key);
        }
        if (function == "extract" && args.size() == 2) {
            Result list = reference(TrimmedView(args[0]));
            std::size_t n = 0;
            const std::string_view index = TrimmedView(args[1]);
            const auto parsed = std::from_chars(index.data(), index.data() + index.size(), n);
            const std::size_t at = Find(TrimmedView(args[0]), from);
            if (parsed.ec != std::errc() || n == 0 || at == None)
                return list.got == Got::Need ? list : r;
            if (decls_[at].value.empty()) // a colour alone, kept as one: the list's only item
                return n == 1 ? results_[at] : r;
            const auto& items = Items(at);
            if (n > items.size())
                return r;
            return Eval(items[n - 1], at, depth + 1);
        }
        const auto unknown = [&] {
            Result u;
            u.got = Got::Unknown;
            u.why = function;
            return u;
        };
        // What a computed colour's arguments come to, when not colours.
        const auto pending = [&](const Result& x) {
            return x.got == Got::Need || x.got == Got::Missing || x.got == Got::Built ? x
                                                                                      : unknown();
        };
        double amount = 0;
        if ((function == "rgba" || function == "rgb") && args.size() == 2) {
            if (!colourOf(args[0], a))
                return pending(a);
            if (!Fraction(args[1], amount))
                return unknown();
            a.colour.alpha = std::clamp(amount, 0.0, 1.0);
            a.colour.given.clear();
            return a;
        }
        if ((function == "lighten" || function == "darken") && args.size() == 2) {
            if (!colourOf(args[0], a))
                return pending(a);
            if (!Fraction(args[1], amount))
                return unknown();
            a.colour = Lightened(a.colour, function == "lighten" ? amount : -amount);
            return a;
        }
        if (function == "fade" && args.size() == 2) { // LESS: the alpha, as a percentage
            if (!colourOf(args[0], a))
                return pending(a);
            if (!Fraction(args[1], amount))
                return unknown();
            a.colour.alpha = std::clamp(amount, 0.0, 1.0);
            return a;
        }
        if (function == "mix" && (args.size() == 2 || args.size() == 3)) {
            if (!colourOf(args[0], a))
                return pending(a);
            if (!colourOf(args[1], b))
                return pending(b);
            double weight = 0.5;
            if (args.size() == 3 && !Fraction(args[2], weight))
                return unknown();
            a.colour = Mixed(a.colour, b.colour, std::clamp(weight, 0.0, 1.0));
            return a;
        }
        if (function == "color-mix" && args.size() == 3 &&
            Lower(TrimmedView(args[0])) == "in srgb") {
            // Each colour with an optional percentage after it.
            double p[2] = {-1, -1};
            Result c[2];
            for (int k = 0; k < 2; ++k) {
                std::string_view arg = TrimmedView(args[k + 1]);
                const std::size_t blank = arg.find_last_of(" \t");
                if (blank != std::string_view::npos && arg.back() == '%' &&
                    Fraction(arg.substr(blank + 1), p[k]))
                    arg = arg.substr(0, blank);
                if (!colourOf(arg, c[k]))
                    return pending(c[k]);
            }
            if (p[0] < 0 && p[1] < 0)
                p[0] = p[1] = 0.5;
            else if (p[0] < 0)
                p[0] = 1 - p[1];
            else if (p[1] < 0)
                p[1] = 1 - p[0];
            const double sum = p[0] + p[1];
            if (!(sum > 0))
                return unknown();
            c[0].colour = ColourMix(c[0].colour, c[1].colour, p[0] / sum, std::min(sum, 1.0));
            return c[0];
        }
        return unknown();
    }

    // A LESS list's items, split once however often extract() asks, each
    // counted against the palette's bound.
    const std::vector<std::string_view>& Items(std::size_t decl) const {
        if (lists_.size() < decls_.size())
            lists_.resize(decls_.size());
        auto& items = lists_[decl];
        if (!items) {
            items.emplace(Split(decls_[decl].value));
            listed_ += items->size();
            if (listed_ > MostEntries)
                Fail(decls_[decl].line, "lists of more than " + std::to_string(MostEntries) +
                                            " items: not a palette this reads");
        }
        return *items;
    }

    static std::string Lower(std::string_view text) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return out;
    }

    // Sass's mix(): the weight between the two, leaning to the more opaque.
    static PaletteColour Mixed(const PaletteColour& a, const PaletteColour& b, double weight) {
        const double w = weight * 2 - 1;
        const double alphaDistance = a.alpha - b.alpha;
        const double combined =
            w * alphaDistance == -1 ? w : (w + alphaDistance) / (1 + w * alphaDistance);
        const double w1 = (combined + 1) / 2, w2 = 1 - w1;
        PaletteColour m;
        m.r = static_cast<int>(std::lround(a.r * w1 + b.r * w2));
        m.g = static_cast<int>(std::lround(a.g * w1 + b.g * w2));
        m.b = static_cast<int>(std::lround(a.b * w1 + b.b * w2));
        m.alpha = a.alpha * weight + b.alpha * (1 - weight);
        return m;
    }

    // CSS's color-mix() in sRGB: premultiplied by alpha, the alpha scaled
    // when the percentages come short of 100%.
    static PaletteColour ColourMix(const PaletteColour& a, const PaletteColour& b, double p,
                                   double scale) {
        PaletteColour m;
        const double alpha = a.alpha * p + b.alpha * (1 - p);
        const auto channel = [&](int x, int y) {
            if (!(alpha > 0))
                return 0;
            return static_cast<int>(std::lround(
                std::clamp((x * a.alpha * p + y * b.alpha * (1 - p)) / alpha, 0.0, 255.0)));
        };
        m.r = channel(a.r, b.r), m.g = channel(a.g, b.g), m.b = channel(a.b, b.b);
        m.alpha = alpha * scale;
        return m;
    }

    // Sass's and LESS's lighten() and darken(): HSL's lightness moved.
    static PaletteColour Lightened(const PaletteColour& c, double amount) {
        const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        double h = 0, sat = 0;
        const double l = (hi + lo) / 2;
        if (hi != lo) {
            const double d = hi - lo;
            sat = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
            h = hi == r   ? (g - b) / d + (g < b ? 6 : 0)
                : hi == g ? (b - r) / d + 2
                          : (r - g) / d + 4;
            h *= 60;
        }
        const Rgb rgb = FromHsl(h, sat, std::clamp(l + amount, 0.0, 1.0));
        PaletteColour out = c;
        out.r = rgb.r, out.g = rgb.g, out.b = rgb.b;
        out.given.clear();
        return out;
    }

    // Every declaration's value, each settled once: a value that names one
    // not settled yet settles that first, on a stack of our own, so that a
    // chain of any length costs its length and no recursion.
    void Settle() {
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < decls_.size(); ++i) {
            // SCSS's variables are seen in order: each from the next on.
            if (i > 0 && Language(decls_[i - 1].variable) == '$')
                visible_[Key(decls_[i - 1].scope, decls_[i - 1].variable)] = i - 1;
            if (state_[i] == Settled)
                continue;
            stack.push_back(i);
            state_[i] = Settling;
            while (!stack.empty()) {
                const std::size_t top = stack.back();
                Result r = Eval(decls_[top].value, top, 0);
                if (r.got == Got::Need) {
                    state_[r.need] = Settling;
                    stack.push_back(r.need);
                    continue;
                }
                results_[top] = std::move(r);
                state_[top] = Settled;
                stack.pop_back();
            }
        }
        // The colours, in the order they were declared; what came to no
        // colour for want of a function or a variable, said.
        std::size_t computed = 0, missing = 0, built = 0;
        std::string computedNames, missingNames, builtNames;
        const auto note = [](std::size_t& count, std::string& names, const std::string& what) {
            if (++count <= 3)
                names.append(names.empty() ? "" : ", ").append(what);
        };
        for (std::size_t i = 0; i < decls_.size(); ++i) {
            Decl& d = decls_[i];
            Result& r = results_[i];
            if (!d.colour)
                continue;
            if (r.got == Got::Colour) {
                PaletteColour c = std::move(r.colour);
                c.name = std::move(d.name);
                Add(groupNames_[d.group], std::move(c), d.line);
            } else if (r.got == Got::Unknown) {
                note(computed, computedNames, Cut(d.variable) + " (" + Cut(r.why) + ")");
            } else if (r.got == Got::Missing) {
                note(missing, missingNames, Cut(d.variable) + " (" + Cut(r.why) + ")");
            } else if (r.got == Got::Built) {
                note(built, builtNames, Cut(d.variable) + " (" + Cut(r.why) + ")");
            }
        }
        const auto said = [&](std::size_t count, const std::string& names, const char* why) {
            if (count)
                palette_.notes.push_back(std::to_string(count) +
                                         (count == 1 ? " variable" : " variables") + " left out, " +
                                         why + ": " + names + (count > 3 ? ", ..." : ""));
        };
        said(computed, computedNames, "computed by functions");
        said(missing, missingNames, "naming a variable that holds nothing");
        said(built, builtNames, "naming a variable Sass builds with #{}");
    }

    std::string_view s;
    Palette palette_;
    std::vector<Rule> selectors_;        // the rules we are inside, outermost first
    std::vector<Scope> scopes_{Scope{}}; // every block read; 0 the page's
    TextMap<std::size_t> cssScopes_;     // a selector to its custom properties' scope
    TextMap<std::size_t> groups_;        // group name to its place in palette_.groups
    std::vector<Decl> decls_;
    TextMap<std::size_t> last_;           // "scope\x1Fvariable" to the last declaration of it
    TextMap<std::size_t> visible_;        // the same for SCSS, of those Settle has passed
    std::vector<std::string> groupNames_; // every group a declaration is in
    TextMap<std::size_t> groupIndex_;
    enum : char { Unsettled, Settling, Settled };
    std::vector<char> state_;
    std::vector<Result> results_;
    mutable std::vector<std::optional<std::vector<std::string_view>>> lists_; // by declaration
    mutable std::size_t listed_ = 0; // the items of every list split
    std::size_t named_ = 0;          // the rules whose group is made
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
    const auto lineText = [&](std::string_view text) { return ReportedLineText(out, text, true); };
    const Alphas alphas(out);
    std::string text = "/* " + lineText(AsUtf8(out.section)) + " */\n:root {\n";
    NamesApart<> properties("-", "", false); // custom properties are told apart by case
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
            id = properties.Claim(id.empty() ? "color" : id);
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
