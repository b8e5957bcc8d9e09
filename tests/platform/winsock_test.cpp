// Winsock on loopback: TCP and UDP exchanges, Winsock's error codes, select with Winsock's fd_set, options in
// Winsock's units, name lookups through the resolver hook, closing from another thread, and WSAAsyncSelect's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Drives loopback sockets through Winsock calls and checks each outcome together with the last
// error it leaves. Small helpers build listeners and connected pairs, and a base fixture holds one
// WSAStartup for the length of a test. The asynchronous fixture adds a window whose procedure
// appends what it receives to a shared list, which tests then count, wait on and check for order.
// That list grows while the test's own thread pumps messages, so asynchronous tests alternate
// socket calls with pumping. The large feed test uses a second window procedure that finds its
// reader through a thread-local pointer, so the same code runs on the main thread or on a worker.
constexpr UINT kSocketMessage = WM_USER + 83;

// Takes the port in host order and stores it in network order. Port 0 makes bind choose a free
// port, which LocalPort then reads back.
sockaddr_in Loopback(USHORT port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = inet_addr("127.0.0.1");
    return in;
}

// The socket must already be bound, explicitly or by connecting. The result is in host order, so
// it can go straight back into Loopback or ConnectTo.
USHORT LocalPort(SOCKET s) {
    sockaddr_in in{};
    int len = sizeof in;
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&in), &len), 0);
    return ntohs(in.sin_port);
}

// A listener on an ephemeral loopback port.
SOCKET Listen(USHORT& port, int backlog = 8) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in at = Loopback(0);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(listen(s, backlog), 0);
    // Port 0 was bound above, so the chosen number exists only from here on and has to be handed
    // out through the reference.
    port = LocalPort(s);
    return s;
}

// Returns connect's raw result without a check of its own, because callers also use it for
// connects that must fail or would block. They read WSAGetLastError right after it.
int ConnectTo(SOCKET s, USHORT port) {
    sockaddr_in to = Loopback(port);
    return connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Plain handles with no destructor: whoever receives a Pair closes both ends, and some tests close
// one early to provoke a reset or an orderly end.
struct Pair {
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
};

// A connected pair; both ends blocking.
Pair Connected() {
    USHORT port = 0;
    SOCKET listener = Listen(port);
    Pair p;
    p.client = socket(AF_INET, SOCK_STREAM, 0);
    // Connecting before accepting works on a single thread because the handshake completes into
    // the listener's queue, where the accept below finds it.
    EXPECT_EQ(ConnectTo(p.client, port), 0);
    p.server = accept(listener, nullptr, nullptr);
    EXPECT_NE(p.server, INVALID_SOCKET);
    // The accepted connection does not depend on the listener, so the listener can go before the
    // pair is used.
    closesocket(listener);
    return p;
}

// Expects a single send to take everything, so it suits small payloads. A failed ASSERT here
// returns from this helper alone; the calling test goes on.
void SendAll(SOCKET s, const std::string& data) {
    ASSERT_EQ(send(s, data.data(), int(data.size()), 0), int(data.size()));
}

// Counting does not consume the bytes, so tests can poll this until a given amount has arrived and
// still receive all of it afterwards.
ULONG Pending(SOCKET s) {
    u_long n = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), 0);
    return static_cast<ULONG>(n);
}

// Each test begins with exactly one successful WSAStartup, and TearDown expects one WSACleanup to
// succeed. A test that cleans up by itself has to start Winsock again before it ends.
class WinsockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    }
    void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
};

}  // namespace

TEST_F(WinsockTest, SocketCallsNeedStartupAndCleanupClosesWhatIsLeft) {
    SOCKET left = socket(AF_INET, SOCK_STREAM, 0);
    // Undoes the single startup made by SetUp while a socket is still open, so the calls that
    // follow run with Winsock not started.
    ASSERT_EQ(WSACleanup(), 0);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("127.0.0.1"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    WSADATA data;
    // Restores the startup that TearDown will undo. The handle from before the cleanup must stay
    // dead even though Winsock is running again.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(closesocket(left), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    // MAKEWORD puts the major version in the low byte, so this asks for version 0.1. The refused
    // call is not matched by a cleanup.
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 1), &data), WSAVERNOTSUPPORTED);
}

TEST_F(WinsockTest, TcpOnLoopbackCarriesBytesAndNamesBothEnds) {
    Pair p = Connected();
    SendAll(p.client, "quote");
    // The zero fill terminates the text: 5 received bytes in a 16-byte buffer leave a null behind
    // them for the string comparison.
    char buf[16] = {};
    ASSERT_EQ(recv(p.server, buf, sizeof buf, 0), 5);
    EXPECT_STREQ(buf, "quote");

    sockaddr_in peer{};
    int len = sizeof peer;
    ASSERT_EQ(getpeername(p.server, reinterpret_cast<sockaddr*>(&peer), &len), 0);
    EXPECT_EQ(len, int(sizeof peer));
    EXPECT_EQ(peer.sin_family, AF_INET);
    // Seen from the server, the peer is the client, whose port was picked by the system during
    // connect. Both sides are compared in host order.
    EXPECT_EQ(ntohs(peer.sin_port), LocalPort(p.client));
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");

    // The peer's orderly close reads as 0 bytes.
    closesocket(p.client);
    EXPECT_EQ(recv(p.server, buf, sizeof buf, 0), 0);
    closesocket(p.server);
}

