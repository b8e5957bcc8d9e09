// The recording sound sink.
#include "testing/sound_recorder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "win32/mmsystem.h"
#include "win32/sound_output.h"

namespace vxtest {

// Stands in for an audio device by copying each clip it is given into a list, then keeping Play
// from returning while a hold is on and no stop is asked for. The recorder and the output share
// one State by shared_ptr, so it stays alive for as long as either needs it. The playing side adds
// and marks entries under the mutex and notifies; the testing side waits on the condition variable
// or takes a copy of the list.
struct SoundRecorder::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Sound> sounds;
    bool hold = false;

    // done runs with the mutex held, so it reads sounds directly and must not lock again. False
    // means 20 seconds passed without it holding.
    bool WaitFor(const std::function<bool()>& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), done);
    }
};

namespace {

class RecordingOutput : public VxSoundOutput {
  public:
    explicit RecordingOutput(std::shared_ptr<SoundRecorder::State> state) : state_(std::move(state)) {}
    void Play(const VxSoundClip& clip, VxSoundStop& stop) override {
        size_t index;
        {
            std::lock_guard lock(state_->mutex);
            SoundRecorder::Sound s;
            s.sampleRate = clip.sampleRate;
            s.channels = clip.channels;
            s.bitsPerSample = clip.bitsPerSample;
            s.frames = clip.FrameCount();
            s.data = clip.data;
            // An index, not a reference, is kept across the wait, since another push_back may move
            // the elements.
            index = state_->sounds.size();
            state_->sounds.push_back(std::move(s));
        }
        state_->changed.notify_all();
        // The stop wakes the wait at once; the hold is looked at again every little while.
        for (;;) {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->hold) break;
            }
            if (stop.WaitFor(20)) break;
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->sounds[index].ended = true;
            // Asked after the loop, so a stop requested just as the hold is lifted also counts.
            state_->sounds[index].stopped = stop.Requested();
        }
        state_->changed.notify_all();
    }

  private:
    std::shared_ptr<SoundRecorder::State> state_;
};

}  // namespace

SoundRecorder::SoundRecorder() : state_(std::make_shared<State>()) {
    VxSetSoundOutput(std::make_shared<RecordingOutput>(state_));
}

SoundRecorder::~SoundRecorder() {
    // Lifted first, so a sound still in Play can leave its loop without being stopped.
    Hold(false);
    VxSetSoundOutput(nullptr);
}

void SoundRecorder::Hold(bool hold) {
    {
        std::lock_guard lock(state_->mutex);
        state_->hold = hold;
    }
    state_->changed.notify_all();
}

bool SoundRecorder::WaitBegun(size_t count) const {
    // Entries are never removed, so count runs from construction: after two sounds, the next is
    // WaitBegun(3).
    return state_->WaitFor([&] { return state_->sounds.size() >= count; });
}

bool SoundRecorder::WaitEnded(size_t count) const {
    return state_->WaitFor([&] {
        size_t ended = 0;
        for (const auto& s : state_->sounds) ended += s.ended;
        return ended >= count;
    });
}

std::vector<SoundRecorder::Sound> SoundRecorder::Sounds() const {
    std::lock_guard lock(state_->mutex);
    return state_->sounds;
}

}  // namespace vxtest
