/*
 * Looks colours up in the system on Windows, elsewhere in a fixed table, where negative indexes
 * give black too.
 */
#include "platform/SysColors.h"

#ifdef _WIN32
#include "platform/win/SysColor.h"
#endif

namespace ccp {

std::uint32_t DesktopSysColor(int index) {
#ifdef _WIN32
    return SysColor(index);
#else
    if (index < 0 || index >= static_cast<int>(ClassicSysColors.size()))
        return 0;
    return ClassicSysColors[static_cast<std::size_t>(index)];
#endif
}

} // namespace ccp