TEST_F(WinsockTest, UdpSendToAndRecvFromNameTheSender) {
    SOCKET a = socket(AF_INET, SOCK_DGRAM, 0);
    SOCKET b = socket(AF_INET, SOCK_DGRAM, 0);
    // One address serves both binds because port 0 is resolved separately for each socket, giving
    // a and b different ports.
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(a, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(bind(b, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    sockaddr_in toB = Loopback(LocalPort(b));
    ASSERT_EQ(sendto(a, "tick", 4, 0, reinterpret_cast<sockaddr*>(&toB), sizeof toB), 4);

    char buf[8] = {};
    sockaddr_in from{};
    int fromLen = sizeof from;
    ASSERT_EQ(recvfrom(b, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 4);
    EXPECT_STREQ(buf, "tick");
    EXPECT_EQ(ntohs(from.sin_port), LocalPort(a));

    // A datagram larger than the buffer is cut and reported as WSAEMSGSIZE.
    ASSERT_EQ(sendto(a, "longer", 6, 0, reinterpret_cast<sockaddr*>(&toB), sizeof toB), 6);
    EXPECT_EQ(recvfrom(b, buf, 3, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    // The call failed, yet the start of the datagram was still delivered: 3 of the 6 bytes of
    // "longer" are in the buffer.
    EXPECT_EQ(std::string(buf, 3), "lon");

    BOOL on = TRUE;
    EXPECT_EQ(setsockopt(a, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on), 0);
    BOOL got = FALSE;
    int len = sizeof got;
    EXPECT_EQ(getsockopt(a, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&got), &len), 0);
    EXPECT_TRUE(got);
    closesocket(a);
    closesocket(b);
}

TEST_F(WinsockTest, ErrnoMapsToWinsockCodes) {
    USHORT port = 0;
    SOCKET listener = Listen(port);

    // A port that is bound but not listening refuses.
    SOCKET bound = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    // This socket stays open until the end of the test, which keeps the port reserved so that no
    // other program can start listening on it and accept the connect.
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(ConnectTo(c, LocalPort(bound)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(c);

    SOCKET taken = socket(AF_INET, SOCK_STREAM, 0);
    // The listener opened at the top still holds this port, so a second bind to it has to fail.
    sockaddr_in same = Loopback(port);
    EXPECT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&same), sizeof same), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);

    char buf[4];
    // The failed bind left a valid but unconnected socket, so the error is about the missing
    // connection. Once the socket is closed below, the same handle gives WSAENOTSOCK instead.
    EXPECT_EQ(send(taken, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    closesocket(taken);
    EXPECT_EQ(recv(taken, buf, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    Pair p = Connected();
    u_long on = 1;
    // Only the client end becomes non-blocking. The server end has to stay blocking for the
    // time-out check that follows.
    ASSERT_EQ(ioctlsocket(p.client, FIONBIO, &on), 0);
    EXPECT_EQ(recv(p.client, buf, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    // A blocking receive that runs out of its time-out.
    DWORD ms = 30;
    // Winsock takes this time-out as a DWORD of milliseconds, so the receive below gives up after
    // about 30 ms.
    ASSERT_EQ(setsockopt(p.server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), sizeof ms), 0);
    EXPECT_EQ(recv(p.server, buf, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);

    // Closing with unread data resets the connection.
    SendAll(p.client, "unread");
    // The bytes must have reached the server's receive buffer before the close, because it is the
    // unread data that turns the close into a reset.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.server) == 6; }));
    closesocket(p.server);
    // The client is non-blocking, so recv reports WSAEWOULDBLOCK until the reset arrives, and the
    // wait ends on the first other error. The check after it reads the last error left by that
    // recv, so no socket call may come in between.
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return recv(p.client, buf, 1, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK; }));
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(p.client);

    Pair q = Connected();
    // Ends the sending direction alone. The handle remains valid and connected, which is why the
    // send reports WSAESHUTDOWN and neither WSAENOTSOCK nor WSAENOTCONN.
    ASSERT_EQ(shutdown(q.server, SD_SEND), 0);
    EXPECT_EQ(send(q.server, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    closesocket(q.client);
    closesocket(q.server);
    closesocket(bound);
    closesocket(listener);
}

TEST_F(WinsockTest, SendToAResetPeerFailsWithoutRaisingSigpipe) {
    Pair p = Connected();
    SendAll(p.client, "x");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.server) == 1; }));
    closesocket(p.server);  // unread data: the peer resets
    int result = 0;
    // The first sends may still succeed if the reset has not been processed yet, so the loop tries
    // up to 100 times and stops at the first failure. A raised SIGPIPE would end the whole process
    // here by default.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = send(p.client, "data", 4, 0);
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(p.client);
}

TEST_F(WinsockTest, SocketIdsAreNeverReused) {
    std::vector<SOCKET> seen;
    for (int i = 0; i < 5; ++i) {
        // Alternates stream and datagram sockets and closes each before opening the next, the
        // pattern in which a system descriptor is likely to come round again. The ids must differ
        // all the same.
        SOCKET s = socket(AF_INET, i % 2 ? SOCK_DGRAM : SOCK_STREAM, 0);
        ASSERT_NE(s, INVALID_SOCKET);
        for (SOCKET old : seen) EXPECT_NE(s, old);
        seen.push_back(s);
        closesocket(s);
    }
    // Later sockets have been opened and closed since, and the first id still has to be unknown.
    EXPECT_EQ(send(seen.front(), "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, SelectWorksOnWinsockFdSets) {
    fd_set set;
    FD_ZERO(&set);
    // These macros work on the structure alone, so the numbers need not be open sockets. Adding 7,
    // 9 and 7 again gives a count of 2, and clearing 7 moves 9 down into slot 0.
    FD_SET(SOCKET(7), &set);
    FD_SET(SOCKET(9), &set);
    FD_SET(SOCKET(7), &set);
    EXPECT_EQ(set.fd_count, 2u);
    FD_CLR(SOCKET(7), &set);
    EXPECT_EQ(set.fd_count, 1u);
    EXPECT_EQ(set.fd_array[0], SOCKET(9));
    EXPECT_FALSE(FD_ISSET(SOCKET(7), &set));

    Pair p = Connected();
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_SET(p.server, &readable);
    timeval none{0, 0};
    // Winsock ignores the first argument, so 0 is passed throughout. A zero timeval polls without
    // waiting, and a result of 0 also leaves the set empty, which is why the socket is added again
    // before the next call.
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), 0);
    EXPECT_EQ(readable.fd_count, 0u);

    SendAll(p.client, "x");
    FD_SET(p.server, &readable);
    FD_ZERO(&writable);
    FD_SET(p.client, &writable);
    FD_SET(p.server, &writable);
    timeval limit{10, 0};
    // The result counts entries across the sets, not distinct sockets: the server is readable, and
    // both client and server are writable, which makes 3.
    EXPECT_EQ(select(0, &readable, &writable, nullptr, &limit), 3);
    EXPECT_TRUE(FD_ISSET(p.server, &readable));
    EXPECT_TRUE(FD_ISSET(p.client, &writable));

    // A listener with a waiting connection is readable.
    USHORT port = 0;
    SOCKET listener = Listen(port);
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    // The connect succeeds with no accept yet made, which leaves the connection waiting in the
    // listener's queue.
    ASSERT_EQ(ConnectTo(c, port), 0);
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &limit), 1);

    fd_set empty;
    FD_ZERO(&empty);
    // A set that is present but holds no socket is an error at once, not a wait that runs out.
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, &none), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(c);
    // The set still holds the listener from the last select, so this puts a closed id beside a
    // live and ready one. The dead id makes the whole call fail.
    FD_SET(c, &readable);
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(listener);
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockTest, SelectReportsANonBlockingConnectInTheRightSet) {
    USHORT port = 0;
    SOCKET listener = Listen(port);
    SOCKET bound = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

    struct Case {
        USHORT port;
        bool succeeds;
    };
    // The first case connects to the listener. The second goes to a port that is bound without
    // listening, where the connect is refused.
    for (auto c : std::vector<Case>{{port, true}, {LocalPort(bound), false}}) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        u_long on = 1;
        ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
        // A loopback connect may complete inside the call, so immediate success is accepted too. A
        // failure at this point has to mean that the connect is still in progress.
        if (ConnectTo(s, c.port) == SOCKET_ERROR) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval limit{10, 0};
        // The socket is in both sets but may be reported in just one: writable when the connect
        // succeeded, the exception set when it failed. Hence the total of 1 in either case.
        EXPECT_EQ(select(0, nullptr, &writable, &failed, &limit), 1) << c.succeeds;
        EXPECT_EQ(FD_ISSET(s, &writable) != 0, c.succeeds);
        EXPECT_EQ(FD_ISSET(s, &failed) != 0, !c.succeeds);
        if (!c.succeeds) {
            int err = 0;
            int len = sizeof err;
            // The exception set tells that the connect failed but not why. SO_ERROR supplies the
            // reason, and it must be a Winsock code, not the system's own errno value.
            EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len), 0);
            EXPECT_EQ(err, WSAECONNREFUSED);
        }
        closesocket(s);
    }
    closesocket(bound);
    closesocket(listener);
}

