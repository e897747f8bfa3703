/*
 * Reports physical memory in bytes and the system's name through sysconf and uname, with 0 or a
 * generic name when they fail.
 */
#include "platform/MemoryStatus.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace ccp {

namespace {

class SysconfMemoryStatus : public MemoryStatus {
  public:
    std::uint64_t TotalPhys() override {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long size = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || size <= 0)
            return 0;
        // Widened before multiplying: 524288 pages of 4096 bytes are 2 GiB, already past a 32-bit
        // long.
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
    }

    std::string SystemName() override {
        struct utsname u;
        if (::uname(&u) != 0 || !*u.sysname)
            return "this system";
        return u.sysname;
    }
};

} // namespace

std::unique_ptr<MemoryStatus> CreateMemoryStatus() {
    return std::make_unique<SysconfMemoryStatus>();
}

} // namespace ccp
