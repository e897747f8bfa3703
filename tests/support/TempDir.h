#pragma once

#include <string>
#include <vector>

namespace ccp::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `bytes` to the named file (created or replaced) and gives its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string ReadAll(const std::string& path);

// How many file descriptors this process holds open. POSIX only.
int OpenDescriptorCount();

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// While it lives, no file this process writes can grow past `bytes`: writes
// beyond fail as on a full disk. POSIX only.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long savedCur_, savedMax_;
    void (*savedHandler_)(int);
};

} // namespace ccp::test

namespace ccp::test {

// The user and group that own nothing here.
inline constexpr unsigned NobodyId = 65534;

// Runs `body` in a child process as the user and group `id` and gives what it
// returned, or -1 when the child could not become that user (only root can).
// POSIX only.
int RunAsUser(unsigned id, int (*body)(void*), void* arg);

} // namespace ccp::test
