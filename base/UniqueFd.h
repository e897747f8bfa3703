#pragma once

#ifdef _WIN32
#include <cstdint>
#else
#include <unistd.h>
#endif

namespace ccp {

// A file as the system hands it out: a descriptor, or on Windows a handle held
// as its number (INVALID_HANDLE_VALUE is -1 there, so "< 0" means "none" on
// both).
#ifdef _WIN32
using NativeFile = std::intptr_t;
void CloseNativeFile(NativeFile file); // CloseHandle, in base/win/InputFile.cpp
#else
using NativeFile = int;
inline void CloseNativeFile(NativeFile file) {
    ::close(file);
}
#endif

// Owns a file descriptor (a handle on Windows) and closes it when it goes, so
// that no error path can leave a file open.
class UniqueFd {
  public:
    explicit UniqueFd(NativeFile fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0)
            CloseNativeFile(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                CloseNativeFile(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    NativeFile get() const { return fd_; }
    // Gives the descriptor up, for a caller that closes it and needs to know
    // how that went.
    NativeFile Release() {
        const NativeFile fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    NativeFile fd_;
};

} // namespace ccp
