#pragma once

#include <string>

namespace ccp {

// Writes `data` into the file the user named at `path`, so that a failure at
// any point leaves what was there as it was:
// - a regular file (or none) is replaced in one piece: the data goes to a new
//   file beside it, is flushed, and is renamed over the old one, which keeps
//   its permission bits; a new file gets `newFileMode` less the umask;
// - a symbolic link is followed, and the file it names is replaced; the link
//   stays a link;
// - a target that is not a regular file (a pipe, a terminal, a device) is
//   written in place, never replaced or removed;
// - a regular file whose folder takes no new file beside it is written in
//   place, the only way left to write it;
// - a regular file without write permission is not touched (EACCES).
// A file with several hard links is replaced like any other: its other names
// keep the old text, rather than risk a half-written unit under every name.
// Temporary files left beside the target by a killed earlier write are
// removed. Returns 0, or the errno of the step that failed.
int ReplaceFile(const std::string& path, const std::string& data, unsigned newFileMode = 0666);

} // namespace ccp
