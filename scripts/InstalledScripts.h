#pragma once

#include "platform/Registry.h"
#include "scripts/Strings.h"

namespace ccp {

// The installed-script list: "Count" and "Table0".."Table<Count-1>" under the
// colour tables key. `paths` is cleared once "Count" has been read, then each
// path is added as soon as it is read, so what was read before a failing
// value stays there. False, with `paths` untouched, when the key is absent or
// cannot be opened.
bool ReadInstalledScripts(TRegistry& reg, Strings& paths);

// The value name of entry `index`: "Table" and the index in decimal.
std::string TableValueName(int index);

} // namespace ccp
