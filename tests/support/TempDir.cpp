/*
 * Gives tests throwaway folders, whole-file reads and writes, and ways to run code under a file
 * size limit or another user id. The folder and the limit last as long as their objects. The limit
 * and its signal handling belong to the whole process, so overlapping limits must end in reverse
 * order of creation.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ccp::test {

TempDir::TempDir() {
#ifdef _WIN32
    const auto base = std::filesystem::temp_directory_path();
    std::random_device rd;
    // create_directory gives false for a name already taken, which leads to another random number;
    // after 101 such tries it throws.
    for (int attempt = 0; path_.empty(); ++attempt) {
        const auto candidate = base / ("ccp-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate))
            path_ = candidate.string();
        else if (attempt == 100)
            throw std::runtime_error("cannot make a temporary folder");
    }
#else
    std::string tmpl = (std::filesystem::temp_directory_path() / "ccp-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
#endif
}

TempDir::~TempDir() {
    // Errors go to ec because a destructor must not throw. Each folder gets its permissions before
    // increment, the step that enters it.
    std::error_code ec;
    // Tests may leave folders without permissions behind; give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::string path = *this / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

#ifndef _WIN32

// The listing itself holds a descriptor open and counts it, so compare two results rather than
// trust one.
int OpenDescriptorCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

#endif

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    savedCur_ = r.rlim_cur;
    savedMax_ = r.rlim_max;
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG instead.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; with the hard one untouched, the destructor can raise it again
    // without privileges.
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit r{};
    r.rlim_cur = savedCur_;
    r.rlim_max = savedMax_;
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, savedHandler_);
}

int RunAsUser(unsigned id, int (*body)(void*), void* arg) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // Groups change before the user, since giving up root also gives up the right to change them.
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
            ::setresuid(id, id, id) != 0)
            ::_exit(255);
        ::_exit(body(arg) & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // 255 marks a failed switch of user, so a body returning 255 also reads as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

#endif // _WIN32

} // namespace ccp::test
