// Design tokens: read from W3C's format, flat objects of name to colour and
// Style Dictionary's; written as W3C's, or flat.
#include "base/TextTable.h"
#include "palettes/JsonFamily.h"
#include "palettes/Note.h"
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"
#include <optional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ccp {

namespace {

// Design tokens: groups (objects) of tokens (objects with "$value"), a
// group's "$type" passed on to what it holds. Colour tokens are read; tokens
// of other types, and "$"-members, are passed over. Groups and tokens are
// found by their parent and key, never by a whole path: a path is as long
// as the nesting times its names, and building one for every member would
// cost that for each.
class Tokens {
  public:
    // The documents are read as one: the later see the earlier's tokens, as
    // design tokens split over several files are meant to be read.
    Palette Read(const std::vector<const Document*>& documents) {
        groups_.push_back({});
        // The tree of every set merged is kept only where there is more than
        // one tree: token sets, or several files.
        merging_ = documents.size() > 1;
        for (const Document* document : documents) {
            const std::size_t sets = Member(*document, 1, "sets");
            merging_ = merging_ || (sets && (*document)[sets].kind == Node::Object) ||
                       Member(*document, 1, "$metadata");
        }
        for (const Document* document : documents) {
            doc_ = document;
            if ((*doc_)[1].kind != Node::Object)
                Fail("a design tokens file is a JSON object");
            WalkDocument();
        }
        // Aliases resolve through the tokens; each token is settled once.
        state_.assign(tokens_.size(), 0);
        for (std::size_t i = 0; i < tokens_.size(); ++i)
            Resolve(i);
        for (Token& t : tokens_) {
            if (!t.colour || t.dropped)
                continue;
            PaletteColour c = std::move(*t.colour);
            c.name = t.key;
            const std::size_t group = SectionOf(t.group);
            CountEntry(entries_, 0);
            palette_.groups[group].colours.push_back(std::move(c));
        }
        if (entries_ == 0)
            throw PaletteError(0, "no colour token");
        return std::move(palette_);
    }

  private:
    struct Group {
        std::size_t parent = 0;
        std::string key;
        std::string name; // its section's name, once it has a colour
        std::size_t section = static_cast<std::size_t>(-1); // in palette_.groups
        std::size_t theme = 0;                              // the token set it belongs to; 0: none
        std::size_t merged = 0; // its path in the tree of every set merged
    };
    struct Token {
        std::size_t group = 0;
        std::string key, type;
        std::size_t node = 0;
        std::string alias; // the path of the token its value names; empty: none
        std::optional<PaletteColour> colour;
        const Document* doc = nullptr;
        bool dropped = false; // given again later, which wins
    };
    // What a parent's key names: a group, or a token (of any type, or none
    // read: a token with no index).
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    struct Entry {
        bool token = false;
        std::size_t index = None;
        const Document* doc = nullptr; // the one that gave it
    };

    [[noreturn]] static void Fail(const std::string& why) { throw PaletteError(0, "" + why); }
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

    // A document's top: its token sets, when it has them, each a theme whose
    // tokens make sections of their own ({"sets": {"light": {...}}}, or the
    // sets a "$metadata" orders), else one tree of groups.
    void WalkDocument() {
        const std::size_t sets = Member(*doc_, 1, "sets");
        const std::size_t metadata = Member(*doc_, 1, "$metadata");
        if (sets && (*doc_)[sets].kind == Node::Object) {
            WalkSets(sets);
            return;
        }
        if (metadata && Member(*doc_, metadata, "tokenSetOrder")) {
            WalkSets(1);
            return;
        }
        Walk(1, 0, "");
    }

    void WalkSets(std::size_t object) {
        for (std::size_t c = (*doc_)[object].first; c; c = (*doc_)[c].next) {
            const std::string_view key = doc_->Key(c);
            if ((*doc_)[c].kind != Node::Object || key.starts_with('$'))
                continue;
            const std::size_t set = GroupAt(0, key);
            groups_[set].theme = set;
            groups_[set].merged = 0; // a set's tokens stand at the top of the merged tree
            Walk(c, set, "");
        }
    }

    // Whether a string is a token's value of itself: a colour, or an alias.
    bool IsValueText(std::string_view text) const {
        PaletteColour c;
        return text.starts_with('#') ||
               (text.size() > 2 && text.front() == '{' && text.back() == '}') ||
               ReadCssColour(text, c);
    }

