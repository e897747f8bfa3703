#include "cli/GimpPalette.h"

#include "base/Errors.h"
#include "base/Text.h"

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

std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback) {
    struct Entry {
        std::string name;
        int r, g, b;
    };
    std::vector<Entry> entries;
    std::string name = section;
    int n = 0;
    auto fail = [&](const std::string& why) { throw Exception(std::to_string(n) + ": " + why); };
    std::istringstream in(bytes);
    std::string line;
    ++n;
    if (!std::getline(in, line) || Trimmed(line) != "GIMP Palette")
        fail("a GIMP palette starts with the line \"GIMP Palette\"");
    while (std::getline(in, line)) {
        ++n;
        const std::string t = Trimmed(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("Name:", 0) == 0) {
            if (name.empty())
                name = Trimmed(std::string_view(t).substr(5));
            continue;
        }
        if (t.rfind("Columns:", 0) == 0)
            continue;
        Entry e{};
        std::string_view rest = t;
        if (!ReadComponent(rest, e.r) || !ReadComponent(rest, e.g) || !ReadComponent(rest, e.b))
            fail("not a colour: three numbers from 0 to 255 and a name are expected");
        e.name = Trimmed(ScriptText(std::string(rest)));
        if (e.name.empty() || e.name == "Untitled") {
            char hex[16];
            std::snprintf(hex, sizeof hex, "cl%02X%02X%02X", e.r, e.g, e.b);
            e.name = hex; // a name a unit can declare
        }
        entries.push_back(std::move(e));
    }

    // A repeated name gets the first free "_2", "_3", ...: free of every name
    // of the palette, in any case, so that no later entry takes it back, and
    // still an identifier when the name is one.
    std::set<std::string> taken;
    for (const auto& e : entries)
        taken.insert(UpperCase(e.name));
    std::set<std::string> given;
    std::string body;
    for (auto& e : entries) {
        std::string unique = e.name;
        if (!given.insert(UpperCase(unique)).second) {
            for (int k = 2;; ++k) {
                unique = e.name + "_" + std::to_string(k);
                if (!taken.count(UpperCase(unique)) && given.insert(UpperCase(unique)).second)
                    break;
            }
        }
        char literal[16];
        std::snprintf(literal, sizeof literal, "$00%02X%02X%02X", e.b, e.g, e.r);
        body += "  COLOR \"" + unique + "\" \"" + literal + "\"\r\n";
    }
    if (name.empty())
        name = fallback;
    return "BEGIN_SECTION \"" + ScriptText(name) + "\"\r\n" + body + "END_SECTION\r\n";
}

} // namespace ccp
