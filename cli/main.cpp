// ccs-tool: the picker's colour script operations from a terminal. This file
// reads the command line and hands it to the command named; each family of
// commands has its own file (cli/Command.h).
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "cli/Command.h"
#include "palettes/Formats.h"
#include "scripts/ProgramConstants.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using ccp::tool::Args;
using ccp::tool::Ended;
using ccp::tool::Flushed;
using ccp::tool::OneOrMore;
using ccp::tool::Out;

constexpr const char* UsageTemplate =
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
    "  export [--force] [--script FILE] [--unit NAME] SECTION OUT\n"
    "                              write SECTION of the registered scripts (or of FILE alone)\n"
    "                              to the file OUT as a Delphi unit, as the picker's Export\n"
    "                              does; OUT - is standard output. The unit is named NAME, or\n"
    "                              after OUT's file name (after SECTION for -). A unit or a\n"
    "                              colour name that would not compile is refused, with nothing\n"
    "                              written, unless --force\n"
    "  export --format F [--names designer|constant] [--script FILE] SECTION OUT\n"
    "                              the same for designers' tools, F one of @WRITTEN@;\n"
    "                              each colour by the designer's name on its ; line, else its\n"
    "                              constant's (--names constant: always the constant's). What\n"
    "                              has no RGB value (a system colour) is written as a comment,\n"
    "                              or left out of json and ase, and reported on stderr\n"
    "  export --check [--format F] [--script FILE] [--unit NAME] SECTION OUT\n"
    "                              exit 0 when OUT holds exactly what export would write,\n"
    "                              1 with the reason when it does not (for a build's checks)\n"
    "                              (-- before a SECTION whose name starts with -)\n"
    "  register [--force] FILE...  add scripts to the registered list (as full paths;\n"
    "                              a missing file is refused unless --force; a file with no\n"
    "                              section is registered with a warning)\n"
    "  unregister FILE...          take scripts off the registered list\n"
    "  unregister --all            empty the registered list, whatever it holds (also one\n"
    "                              that cannot be read)\n"
    "  lint FILE                   warnings, as FILE:LINE: text, for what the reader skips or\n"
    "                              accepts silently; exit 1 when there is any\n"
    "  import [--format F] [--name SECTION] [--keep-names] PALETTE|-...\n"
    "                              a palette as colour script sections, on stdout: one, and one\n"
    "                              per group; names become Pascal identifiers (the palette's\n"
    "                              own kept on a ; line) unless --keep-names. Several files are\n"
    "                              one import: design tokens and style sheets as one (aliases\n"
    "                              and variables across them), others side by side. F, else seen "
    "from\n"
    "                              the content: @READ@\n"
    "  import-gpl PALETTE [SECTION]  the same, as first named\n"
    "  find [--script FILE] [--nearest N] [--format text|json] [--colour] [--all] QUERY\n"
    "                              colours of the registered scripts (or of FILE alone), as\n"
    "                              SECTION<tab>NAME<tab>$00BBGGRR<tab>#rrggbb<tab>deltaE<tab>\n"
    "                              DESIGNER (the designer's name on the colour's ; line): for a\n"
    "                              colour (#rrggbb, #rgb, $00BBGGRR, rgb(r, g, b), and as import\n"
    "                              reads them rgba(), hsl(), hsla(), #rgba, #rrggbbaa, the\n"
    "                              alpha left out; with --colour also rrggbb or a decimal\n"
    "                              value) those exactly it, then the N nearest by CIEDE2000\n"
    "                              (5); else the names, the constant's or the designer's, that\n"
    "                              hold QUERY (a leading cl optional), in catalogue order.\n"
    "                              Sections hidden by an earlier file only with --all, which\n"
    "                              adds each match's file (the seventh column marks a system\n"
    "                              colour); exit 1 when nothing matches\n"
    "  --help                      this text\n"
    "  --version                   the version\n"
    "\n"
    "Errors print \"ccs-tool: \" and the picker's error text on stderr and exit\n"
    "with 1; wrong usage names what is wrong, prints this text and exits with 2.\n";

// A list of formats folded into the usage's second column, its first line
// going on after `first` characters of the column.
std::string Folded(const std::string& list, std::size_t first) {
    constexpr std::size_t column = 30, width = 92;
    std::string out, line;
    std::size_t room = width - column - first;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string word = list.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            out += line + "\n" + std::string(column, ' ');
            line.clear();
            room = width - column;
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + line;
}

