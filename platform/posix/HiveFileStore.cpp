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

    // The lock lives in its own file: the hive itself is replaced by rename,
    // so a lock on it would be a lock on a file that is about to vanish.
    const std::string lockPath = path_ + ".lock";
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        Fail("lock", path_, errno);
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
