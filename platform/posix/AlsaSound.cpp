#include "platform/Sound.h"

#include "platform/Wave.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

namespace ccp {

namespace {

// libasound prints a dozen lines for every failed open on a machine without
// sound; the program has nothing to say about a missing click.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class PcmCloser {
  public:
    explicit PcmCloser(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~PcmCloser() { snd_pcm_close(pcm_); }
    PcmCloser(const PcmCloser&) = delete;
    PcmCloser& operator=(const PcmCloser&) = delete;

  private:
    snd_pcm_t* pcm_;
};

snd_pcm_format_t FormatOf(const WaveFile& wave) {
    if (wave.formatTag != 1)
        return SND_PCM_FORMAT_UNKNOWN;
    switch (wave.bitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    default:
        return SND_PCM_FORMAT_UNKNOWN;
    }
}

class AlsaSound : public Sound {
  public:
    void PlayWave(std::string_view bytes) override {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });

        const auto wave = ParseWave(bytes);
        if (!wave || wave->channels == 0 || wave->sampleRate == 0)
            return;
        const snd_pcm_format_t format = FormatOf(*wave);
        if (format == SND_PCM_FORMAT_UNKNOWN)
            return;

        // Opened without waiting, so a device held by another program fails at
        // once instead of stalling the window; the writes then block, so the
        // call returns when the sound has been played.
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return;
        PcmCloser closer(pcm);
        if (snd_pcm_nonblock(pcm, 0) < 0)
            return;
        if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, wave->channels,
                               wave->sampleRate, 1, 100000) < 0)
            return;

        const std::size_t frameBytes = std::size_t{wave->channels} * wave->bitsPerSample / 8;
        const char* p = wave->data.data();
        snd_pcm_uframes_t left = wave->data.size() / frameBytes;
        while (left > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, left);
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                    return;
                continue;
            }
            p += static_cast<std::size_t>(n) * frameBytes;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        snd_pcm_drain(pcm);
    }
};

} // namespace

std::unique_ptr<Sound> CreateSystemSound() {
    return std::make_unique<AlsaSound>();
}

} // namespace ccp
