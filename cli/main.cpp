// ccs-tool: the picker's colour script operations from a terminal.
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "cli/Identifiers.h"
#include "cli/Import.h"
#include "cli/Lint.h"
#include "cli/Palette.h"
#include "cli/PaletteExport.h"
#include "platform/Registry.h"
#ifndef _WIN32
#include "platform/posix/HiveFileStore.h"
#endif
#include "scripts/InstalledScripts.h"
#include "scripts/Konsts.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "scripts/SectionCatalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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
    "  export [--script FILE] [--unit NAME] SECTION OUT\n"
    "                              write SECTION of the registered scripts (or of FILE alone)\n"
    "                              to the file OUT as a Delphi unit, as the picker's Export\n"
    "                              does; OUT - is standard output. The unit is named NAME, or\n"
    "                              after OUT's file name (after SECTION for -)\n"
    "  export --format gpl|css|json [--script FILE] SECTION OUT\n"
    "                              the same as a GIMP palette, CSS custom properties or a JSON\n"
    "                              object of name to #rrggbb; what has no RGB value (a system\n"
    "                              colour) is written as a comment, or left out of JSON, and\n"
    "                              reported on stderr\n"
    "  export --check [--format F] [--script FILE] [--unit NAME] SECTION OUT\n"
    "                              exit 0 when OUT holds exactly what export would write,\n"
    "                              1 with the reason when it does not (for a build's checks)\n"
    "  register [--force] FILE...  add scripts to the registered list (as full paths;\n"
    "                              a missing file is refused unless --force)\n"
    "  unregister FILE...          take scripts off the registered list\n"
    "  unregister --all            empty the registered list, whatever it holds (also one\n"
    "                              that cannot be read)\n"
    "  lint FILE                   warnings, as FILE:LINE: text, for what the reader skips or\n"
    "                              accepts silently; exit 1 when there is any\n"
    "  import [--format F] [--name SECTION] [--keep-names] PALETTE|-\n"
    "                              a palette as colour script sections, on stdout: one, and one\n"
    "                              per group; names become Pascal identifiers (the palette's\n"
    "                              own kept on a ; line) unless --keep-names. F, else seen from\n"
    "                              the content: gpl (GIMP), rgb (X11 rgb.txt), hex (#rrggbb\n"
    "                              lines), soc (LibreOffice), scribus, sbz (SwatchBooker), ase\n"
    "                              (Adobe swatch exchange)\n"
    "  import-gpl PALETTE [SECTION]  the same, as first named\n"
    "  --help                      this text\n"
    "  --version                   the version\n"
    "\n"
    "Errors print the picker's error text on stderr and exit with 1;\n"
    "wrong usage exits with 2.\n";

using Args = std::vector<std::string>;

constexpr std::size_t OneOrMore = static_cast<std::size_t>(-1);

// How a command ended, when it did not fail.
enum class Ended {
    Done,
    Warned,       // warnings were printed: exit status 1, no error text
    UsageMistake, // the usage text, exit status 2
};

struct Command {
    const char* name;
    std::size_t argCount; // OneOrMore: any number from one

    // Fills `out`; what it added before an error is still printed.
    Ended (*run)(const Args& args, ccp::StringList& out);
};

// The error of a file the command read, named: "ccs-tool: PATH: File not
// found". The picker's own texts stay as they are; only here is there no
// window to tell which file a text is about.
[[noreturn]] void FileFailed(const std::string& path, const ccp::EInOutError& e) {
    throw ccp::Exception("ccs-tool: " + path + ": " + e.what());
}

template <class F> decltype(auto) Reading(const std::string& path, F&& read) {
    try {
        return read();
    } catch (const ccp::EInOutError& e) {
        FileFailed(path, e);
    }
}

// The registered scripts as the picker loads them: the installed list read
// entry by entry, each script's sections added as it is read, up to the first
// script that cannot be read. What came before stays, as in the picker.
struct Registered {
    ccp::SectionCatalogue catalogue;
    std::string failure;              // "ccs-tool: PATH: text" of the script that failed
    std::string failedAt, failedWith; // its path and its error
    // Each section with the script it came from, in catalogue order.
    std::vector<std::pair<std::string, std::string>> sections;
};

