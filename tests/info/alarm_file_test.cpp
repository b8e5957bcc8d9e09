/*
 * Checks the file that keeps the alarm list: a header of 10 bytes, then records of a fixed size. A
 * TAlarm reads the file when it is constructed and writes it back as the list or the switches
 * change, so most tests write bytes by hand, construct an engine and look at its items. Records
 * name a contract by folder and code, which loading looks up in the fixture's markets. The last
 * test kills a process in the middle of its life to show that saving does not depend on the
 * destructor.
 */
#include "info/alarm_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "info/alarm_engine.h"
#include "tests/info/alarm_fixture.h"
#include "testing/crash_saves.h"
#include "testing/harness.h"

using vxtest::kUnset;

namespace {

class AlarmFile : public vxtest::AlarmTable {
  protected:
    // Six bytes of magic without a terminator, then the switches word. Bit 0 is the sound and bit
    // 1 the pop-up, so 0x02 means a silent list with pop-ups.
    static std::string Header(const char* magic, uint32_t switches) {
        return std::string(magic, 6) + std::string(reinterpret_cast<const char*>(&switches), 4);
    }
    // One record of the given size (52 or 312): folder and code as given (their fields filled from the start), the
    // upper limit set, the others unset.
    static std::string Record(size_t size, const std::string& folder, const std::string& code, float up,
                              const std::string& sound = "") {
        AlarmFileRecord r;
        // Clears every byte, so that short texts end in zeros and whole records can be compared
        // byte by byte.
        std::memset(&r, 0, sizeof r);
        // Copies up to the full width of the field without forcing a terminator; tests use this to
        // build texts that fill their field.
        std::memcpy(r.folder, folder.data(), std::min(folder.size(), sizeof r.folder));
        std::memcpy(r.code, code.data(), std::min(code.size(), sizeof r.code));
        for (float& l : r.limits) l = UnsetAlarmLimit();
        r.limits[kLimitPriceUp] = up;
        std::memcpy(r.soundPath, sound.data(), std::min(sound.size(), sizeof r.soundPath));
        return std::string(reinterpret_cast<const char*>(&r), size);
    }
    std::string Codes(const TAlarm& alarm) {
        std::string out;
        for (const AlarmData& item : alarm.Items()) out += std::string(GetNameItem(item.contract)->code) + ";";
        return out;
    }
    void WriteAlarmFile(const std::string& bytes) { Tree().WriteFile("VexaUser/ALARM.SET", bytes); }
    std::string ReadAlarmFile() { return Tree().ReadFile("VexaUser/ALARM.SET"); }
};

TEST_F(AlarmFile, AnOlderFileLoadsAndIsSavedInTheCurrentFormat) {
    WriteAlarmFile(Header("VXAS03", 0x02) + Record(52, "shfe", "cu1705", 10.5f) + Record(52, "SSE", "600000", 8) +
                   Record(52, "shfe", "au1706", 300));
    {
        TAlarm alarm(nullptr, &clock);
        EXPECT_EQ(Codes(alarm), "cu1705;600000;au1706;") << "the folder compares without case";
        EXPECT_EQ(alarm.SoundOn, 0);
        EXPECT_EQ(alarm.PopupOn, 1);
        EXPECT_FLOAT_EQ(alarm.Item(0).limits[kLimitPriceUp], 10.5f);
        EXPECT_FALSE(IsAlarmLimitSet(alarm.Item(0).limits[kLimitPriceDown]));
        EXPECT_STREQ(alarm.Item(1).soundPath, "");
    }
    const std::string saved = ReadAlarmFile();
    // The three short records come back at full length: 10 + 3 * 312 = 946 bytes.
    ASSERT_EQ(saved.size(), 10u + 3 * 312);
    EXPECT_EQ(saved.substr(0, 10), Header("VXAS04", 0x02));
    EXPECT_EQ(saved.substr(10 + 312, 312), Record(312, "sse", "600000", 8)) << "folder as the market names it";
}

TEST_F(AlarmFile, RecordsAreCountedWholeAndCappedAndUnknownContractsDropped) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string codes;
        uint8_t sound;
    };
    std::string many = Header("VXAS04", 0);
    // Record 99, the hundredth, is the first with cu1709, so the last item kept can be told from
    // those before it.
    for (int i = 0; i < 150; ++i) many += Record(312, "shfe", i < 99 || i == 120 ? "cu1705" : "cu1709", float(i));
    const std::string two = Header("VXAS04", 0) + Record(312, "shfe", "cu1705", 1) + Record(312, "shfe", "cu1709", 2);
    std::string tooLongCode = Record(312, "shfe", "cu1705", 1);
    std::memset(&tooLongCode[9 + 6], 'x', 23 - 6);  // no terminator: the code ends at its field's last byte
    // A record cut after 200 bytes is not counted, and one whose market or code is unknown is
    // skipped without ending the list. The header alone has its switches at 0, yet the sound stays
    // on, because no record follows. The last file has 7 bytes, fewer than the header needs.
    for (const Case& c : std::vector<Case>{
             {"150 records", many, "", 0},
             {"a partial last record", two + Record(312, "shfe", "cu1705", 3).substr(0, 200), "cu1705;cu1709;", 0},
             {"a market or a code not found",
              Header("VXAS04", 0) + Record(312, "dce", "cu1705", 1) + Record(312, "shfe", "zz9999", 1) +
                  Record(312, "sse", "600001", 1),
              "600001;", 0},
             {"a code filling its field", Header("VXAS04", 0) + tooLongCode, "", 0},
             {"the header alone", Header("VXAS04", 0), "", 1},
             {"a file cut in its switches word", std::string("VXAS04\x01", 7), "", 1},
         }) {
        WriteAlarmFile(c.bytes);
        TAlarm alarm(nullptr, &clock);
        // A hundred codes are awkward to list, so this case checks the count and the last item
        // instead.
        if (c.bytes == many) {
            ASSERT_EQ(alarm.Count(), 100) << "the first 100 records, the 101st on not read";
            EXPECT_EQ(GetNameItem(alarm.Item(99).contract)->code, std::string("cu1709"));
        } else {
            EXPECT_EQ(Codes(alarm), c.codes) << c.what;
            EXPECT_EQ(alarm.SoundOn, c.sound) << c.what << ": the switches count only with a record";
        }
        alarm.Clear();
    }
}

