// The server speed test: the grading of a result into a list line, the echo timing over the direct, proxy and
// relay paths against the simulator, and the threads that post their results and stop at once when told.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/window_messages.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/speed_test.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

using peers::FakeProxy;
using quotesim::Channel;

// Checks the speed test at three levels: the text of a list line, the client's timing of echoes
// from a simulator, and the threads that post a result to a window. The echo count and interval
// are read from Server.ini, not passed as arguments, so SetTest has to run before a measurement.
// Time comes from a test clock that a scripted reply moves on, which makes the averages exact. A
// result arrives as WM_SPEED_RESULT with the milliseconds in w and the row number in l, and the
// recording window keeps it once messages are pumped.
TEST(SpeedGrading, LinesOfTheDialogsAndTheLoginForm) {
    struct Case {
        const char* name;
        int ms;
        int rows;
        SpeedLineStyle style;
        std::string line;
    };
    // The name counts as 8 columns, so pad35 is 35 - 8 = 27 spaces. The narrower pad of each pair
    // is for lists of more than five rows, where the field loses two columns.
    const std::string pad35 = std::string(35 - 8, ' '), pad33 = std::string(33 - 8, ' ');
    const std::string pad26 = std::string(26 - 8, ' '), pad24 = std::string(24 - 8, ' ');
    const auto S = SpeedLineStyle::SpeedTest;
    const auto Q = SpeedLineStyle::QuoteNetwork;
    const auto L = SpeedLineStyle::LoginForm;
    // Right-aligns the number so that it ends at the same column as the padding of a failure: 8
    // for the name plus 27 is again 35. The width must not be below the number of digits, as the
    // unsigned subtraction would wrap.
    auto right = [](int ms, int width) {
        std::string n = std::to_string(ms);
        return std::string(size_t(width) - n.size(), ' ') + n;
    };
    // The cases sit on the limits: up to 49 is fast, 50 to 99 middling, 100 to 1999 slow, and 2000
    // or a negative value a failure. 0 means not yet measured and gives the bare name. Rows of 1
    // and 5 share the wide field, 6 takes the narrow one.
    for (const Case& c : std::vector<Case>{
             {"电信主站", 49, 1, S, "电信主站" + right(49, 27) + "ms    很快"},
             {"电信主站", 50, 5, S, "电信主站" + right(50, 27) + "ms    一般"},
             {"电信主站", 99, 5, S, "电信主站" + right(99, 27) + "ms    一般"},
             {"电信主站", 100, 6, S, "电信主站" + right(100, 25) + "ms    较慢"},
             {"电信主站", 1999, 6, S, "电信主站" + right(1999, 25) + "ms    较慢"},
             {"电信主站", 2000, 1, S, "电信主站" + pad35 + "  测试失败"},
             {"电信主站", -1, 6, S, "电信主站" + pad33 + "  测试失败"},
             {"电信主站", 0, 1, S, "电信主站"},
             {"电信主站", 49, 1, Q, "电信主站" + right(49, 18) + "ms  很快"},
             {"电信主站", 99, 6, Q, "电信主站" + right(99, 16) + "ms  一般"},
             {"电信主站", 100, 1, Q, "电信主站" + right(100, 18) + "ms  较慢"},
             {"电信主站", 2000, 1, Q, "电信主站" + pad26 + "测试失败"},
             {"电信主站", -5, 6, Q, "电信主站" + pad24 + "测试失败"},
             {"电信主站", 0, 6, Q, "电信主站"},
             {"电信主站", 49, 5, L, "电信主站" + right(49, 19) + "ms  很快"},
             {"电信主站", 100, 6, L, "电信主站" + right(100, 17) + "ms  较慢"},
             {"电信主站", 2000, 6, L, "电信主站" + std::string(25 - 8, ' ') + "测试失败"},
             // A name as long as the field leaves no padding instead of a left-aligned field.
             {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 30, 6, Q, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde30ms  很快"},
         })
        EXPECT_EQ(FormatSpeedRow(c.name, c.ms, c.rows, c.style), c.line) << c.ms << " " << c.rows;
    // A row under test uses the same fields as a failed one, so the text does not jump when the
    // result replaces it.
    EXPECT_EQ(FormatTestingRow("电信主站", 5, S), "电信主站" + pad35 + "  正在测试");
    EXPECT_EQ(FormatTestingRow("电信主站", 6, S), "电信主站" + pad33 + "  正在测试");
    EXPECT_EQ(FormatTestingRow("电信主站", 5, Q), "电信主站" + pad26 + "正在测试");
    EXPECT_EQ(FormatTestingRow("电信主站", 6, Q), "电信主站" + pad24 + "正在测试");
}

class SpeedTest : public testing::Test {
  protected:
    // The record of posted messages outlives a single test, so it is cleared before the new window
    // exists. The count of 5 set at the end holds for tests that do not call SetTest themselves.
    void SetUp() override {
        ESockWnd::CreateShared();
        nettest::Recorded().clear();
        window_ = nettest::MakeRecordingWindow();
        ASSERT_TRUE(sim_.Start());
        SetTest(0, 5);
    }
    void TearDown() override {
        DestroyWindow(window_);
        ESockWnd::DeleteShared();
    }

    static void SetTest(int interval, int count) {
        WritePrivateProfileStringA("SpeedTest", "TestInterval", std::to_string(interval).c_str(), ".\\Server.ini");
        WritePrivateProfileStringA("SpeedTest", "SpeedTestCount", std::to_string(count).c_str(), ".\\Server.ini");
    }

    int Measure(TNormalClnt& client) { return client.MeasureSpeed("127.0.0.1", sim_.Port(Channel::Info)); }

    SpeedServerRow Row(uint16_t port) const {
        SpeedServerRow row{};
        strcpy(row.quoteAddress, "127.0.0.1");
        strcpy(row.name, "电信主站");
        row.quotePort = port;
        return row;
    }

    // The order matters: userPath_ is built from tree_, and the simulator's handlers hold a
    // reference to clock_. Members are destroyed in reverse, so the tree and the clock outlast
    // their users.
    vxtest::RuntimeTree tree_;
    vxtest::TestClock clock_{2026, 1, 5, 9, 0, 0};
    quotesim::QuoteSim sim_;
    HWND window_ = nullptr;
    nettest::ScopedUserPath userPath_{tree_.User()};
};

// The echo as the simulator makes it, with the clock moved on by the given time before the reply leaves.
void EchoAfter(quotesim::QuoteSim& sim, vxtest::TestClock& clock, std::vector<int> millis) {
    // The handler outlives this call and may be copied, so the position in the list is held by a
    // shared pointer and all copies go on with one count.
    auto next = std::make_shared<size_t>(0);
    sim.OnRequest(
        Channel::Info, 122,
        [&clock, millis, next](quotesim::QuoteSim& s, Channel ch, int client, const quotesim::Frame& request) {
            // The list starts again when it is used up: {7} delays each echo by 7 ms. It must not
            // be empty, as the remainder would divide by zero.
            clock.Advance(millis[(*next)++ % millis.size()]);
            // Only the 16 bytes of the client's stamp come back as sent; the rest is filled with
            // zeros up to the 32 bytes an accepted reply has.
            std::string body = request.body.substr(0, 16);
            body.resize(32, '\0');
            s.SendReply(ch, 122, body, false, client);
        });
}

TEST_F(SpeedTest, AverageOfTheEchoTimes) {
    SetTest(0, 3);
    EchoAfter(sim_, clock_, {30, 45, 51});
    TNormalClnt client;
    // (30 + 45 + 51) / 3 = 42.
    EXPECT_EQ(Measure(client), 42);
    // Each echo carries the client's time of sending in its first 16 bytes.
    auto requests = sim_.Requests(Channel::Info);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].fields.type, 122);
    EXPECT_EQ(requests[0].body.size(), 32u);
    SYSTEMTIME sent{};
    memcpy(&sent, requests[0].body.data(), sizeof sent);
    EXPECT_EQ(sent.wYear, 2026);
    // The clock was set to 9:00 local time, eight hours ahead of the stamp.
    EXPECT_EQ(sent.wHour, 1);  // UTC
    // The connection stays open until the test's owner closes it.
    EXPECT_NE(client.GetSocket(), INVALID_SOCKET);
}

