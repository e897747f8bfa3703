#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// A RIFF WAVE file held in memory, as far as playing it needs: its format,
// its chunks in file order and its sample data.
struct WaveFile {
    struct Chunk {
        std::string id;
        std::uint32_t size = 0;
    };
    std::uint16_t formatTag = 0; // 1: PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<Chunk> chunks;
    std::string_view data; // the sample bytes, pointing into the parsed buffer
};

// Nothing when `bytes` is not a RIFF WAVE file with a format and a data chunk
// that lie inside it.
std::optional<WaveFile> ParseWave(std::string_view bytes);

} // namespace ccp