TEST_F(AlarmFile, AnUnknownMagicIsMovedAsideAndTheListStartsEmpty) {
    vxtest::MessageBoxes boxes;
    // Set before the engine is constructed, since loading happens there and a box without an
    // answer would hold up the test.
    boxes.AnswerAllWith(IDOK);
    // Only the magic is wrong. The switches are 0, so finding both on below shows that nothing
    // after the magic was used.
    const std::string junk = "JUNK04" + std::string(4, '\0') + Record(312, "shfe", "cu1705", 1);
    WriteAlarmFile(junk);
    TAlarm alarm(nullptr, &clock);
    EXPECT_EQ(alarm.Count(), 0);
    EXPECT_EQ(alarm.SoundOn, 1);
    EXPECT_EQ(alarm.PopupOn, 1);
    EXPECT_EQ(Tree().ReadFile("VexaUser/ALARM.old"), junk) << "kept aside, never deleted";
}

TEST_F(AlarmFile, ThresholdsAndSoundPathsAreReadSafely) {
    // The file has to exist, because loading forgets a sound path whose file is not there.
    Tree().WriteFile("vexa/program/own.wav", vxtest::WaveBytes(vxtest::kOwnRate));
    std::string quiet = Record(312, "shfe", "cu1705", 1, ".\\own.wav");
    const uint32_t otherNan = 0x7FC00000;
    // Puts a different NaN into the second limit, the lower price at offset 32 + 4; it must still
    // count as unset.
    std::memcpy(&quiet[32 + 4], &otherNan, 4);
    // Fills all 260 bytes of the path, so reading has no terminator to stop at and must keep to
    // the field.
    std::string unterminated = Record(312, "shfe", "cu1709", 1, std::string(260, 'a'));
    WriteAlarmFile(Header("VXAS04", 3) + quiet + unterminated + Record(312, "shfe", "au1706", 1, ".\\gone.wav"));
    TAlarm alarm(nullptr, &clock);
    ASSERT_EQ(alarm.Count(), 3);
    EXPECT_FALSE(IsAlarmLimitSet(alarm.Item(0).limits[kLimitPriceDown]));
    EXPECT_STREQ(alarm.Item(0).soundPath, ".\\own.wav");
    EXPECT_STREQ(alarm.Item(1).soundPath, "") << "259 letters name no file";
    EXPECT_STREQ(alarm.Item(2).soundPath, "") << "a sound file gone since is forgotten";
}

