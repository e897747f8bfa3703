#include "base/AtomicFileParts.h"

#include "base/Path.h"

#include "base/BatchWorker.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <system_error>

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
    // Past the first megabyte a thread of its own writes, in larger blocks, so
    // that the system's copying of one block overlaps the making of the next.
    constexpr std::size_t Handed = 1 << 20, Inline = 1 << 20;
    std::string buffer;
    buffer.reserve(Chunk);
    std::size_t written = 0;
    std::atomic<int> workerErr{0};
    std::optional<BatchWorker<std::string>> worker;
    const auto startWorker = [&] {
        try {
            worker.emplace([&](std::string& bytes) {
                if (workerErr.load(std::memory_order_relaxed) == 0)
                    if (int err = write(bytes))
                        workerErr.store(err, std::memory_order_relaxed);
                bytes.clear();
            });
        } catch (const std::system_error&) {
            written = 0; // no thread to be had: on as before, for another megabyte
        }
    };
    const auto emit = [&](std::string_view bytes) {
        if (worker) {
            if (int err = workerErr.load(std::memory_order_relaxed))
                throw WriteFailed{err};
            if (bytes.data() != buffer.data())
                buffer.assign(bytes);
            worker->Hand(buffer);
            buffer.reserve(Handed);
            return;
        }
        if (int err = write(bytes))
            throw WriteFailed{err};
        written += bytes.size();
        if (written >= Inline)
            startWorker();
    };
    try {
        produce([&](std::string_view piece) {
            const std::size_t block = worker ? Handed : Chunk;
            if (buffer.size() + piece.size() <= block) {
                buffer.append(piece);
                return;
            }
            emit(buffer);
            buffer.clear();
            if (piece.size() > block)
                emit(piece); // a text handed over whole is written as it stands
            else
                buffer.append(piece);
        });
        emit(buffer);
        if (worker) {
            worker->Join();
            if (int err = workerErr.load())
                return err;
        }
    } catch (const WriteFailed& failed) {
        return failed.err;
    }
    return 0;
}

} // namespace ccp::atomic
