// Sound: WAV files decode to the frames the sound output plays, one sound plays at a time (a new one or a null name
// ends it), damaged or non-PCM files play nothing, and without a sound device nothing blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "testing/sound_recorder.h"
#include "win32/win32.h"

namespace {

// Builds small WAV files byte by byte, plays them through PlaySoundA, and compares what a
// SoundRecorder noted with figures worked out from the file. Wave::Bytes lays out the chunks with
// the Put helpers, low byte first. The tests write the result under vexa/program in a RuntimeTree,
// which is where names starting with ".\" are looked up. A recorder is set up before the sound it
// is to note. The last test uses none, so its sounds go to the device output.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// The low half goes first, giving little-endian order: 11025, or 0x2B11, is written as 11 2B 00
// 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// The defaults describe a valid file: 200 bytes of 16-bit mono, which is 100 frames or 12.5 ms at
// 8000 Hz. A test changes just the fields it is about.
struct Wave {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    std::string samples = std::string(200, '\x10');
    int dataSizeExtra = 0;  // claims more data than there is
    bool fmtChunk = true;

    std::string Bytes() const {
        std::string body = "WAVE";
        body += "LIST";  // a chunk the player must step over
        // The chunk declares 3 bytes but 4 follow, because RIFF pads chunks to an even length
        // without counting the pad. A reader that steps by 3 lands on the zero byte and misses
        // "fmt ".
        Put32(body, 3);
        body += std::string("abc") + '\0';
        if (fmtChunk) {
            body += "fmt ";
            // 16 is the length of the six fields below: 2 + 2 + 4 + 4 + 2 + 2.
            Put32(body, 16);
            Put16(body, format);
            Put16(body, channels);
            Put32(body, rate);
            // Bytes per second, then bytes per frame. The defaults give 8000 * 1 * 16 / 8 = 16000
            // and 2.
            Put32(body, rate * channels * bits / 8);
            Put16(body, static_cast<uint16_t>(channels * bits / 8));
            Put16(body, bits);
        }
        body += "data";
        Put32(body, static_cast<uint32_t>(samples.size() + dataSizeExtra));
        body += samples;
        std::string file = "RIFF";
        // The RIFF size counts from "WAVE" onwards and leaves out the 8 bytes of the tag and the
        // size itself.
        Put32(file, static_cast<uint32_t>(body.size()));
        return file + body;
    }
};

}  // namespace

TEST(Sound, ShippedAlarmPlaysWholeThroughTheOutput) {
    vxtest::RuntimeTree tree;
    vxtest::SoundRecorder recorder;
    std::ifstream shipped(vxtest::ProjectRoot() + "/dist/program/Alarm.wav", std::ios::binary);
    ASSERT_TRUE(shipped.good());
    tree.WriteFile("vexa/program/Alarm.wav", std::string(std::istreambuf_iterator<char>(shipped), {}));

    // The file was written as Alarm.wav and is asked for as alarm.wav, so the lookup must ignore
    // case.
    ASSERT_TRUE(PlaySoundA(".\\alarm.wav", nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT));
    auto sounds = recorder.Sounds();
    ASSERT_EQ(sounds.size(), 1u) << "a synchronous sound has been played when the call returns";
    EXPECT_TRUE(sounds[0].ended);
    EXPECT_EQ(sounds[0].sampleRate, 11025u);
    EXPECT_EQ(sounds[0].channels, 1);
    EXPECT_EQ(sounds[0].bitsPerSample, 16);
    EXPECT_EQ(sounds[0].frames, 6615u) << "0.6 s";
}

TEST(Sound, NewSoundEndsThePlayingOneAndANullNameEndsIt) {
    vxtest::RuntimeTree tree;
    Wave first, second;
    second.rate = 22050;
    second.channels = 2;
    tree.WriteFile("vexa/program/first.wav", first.Bytes());
    tree.WriteFile("vexa/program/second.wav", second.Bytes());
    vxtest::SoundRecorder recorder;
    // Without the hold the first sound could run out after its 12.5 ms, and the checks that it is
    // still playing would depend on timing.
    recorder.Hold(true);

    ASSERT_TRUE(PlaySoundA(".\\first.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
    ASSERT_TRUE(recorder.WaitBegun(1)) << "an asynchronous sound plays on after the call";
    EXPECT_FALSE(recorder.Sounds()[0].ended);

    ASSERT_TRUE(PlaySoundA(".\\second.wav", nullptr, SND_FILENAME | SND_ASYNC));
    ASSERT_TRUE(recorder.WaitBegun(2));
    auto sounds = recorder.Sounds();
    EXPECT_TRUE(sounds[0].ended && sounds[0].stopped) << "the first ended before the second began";
    EXPECT_FALSE(sounds[1].ended);
    EXPECT_EQ(sounds[1].sampleRate, 22050u);
    // 200 bytes at 2 channels of 2 bytes make 4 bytes a frame, hence 50 frames.
    EXPECT_EQ(sounds[1].frames, 50u);

    // The null name must end the second sound without beginning another, so the recorder still
    // counts two.
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    sounds = recorder.Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds[1].ended && sounds[1].stopped) << "ended by the time the call returned";
}

TEST(Sound, SynchronousSoundCanBeEndedFromAnotherThread) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/long.wav", Wave{}.Bytes());
    vxtest::SoundRecorder recorder;
    recorder.Hold(true);
    std::thread stopper([&] {
        // The stopper waits until the sound has begun. A null name sent earlier would find nothing
        // to end, and the held synchronous call would have nobody to release it.
        if (recorder.WaitBegun(1)) PlaySoundA(nullptr, nullptr, 0);
    });
    // Being cut off from outside still counts as success for the caller.
    EXPECT_TRUE(PlaySoundA(".\\long.wav", nullptr, SND_FILENAME | SND_SYNC));
    stopper.join();
    ASSERT_EQ(recorder.Sounds().size(), 1u);
    EXPECT_TRUE(recorder.Sounds()[0].stopped);
}

