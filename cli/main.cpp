// ccs-tool: the picker's colour script operations from a terminal.
#include "base/Errors.h"
#include "base/Text.h"
#include "platform/Registry.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "scripts/SectionCatalogue.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: ccs-tool COMMAND ARGS...\n"
    "\n"
    "Reads Corvantis colour scripts (.ccs) the way the picker does.\n"
    "\n"
    "commands:\n"
    "  sections FILE               the section names of FILE, one per line\n"
    "  colors FILE SECTION         the colour names of SECTION, one per line\n"
    "  value FILE SECTION COLOR    the colour's value as a literal such as $000000FF\n"
    "                              ($1FFFFFFF when the colour is not found)\n"
    "  installed                   the registered script files, one path per line\n"
    "  catalogue                   the picker's section catalogue, one name=path per line\n"
    "  export SECTION OUT          write SECTION of the registered scripts to the file OUT\n"
    "                              as a Delphi unit, as the picker's Export does\n"
    "  --help                      this text\n"
    "\n"
    "Errors print the picker's error text on stderr and exit with 1;\n"
    "wrong usage exits with 2.\n";

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    std::size_t argCount;
    // Fills `out`; what it added before an error is still printed.
    void (*run)(const Args& args, ccp::StringList& out);
};

const Command Commands[] = {
    {"sections", 1, [](const Args& a, ccp::StringList& out) { ccp::GetSectionNames(a[0], out); }},
    {"colors", 2,
     [](const Args& a, ccp::StringList& out) { ccp::GetSectionColors(a[0], a[1], out); }},
    {"value", 3,
     [](const Args& a, ccp::StringList& out) {
         out.Add(ccp::ColorLiteral(ccp::GetColorValue(a[0], a[1], a[2])));
     }},
    {"installed", 0,
     [](const Args&, ccp::StringList& out) {
         auto store = ccp::CreateUserRegistryStore();
         ccp::TRegistry reg(*store);
         ccp::ReadInstalledScripts(reg, out);
     }},
    {"catalogue", 0,
     [](const Args&, ccp::StringList& out) {
         auto store = ccp::CreateUserRegistryStore();
         ccp::TRegistry reg(*store);
         ccp::SectionCatalogue catalogue;
         ccp::StringList selector;
         // Whatever the catalogue holds is printed, also when a later file fails.
         auto copy = [&] {
             for (const auto& e : catalogue.Items())
                 out.Add(e);
         };
         try {
             catalogue.LoadColorTables(reg, selector);
         } catch (...) {
             copy();
             throw;
         }
         copy();
     }},
    {"export", 2,
     [](const Args& a, ccp::StringList&) {
         const std::string& section = a[0];
         const std::string& path = a[1];
         auto store = ccp::CreateUserRegistryStore();
         ccp::TRegistry reg(*store);
         ccp::SectionCatalogue catalogue;
         ccp::StringList selector, colors;
         catalogue.LoadColorTables(reg, selector);
         // A mistyped name must not quietly replace OUT with an empty unit.
         if (!catalogue.HasSection(section))
             throw ccp::Exception("No registered script has a section named '" + section + "'");
         catalogue.SectionColors(section, colors);
         ccp::ExportPascalUnit(path, colors.Items(), catalogue.ColorLookup(section));
     }},
};

void Print(const ccp::StringList& list) {
    for (const auto& s : list.Items()) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fputc('\n', stdout);
    }
}

int UsageError() {
    std::fputs(Usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Args args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.empty())
        return UsageError();
    for (const auto& cmd : Commands) {
        if (args[0] != cmd.name)
            continue;
        if (args.size() - 1 != cmd.argCount)
            return UsageError();
        ccp::StringList out;
        try {
            cmd.run({args.begin() + 1, args.end()}, out);
        } catch (const std::exception& e) {
            Print(out);
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", ccp::ErrorText(e).c_str());
            return 1;
        }
        Print(out);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return UsageError();
}
