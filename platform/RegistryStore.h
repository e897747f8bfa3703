#pragma once

#include "platform/Hive.h"

#include <functional>
#include <memory>

namespace ccp {

class RegistryKeys;

// The per-user registry: what a TRegistry is opened on.
class RegistryStore {
  public:
    virtual ~RegistryStore() = default;

    // A new accessor of this registry's keys and values, for one TRegistry.
    virtual std::unique_ptr<RegistryKeys> OpenKeys() = 0;
};

// A registry kept as one hive (a file, or memory in tests). Reads take a
// snapshot; every change is a read-modify-write of the whole store, so two
// running copies of the program never undo each other's unrelated changes and
// the last save wins.
class HiveStore : public RegistryStore {
  public:
    // The current contents. Throws ERegistryException when they cannot be read.
    virtual Hive Load() = 0;

    // Applies `change` to the current contents and stores the result in one
    // piece. Throws ERegistryException (nothing stored) when that fails.
    virtual void Update(const std::function<void(Hive&)>& change) = 0;

    // Keys and values read from a snapshot of the hive (platform/Registry.cpp).
    std::unique_ptr<RegistryKeys> OpenKeys() override;
};

// The store of this user on this machine: the hive file on Linux
// (platform/posix), the system registry on Windows (platform/win).
std::unique_ptr<RegistryStore> CreateUserRegistryStore();

} // namespace ccp
