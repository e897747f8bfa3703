#pragma once

#include <string>

namespace ccp {

// Replaces the file at `path` with `data` in one piece: the data is written to
// a new file beside it, flushed, and renamed over the old one, so a failure at
// any point leaves the old file (or no file) as it was. A replaced file keeps
// its permission bits; a new one gets `newFileMode` less the umask. Returns 0,
// or the errno of the step that failed.
int ReplaceFile(const std::string& path, const std::string& data, unsigned newFileMode = 0666);

} // namespace ccp
