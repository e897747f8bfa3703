// A test hook, never part of a program: put in front of the C library with
// LD_PRELOAD, it makes one step of a file replacement fail as a sick disk or
// a full quota would, so that the real ccs-tool can be seen to keep the old
// file and say why.
//
//   CCP_TEST_FAIL_WRITE_STEP=STEP:ERRNO
//
// STEP is write, fsync, close or rename of a replacement's temporary (a file
// named ".NAME.ccp-tmp-..."), or dirsync, the flush of the folder after the
// rename; ERRNO is EIO, ENOSPC, EDQUOT or EROFS. Only the first such call
// fails; every other call is the C library's own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fault {
    std::string step;
    int err = 0;
    bool spent = false;
};

Fault& Planned() {
    static Fault fault = [] {
        Fault f;
        const char* asked = std::getenv("CCP_TEST_FAIL_WRITE_STEP");
        if (!asked)
            return f;
        const std::string s = asked;
        const auto colon = s.find(':');
        f.step = s.substr(0, colon);
        const std::string name = colon == std::string::npos ? "EIO" : s.substr(colon + 1);
        f.err = name == "ENOSPC"   ? ENOSPC
                : name == "EDQUOT" ? EDQUOT
                : name == "EROFS"  ? EROFS
                                   : EIO;
        return f;
    }();
    return fault;
}

bool IsTemporary(const char* path) {
    return path && std::strstr(path, ".ccp-tmp-") != nullptr;
}

bool IsTemporary(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return IsTemporary(target);
}

bool IsFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether this call is the one to fail; it is spent once it has.
bool FailsNow(const char* step, bool matches) {
    Fault& f = Planned();
    if (f.spent || f.step != step || !matches)
        return false;
    f.spent = true;
    return true;
}

template <class F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (FailsNow("write", IsTemporary(fd))) {
        errno = Planned().err;
        return -1;
    }
    return real(fd, data, size);
}

int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    const bool folder = IsFolder(fd);
    if (FailsNow("fsync", !folder && IsTemporary(fd)) || FailsNow("dirsync", folder)) {
        errno = Planned().err;
        return -1;
    }
    return real(fd);
}

// As the kernel does with a close that reports a failed write-back: the
// descriptor is gone all the same.
int close(int fd) {
    static const auto real = Next<int (*)(int)>("close");
    const bool fails = FailsNow("close", IsTemporary(fd));
    const int result = real(fd);
    if (fails) {
        errno = Planned().err;
        return -1;
    }
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    if (FailsNow("rename", IsTemporary(from))) {
        errno = Planned().err;
        return -1;
    }
    return real(fromFolder, from, toFolder, to);
}

} // extern "C"