TEST_F(WinsockTest, IoctlCountsPendingBytesAndSwitchesBlocking) {
    Pair p = Connected();
    EXPECT_EQ(Pending(p.server), 0u);
    SendAll(p.client, "0123456789");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.server) == 10; }));
    // FIONREAD is accepted through a DWORD pointer as well as the u_long pointer used in Pending.
    // Where the two types differ in width, the count has to be written at the width of the one
    // passed.
    DWORD asDword = 0;
    EXPECT_EQ(ioctlsocket(p.server, FIONREAD, &asDword), 0);
    EXPECT_EQ(asDword, 10u);

    char buf[16];
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(p.server, FIONBIO, &on), 0);
    // This takes all 10 bytes, so the next recv finds nothing and, with the socket non-blocking,
    // fails at once instead of waiting.
    EXPECT_EQ(recv(p.server, buf, sizeof buf, 0), 10);
    EXPECT_EQ(recv(p.server, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(ioctlsocket(p.server, 0x12345, &on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockTest, OptionsRoundTripInWinsockUnits) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    struct Case {
        int level, name, value;
    };
    // Each value must come back exactly as it was set. A system that stores time-outs as seconds
    // and microseconds, or reports a buffer size other than the one asked for, needs a translation
    // in both directions for 1500 to return as 1500 and 65536 as 65536.
    for (auto c : std::vector<Case>{{SOL_SOCKET, SO_RCVTIMEO, 1500},
                                    {SOL_SOCKET, SO_SNDTIMEO, 250},
                                    {SOL_SOCKET, SO_REUSEADDR, 1},
                                    {SOL_SOCKET, SO_RCVBUF, 65536},
                                    {SOL_SOCKET, SO_SNDBUF, 32768},
                                    {IPPROTO_TCP, TCP_NODELAY, 1}}) {
        int value = c.value;
        ASSERT_EQ(setsockopt(s, c.level, c.name, reinterpret_cast<char*>(&value), sizeof value), 0) << c.name;
        // Starting from -1, which no case uses, shows up a call that reports success without
        // writing a value.
        int got = -1;
        int len = sizeof got;
        ASSERT_EQ(getsockopt(s, c.level, c.name, reinterpret_cast<char*>(&got), &len), 0) << c.name;
        EXPECT_EQ(got, c.value) << c.name;
        EXPECT_EQ(len, 4);
    }
    // A one-byte BOOL is accepted for a flag.
    char off = 0;
    // Exactly one byte is passed, so reading a full int from this address would run past the
    // variable.
    EXPECT_EQ(setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &off, 1), 0);
    int got = -1;
    int len = sizeof got;
    EXPECT_EQ(getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&got), &len), 0);
    EXPECT_EQ(got, 0);

    int value = 1;
    // Two failures are told apart here: an option that is not known gives WSAENOPROTOOPT, while a
    // known one whose value is too short, 2 bytes for a DWORD, gives WSAEFAULT.
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&value), sizeof value), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&value), 2), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    closesocket(s);
}

TEST(Winsock, InetAddrReadsWinsockDottedForms) {
    struct Case {
        const char* text;
        ULONG expected;  // network order
    };
    // With fewer than four parts, the last one fills the remaining bytes: in "1.2.3" the 3 takes
    // 16 bits and gives 0x01020003, and in "0x7f.1" the 1 takes 24 bits. Five parts, a part above
    // 255 and a host name are refused.
    for (auto c : std::vector<Case>{{"127.0.0.1", htonl(0x7f000001)},
                                    {"10.1.2.3", htonl(0x0a010203)},
                                    {"1.2.3", htonl(0x01020003)},
                                    {"0x7f.1", htonl(0x7f000001)},
                                    {"1.2.3.4.1", INADDR_NONE},
                                    {"256.1.1.1", INADDR_NONE},
                                    {"quote.example", INADDR_NONE},
                                    {"", INADDR_NONE}})
        EXPECT_EQ(inet_addr(c.text), c.expected) << c.text;
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    // This value holds on a little-endian host, where converting to network order swaps the two
    // bytes.
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x01020304)), 0x01020304u);
}

TEST(Winsock, InetNtoaKeepsABufferPerThread) {
    in_addr a{};
    a.s_addr = inet_addr("10.0.0.1");
    char* mine = inet_ntoa(a);
    std::string theirs;
    std::thread([&] {
        in_addr b{};
        b.s_addr = inet_addr("192.168.1.20");
        // Copied into a string inside the thread, because the buffer belongs to this thread and
        // cannot be relied on after it ends.
        theirs = inet_ntoa(b);
    }).join();
    EXPECT_STREQ(mine, "10.0.0.1");
    EXPECT_EQ(theirs, "192.168.1.20");
}

// ---- names ----

