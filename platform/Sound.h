#pragma once

#include <memory>
#include <string_view>

namespace ccp {

// The machine's sound output. Plays a complete RIFF WAVE file held in memory
// and returns when the sound has ended, as the program's click-before-action
// timing expects. Never fails: a sound that cannot be played (no device, a
// busy device, a file it cannot read) is skipped, quickly and quietly.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void PlayWave(std::string_view wave) = 0;

    // Plays one of the program's own WAVE resources ("ENC_001"), whose bytes
    // are `wave`. A system that finds the sound in the executable by its name
    // (Windows) takes the name; every other plays the bytes.
    virtual void PlayResource(const char* name, std::string_view wave) {
        static_cast<void>(name);
        PlayWave(wave);
    }
};

// The sound output of this machine.
std::unique_ptr<Sound> CreateSystemSound();

} // namespace ccp
