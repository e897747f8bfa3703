#pragma once

#include "base/UniqueFd.h"

#include <functional>
#include <string>
#include <string_view>

namespace ccp {

// Writes `data` into the file the user named at `path`, so that a failure at
// any point leaves what was there as it was:
// - a regular file (or none) is only ever replaced in one piece: the data goes
//   to a new file beside it, is flushed, and is renamed over the old one. When
//   no file can be made beside it, nothing is written and the error returned;
// - the replacement keeps the old file's permission bits (never set-user-ID or
//   set-group-ID), and its owner and group where the writer may set them; a
//   new file gets `newFileMode` less the umask;
// - a symbolic link is followed, and the file it names is replaced; the link
//   stays a link. A loop, or a chain longer than the kernel follows, gives
//   ELOOP;
// - in a sticky, world-writable folder (/tmp) a link is followed, and a file
//   or a pipe written or replaced, only when it belongs to the writer or to
//   the folder's owner, as the kernel's own rules for such folders have it;
//   otherwise EACCES and it stays as it was;
// - a target that is not a regular file (a pipe, a terminal, a device, a
//   descriptor named through /proc) is written in place, never replaced;
// - a regular file without write permission is not touched (EACCES).
// A file with several hard links is replaced like any other: its other names
// keep the old text, rather than risk a half-written unit under every name.
// Once the links are followed, the target's folder is held open and every
// step (the temporary, the rename, the flush) is taken in it. Our own
// temporaries left beside the target by a killed earlier write are removed.
// Returns 0, or the errno of the step that failed: a failed write, flush
// (fsync), close or rename of the new file leaves the old one as it was and no
// temporary behind. A failed flush of the folder, after the rename, is
// reported too: the new text is in place but may not survive a crash.
[[nodiscard]] int ReplaceFile(const std::string& path, const std::string& data,
                              unsigned newFileMode = 0666);

// Where a file's bytes go, piece by piece.
using ByteSink = std::function<void(std::string_view)>;
// Makes a text piece by piece into the sink; false when the writer gives the
// text up halfway.
using Producer = std::function<bool(const ByteSink&)>;
// Asked once the new text is written and flushed; false gives it up.
using ReadyCheck = std::function<bool()>;

// What ReplaceFile comes to besides 0 (written) and an errno: a target it was
// told not to write in place, or a text its writer gave up. The file is then
// as it was.
inline constexpr int InPlaceRefused = -1;
inline constexpr int GivenUp = -2;

// The same for a text made as it is written: `produce` hands it to the sink
// piece by piece, and it is never held whole. After a failed write the sink
// takes nothing more, and the failure is what comes back. A writer that gives
// up leaves the file as it was (GivenUp); a target written in place (a pipe)
// may then have taken part of the text. Without `inPlace`, such a target is
// left alone and InPlaceRefused returned, so that a writer may give up halfway
// and start over. `ready`, when given, is asked once the new text is written
// and flushed, just before it takes the old one's place: false gives it up,
// with the old file left as it was (a target written in place has the text by
// then). What `produce` or `ready` throws is passed on, the same way.
[[nodiscard]] int ReplaceFile(const std::string& path, const Producer& produce,
                              unsigned newFileMode = 0666, bool inPlace = true,
                              const ReadyCheck& ready = {});

#ifndef _WIN32
// The same for the file `name` in the folder held open as `folder`: the
// temporary, the rename and the flush all happen in that folder, however its
// path is changed meanwhile by whoever may write the folders above it. `name`
// is the file's own name, its links already followed by the caller: a link
// found there is not followed (ELOOP).
[[nodiscard]] int ReplaceFileAt(int folder, const std::string& name, const std::string& data,
                                unsigned newFileMode = 0666);

// The folder `name` (relative to the folder `at`, or AT_FDCWD) held open for
// working in, with extra open `flags` (O_NOFOLLOW); a folder that may be
// passed through or written into but not listed (0711, 0300) is held as a
// place only. The descriptor is negative, with errno set, when it cannot be
// opened.
UniqueFd OpenFolderHandle(int at, const std::string& name, int flags = 0);
#endif

// The system's own text for an error number ReplaceFile returned (an errno;
// on Windows a system error code): "Input/output error".
std::string SystemErrorText(int err);

// A reader that quits or a file-size limit must come back from write() as an
// error the program reports (EPIPE, EFBIG), not end the process unannounced:
// every program that writes files calls this first.
void IgnoreWriteSignals();

} // namespace ccp