TEST_F(SpeedTest, LoopbackEchoUnderAMillisecondCountsAsOne) {
    // The frozen clock makes every echo take no time at all; 0 would read "untested" and win as the fastest.
    TNormalClnt client;
    EXPECT_EQ(Measure(client), 1);
    EXPECT_EQ(sim_.Requests(Channel::Info).size(), 5u);
}

TEST_F(SpeedTest, FailuresGiveMinusOne) {
    struct Case {
        const char* what;
        uint8_t type;
        size_t length;
    };
    for (const Case& c : std::vector<Case>{{"another type", 121, 32}, {"a body of 31 bytes", 122, 31}}) {
        // Each case is right in one respect and wrong in the other: type 121 with the full 32
        // bytes, then type 122 one byte short. The case is captured by value because the handler
        // stays registered after the loop variable is gone.
        sim_.OnRequest(Channel::Info, 122,
                       [c](quotesim::QuoteSim& s, Channel ch, int client, const quotesim::Frame& request) {
                           std::string body = request.body;
                           body.resize(c.length, '\0');
                           s.SendReply(ch, c.type, body, false, client);
                       });
        TNormalClnt client;
        EXPECT_EQ(Measure(client), -1) << c.what;
    }
    TNormalClnt closed;
    // A refused connection gives the same -1 but also sets an error text and leaves no socket,
    // unlike a finished measurement, which keeps its connection open.
    EXPECT_EQ(closed.MeasureSpeed("127.0.0.1", peers::UnusedPort()), -1);
    EXPECT_STREQ(closed.ErrorText(), "服务器连接失败。");
    EXPECT_EQ(closed.GetSocket(), INVALID_SOCKET);
}

