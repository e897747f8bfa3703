/*
 * Reads each sound from the Qt resources built into the test and checks it twice: through
 * ParseWave for format, samples and chunk order, and through its raw bytes for the sizes a wave
 * file states about itself.
 */
#include "platform/Wave.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct WaveCase {
    const char* resource;
    std::uint32_t rate;
    std::uint32_t dataBytes;
    // Chunk names in file order. They have four characters each, hence the space in the name of
    // the format chunk.
    std::vector<std::string> chunks;
};

class SoundResource : public testing::TestWithParam<WaveCase> {};

TEST_P(SoundResource, IsACompleteWaveFileOfItsFormat) {
    const WaveCase& c = GetParam();
    QFile file(QString(":/WAVE/") + c.resource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto wave = ccp::ParseWave({bytes.constData(), std::size_t(bytes.size())});
    ASSERT_TRUE(wave);
    std::uint32_t riffSize = 0;
    // The size at offset 4 leaves out the eight bytes of the RIFF mark and the size field itself.
    // It is copied because the bytes need not be aligned.
    std::memcpy(&riffSize, bytes.constData() + 4, 4);
    EXPECT_EQ(riffSize + 8, std::uint32_t(bytes.size())) << "the RIFF size covers the file";
    EXPECT_EQ(wave->formatTag, 1) << "PCM";
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    EXPECT_EQ(wave->sampleRate, c.rate);
    EXPECT_EQ(wave->data.size(), c.dataBytes);
    std::vector<std::string> ids;
    for (const auto& chunk : wave->chunks)
        ids.push_back(chunk.id);
    EXPECT_EQ(ids, c.chunks);
    // "fact" holds the number of samples.
    const qsizetype fact = bytes.indexOf("fact");
    std::uint32_t samples = 0;
    // Skips the chunk's four-letter name and four-byte length. With two bytes to a mono sample,
    // 4862 bytes of data must give 2431.
    std::memcpy(&samples, bytes.constData() + fact + 8, 4);
    EXPECT_EQ(samples, c.dataBytes / 2);
}

const std::vector<std::string> Plain{"fmt ", "fact", "data"};

INSTANTIATE_TEST_SUITE_P(
    Resources, SoundResource,
    testing::Values(WaveCase{"ENC_001", 22050, 4862, Plain},
                    WaveCase{"ENC_002", 22050, 4270, Plain},
                    WaveCase{"ENC_003", 22050, 14776, Plain},
                    WaveCase{"ENC_004", 22050, 174, Plain},
                    WaveCase{"ENC_005", 44100, 46792, {"fmt ", "fact", "data", "LIST"}}),
    [](const auto& p) { return std::string(p.param.resource); });

} // namespace
