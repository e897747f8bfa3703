// register and unregister: the picker's list of installed scripts, changed.
#include "cli/Command.h"

#include "base/Errors.h"
#include "base/Path.h"
#include "platform/Registry.h"
#ifndef _WIN32
#include "platform/posix/HiveFileStore.h"
#endif
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"
#include "scripts/ProgramConstants.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace ccp::tool {

namespace {

// The path the system opens for `path`, in full. ".." is never removed as
// text: after a link it leads somewhere else. The folder is resolved where it
// exists; the file's own name stays, so a registered link stays a link.
std::string Absolute(const std::string& path) {
    const std::string full = std::filesystem::absolute(path).string();
    const std::string name = NameOf(full);
    if (name.empty() || name == "." || name == "..")
        return full;
    std::error_code ec;
    const auto folder = std::filesystem::canonical(FolderOf(full), ec);
    if (ec)
        return full;
    return (folder / name).string();
}

// Reads the registered list, changes it, and saves it in one piece under the
// settings file's lock, so that changes made at the same time all survive.
// A list that cannot be read has no entries to add to or take from: say
// where it is and how to replace it, since nothing here will guess at it.
void ChangeList(const std::function<void(std::vector<std::string>&)>& change) {
    auto store = CreateUserRegistryStore();
    TRegistry reg(*store);
    try {
        UpdateInstalledScripts(reg, change);
    } catch (const EUnreadableList& e) {
#ifdef _WIN32
        const std::string where = std::string(TRegistry::RootKey) + "\\" + ColorTablesKey;
#else
        const std::string where = HiveFileStore::DefaultPath();
#endif
        throw Exception("ccs-tool: the registered list in " + where + " cannot be read (" +
                        e.what() +
                        "); replace it with 'ccs-tool unregister --all', or with OK in the "
                        "picker's Options");
    }
}

const Command Commands[] = {
    {"register", OneOrMore,
     [](const Args& a, StringList&) -> Ended {
         const bool force = a[0] == "--force";
         if (force && a.size() == 1)
             throw Misuse("register: --force needs a FILE");
         std::vector<std::string> paths, palettes;
         for (std::size_t i = force ? 1 : 0; i < a.size(); ++i) {
             if (a[i].starts_with("-") && a[i] != "-")
                 throw Misuse("register: unknown option '" + a[i] + "'" +
                              (a[i] == "--force" ? " (it comes first)" : ""));
             const std::string path = Absolute(a[i]);
             if (!force) {
                 // Only a script the picker can read goes on the list.
                 StringList sections;
                 Reading(path, [&] { GetSectionNames(path, sections); });
                 // A palette registered for a script shows nothing in the
                 // picker, and says nothing there either.
                 if (sections.Count() == 0)
                     palettes.push_back(a[i]);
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
             std::fprintf(stderr, "ccs-tool: %s: already registered\n", path.c_str());
         for (const auto& file : palettes)
             std::fprintf(stderr,
                          "ccs-tool: warning: not a colour script: %s has no BEGIN_SECTION; to "
                          "read a palette, use 'ccs-tool import'\n",
                          file.c_str());
         return Ended::Done;
     }},
    {"unregister", OneOrMore,
     [](const Args& a, StringList&) -> Ended {
         if (a[0] == "--all") {
             if (a.size() != 1)
                 throw Misuse("unregister: --all takes no FILE, not '" + a[1] + "'");
             // Whatever is stored, readable or not, is replaced whole.
             auto store = CreateUserRegistryStore();
             TRegistry reg(*store);
             WriteInstalledScripts(reg, {});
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
                     throw Exception(arg + ": not registered");
             }
         });
         return Ended::Done;
     }},
};

} // namespace

std::span<const Command> RegisterCommands() {
    return Commands;
}

} // namespace ccp::tool
