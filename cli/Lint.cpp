#include "cli/Lint.h"

#include "palettes/Identifiers.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/EntryKeys.h"
#include "scripts/ScriptLine.h"
#include "scripts/SectionWalk.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ccp {

namespace {

// A name that a warning repeats on every line it reports, cut to its first
// 64 bytes (never inside a UTF-8 sequence), so that one long name cannot make
// lint's output grow with its length times the file's.
std::string Repeated(const std::string& name) {
    constexpr std::size_t Most = 64;
    if (name.size() <= Most)
        return name;
    std::size_t cut = Most;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "...";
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

    // What lint knows of each open section: its name as written, where it
    // starts, and the lines each name a lookup finds was given on.
    struct Given {
        int first = 0, last = 0;
        int failing = 0; // a line whose value does not convert, or 0
    };
    struct Section {
        std::string name;
        int start = 0;
        std::map<std::string, Given> names; // by upper-cased name
    };
    std::map<std::string, Section> open; // by upper-cased name
    SectionWalk walk;
    keys::EntryLine entry;
    TextFile file = TextFile::FromBytes(bytes);
    // Every open section reads the same lines from its start on, so the
    // first one opened carries each of them: names given in sections opened
    // inside it are kept with it alone, and a line is reported once however
    // deep the nesting, so that lint stays linear in the file.
    Section *outer = nullptr, *inner = nullptr; // the first and last open
    std::size_t depth = 0;
    for (int n = 1; !file.Eof(); ++n) {
        const std::string_view line = file.ReadLn();
        Section* const carrier = outer;
        const auto names = [&, innermost = inner, count = depth] {
            // (Built in steps: GCC 12 at -O3 misreads "'" + a temporary.)
            std::string first = "'";
            first.append(Repeated(carrier->name)).append("'");
            if (count == 1)
                return first;
            if (count == 2)
                return first + " and '" + Repeated(innermost->name) + "'";
            return first + " and " + std::to_string(count - 1) + " others";
        };
        const SectionWalk::Step step = walk.Next(line);
        if (step.closes) {
            outer = inner = nullptr;
            depth = 0;
        }
        if (step.opens) {
            const std::string name(SectionName(line));
            if (carrier)
                warn(n, "BEGIN_SECTION inside section " + names() + " starts section '" + name +
                            "' as well: the lines after it are read as part of both");
            // Sections of one name are read as one: what earlier ones gave stays.
            Section& opened = open[walk.Open().back()];
            opened.name = name;
            opened.start = n;
            outer = outer ? outer : &opened;
            inner = &opened;
            ++depth;
        } else if (IsSectionStart(line) && step.carried) {
            warn(n, "BEGIN_SECTION inside section " + names() +
                        " starts nothing: the line is read as part of that section");
        }
        if (!step.carried || step.closes)
            continue;
        if (ContainsUpper(line, EndSectionKeyword))
            warn(n,
                 "this END_SECTION line holds other text, so it does not close section " + names());
        entry.Read(line);
        if (!entry.IsEntry())
            continue;
        const std::string name(entry.Name());
        if (!step.body) {
            if (line.find(';') != std::string_view::npos)
                warn(n, "the entry '" + name + "' is skipped: the line holds ';'");
            continue; // an END_SECTION line was reported above
        }
        std::int32_t value;
        const bool converts = TryStrToInt(entry.Value(), value);
        if (!converts)
            warn(n, "the value of '" + name + "' is not a number: '" + std::string(entry.Value()) +
                        "'");
        // A lookup converts every line that gives the name, in order: the
        // last one wins, but any of them that fails fails it.
        const auto given = [&](std::string_view key) {
            Given& g = carrier->names[UpperCase(key)];
            if (!converts && g.failing == 0)
                g.failing = n;
            if (g.first != 0 && g.last != n) {
                // Appended piece by piece: GCC 12 takes "'" + string for an
                // overlapping copy at -O3 (its bug 105329).
                std::string again = "'";
                again.append(key).append("' is given again (first on line ");
                again.append(std::to_string(g.first)).append(")");
                warn(n, g.failing != 0 ? again + ", and a lookup of it fails on line " +
                                             std::to_string(g.failing) + "'s value"
                                       : again + "; this later one wins");
            } else if (g.first == 0) {
                g.first = n;
            }
            g.last = n;
        };
        std::string_view key;
        if (entry.FirstKey(key))
            given(key);
        entry.ForEachLaterKey(given);
        if (const std::string_view why = WhyNotCompiling(name); !why.empty())
            warn(n, "'" + name + "' " + std::string(why) + ": the exported unit would not compile");
    }
    for (const auto& upper : walk.Open())
        warn(open[upper].start,
             "section '" + open[upper].name + "' is never closed: it runs to the end of the file");
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace ccp