TEST_F(WinsockTest, HostNamesResolveOnlyThroughTheHook) {
    // Answers for this one name and records the names it is asked for, in order, so the test can
    // check later which lookups got as far as the hook.
    vxtest::ScopedResolver resolver(std::map<std::string, std::string>{{"quote.vexa.test", "127.0.0.9"}});
    hostent* h = gethostbyname("quote.vexa.test");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->h_name, "quote.vexa.test");
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    in_addr first;
    memcpy(&first, h->h_addr, 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.9");
    // The address list ends with a null entry, so one address means that entry 1 is null.
    EXPECT_EQ(h->h_addr_list[1], nullptr);

    // The system resolver knows "localhost"; the hook does not, and the hook's answer stands.
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(gethostbyname("nowhere.vexa.test"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    // A dotted address answers itself and never reaches the hook.
    h = gethostbyname("127.0.0.1");
    ASSERT_NE(h, nullptr);
    memcpy(&first, h->h_addr, 4);
    EXPECT_EQ(first.s_addr, inet_addr("127.0.0.1"));
    // Failed lookups count as asked too. The dotted address is absent from the list, which shows
    // that it was answered without the hook.
    std::vector<std::string> asked{"quote.vexa.test", "localhost", "nowhere.vexa.test"};
    EXPECT_EQ(resolver.Asked(), asked);

    char host[256] = {};
    EXPECT_EQ(gethostname(host, int(sizeof host)), 0);
    EXPECT_GT(strlen(host), 0u);
    // One byte has room for the terminator alone, so a host name that is not empty cannot fit.
    EXPECT_EQ(gethostname(host, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST_F(WinsockTest, HostEntryIsKeptPerThread) {
    vxtest::ScopedResolver resolver({{"a.vexa.test", "127.0.0.2"}, {"b.vexa.test", "127.0.0.3"}});
    // The entry is held by pointer across another thread's lookup. Both its name and its address
    // must still be those of a.vexa.test afterwards.
    hostent* mine = gethostbyname("a.vexa.test");
    ASSERT_NE(mine, nullptr);
    std::string theirs;
    std::thread([&] {
        hostent* h = gethostbyname("b.vexa.test");
        if (h) theirs = h->h_name;
    }).join();
    EXPECT_EQ(theirs, "b.vexa.test");
    EXPECT_STREQ(mine->h_name, "a.vexa.test");
    in_addr first;
    memcpy(&first, mine->h_addr, 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.2");
}

// ---- closing from another thread ----

TEST_F(WinsockTest, CloseFromAnotherThreadEndsABlockedRecvAtOnce) {
    Pair p = Connected();
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    int result = 0;
    int error = 0;
    std::thread reader([&] {
        char buf[8];
        started = true;
        result = recv(p.server, buf, sizeof buf, 0);
        // The last error is kept per thread, so it has to be read here and not on the thread that
        // closes the socket. The join below makes both plain ints readable by the test.
        error = WSAGetLastError();
        done = true;
    });
    // The flag is set just before recv, so the close may come shortly before the call or while it
    // is blocked. That is why both WSAEINTR and WSAENOTSOCK are accepted below.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return started.load(); }));
    EXPECT_EQ(closesocket(p.server), 0);
    bool ended = vxtest::PumpUntil([&] { return done.load(); });
    if (!ended) SendAll(p.client, "unblock");  // let the thread end so the failure is reported, not hung on
    reader.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_TRUE(error == WSAEINTR || error == WSAENOTSOCK) << error;
    closesocket(p.client);
}

TEST_F(WinsockTest, CloseFromAnotherThreadEndsABlockedConnectAtOnce) {
    // A listener whose queue is full and never accepted drops new attempts, so a connect to it waits.
    USHORT port = 0;
    SOCKET listener = Listen(port, 0);
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 4; ++i) {
        SOCKET f = socket(AF_INET, SOCK_STREAM, 0);
        u_long on = 1;
        // The fillers are non-blocking and their results are ignored: some may take a place in the
        // queue and others stay pending, and neither may hold up this thread.
        ioctlsocket(f, FIONBIO, &on);
        ConnectTo(f, port);
        fillers.push_back(f);
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    int result = 0;
    int error = 0;
    std::thread connector([&] {
        started = true;
        result = ConnectTo(s, port);
        error = WSAGetLastError();
        done = true;
    });
    ASSERT_TRUE(vxtest::PumpUntil([&] { return started.load(); }));
    EXPECT_EQ(closesocket(s), 0);
    bool ended = vxtest::PumpUntil([&] { return done.load(); });
    // If the close did not end the connect, the listener goes before the join, which would
    // otherwise wait on a connector that is still blocked.
    if (!ended) closesocket(listener);
    connector.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_TRUE(error == WSAEINTR || error == WSAENOTSOCK) << error;
    for (SOCKET f : fillers) closesocket(f);
    closesocket(listener);
}

TEST_F(WinsockTest, CloseFromAnotherThreadAbandonsANameLookup) {
    // Holds the resolver hook inside a lookup until the test opens it. It is shared by pointer
    // because an abandoned lookup may still be inside the hook after gethostbyname has returned,
    // so the mutex and condition must not end with a stack frame.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    VxSetResolverHook([gate](const std::string&, uint32_t&) {
        std::unique_lock lock(gate->m);
        gate->entered = true;
        gate->cv.wait(lock, [&] { return gate->open; });
        return false;
    });
    std::atomic<SOCKET> s{INVALID_SOCKET};
    std::atomic<bool> done{false};
    // A non-null marker, so that the null checked at the end can only have come from
    // gethostbyname.
    hostent* result = reinterpret_cast<hostent*>(1);
    int error = 0;
    std::thread worker([&] {
        // The worker makes the socket itself and then starts the lookup. The lookup names no
        // socket, so it is the close of this one that has to end it.
        s = socket(AF_INET, SOCK_STREAM, 0);
        result = gethostbyname("slow.vexa.test");
        error = WSAGetLastError();
        done = true;
    });
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        std::lock_guard lock(gate->m);
        return gate->entered;
    }));
    // The hook has been entered and the gate is still shut. If the worker finishes now, the close
    // ended the lookup and not an answer from the hook.
    EXPECT_EQ(closesocket(s), 0);
    bool ended = vxtest::PumpUntil([&] { return done.load(); });
    {
        std::lock_guard lock(gate->m);
        // Opened whether or not the lookup ended, so that the hook can return and the worker can
        // be joined even when the check is about to fail.
        gate->open = true;
    }
    gate->cv.notify_all();
    worker.join();
    // The gate hook was installed without a scope object, so it has to be replaced by hand before
    // other tests look up names.
    vxtest::InstallDefaultResolver();
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(error, WSAEINTR);
}

// ---- WSAAsyncSelect ----

namespace {

// One received message. For entries that are not socket notices, the socket is INVALID_SOCKET and
// the event holds the program's own number or the key code.
struct SocketEvent {
    SOCKET socket;
    WORD event;
    WORD error;
};
// Has no lock: the window procedure writes it on the thread that pumps messages, and the tests
// read it on that same thread.
std::vector<SocketEvent> gEvents;
// A message of the program's own, noted among the socket events in the order the window got them.
constexpr UINT kOwnMessage = WM_USER + 84;
// A key, noted as this plus its virtual key.
constexpr WORD kKeyNoted = 0x1000;

// Records a socket notice without calling recv, send or accept. Whether a notice comes again is
// therefore decided by what the test itself does next.
LRESULT SocketEventProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kSocketMessage) {
        gEvents.push_back({static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)});
        return 0;
    }
    if (msg == kOwnMessage) {
        gEvents.push_back({INVALID_SOCKET, static_cast<WORD>(wParam), 0});
        return 0;
    }
    if (msg == WM_KEYDOWN) {
        // The offset keeps keys apart from the small numbers the tests post as their own: VK_DOWN,
        // 0x28, is noted as 0x1028.
        gEvents.push_back({INVALID_SOCKET, static_cast<WORD>(kKeyNoted + wParam), 0});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WinsockAsyncTest : public WinsockTest {
  protected:
    void SetUp() override {
        WinsockTest::SetUp();
        static bool registered = false;
        // The fixture is built anew for each test but a window class name can be registered just
        // once, so the flag outlives the fixture.
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = SocketEventProc;
            wc.lpszClassName = "VxTestSocketEvents";
            ASSERT_NE(RegisterClassExA(&wc), 0);
            registered = true;
        }
        hwnd_ = CreateWindowExA(0, "VxTestSocketEvents", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        gEvents.clear();
    }
    void TearDown() override {
        // The window goes first, while Winsock is still started; the base class then makes the
        // cleanup call.
        DestroyWindow(hwnd_);
        gEvents.clear();
        WinsockTest::TearDown();
    }

    int Count(SOCKET s, WORD event) const {
        int n = 0;
        for (auto& e : gEvents) n += e.socket == s && e.event == event;
        return n;
    }
    // The count is a total since the list was last cleared, not a number of new events. To wait
    // for a second notice, pass 2.
    bool WaitFor(SOCKET s, WORD event, int count = 1) {
        return vxtest::PumpUntil([&] { return Count(s, event) >= count; });
    }
    // The events already in the window's queue, taken without running the event loop.
    std::vector<WORD> QueuedNow(SOCKET s) {
        std::vector<WORD> events;
        MSG m;
        // Messages taken here bypass the window procedure and so do not appear in gEvents. Notices
        // for other sockets are removed as well and dropped.
        while (PeekMessageA(&m, hwnd_, kSocketMessage, kSocketMessage, PM_REMOVE))
            if (static_cast<SOCKET>(m.wParam) == s) events.push_back(WSAGETSELECTEVENT(m.lParam));
        return events;
    }
    // Asks for the events of a connected socket. Tests that connect or listen name FD_CONNECT or
    // FD_ACCEPT in a call of their own.
    int Select(SOCKET s) { return WSAAsyncSelect(s, hwnd_, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE); }

    HWND hwnd_ = nullptr;
};

}  // namespace

