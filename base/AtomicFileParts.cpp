#include "base/AtomicFileParts.h"

#include "base/Path.h"

#include <cstdint>
#include <random>

namespace ccp::atomic {

namespace {

constexpr std::size_t TempDigits = 12;

struct WriteFailed {
    int err;
};

} // namespace

std::string TempPrefix(const std::string& path) {
    // Cut so that the whole name stays within the file-name limit.
    return std::string(".").append(NameOf(path), 0, 200).append(".ccp-tmp-");
}

std::string RandomDigits() {
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device rd;
    std::uint64_t bits = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    std::string digits(TempDigits, '0');
    for (char& c : digits) {
        c = hex[bits & 0xF];
        bits >>= 4;
    }
    return digits;
}

bool IsTempName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + TempDigits &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

int WriteInBlocks(const std::function<void(const ByteSink&)>& produce,
                  const std::function<int(std::string_view)>& write) {
    constexpr std::size_t Chunk = 1 << 16;
    std::string buffer;
    buffer.reserve(Chunk);
    auto flush = [&](std::string_view bytes) {
        if (int err = write(bytes))
            throw WriteFailed{err};
    };
    try {
        produce([&](std::string_view piece) {
            if (buffer.size() + piece.size() > Chunk) {
                flush(buffer);
                buffer.clear();
            }
            if (piece.size() > Chunk)
                flush(piece);
            else
                buffer.append(piece);
        });
        flush(buffer);
    } catch (const WriteFailed& failed) {
        return failed.err;
    }
    return 0;
}

} // namespace ccp::atomic
