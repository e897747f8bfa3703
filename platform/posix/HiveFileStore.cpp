#include "platform/posix/HiveFileStore.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/TextFile.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ccp {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw ERegistryException("Cannot " + what + " the settings file " + path + ": " +
                             std::strerror(err));
}

[[noreturn]] void Refuse(const std::string& what, const std::string& path, const std::string& why) {
    throw ERegistryException("Cannot use the settings " + what + " " + path + ": " + why);
}

// Whether `gid` is the user's own group, whose only member is the user: then
// writable by the group is writable by the user alone. Systems that give each
// user such a group often set a umask of 002, so the folders a user makes are
// group-writable; ssh makes the same exception.
bool PrivateGroup(gid_t gid) {
    if (gid != ::getegid())
        return false;
    const passwd* user = ::getpwuid(::geteuid());
    if (!user)
        return false;
    const std::string name = user->pw_name;
    const uid_t uid = user->pw_uid;
    const group* g = ::getgrgid(gid);
    if (!g)
        return false;
    for (char** member = g->gr_mem; *member; ++member)
        if (name != *member)
            return false;
    // A user whose own group it is belongs to it without being listed.
    bool alone = true;
    ::setpwent();
    while (const passwd* other = ::getpwent())
        if (other->pw_gid == gid && other->pw_uid != uid) {
            alone = false;
            break;
        }
    ::endpwent();
    return alone;
}

// Whoever may write the settings chooses the scripts the picker reads and the
// files it writes, so, as ssh insists for ~/.ssh, they must be the user's own
// (or root's) and writable by nobody else. Otherwise another user could make
// the folder in a shared XDG_CONFIG_HOME, or plant links in it, and have the
// picker -- run by root, say -- read and write where they chose.
void CheckOwnership(const std::string& what, const std::string& path, const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        Refuse(what, path, "it belongs to another user");
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !PrivateGroup(st.st_gid)))
        Refuse(what, path, "it is writable by others");
}

// Checks `path` (the settings folder or file) and, when it is a symbolic
// link, the link too: a link is followed only when its maker was trusted.
// Nothing there is nothing to check.
void CheckTrusted(const std::string& what, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        Refuse(what, path, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        // A link's own mode means nothing; who made it does.
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            Refuse(what, path, "it is a link made by another user");
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return;
            Refuse(what, path, std::strerror(errno));
        }
    }
    CheckOwnership(what, path, st);
}

void CheckTrustedPlace(const std::string& path) {
    CheckTrusted("folder", FolderOf(path));
    CheckTrusted("file", path);
}

void MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".")
        return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return;
    MakeFolders(FolderOf(folder));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Fail("create the folder of", folder, errno);
}

Hive LoadFile(const std::string& path) {
    CheckTrustedPlace(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return Hive{};
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const EInOutError& e) {
        throw ERegistryException("Cannot read the settings file " + path + ": " + e.what());
    }
    return Hive::Parse(text, path);
}

} // namespace

std::string HiveFileStore::DefaultPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : "/";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/corvantis-color-picker/registry.reg";
}

Hive HiveFileStore::Load() {
    return LoadFile(path_);
}

void HiveFileStore::Update(const std::function<void(Hive&)>& change) {
    MakeFolders(FolderOf(path_));
    CheckTrustedPlace(path_);

    // The lock lives in its own file: the hive itself is replaced by rename,
    // so a lock on it would be a lock on a file that is about to vanish.
    // Never opened through a link, nor as a device or a pipe: it is only ever
    // a plain file of our own.
    const std::string lockPath = path_ + ".lock";
    UniqueFd lock(::open(lockPath.c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        if (errno == ELOOP)
            Refuse("lock file", lockPath, "it is a symbolic link");
        Fail("lock", path_, errno);
    }
    struct stat lockStat {};
    if (::fstat(lock.get(), &lockStat) != 0)
        Fail("lock", path_, errno);
    if (!S_ISREG(lockStat.st_mode))
        Refuse("lock file", lockPath, "it is not a regular file");
    CheckOwnership("lock file", lockPath, lockStat);
    const auto giveUp = std::chrono::steady_clock::now() + lockWait_;
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            Fail("lock", path_, errno);
        if (std::chrono::steady_clock::now() >= giveUp)
            Fail("lock", path_, errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    Hive hive = LoadFile(path_); // under the lock: the latest saved state
    change(hive);
    const std::string text = hive.Serialize();

    if (int err = ReplaceFile(path_, text, 0600))
        Fail("write", path_, err);
}

std::unique_ptr<RegistryStore> CreateUserRegistryStore() {
    return std::make_unique<HiveFileStore>(HiveFileStore::DefaultPath());
}

} // namespace ccp