TEST_F(WinsockAsyncTest, ReadComesAgainOnlyWhileDataRemainsAfterARecv) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    SendAll(p.server, "0123456789");
    ASSERT_TRUE(WaitFor(p.client, FD_READ));

    // Until a recv, more data brings no further FD_READ.
    SendAll(p.server, "abcdef");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.client) == 16; }));
    // The absence of a notice can only be shown by giving one time to arrive, so the loop runs for
    // a while before the count is checked.
    vxtest::PumpFor(100);
    EXPECT_EQ(Count(p.client, FD_READ), 1);

    // A recv that leaves data brings it again.
    char buf[32];
    // Takes 4 of the 16 bytes and leaves 12, which is what brings the second notice. The next recv
    // takes those 12 and leaves nothing to report.
    ASSERT_EQ(recv(p.client, buf, 4, 0), 4);
    ASSERT_TRUE(WaitFor(p.client, FD_READ, 2));

    // A recv that takes everything does not; the next arrival does.
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 12);
    vxtest::PumpFor(100);
    EXPECT_EQ(Count(p.client, FD_READ), 2);
    SendAll(p.server, "z");
    ASSERT_TRUE(WaitFor(p.client, FD_READ, 3));
    EXPECT_EQ(Count(p.client, FD_CLOSE), 0);
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockAsyncTest, EachCallPostsAtOnceWhatAlreadyHolds) {
    Pair p = Connected();
    SendAll(p.server, "waiting");
    // The data must have arrived before the first WSAAsyncSelect. Otherwise the FD_READ could be
    // posted later and not by the call itself.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.client) == 7; }));
    ASSERT_EQ(Select(p.client), 0);
    // The queue is read without running the event loop, so what is found here was posted inside
    // the call.
    std::vector<WORD> first = QueuedNow(p.client);
    EXPECT_EQ(std::count(first.begin(), first.end(), FD_READ), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), FD_WRITE), 1);

    // Re-arming without a recv posts the readable data and the writable socket again, inside the call.
    ASSERT_EQ(Select(p.client), 0);
    std::vector<WORD> again = QueuedNow(p.client);
    EXPECT_EQ(std::count(again.begin(), again.end(), FD_READ), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), FD_WRITE), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), FD_CLOSE), 0);

    // The socket is non-blocking from the first call on.
    char buf[16];
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 7);
    EXPECT_EQ(recv(p.client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    u_long off = 0;
    // While the socket is under WSAAsyncSelect it cannot be switched back to blocking, so clearing
    // the flag is refused with WSAEINVAL.
    EXPECT_EQ(ioctlsocket(p.client, FIONBIO, &off), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(p.client);
    closesocket(p.server);
}

// A feed keeps the queue full of readiness notices, each of whose handlers reads and applies a batch: a key goes
// ahead of them, but not ahead of the program's own messages.
TEST_F(WinsockAsyncTest, AKeyGoesAheadOfReadinessNoticesButKeepsItsPlaceBehindOtherMessages) {
    Pair p = Connected();
    SendAll(p.server, "waiting");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Pending(p.client) == 7; }, 5000));
    // Each call posts an FD_READ and an FD_WRITE at once.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Select(p.client), 0);
    ASSERT_TRUE(PostMessageA(hwnd_, WM_KEYDOWN, VK_DOWN, 0));
    ASSERT_TRUE(PostMessageA(hwnd_, kOwnMessage, 7, 0));
    ASSERT_TRUE(PostMessageA(hwnd_, WM_KEYDOWN, VK_UP, 0));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Count(INVALID_SOCKET, kKeyNoted + VK_UP) == 1; }, 10000));
    std::vector<WORD> order;
    // Socket notices are folded to 0, leaving a short sequence to compare. Expected are the down
    // key, six zeros from three calls with two notices each, 7, and the up key: nine entries.
    for (auto& e : gEvents) order.push_back(e.socket == INVALID_SOCKET ? e.event : WORD(0));
    ASSERT_GE(order.size(), 9u);
    EXPECT_EQ(order.front(), kKeyNoted + VK_DOWN) << "the key waited behind the notices";
    const auto own = std::find(order.begin(), order.end(), WORD(7));
    const auto up = std::find(order.begin(), order.end(), WORD(kKeyNoted + VK_UP));
    EXPECT_LT(own, up) << "the second key passed the program's own message";
    // Counting up to the second key shows that it stayed behind the notices too, since it could
    // not pass the program's message queued after them.
    EXPECT_EQ(std::count(order.begin(), up, WORD(0)), 6) << "the notices before the program's message come first";
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockAsyncTest, ConnectReportsConnectThenWrite) {
    USHORT port = 0;
    SOCKET listener = Listen(port);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, hwnd_, kSocketMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    // Asking for events made the socket non-blocking, so the connect returns at once and its
    // result comes later as FD_CONNECT.
    EXPECT_EQ(ConnectTo(s, port), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(WaitFor(s, FD_WRITE));
    ASSERT_GE(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].event, FD_CONNECT);
    EXPECT_EQ(gEvents[0].error, 0);
    EXPECT_EQ(gEvents[1].event, FD_WRITE);

    // Sends that do not block bring no further FD_WRITE.
    SendAll(s, "request");
    vxtest::PumpFor(100);
    EXPECT_EQ(Count(s, FD_WRITE), 1);
    closesocket(s);
    closesocket(listener);
}

