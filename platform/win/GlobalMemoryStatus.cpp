/*
 * Reports physical memory and the system's name on Windows, asking the system afresh for the
 * memory at each call.
 */
#include "platform/MemoryStatus.h"

#include <windows.h>

namespace ccp {

namespace {

class Win32MemoryStatus : public MemoryStatus {
  public:
    std::uint64_t TotalPhys() override {
        MEMORYSTATUSEX status{};
        // The call fails unless dwLength holds the structure's size beforehand.
        status.dwLength = sizeof status;
        return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
    }

    std::string SystemName() override { return "Windows"; }
};

} // namespace

std::unique_ptr<MemoryStatus> CreateMemoryStatus() {
    return std::make_unique<Win32MemoryStatus>();
}

} // namespace ccp
