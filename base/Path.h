#pragma once

#include <string>

namespace ccp {

// The folder part of a path: "." when it has none, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The last part of a path, after its last "/" (on Windows also "\\" or a
// drive's ":").
std::string NameOf(const std::string& path);

} // namespace ccp
