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

bool Trusted(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

bool WritableByOthers(const struct stat& st) {
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !PrivateGroup(st.st_gid));
}

// Whoever may write the settings chooses the scripts the picker reads and the
// files it writes, so, as ssh insists for ~/.ssh, they must be the user's own
// (or root's) and writable by nobody else. Otherwise another user could make
// the folder in a shared XDG_CONFIG_HOME, or plant links in it, and have the
// picker -- run by root, say -- read and write where they chose.
void CheckOwnership(const std::string& what, const std::string& path, const struct stat& st) {
    if (!Trusted(st.st_uid))
        Refuse(what, path, "it belongs to another user");
    if (WritableByOthers(st))
        Refuse(what, path, "it is writable by others");
}

// The folder the settings folder is in may be shared (a sticky /tmp), but it
// must belong to the user or root, and others may not rename what is in it:
// whoever could would put a folder of their own, or a link, where the
// settings folder was.
void CheckParent(const std::string& path, const struct stat& st) {
    if (!Trusted(st.st_uid))
        Refuse("folder", path, "it belongs to another user");
    if (WritableByOthers(st) && (st.st_mode & S_ISVTX) == 0)
        Refuse("folder", path, "it is writable by others");
}

// The most links one path may pass through, as the kernel has it.
constexpr int MaxLinks = 40;

// A folder held open, and its path as the user gave it, for messages.
struct HeldFolder {
    UniqueFd fd{-1};
    std::string shown;
};

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct Step {
    std::string name, shown;
};

// Puts the names of `path` in front of those still to walk (the next is the
// last), each shown as the path to it from `base`, or all as `as`: the link
// they come from.
void Push(std::vector<Step>& pending, const std::string& path, std::string base,
          const std::string* as) {
    std::vector<Step> steps;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        if (!name.empty() && name != ".") {
            base = Join(base, name);
            steps.push_back({name, as ? *as : base});
        }
        at = end + 1;
    }
    pending.insert(pending.end(), steps.rbegin(), steps.rend());
}

// The folder at `path` held open, with the folder it was found in. The path
// is walked one name at a time from the user's home, or "/", or `from` for a
// relative path, each name opened with O_NOFOLLOW: the folders held are the
// ones the checks are made on, and every later step works relative to them,
// however the path is changed meanwhile by whoever may write a folder on it.
// A link on the way, at any level, is followed only when the user or root
// made it, as ssh insists for the folders above ~/.ssh. `create`: missing
// folders are made, 0700, and must then be the user's own; otherwise a
// missing name leaves nothing held (but the folder the last one would be in,
// as its parent).
struct Walk {
    HeldFolder folder, parent;
};

