#pragma once

#include "platform/Registry.h"
#include "scripts/Strings.h"

#include <string>
#include <vector>

namespace ccp {

// The installed-script list: "Count" and "Table0".."Table<Count-1>" under the
// colour tables key. `paths` is cleared once "Count" has been read, then each
// path is added as soon as it is read, so what was read before a failing
// value stays there. False, with `paths` untouched, when the key is absent or
// cannot be opened.
bool ReadInstalledScripts(TRegistry& reg, Strings& paths);

// Replaces the stored list with `paths` in one step: "Count" and exactly
// "Table0".."Table<n-1>", nothing else of the old key. A failure stores
// nothing and throws "Failed to set data for 'Count'".
void WriteInstalledScripts(TRegistry& reg, const std::vector<std::string>& paths);

// The most entries a stored list is read with. "Count" is the user's to edit;
// a stray value in the billions must neither hang the reader nor exhaust
// memory. No real list comes near it.
inline constexpr int MaxInstalledScripts = 65536;

// The value name of entry `index`: "Table" and the index in decimal.
std::string TableValueName(int index);

} // namespace ccp
