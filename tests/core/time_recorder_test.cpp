// The latency recorder: sequence numbers per key, instrument tags, and the CSV files of a recording.
#include "core/time_recorder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "testing/harness.h"

namespace {

// Stamps stages into a latency recorder, tags them with instruments, writes the CSV files and
// matches their text, then checks the time type's text form and clocks. The recorder is one
// instance shared by the tests, so the fixture starts it before each test and stops and clears it
// afterwards. A stamp takes a key, a flag and a stage: flag 1 opens the key's next sequence, flag
// 0 stays in the current one. Tags and stamps count only while the recorder runs, and a tag needs
// an earlier stamp of its key.
class TimeRecorderTest : public testing::Test {
  protected:
    void SetUp() override { recorder_.Start(); }
    void TearDown() override {
        recorder_.Stop();
        recorder_.Clear();
    }
    // "[(S)<code>, ](<first stage>)<time text>" then ", (<stage>)<microseconds>" for each later stage.
    static bool LineMatches(const std::string& line, const std::string& code, int firstStage,
                            const std::vector<int>& laterStages) {
        std::string head = (code.empty() ? "" : "(S)" + code + ", ") + "(" + std::to_string(firstStage) + ")";
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind(head, 0) != 0) return false;
        size_t p = head.size();
        auto isTime = [](char c) { return isdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; };
        size_t timeStart = p;
        while (p < line.size() && isTime(line[p])) ++p;
        // Eight is the length of "00:00:00", so a time without a fraction passes. A day part such
        // as "1d " stops the scan at the 'd' and fails here.
        if (p - timeStart < 8) return false;
        for (int stage : laterStages) {
            std::string sep = ", (" + std::to_string(stage) + ")";
            if (line.compare(p, sep.size(), sep) != 0) return false;
            p += sep.size();
            // A later stage may carry a minus sign, but at least one digit must still follow it.
            if (p < line.size() && line[p] == '-') ++p;
            size_t digits = p;
            while (p < line.size() && isdigit(static_cast<unsigned char>(line[p]))) ++p;
            if (p == digits) return false;
        }
        // The whole line must be used up, so an extra stage or a trailing line break is a
        // mismatch. With an empty stage list this proves that nothing follows the first time.
        return p == line.size();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            out.push_back(text.substr(start, at - start));
        // The rest after the last CRLF is kept even when empty, so text that ends in CRLF yields
        // one more, empty line.
        out.push_back(text.substr(start));
        return out;
    }
    std::vector<int> Sequences(unsigned key) {
        std::vector<int> out;
        // A key without stamps gives an empty result, and find does not add the key to the
        // container.
        auto it = recorder_.Stamps().find(key);
        if (it != recorder_.Stamps().end())
            for (const auto& s : it->second) out.push_back(s.sequence);
        return out;
    }
    TimeRecorder& recorder_ = TimeRecorder::Instance();
};

TEST_F(TimeRecorderTest, FirstStampOfAKeyIsSequenceZero) {
    recorder_.Stamp(0, 1, 0);
    recorder_.Stamp(0, 0, 1);
    recorder_.Stamp(0, 1, 0);
    // Key 3 opens with flag 0 and still gets sequence 0; key 0 opened with flag 1 and got 0 as
    // well.
    recorder_.Stamp(3, 0, 0);
    recorder_.Stamp(3, 1, 1);
    EXPECT_EQ(Sequences(0), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Sequences(3), (std::vector<int>{0, 1}));
}

TEST_F(TimeRecorderTest, NothingIsKeptWhileStopped) {
    recorder_.Stop();
    recorder_.Stamp(0, 1, 0);
    recorder_.SetLastInstrument(0, "IF2406");
    EXPECT_TRUE(recorder_.Stamps().empty());
    recorder_.Start();
    // The tag must not create an entry for key 4, or the container would no longer be empty.
    recorder_.SetLastInstrument(4, "IF2406");  // no stamp of the key yet
    EXPECT_TRUE(recorder_.Stamps().empty());
}

TEST_F(TimeRecorderTest, StartClearsAndStopKeeps) {
    recorder_.Stamp(0, 1, 0);
    recorder_.Stop();
    EXPECT_EQ(Sequences(0).size(), 1u);
    recorder_.Start();
    EXPECT_TRUE(recorder_.Stamps().empty());
}

