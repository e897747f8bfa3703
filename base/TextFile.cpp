/*
 * Reads whole input files and hands out their lines, turning system errors into the codes the user
 * knows. A file is opened and stamped, read to its end in blocks and stamped again; when the
 * stamps differ, the reading starts over with a fresh open, up to a fixed number of times.
 * TextFile keeps the bytes so obtained and lets a LineReader walk over them. The read hook is
 * shared by the whole process.
 */
#include "base/TextFile.h"

#include "base/Errors.h"
#include "base/InOutError.h"
#include "base/Path.h"
#include "base/UniqueFd.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ccp {

void RaiseInOutError(int code) {
    switch (code) {
    case ErrFileNotFound:
        throw EInOutError(code, "File not found");
    case ErrPathNotFound:
        throw EInOutError(code, "Invalid filename");
    case ErrTooManyOpenFiles:
        throw EInOutError(code, "Too many open files");
    case ErrAccessDenied:
        throw EInOutError(code, "File access denied");
    default:
        throw EInOutError(code, "I/O error " + std::to_string(code));
    }
}

[[noreturn]] void RaiseFileChanged() {
    RaiseInOutError(ErrSharingViolation);
}

namespace {
std::function<void(const std::string&)>& ReadHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
} // namespace

// Set without the lock that InputWasRead takes, so it must be done while no other thread reads.
void SetInputReadHook(std::function<void(const std::string&)> hook) {
    ReadHook() = std::move(hook);
}

void detail::InputWasRead(const std::string& path) {
    if (ReadHook()) {
        // A large section is read by two threads; the hook sees one read at
        // a time, as it would from one.
        static std::mutex one;
        // Held while the hook runs, so a hook must not read input through ReadInput itself: the
        // mutex is not recursive.
        std::lock_guard lock(one);
        ReadHook()(path);
    }
}

// Opening and reading on Windows: base/win/InputFile.cpp.
#ifndef _WIN32

namespace {

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// POSIX errors onto the codes the program's users know from its home platform.
// Anything without a counterpart keeps its own number, so it is still reported.
[[noreturn]] void RaiseFromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        // ENOENT does not tell whether the file or its folder is missing, so the folder is looked
        // up: for "a/b.txt", whether "a" exists decides between code 2 and code 3.
        RaiseInOutError(FolderExists(path) ? ErrFileNotFound : ErrPathNotFound);
    case ENOTDIR:
        RaiseInOutError(ErrPathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
        RaiseInOutError(ErrAccessDenied);
    case EMFILE:
    case ENFILE:
        RaiseInOutError(ErrTooManyOpenFiles);
    case ETXTBSY:
    case EBUSY:
        RaiseInOutError(ErrSharingViolation);
    default:
        // An error the table does not name keeps its own number, never taken
        // for one of the table's codes (EIO is 5, "access denied" there).
        throw EInOutError(err, "I/O error " + std::to_string(err));
    }
}

} // namespace

namespace {

FileStamp ToStamp(const struct stat& st) {
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

} // namespace

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp = ToStamp(st);
    return true;
}

bool StampOf(const UniqueFd& fd, FileStamp& stamp) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return false;
    stamp = ToStamp(st);
    return true;
}

namespace {

UniqueFd OpenInput(int folder, const std::string& name, int flags, const std::string& path,
                   FileStamp* stamp, const std::function<void(NativeFile)>& check) {
    if (name.empty())
        RaiseInOutError(ErrInvalidHandle);
    // Non-blocking so that a FIFO named by mistake cannot hang the program; it
    // is rejected below like every other file that is not a regular file.
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags));
    if (fd.get() < 0)
        RaiseFromErrno(errno, path);
    // Runs before the file's kind is tested, so `check` may be given a folder or a FIFO.
    if (check)
        check(fd.get());
    // Asks the open descriptor, not the path, so the stamp belongs to the file that will be read
    // even if the path now leads to another.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        RaiseFromErrno(errno, path);
    if (!S_ISREG(st.st_mode))
        RaiseInOutError(ErrAccessDenied);
    if (stamp)
        *stamp = ToStamp(st);
    return fd;
}

} // namespace

