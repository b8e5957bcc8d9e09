// The audio device's sound output over ALSA's default device. The device is opened without blocking, so a busy
// or missing device costs the caller nothing: the sound is simply not heard.
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

#include "win32/sound_output.h"

namespace {

// What ALSA prints about a missing device is no news on a machine without sound.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t FormatOf(uint16_t bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        default:
            return SND_PCM_FORMAT_S32_LE;
    }
}

class AlsaOutput : public VxSoundOutput {
  public:
    void Play(const VxSoundClip& clip, VxSoundStop& stop) override {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsa); });
        const size_t frames = clip.FrameCount();
        if (frames == 0) return;
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
        // A tenth of a second of latency: a stop is heard at once, and the write loop wakes often enough to see it.
        if (snd_pcm_set_params(pcm, FormatOf(clip.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED, clip.channels,
                               clip.sampleRate, 1, 100000) < 0) {
            snd_pcm_close(pcm);
            return;
        }
        const size_t frameBytes = clip.data.size() / frames;
        size_t done = 0;
        bool stopped = false;
        while (done < frames) {
            if (stop.Requested()) {
                stopped = true;
                break;
            }
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, clip.data.data() + done * frameBytes, frames - done);
            if (n == -EAGAIN) {
                snd_pcm_wait(pcm, 50);
                continue;
            }
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
                continue;
            }
            done += static_cast<size_t>(n);
        }
        if (stopped) {
            snd_pcm_drop(pcm);
        } else {
            snd_pcm_nonblock(pcm, 0);
            snd_pcm_drain(pcm);
        }
        snd_pcm_close(pcm);
    }
};

}  // namespace

std::shared_ptr<VxSoundOutput> VxAudioDeviceOutput() {
    static auto* device = new std::shared_ptr<VxSoundOutput>(std::make_shared<AlsaOutput>());
    return *device;
}
