// Opening and reading a user's file with Win32 calls: the error numbers are
// the system's own, which are the numbers the program's texts were written
// for (2, 3, 4, 5 and the rest as "I/O error N").
#include "base/TextFile.h"

#include "base/InOutError.h"
#include "base/UniqueFd.h"

#include <windows.h>

namespace ccp {

namespace {

HANDLE AsHandle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// FILETIME counts 100 ns from 1601; stamps count nanoseconds from 1970, as on
// every other system, so that they compare with the clock the reader keeps.
long long UnixNs(std::uint64_t fileTime) {
    constexpr std::uint64_t From1601To1970 = 116444736000000000ULL;
    return static_cast<long long>(fileTime - From1601To1970) * 100;
}

std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The identity of an open file; false when the system will not say, or when it
// is not a file on a disk (a folder, a console, a pipe).
bool StampOfHandle(HANDLE h, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = Join(info.nFileIndexHigh, info.nFileIndexLow);
    stamp.size = static_cast<long long>(Join(info.nFileSizeHigh, info.nFileSizeLow));
    stamp.modifiedNs =
        UnixNs(Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    stamp.changedNs = UnixNs(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart));
    return true;
}

} // namespace

void CloseNativeFile(NativeFile file) {
    ::CloseHandle(AsHandle(file));
}

bool StampOf(const std::string& path, FileStamp& stamp) {
    if (path.empty())
        return false;
    // Only the attributes are asked for, so a writer's lock does not hide the
    // file's new times from us.
    UniqueFd fd(reinterpret_cast<NativeFile>(::CreateFileA(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    return fd.get() >= 0 && StampOfHandle(AsHandle(fd.get()), stamp);
}

bool StampOf(const UniqueFd& fd, FileStamp& stamp) {
    return StampOfHandle(AsHandle(fd.get()), stamp);
}

UniqueFd OpenInputFile(const std::string& path, FileStamp* stamp) {
    if (path.empty())
        RaiseInOutError(ErrInvalidHandle);
    // Other readers may share the file; a program writing it keeps it to
    // itself, and the open fails with the sharing violation (32).
    UniqueFd fd(reinterpret_cast<NativeFile>(
        ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    if (fd.get() < 0)
        RaiseInOutError(static_cast<int>(::GetLastError()));
    FileStamp st;
    if (!StampOfHandle(AsHandle(fd.get()), st))
        RaiseInOutError(ErrAccessDenied); // not a file on a disk
    if (stamp)
        *stamp = st;
    return fd;
}

std::size_t ReadInput(const UniqueFd& fd, const std::string& path, char* buffer, std::size_t size,
                      long long offset) {
    const HANDLE h = AsHandle(fd.get());
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (offset < 0) {
        if (!::ReadFile(h, buffer, want, &got, nullptr))
            RaiseInOutError(static_cast<int>(::GetLastError()));
        detail::InputWasRead(path);
        return got;
    }
    // A read at an offset moves a synchronous handle's position; the caller
    // expects it left alone, as pread leaves it.
    LARGE_INTEGER here{}, zero{};
    ::SetFilePointerEx(h, zero, &here, FILE_CURRENT);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const BOOL ok = ::ReadFile(h, buffer, want, &got, &at);
    const DWORD err = ok ? ERROR_SUCCESS : ::GetLastError();
    ::SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
    if (!ok && err != ERROR_HANDLE_EOF)
        RaiseInOutError(static_cast<int>(err));
    detail::InputWasRead(path);
    return got;
}

} // namespace ccp
