#pragma once
// What every ccs-tool command shares: the command table's type, printing,
// naming the file an error is about, and the registered scripts as the
// picker loads them.
#include "base/Errors.h"
#include "scripts/SectionCatalogue.h"
#include "scripts/Strings.h"

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ccp::tool {

using Args = std::vector<std::string>;

inline constexpr std::size_t OneOrMore = static_cast<std::size_t>(-1);

// How a command ended, when it did not fail.
enum class Ended {
    Done,
    Warned,       // warnings were printed: exit status 1, no error text
    UsageMistake, // the usage text, exit status 2
};

// A command used wrongly: "ccs-tool: " and the text, then the usage, exit
// status 2. The text names the command and what is wrong with its arguments.
class Misuse : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Command {
    const char* name;
    std::size_t argCount; // OneOrMore: any number from one

    // Fills `out`; what it added before an error is still printed.
    Ended (*run)(const Args& args, StringList& out);
};

// Each family's commands, in the files named after them.
std::span<const Command> ListCommands();
std::span<const Command> ExportCommands();
std::span<const Command> RegisterCommands();
std::span<const Command> ImportCommands();
std::span<const Command> LintCommands();
std::span<const Command> FindCommands();

// The error of a file the command read, named: "ccs-tool: PATH: File not
// found". The picker's own texts stay as they are; only here is there no
// window to tell which file a text is about.
[[noreturn]] void FileFailed(const std::string& path, const EInOutError& e);

template <class F> decltype(auto) Reading(const std::string& path, F&& read) {
    try {
        return read();
    } catch (const EInOutError& e) {
        FileFailed(path, e);
    }
}

// Writes to standard output; after the first failed write nothing more is
// sent, and Flushed reports it.
void Out(std::string_view bytes);
// Whether everything printed reached standard output; when it did not, says
// so on standard error, as any other failure.
[[nodiscard]] bool Flushed();
// A line on standard error; nothing for an empty text.
void Warn(const std::string& warning);

// The registered scripts as the picker loads them: the installed list read
// entry by entry, each script's sections added as it is read, up to the first
// script that cannot be read. What came before stays, as in the picker.
struct Registered {
    SectionCatalogue catalogue;
    std::string failure;              // "ccs-tool: PATH: text" of the script that failed
    std::string failedAt, failedWith; // its path and its error
    // Each section with the script it came from, in catalogue order.
    std::vector<std::pair<std::string, std::string>> sections;
};

// `text` for a line of output whose lines and columns must hold: tab, line
// feed and CR written \t, \n and \r, other control bytes \xHH. A backslash
// stays as it is, as in a Windows path, unless `backslash`: then it is \\,
// so that a name's "\t" and its tab read apart. JSON output is the exact
// form.
std::string Escaped(std::string_view text, bool backslash = false);

// A name an earlier script gives already is never read from a later one: says
// so on standard error for each such section, "ccs-tool: warning: section 'N'
// of LATER is hidden by the one of EARLIER", where `about` (when given)
// accepts either file.
void WarnHiddenSections(const Registered& registered,
                        const std::function<bool(const std::string&)>& about = {});

// Loads into `out`; a failing registry value throws its own text, with what
// was loaded before it kept in `out`.
void LoadRegistered(Registered& out);

// The file the picker's Export reads SECTION from: the first registered file
// that has it. `warning` receives what to say of a script after it that could
// not be read.
std::string RegisteredFile(const std::string& section, std::string* warning = nullptr);

} // namespace ccp::tool
