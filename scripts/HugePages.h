#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace ccp {

// Whether large blocks ask for huge pages; on unless a benchmark compares
// them with the usual pages.
inline std::atomic<bool> HugePagesWanted{true};

// An allocator for the large arrays of a parsed section: tens of megabytes
// touched once each, where faulting them in page by page costs more than the
// parse. Blocks of 2 MB and more are asked to be backed by huge pages.
template <class T> struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t Huge = std::size_t{2} << 20;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#ifndef _WIN32
        // (Windows' C library has no aligned_alloc, and its large pages need a
        // privilege users do not hold: every block comes from malloc there.)
        if (bytes >= Huge && HugePagesWanted.load(std::memory_order_relaxed)) {
            void* p = std::aligned_alloc(Huge, (bytes + Huge - 1) / Huge * Huge);
            if (!p)
                throw std::bad_alloc();
            ::madvise(p, bytes, MADV_HUGEPAGE); // a hint: without it, pages as usual
            return static_cast<T*>(p);
        }
#endif
        if (void* p = std::malloc(bytes))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept {
        std::free(p);
    }

    template <class U> bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace ccp
