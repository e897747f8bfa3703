#pragma once

#include <array>
#include <cstdint>

namespace ccp {

// The classic system colours, by index (scroll bar, desktop, active caption,
// ...), in the $00BBGGRR layout: what a desktop without colours of its own
// for these shows.
inline constexpr std::array<std::uint32_t, 31> ClassicSysColors{
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4};

// This desktop's colour for a system-colour index, $00BBGGRR: on Windows the
// system's own now, elsewhere the classic one; black outside the table.
std::uint32_t DesktopSysColor(int index);

} // namespace ccp