TEST_F(SpeedTest, NoEchoesConfiguredIsNoMeasurement) {
    // With no echoes there is no sum to average, so the answer is -1 and not a single request goes
    // out.
    for (int count : {0, -3}) {
        SetTest(0, count);
        TNormalClnt client;
        EXPECT_EQ(Measure(client), -1) << count;
    }
    EXPECT_TRUE(sim_.Requests(Channel::Info).empty());
}

TEST_F(SpeedTest, ThroughSocks5Proxy) {
    std::string why;
    auto proxy = peers::StartMicrosocks("", "", why);
    if (!proxy) GTEST_SKIP() << "proxy cannot run: " << why;
    // The proxy settings belong to the Server.ini under the user path, a different file from the
    // one in the current directory that SetTest writes.
    std::string ini = std::string(UserPath) + "Server.ini";
    WritePrivateProfileStringA("ProxyServer", "UseProxy", "1", ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "Address", "127.0.0.1", ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "Port", std::to_string(proxy->Port()).c_str(), ini.c_str());
    SetTest(0, 2);
    EchoAfter(sim_, clock_, {7});
    TNormalClnt client;
    EXPECT_EQ(Measure(client), 7) << client.ErrorText();
}

TEST_F(SpeedTest, ThroughTheRelay) {
    // The frozen clock makes the request known in advance, so a scripted relay can answer it.
    SetTest(0, 1);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    std::string stamp(reinterpret_cast<const char*>(&now), sizeof now);
    std::string reply = stamp + std::string(16, '\0');
    // The script answers the tunnel request, then waits for exactly one echo request: 42 bytes, a
    // 10-byte frame head and the 32-byte body.
    FakeProxy relay({FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n\r\n"), FakeProxy::Read(42),
                     FakeProxy::Write(quotesim::ReplyFrames(122, reply, false)[0])});
    std::string ini = std::string(UserPath) + "Server.ini";
    // DivezEva switches the relay on in the user's file, while its address and port are read from
    // the file in the current directory.
    WritePrivateProfileStringA("ProxyServer", "DivezEva", "1", ini.c_str());
    WritePrivateProfileStringA("Server", "GC", "127.0.0.1", ".\\server.ini");
    WritePrivateProfileStringA("Server", "GCPort", std::to_string(relay.Port()).c_str(), ".\\server.ini");
    TNormalClnt client;
    // The target address is only handed to the relay; the answer of 1 can come from the scripted
    // reply alone.
    EXPECT_EQ(client.MeasureSpeed("10.255.255.1", 13792), 1) << client.ErrorText();
    client.Close();
    std::string sent = relay.Received();
    ASSERT_GE(sent.size(), 42u);
    // Counted from the end, the last 42 bytes are the echo frame, whatever the length of the
    // tunnel request before it. The stamp follows the 10-byte head, hence 32 from the end.
    EXPECT_EQ(sent.substr(sent.size() - 42, 2), std::string("&z"));
    EXPECT_EQ(sent.substr(sent.size() - 32, 16), stamp);
}

