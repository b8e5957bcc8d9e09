// The socket layer: the socket table, blocking connect with name lookups, and readiness dispatched through the
// socket window.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "net/esock.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tools/quotesim/quote_sim.h"

namespace {

// Counts the notifications a socket receives, so that tests can wait for one kind or prove that
// none came. The three kinds no test waits for share one counter. Plain ints are enough because
// the handlers run on the thread that pumps the socket window's messages, which is the test's own.
class TestSock : public ESock {
  public:
    void OnReceive(int) override { ++received; }
    void OnSend(int) override { ++sent; }
    void OnOutOfBand(int) override { ++other; }
    void OnAccept(int) override { ++other; }
    void OnConnect(int) override { ++other; }
    void OnClose(int) override { ++closed; }
    int received = 0;
    int sent = 0;
    int closed = 0;
    int other = 0;
};

// Gives each test the shared socket window, without which Create fails, and checks afterwards that
// no socket was left in the table.
class SocketLayer : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_NE(ESockWnd::Shared(), nullptr);
    }
    void TearDown() override {
        ESockWnd::DeleteShared();
        // The sockets declared in a test body are destroyed by now, so a count above 0 means that
        // an entry outlived its socket.
        EXPECT_EQ(SocketTable.count, 0);
    }
};

}  // namespace

TEST_F(SocketLayer, TableHoldsSixtyFourSocketsInOrder) {
    std::vector<std::unique_ptr<TestSock>> socks;
    for (int i = 0; i < kMaxSockets; ++i) {
        socks.push_back(std::make_unique<TestSock>());
        ASSERT_TRUE(socks.back()->Create()) << i;
    }
    TestSock extra;
    EXPECT_FALSE(extra.Create());
    EXPECT_EQ(extra.GetSocket(), INVALID_SOCKET);
    socks[10]->Close();
    socks[10]->Close();  // a second close does nothing
    ASSERT_EQ(SocketTable.count, kMaxSockets - 1);
    // Closing moves the later entries down one place and keeps their order: items[10] is now the
    // socket created twelfth. The second index j follows the table while i skips the closed one.
    for (int i = 0, j = 0; i < kMaxSockets; ++i) {
        if (i == 10) continue;
        EXPECT_EQ(SocketTable.items[j++], socks[i].get()) << i;
    }
    EXPECT_TRUE(extra.Create());
    // The place that became free is the last one, so the new socket goes to the end and not to
    // where the closed one was.
    EXPECT_EQ(SocketTable.items[kMaxSockets - 1], &extra);
    EXPECT_EQ(ESock::FindBySocket(extra.GetSocket()), &extra);
    extra.Close();
    // The remaining 63 sockets are not closed one by one. Their destructors have to take them out
    // of the table before TearDown counts it.
    socks.clear();
}

TEST(SocketWindow, WithoutItEveryCreateFails) {
    // This test does without the fixture and depends on earlier tests having deleted their window.
    ASSERT_EQ(ESockWnd::Shared(), nullptr);
    TestSock s;
    EXPECT_FALSE(s.Create());
    EXPECT_EQ(SocketTable.count, 0);
}

TEST(SocketWindow, CreationFailureTellsTheUser) {
    { EWnd registersTheClass; }
    // The fault hits the first allocation. If the handle map already had memory, adding the window
    // would need none and the failure would not happen where it is wanted.
    ASSERT_FALSE(EWnd::HandleMap().HoldsMemory());
    vxtest::MessageBoxes boxes;
    // The answer is set beforehand so that the box does not wait for a user.
    boxes.Answer(IDOK);
    {
        // The handle map cannot take the window's entry, so the window is refused.
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        ESockWnd::CreateShared();
    }
    EXPECT_EQ(ESockWnd::Shared(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    auto box = boxes.Asked()[0];
    EXPECT_EQ(box.textGbk, "网络窗口初始化失败。  ");
    EXPECT_EQ(box.captionGbk, "错误");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_TOPMOST | MB_ICONERROR));
    // The fault has ended with its scope. A second try must succeed, so the failed one may not
    // leave anything behind that blocks it.
    ESockWnd::CreateShared();
    EXPECT_NE(ESockWnd::Shared(), nullptr);
    ESockWnd::DeleteShared();
}

TEST_F(SocketLayer, UnresolvableHostTakesThreeLookupsAndEndsWithInvalidArgument) {
    vxtest::ScopedResolver resolver(std::map<std::string, std::string>{});
    TestSock s;
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.Connect("quotes.invalid", 13792));
    // The error code is read straight after Connect, before another socket call can replace it.
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(resolver.Asked().size(), 3u);
    s.Close();
}

