#include "base/AtomicFile.h"

#include "base/AtomicFileParts.h"
#include "base/Path.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ccp {

namespace {

// The most links the kernel follows in one path; a longer chain is a loop.
constexpr int MaxLinks = 40;

int WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes what `produce` makes in blocks of a useful size; 0, an errno or
// GivenUp.
int WriteProduced(int fd, const Producer& produce) {
    return atomic::WriteInBlocks(produce,
                                 [&](std::string_view bytes) { return WriteAll(fd, bytes); });
}

// In a sticky, world-writable folder (/tmp) anybody may plant a link, a file
// or a pipe under the name another user is about to write; one is followed,
// written or replaced only when it is the writer's own or the folder owner's,
// as the kernel's protected_symlinks, protected_regular and protected_fifos
// have it.
bool MayUse(const std::string& path, const struct stat& planted) {
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return false;
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return planted.st_uid == ::geteuid() || planted.st_uid == folder.st_uid;
}

struct Target {
    std::string path; // where the chain of links ends; the file may not exist yet
    bool viaProc = false;
};

// Follows the chain of links at `path`. A chain that passes through /proc
// (/dev/stdout is one) names an open descriptor, whose file may have no name
// a rename could reach. Returns 0 or an errno.
int Resolve(std::string path, Target& out) {
    for (int hops = 0;; ++hops) {
        if (path.rfind("/proc/", 0) == 0) {
            out = {path, true};
            return 0;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            out = {path, false};
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = {path, false};
            return 0;
        }
        if (hops == MaxLinks)
            return ELOOP;
        if (!MayUse(path, st))
            return EACCES;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOENT;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds a lock on its temporary from just after making it until it is
// renamed or removed, so a temporary nobody holds was left by a killed write.
void RemoveAbandonedTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = atomic::TempPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!atomic::IsTempName(name, prefix))
            continue;
        const std::string full = folder + "/" + name;
        struct stat named {
        }, opened{};
        if (::lstat(full.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
            continue;
        UniqueFd fd(
            ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !SameFile(named, opened))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a live writer's
        if (::lstat(full.c_str(), &named) == 0 && SameFile(named, opened))
            ::unlink(full.c_str());
    }
    ::closedir(dir);
}

// Writes into the existing file itself: for what cannot be replaced.
int WriteInPlace(const std::string& path, const Producer& produce, bool truncate,
                 const ReadyCheck& ready) {
    // A pipe nobody reads fails at once (ENXIO) rather than waiting for ever;
    // once open, the writes wait for the reader as a pipe's writer should.
    UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : O_NONBLOCK)));
    if (fd.get() < 0)
        return errno;
    if (!truncate)
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (int err = WriteProduced(fd.get(), produce))
        return err;
    if (ready && !ready())
        return GivenUp;
    // A regular file named through /proc holds the text once it is on disk;
    // a pipe or a terminal has nothing to flush.
    if (truncate && ::fsync(fd.get()) != 0)
        return errno;
    return ::close(fd.Release()) == 0 ? 0 : errno;
}

// A new, locked temporary beside `path`, or an errno.
int MakeTemporary(const std::string& path, unsigned mode, UniqueFd& fd, std::string& tmp) {
    const std::string start = FolderOf(path) + "/" + atomic::TempPrefix(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = start + atomic::RandomDigits();
        UniqueFd made(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(mode)));
        if (made.get() < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // Between the making and the lock another writer may have taken it
        // for abandoned, or anybody who may read it may have locked it: a
        // temporary whose lock we cannot have at once is given up, never
        // waited on.
        int locked;
        while ((locked = ::flock(made.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int err = errno;
            ::unlink(tmp.c_str());
            if (err == EWOULDBLOCK)
                continue;
            return err;
        }
        // Another writer may also have removed it as abandoned: then it is
        // not ours to use.
        struct stat named {
        }, opened{};
        if (::lstat(tmp.c_str(), &named) != 0 || ::fstat(made.get(), &opened) != 0 ||
            !SameFile(named, opened))
            continue;
        fd = std::move(made);
        return 0;
    }
    return EEXIST;
}

// Writes the replacement of `path` (whose old state is `old`, when
// `replacing`) beside it and renames it into place.
int WriteBesideAndRename(const std::string& path, const Producer& produce, unsigned newFileMode,
                         bool replacing, const struct stat& old, const ReadyCheck& ready) {
    UniqueFd fd(-1);
    std::string tmp;
    if (int err = MakeTemporary(path, newFileMode, fd, tmp))
        return err;
    int err = 0;
    try {
        err = WriteProduced(fd.get(), produce);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (!err && replacing) {
        // Root writing another user's file gives it back to that user; anyone
        // else keeps what the system lets them keep (a group they are in).
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd.get(), old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The writer's own owner and group stay: the system allows no other.
        }
        // Never set-user-ID or set-group-ID on new content.
        if (::fchmod(fd.get(), old.st_mode & 0777) != 0)
            err = errno;
    }
    if (!err && ::fsync(fd.get()) != 0)
        err = errno;
    if (!err && ready) {
        try {
            if (!ready())
                err = GivenUp;
        } catch (...) {
            ::unlink(tmp.c_str());
            throw;
        }
    }
    // The temporary is closed, and the close looked at, before it takes the
    // old file's place: some file systems (NFS) report a failed write only
    // then. A second descriptor keeps its lock, the mark of a live writer,
    // until it is renamed or removed.
    UniqueFd held(-1);
    if (!err) {
        held = UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (held.get() < 0 || ::close(fd.Release()) != 0)
            err = errno;
    }
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    // Without this the rename itself may not survive a crash. The new text
    // is in place by now, but the caller must not say it is safely stored. A
    // folder we may not read (mode 0300) cannot be opened to be flushed, and a
    // file system that cannot flush folders says EINVAL: neither is a failed
    // write.
    UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0 && ::fsync(folder.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace

int ReplaceFile(const std::string& named, const Producer& produce, unsigned newFileMode,
                bool inPlace, const ReadyCheck& ready) {
    if (named.empty())
        return ENOENT;
    Target target;
    if (int err = Resolve(named, target))
        return err;
    struct stat old {};
    if (target.viaProc) {
        if (::stat(named.c_str(), &old) != 0)
            return errno;
        // Standard output sent to a file: the shell opened it, and the unit
        // goes into it.
        if (!inPlace)
            return InPlaceRefused;
        return WriteInPlace(named, produce, S_ISREG(old.st_mode), ready);
    }
    const bool replacing = ::lstat(target.path.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        if ((S_ISREG(old.st_mode) || S_ISFIFO(old.st_mode)) && !MayUse(target.path, old))
            return EACCES;
        if (!S_ISREG(old.st_mode)) // a pipe, a terminal, a device
            return inPlace ? WriteInPlace(target.path, produce, false, ready) : InPlaceRefused;
        if ((old.st_mode & 0222) == 0 ||
            ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            return EACCES; // write-protected: the user's choice stands
    }
    RemoveAbandonedTemporaries(target.path);
    return WriteBesideAndRename(target.path, produce, newFileMode, replacing, old, ready);
}

std::string SystemErrorText(int err) {
    return std::strerror(err);
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ccp