TEST_F(WinsockAsyncTest, FailedConnectReportsItsErrorAndNoClose) {
    SOCKET bound = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, hwnd_, kSocketMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    // The return value is ignored because the outcome is judged by the message, whose error half
    // carries the reason.
    ConnectTo(s, LocalPort(bound));
    ASSERT_TRUE(WaitFor(s, FD_CONNECT));
    EXPECT_EQ(gEvents[0].error, WSAECONNREFUSED);
    vxtest::PumpFor(100);
    // One event in all: a failed connect is followed neither by FD_WRITE nor by FD_CLOSE.
    EXPECT_EQ(gEvents.size(), 1u);
    closesocket(s);
    closesocket(bound);
}

TEST_F(WinsockAsyncTest, WriteComesAgainAfterAWouldBlockOnceWritable) {
    USHORT port = 0;
    SOCKET listener = Listen(port);
    int small = 4096;
    // Small buffers at both ends make the sender run full quickly. The receive size is set on the
    // listener before the connect, so that the accepted socket takes it over.
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&small), sizeof small);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&small), sizeof small);
    ASSERT_EQ(ConnectTo(s, port), 0);
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_EQ(Select(s), 0);
    ASSERT_TRUE(WaitFor(s, FD_WRITE));

    std::string chunk(8192, 'q');
    long long sent = 0;
    int result = 0;
    // The limit of 10000 chunks, about 82 million bytes, ends the loop if sending never blocks. A
    // send may take part of a chunk, so the amount it returned is added up.
    for (int i = 0; i < 10000; ++i) {
        result = send(s, chunk.data(), int(chunk.size()), 0);
        if (result == SOCKET_ERROR) break;
        sent += result;
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    std::vector<char> buf(65536);
    long long got = 0;
    // Reads exactly as much as was sent. The server end is blocking, so one more recv after that
    // would wait without end.
    while (got < sent) {
        int n = recv(server, buf.data(), int(buf.size()), 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    // The second FD_WRITE needs both steps above: a send that failed with WSAEWOULDBLOCK and then
    // room made by the reader.
    EXPECT_TRUE(WaitFor(s, FD_WRITE, 2));
    closesocket(s);
    closesocket(server);
    closesocket(listener);
}

TEST_F(WinsockAsyncTest, CloseComesAfterTheRemainingDataIsRead) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    SendAll(p.server, "tail");
    closesocket(p.server);
    ASSERT_TRUE(WaitFor(p.client, FD_READ));
    vxtest::PumpFor(100);
    // The peer has already closed, but 4 bytes are still unread, and they hold the close notice
    // back until the recv below takes them.
    EXPECT_EQ(Count(p.client, FD_CLOSE), 0);

    char buf[16];
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 4);
    ASSERT_TRUE(WaitFor(p.client, FD_CLOSE));
    EXPECT_EQ(gEvents.back().error, 0);
    EXPECT_EQ(recv(p.client, buf, sizeof buf, 0), 0);
    vxtest::PumpFor(50);
    // Another recv after the close, returning 0, must not bring a second notice.
    EXPECT_EQ(Count(p.client, FD_CLOSE), 1);
    closesocket(p.client);
}

