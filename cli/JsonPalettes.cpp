#include "cli/Palette.h"

#include "base/Text.h"
#include "base/TextTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ccp {

namespace {

// A JSON document as a flat list of values, each object's members and each
// array's items in their order, their keys and strings in one pool. The
// parser's own document keeps an object's keys sorted (losing the palette's
// order) or, ordered, finds each key by a walk of those before it, and costs
// several times as much; built from its SAX events, this costs one pass and
// some 40 bytes a value.
struct Node {
    enum Kind : std::uint8_t { Null, Boolean, Number, String, Object, Array } kind = Null;
    std::uint32_t keyAt = 0, keyLength = 0;   // a member's key in the pool
    std::uint32_t textAt = 0, textLength = 0; // a string's value in the pool
    double number = 0;
    std::uint32_t first = 0, last = 0, next = 0; // children and the next sibling; 0: none
};

struct Document {
    std::vector<Node> nodes; // nodes[0] is nothing; the document is nodes[1]
    std::string pool;

    const Node& operator[](std::size_t i) const { return nodes[i]; }
    std::string_view Key(std::size_t i) const {
        return std::string_view(pool).substr(nodes[i].keyAt, nodes[i].keyLength);
    }
    std::string_view Text(std::size_t i) const {
        return std::string_view(pool).substr(nodes[i].textAt, nodes[i].textLength);
    }
};

// The deepest a palette's JSON nests: design tokens a handful of groups,
// Sketch and Procreate three. Past it is no palette, and every walk below
// is bounded by it.
constexpr std::size_t MostDepth = 64;
// The most values a document may hold: each costs some 50 bytes here, twice
// that while the list grows; a palette of ten thousand tokens has some
// fifty thousand.
constexpr std::size_t MostValues = 1u << 20;

class Builder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Builder(std::string_view text) : text_(text) { doc.nodes.emplace_back(); }

    Document doc;

