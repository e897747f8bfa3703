#pragma once

#include <cstdint>

namespace ccp {

// The value the platform uses for "no colour"; a lookup that finds nothing gives it.
inline constexpr std::int32_t ColorNotFound = 0x1FFFFFFF;

inline constexpr const char* AppTitle = "Corvantis Color Picker";
inline constexpr const char* AppVersion = "2.1";

// The installed-script list lives here under HKEY_CURRENT_USER. The "2.0" is
// historical and stays: existing installations keep their list under it.
inline constexpr const char* ColorTablesKey =
    "Software\\Corvantis\\Color Picker\\2.0\\Color Tables";
inline constexpr const char* CountValue = "Count";
inline constexpr const char* TableValuePrefix = "Table";

} // namespace ccp