    // Style Dictionary's token: "value" (no "$"), beside "type", "comment" and
    // "attributes", the value a string, a number or the colour object.
    bool IsPlainToken(std::size_t object) const {
        if (Member(*doc_, object, "$value"))
            return false;
        const std::size_t value = Member(*doc_, object, "value");
        if (!value)
            return false;
        const Node& v = (*doc_)[value];
        return v.kind == Node::String || v.kind == Node::Number ||
               (v.kind == Node::Object &&
                (Member(*doc_, value, "colorSpace") || Member(*doc_, value, "hex")));
    }

    void Walk(std::size_t object, std::size_t group, const std::string& type) {
        std::string own = type;
        if (const auto t = Member(*doc_, object, "$type"); t && (*doc_)[t].kind == Node::String)
            own = doc_->Text(t);
        for (std::size_t c = (*doc_)[object].first; c; c = (*doc_)[c].next) {
            const Node& n = (*doc_)[c];
            const std::string_view key = doc_->Key(c);
            if (!key.empty() && key[0] == '$')
                continue;
            if (!IsUtf8(key))
                Fail(group, "?", "a name is not valid UTF-8");
            if (n.kind == Node::String && IsValueText(doc_->Text(c))) {
                // The flat form, name to colour, as this tool wrote it before.
                Put(group, key, AddToken(c, group, key, own.empty() ? "color" : own));
            } else if (n.kind == Node::Object && Member(*doc_, c, "$value")) {
                std::string tokenType = own;
                if (const auto t = Member(*doc_, c, "$type"); t && (*doc_)[t].kind == Node::String)
                    tokenType = doc_->Text(t);
                Put(group, key, AddToken(Member(*doc_, c, "$value"), group, key, tokenType));
            } else if (n.kind == Node::Object && IsPlainToken(c)) {
                std::string tokenType = own;
                if (const auto t = Member(*doc_, c, "type"); t && (*doc_)[t].kind == Node::String)
                    tokenType = doc_->Text(t);
                Put(group, key, AddToken(Member(*doc_, c, "value"), group, key, tokenType));
            } else if (n.kind == Node::Array) {
                // A list of colours (open-color's JSON): a group, its colours
                // named by their place from 0.
                const std::size_t inner = GroupAt(group, key);
                std::size_t index = 0;
                for (std::size_t item = n.first; item; item = (*doc_)[item].next, ++index)
                    if ((*doc_)[item].kind == Node::String && IsValueText(doc_->Text(item)))
                        Put(inner, std::to_string(index),
                            AddToken(item, inner, std::to_string(index),
                                     own.empty() ? "color" : own));
            } else if (n.kind == Node::Object) {
                Walk(c, GroupAt(group, key), own);
            } else {
                Put(group, key, None);
            }
        }
    }

    // The group `key` names in `parent`: the one a document or file before
    // made, which this one adds to, or a new one.
    std::size_t GroupAt(std::size_t parent, std::string_view key) {
        const auto [it, fresh] = entries_by_key_.try_emplace(Key(parent, key));
        if (!fresh && it->second.doc == doc_)
            Fail(parent, key, "given twice");
        if (!fresh && !it->second.token)
            return it->second.index;
        if (!fresh && it->second.index != None)
            tokens_[it->second.index].dropped = true; // a group given later wins
        const std::size_t group = NewGroup(parent, key);
        it->second = {false, group, doc_};
        return group;
    }

    // Files `key` of `group` as the token `index` (None: a value of no token
    // read). A file that gives a name twice is refused, since one of the
    // two would be lost unseen; a later file's token overrides an earlier's.
    void Put(std::size_t group, std::string_view key, std::size_t index) {
        auto& entry = entries_by_key_[Key(group, key)];
        if (entry.doc == doc_)
            Fail(group, key, "given twice");
        if (entry.token && entry.index != None)
            tokens_[entry.index].dropped = true;
        entry = {true, index, doc_};
        if (index != None && merging_)
            merged_tokens_[Key(groups_[group].merged, key)] = index;
    }

    std::size_t NewGroup(std::size_t parent, std::string_view key) {
        const Group& p = groups_[parent];
        const std::size_t merged =
            merging_ ? merged_groups_.try_emplace(Key(p.merged, key), merged_groups_.size() + 1)
                           .first->second
                     : 0;
        groups_.push_back({parent, std::string(key), {}, None, p.theme, merged});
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
        Token t{group, std::string(key), type, value, {}, {}, doc_, false};
        const Node& v = (*doc_)[value];
        const std::string_view text = doc_->Text(value);
        if (v.kind == Node::String && text.size() > 2 && text.front() == '{' && text.back() == '}')
            t.alias = text.substr(1, text.size() - 2);
        tokens_.push_back(std::move(t));
        return tokens_.size() - 1;
    }