class RegisteredLoader : public ccp::Strings {
  public:
    explicit RegisteredLoader(Registered& out) : out_(out) {}
    void Clear() override { out_ = {}; }
    void Add(const std::string& path) override {
        ++count_;
        if (!out_.failure.empty())
            return;
        const int before = selector_.Count();
        try {
            out_.catalogue.AddColorTable(path, selector_);
        } catch (const ccp::EInOutError& e) {
            out_.failure = "ccs-tool: " + path + ": " + e.what();
            out_.failedAt = path;
            out_.failedWith = e.what();
            return;
        }
        for (int i = before; i < selector_.Count(); ++i)
            out_.sections.emplace_back(selector_.Get(i), path);
    }
    int Count() const override { return count_; }
    std::string Get(int) const override { return {}; }

  private:
    Registered& out_;
    ccp::StringList selector_;
    int count_ = 0;
};

// Loads into `out`; a failing registry value throws its own text, with what
// was loaded before it kept in `out`.
void LoadRegistered(Registered& out) {
    auto store = ccp::CreateUserRegistryStore();
    ccp::TRegistry reg(*store);
    RegisteredLoader loader(out);
    ccp::ReadInstalledScripts(reg, loader);
}

// The file the picker's Export reads SECTION from: the first registered file
// that has it. `warning` receives what to say of a script after it that could
// not be read.
std::string RegisteredFile(const std::string& section, std::string* warning = nullptr) {
    Registered registered;
    LoadRegistered(registered);
    if (!registered.catalogue.HasSection(section)) {
        // The section may well be in the script that could not be read.
        if (!registered.failure.empty())
            throw ccp::Exception(registered.failure);
        // A mistyped name must not quietly replace OUT with an empty unit.
        throw ccp::Exception("No registered script has a section named '" + section + "'");
    }
    if (warning && !registered.failure.empty())
        *warning = "ccs-tool: warning: " + registered.failedAt + ": " + registered.failedWith +
                   " (neither it nor the scripts after it were read)";
    return registered.catalogue.ResolveFile(section);
}

// The first error a write to standard output met. stdio keeps only that one
// happened, and errno is long gone by the time the output is flushed; once a
// reader has quit, nothing more is sent its way.
int outError = 0;

void Out(std::string_view bytes) {
    if (outError != 0 || bytes.empty())
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        outError = errno != 0 ? errno : EIO;
}

void Warn(const std::string& warning) {
    if (!warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
}

// Exports `section` of the registered scripts to `path`. The catalogue that
// names the section's script reads every registered one, a pass of its own
// over a large palette. So it is read beside the export, which starts at once
// on the first script holding the section; the unit takes the old one's place
// only once the catalogue has come through and named that script too.
void ExportRegistered(const std::string& section, const std::string& path,
                      const std::string& unit) {
    std::string likely;
    try {
        auto store = ccp::CreateUserRegistryStore();
        ccp::TRegistry reg(*store);
        ccp::StringList scripts;
        ccp::ReadInstalledScripts(reg, scripts);
        for (const auto& script : scripts.Items())
            if (ccp::once::HasSection(script, section)) {
                likely = script;
                break;
            }
    } catch (const std::exception&) {
        // No guess: the catalogue, read first, tells what is wrong.
    }
    std::string warning;
    std::shared_future<std::string> named;
    if (!likely.empty())
        try {
            named = std::async(std::launch::async, [&] {
                        return RegisteredFile(section, &warning);
                    }).share();
        } catch (const std::system_error&) {
        }
    if (!named.valid() || !ccp::ExportSection(
                              path, likely, section, [&] { return named.get() == likely; }, unit))
        ccp::ExportSection(path, named.valid() ? named.get() : RegisteredFile(section, &warning),
                           section, {}, unit);
    if (named.valid())
        named.wait(); // the warning is written by the catalogue's thread
    Warn(warning);
}

// export [--check] [--script FILE] [--unit NAME] SECTION OUT
struct ExportArgs {
    bool check = false;
    std::string script, unit, section, out;
    std::string format = "pas"; // or a designer's format: gpl, css, json
};

bool ParseExport(const Args& a, ExportArgs& e) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--check") {
            e.check = true;
        } else if ((a[i] == "--script" || a[i] == "--unit" || a[i] == "--format") &&
                   i + 1 < a.size()) {
            (a[i] == "--script" ? e.script : a[i] == "--unit" ? e.unit : e.format) = a[i + 1];
            ++i;
        } else {
            rest.push_back(a[i]);
        }
    }
    if (rest.size() != 2 || (e.check && rest[1] == "-"))
        return false;
    // A unit's name means nothing to the other formats.
    if (e.format != "pas" && (!ccp::IsPaletteFormat(e.format) || !e.unit.empty()))
        return false;
    e.section = rest[0];
    e.out = rest[1];
    // A unit written to a pipe has no file name to be named after.
    if (e.out == "-" && e.unit.empty())
        e.unit = ccp::PascalIdentifier(e.section);
    return true;
}

