// The clock and time-zone check: what the user is asked and told for each zone and clock error, answered by the
// test, against a stub whose clock is off by an exact amount and against a real NTP server.
#include "startup/clock_check.h"

#include <gtest/gtest.h>

#include <atomic>

#include "sntp_peers.h"
#include "testing/harness.h"
#include "win32/win32.h"

namespace {

using vxtest::ServerReply;
using vxtest::UdpStub;

// The tests compare the whole text, so the two spaces at the end of each string are part of what
// the user must be shown.
const char* const kClockQuestion = "系统时间误差大于5分钟，衡舟可能无法正常运行。是否自动调整？  ";
const char* const kClockFailed = "调整系统时间失败，衡舟可能无法正常运行。  ";
const char* const kZoneQuestion = "时区设置为东8区（北京）时，衡舟才能正常运行。是否调整时区？  ";
const char* const kZoneFailed = "调整时区失败，衡舟可能无法正常运行。  ";

class ClockCheck : public ::testing::Test {
  protected:
    // The registry is emptied before and after each test, so the zone record one test writes can't
    // reach another. ChinaTimeZoneNeedsAWholeZoneRecord depends on this: its first call must find
    // no record.
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(0x0202, &wsa);
        VxRegistryClear();
    }
    void TearDown() override { VxRegistryClear(); }

    // Sets host and port alone; the other fields, such as timeoutMs, keep the defaults of
    // ClockCheckTarget unless a test changes them.
    static ClockCheckTarget At(uint16_t port) {
        ClockCheckTarget t;
        t.host = "127.0.0.1";
        t.port = port;
        return t;
    }
};

TEST_F(ClockCheck, ChinaZoneAsksOnlyBetweenFiveMinutesAndAnHour) {
    struct Case {
        double offset;
        bool asked;
    };
    // Offsets are in seconds and count by size, not direction. The lower limit belongs to the
    // asked range and the upper one doesn't: 299 is silent, 300 and -300 ask, 3599 asks, 3600 is
    // silent again.
    for (Case c : std::vector<Case>{{0, false},
                                    {299, false},
                                    {-299, false},
                                    {300, true},
                                    {-300, true},
                                    {3599, true},
                                    {3600, false},
                                    {-7200, false}}) {
        UdpStub stub([&c](const std::string& request) { return ServerReply(request, c.offset); });
        vxtest::TestClock clock(2024, 3, 12, 9, 30);
        vxtest::MessageBoxes boxes;
        // Answering no must end the matter. The single box counted below also shows that no change
        // was tried, since a refused change brings a second box.
        boxes.Answer(IDNO);
        RunClockCheck(At(stub.Port()));
        ASSERT_EQ(boxes.Count(), c.asked ? 1u : 0u) << c.offset;
        if (c.asked) {
            EXPECT_EQ(boxes.Asked()[0].textGbk, kClockQuestion);
            EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
            // The type holds the button set and separate flags in one number, so the buttons are
            // masked out first and the topmost flag is tested as its own bit.
            EXPECT_EQ(boxes.Asked()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
            EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
        }
    }
}

TEST_F(ClockCheck, RefusedClockChangeIsReportedAsAFailure) {
    // 420 seconds is seven minutes, inside the range from 300 up to 3600 in which the question is
    // asked.
    UdpStub stub([](const std::string& request) { return ServerReply(request, 420); });
    vxtest::TestClock clock(2024, 3, 12, 9, 30);
    vxtest::MessageBoxes boxes;
    // The answers are used in order: yes to the question, then OK to the failure message that
    // follows it.
    boxes.Answer(IDYES).Answer(IDOK);
    RunClockCheck(At(stub.Port()));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].textGbk, kClockFailed);
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "警告");
    EXPECT_EQ(boxes.Asked()[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
}

TEST_F(ClockCheck, FailedQueryInChinaZoneShowsNothing) {
    UdpStub stub([](const std::string&) { return std::string(); });
    vxtest::MessageBoxes boxes;
    ClockCheckTarget target = At(stub.Port());
    // A short limit, so the test doesn't sit out the default wait for a reply that can't be used.
    target.timeoutMs = 300;
    RunClockCheck(target);
    EXPECT_EQ(boxes.Count(), 0u);
    // One request shows that the silence comes from a failed query and not from a check that was
    // skipped, and that the query isn't repeated.
    EXPECT_EQ(stub.Requests(), 1);
}

TEST_F(ClockCheck, OtherZoneAsksToChangeTheZone) {
    // Tokyo is UTC+9, an hour ahead of China, so the zone check has something to object to.
    vxtest::ScopedTz tz("Asia/Tokyo");
    UdpStub stub([](const std::string& request) { return ServerReply(request, 3600); });
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDNO);
        RunClockCheck(At(stub.Port()));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, kZoneQuestion);
        // No request reached the stub: the zone is judged before the clock, and declining the zone
        // change ends the check without a query.
        EXPECT_EQ(stub.Requests(), 0);
    }
    // Without the zone table, and with it when the system refuses the change: the failure, and no clock change.
    for (bool withTable : {false, true}) {
        // The pass without the record has to come first, because the record stays in the registry
        // once written. It is 4 + 40 = 44 bytes, the size of a Windows TZI value: three 4-byte
        // biases and two 16-byte SYSTEMTIMEs.
        if (withTable)
            VxRegistrySet(HKEY_LOCAL_MACHINE,
                          "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\China Standard Time", "TZI",
                          REG_BINARY, std::string("\x20\xFE\xFF\xFF", 4) + std::string(40, '\0'));
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES).Answer(IDOK);
        RunClockCheck(At(stub.Port()));
        ASSERT_EQ(boxes.Count(), 2u) << withTable;
        EXPECT_EQ(boxes.Asked()[1].textGbk, kZoneFailed);
        EXPECT_EQ(boxes.Asked()[1].captionGbk, "警告");
    }
    EXPECT_EQ(stub.Requests(), 0);
}

