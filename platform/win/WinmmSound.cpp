#include "platform/Sound.h"

#include <windows.h>

#include <mmsystem.h>

#include <string>

namespace ccp {

namespace {

// PlaySound, synchronous, never the system's default sound in place of a
// missing one: without a device it returns at once, having played nothing.
class WinmmSound : public Sound {
  public:
    void PlayWave(std::string_view wave) override {
        if (wave.empty())
            return;
        ::PlaySoundA(wave.data(), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT);
    }

    // The WAVE resources are compiled into the executable (resources/sounds.rc),
    // where PlaySound finds them itself.
    void PlayResource(const char* name, ResourceReader) override {
        ::PlaySoundA(name, ::GetModuleHandleA(nullptr), SND_RESOURCE | SND_SYNC | SND_NODEFAULT);
    }
};

} // namespace

std::unique_ptr<Sound> CreateSystemSound() {
    return std::make_unique<WinmmSound>();
}

} // namespace ccp
