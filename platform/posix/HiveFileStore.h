#pragma once

#include "platform/RegistryStore.h"

#include <chrono>
#include <string>

namespace ccp {

// The registry as one REGEDIT4 text file. A missing file is an empty registry;
// the file and its folder are created by the first change. Changes are written
// beside the file, flushed and renamed over it under an advisory lock, so the
// file is always either the old or the new one. A file that is not REGEDIT4 is
// reported with its line and is never written over. The folder, the file and
// the lock are used only when they belong to the user (or root) and nobody
// else may write them; the lock is never opened through a link. The folders
// are found one name at a time and held open, a link on the way followed only
// when the user or root made it, and every step after the checks is taken in
// the folders held, whatever is renamed on their path meanwhile.
class HiveFileStore : public HiveStore {
  public:
    // How long a change waits for another process's lock before it fails.
    // Another picker holds it for the moment of a save; a process that holds
    // it longer (another user's, a stopped one) must not hang this one.
    static constexpr std::chrono::milliseconds DefaultLockWait{5000};

    explicit HiveFileStore(std::string path, std::chrono::milliseconds lockWait = DefaultLockWait)
        : path_(std::move(path)), lockWait_(lockWait) {}

    Hive Load() override;
    void Update(const std::function<void(Hive&)>& change) override;

    const std::string& Path() const { return path_; }

    // ${XDG_CONFIG_HOME:-~/.config}/corvantis-color-picker/registry.reg
    static std::string DefaultPath();

  private:
    std::string path_;
    std::chrono::milliseconds lockWait_;
};

} // namespace ccp
