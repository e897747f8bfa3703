#include "platform/win/SysColor.h"

#include <windows.h>

namespace ccp {

// Asked every time: the user may change the desktop's colours while the
// program runs, and the next paint shows them. The system answers zero, black,
// for an index outside its table.
std::uint32_t SysColor(int index) {
    return static_cast<std::uint32_t>(::GetSysColor(index));
}

} // namespace ccp
