/*
 * Unpacks a 32-bit colour with red lowest, or looks it up by index: 0x000080FF gives 255, 128, 0,
 * and 0x8000000F asks for index 15.
 */
#include "platform/qt/SystemColors.h"

namespace ccp {

QColor TColorToQColor(std::int32_t value, const SystemColors& system) {
    const auto u = static_cast<std::uint32_t>(value);
    if ((u >> 24) == 0x80)
        return system.Color(static_cast<int>(u & 0xFF));
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
}

} // namespace ccp