    bool null() override { return Add(Node::Null); }
    bool boolean(bool) override { return Add(Node::Boolean); }
    bool number_integer(number_integer_t v) override {
        return Add(Node::Number, static_cast<double>(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Add(Node::Number, static_cast<double>(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return Add(Node::Number, v); }
    bool string(string_t& v) override {
        Add(Node::String);
        doc.nodes.back().textAt = Pool(v);
        doc.nodes.back().textLength = static_cast<std::uint32_t>(v.size());
        return true;
    }
    bool binary(binary_t&) override { return Add(Node::Null); }
    bool start_object(std::size_t) override { return Open(Node::Object); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Node::Array); }
    bool end_array() override { return Close(); }
    bool key(string_t& v) override {
        keyAt_ = Pool(v);
        keyLength_ = static_cast<std::uint32_t>(v.size());
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // The parser's words, without its own prefix and place.
        std::string why = e.what();
        if (const auto at = why.find(": syntax error"); at != std::string::npos)
            why = why.substr(at + 2);
        else if (const auto bracket = why.find("] "); bracket != std::string::npos)
            why = why.substr(bracket + 2);
        const auto end = std::min(position, text_.size());
        const std::size_t line =
            1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
        throw PaletteError(line, "not well-formed JSON: " + why);
    }

  private:
    // The pool holds no more than the document, which is less than 4 GB.
    std::uint32_t Pool(const std::string& v) {
        const auto at = static_cast<std::uint32_t>(doc.pool.size());
        doc.pool += v;
        return at;
    }
    bool Add(Node::Kind kind, double number = 0) {
        if (doc.nodes.size() > MostValues)
            throw PaletteError(0, "more than " + std::to_string(MostValues) +
                                      " JSON values: not a palette this reads");
        Node n;
        n.kind = kind;
        n.number = number;
        const auto index = static_cast<std::uint32_t>(doc.nodes.size());
        if (!open_.empty()) {
            Node& parent = doc.nodes[open_.back()];
            if (parent.kind == Node::Object)
                n.keyAt = keyAt_, n.keyLength = keyLength_;
            if (parent.last)
                doc.nodes[parent.last].next = index;
            else
                parent.first = index;
            parent.last = index;
        }
        doc.nodes.push_back(n);
        return true;
    }
    bool Open(Node::Kind kind) {
        if (open_.size() >= MostDepth)
            throw PaletteError(0, "JSON nested more than " + std::to_string(MostDepth) +
                                      " deep: not a palette this reads");
        Add(kind);
        open_.push_back(doc.nodes.size() - 1);
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    std::uint32_t keyAt_ = 0, keyLength_ = 0;
    std::vector<std::size_t> open_;
};

Document Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Builder builder(text);
    nlohmann::json::sax_parse(text, &builder);
    return std::move(builder.doc);
}

// A member of an object by its key; 0 when there is none.
std::size_t Member(const Document& nodes, std::size_t object, std::string_view key) {
    if (nodes[object].kind != Node::Object)
        return 0;
    for (std::size_t c = nodes[object].first; c; c = nodes[c].next)
        if (nodes.Key(c) == key)
            return c;
    return 0;
}

double NumberOf(const Document& nodes, std::size_t at, double otherwise) {
    return at && nodes[at].kind == Node::Number ? nodes[at].number : otherwise;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A name as a section's or message's part: at most 256 bytes of it, cut
// between characters.
std::string Part(std::string_view name) {
    if (name.size() <= 256)
        return std::string(name);
    std::size_t end = 256;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return std::string(name.substr(0, end)) + "...";
}

// Design tokens: groups (objects) of tokens (objects with "$value"), a
// group's "$type" passed on to what it holds. Colour tokens are read; tokens
// of other types, and "$"-members, are passed over. Groups and tokens are
// found by their parent and key, never by a whole path: a path is as long
// as the nesting times its names, and building one for every member would
// cost that for each.
class Tokens {
  public:
    Tokens(const Document& nodes) : nodes_(nodes) { groups_.push_back({}); }

    Palette Read() {
        if (nodes_[1].kind != Node::Object)
            Fail("a design tokens file is a JSON object");
        Walk(1, 0, "");
        // Aliases resolve through the tokens; each token is settled once.
        state_.assign(tokens_.size(), 0);
        for (std::size_t i = 0; i < tokens_.size(); ++i)
            Resolve(i);
        for (Token& t : tokens_) {
            if (!t.colour)
                continue;
            PaletteColour c = std::move(*t.colour);
            c.name = t.key;
            const std::size_t group = SectionOf(t.group);
            CountEntry(entries_, 0);
            palette_.groups[group].colours.push_back(std::move(c));
        }
        if (entries_ == 0)
            throw PaletteError(0, "design tokens (JSON): no colour token");
        return std::move(palette_);
    }

  private:
    struct Group {
        std::size_t parent = 0;
        std::string key;
        std::string name; // its section's name, once it has a colour
        std::size_t section = static_cast<std::size_t>(-1); // in palette_.groups
    };
    struct Token {
        std::size_t group = 0;
        std::string key, type;
        std::size_t node = 0;
        std::string alias; // the path of the token its value names; empty: none
        std::optional<PaletteColour> colour;
    };
    // What a parent's key names: a group, or a token (of any type, or none
    // read: a token with no index).
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    struct Entry {
        bool token = false;
        std::size_t index = None;
    };

    [[noreturn]] static void Fail(const std::string& why) {
        throw PaletteError(0, "design tokens (JSON): " + why);
    }
    [[noreturn]] void Fail(std::size_t group, std::string_view key, const std::string& why) const {
        Fail("\"" + Path(group, key) + "\": " + why);
    }

    // A member's path, for a message: its groups' keys and its own, each cut
    // to 256 bytes.
    std::string Path(std::size_t group, std::string_view key) const {
        std::vector<std::string> parts{Part(key)};
        for (std::size_t g = group; g != 0; g = groups_[g].parent)
            parts.push_back(Part(groups_[g].key));
        std::string path;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            path.append(path.empty() ? "" : ".").append(*it);
        return path;
    }

    static std::string Key(std::size_t group, std::string_view key) {
        return std::to_string(group) + '\x1F' + std::string(key);
    }

    void Walk(std::size_t object, std::size_t group, const std::string& type) {
        std::string own = type;
        if (const auto t = Member(nodes_, object, "$type"); t && nodes_[t].kind == Node::String)
            own = nodes_.Text(t);
        for (std::size_t c = nodes_[object].first; c; c = nodes_[c].next) {
            const Node& n = nodes_[c];
            const std::string_view key = nodes_.Key(c);
            if (!key.empty() && key[0] == '$')
                continue;
            if (!IsUtf8(key))
                Fail(group, "?", "a name is not valid UTF-8");
            const auto [it, fresh] = entries_by_key_.try_emplace(Key(group, key));
            if (!fresh)
                Fail(group, key, "given twice");
            if (n.kind == Node::String && nodes_.Text(c).substr(0, 1) == "#") {
                // The flat form, name to "#rrggbb", as this tool wrote it before.
                it->second = {true, AddToken(c, group, key, own.empty() ? "color" : own)};
            } else if (n.kind == Node::Object && Member(nodes_, c, "$value")) {
                std::string tokenType = own;
                if (const auto t = Member(nodes_, c, "$type"); t && nodes_[t].kind == Node::String)
                    tokenType = nodes_.Text(t);
                it->second = {true, AddToken(Member(nodes_, c, "$value"), group, key, tokenType)};
            } else if (n.kind == Node::Array) {
                // A list of "#rrggbb" (open-color's JSON): a group, its
                // colours named by their place from 0.
                const std::size_t inner = NewGroup(group, key);
                it->second = {false, inner};
                std::size_t index = 0;
                for (std::size_t item = n.first; item; item = nodes_[item].next, ++index)
                    if (nodes_[item].kind == Node::String && nodes_.Text(item).substr(0, 1) == "#")
                        AddToken(item, inner, std::to_string(index), own.empty() ? "color" : own);
            } else if (n.kind == Node::Object) {
                const std::size_t inner = NewGroup(group, key);
                it->second = {false, inner};
                Walk(c, inner, own);
            } else {
                it->second = {true, None};
            }
        }
    }

    std::size_t NewGroup(std::size_t parent, std::string_view key) {
        groups_.push_back({parent, std::string(key), {}, None});
        return groups_.size() - 1;
    }

    // The section a colour of `group` goes in: none at the top, else one
    // per group, named by its path (its names cut to 256 bytes, the whole to
    // 1,024), made with its first colour from its parent's name.
    std::size_t SectionOf(std::size_t group) {
        if (group == 0)
            return 0;
        Group& g = groups_[group];
        if (g.section == None) {
            if (g.name.empty())
                g.name = Name(group);
            CountEntry(entries_, 0);
            g.section = palette_.groups.size();
            palette_.groups.push_back({g.name, {}});
        }
        return g.section;
    }

    std::string Name(std::size_t group) {
        Group& g = groups_[group];
        if (!g.name.empty() || group == 0)
            return g.name;
        std::string name = g.parent ? Name(g.parent) : std::string();
        if (name.size() < 1024)
            name.append(name.empty() ? "" : ".").append(Part(g.key));
        return groups_[group].name = name;
    }

    std::size_t AddToken(std::size_t value, std::size_t group, std::string_view key,
                         const std::string& type) {
        if (type != "color" && !type.empty())
            return None;
        Token t{group, std::string(key), type, value, {}, {}};
        const Node& v = nodes_[value];
        const std::string_view text = nodes_.Text(value);
        if (v.kind == Node::String && text.size() > 2 && text.front() == '{' && text.back() == '}')
            t.alias = text.substr(1, text.size() - 2);
        tokens_.push_back(std::move(t));
        return tokens_.size() - 1;
    }

    // The token an alias names, by its path's keys one after another; None
    // with `why` when it names no colour token.
    std::size_t Find(const std::string& alias, std::string& why) const {
        std::size_t group = 0;
        for (std::size_t at = 0;;) {
            const std::size_t dot = alias.find('.', at);
            const std::string_view key = std::string_view(alias).substr(at, dot - at);
            const auto found = entries_by_key_.find(Key(group, key));
            if (found == entries_by_key_.end()) {
                why = "names no token";
                return None;
            }
            if (dot == std::string::npos) {
                if (!found->second.token) {
                    why = "names no token";
                    return None;
                }
                if (found->second.index == None)
                    why = "names no colour token";
                return found->second.index;
            }
            if (found->second.token) {
                why = "names no token";
                return None;
            }
            group = found->second.index;
            at = dot + 1;
        }
    }

    // A token's colour: its own, or the one its alias names, followed to the
    // end once; a cycle is refused.
    void Resolve(std::size_t i) {
        if (state_[i] == 2)
            return;
        // Follow the chain iteratively: aliases may chain as far as there are tokens.
        std::vector<std::size_t> chain;
        std::size_t at = i;
        while (state_[at] != 2) {
            Token& t = tokens_[at];
            if (state_[at] == 1)
                Fail(t.group, t.key, "its alias {" + Part(t.alias) + "} comes back to it: a cycle");
            state_[at] = 1;
            chain.push_back(at);
            if (t.alias.empty()) {
                t.colour = OwnColour(t);
                state_[at] = 2;
                break;
            }
            std::string why;
            const std::size_t next = Find(t.alias, why);
            if (next == None)
                Fail(t.group, t.key, "its alias {" + Part(t.alias) + "} " + why);
            at = next;
        }
        // Everything on the chain takes the colour at its end.
        const std::optional<PaletteColour> colour = tokens_[at].colour;
        for (const std::size_t k : chain) {
            if (!tokens_[k].alias.empty())
                tokens_[k].colour = colour;
            state_[k] = 2;
        }
    }

    std::optional<PaletteColour> OwnColour(const Token& t) {
        const Node& v = nodes_[t.node];
        PaletteColour c;
        if (v.kind == Node::String) {
            const std::string_view text = nodes_.Text(t.node);
            if (ReadCssColour(text, c))
                return c;
            if (t.type.empty())
                return std::nullopt; // an untyped token that holds no colour
            Fail(t.group, t.key, "\"" + std::string(text.substr(0, 64)) + "\" is not a colour");
        }
        if (v.kind == Node::Object && Member(nodes_, t.node, "colorSpace"))
            return ColourObject(t);
        if (t.type.empty())
            return std::nullopt;
        Fail(t.group, t.key,
             "a colour's $value is a string or an object of colorSpace and components");
    }

    // The format's colour object: {colorSpace, components, alpha, hex}.
    PaletteColour ColourObject(const Token& t) {
        const std::size_t space = Member(nodes_, t.node, "colorSpace");
        const std::string model(nodes_[space].kind == Node::String ? nodes_.Text(space) : "");
        std::vector<double> v;
        const std::size_t components = Member(nodes_, t.node, "components");
        if (components && nodes_[components].kind == Node::Array)
            for (std::size_t c = nodes_[components].first; c && v.size() <= 4; c = nodes_[c].next)
                v.push_back(nodes_[c].kind == Node::Number ? nodes_[c].number
                            : nodes_[c].kind == Node::String && nodes_.Text(c) == "none" ? 0
                                                                                         : NAN);
        const double alpha = NumberOf(nodes_, Member(nodes_, t.node, "alpha"), 1);
        PaletteColour c;
        const bool numbers = v.size() == 3 && std::all_of(v.begin(), v.end(), [](double d) {
                                 return std::isfinite(d);
                             });
        Rgb rgb{};
        if (numbers && model == "srgb") {
            rgb = {FromGray(v[0]).r, FromGray(v[1]).r, FromGray(v[2]).r};
        } else if (numbers && model == "hsl") {
            rgb = FromHsl(v[0], v[1] / 100, v[2] / 100);
        } else if (numbers && model == "lab") {
            rgb = FromLab(v[0], v[1], v[2]);
        } else if (const std::size_t hex = Member(nodes_, t.node, "hex");
                   hex && nodes_[hex].kind == Node::String && ReadCssColour(nodes_.Text(hex), c) &&
                   nodes_.Text(hex).size() == 7) {
            // A space not converted here, or components that are no numbers:
            // the hex the format asks every colour to carry as its fallback.
            rgb = {c.r, c.g, c.b};
        } else {
            Fail(t.group, t.key,
                 "colour space \"" + model.substr(0, 32) +
                     "\" with three numbers is not read (srgb, hsl and lab are), and "
                     "there is no \"hex\" to fall back on");
        }
        c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
        c.given.clear();
        const bool exact =
            model == "srgb" && numbers && std::all_of(v.begin(), v.end(), [](double d) {
                return d >= 0 && d <= 1 && std::abs(d * 255 - std::round(d * 255)) < 1e-6;
            });
        if (!exact || alpha < 1) {
            c.given = model;
            for (double d : v)
                c.given += " " + Number(d);
            if (alpha < 1)
                c.given += " / " + Number(alpha);
        }
        return c;
    }

    const Document& nodes_;
    std::vector<Group> groups_; // groups_[0] is the document
    std::vector<Token> tokens_;
    std::vector<char> state_;       // 0 unread, 1 on the chain being followed, 2 settled
    TextMap<Entry> entries_by_key_; // "group\x1Fkey" to what it names
    Palette palette_;
    std::size_t entries_ = 0;
};

// Sketch's palette: {"colors": [{"name", "red", "green", "blue", "alpha"}]},
// each component 0..1; its first version lists "#rrggbb" strings.
Palette ReadSketch(const Document& nodes) {
    const std::size_t colours = Member(nodes, 1, "colors");
    if (!colours || nodes[colours].kind != Node::Array)
        throw PaletteError(0, "Sketch palette (.sketchpalette): no \"colors\" list");
    Palette palette;
    std::size_t entries = 0, index = 0;
    for (std::size_t at = nodes[colours].first; at; at = nodes[at].next) {
        ++index;
        PaletteColour c;
        const Node& n = nodes[at];
        if (n.kind == Node::String) {
            if (!ReadCssColour(nodes.Text(at), c))
                throw PaletteError(0, "Sketch palette (.sketchpalette): colour " +
                                          std::to_string(index) + " is not a colour");
        } else if (n.kind == Node::Object) {
            double v[3];
            const char* keys[] = {"red", "green", "blue"};
            for (int i = 0; i < 3; ++i) {
                v[i] = NumberOf(nodes, Member(nodes, at, keys[i]), NAN);
                if (!std::isfinite(v[i]))
                    throw PaletteError(0, "Sketch palette (.sketchpalette): colour " +
                                              std::to_string(index) + " has no number \"" +
                                              keys[i] + "\"");
            }
            c.r = FromGray(v[0]).r, c.g = FromGray(v[1]).r, c.b = FromGray(v[2]).r;
            const double alpha = NumberOf(nodes, Member(nodes, at, "alpha"), 1);
            if (alpha < 1)
                c.given = "alpha " + Number(alpha);
            if (const auto name = Member(nodes, at, "name");
                name && nodes[name].kind == Node::String)
                c.name = nodes.Text(name);
        } else {
            throw PaletteError(0, "Sketch palette (.sketchpalette): colour " +
                                      std::to_string(index) + " is not a colour");
        }
        CountEntry(entries, 0);
        palette.groups[0].colours.push_back(std::move(c));
    }
    return palette;
}

// Procreate's Swatches.json: a list of palettes (or one), each a name and
// its swatches as hue, saturation and brightness from 0 to 1; a null swatch
// is an empty place.
Palette ProcreateSwatches(const Document& nodes) {
    constexpr const char* what = "Procreate swatches: ";
    Palette palette;
    std::size_t entries = 0;
    const auto add = [&](std::size_t object) {
        const std::size_t swatches = Member(nodes, object, "swatches");
        if (!swatches || nodes[swatches].kind != Node::Array)
            throw PaletteError(0, std::string(what) + "a palette without \"swatches\"");
        PaletteGroup group;
        if (const auto name = Member(nodes, object, "name");
            name && nodes[name].kind == Node::String)
            group.name = nodes.Text(name);
        std::size_t index = 0;
        for (std::size_t at = nodes[swatches].first; at; at = nodes[at].next) {
            ++index;
            if (nodes[at].kind == Node::Null)
                continue;
            double v[3];
            const char* keys[] = {"hue", "saturation", "brightness"};
            for (int i = 0; i < 3; ++i) {
                v[i] = NumberOf(nodes, Member(nodes, at, keys[i]), NAN);
                if (!std::isfinite(v[i]))
                    throw PaletteError(0, std::string(what) + "swatch " + std::to_string(index) +
                                              " has no number \"" + keys[i] + "\"");
            }
            PaletteColour c;
            const Rgb rgb = FromHsb(v[0] * 360, v[1], v[2]);
            c.r = rgb.r, c.g = rgb.g, c.b = rgb.b;
            c.given = "HSB " + Number(v[0] * 360) + " " + Number(v[1] * 100) + "% " +
                      Number(v[2] * 100) + "%";
            if (const auto name = Member(nodes, at, "name");
                name && nodes[name].kind == Node::String)
                c.name = nodes.Text(name);
            CountEntry(entries, 0);
            group.colours.push_back(std::move(c));
        }
        CountEntry(entries, 0);
        palette.groups.push_back(std::move(group));
    };
    if (nodes[1].kind == Node::Array) {
        for (std::size_t at = nodes[1].first; at; at = nodes[at].next)
            add(at);
    } else if (nodes[1].kind == Node::Object) {
        add(1);
    } else {
        throw PaletteError(0, std::string(what) + "Swatches.json is neither a list nor an object");
    }
    // One palette, as Procreate makes them: its name is the palette's.
    if (palette.groups.size() == 2) {
        palette.name = palette.groups[1].name;
        palette.groups[0].colours = std::move(palette.groups[1].colours);
        palette.groups.pop_back();
    }
    return palette;
}

} // namespace

Palette ReadProcreateSwatches(std::string_view text) {
    return ProcreateSwatches(Parse(text));
}

// A JSON palette: Procreate's swatches when it is a list, Sketch's when it has a "colors" list
// beside Sketch's version keys, else design tokens.
Palette ReadJsonPalette(std::string_view text) {
    const Document nodes = Parse(text);
    if (nodes[1].kind == Node::Object && Member(nodes, 1, "colors") &&
        (Member(nodes, 1, "compatibleVersion") || Member(nodes, 1, "pluginVersion")))
        return ReadSketch(nodes);
    if (nodes[1].kind == Node::Array)
        return ProcreateSwatches(nodes);
    return Tokens(nodes).Read();
}

} // namespace ccp
