// The JSON palettes: design tokens, Sketch and Procreate, one document told
// apart by its shape.
#include "palettes/JsonFamily.h"
#include "palettes/Rows.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ccp {

namespace {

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

} // namespace

Document Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Builder builder(text);
    nlohmann::json::sax_parse(text, &builder);
    return std::move(builder.doc);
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

// Whether the text starts as JSON does: an object, or an array whose first
// item is a value ("[data-theme=x] {" is a CSS selector, not a list).
const char* DetectJson(std::string_view bytes) {
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto blank = " \t\r\n";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos)
        return nullptr;
    if (text[first] == '{')
        return "json";
    if (text[first] != '[')
        return nullptr;
    const auto item = text.find_first_not_of(blank, first + 1);
    if (item == std::string_view::npos)
        return "json";
    const char c = text[item];
    return c == '{' || c == '[' || c == ']' || c == '"' || c == '-' || (c >= '0' && c <= '9') ||
                   c == 't' || c == 'f' || c == 'n'
               ? "json"
               : nullptr;
}

// Procreate's swatches when it is a list, Sketch's when it has a "colors"
// list beside Sketch's version keys, else design tokens.
Palette ReadJson(std::string_view text) {
    const Document nodes = Parse(text);
    // Once the shape says which format this is, what is wrong is that
    // format's to say.
    const auto as = [&](const char* format, Palette (*read)(const Document&)) {
        try {
            return read(nodes);
        } catch (PaletteError& e) {
            if (e.format.empty())
                e.format = format;
            throw;
        }
    };
    if (nodes[1].kind == Node::Object && Member(nodes, 1, "colors") &&
        (Member(nodes, 1, "compatibleVersion") || Member(nodes, 1, "pluginVersion")))
        return as("sketch", ReadSketch);
    if (nodes[1].kind == Node::Array)
        return as("swatches", ReadProcreate);
    return as("json", ReadTokens);
}

bool ReadTokenFiles(const std::vector<std::string_view>& texts, Palette& palette) {
    std::vector<Document> documents;
    documents.reserve(texts.size());
    std::vector<const Document*> read;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        try {
            documents.push_back(Parse(texts[i]));
        } catch (PaletteError& e) {
            e.file = i;
            throw;
        }
        const Document& d = documents.back();
        if (d[1].kind != Node::Object ||
            (Member(d, 1, "colors") &&
             (Member(d, 1, "compatibleVersion") || Member(d, 1, "pluginVersion"))))
            return false;
        read.push_back(&d);
    }
    try {
        palette = ReadTokenDocuments(read);
        return true;
    } catch (PaletteError& e) {
        if (e.format.empty())
            e.format = "json";
        throw;
    }
}

} // namespace ccp
