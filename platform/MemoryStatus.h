#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ccp {

// The machine's memory, as far as the program shows it.
class MemoryStatus {
  public:
    virtual ~MemoryStatus() = default;
    // The total physical memory in bytes, in full: machines today have more
    // than a 32-bit count can hold.
    virtual std::uint64_t TotalPhys() = 0;
    // The running system's name, as the memory's owner is named to the user:
    // "Windows", "Linux", ...
    virtual std::string SystemName() = 0;
};

// The memory status of this machine.
std::unique_ptr<MemoryStatus> CreateMemoryStatus();

} // namespace ccp
