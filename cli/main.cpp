// ccs-tool: the picker's colour script operations from a terminal.
#include "scripts/Errors.h"
#include "scripts/Parser.h"
#include "scripts/Text.h"

#include <cstdio>
#include <exception>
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
    "  --help                      this text\n"
    "\n"
    "Errors print the picker's error text on stderr and exit with 1;\n"
    "wrong usage exits with 2.\n";

void PrintLine(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintList(const ccp::StringList& list) {
    for (const auto& s : list.Items())
        PrintLine(s);
}

struct Command {
    const char* name;
    std::size_t argCount;
    void (*run)(const std::vector<std::string>& args);
};

const Command Commands[] = {
    {"sections", 1,
     [](const std::vector<std::string>& a) {
         ccp::StringList list;
         ccp::GetSectionNames(a[0], list);
         PrintList(list);
     }},
    {"colors", 2,
     [](const std::vector<std::string>& a) {
         ccp::StringList list;
         ccp::GetSectionColors(a[0], a[1], list);
         PrintList(list);
     }},
    {"value", 3,
     [](const std::vector<std::string>& a) {
         PrintLine(ccp::ColorLiteral(ccp::GetColorValue(a[0], a[1], a[2])));
     }},
};

int UsageError() {
    std::fputs(Usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
        try {
            cmd.run({args.begin() + 1, args.end()});
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return UsageError();
}