// The usage, its lists of formats from the table of formats.
std::string Usage() {
    std::string text = UsageTemplate;
    const auto put = [&](const char* mark, const std::string& list) {
        const std::size_t at = text.find(mark);
        const std::size_t lineStart = text.rfind('\n', at) + 1;
        text.replace(at, std::strlen(mark), Folded(list, at - lineStart - 30));
    };
    put("@READ@", ccp::ReadFormatsUsage());
    put("@WRITTEN@", ccp::WriteFormatsUsage());
    return text;
}

void Print(const ccp::StringList& list) {
    for (const auto& s : list.Items()) {
        Out(s);
        Out("\n");
    }
}

// The text of a failure: the picker's own, then, where there is more to say
// than its window says, why: the system's reason a file could not be written,
// and the settings file's own error behind "Failed to set data for 'Count'".
std::string Explained(const std::exception& e) {
    std::string text = ccp::ErrorText(e);
    if (const auto* unwritten = dynamic_cast<const ccp::EFCreateError*>(&e);
        unwritten && unwritten->Reason() > 0)
        text += ": " + ccp::SystemErrorText(unwritten->Reason());
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& cause) {
        text += ": " + Explained(cause);
    }
    return text;
}

// The command named `name`, from every family's table.
const ccp::tool::Command* Find(const std::string& name) {
    for (const auto family :
         {ccp::tool::ListCommands(), ccp::tool::ExportCommands(), ccp::tool::RegisterCommands(),
          ccp::tool::ImportCommands(), ccp::tool::LintCommands(), ccp::tool::FindCommands()})
        for (const auto& cmd : family)
            if (name == cmd.name)
                return &cmd;
    return nullptr;
}

// The usage, after what was wrong when there is something to name.
int UsageError(const std::string& what = {}) {
    if (!what.empty())
        std::fprintf(stderr, "ccs-tool: %s\n\n", what.c_str());
    std::fputs(Usage().c_str(), stderr);
    return 2;
}

// Every failure says it is ours, in front of the picker's own text.
std::string Prefixed(std::string text) {
    return text.starts_with("ccs-tool: ") ? text : "ccs-tool: " + text;
}

std::string Arguments(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

} // namespace

int main(int argc, char** argv) {
    ccp::IgnoreWriteSignals();
#ifdef _WIN32
    // What is printed and read are bytes: a colour script's CR LF must not
    // become CR CR LF, and lists and errors print as they do everywhere.
    _setmode(_fileno(stdin), _O_BINARY); // a palette piped in keeps its CR LF
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    Args args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        Out(std::string("ccs-tool ") + ccp::AppVersion + "\n");
        return Flushed() ? 0 : 1;
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Out(Usage());
        return Flushed() ? 0 : 1;
    }
    if (args.empty())
        return UsageError("a command is needed");
    const ccp::tool::Command* cmd = Find(args[0]);
    if (!cmd)
        return UsageError("unknown command '" + args[0] + "'");
    const std::size_t given = args.size() - 1;
    if (cmd->argCount == OneOrMore && given == 0)
        return UsageError(args[0] + ": arguments are needed");
    if (cmd->argCount != OneOrMore && given != cmd->argCount)
        return UsageError(args[0] + ": " + Arguments(cmd->argCount) + " expected, " +
                          std::to_string(given) + " given");
    ccp::StringList out;
    Ended ended;
    try {
        ended = cmd->run({args.begin() + 1, args.end()}, out);
    } catch (const ccp::tool::Misuse& e) {
        return UsageError(e.what());
    } catch (const std::exception& e) {
        Print(out);
        (void)Flushed();
        std::fprintf(stderr, "%s\n", Prefixed(Explained(e)).c_str());
        return 1;
    }
    if (ended == Ended::UsageMistake)
        return UsageError(args[0] + ": wrong arguments");
    Print(out);
    const bool printed = Flushed();
    // A warning that could not be written is a failure too; there is no
    // other channel left to say so on.
    const bool warned = std::fflush(stderr) == 0 && !std::ferror(stderr);
    return printed && warned && ended == Ended::Done ? 0 : 1;
}
