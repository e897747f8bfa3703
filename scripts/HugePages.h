#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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

    static constexpr std::size_t Rounded(std::size_t bytes) {
        return (bytes + Huge - 1) / Huge * Huge;
    }

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#ifndef _WIN32
        // Mapped whole-page-aligned here rather than taken from malloc, whose
        // blocks for other threads come from heaps that huge pages do not fit.
        // (Windows' large pages need a privilege users do not hold: every
        // block comes from malloc there.)
        if (bytes >= Huge) {
            if (n > (SIZE_MAX - 2 * Huge) / sizeof(T))
                throw std::bad_alloc();
            const std::size_t size = Rounded(bytes);
            void* mapped = ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            char* const first = static_cast<char*>(mapped);
            char* const aligned = reinterpret_cast<char*>(
                (reinterpret_cast<std::uintptr_t>(first) + Huge - 1) & ~std::uintptr_t{Huge - 1});
            if (aligned != first)
                ::munmap(first, static_cast<std::size_t>(aligned - first));
            ::munmap(aligned + size, Huge - static_cast<std::size_t>(aligned - first));
            if (HugePagesWanted.load(std::memory_order_relaxed))
                ::madvise(aligned, size, MADV_HUGEPAGE); // a hint: without it, pages as usual
            return reinterpret_cast<T*>(aligned);
        }
#endif
        if (void* p = std::malloc(bytes))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) noexcept {
#ifndef _WIN32
        if (n * sizeof(T) >= Huge) {
            ::munmap(p, Rounded(n * sizeof(T)));
            return;
        }
#endif
        std::free(p);
    }

    template <class U> bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace ccp
