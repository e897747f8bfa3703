#pragma once

#include "platform/Sound.h"
#include "platform/Wave.h"

#include <functional>
#include <string>
#include <vector>

namespace ccp::test {

// Records each sound instead of playing it: the size of its sample data names
// it (4862 bytes: the click; 4270: the drop-down). `onPlay` runs at the moment
// of playing, so a test can see what the handler had done by then.
class RecordingSound : public Sound {
  public:
    std::vector<std::size_t> played;
    std::function<void()> onPlay;

    void PlayWave(std::string_view wave) override {
        const auto w = ParseWave(wave);
        played.push_back(w ? w->data.size() : 0);
        if (onPlay)
            onPlay();
    }

    static constexpr std::size_t Click = 4862;
    static constexpr std::size_t Menu = 4270;
};

} // namespace ccp::test
