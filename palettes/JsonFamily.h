#pragma once
// What the JSON palettes share: the document, read once into a flat list.
#include "palettes/Palette.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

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

// The document of `text`; a PaletteError for text that is not well-formed
// JSON or that passes the bounds of a palette's.
Document Parse(std::string_view text);

// A member of an object by its key; 0 when there is none.
inline std::size_t Member(const Document& nodes, std::size_t object, std::string_view key) {
    if (nodes[object].kind != Node::Object)
        return 0;
    // The last of a key given twice, as JSON readers take it.
    std::size_t found = 0;
    for (std::size_t c = nodes[object].first; c; c = nodes[c].next)
        if (nodes.Key(c) == key)
            found = c;
    return found;
}

inline double NumberOf(const Document& nodes, std::size_t at, double otherwise) {
    return at && nodes[at].kind == Node::Number ? nodes[at].number : otherwise;
}

// A name as a section's or message's part: at most 256 bytes of it, cut
// between characters.
std::string Part(std::string_view name);

Palette ReadTokens(const Document& nodes);
// Several documents as one: the later see the earlier's tokens.
Palette ReadTokenDocuments(const std::vector<const Document*>& documents);
Palette ReadSketch(const Document& nodes);
Palette ReadProcreate(const Document& nodes);

} // namespace ccp
