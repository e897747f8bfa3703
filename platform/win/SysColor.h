#pragma once

#include <cstdint>

namespace ccp {

// The classic system-colour indices run from 0 (scroll bar) to 30 (menu bar).
inline constexpr int SysColorCount = 31;

// The desktop's colour for a classic system-colour index, as the system
// reports it now, in the $00BBGGRR layout; black for an index outside the
// table.
std::uint32_t SysColor(int index);

} // namespace ccp