TEST_F(WinsockAsyncTest, AcceptIsReenabledByAcceptAndAcceptedSocketsInheritEvents) {
    USHORT port = 0;
    SOCKET listener = Listen(port);
    // On the listener itself FD_ACCEPT is what matters. The other bits are there for the accepted
    // sockets to take over.
    ASSERT_EQ(WSAAsyncSelect(listener, hwnd_, kSocketMessage, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    SOCKET a = socket(AF_INET, SOCK_STREAM, 0);
    SOCKET b = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(ConnectTo(a, port), 0);
    ASSERT_TRUE(WaitFor(listener, FD_ACCEPT));
    // A second connection joins the queue without a notice of its own. FD_ACCEPT comes again once
    // accept has been called and finds another one waiting.
    ASSERT_EQ(ConnectTo(b, port), 0);
    vxtest::PumpFor(100);
    EXPECT_EQ(Count(listener, FD_ACCEPT), 1);

    SOCKET first = accept(listener, nullptr, nullptr);
    ASSERT_NE(first, INVALID_SOCKET);
    ASSERT_TRUE(WaitFor(listener, FD_ACCEPT, 2));  // one more is waiting
    ASSERT_TRUE(WaitFor(first, FD_WRITE));         // the accepted socket reports as the listener asked
    SendAll(a, "hi");
    ASSERT_TRUE(WaitFor(first, FD_READ));

    SOCKET second = accept(listener, nullptr, nullptr);
    ASSERT_NE(second, INVALID_SOCKET);
    vxtest::PumpFor(100);
    // The second accept emptied the queue, so it brings no third notice.
    EXPECT_EQ(Count(listener, FD_ACCEPT), 2);
    for (SOCKET s : {a, b, first, second, listener}) closesocket(s);
}

TEST_F(WinsockAsyncTest, EventsStopWithTheSocket) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    ASSERT_TRUE(WaitFor(p.client, FD_WRITE));
    closesocket(p.client);
    // Cleared after the close, so anything found later was delivered after the socket had gone.
    gEvents.clear();
    SendAll(p.server, "late");
    vxtest::PumpFor(100);
    EXPECT_TRUE(gEvents.empty());
    closesocket(p.server);
}

TEST_F(WinsockTest, InjectedSocketFaultsFailSendRecvAndConnect) {
    Pair p = Connected();
    char buf[4];
    {
        vxtest::ScopedFault fault(VxFault::SocketCall, 1);
        EXPECT_EQ(send(p.client, "x", 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    }
    {
        // The number picks which call fails. With 2, the send passes as the first and the recv
        // fails as the second; the next recv succeeds and still finds the byte, so the injected
        // failure took no data.
        vxtest::ScopedFault fault(VxFault::SocketCall, 2);
        SendAll(p.client, "x");
        EXPECT_EQ(recv(p.server, buf, 1, 0), SOCKET_ERROR);
        EXPECT_EQ(recv(p.server, buf, 1, 0), 1);
    }
    {
        USHORT port = 0;
        SOCKET listener = Listen(port);
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        // Armed after the listener and the socket exist, so that it strikes the connect. The error
        // fits the call: refused for a connect, reset for the send above.
        vxtest::ScopedFault fault(VxFault::SocketCall, 1);
        EXPECT_EQ(ConnectTo(s, port), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
        closesocket(s);
        closesocket(listener);
    }
    closesocket(p.client);
    closesocket(p.server);
}

// ---- the poll thread reading ahead for an FD_READ reader ----

TEST_F(WinsockAsyncTest, ABurstLargerThanWhatIsReadAheadArrivesWholeAndInOrder) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    std::string sent(1 << 20, '\0');
    // The pattern repeats after 251 bytes, which divides no power of two, so a lost or swapped
    // block of such a size changes the contents.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = char(i * 7 % 251);
    // Sends of odd sizes from a thread of its own: the sender blocks while the reader's socket is full.
    std::thread sender([&] {
        for (size_t at = 0; at < sent.size();) {
            // Sizes run from 1000 to 4776 bytes, starting with 1000, 2000 and 4000, and the last
            // is cut to what remains.
            const int n = int(std::min<size_t>(sent.size() - at, 1000 + at % 3777));
            ASSERT_EQ(send(p.server, sent.data() + at, n, 0), n);
            at += size_t(n);
        }
    });
    // One recv per FD_READ, as a Winsock reader does, with a buffer that splits the sends.
    std::string got;
    char buf[4093];
    // Waits for the FD_READ numbered reads before making that same recv. This holds as long as
    // each recv that leaves data, and each arrival after an empty buffer, brings exactly one more
    // notice.
    for (int reads = 1; got.size() < sent.size(); ++reads) {
        ASSERT_TRUE(WaitFor(p.client, FD_READ, reads)) << "stalled after " << got.size() << " bytes";
        const int n = recv(p.client, buf, sizeof buf, 0);
        ASSERT_GT(n, 0) << WSAGetLastError();
        got.append(buf, size_t(n));
    }
    sender.join();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of a megabyte each.
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(Pending(p.client), 0u);
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockAsyncTest, SelectSeesBytesAlreadyReadAhead) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    SendAll(p.server, "ready");
    ASSERT_TRUE(WaitFor(p.client, FD_READ));
    // The bytes may already have been taken off the system's socket by now. FIONREAD, select, a
    // peek and recv must all still behave as if they were waiting there.
    EXPECT_EQ(Pending(p.client), 5u);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(p.client, &readable);
    timeval limit{10, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &limit), 1);
    char buf[16];
    // MSG_PEEK copies without consuming, so the ordinary recv after it returns the same 5 bytes.
    ASSERT_EQ(recv(p.client, buf, sizeof buf, MSG_PEEK), 5);
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "ready");
    EXPECT_EQ(recv(p.client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockAsyncTest, AResetAfterDataGivesTheDataThenTheCloseWithItsError) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    SendAll(p.client, "x");
    SendAll(p.server, "abc");
    ASSERT_TRUE(WaitFor(p.client, FD_READ));
    closesocket(p.server);  // unread data: the peer resets
    char buf[16];
    // The reset does not discard data that had already been announced: these 3 bytes come first,
    // and the error follows with FD_CLOSE and with the next recv.
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    ASSERT_TRUE(WaitFor(p.client, FD_CLOSE));
    EXPECT_EQ(gEvents.back().error, WSAECONNRESET);
    EXPECT_EQ(recv(p.client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(p.client);
}

// ---- a feed's socket watched by the loop of its window's thread ----

namespace {

// A feed's reader as a window has one: one buffer's worth per FD_READ, and the close noted with what was read by then.
struct FeedReader {
    SOCKET socket = INVALID_SOCKET;
    std::string got;
    int closes = 0;
    // Equals the full length sent if the close was delivered last. A smaller value means that it
    // overtook data.
    size_t readAtClose = 0;
    int readsAfterClose = 0;
};
// A window procedure runs on the thread that owns the window, so each thread finds its own reader
// here, or null outside a feed, which sends the message to default handling.
thread_local FeedReader* tFeed = nullptr;

LRESULT FeedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kSocketMessage || !tFeed || static_cast<SOCKET>(wParam) != tFeed->socket)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (WSAGETSELECTEVENT(lParam) == FD_READ) {
        // Adds the number of closes so far: nothing before the first FD_CLOSE, then at least 1 for
        // each later FD_READ.
        tFeed->readsAfterClose += tFeed->closes;
        char buf[4093];
        // One recv per notice, so anything beyond 4093 bytes depends on another FD_READ. A failed
        // or empty recv adds nothing and would show as missing bytes at the end.
        const int n = recv(tFeed->socket, buf, sizeof buf, 0);
        if (n > 0) tFeed->got.append(buf, size_t(n));
    } else if (WSAGETSELECTEVENT(lParam) == FD_CLOSE) {
        ++tFeed->closes;
        tFeed->readAtClose = tFeed->got.size();
    }
    return 0;
}

// The window belongs to the thread that calls this, so it must be called on the thread that will
// pump its messages, after the class has been registered.
HWND FeedWindow() {
    return CreateWindowExA(0, "VxTestFeedReader", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST_F(WinsockAsyncTest, AFeedIsReadWholeAndInOrderThenClosedOnTheGuiThreadAndOnAWorker) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FeedProc;
    wc.lpszClassName = "VxTestFeedReader";
    RegisterClassExA(&wc);
    std::string sent(1 << 20, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = char(i * 13 % 251);
    // The GUI thread's own loop watches its window's socket; a worker's is the poll thread's, and the GUI thread
    // runs no loop meanwhile, so a socket given to the wrong watcher stalls.
    for (bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "a worker's window" : "the GUI thread's window");
        Pair p = Connected();
        FeedReader reader;
        reader.socket = p.client;
        std::atomic<bool> selected{false};
        // Sets the reader, creates the window, selects, pumps and destroys all on whichever thread
        // runs it, because both the thread-local pointer and the window are tied to that thread.
        auto read = [&] {
            tFeed = &reader;
            HWND window = FeedWindow();
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(WSAAsyncSelect(p.client, window, kSocketMessage, FD_READ | FD_CLOSE), 0);
            selected = true;
            EXPECT_TRUE(vxtest::PumpUntil([&] { return reader.closes > 0; }, 60000)) << reader.got.size();
            DestroyWindow(window);
            tFeed = nullptr;
        };
        // Sends of odd sizes, then the peer's close right behind the last of them.
        auto feed = [&] {
            // Holds the sender back until the socket has been given to the window, so the whole
            // feed arrives under WSAAsyncSelect.
            ASSERT_TRUE(vxtest::WaitFor([&] { return selected.load(); }));
            for (size_t at = 0; at < sent.size();) {
                const int n = int(std::min<size_t>(sent.size() - at, 700 + at % 2999));
                ASSERT_EQ(send(p.server, sent.data() + at, n, 0), n);
                at += size_t(n);
            }
            closesocket(p.server);
        };
        std::thread sender(feed);
        if (onWorker) {
            std::thread worker(read);
            // Joining at once keeps this thread out of any message loop while the worker reads.
            worker.join();
        } else {
            read();
        }
        sender.join();
        EXPECT_TRUE(reader.got == sent) << reader.got.size() << " of " << sent.size();
        EXPECT_EQ(reader.readAtClose, sent.size());
        EXPECT_EQ(reader.closes, 1);
        EXPECT_EQ(reader.readsAfterClose, 0);
        closesocket(p.client);
    }
}

TEST_F(WinsockAsyncTest, AReadQueuesBehindWhatWasPostedBeforeItsBytesCame) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    ASSERT_TRUE(WaitFor(p.client, FD_WRITE));
    // The first FD_WRITE has been taken by now, so the list starts empty and the three entries
    // expected below are exact.
    gEvents.clear();
    // The program's own messages, from this thread and from another, are queued before the bytes are sent.
    ASSERT_TRUE(PostMessageA(hwnd_, kOwnMessage, 1, 0));
    // The join fixes the order: message 2 is queued after message 1 and before the bytes are sent.
    std::thread([&] { EXPECT_TRUE(PostMessageA(hwnd_, kOwnMessage, 2, 0)); }).join();
    SendAll(p.server, "record");
    ASSERT_TRUE(vxtest::WaitFor([&] { return Pending(p.client) == 6; }));
    // A look at the queue runs the loop without dispatching what waits in it: a read the loop delivered itself,
    // rather than queued, would overtake the two messages here.
    MSG look;
    PeekMessageA(&look, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_TRUE(WaitFor(p.client, FD_READ));
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].socket, INVALID_SOCKET);
    EXPECT_EQ(gEvents[0].event, 1);
    EXPECT_EQ(gEvents[1].socket, INVALID_SOCKET);
    EXPECT_EQ(gEvents[1].event, 2);
    EXPECT_EQ(gEvents[2].socket, p.client);
    EXPECT_EQ(gEvents[2].event, FD_READ);
    char buf[16];
    ASSERT_EQ(recv(p.client, buf, sizeof buf, 0), 6);
    EXPECT_EQ(std::string(buf, 6), "record");
    closesocket(p.client);
    closesocket(p.server);
}

TEST_F(WinsockAsyncTest, ASocketClosedByAnotherThreadWhileTheLoopWatchesItFallsSilent) {
    Pair p = Connected();
    ASSERT_EQ(Select(p.client), 0);
    // Records keep coming while a worker closes the socket and this thread's loop reads them.
    std::atomic<bool> feeding{true};
    std::thread feed([&] {
        // Ends when told to, on a failed send or after 100000 records, so it cannot run on if the
        // close goes wrong.
        for (int i = 0; feeding && i < 100000; ++i)
            if (send(p.server, "tick", 4, 0) != 4) break;  // the closed end resets the connection
    });
    int reads = 0;
    auto readOne = [&] {
        char buf[64];
        if (recv(p.client, buf, sizeof buf, 0) > 0) ++reads;
    };
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        // More notices than successful reads means that one is still unanswered. Only then is recv
        // called, which keeps the notices coming.
        if (Count(p.client, FD_READ) > reads) readOne();
        return reads >= 3;
    }));
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        EXPECT_EQ(closesocket(p.client), 0);
        closed = true;
    });
    // Keeps reading while the other thread closes, so that the close meets a loop in active use.
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        if (Count(p.client, FD_READ) > reads) readOne();
        return closed.load();
    }));
    closer.join();
    feeding = false;
    // The sender must have ended before p.server is closed at the end of the test, because it uses
    // that handle.
    feed.join();
    // Notices queued before the close may still be waiting. They are let through first, so that
    // the mark taken next separates them from anything that comes later.
    ASSERT_TRUE(vxtest::Drain(hwnd_));
    const size_t afterClose = gEvents.size();
    char buf[8];
    EXPECT_EQ(recv(p.client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    // A socket made next, likely on the same descriptor, reports under its own id alone.
    Pair next = Connected();
    ASSERT_EQ(Select(next.client), 0);
    SendAll(next.server, "fresh");
    ASSERT_TRUE(WaitFor(next.client, FD_READ));
    // Starts at the mark: from there on no entry may carry the closed id, even though a new socket
    // is now reporting.
    for (size_t i = afterClose; i < gEvents.size(); ++i) EXPECT_NE(gEvents[i].socket, p.client);
    ASSERT_EQ(recv(next.client, buf, sizeof buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "fresh");
    closesocket(next.client);
    closesocket(next.server);
    closesocket(p.server);
}
