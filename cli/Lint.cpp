#include "cli/Lint.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace ccp {

namespace {

const std::set<std::string> ReservedWords = {"AND",
                                             "ARRAY",
                                             "AS",
                                             "ASM",
                                             "BEGIN",
                                             "CASE",
                                             "CLASS",
                                             "CONST",
                                             "CONSTRUCTOR",
                                             "DESTRUCTOR",
                                             "DISPINTERFACE",
                                             "DIV",
                                             "DO",
                                             "DOWNTO",
                                             "ELSE",
                                             "END",
                                             "EXCEPT",
                                             "EXPORTS",
                                             "FILE",
                                             "FINALIZATION",
                                             "FINALLY",
                                             "FOR",
                                             "FUNCTION",
                                             "GOTO",
                                             "IF",
                                             "IMPLEMENTATION",
                                             "IN",
                                             "INHERITED",
                                             "INITIALIZATION",
                                             "INLINE",
                                             "INTERFACE",
                                             "IS",
                                             "LABEL",
                                             "LIBRARY",
                                             "MOD",
                                             "NIL",
                                             "NOT",
                                             "OBJECT",
                                             "OF",
                                             "OR",
                                             "OUT",
                                             "PACKED",
                                             "PROCEDURE",
                                             "PROGRAM",
                                             "PROPERTY",
                                             "RAISE",
                                             "RECORD",
                                             "REPEAT",
                                             "RESOURCESTRING",
                                             "SET",
                                             "SHL",
                                             "SHR",
                                             "STRING",
                                             "THEN",
                                             "THREADVAR",
                                             "TO",
                                             "TRY",
                                             "TYPE",
                                             "UNIT",
                                             "UNTIL",
                                             "USES",
                                             "VAR",
                                             "WHILE",
                                             "WITH",
                                             "XOR"};

bool IsIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_') || c >= 0x80)
            return false;
    return true;
}

} // namespace

std::vector<std::string> LintScript(const std::string& bytes) {
    std::vector<std::string> out;
    auto warn = [&](int line, const std::string& text) {
        out.push_back(std::to_string(line) + ": " + text);
    };
    const std::string cut = bytes.substr(0, bytes.find(TextFile::CtrlZ));
    if (cut.find('\n') != std::string::npos && cut.find('\r') == std::string::npos)
        warn(1, "the line ends are LF only: the whole file reads as one line");

    TextFile file = TextFile::FromBytes(bytes);
    bool inSection = false;
    std::string section;
    int start = 0;
    std::map<std::string, int> seen; // upper-cased name -> its line
    for (int n = 1; !file.Eof(); ++n) {
        const std::string_view line = file.ReadLn();
        if (!inSection) {
            if (line.find("BEGIN_SECTION") != std::string_view::npos) {
                inSection = true;
                section = std::string(QuotedText(line, 1));
                start = n;
                seen.clear();
            }
            continue;
        }
        if (EqualsUpper(line, "END_SECTION")) {
            inSection = false;
            continue;
        }
        if (ContainsUpper(line, "END_SECTION"))
            warn(n, "this END_SECTION line holds other text, so it does not close section '" +
                        section + "'");
        if (line.find("BEGIN_SECTION") != std::string_view::npos)
            warn(n, "BEGIN_SECTION inside section '" + section +
                        "' starts nothing: the line is read as part of that section");
        if (!ContainsUpper(line, "COLOR \""))
            continue;
        const std::string name(QuotedText(line, 1));
        if (line.find(';') != std::string_view::npos) {
            warn(n, "the entry '" + name + "' is skipped: the line holds ';'");
            continue;
        }
        if (line.find("END_SECTION") != std::string_view::npos)
            continue; // skipped by the reader, reported above
        std::int32_t value;
        const std::string_view text = QuotedText(line, 3);
        if (!TryStrToInt(text, value))
            warn(n, "the value of '" + name + "' is not a number: '" + std::string(text) + "'");
        if (auto [it, fresh] = seen.try_emplace(UpperCase(name), n); !fresh) {
            warn(n, "'" + name + "' is given again (first on line " + std::to_string(it->second) +
                        "); this later one wins");
            it->second = n;
        }
        if (!IsIdentifier(name))
            warn(n,
                 "'" + name + "' is not a Pascal identifier: the exported unit would not compile");
        else if (ReservedWords.count(UpperCase(name)))
            warn(n, "'" + name + "' is a reserved word: the exported unit would not compile");
    }
    if (inSection)
        warn(start, "section '" + section + "' is never closed: it runs to the end of the file");
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    });
    return out;
}

std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback) {
    std::istringstream in(bytes);
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& why) { throw Exception(std::to_string(n) + ": " + why); };
    auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
            s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        return s.substr(i);
    };
    ++n;
    if (!std::getline(in, line) || trimmed(line) != "GIMP Palette")
        fail("a GIMP palette starts with the line \"GIMP Palette\"");
    std::string name = section, body;
    std::map<std::string, int> used;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("Name:", 0) == 0) {
            if (name.empty())
                name = trimmed(t.substr(5));
            continue;
        }
        if (t.rfind("Columns:", 0) == 0)
            continue;
        int r, g, b, used1 = 0;
        if (std::sscanf(t.c_str(), "%d %d %d%n", &r, &g, &b, &used1) != 3 || r < 0 || r > 255 ||
            g < 0 || g > 255 || b < 0 || b > 255)
            fail("not a colour: three numbers from 0 to 255 and a name are expected");
        std::string colour = trimmed(t.substr(static_cast<std::size_t>(used1)));
        for (char& c : colour)
            if (c == '"')
                c = '\'';
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", r, g, b);
        if (colour.empty() || colour == "Untitled")
            colour = std::string("cl") + hex; // a name a unit can declare
        const int count = ++used[UpperCase(colour)];
        if (count > 1)
            colour += " " + std::to_string(count);
        char literal[16];
        std::snprintf(literal, sizeof literal, "$00%02X%02X%02X", b, g, r);
        body += "  COLOR \"" + colour + "\" \"" + literal + "\"\r\n";
    }
    if (name.empty())
        name = fallback;
    for (char& c : name)
        if (c == '"')
            c = '\'';
    return "BEGIN_SECTION \"" + name + "\"\r\n" + body + "END_SECTION\r\n";
}

} // namespace ccp
