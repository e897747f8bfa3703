#pragma once

#include "base/Errors.h"
#include "platform/Dword.h"
#include "platform/RegistryStore.h"

#include <string>
#include <vector>

namespace ccp::test {

// A registry held in memory. `failUpdates` makes every change fail the way a
// full disk or a read-only folder would.
class MemoryRegistryStore : public HiveStore {
  public:
    Hive hive;
    bool failUpdates = false;
    int updates = 0;

    Hive Load() override { return hive; }
    void Update(const std::function<void(Hive&)>& change) override {
        if (failUpdates)
            throw ERegistryException("store refused the change");
        Hive copy = hive;
        change(copy);
        hive = std::move(copy);
        ++updates;
    }
};

inline const std::string ColorTablesKey =
    "HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\Color Tables";

// Stores "Count" as given and the paths as Table0, Table1, ...
inline void SetInstalledScripts(Hive& hive, const std::vector<std::string>& paths, int count) {
    hive.SetValue(ColorTablesKey, "Count", REG_DWORD, DwordData(static_cast<std::uint32_t>(count)));
    for (std::size_t i = 0; i < paths.size(); ++i)
        hive.SetValue(ColorTablesKey, "Table" + std::to_string(i), REG_SZ, paths[i]);
}

inline void SetInstalledScripts(Hive& hive, const std::vector<std::string>& paths) {
    SetInstalledScripts(hive, paths, static_cast<int>(paths.size()));
}

} // namespace ccp::test
