#include "base/LineReader.h"

#include "base/TextFile.h"

#include <algorithm>
#include <cstring>

namespace ccp {

namespace {

constexpr std::size_t Block = 1 << 20; // what one read takes from the file

} // namespace

LineReader::LineReader(const UniqueFd& fd, const std::string& path, std::uint64_t sizeHint)
    : fd_(&fd), path_(&path),
      firstBlock_(static_cast<std::size_t>(std::min<std::uint64_t>(Block, sizeHint + 1))) {}

LineReader::LineReader(const UniqueFd& fd, const std::string& path, std::uint64_t offset,
                       std::uint64_t length)
    : fd_(&fd), path_(&path),
      firstBlock_(static_cast<std::size_t>(std::min<std::uint64_t>(Block, length + 1))),
      offset_(static_cast<long long>(offset)), left_(length) {}

LineReader::LineReader(std::string_view text) : text_(text), eof_(true) {
    Cut(0);
}

bool LineReader::Next(std::string_view& line, std::uint64_t& end) {
    for (;;) {
        const char* begin = Data() + start_;
        const std::size_t left = len_ - start_;
        if (left == 0 && eof_)
            return false;
        // A line longer than a block is searched on from where the last
        // search stopped, never from its start again. (memchr may not be
        // handed the null of an empty, unread buffer.)
        const std::size_t from = std::max(start_, scanned_);
        const auto* cr =
            from == len_ ? nullptr
                         : static_cast<const char*>(std::memchr(Data() + from, '\r', len_ - from));
        scanned_ = cr ? 0 : len_;
        if (cr) {
            std::size_t next = static_cast<std::size_t>(cr - Data()) + 1;
            if (next == len_ && !eof_) {
                Refill(); // the byte after the CR decides whether an LF goes with it
                continue;
            }
            if (next < len_ && Data()[next] == '\n')
                ++next;
            line = std::string_view(begin, static_cast<std::size_t>(cr - begin));
            start_ = next;
            end = base_ + next;
            return true;
        }
        if (eof_) {
            line = std::string_view(begin, left);
            start_ = len_;
            end = base_ + len_;
            return true;
        }
        Refill();
    }
}

bool LineReader::NextLines(std::string_view& lines, std::uint64_t& start) {
    for (;;) {
        const char* begin = Data() + start_;
        const std::size_t left = len_ - start_;
        if (left == 0 && eof_)
            return false;
        std::size_t cut = left; // at the end, the last line needs no line end
        if (!eof_) {
            // Up to the last CR whose next byte has been read: that byte tells
            // whether an LF belongs to it.
            std::size_t i = left > 0 ? left - 1 : 0;
            while (i > 0 && begin[i - 1] != '\r')
                --i;
            if (i == 0) {
                Refill();
                continue;
            }
            cut = begin[i] == '\n' ? i + 1 : i;
        }
        lines = std::string_view(begin, cut);
        start = base_ + start_;
        start_ += cut;
        return true;
    }
}

// Moves the unread rest to the front and reads behind it; a line longer than
// a block makes room for itself.
void LineReader::Refill() {
    const std::size_t rest = len_ - start_;
    if (rest > 0 && start_ > 0)
        std::memmove(buffer_.get(), buffer_.get() + start_, rest);
    base_ += start_;
    scanned_ = scanned_ > start_ ? scanned_ - start_ : 0;
    start_ = 0;
    len_ = rest;
    // Room for a whole block behind what is left, and for a line longer than
    // a block to grow.
    if (capacity_ == 0 || capacity_ - rest < std::max<std::size_t>(firstBlock_ / 2, 1)) {
        const std::size_t grown = 2 * rest + firstBlock_;
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (rest > 0)
            std::memcpy(bigger.get(), buffer_.get(), rest);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    const std::size_t n =
        left_ == 0
            ? 0
            : ReadInput(*fd_, *path_, buffer_.get() + len_,
                        static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - len_, left_)),
                        offset_);
    left_ -= n;
    if (offset_ >= 0)
        offset_ += static_cast<long long>(n);
    if (n == 0) {
        eof_ = true;
        return;
    }
    len_ += n;
    Cut(len_ - n);
}

// A Ctrl-Z ends the text: nothing after it is read.
void LineReader::Cut(std::size_t from) {
    if (!fd_)
        len_ = text_.size();
    if (len_ == from)
        return;
    const auto* z = static_cast<const char*>(std::memchr(Data() + from, CtrlZ, len_ - from));
    if (z) {
        len_ = static_cast<std::size_t>(z - Data());
        eof_ = true;
    }
}

} // namespace ccp
