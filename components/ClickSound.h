#pragma once

namespace ccp {

class Sound;

// The sounds the program carries, in resource order "ENC_001" to "ENC_005".
enum TSoundEvent { seBtnClick, seMenu, seMenuClick, seMoveIntoBtn, sePanelExpand };

// The sound component every window carries: plays one of the program's WAVE
// resources, synchronously, through the machine's sound output.
class TClickSound {
  public:
    explicit TClickSound(Sound& sound) : sound_(sound) {}

    TSoundEvent Event = seBtnClick;

    // Plays the sound of `Event`.
    void Play() { PlayEvent(Event); }
    // Plays the sound of `event`; a value outside the enumeration plays nothing.
    void PlayEvent(TSoundEvent event);

  private:
    Sound& sound_;
};

} // namespace ccp