UniqueFd OpenInputFile(const std::string& path, FileStamp* stamp) {
    return OpenInput(AT_FDCWD, path, 0, path, stamp, {});
}

// Returns 0 at the end of the file and may return less than `size` before it. The hook is told of
// that last, empty read too.
std::size_t ReadInput(const UniqueFd& fd, const std::string& path, char* buffer, std::size_t size,
                      long long offset) {
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd.get(), buffer, size)
                                     : ::pread(fd.get(), buffer, size, static_cast<off_t>(offset));
        if (n >= 0) {
            detail::InputWasRead(path);
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR)
            RaiseFromErrno(errno, path);
    }
}

#endif // _WIN32

namespace {

std::optional<std::string> ReadBytes(const std::function<UniqueFd(FileStamp*)>& open,
                                     const std::string& path, FileStamp* stamp, std::size_t most) {
    for (int reading = 0; reading < ReadingsOfAChangingFile; ++reading) {
        FileStamp st, after;
        // Opened anew each time, so when the file was replaced under its name, the next round
        // reads the new one.
        UniqueFd fd = open(&st);
        // Spares reading a file already too large. The sign is tested first, since a negative size
        // would turn huge in the cast.
        if (st.size > 0 && static_cast<unsigned long long>(st.size) > most)
            return std::nullopt;
        std::string data;
        data.reserve(static_cast<std::size_t>(std::max(st.size, 0LL)));
        char buf[65536];
        while (const std::size_t n = ReadInput(fd, path, buf, sizeof buf)) {
            // Subtracting keeps the sum from overflowing, as `data` never exceeds `most`: with
            // `most` 10 and 8 bytes held, a block of 3 is refused.
            if (n > most - data.size()) // a file that grew, or a device
                return std::nullopt;
            data.append(buf, n);
        }
        // Only bytes read between two equal stamps are returned; otherwise a write during the
        // reading could leave old and new parts mixed.
        if (StampOf(fd, after) && after == st) {
            if (stamp)
                *stamp = st;
            return data;
        }
    }
    RaiseFileChanged();
}

} // namespace

std::string ReadFileBytes(const std::string& path, FileStamp* stamp) {
    return *ReadBytes([&](FileStamp* st) { return OpenInputFile(path, st); }, path, stamp,
                      SIZE_MAX);
}

std::optional<std::string> ReadFileBytesUpTo(const std::string& path, std::size_t most) {
    return ReadBytes([&](FileStamp* st) { return OpenInputFile(path, st); }, path, nullptr, most);
}

#ifndef _WIN32
std::string ReadFileBytesAt(int folder, const std::string& name, const std::string& path,
                            const std::function<void(NativeFile)>& check) {
    return *ReadBytes(
        [&](FileStamp* st) { return OpenInput(folder, name, O_NOFOLLOW, path, st, check); }, path,
        nullptr, SIZE_MAX);
}
#endif

// The string lives behind a pointer so that its bytes stay put when the pointer changes hands, as
// `reader_` holds a view of them. `data_` must be declared before `reader_`, which is made from
// it.
TextFile::TextFile(std::unique_ptr<const std::string> data)
    : data_(std::move(data)), reader_(*data_) {}

TextFile::TextFile(const std::string& path)
    : TextFile(std::make_unique<const std::string>(ReadFileBytes(path))) {}

TextFile TextFile::FromBytes(std::string data) {
    return TextFile(std::make_unique<const std::string>(std::move(data)));
}

// An empty view comes back both for an empty line and past the end, so the result alone does not
// tell the two apart.
std::string_view TextFile::ReadLn() {
    std::string_view line;
    std::uint64_t end = 0;
    return reader_.Next(line, end) ? line : std::string_view();
}

} // namespace ccp