TEST(Sound, DamagedOrNonPcmFilesPlayNothing) {
    vxtest::RuntimeTree tree;
    vxtest::SoundRecorder recorder;
    // The damage alters one field of an otherwise valid Wave, so a refusal can be put down to that
    // field. The name is printed when a check fails.
    struct Case {
        const char* name;
        std::function<void(Wave&)> damage;
    };
    // With fmtChunk off, the data chunk is reached with no format known. With dataSizeExtra at
    // 100, the header claims 300 bytes where 200 follow.
    const std::vector<Case> cases = {
        {"float samples", [](Wave& w) { w.format = 3; }},
        {"compressed", [](Wave& w) { w.format = 0x55; }},
        {"twelve bits", [](Wave& w) { w.bits = 12; }},
        {"no channels", [](Wave& w) { w.channels = 0; }},
        {"data before format", [](Wave& w) { w.fmtChunk = false; }},
        {"data cut short", [](Wave& w) { w.dataSizeExtra = 100; }},
    };
    for (const Case& c : cases) {
        Wave w;
        c.damage(w);
        tree.WriteFile("vexa/program/bad.wav", w.Bytes());
        EXPECT_FALSE(PlaySoundA(".\\bad.wav", nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT)) << c.name;
        // SND_NODEFAULT is left out here, yet no default sound may play in place of the bad file:
        // the recorder must still be empty at the end.
        EXPECT_FALSE(PlaySoundA(".\\bad.wav", nullptr, SND_FILENAME | SND_ASYNC)) << c.name;
    }
    tree.WriteFile("vexa/program/text.wav", "RIFF, but not really");
    EXPECT_FALSE(PlaySoundA(".\\text.wav", nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_FALSE(PlaySoundA(".\\missing.wav", nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_TRUE(recorder.Sounds().empty());
}

TEST(Sound, BeepIsAToneOfTheGivenLength) {
    vxtest::SoundRecorder recorder;
    ASSERT_TRUE(Beep(597, 500));
    auto sounds = recorder.Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    // 500 ms is half a second, so the frame count is half the rate, whatever rate the tone is made
    // at.
    EXPECT_EQ(sounds[0].frames, sounds[0].sampleRate / 2);
    EXPECT_FALSE(Beep(20, 100)) << "below what a speaker is asked for";
}

// On a machine with no sound device the device output gives up at once: a long synchronous sound returns long
// before it could have been heard.
TEST(Sound, WithoutASoundDeviceNothingBlocks) {
    struct stat st {};
    // With a device present the sound could really play for its 36 s, so the test has nothing to
    // show there.
    if (stat("/dev/snd", &st) == 0) GTEST_SKIP() << "this machine has a sound device";
    vxtest::RuntimeTree tree;
    Wave longWave;
    longWave.rate = 8000;
    longWave.bits = 8;
    // One byte is one frame here, so 8000 * 36 bytes last 36 s. 0x80 is the midpoint of unsigned
    // 8-bit samples, which is silence.
    longWave.samples = std::string(8000 * 36, '\x80');  // 36 s
    tree.WriteFile("vexa/program/long.wav", longWave.Bytes());
    std::atomic<bool> done{false};
    // The calls run on a second thread so that this one can put a bound on them. The flag is set
    // after both have returned.
    std::thread player([&] {
        EXPECT_TRUE(PlaySoundA(".\\long.wav", nullptr, SND_FILENAME | SND_SYNC));
        EXPECT_TRUE(Beep(597, 30000));
        done = true;
    });
    EXPECT_TRUE(vxtest::PumpUntil([&] { return done.load(); }));
    player.join();
}
