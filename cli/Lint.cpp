#include "cli/Lint.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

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
            if (IsSectionStart(line)) {
                inSection = true;
                section = std::string(SectionName(line));
                start = n;
                seen.clear();
            }
            continue;
        }
        if (IsSectionEnd(line)) {
            inSection = false;
            continue;
        }
        if (ContainsUpper(line, EndSectionKeyword))
            warn(n, "this END_SECTION line holds other text, so it does not close section '" +
                        section + "'");
        if (IsSectionStart(line))
            warn(n, "BEGIN_SECTION inside section '" + section +
                        "' starts nothing: the line is read as part of that section");
        if (!IsColorEntry(line))
            continue;
        const std::string name(ColorName(line));
        if (!IsBodyLine(line)) {
            if (line.find(';') != std::string_view::npos)
                warn(n, "the entry '" + name + "' is skipped: the line holds ';'");
            continue; // an END_SECTION line was reported above
        }
        std::int32_t value;
        const std::string_view text = ValueText(line);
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

} // namespace ccp