// The section as the picker would export it: from the named script, or from
// the first registered one that has it.
std::unique_ptr<ccp::SectionValues> SectionToExport(const ExportArgs& e) {
    if (!e.script.empty())
        return Reading(e.script,
                       [&] { return std::make_unique<ccp::SectionValues>(e.script, e.section); });
    std::string warning;
    const std::string file = RegisteredFile(e.section, &warning);
    auto values =
        Reading(file, [&] { return std::make_unique<ccp::SectionValues>(file, e.section); });
    Warn(warning);
    return values;
}

// The unit on standard output: every value is looked up first, so a failing
// one prints nothing of the unit.
void ExportToStandardOutput(const ExportArgs& e) {
    const auto values = SectionToExport(e);
    std::vector<std::int32_t> looked(values->Count());
    for (std::size_t i = 0; i < looked.size(); ++i)
        looked[i] = values->ValueOf(i);
    ccp::FormatPascalUnit(
        e.unit, values->Count(), [&](std::size_t i) { return values->Name(i); },
        [&](std::size_t i) { return looked[i]; }, [](std::string_view piece) { Out(piece); });
}

// The section in a designer's format, to OUT or standard output; what has no
// RGB value is reported on standard error. Every value is looked up first,
// so a failing one writes nothing.
std::string PaletteText(const ExportArgs& e) {
    const auto values = SectionToExport(e);
    std::vector<std::int32_t> looked(values->Count());
    for (std::size_t i = 0; i < looked.size(); ++i)
        looked[i] = values->ValueOf(i);
    return ccp::FormatPalette(
        e.format, e.section, looked.size(), [&](std::size_t i) { return values->Name(i); },
        [&](std::size_t i) { return looked[i]; },
        [](const std::string& what) { Warn("ccs-tool: warning: " + what); });
}

void ExportPalette(const ExportArgs& e) {
    const std::string text = PaletteText(e);
    if (e.out == "-")
        Out(text);
    else if (const int err = ccp::ReplaceFile(e.out, text))
        throw ccp::EFCreateError("Cannot create file " + e.out, err);
}

// The number (from 1) of the first line where the two texts part.
std::size_t FirstDifferentLine(const std::string& a, const std::string& b) {
    const auto end = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
    return 1 + static_cast<std::size_t>(std::count(a.begin(), end, '\n'));
}

void CheckExport(const ExportArgs& e) {
    std::string unit;
    if (e.format == "pas") {
        const auto values = SectionToExport(e);
        const auto name = [&](std::size_t i) { return values->Name(i); };
        const auto value = [&](std::size_t i) { return values->ValueOf(i); };
        ccp::FormatPascalUnit(e.unit.empty() ? ccp::UnitNameFor(e.out) : e.unit, values->Count(),
                              name, value, [&](std::string_view piece) { unit.append(piece); });
    } else {
        unit = PaletteText(e);
    }
    std::string current;
    try {
        current = ccp::ReadFileBytes(e.out);
    } catch (const ccp::EInOutError& error) {
        throw ccp::Exception(e.out + ": " + error.what());
    }
    if (current != unit)
        throw ccp::Exception(e.out + ": differs from the export at line " +
                             std::to_string(FirstDifferentLine(current, unit)));
}

// The path the system opens for `path`, in full. ".." is never removed as
// text: after a link it leads somewhere else. The folder is resolved where it
// exists; the file's own name stays, so a registered link stays a link.
std::string Absolute(const std::string& path) {
    const std::string full = std::filesystem::absolute(path).string();
    const std::string name = ccp::NameOf(full);
    if (name.empty() || name == "." || name == "..")
        return full;
    std::error_code ec;
    const auto folder = std::filesystem::canonical(ccp::FolderOf(full), ec);
    if (ec)
        return full;
    return (folder / name).string();
}

// Reads the registered list, changes it, and saves it in one piece under the
// settings file's lock, so that changes made at the same time all survive.
// A list that cannot be read has no entries to add to or take from: say
// where it is and how to replace it, since nothing here will guess at it.
void ChangeList(const std::function<void(std::vector<std::string>&)>& change) {
    auto store = ccp::CreateUserRegistryStore();
    ccp::TRegistry reg(*store);
    try {
        ccp::UpdateInstalledScripts(reg, change);
    } catch (const ccp::EUnreadableList& e) {
#ifdef _WIN32
        const std::string where = std::string(ccp::TRegistry::RootKey) + "\\" + ccp::ColorTablesKey;
#else
        const std::string where = ccp::HiveFileStore::DefaultPath();
#endif
        throw ccp::Exception("ccs-tool: the registered list in " + where + " cannot be read (" +
                             e.what() +
                             "); replace it with 'ccs-tool unregister --all', or with OK in the "
                             "picker's Options");
    }
}

