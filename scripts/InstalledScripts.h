#pragma once

#include "base/Errors.h"
#include "platform/Registry.h"
#include "scripts/Strings.h"

#include <functional>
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

// The stored list holds a value that cannot be read as part of a list
// ("Invalid data type for 'Count'", the value's own text): it can only be
// replaced whole.
class EUnreadableList : public ERegistryException {
  public:
    using ERegistryException::ERegistryException;
};

// Reads the stored list, lets `change` edit it, and stores the result, all in
// one step of the store, so that changes made at the same time by other
// processes all survive. When the stored list cannot be read, `replacement`
// gives the list that takes its place whole (the key deleted, "Count" and
// "Table0".."Table<n-1>" written) and `change` is not called; without one,
// EUnreadableList is thrown. What `change` or `replacement` throws, or the
// store's reading (a file that is not REGEDIT4), is passed on and nothing is
// stored; a failed store throws "Failed to set data for 'Count'", with the
// store's own error nested in it.
void UpdateInstalledScripts(TRegistry& reg,
                            const std::function<void(std::vector<std::string>&)>& change,
                            const std::function<std::vector<std::string>()>& replacement = {});

// The list the Options dialog's OK stores: `stored`, the list as it stands
// now, with the dialog's edits made to it. The dialog opened with `opened`
// and shows `edited`: the entries it removed are taken out, and the ones it
// added are appended, unless the same path was registered meanwhile. So a
// script registered while the dialog was open stays, and when nothing changed
// meanwhile the result is `edited` itself.
std::vector<std::string> ApplyListEdits(const std::vector<std::string>& opened,
                                        const std::vector<std::string>& edited,
                                        const std::vector<std::string>& stored);

// "Count" is the user's to edit: a stray value in the billions must neither
// hang the reader nor exhaust memory. Up to this many entries are read as
// "Count" says (a missing value is an empty entry); past it, only as far as
// the stored "Table" values go, so no stored entry is ever dropped.
inline constexpr int MaxInstalledScripts = 65536;

// The value name of entry `index`: "Table" and the index in decimal.
std::string TableValueName(int index);

} // namespace ccp
