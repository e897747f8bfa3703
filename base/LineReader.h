#pragma once

#include "base/UniqueFd.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ccp {

// Hands out a text's lines by the run-time library's rules, the one place they
// are written: CR LF or a lone CR ends a line, a lone LF is an ordinary
// character, and a Ctrl-Z byte ends the text. A file is read in large blocks,
// so that nothing but the current block and one line is held. A line is valid
// until the next call.
class LineReader {
  public:
    static constexpr char CtrlZ = '\x1A';

    // Reads from `fd`, from its current position; `sizeHint` is what the file
    // is expected to hold, so a small file takes a small buffer. Read errors
    // throw EInOutError naming `path`'s error; both must outlive the reader.
    LineReader(const UniqueFd& fd, const std::string& path, std::uint64_t sizeHint);
    // Reads the `length` bytes of the file from `offset` on, as a text of
    // their own, leaving the file position alone.
    LineReader(const UniqueFd& fd, const std::string& path, std::uint64_t offset,
               std::uint64_t length);
    // Reads a text in memory, which must outlive the reader.
    explicit LineReader(std::string_view text);

    // The next line and the offset just past its line end; false at the end.
    [[nodiscard]] bool Next(std::string_view& line, std::uint64_t& end);

    // The whole lines the next block holds, one at least, each with its line
    // end, and the offset of the first; false at the end. For a reader that
    // looks for a few lines among many and would rather search a block at
    // once than each line in turn. Not to be mixed with Next.
    [[nodiscard]] bool NextLines(std::string_view& lines, std::uint64_t& start);

    // True when a text in memory has no line left.
    bool AtEnd() const { return eof_ && start_ >= len_; }

  private:
    const char* Data() const { return fd_ ? buffer_.get() : text_.data(); }
    void Refill();
    void Cut(std::size_t from);

    const UniqueFd* fd_ = nullptr;
    const std::string* path_ = nullptr;
    std::string_view text_;
    std::size_t firstBlock_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::uint64_t base_ = 0; // offset of the buffer's first byte in the text
    std::size_t start_ = 0, len_ = 0;
    std::size_t scanned_ = 0;         // searched for a CR up to here, without finding one
    long long offset_ = -1;           // where the next read starts; -1: the file position
    std::uint64_t left_ = UINT64_MAX; // what the reads may still take
    bool eof_ = false;
};

} // namespace ccp
