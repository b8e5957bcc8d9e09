/*
 * Drives a loopback listener over real sockets and watches it through a shared request block.
 * StartLoopbackListener returns while the listener is still working, so each test polls the
 * block's atomics: first for a port or an error, then for a finished line or an error. Any shorter
 * wait limit must be in the block before the start. The fixture owns the client sockets and keeps
 * them open until the test is over.
 */
#include "mainframe/loopback_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "other_user_peer.h"
#include "win32/winsock.h"

namespace {

// Waits (bounded) until the listener has reported a port, a line or an error.
bool WaitUntil(const std::function<bool()>& done) {
    // The limit turns a listener that never reports into a failed check instead of a hung run. It
    // uses the steady clock, so changes to the system time do not affect it.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An error counts as an answer too, so a failed start ends the wait at once and the caller then
// checks which of the two it got.
bool Published(const LoopbackRequestBlock& b) {
    return b.port.load() != 0 || b.error.load() != 0;
}
bool Ended(const LoopbackRequestBlock& b) {
    return b.ready.load() != 0 || b.error.load() != 0;
}

class LoopbackListenerTest : public testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override {
        // Sockets have to be closed before WSACleanup, which ends the use of Winsock they depend
        // on.
        for (SOCKET s : open_) closesocket(s);
        WSACleanup();
    }

    // Each socket is recorded here and stays open until TearDown. A test that sends nothing
    // therefore looks like a silent peer to the listener, not like one that hung up.
    SOCKET Open() {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        open_.push_back(s);
        return s;
    }
    sockaddr_in Loopback(int port) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<USHORT>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return at;
    }
    SOCKET Connect(int port) {
        SOCKET s = Open();
        sockaddr_in at = Loopback(port);
        // Success means the connection reached the listening port; the listener may not have
        // accepted it yet.
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        return s;
    }
    // Returns void because the ASSERT macros need it. A fatal failure leaves just this helper, and
    // the calling test goes on.
    void Start(LoopbackRequestBlock& block) {
        ASSERT_TRUE(StartLoopbackListener(block));
        ASSERT_TRUE(WaitUntil([&] { return Published(block); }));
        ASSERT_EQ(block.error.load(), 0);
    }
    // Sends the pieces one by one, then waits for the listener's end.
    void SendPieces(LoopbackRequestBlock& block, std::initializer_list<std::string> pieces) {
        SOCKET s = Connect(block.port.load());
        for (const std::string& piece : pieces)
            ASSERT_EQ(send(s, piece.data(), static_cast<int>(piece.size()), 0), static_cast<int>(piece.size()));
        ASSERT_TRUE(WaitUntil([&] { return Ended(block); }));
    }

    std::vector<SOCKET> open_;
};

TEST_F(LoopbackListenerTest, TheSearchFromPort800TakesTheNextFreePort) {
    LoopbackRequestBlock first;
    Start(first);
    int taken = first.port.load();
    EXPECT_GE(taken, 800);
    // The first listener still holds its port, so the next search passes it.
    LoopbackRequestBlock second;
    Start(second);
    EXPECT_GT(second.port.load(), taken);
    // Each listener serves until it gets a request, so both are given one to end them before their
    // blocks go out of scope.
    SendPieces(first, {"a\n"});
    SendPieces(second, {"b\n"});
    EXPECT_STREQ(second.line, "b\n");
}

TEST_F(LoopbackListenerTest, ARequestInPiecesIsCollectedUntilALineFeedEndsAPiece) {
    LoopbackRequestBlock block;
    Start(block);
    // The middle piece has a line feed inside it but ends in w, so reading must go on. The last
    // piece ends in a line feed and completes the request, with the inner one kept in the text.
    SendPieces(block, {"V|al", "ice|p\nw", "|8\n"});
    ASSERT_EQ(block.error.load(), 0);
    EXPECT_EQ(block.ready.load(), 1);
    EXPECT_STREQ(block.line, "V|alice|p\nw|8\n");
}

TEST_F(LoopbackListenerTest, LineFailures) {
    struct Case {
        const char* what;
        std::string data;
        bool closeAfter;
    } cases[] = {
        {"127 bytes without a line feed", std::string(127, 'x'), false},
        {"closed before the line feed", "V|alice", true},
        {"silent until the limit", "", false},
    };
    for (const Case& c : cases) {
        LoopbackRequestBlock block;
        // Set before Start so that the silent case fails after 300 ms, well inside the 30 seconds
        // WaitUntil allows.
        block.waitLimitMs = 300;
        Start(block);
        SOCKET s = Connect(block.port.load());
        if (!c.data.empty()) send(s, c.data.data(), static_cast<int>(c.data.size()), 0);
        // Shuts down the sending side alone: the listener sees the end of the data, while the
        // handle stays valid for TearDown to close.
        if (c.closeAfter) shutdown(s, SD_SEND);
        ASSERT_TRUE(WaitUntil([&] { return Ended(block); })) << c.what;
        EXPECT_EQ(block.error.load(), kLoopbackLineFailed) << c.what;
        EXPECT_EQ(block.ready.load(), 0) << c.what;
    }
}

TEST_F(LoopbackListenerTest, APeerOfAnotherUserIsTurnedAway) {
    LoopbackRequestBlock block;
    Start(block);
    // A negative result means the peer could not be set up under another user, and the test is
    // skipped.
    int other = peers::ConnectAsOtherUser(static_cast<uint16_t>(block.port.load()), "V|mallory|x|8\n");
    if (other < 0) GTEST_SKIP() << "changing user needs root";
    // The other user's line was sent whole and its connection closed unread; the listener serves on.
    ASSERT_TRUE(peers::OtherUserSent(other));
    // Turning a peer away must set neither ready nor error, as either would end the wait for the
    // rightful one.
    EXPECT_FALSE(Ended(block));
    SendPieces(block, {"V|alice|pw|8\n"});
    EXPECT_EQ(block.error.load(), 0);
    EXPECT_STREQ(block.line, "V|alice|pw|8\n");
}

TEST_F(LoopbackListenerTest, NobodyConnectingEndsTheWaitWithAnAcceptFailure) {
    LoopbackRequestBlock block;
    // The same limit also covers waiting for a connection, not just for data on an accepted one.
    block.waitLimitMs = 200;
    Start(block);
    ASSERT_TRUE(WaitUntil([&] { return Ended(block); }));
    EXPECT_EQ(block.error.load(), kLoopbackAcceptFailed);
    // The listener is gone with its port.
    SOCKET s = Open();
    // The block still holds the port number after the failure, so it can be used to show that
    // nothing answers there any more.
    sockaddr_in at = Loopback(block.port.load());
    EXPECT_NE(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
}

}  // namespace
