#include "base/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ccp {

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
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

// The file a chain of symbolic links at `path` ends in, whether or not it
// exists yet; `path` itself when it is no link. Empty when the chain passes
// through /proc: a descriptor's link there (/dev/stdout is one) names an open
// file, which may have no name a rename could reach.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        if (path.rfind("/proc/", 0) == 0)
            return {};
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return path;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary names start with the target's name, cut so that the whole name
// stays within the file-name limit, and end with the writer's process id.
std::string TempPrefix(const std::string& path) {
    return std::string(".").append(NameOf(path), 0, 200).append(".ccp-tmp-");
}

// Removes temporaries of `path` whose writer is gone (killed mid-write).
void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TempPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

// Writes into the existing file itself: for what cannot be replaced.
int WriteInPlace(const std::string& path, const std::string& data, bool regular) {
    // A pipe nobody reads fails at once (ENXIO) rather than waiting for ever;
    // once open, the writes wait for the reader as a pipe's writer should.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (regular ? O_TRUNC : O_NONBLOCK));
    if (fd < 0)
        return errno;
    if (!regular)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int err = WriteAll(fd, data);
    if (!err && regular && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    return err;
}

} // namespace

int ReplaceFile(const std::string& named, const std::string& data, unsigned newFileMode) {
    if (named.empty())
        return ENOENT;
    struct stat old {};
    if (::stat(named.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        return WriteInPlace(named, data, false); // a pipe, a terminal, a device
    }
    const std::string path = FollowLinks(named);
    if (path.empty())
        return WriteInPlace(named, data, true); // standard output sent to a file
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return EACCES; // write-protected: the user's choice stands
    RemoveStaleTemporaries(path);

    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = FolderOf(path) + "/" + TempPrefix(path) + std::to_string(::getpid()) + "-" +
              std::to_string(rd() % 1000000);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(newFileMode));
        if (fd < 0 && errno != EEXIST) {
            const int err = errno;
            if (replacing && (err == EACCES || err == EPERM || err == EROFS))
                return WriteInPlace(path, data, true); // no room beside it
            return err;
        }
    }
    if (fd < 0)
        return EEXIST;

    int err = WriteAll(fd, data);
    if (!err && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace ccp