// import [--format F] [--name SECTION] [--keep-names] FILE|-, or as first
// named, import-gpl PALETTE [SECTION]: the palette as a colour script
// section, on standard output.
Ended Import(const Args& a, bool firstForm) {
    ccp::ImportOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!firstForm && a[i] == "--keep-names") {
            options.keepNames = true;
        } else if (!firstForm && (a[i] == "--format" || a[i] == "--name") && i + 1 < a.size()) {
            (a[i] == "--format" ? options.format : options.section) = a[i + 1];
            ++i;
        } else {
            rest.push_back(a[i]);
        }
    }
    if (rest.empty() || rest.size() > (firstForm ? 2u : 1u))
        return Ended::UsageMistake;
    const std::string& file = rest[0];
    if (firstForm && rest.size() == 2)
        options.section = rest[1];
    options.fallback = file == "-" ? "Palette" : std::filesystem::path(file).stem().string();
    std::string text;
    try {
        // Read a block at a time up to the bound a palette has.
        std::string bytes = file == "-" ? ccp::ReadPaletteInput(stdin)
                                        : Reading(file, [&] { return ccp::ReadPaletteFile(file); });
        text = ccp::ImportPalette(std::move(bytes), options);
    } catch (const ccp::PaletteError& e) {
        throw ccp::Exception((file == "-" ? std::string("standard input") : file) +
                             (e.line ? ":" + std::to_string(e.line) : std::string()) + ": " +
                             e.what());
    }
    Out(text);
    return Ended::Done;
}