    // The token an alias names, by its path's keys one after another; None
    // with `why` when it names no colour token.
    // The token an alias of a token of `from` names: a path from the top of
    // its own token set first, then from the top of the document, then in
    // every set merged (a theme's alias of a token of the base set).
    std::size_t Find(const std::string& alias, std::size_t from, std::string& why) const {
        if (const std::size_t theme = groups_[from].theme) {
            std::string unused;
            if (const std::size_t found = FindFrom(theme, alias, unused); found != None)
                return found;
        }
        const std::size_t found = FindFrom(0, alias, why);
        if (found != None || !merging_)
            return found;
        std::size_t merged = 0;
        for (std::size_t at = 0;;) {
            const std::size_t dot = alias.find('.', at);
            const std::string_view key = std::string_view(alias).substr(at, dot - at);
            if (dot == std::string::npos) {
                const auto token = merged_tokens_.find(Key(merged, key));
                return token == merged_tokens_.end() ? None : token->second;
            }
            const auto group = merged_groups_.find(Key(merged, key));
            if (group == merged_groups_.end())
                return None;
            merged = group->second;
            at = dot + 1;
        }
    }

    std::size_t FindFrom(std::size_t group, const std::string& alias, std::string& why) const {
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
                doc_ = t.doc;
                t.colour = OwnColour(t);
                state_[at] = 2;
                break;
            }
            std::string why;
            const std::size_t next = Find(t.alias, t.group, why);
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
        const Node& v = (*doc_)[t.node];
        PaletteColour c;
        if (v.kind == Node::String) {
            const std::string_view text = doc_->Text(t.node);
            if (ReadCssColour(text, c))
                return c;
            if (t.type.empty())
                return std::nullopt; // an untyped token that holds no colour
            Fail(t.group, t.key, "\"" + std::string(text.substr(0, 64)) + "\" is not a colour");
        }
        if (v.kind == Node::Object && Member(*doc_, t.node, "colorSpace"))
            return ColourObject(t);
        if (t.type.empty())
            return std::nullopt;
        Fail(t.group, t.key,
             "a colour's $value is a string or an object of colorSpace and components");
    }

    // The format's colour object: {colorSpace, components, alpha, hex}.
    PaletteColour ColourObject(const Token& t) {
        const std::size_t space = Member(*doc_, t.node, "colorSpace");
        const std::string model((*doc_)[space].kind == Node::String ? doc_->Text(space) : "");
        std::vector<double> v;
        const std::size_t components = Member(*doc_, t.node, "components");
        if (components && (*doc_)[components].kind == Node::Array)
            for (std::size_t c = (*doc_)[components].first; c && v.size() <= 4; c = (*doc_)[c].next)
                v.push_back((*doc_)[c].kind == Node::Number ? (*doc_)[c].number
                            : (*doc_)[c].kind == Node::String && doc_->Text(c) == "none" ? 0
                                                                                         : NAN);
        const double alpha = NumberOf(*doc_, Member(*doc_, t.node, "alpha"), 1);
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
        } else if (const std::size_t hex = Member(*doc_, t.node, "hex");
                   hex && (*doc_)[hex].kind == Node::String && ReadCssColour(doc_->Text(hex), c) &&
                   doc_->Text(hex).size() == 7) {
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
        c.alpha = std::clamp(alpha, 0.0, 1.0);
        if (!exact) {
            c.given = model;
            for (double d : v)
                c.given += " " + Number(d);
        }
        return c;
    }

    const Document* doc_ = nullptr; // the one walked or read now
    std::vector<Group> groups_;     // groups_[0] is the document
    std::vector<Token> tokens_;
    std::vector<char> state_;       // 0 unread, 1 on the chain being followed, 2 settled
    TextMap<Entry> entries_by_key_; // "group\x1Fkey" to what it names
    // Every token set merged into one tree, for an alias that names a token
    // of another set by its path there: "merged group\x1Fkey" to a group's
    // place in the tree and to a token, the later set's winning.
    TextMap<std::size_t> merged_groups_;
    TextMap<std::size_t> merged_tokens_;
    bool merging_ = false;
    Palette palette_;
    std::size_t entries_ = 0;
};

} // namespace

