#pragma once

#include <cstdint>
#include <string>

namespace ccp::test {

// A value of the system registry under HKEY_CURRENT_USER as advapi32 holds
// it, read apart from the code under test; false when it is absent. Windows
// only (tests/platform/win/RawRegistry.cpp).
bool RawRegistryValue(const std::string& key, const std::string& name, std::uint32_t& type,
                      std::string& data);

} // namespace ccp::test
