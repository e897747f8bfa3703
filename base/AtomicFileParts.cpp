#include "base/AtomicFileParts.h"

#include "base/Path.h"

#include <cstdint>
#include <random>

namespace ccp::atomic {

namespace {

constexpr std::size_t TempDigits = 12;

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

int WriteInBlocks(const Producer& produce, const std::function<int(std::string_view)>& write) {
    constexpr std::size_t Block = 1 << 16;
    std::string buffer;
    buffer.reserve(Block);
    int err = 0;
    const auto emit = [&](std::string_view bytes) {
        if (err == 0)
            err = write(bytes);
    };
    const bool whole = produce([&](std::string_view piece) {
        if (buffer.size() + piece.size() <= Block) {
            buffer.append(piece);
            return;
        }
        emit(buffer);
        buffer.clear();
        if (piece.size() > Block)
            emit(piece); // a text handed over whole is written as it stands
        else
            buffer.append(piece);
    });
    if (!whole)
        return GivenUp;
    emit(buffer);
    return err;
}

} // namespace ccp::atomic

namespace ccp {

// The same on either system: a text held whole is handed over in one piece.
int ReplaceFile(const std::string& path, const std::string& data, unsigned newFileMode) {
    return ReplaceFile(
        path,
        [&](const ByteSink& write) {
            write(data);
            return true;
        },
        newFileMode);
}

} // namespace ccp