Palette ReadTokens(const Document& nodes) {
    return ReadTokenDocuments({&nodes});
}

Palette ReadTokenDocuments(const std::vector<const Document*>& documents) {
    Palette palette = Tokens().Read(documents);
    palette.format = "json";
    return palette;
}

namespace {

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

// Both JSON forms: keys once each; the same colour under a key again says
// nothing new and is left out, another colour of the same name (two
// designers' "Brick Red") is kept, numbered as CSS numbers its properties.
std::string WriteJson(const PaletteOut& out, bool tokens) {
    const auto tokenName = [&](const std::string& text) {
        std::string name = TokenName(text);
        if (name != text) {
            bool changed = false;
            out.report(LineText(text, false, changed) + ": written as " +
                       LineText(name, false, changed) +
                       " (design tokens take no '{', '}', '.' or leading '$' in a name)");
        }
        return name;
    };
    const Alphas alphas(out);
    // A section named by a token path ("base.color.neutral", as import
    // names nested groups) is written as those groups, so that the path
    // comes back; a name with an empty part is one group.
    std::vector<std::string> path;
    if (tokens) {
        const std::string section = AsUtf8(out.section);
        for (std::size_t at = 0;;) {
            const std::size_t dot = section.find('.', at);
            path.push_back(section.substr(at, dot - at));
            if (dot == std::string::npos)
                break;
            at = dot + 1;
        }
        if (std::any_of(path.begin(), path.end(), [](const std::string& p) { return p.empty(); }))
            path = {section};
        for (std::string& part : path)
            part = tokenName(part);
    }
    std::string text = "{";
    std::string indent = "  ";
    for (const std::string& part : path) {
        text += "\n" + indent + JsonString(part) + ": {";
        indent += "  ";
    }
    NamesApart<std::int32_t> keys(" ", "", false); // each key written, with its value
    bool first = true;
    for (std::size_t i = 0; i < out.count; ++i) {
        const std::string n = AsUtf8(out.name(i));
        const std::int32_t v = out.value(i);
        if (const std::string what = NoRgbValue(n, v, false); !what.empty()) {
            out.report(what + ", left out");
            continue;
        }
        std::string key = tokens ? tokenName(n) : n;
        if (const std::int32_t* was = keys.Given(key)) {
            bool changed = false;
            if (*was == v) {
                out.report(LineText(key, false, changed) + ": given again, left out");
                continue;
            }
            std::string numbered = keys.Claim(key, v);
            out.report(LineText(key, false, changed) +
                       ": given again with another colour, written as " +
                       LineText(numbered, false, changed));
            key = std::move(numbered);
        } else {
            key = keys.Claim(key, v);
        }
        const int alpha = alphas(i);
        text += std::string(first ? "\n" : ",\n") + indent + JsonString(key) + ": ";
        if (!tokens) {
            text += "\"" + HexColour(v, alpha) + "\"";
        } else if (alpha == 255) {
            text += "{\"$type\": \"color\", \"$value\": \"" + HexColour(v) + "\"}";
        } else {
            // The format's colour object carries the alpha beside the colour.
            const auto u = static_cast<std::uint32_t>(v);
            text +=
                "{\"$type\": \"color\", \"$value\": {\"colorSpace\": \"srgb\", \"components\": [";
            for (int shift = 0; shift <= 16; shift += 8) {
                // Ten digits: each reads back as exactly its byte.
                char component[24];
                std::snprintf(component, sizeof component, "%s%.10g", shift ? ", " : "",
                              ((u >> shift) & 0xFF) / 255.0);
                text += component;
            }
            text += "], \"alpha\": " + AlphaText(AlphaByte(out.alpha(i)) / 255.0) +
                    ", \"hex\": \"" + HexColour(v) + "\"}}";
        }
        first = false;
    }
    // Each group closed on a line of its own, an empty one where it opened.
    for (std::size_t depth = path.size() + 1; depth-- > 0;) {
        indent.resize(indent.size() - 2);
        text += first ? "}" : "\n" + indent + "}";
        first = false;
    }
    return text + "\n";
}

} // namespace

std::string WriteTokens(const PaletteOut& out) {
    return WriteJson(out, true);
}

std::string WriteFlatJson(const PaletteOut& out) {
    return WriteJson(out, false);
}

} // namespace ccp