TEST_F(SpeedTest, ThreadPostsItsRowsResult) {
    NetSpeedTestThread thread(window_, 3, Row(sim_.Port(Channel::Info)));
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(vxtest::PumpUntil([] { return !nettest::RecordedOf(WM_SPEED_RESULT).empty(); }));
    auto posted = nettest::RecordedOf(WM_SPEED_RESULT, window_);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(static_cast<int>(posted[0].w), 1);
    EXPECT_EQ(posted[0].l, 3);
    thread.Stop();
    // The result was posted before Stop, so it does not count as one caused by stopping.
    EXPECT_FALSE(thread.ResultAfterStop());
}

TEST_F(SpeedTest, StopBreaksAWaitingEchoAtOnce) {
    sim_.SetEchoDelay(600000);
    NetSpeedTestThread thread(window_, 0, Row(sim_.Port(Channel::Info)));
    ASSERT_TRUE(thread.Start());
    // Stopping before the request has arrived could end the thread while it still connects;
    // waiting for it makes sure the blocked read is what gets broken.
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 1, vxtest::kWaitLimitMs));
    // Far below the echo delay: the close ends the blocked read.
    EXPECT_TRUE(thread.StopWithin(vxtest::kWaitLimitMs));
    // The flag tells the -1 of a stopped thread from that of a server that failed. The message is
    // posted all the same.
    EXPECT_TRUE(thread.ResultAfterStop());
    ASSERT_TRUE(vxtest::PumpUntil([] { return !nettest::RecordedOf(WM_SPEED_RESULT).empty(); }));
    EXPECT_EQ(static_cast<int>(nettest::RecordedOf(WM_SPEED_RESULT)[0].w), -1);
}

TEST_F(SpeedTest, DelayedEchoStillArrives) {
    sim_.SetEchoDelay(50);
    SetTest(0, 2);
    TNormalClnt client;
    // The simulator's delay passes in real time and does not move the test clock, so the measured
    // time stays at the minimum of 1.
    EXPECT_EQ(Measure(client), 1);
}

TEST_F(SpeedTest, StoppedRunHandsOverEveryPostedResult) {
    quotesim::QuoteSim slow;
    ASSERT_TRUE(slow.Start());
    slow.SetEchoDelay(600000);
    // Row 0 answers at once and row 1 not within the test, so the stop meets one finished and one
    // blocked thread.
    SpeedServerRow rows[2] = {Row(sim_.Port(Channel::Info)), Row(slow.Port(Channel::Info))};
    SpeedTestRun run;
    run.Start(window_, rows, 2);
    EXPECT_TRUE(run.Running());
    ASSERT_TRUE(slow.WaitForRequests(Channel::Info, 1, vxtest::kWaitLimitMs));
    // Row 0's result is posted but not yet handled when the run stops: looked for without dispatching it.
    MSG peeked;
    bool queued = false;
    for (int waited = 0; !queued && waited < 20000; waited += 10) {
        // PM_NOREMOVE leaves the message in the queue for Stop to find. Pumping here would
        // dispatch it to the window and there would be nothing to hand over.
        queued = PeekMessageA(&peeked, window_, WM_SPEED_RESULT, WM_SPEED_RESULT, PM_NOREMOVE) != FALSE;
        if (!queued) Sleep(10);
    }
    ASSERT_TRUE(queued);
    struct Result {
        int ms, row;
        bool stopped;
    };
    std::vector<Result> handed;
    // Stop takes the waiting message of row 0 out of the queue and collects the one that row 1
    // posts when its read is broken; only the latter is marked as stopped.
    run.Stop(window_, [&](int ms, int row, bool stopped) { handed.push_back({ms, row, stopped}); });
    EXPECT_FALSE(run.Running());
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].row, 0);
    EXPECT_EQ(handed[0].ms, 1);
    EXPECT_FALSE(handed[0].stopped);
    EXPECT_EQ(handed[1].row, 1);
    EXPECT_EQ(handed[1].ms, -1);
    EXPECT_TRUE(handed[1].stopped);
    // Nothing of the run is left for the window.
    vxtest::PumpFor(50);
    // A message left behind would have been dispatched during the pumping and would show up in the
    // record.
    EXPECT_TRUE(nettest::RecordedOf(WM_SPEED_RESULT).empty());
}

}  // namespace
