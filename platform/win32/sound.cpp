// PlaySound and Beep: WAV files are read and checked whole before anything plays, then handed to the sound output
// on the caller's thread (synchronous) or on one player thread (asynchronous). One sound plays at a time: a new
// sound, or PlaySound with no name, ends the one playing and waits until it has let go of the output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "win32/layer.h"
#include "win32/mmsystem.h"
#include "win32/sound_output.h"

namespace {

// A sound file beyond this is refused rather than read whole.
constexpr size_t kMaxWaveFile = 64u << 20;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The rest of the PCM sub-format GUID after its first two bytes (KSDATAFORMAT_SUBTYPE_PCM).
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<uint8_t>> out;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxWaveFile) {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == bytes.size()) out = std::move(bytes);
    }
    close(fd);
    return out;
}

// A RIFF WAVE file of PCM samples: the format chunk before the data chunk, every chunk inside the file.
std::optional<VxSoundClip> ParseWave(const std::vector<uint8_t>& file) {
    const size_t size = file.size();
    if (size < 12 || memcmp(file.data(), "RIFF", 4) != 0 || memcmp(file.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<VxSoundClip> clip;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = Le32(chunk + 4);
        if (length > size - at - 8) return std::nullopt;  // a chunk that runs past the end: cut short
        const uint8_t* body = chunk + 8;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return std::nullopt;
            uint16_t format = Le16(body);
            if (format == kFormatExtensible) {
                if (length < 40 || Le16(body + 24) != kFormatPcm || memcmp(body + 26, kPcmGuidTail, 14) != 0)
                    return std::nullopt;
            } else if (format != kFormatPcm) {
                return std::nullopt;
            }
            VxSoundClip c;
            c.channels = Le16(body + 2);
            c.sampleRate = Le32(body + 4);
            const uint16_t blockAlign = Le16(body + 12);
            c.bitsPerSample = Le16(body + 14);
            const bool bitsOk =
                c.bitsPerSample == 8 || c.bitsPerSample == 16 || c.bitsPerSample == 24 || c.bitsPerSample == 32;
            if (!bitsOk || c.channels == 0 || c.channels > 8 || c.sampleRate < 1000 || c.sampleRate > 384000 ||
                blockAlign != c.channels * c.bitsPerSample / 8)
                return std::nullopt;
            clip = std::move(c);
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!clip) return std::nullopt;
            const size_t frameBytes = clip->channels * clip->bitsPerSample / 8u;
            clip->data.assign(body, body + (length / frameBytes) * frameBytes);
            return clip;
        }
        at += 8 + static_cast<size_t>(length) + (length & 1);  // chunks keep word alignment
    }
    return std::nullopt;
}

// The one sound playing: its stop, and the player thread of an asynchronous one.
struct Player {
    std::mutex control;  // one PlaySound at a time changes what plays
    std::mutex state;
    std::shared_ptr<VxSoundStop> current;
    std::thread thread;
    std::shared_ptr<VxSoundOutput> output;
};

Player& ThePlayer() {
    static auto* player = new Player;  // never destroyed: a sound may still play while the process ends
    return *player;
}

std::shared_ptr<VxSoundOutput> Output() {
    Player& p = ThePlayer();
    std::lock_guard lock(p.state);
    return p.output ? p.output : VxAudioDeviceOutput();
}

// Called with control held: ends what plays and waits for its player thread.
void StopPlaying(Player& p) {
    std::shared_ptr<VxSoundStop> stop;
    std::thread thread;
    {
        std::lock_guard lock(p.state);
        stop = std::move(p.current);
        thread = std::move(p.thread);
    }
    if (stop) stop->Request();
    if (thread.joinable()) thread.join();
}

}  // namespace

void VxSoundStop::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    changed_.notify_all();
}

bool VxSoundStop::Requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

bool VxSoundStop::WaitFor(int ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return requested_; });
}

void VxSetSoundOutput(std::shared_ptr<VxSoundOutput> output) {
    Player& p = ThePlayer();
    std::lock_guard control(p.control);
    StopPlaying(p);
    std::lock_guard lock(p.state);
    p.output = std::move(output);
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
    Player& p = ThePlayer();
    if (!sound) {
        std::lock_guard control(p.control);
        StopPlaying(p);
        return TRUE;
    }
    std::optional<VxSoundClip> clip;
    if (auto file = ReadWhole(VxResolvePath(sound))) clip = ParseWave(*file);
    std::unique_lock control(p.control);
    StopPlaying(p);
    if (!clip) return FALSE;
    auto stop = std::make_shared<VxSoundStop>();
    auto output = Output();
    if (flags & SND_ASYNC) {
        std::lock_guard lock(p.state);
        p.current = stop;
        try {
            p.thread = std::thread([&p, stop, output, clip = std::move(*clip)] {
                output->Play(clip, *stop);
                std::lock_guard lock(p.state);
                if (p.current == stop) p.current.reset();
            });
        } catch (const std::system_error&) {
            p.current.reset();
            return FALSE;
        }
        return TRUE;
    }
    {
        std::lock_guard lock(p.state);
        p.current = stop;
    }
    control.unlock();  // another thread may end this sound while it plays
    output->Play(*clip, *stop);
    std::lock_guard lock(p.state);
    if (p.current == stop) p.current.reset();
    return TRUE;
}

BOOL Beep(DWORD frequency, DWORD duration) {
    if (frequency < 37 || frequency > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    VxSoundClip tone;
    tone.sampleRate = 22050;
    tone.channels = 1;
    tone.bitsPerSample = 16;
    const size_t frames = static_cast<size_t>(tone.sampleRate) * duration / 1000;
    tone.data.resize(frames * 2);
    constexpr double kPi = 3.14159265358979323846;
    const double step = 2.0 * kPi * frequency / tone.sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        auto sample = static_cast<int16_t>(std::lround(9000.0 * std::sin(step * static_cast<double>(i))));
        tone.data[2 * i] = static_cast<uint8_t>(sample & 0xFF);
        tone.data[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
    VxSoundStop never;
    Output()->Play(tone, never);
    return TRUE;
}
