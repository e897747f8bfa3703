#pragma once

#include "platform/Hive.h"

#include <functional>
#include <memory>

namespace ccp {

// Where the per-user registry lives. Reads take a snapshot; every change is a
// read-modify-write of the whole store, so two running copies of the program
// never undo each other's unrelated changes and the last save wins.
class RegistryStore {
  public:
    virtual ~RegistryStore() = default;

    // The current contents. Throws ERegistryException when they cannot be read.
    virtual Hive Load() = 0;

    // Applies `change` to the current contents and stores the result in one
    // piece. Throws ERegistryException (nothing stored) when that fails.
    virtual void Update(const std::function<void(Hive&)>& change) = 0;
};

// The store of this user on this machine.
std::unique_ptr<RegistryStore> CreateUserRegistryStore();

} // namespace ccp