const Command Commands[] = {
    {"sections", 1,
     [](const Args& a, ccp::StringList& out) -> Ended {
         Reading(a[0], [&] { ccp::GetSectionNames(a[0], out); });
         return Ended::Done;
     }},
    // The one-shot commands read the file once, straight through, and print
    // as they go: a section of a million colours costs one pass.
    {"colors", 2,
     [](const Args& a, ccp::StringList&) -> Ended {
         Reading(a[0], [&] {
             ccp::once::ForEachColorName(a[0], a[1], [](std::string_view name) {
                 Out(name); // empty for an entry without its closing quote
                 Out("\n");
             });
         });
         return Ended::Done;
     }},
    {"value", 3,
     [](const Args& a, ccp::StringList& out) -> Ended {
         out.Add(ccp::ColorLiteral(
             Reading(a[0], [&] { return ccp::once::GetColorValue(a[0], a[1], a[2]); })));
         return Ended::Done;
     }},
    {"installed", 0,
     [](const Args&, ccp::StringList& out) -> Ended {
         auto store = ccp::CreateUserRegistryStore();
         ccp::TRegistry reg(*store);
         ccp::ReadInstalledScripts(reg, out);
         return Ended::Done;
     }},
    {"catalogue", 0,
     [](const Args&, ccp::StringList& out) -> Ended {
         Registered registered;
         // Whatever the catalogue holds is printed, also when a later file fails.
         auto copy = [&] {
             for (const auto& e : registered.catalogue.Items())
                 out.Add(e);
         };
         try {
             LoadRegistered(registered);
         } catch (...) {
             copy();
             throw;
         }
         copy();
         // A name an earlier script gives already is never read from a later
         // one: say which, for nobody expects it.
         ccp::TextMap<std::string> first;
         for (const auto& [name, path] : registered.sections) {
             const auto [kept, isNew] = first.try_emplace(ccp::UpperCase(name), path);
             if (!isNew && kept->second != path)
                 std::fprintf(stderr,
                              "ccs-tool: warning: section '%s' of %s is hidden by the one of %s\n",
                              name.c_str(), path.c_str(), kept->second.c_str());
         }
         if (!registered.failure.empty())
             throw ccp::Exception(registered.failure);
         return Ended::Done;
     }},
    {"export", OneOrMore,
     [](const Args& a, ccp::StringList&) -> Ended {
         ExportArgs e;
         if (!ParseExport(a, e))
             return Ended::UsageMistake;
         if (e.check) {
             CheckExport(e);
         } else if (e.format != "pas") {
             ExportPalette(e);
         } else if (e.out == "-") {
             ExportToStandardOutput(e);
         } else if (e.script.empty()) {
             ExportRegistered(e.section, e.out, e.unit);
         } else {
             Reading(e.script, [&] { ccp::ExportSection(e.out, e.script, e.section, {}, e.unit); });
         }
         return Ended::Done;
     }},
    {"lint", 1,
     [](const Args& a, ccp::StringList& out) -> Ended {
         for (const auto& w :
              ccp::LintScript(Reading(a[0], [&] { return ccp::ReadFileBytes(a[0]); })))
             out.Add(a[0] + ":" + w);
         return out.Count() > 0 ? Ended::Warned : Ended::Done;
     }},
    {"import", OneOrMore, [](const Args& a, ccp::StringList&) { return Import(a, false); }},
    // The first name of import, kept for the scripts that use it.
    {"import-gpl", OneOrMore, [](const Args& a, ccp::StringList&) { return Import(a, true); }},
    {"register", OneOrMore,
     [](const Args& a, ccp::StringList&) -> Ended {
         const bool force = a[0] == "--force";
         if (force && a.size() == 1)
             return Ended::UsageMistake;
         std::vector<std::string> paths;
         for (std::size_t i = force ? 1 : 0; i < a.size(); ++i) {
             const std::string path = Absolute(a[i]);
             if (!force) {
                 // Only a script the picker can read goes on the list.
                 ccp::StringList sections;
                 Reading(path, [&] { ccp::GetSectionNames(path, sections); });
             }
             paths.push_back(path);
         }
         std::vector<std::string> already;
         ChangeList([&](std::vector<std::string>& list) {
             already.clear();
             for (const auto& path : paths)
                 if (std::find(list.begin(), list.end(), path) == list.end())
                     list.push_back(path);
                 else
                     already.push_back(path);
         });
         for (const auto& path : already)
             std::fprintf(stderr, "%s: already registered\n", path.c_str());
         return Ended::Done;
     }},
    {"unregister", OneOrMore,
     [](const Args& a, ccp::StringList&) -> Ended {
         if (a[0] == "--all") {
             if (a.size() != 1)
                 return Ended::UsageMistake;
             // Whatever is stored, readable or not, is replaced whole.
             auto store = ccp::CreateUserRegistryStore();
             ccp::TRegistry reg(*store);
             ccp::WriteInstalledScripts(reg, {});
             return Ended::Done;
         }
         ChangeList([&](std::vector<std::string>& list) {
             for (const auto& arg : a) {
                 const std::string path = Absolute(arg);
                 // Lists saved before paths were resolved hold them as text.
                 const std::string lexical =
                     std::filesystem::absolute(arg).lexically_normal().string();
                 const auto before = list.size();
                 std::erase_if(list, [&](const std::string& e) {
                     return e == path || e == arg || e == lexical;
                 });
                 if (list.size() == before)
                     throw ccp::Exception(arg + ": not registered");
             }
         });
         return Ended::Done;
     }},
};

void Print(const ccp::StringList& list) {
    for (const auto& s : list.Items()) {
        Out(s);
        Out("\n");
    }
}

// Whether everything printed reached standard output; when it did not, says
// so on standard error, as any other failure.
bool Flushed() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && outError == 0)
        return true;
    const int err = outError != 0 ? outError : errno != 0 ? errno : EIO;
    std::fprintf(stderr, "standard output: %s\n", std::strerror(err));
    return false;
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

int UsageError() {
    std::fputs(Usage, stderr);
    return 2;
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
        Out(Usage);
        return Flushed() ? 0 : 1;
    }
    if (args.empty())
        return UsageError();
    for (const auto& cmd : Commands) {
        if (args[0] != cmd.name)
            continue;
        if (cmd.argCount == OneOrMore ? args.size() < 2 : args.size() - 1 != cmd.argCount)
            return UsageError();
        ccp::StringList out;
        Ended ended;
        try {
            ended = cmd.run({args.begin() + 1, args.end()}, out);
        } catch (const std::exception& e) {
            Print(out);
            Flushed();
            std::fprintf(stderr, "%s\n", Explained(e).c_str());
            return 1;
        }
        if (ended == Ended::UsageMistake)
            return UsageError();
        Print(out);
        const bool printed = Flushed();
        // A warning that could not be written is a failure too; there is no
        // other channel left to say so on.
        const bool warned = std::fflush(stderr) == 0 && !std::ferror(stderr);
        return printed && warned && ended == Ended::Done ? 0 : 1;
    }
    return UsageError();
}
