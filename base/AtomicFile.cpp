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
bool MayUse(int dir, const struct stat& planted) {
    struct stat folder {};
    if (::fstat(dir, &folder) != 0)
        return false;
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return planted.st_uid == ::geteuid() || planted.st_uid == folder.st_uid;
}

bool MayUseIn(const std::string& folder, const struct stat& planted) {
    const UniqueFd dir = OpenFolderHandle(AT_FDCWD, folder);
    return dir.get() >= 0 && MayUse(dir.get(), planted);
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
        if (!MayUseIn(FolderOf(path), st))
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
void RemoveAbandonedTemporaries(int folder, const std::string& name) {
    const std::string prefix = atomic::TempPrefix(name);
    // A folder we may only write into (mode 0300) cannot be listed: then
    // nothing is removed.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (!atomic::IsTempName(entry, prefix))
            continue;
        struct stat named {
        }, opened{};
        if (::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode))
            continue;
        UniqueFd fd(::openat(folder, entry.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !SameFile(named, opened))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a live writer's
        if (::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(named, opened))
            ::unlinkat(folder, entry.c_str(), 0);
    }
    ::closedir(dir);
}

// Writes into the existing file itself: for what cannot be replaced. `folder`
// is AT_FDCWD for a path through /proc, whose last step is a link by nature;
// a name in a held folder is never opened through a link.
int WriteInPlace(int folder, const std::string& name, const Producer& produce, bool truncate,
                 const ReadyCheck& ready) {
    // A pipe nobody reads fails at once (ENXIO) rather than waiting for ever;
    // once open, the writes wait for the reader as a pipe's writer should.
    UniqueFd fd(::openat(folder, name.c_str(),
                         O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : O_NONBLOCK) |
                             (folder == AT_FDCWD ? 0 : O_NOFOLLOW)));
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

// A new, locked temporary beside `name` in `folder`, or an errno.
int MakeTemporary(int folder, const std::string& name, unsigned mode, UniqueFd& fd,
                  std::string& tmp) {
    const std::string start = atomic::TempPrefix(name);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = start + atomic::RandomDigits();
        UniqueFd made(::openat(folder, tmp.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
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
            ::unlinkat(folder, tmp.c_str(), 0);
            if (err == EWOULDBLOCK)
                continue;
            return err;
        }
        // Another writer may also have removed it as abandoned: then it is
        // not ours to use.
        struct stat named {
        }, opened{};
        if (::fstatat(folder, tmp.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstat(made.get(), &opened) != 0 || !SameFile(named, opened))
            continue;
        fd = std::move(made);
        return 0;
    }
    return EEXIST;
}

// Writes the replacement of `name` in `folder` (whose old state is `old`,
// when `replacing`) beside it and renames it into place.
int WriteBesideAndRename(int folder, const std::string& name, const Producer& produce,
                         unsigned newFileMode, bool replacing, const struct stat& old,
                         const ReadyCheck& ready) {
    UniqueFd fd(-1);
    std::string tmp;
    if (int err = MakeTemporary(folder, name, newFileMode, fd, tmp))
        return err;
    const auto removeTemporary = [&] { ::unlinkat(folder, tmp.c_str(), 0); };
    int err = 0;
    try {
        err = WriteProduced(fd.get(), produce);
    } catch (...) {
        removeTemporary();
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
            removeTemporary();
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
    if (!err && ::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0)
        err = errno;
    if (err) {
        removeTemporary();
        return err;
    }
    // Without this the rename itself may not survive a crash. The new text
    // is in place by now, but the caller must not say it is safely stored. A
    // folder we may not read (mode 0300) is held only as a place (EBADF), and
    // a file system that cannot flush folders says EINVAL: neither is a
    // failed write.
    if (::fsync(folder) != 0 && errno != EINVAL && errno != EBADF)
        return errno;
    return 0;
}

// ReplaceFile's work once the file is known by its folder's handle and its
// own name, which is not a link: every step from here on is relative to that
// handle.
int ReplaceIn(int folder, const std::string& name, const Producer& produce, unsigned newFileMode,
              bool inPlace, const ReadyCheck& ready) {
    struct stat old {};
    const bool replacing = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT)
        return errno;
    if (replacing) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        if (S_ISLNK(old.st_mode)) // planted since the links were followed
            return ELOOP;
        if ((S_ISREG(old.st_mode) || S_ISFIFO(old.st_mode)) && !MayUse(folder, old))
            return EACCES;
        if (!S_ISREG(old.st_mode)) // a pipe, a terminal, a device
            return inPlace ? WriteInPlace(folder, name, produce, false, ready) : InPlaceRefused;
        if ((old.st_mode & 0222) == 0 || ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
            return EACCES; // write-protected: the user's choice stands
    }
    RemoveAbandonedTemporaries(folder, name);
    return WriteBesideAndRename(folder, name, produce, newFileMode, replacing, old, ready);
}

} // namespace

UniqueFd OpenFolderHandle(int at, const std::string& name, int flags) {
    UniqueFd dir(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
#ifdef O_PATH
    // A folder we may pass through or write into but not read (0711, 0300)
    // is still a place to work in.
    if (dir.get() < 0 && errno == EACCES)
        dir = UniqueFd(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | flags));
#endif
    return dir;
}

int ReplaceFile(const std::string& named, const Producer& produce, unsigned newFileMode,
                bool inPlace, const ReadyCheck& ready) {
    if (named.empty())
        return ENOENT;
    Target target;
    if (int err = Resolve(named, target))
        return err;
    if (target.viaProc) {
        struct stat old {};
        if (::stat(named.c_str(), &old) != 0)
            return errno;
        // Standard output sent to a file: the shell opened it, and the unit
        // goes into it.
        if (!inPlace)
            return InPlaceRefused;
        return WriteInPlace(AT_FDCWD, named, produce, S_ISREG(old.st_mode), ready);
    }
    // The folder is held from here on, so the temporary, the rename and the
    // flush all happen in the one folder the target was found in.
    const std::string name = NameOf(target.path);
    if (name.empty()) { // "folder/": a folder, or not one at all
        struct stat st {};
        if (::stat(target.path.c_str(), &st) != 0)
            return errno;
        return S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR;
    }
    const UniqueFd folder = OpenFolderHandle(AT_FDCWD, FolderOf(target.path));
    if (folder.get() < 0)
        return errno;
    return ReplaceIn(folder.get(), name, produce, newFileMode, inPlace, ready);
}

int ReplaceFileAt(int folder, const std::string& name, const std::string& data,
                  unsigned newFileMode) {
    return ReplaceIn(folder, name,
                     [&](const ByteSink& write) {
                         write(data);
                         return true;
                     },
                     newFileMode, true, {});
}

std::string SystemErrorText(int err) {
    return std::strerror(err);
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ccp
