// A recording sink for sound: while alive, every sound the layer plays comes here decoded instead of going to the
// audio device, so a test sees what would have been heard, and can hold a sound "playing" to stop or replace it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vxtest {

class SoundRecorder {
  public:
    struct Sound {
        uint32_t sampleRate = 0;
        int channels = 0;
        int bitsPerSample = 0;
        size_t frames = 0;
        std::vector<uint8_t> data;
        bool ended = false;    // the output let go of it
        bool stopped = false;  // it ended because it was asked to stop
    };

    SoundRecorder();
    ~SoundRecorder();
    // While holding, a sound keeps playing until it is asked to stop (or the hold ends); otherwise it ends at once.
    void Hold(bool hold);
    // Waits (up to a generous limit) until count sounds have begun, or have ended.
    bool WaitBegun(size_t count) const;
    bool WaitEnded(size_t count) const;
    std::vector<Sound> Sounds() const;

    struct State;  // shared with the output the layer plays into

  private:
    std::shared_ptr<State> state_;
};

}  // namespace vxtest
