/*
 * Walks the chunks of a RIFF buffer, copying the format fields but only pointing at the samples,
 * so the buffer must outlive the result.
 */
#include "platform/Wave.h"

#include <cstring>

namespace ccp {

namespace {

std::uint32_t Le32(const char* p) {
    // Copied bytewise because a chunk field need not be aligned for a 32-bit read.
    std::uint32_t v;
    std::memcpy(&v, p, 4); // RIFF is little-endian, as is every machine we build for
    return v;
}

std::uint16_t Le16(const char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

std::optional<WaveFile> ParseWave(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    // The size field counts from byte 8; a value past the buffer is cut to the buffer's end.
    const std::size_t end = std::min<std::size_t>(bytes.size(), 8 + std::size_t{Le32(&bytes[4])});
    WaveFile wave;
    bool haveFormat = false, haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= end) {
        const std::string_view id = bytes.substr(pos, 4);
        const std::uint32_t size = Le32(&bytes[pos + 4]);
        const std::size_t body = pos + 8;
        // The loop condition keeps `body` within `end`, so this subtraction cannot wrap.
        if (size > end - body)
            return std::nullopt;
        wave.chunks.push_back({std::string(id), size});
        if (id == "fmt " && size >= 16) {
            wave.formatTag = Le16(&bytes[body]);
            wave.channels = Le16(&bytes[body + 2]);
            wave.sampleRate = Le32(&bytes[body + 4]);
            wave.bitsPerSample = Le16(&bytes[body + 14]);
            haveFormat = true;
        } else if (id == "data") {
            wave.data = bytes.substr(body, size);
            haveData = true;
        }
        // A body at 20 with size 5 puts the next chunk at 26.
        pos = body + size + (size & 1); // chunks are padded to an even length
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    return wave;
}

} // namespace ccp
