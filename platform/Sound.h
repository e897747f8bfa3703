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

    // Reads one of the program's own WAVE resources by its name: the file's
    // bytes, or nothing when the program carries no such resource.
    using ResourceReader = std::string_view (*)(const char* name);

    // Plays one of the program's own WAVE resources ("ENC_001"). A system that
    // finds the sound in the executable by its name (Windows) takes the name
    // and never reads the bytes; every other plays the bytes `read` gives.
    virtual void PlayResource(const char* name, ResourceReader read) { PlayWave(read(name)); }
};

// The sound output of this machine.
std::unique_ptr<Sound> CreateSystemSound();

} // namespace ccp
