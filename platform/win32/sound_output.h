// The layer's sound output (not Win32): where PlaySound and Beep send decoded sound, the audio device or a test's
// recording sink, and the stop a playing sound listens for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "win32/wintypes.h"

// Decoded PCM: interleaved little-endian samples (8-bit unsigned, 16, 24 or 32-bit signed), whole frames.
struct VxSoundClip {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> data;
    size_t FrameCount() const { return channels && bitsPerSample ? data.size() / (channels * bitsPerSample / 8) : 0; }
};

// Asks a playing sound to end early; the output waits on it between its writes.
class VX_API VxSoundStop {
  public:
    void Request();
    bool Requested() const;
    // Waits until a stop is requested or ms pass; true when it was requested.
    bool WaitFor(int ms) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool requested_ = false;
};

class VxSoundOutput {
  public:
    virtual ~VxSoundOutput() = default;
    // Plays the clip to its end, or until stop is requested, and returns then. Runs on the thread that plays the
    // sound: the caller's for a synchronous sound, the layer's player thread otherwise.
    virtual void Play(const VxSoundClip& clip, VxSoundStop& stop) = 0;
};

// Where sounds go from now on: a test's sink, or null for the audio device.
VX_API void VxSetSoundOutput(std::shared_ptr<VxSoundOutput> output);
// The audio device's output (ALSA's default device).
VX_API std::shared_ptr<VxSoundOutput> VxAudioDeviceOutput();
