#pragma once
// What the XML palettes share: their names matched without a namespace
// prefix, and each format's reader of its document's root.
#include "palettes/Palette.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace ccp {

// An element's or attribute's name without its namespace prefix: palettes
// are matched by what they are, not by the prefix their writer chose.
inline const char* Local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool Is(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(Local(node.name()), local) == 0;
}

inline pugi::xml_attribute Attribute(const pugi::xml_node& node, const char* local) {
    for (auto a : node.attributes())
        if (std::strcmp(Local(a.name()), local) == 0)
            return a;
    return {};
}

inline pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
    for (auto c : node.children())
        if (Is(c, local))
            return c;
    return {};
}

// The colour's name for a message: what the palette calls it, else its place.
inline std::string Called(const std::string& name, std::size_t index) {
    return name.empty() ? "colour " + std::to_string(index) : "colour \"" + name + "\"";
}

// A name as UTF-8, or an error saying whose name it is: a colour's by its
// place (from 1), the palette's or a group's (0).
std::string Name(const char* text, std::size_t index);

// "#rrggbb" (or "#ccmmyykk" for four bytes) into `bytes`; false when the text
// is anything else.
bool HashHexBytes(const char* text, int* bytes, std::size_t count);

// The numbers of a values element; empty when one is not a number or not
// finite ("nan", "inf"), which no colour is.
std::vector<double> Numbers(const char* text);

Palette ReadColorTable(const pugi::xml_node& root); // LibreOffice (.soc)
Palette ReadScribus(const pugi::xml_node& root);
Palette ReadSwatchBook(const pugi::xml_node& root); // SwatchBooker
Palette ReadColorset(const pugi::xml_node& root);   // Krita (.kpl)

} // namespace ccp