TEST_F(SocketLayer, ResolvedHostIsConnectedAndItsAddressHandedBack) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    vxtest::ScopedResolver resolver(std::map<std::string, std::string>{{"quotes.test", "127.0.0.1"}});
    TestSock s;
    ASSERT_TRUE(s.Create());
    ULONG address = 0;
    ASSERT_TRUE(s.Connect("quotes.test", sim.Port(quotesim::Channel::Info), &address));
    // The address is handed back in network byte order, the same form that inet_addr gives.
    EXPECT_EQ(address, inet_addr("127.0.0.1"));
    // A connect can complete before the server has accepted it, so the simulator is given time to
    // count the client.
    EXPECT_TRUE(sim.WaitForClients(quotesim::Channel::Info, 1, vxtest::kWaitLimitMs));
    s.Close();
}

TEST_F(SocketLayer, CloseFromAnotherThreadEndsALookupAtOnce) {
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool asked = false;
        bool released = false;
    };
    // The resolver hook may still be running when the test's locals are gone, so it holds its own
    // share of the gate.
    auto gate = std::make_shared<Gate>();
    VxSetResolverHook([gate](const std::string&, uint32_t&) {
        std::unique_lock lock(gate->m);
        gate->asked = true;
        gate->cv.notify_all();
        gate->cv.wait(lock, [&] { return gate->released; });
        return false;
    });
    TestSock s;
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        if (!s.Create()) return;
        result = s.Connect("slow.invalid", 13792) ? 1 : 0;
        done = true;
    });
    {
        std::unique_lock lock(gate->m);
        // Closing before the lookup has begun would test something else, so the test waits until
        // the hook reports that it was asked.
        ASSERT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->asked; }));
    }
    s.Close();
    // The lookup is still held by the resolver; the connect must end without it.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return done.load(); }));
    {
        std::lock_guard lock(gate->m);
        // The lookup is let go only after the wait for done. Released earlier, it could end the
        // connect by itself and the test would prove nothing.
        gate->released = true;
        gate->cv.notify_all();
    }
    worker.join();
    vxtest::InstallDefaultResolver();
    // 0 means that Connect ran and returned false. -1 would mean that Create had already failed
    // and Connect was never called.
    EXPECT_EQ(result, 0);
}

TEST_F(SocketLayer, ReadinessReachesTheSocketThroughTheWindow) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    TestSock s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", sim.Port(quotesim::Channel::Realtime)));
    ASSERT_TRUE(s.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    // Winsock reports a connected socket as writable once the selection is made, so OnSend comes
    // without anything having been sent.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.sent > 0; }));
    // The simulator must know the client first, or the bytes sent next would reach nobody.
    ASSERT_TRUE(sim.WaitForClients(quotesim::Channel::Realtime, 1, vxtest::kWaitLimitMs));
    ASSERT_TRUE(sim.SendBytes(quotesim::Channel::Realtime, "data"));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.received > 0; }));
    char buffer[16];
    EXPECT_EQ(s.Receive(buffer, sizeof buffer, 0), 4);
    sim.CloseClients(quotesim::Channel::Realtime);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.closed > 0; }));
    s.Close();
}

TEST_F(SocketLayer, EventsThatNameNothingToDoAreIgnored) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    TestSock s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", sim.Port(quotesim::Channel::Info)));
    HWND window = ESockWnd::Shared()->hwnd;
    // Readable with no pending bytes and no error: nothing is called.
    SendMessageA(window, WM_SOCKET_EVENT, s.GetSocket(), WSAMAKESELECTREPLY(FD_READ, 0));
    SendMessageA(window, WM_SOCKET_EVENT, 0, 0);
    // SendMessageA to a window of the same thread returns after the window has handled the
    // message, so the counters can be read at once.
    EXPECT_EQ(s.received + s.sent + s.closed + s.other, 0);
    // An event posted for a socket closed before it arrives is dropped.
    SOCKET old = s.GetSocket();
    PostMessageA(window, WM_SOCKET_EVENT, old, WSAMAKESELECTREPLY(FD_CLOSE, 0));
    // The posted event is still waiting in the message queue here. By the time it is pumped, its
    // handle no longer leads to a socket.
    s.Close();
    vxtest::PumpFor(50);
    EXPECT_EQ(s.closed, 0);
}

TEST_F(SocketLayer, QueueGrowsInsteadOfDroppingEvents) {
    TestSock s;
    ASSERT_TRUE(s.Create());
    for (int i = 0; i < 200; ++i) ESockWnd::QueueEvent(WM_SOCKET_EVENT, s.GetSocket(), WSAMAKESELECTREPLY(FD_WRITE, 0));
    // The 200 events are identical, yet each keeps its own entry: they are neither merged nor
    // dropped, and draining calls OnSend 200 times.
    EXPECT_EQ(ESockWnd::QueuedEventCount(), 200);
    ESockWnd::DrainQueue();
    EXPECT_EQ(s.sent, 200);
    EXPECT_EQ(ESockWnd::QueuedEventCount(), 0);
    s.Close();
}
