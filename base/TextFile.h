#pragma once

#include "base/LineReader.h"
#include "base/UniqueFd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ccp {

// Reads a whole 8-bit text file into memory and hands out its lines the way the
// run-time library's text files do: CR LF or a lone CR ends a line, a lone LF
// is an ordinary character, and a Ctrl-Z byte ends the file.
//
// The file is opened, read and closed inside the constructor, so no handle
// outlives it, whatever is thrown. Open and read failures throw EInOutError
// with the run-time library's texts.
class TextFile {
  public:
    explicit TextFile(const std::string& path);
    // A text already in memory, read with the same line rules.
    static TextFile FromBytes(std::string data);

    bool Eof() const { return reader_.AtEnd(); }

    // The next line without its terminator. At the end of the file it gives an
    // empty line, as the run-time library does.
    std::string_view ReadLn();

    static constexpr char CtrlZ = LineReader::CtrlZ;

  private:
    explicit TextFile(std::unique_ptr<const std::string> data);
    // Held apart, so that the reader's view of it survives a move.
    std::unique_ptr<const std::string> data_;
    LineReader reader_;
};

struct FileStamp;

// Loads the file's bytes; used by TextFile and by anything else that must read
// a user's file with the same error texts. `stamp`, when given, receives the
// identity of the file that was read.
std::string ReadFileBytes(const std::string& path, FileStamp* stamp = nullptr);

// The same for a file that may hold no more than `most` bytes: nothing when it
// holds more, found before memory holds more than that.
std::optional<std::string> ReadFileBytesUpTo(const std::string& path, std::size_t most);

#ifndef _WIN32
// The same for the file `name` in the folder held open as `folder`, never
// opened through a link; errors name `path`. `check`, when given, looks at
// each opened file before a byte of it is read, and throws to refuse it.
std::string ReadFileBytesAt(int folder, const std::string& name, const std::string& path,
                            const std::function<void(NativeFile)>& check = {});
#endif

// What tells one version of a file from another without reading it: device,
// inode, size, modification and change times.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = -1;
    long long modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now; false when it cannot be had.
[[nodiscard]] bool StampOf(const std::string& path, FileStamp& stamp);

// The stamp of an open file now; false when it cannot be had. A reading that
// ends with its file's stamp as it was at the open read one version of it:
// an editor that saves in place, or a sync tool, changes the size or the
// times while it writes.
[[nodiscard]] bool StampOf(const UniqueFd& fd, FileStamp& stamp);

// How many times a reader takes a file that changed while it read it before
// it gives up with RaiseFileChanged.
inline constexpr int ReadingsOfAChangingFile = 3;

// Throws the error of a file that kept changing while it was read: the one of
// a file another program is writing ("I/O error 32").
[[noreturn]] void RaiseFileChanged();

// A user's file opened for reading, with the errors TextFile reports: only a
// regular file is opened, never waited on. `stamp`, when given, receives its
// identity.
UniqueFd OpenInputFile(const std::string& path, FileStamp* stamp = nullptr);

// Reads up to `size` bytes at the file position (`offset` < 0) or at
// `offset`; 0 at the end. Read failures throw EInOutError with TextFile's
// texts, naming `path`'s error.
[[nodiscard]] std::size_t ReadInput(const UniqueFd& fd, const std::string& path, char* buffer,
                                    std::size_t size, long long offset = -1);

// Called after every read ReadInput makes, with the file's path, one call at
// a time: a test changes the file there, at a point of the reading it
// chooses. Set it only while nothing reads.
void SetInputReadHook(std::function<void(const std::string&)> hook);
namespace detail {
void InputWasRead(const std::string& path);
} // namespace detail

} // namespace ccp