Walk WalkTo(const std::string& path, bool create, const HeldFolder* from = nullptr) {
    const bool relative = path.empty() || path.front() != '/';
    std::string start = relative ? (from ? from->shown : "") : "/", rest = path;
    if (const passwd* user = ::getpwuid(::geteuid()); !relative && user && user->pw_dir) {
        // Above the home the user has no say, so nothing there is judged.
        std::string home = user->pw_dir;
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
        if (home.size() > 1 && path.compare(0, home.size() + 1, home + "/") == 0) {
            start = home;
            rest = path.substr(home.size());
        }
    }
    Walk walk;
    HeldFolder at{relative && from ? UniqueFd(::fcntl(from->fd.get(), F_DUPFD_CLOEXEC, 0))
                                   : OpenFolderHandle(AT_FDCWD, relative ? "." : start),
                  start};
    if (at.fd.get() < 0)
        Refuse("folder", relative && !from ? "." : start, std::strerror(errno));
    std::vector<Step> pending;
    Push(pending, rest, start, nullptr);
    int links = 0, retries = 0;
    bool made = false;
    while (!pending.empty()) {
        const Step step = pending.back();
        struct stat st {};
        if (::fstatat(at.fd.get(), step.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Refuse("folder", step.shown, std::strerror(errno));
            if (!create) {
                if (pending.size() == 1) // the folder it would be made in
                    walk.parent = std::move(at);
                return walk;
            }
            // Nothing is made in a folder someone else could have put there.
            struct stat here {};
            if (::fstat(at.fd.get(), &here) != 0)
                Refuse("folder", at.shown, std::strerror(errno));
            CheckParent(at.shown.empty() ? "." : at.shown, here);
            if (::mkdirat(at.fd.get(), step.name.c_str(), 0700) == 0)
                made = true;
            else if (errno != EEXIST)
                Fail("create the folder of", step.shown, errno);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link's own mode means nothing; who made it does.
            if (!Trusted(st.st_uid))
                Refuse("folder", step.shown, "it is a link made by another user");
            if (++links > MaxLinks)
                Refuse("folder", step.shown, std::strerror(ELOOP));
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1,
                               '\0');
            const ssize_t n =
                ::readlinkat(at.fd.get(), step.name.c_str(), target.data(), target.size());
            if (n <= 0)
                Refuse("folder", step.shown, std::strerror(n == 0 ? ENOENT : errno));
            target.resize(static_cast<std::size_t>(n));
            pending.pop_back();
            made = false;
            if (target.front() == '/') {
                at.fd = OpenFolderHandle(AT_FDCWD, "/");
                if (at.fd.get() < 0)
                    Refuse("folder", step.shown, std::strerror(errno));
            }
            Push(pending, target, "", &step.shown);
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            Refuse("folder", step.shown, std::strerror(ENOTDIR));
        UniqueFd next = OpenFolderHandle(at.fd.get(), step.name, O_NOFOLLOW);
        if (next.get() < 0) {
            // Changed since it was looked at (now a link, or gone): look again.
            if ((errno == ELOOP || errno == ENOTDIR || errno == ENOENT) && ++retries < MaxLinks)
                continue;
            Refuse("folder", step.shown, std::strerror(errno));
        }
        struct stat held {};
        if (::fstat(next.get(), &held) != 0)
            Refuse("folder", step.shown, std::strerror(errno));
        // One we made and that is not ours was put in its place by another.
        if (made && held.st_uid != ::geteuid())
            Refuse("folder", step.shown, "it belongs to another user");
        made = false;
        pending.pop_back();
        walk.parent = std::move(at);
        at = HeldFolder{std::move(next), step.shown};
    }
    walk.folder = std::move(at);
    return walk;
}

// The settings folder held open and checked: nothing held when it is missing
// and not to be made.
HeldFolder OpenSettingsFolder(const std::string& path, bool create) {
    Walk walk = WalkTo(path, create);
    struct stat st {};
    if (walk.parent.fd.get() >= 0) {
        if (::fstat(walk.parent.fd.get(), &st) != 0)
            Refuse("folder", walk.parent.shown, std::strerror(errno));
        CheckParent(walk.parent.shown, st);
    }
    if (walk.folder.fd.get() < 0)
        return {};
    if (::fstat(walk.folder.fd.get(), &st) != 0)
        Refuse("folder", walk.folder.shown, std::strerror(errno));
    CheckOwnership("folder", walk.folder.shown, st);
    return std::move(walk.folder);
}

// Where the settings file really is: its folder held open and its own name
// there. A link in the settings folder (a dotfile manager's) is followed when
// the user or root made it. Nothing held when a folder on the way is missing.
struct FilePlace {
    HeldFolder folder;
    std::string name;
};

FilePlace LocateFile(const HeldFolder& settings, const std::string& path) {
    FilePlace place{{UniqueFd(::fcntl(settings.fd.get(), F_DUPFD_CLOEXEC, 0)), settings.shown},
                    NameOf(path)};
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::fstatat(place.folder.fd.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode))
            return place;
        if (!Trusted(st.st_uid))
            Refuse("file", path, "it is a link made by another user");
        if (links == MaxLinks)
            Refuse("file", path, std::strerror(ELOOP));
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n =
            ::readlinkat(place.folder.fd.get(), place.name.c_str(), target.data(), target.size());
        if (n <= 0)
            Refuse("file", path, std::strerror(n == 0 ? ENOENT : errno));
        target.resize(static_cast<std::size_t>(n));
        Walk walk = WalkTo(FolderOf(target), false, &place.folder);
        place = {std::move(walk.folder), NameOf(target)};
        if (place.folder.fd.get() < 0)
            return place;
    }
}

// The hive in the file at `place`; empty when there is none.
Hive LoadAt(const FilePlace& place, const std::string& path) {
    struct stat st {};
    if (place.folder.fd.get() < 0 ||
        (::fstatat(place.folder.fd.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
         errno == ENOENT))
        return Hive{};
    std::string text;
    try {
        text = ReadFileBytesAt(place.folder.fd.get(), place.name, path, [&](int fd) {
            struct stat opened {};
            if (::fstat(fd, &opened) != 0)
                Refuse("file", path, std::strerror(errno));
            CheckOwnership("file", path, opened);
        });
    } catch (const EInOutError& e) {
        throw ERegistryException("Cannot read the settings file " + path + ": " + e.what());
    }
    return Hive::Parse(text, path);
}

Hive LoadFile(const std::string& path) {
    const HeldFolder settings = OpenSettingsFolder(FolderOf(path), false);
    if (settings.fd.get() < 0)
        return Hive{};
    return LoadAt(LocateFile(settings, path), path);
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
    const HeldFolder settings = OpenSettingsFolder(FolderOf(path_), true);

    // The lock lives in its own file: the hive itself is replaced by rename,
    // so a lock on it would be a lock on a file that is about to vanish.
    // Never opened through a link, nor as a device or a pipe: it is only ever
    // a plain file of our own.
    const std::string lockPath = path_ + ".lock";
    UniqueFd lock(::openat(settings.fd.get(), (NameOf(path_) + ".lock").c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                           0600));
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

    const FilePlace place = LocateFile(settings, path_);
    Hive hive = LoadAt(place, path_); // under the lock: the latest saved state
    change(hive);
    const std::string text = hive.Serialize();

    if (place.folder.fd.get() < 0)
        Fail("write", path_, ENOENT);
    if (int err = ReplaceFileAt(place.folder.fd.get(), place.name, text, 0600))
        Fail("write", path_, err);
}

std::unique_ptr<RegistryStore> CreateUserRegistryStore() {
    return std::make_unique<HiveFileStore>(HiveFileStore::DefaultPath());
}

} // namespace ccp