TEST_F(AlarmFile, SavedAndLoadedAgainEveryItemIsArmedOnTheSameContract) {
    TAlarm alarm(nullptr, &clock);
    const STKPTR cu = Ref(0, "cu1709"), stock = Ref(1, "600001");
    for (STKPTR p : {cu, stock}) {
        AlarmData item = Item(p, {1, kUnset, 3});
        alarm.AddItem(item);
        Quote(p).last = 5000;
        alarm.CheckQuote(p, &Quote(p));
        // Both items have fired before the save, so the zero flags after loading show that firing
        // is not carried over.
        ASSERT_NE(alarm.Item(alarm.Count() - 1).flags, 0u);
    }
    alarm.Save();
    // Load replaces the list, so the count stays 2 and does not become 4.
    alarm.Load();
    ASSERT_EQ(alarm.Count(), 2);
    EXPECT_EQ(alarm.Item(0).contract, cu);
    EXPECT_EQ(alarm.Item(1).contract, stock);
    for (const AlarmData& item : alarm.Items()) {
        EXPECT_EQ(item.flags, 0u);
        EXPECT_FLOAT_EQ(item.limits[kLimitCurrentVolume], 3);
    }
}

TEST_F(AlarmFile, EveryChangeIsOnDiskBeforeAKillCanLoseIt) {
    // Each change runs on a list of cu1705 and cu1709 with both switches on. An edited item is
    // taken out and appended, so it moves to the end: cu1709, then cu1705.
    const struct {
        const char* what;
        std::function<void(TAlarm&)> change;
        std::string codes;
        uint8_t sound;
    } cases[] = {{"an item added",
                  [](TAlarm& a) {
                      AlarmData item = Item(Ref(0, "au1706"), {500});
                      a.AddItem(item);
                  },
                  "cu1705;cu1709;au1706;", 1},
                 {"an item removed", [](TAlarm& a) { a.RemoveItem(0); }, "cu1709;", 1},
                 {"an item edited",
                  [](TAlarm& a) {
                      AlarmData item = a.Item(0);
                      a.TakeOutForEdit(0);
                      a.AppendEdited(item);
                  },
                  "cu1709;cu1705;", 1},
                 {"all removed", [](TAlarm& a) { a.Clear(); }, "", 1},
                 {"the sound switched off", [](TAlarm& a) { a.SetSwitches(false, true); }, "cu1705;cu1709;", 0}};
    for (const auto& c : cases) {
        WriteAlarmFile(Header("VXAS04", 0x03) + Record(312, "shfe", "cu1705", 1) + Record(312, "shfe", "cu1709", 2));
        // The child reports its change through the first pipe. Nothing is ever written to the
        // second, which keeps the child waiting.
        int changed[2], never[2];
        ASSERT_EQ(pipe(changed), 0);
        ASSERT_EQ(pipe(never), 0);
        std::string why;
        const pid_t child = vxtest::ForkAlone(why);
        ASSERT_GE(child, 0) << why;
        if (child == 0) {
            TAlarm alarm(nullptr, &clock);
            c.change(alarm);
            char done = 1;
            // Leaves by _exit, which runs no destructors. A child that ends by itself is not
            // counted as killed, so the parent's check on its status fails.
            if (write(changed[1], &done, 1) != 1) _exit(2);
            // Held here until killed: the engine is never destroyed.
            char wait;
            // A read broken off by a signal is tried again. The child still holds the writing end
            // itself, so the read cannot finish with an end of file either.
            while (read(never[0], &wait, 1) < 0) {
            }
            _exit(3);
        }
        // The parent's copy of the writing end is closed before reading; otherwise the read would
        // wait forever if the child died without reporting.
        close(changed[1]);
        char done = 0;
        const ssize_t got = read(changed[0], &done, 1);
        // Sent only after the report, so the change is complete. SIGKILL cannot be caught, so no
        // cleanup code of the child gets a chance to save.
        kill(child, SIGKILL);
        int status = 0;
        // Waits for the child to be gone before the file is read by a new engine in this process.
        waitpid(child, &status, 0);
        for (int fd : {changed[0], never[0], never[1]}) close(fd);
        ASSERT_EQ(got, 1) << c.what << ": the child did not make its change";
        EXPECT_TRUE(WIFSIGNALED(status)) << c.what;
        TAlarm alarm(nullptr, &clock);
        EXPECT_EQ(Codes(alarm), c.codes) << c.what;
        EXPECT_EQ(alarm.SoundOn, c.sound) << c.what;
    }
}

}  // namespace
