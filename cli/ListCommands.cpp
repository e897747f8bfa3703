// sections, colors, value, installed, catalogue: what the scripts and the
// registered list hold, printed.
#include "cli/Command.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextTable.h"
#include "platform/Registry.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"

#include <cstdio>

namespace ccp::tool {

namespace {

const Command Commands[] = {
    {"sections", 1,
     [](const Args& a, StringList& out) -> Ended {
         Reading(a[0], [&] { GetSectionNames(a[0], out); });
         return Ended::Done;
     }},
    // The one-shot commands read the file once, straight through, and print
    // as they go: a section of a million colours costs one pass.
    {"colors", 2,
     [](const Args& a, StringList&) -> Ended {
         Reading(a[0], [&] {
             once::ForEachColorName(a[0], a[1], [](std::string_view name) {
                 Out(name); // empty for an entry without its closing quote
                 Out("\n");
             });
         });
         return Ended::Done;
     }},
    {"value", 3,
     [](const Args& a, StringList& out) -> Ended {
         out.Add(
             ColorLiteral(Reading(a[0], [&] { return once::GetColorValue(a[0], a[1], a[2]); })));
         return Ended::Done;
     }},
    {"installed", 0,
     [](const Args&, StringList& out) -> Ended {
         auto store = CreateUserRegistryStore();
         TRegistry reg(*store);
         ReadInstalledScripts(reg, out);
         return Ended::Done;
     }},
    {"catalogue", 0,
     [](const Args&, StringList& out) -> Ended {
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
         WarnHiddenSections(registered);
         if (!registered.failure.empty())
             throw Exception(registered.failure);
         return Ended::Done;
     }},
};

} // namespace

std::span<const Command> ListCommands() {
    return Commands;
}

} // namespace ccp::tool
