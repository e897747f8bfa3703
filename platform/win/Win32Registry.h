#pragma once

#include "platform/RegistryStore.h"

namespace ccp {

// The system registry under HKEY_CURRENT_USER, through advapi32: each
// TRegistry call is the matching Reg* call. Keys are opened with full access.
//
// A key replaced whole (TRegistry::ReplaceKey) and a transaction
// (TRegistry::Transact) are all or nothing: the registry has no transactions
// of its own here, so what they change is first copied, and put back when a
// step fails or the transaction throws. Writers of this program take turns
// through a named mutex for the length of each.
class Win32RegistryStore : public RegistryStore {
  public:
    std::unique_ptr<RegistryKeys> OpenKeys() override;
};

} // namespace ccp