TEST_F(ClockCheck, ChinaTimeZoneNeedsAWholeZoneRecord) {
    const char* key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\China Standard Time";
    EXPECT_FALSE(SetChinaTimeZone());
    // 45 bytes is one more than the 44 of a whole TZI value.
    VxRegistrySet(HKEY_LOCAL_MACHINE, key, "TZI", REG_BINARY, std::string(45, '\0'));
    EXPECT_FALSE(SetChinaTimeZone());
}

TEST_F(ClockCheck, ThreadAsksThroughTheGuiThread) {
    UdpStub stub([](const std::string& request) { return ServerReply(request, -900); });
    vxtest::TestClock clock(2024, 3, 12, 9, 30);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDNO);
    // CreateThread takes a plain function pointer, and only a lambda without captures converts to
    // one. The target and the flag are therefore static, and both are set anew on each run of the
    // test.
    static ClockCheckTarget target;
    target = At(stub.Port());
    static std::atomic<bool> done;
    done = false;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            RunClockCheck(target);
            done = true;
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // This thread has to keep serving while the worker runs, because the worker's question goes
    // through it.
    EXPECT_TRUE(VxWaitServing([] { return done.load(); }, vxtest::kWaitLimitMs));
    // The flag turns true just before the thread function returns, so the thread itself still has
    // to be waited for before its handle is closed.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, kClockQuestion);
    EXPECT_FALSE(boxes.Asked()[0].fromGuiThread);
}

TEST_F(ClockCheck, RealServerDecides) {
    vxtest::ChronyServer server;
    VX_REQUIRE_CHRONY(server);
    {
        vxtest::MessageBoxes boxes;
        // The server is on this machine and reads the same clock, so the offset is close to zero
        // and no answer is prepared.
        RunClockCheck(At(server.Port()));
        EXPECT_EQ(boxes.Count(), 0u);
    }
    {
        // Ten minutes slow: the question, and the refused change reported as such.
        VxSetClockOverride(VxNowUtcMillis() - 600000);
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES).Answer(IDOK);
        RunClockCheck(At(server.Port()));
        // The override is lifted before the assertions: a failing ASSERT leaves the test at once
        // and would hand the shifted clock to the tests after it.
        VxSetClockOverride(std::nullopt);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, kClockQuestion);
        EXPECT_EQ(boxes.Asked()[1].textGbk, kClockFailed);
    }
    {
        // Two hours off is left alone.
        VxSetClockOverride(VxNowUtcMillis() + 7200000);
        vxtest::MessageBoxes boxes;
        RunClockCheck(At(server.Port()));
        VxSetClockOverride(std::nullopt);
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

TEST_F(ClockCheck, ServerHostIsASetting) {
    vxtest::RuntimeTree tree;
    EXPECT_EQ(ClockServerHost(), kDefaultTimeServer);
    // The setting is written after the first call, so the second one passes only if the host is
    // read again and not kept from before.
    tree.WriteFile("vexa/cfg/Setting.ini", "[Parameter]\r\nTimeServer=ntp.example.test\r\n");
    EXPECT_EQ(ClockServerHost(), "ntp.example.test");
}

}  // namespace