TEST_F(TimeRecorderTest, CsvHasOneLinePerSequenceWithTheInstrument) {
    vxtest::RuntimeTree tree;
    // Each round opens a sequence with flag 1 and adds stages 1 to 7 with flag 0, so sixteen
    // stamps become two lines. The null instrument of the second round leaves out the "(S)" part.
    for (int quote = 0; quote < 2; ++quote) {
        recorder_.Stamp(0, 1, 0);
        recorder_.SetLastInstrument(0, quote == 0 ? "IF2406" : nullptr);
        for (int stage = 1; stage <= 7; ++stage) recorder_.Stamp(0, 0, stage);
    }
    recorder_.Stamp(3, 1, 0);
    recorder_.Stamp(3, 0, 1);
    recorder_.Stamp(4, 1, 0);
    recorder_.SetLastInstrument(4, "cu2407");
    recorder_.WriteCsv(".\\SpeedTest");

    std::string quotes = tree.ReadFile("vexa/program/SpeedTest/Data_0.csv");
    ASSERT_EQ(quotes.rfind("节点说明:\r\n(S)数据所属品种。\r\n", 0), 0u);
    size_t body = quotes.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // The legend ends at the first blank line, and adding 4 skips its two CRLF pairs. Exactly two
    // lines also means that the file does not end in a CRLF.
    std::vector<std::string> lines = Lines(quotes.substr(body + 4));
    ASSERT_EQ(lines.size(), 2u) << quotes;
    std::vector<int> stages = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(LineMatches(lines[0], "IF2406", 0, stages)) << lines[0];
    EXPECT_TRUE(LineMatches(lines[1], "", 0, stages)) << lines[1];

    std::string trading = tree.ReadFile("vexa/program/SpeedTest/Data_3.csv");
    // The whole file is matched as one line here, so the files of keys 3 and 4 carry no legend.
    EXPECT_TRUE(LineMatches(trading, "", 0, {1})) << trading;
    std::string orders = tree.ReadFile("vexa/program/SpeedTest/Data_4.csv");
    EXPECT_TRUE(LineMatches(orders, "cu2407", 0, {})) << orders;

    // Saving again writes the same files: the stamps are kept.
    recorder_.WriteCsv(".\\SpeedTest");
    EXPECT_EQ(tree.ReadFile("vexa/program/SpeedTest/Data_0.csv"), quotes);
}

TEST_F(TimeRecorderTest, NoStampsNoFiles) {
    vxtest::RuntimeTree tree;
    recorder_.WriteCsv(".\\SpeedTest");
    EXPECT_FALSE(tree.Exists("vexa/program/SpeedTest/Data_0.csv"));
}

TEST(Time2, TextOfDaysHoursAndMilliseconds) {
    struct Case {
        int64_t micros;
        const char* text;
    };
    // 90061001000 microseconds are 86400 + 3600 + 60 + 1 seconds and 1 millisecond. The fraction
    // is left out only for whole seconds: 500 microseconds still show ".000".
    for (const Case& c : std::vector<Case>{
             {90061001000, "1d 01:01:01.001"}, {3723000000, "01:02:03"}, {500, "00:00:00.000"}, {0, "00:00:00"}})
        EXPECT_EQ(Time2::ToText(Time2(c.micros)), c.text) << c.micros;
}

TEST(Time2, HighResolutionRunsOnTheCounter) {
    ASSERT_GT(Time2::Frequency(), 0);
    Time2 a = Time2::Now(true), b = Time2::Now(true);
    // Two readings in a row may fall on the same count, so equality is allowed.
    EXPECT_LE(a.Get(), b.Get());
    vxtest::TestClock clock(2024, 3, 12, 9, 30, 15);
    // The remainder by one day in microseconds drops the date. The ll suffix is needed because
    // 5415 seconds make 5415000000, more than a 32-bit int holds.
    EXPECT_EQ(Time2::Now(false).Get() % 86400000000, (1 * 3600 + 30 * 60 + 15) * 1000000ll);  // 01:30:15 UTC
}

}  // namespace
