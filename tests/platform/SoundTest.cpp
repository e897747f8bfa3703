/*
 * Runs the player program as a child process with ALSA set up to write to a file, and compares
 * what arrives there with the sound it was given. Each AlsaHome writes a configuration into its
 * own folder and passes that folder to the child as HOME. The tests need no sound card, and an
 * absent device or a broken file must end in a quiet exit with code 0.
 */
#include "platform/Wave.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ccp::test::ReadAll;
using ccp::test::RunProgram;
using ccp::test::TempDir;

// A home folder whose ALSA configuration makes the default device `pcm`.
class AlsaHome {
  public:
    explicit AlsaHome(const std::string& pcm) {
        // The exclamation mark makes ALSA replace the system's default device and not merge with
        // it.
        dir.Write(".asoundrc", "pcm.!default " + pcm + "\n");
    }
    ccp::test::RunResult Play(const std::string& file) {
        return RunProgram(PLAY_WAVE_PATH, {file}, {"HOME=" + dir.Path()});
    }
    TempDir dir;
};

std::string Resource(const std::string& name) {
    return std::string(CCP_SOUNDS_DIR) + "/" + name + ".wav";
}

struct Captured {
    const char* resource;
    // Bytes of samples without any header; 4862 bytes are 2431 samples of 16 bits in one channel.
    std::size_t dataBytes;
};

class AlsaPlayback : public testing::TestWithParam<Captured> {};

// ALSA's file plugin stands in for a sound card and keeps what it was given.
TEST_P(AlsaPlayback, ReachesTheDeviceInTheResourcesOwnFormat) {
    TempDir out;
    const std::string capture = out / "played.wav";
    // The null slave swallows the sound, so no hardware is involved and the file is the only
    // trace.
    AlsaHome home("{ type file slave.pcm \"null\" file \"" + capture + "\" format \"wav\" }");
    const auto run = home.Play(Resource(GetParam().resource));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");

    const std::string played = ReadAll(capture);
    const auto wave = ccp::ParseWave(played);
    ASSERT_TRUE(wave) << "nothing captured";
    EXPECT_EQ(wave->sampleRate, 22050u);
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    ASSERT_EQ(wave->data.size(), GetParam().dataBytes);
    const std::string source = ReadAll(Resource(GetParam().resource));
    EXPECT_EQ(wave->data, ccp::ParseWave(source)->data) << "the samples arrive unchanged";
}

INSTANTIATE_TEST_SUITE_P(Sounds, AlsaPlayback,
                         testing::Values(Captured{"ENC_001", 4862}, Captured{"ENC_002", 4270}),
                         [](const auto& p) { return std::string(p.param.resource); });

TEST(AlsaPlaybackTest, NoDeviceOrABadFileIsSkippedQuietly) {
    // A card that is not there: libasound would print its complaints on stderr.
    AlsaHome missing("{ type plug slave.pcm \"hw:7\" }");
    auto run = missing.Play(Resource("ENC_001"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");

    TempDir out;
    const std::string capture = out / "played.wav";
    AlsaHome file("{ type file slave.pcm \"null\" file \"" + capture + "\" format \"wav\" }");
    // Has the RIFF and WAVE marks but ends after four letters of a chunk name, so no format or
    // samples can be found.
    const std::string notWave = out.Write("x.wav", "RIFF....WAVEjunk");
    run = file.Play(notWave);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(capture)) << "the device is not even opened";
}

} // namespace
