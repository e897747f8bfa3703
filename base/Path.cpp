#include "base/Path.h"

namespace ccp {

namespace {

// Windows takes either slash, and a drive's colon ends a folder part too.
#ifdef _WIN32
constexpr const char* Separators = "/\\:";
#else
constexpr const char* Separators = "/";
#endif

} // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(Separators);
    if (slash != std::string::npos && path[slash] == ':')
        return path.substr(0, slash + 1); // "C:name": the drive's current folder
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of(Separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace ccp
