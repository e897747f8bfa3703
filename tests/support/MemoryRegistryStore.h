#pragma once

#include "platform/RegistryStore.h"
#include "scripts/Errors.h"

namespace ccp::test {

// A registry held in memory. `failUpdates` makes every change fail the way a
// full disk or a read-only folder would.
class MemoryRegistryStore : public RegistryStore {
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

} // namespace ccp::test
