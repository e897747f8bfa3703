// lint FILE: what the reader skips or accepts silently, as FILE:LINE: text.
#include "cli/Command.h"

#include "base/TextFile.h"
#include "cli/Lint.h"

namespace ccp::tool {

namespace {

const Command Commands[] = {
    {"lint", 1,
     [](const Args& a, StringList& out) -> Ended {
         for (const auto& w : LintScript(Reading(a[0], [&] { return ReadFileBytes(a[0]); })))
             out.Add(a[0] + ":" + w);
         return out.Count() > 0 ? Ended::Warned : Ended::Done;
     }},
};

} // namespace

std::span<const Command> LintCommands() {
    return Commands;
}

} // namespace ccp::tool
