// Connection paths: direct, through real SOCKS5, SOCKS4 and HTTP proxies started on 127.0.0.1, and through a
// scripted fake proxy or relay for the refusals; each open path reaches the quote simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/user_path.h"
#include "net/base64.h"
#include "net/esock_wnd.h"
#include "net/lcompress_lite.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"

namespace {

using peers::FakeProxy;
using quotesim::Channel;

// Builds the string byte by byte, which keeps zero bytes that a C string would end at: Bytes({5,
// 0}) has length 2.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Puts the high byte first, the order in which SOCKS sends ports: 13792 (0x35E0) becomes 35 E0.
std::string PortBytes(uint16_t port) {
    return Bytes({port >> 8, port & 0xFF});
}

// Each test writes its path settings to the ini files first and then connects a fresh client. An
// open path is proved by traffic through ExpectReachesSimulator where the simulator is the target;
// a refused one goes through ExpectFailure.
class ConnectPathTest : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
    }
    void TearDown() override { ESockWnd::DeleteShared(); }

    // Kind 1 is SOCKS5, 2 is SOCKS4, and 3 is HTTP CONNECT. All six keys are written on every
    // call, so a call with the defaults also clears the credentials that an earlier call in the
    // same test left behind.
    void SetProxy(int kind, uint16_t port, bool cert = false, const char* user = "", const char* password = "") {
        std::string ini = std::string(UserPath) + "Server.ini";
        WritePrivateProfileStringA("ProxyServer", "UseProxy", std::to_string(kind).c_str(), ini.c_str());
        WritePrivateProfileStringA("ProxyServer", "Address", "127.0.0.1", ini.c_str());
        WritePrivateProfileStringA("ProxyServer", "Port", std::to_string(port).c_str(), ini.c_str());
        WritePrivateProfileStringA("ProxyServer", "CertUser", cert ? "1" : "0", ini.c_str());
        WritePrivateProfileStringA("ProxyServer", "UserName", user, ini.c_str());
        WritePrivateProfileStringA("ProxyServer", "Password", password, ini.c_str());
    }

    // The settings are split over two files: the switch goes to Server.ini under UserPath, the
    // address and port to server.ini in the working directory. Both are needed for the relay to be
    // used.
    void SetRelay(const char* host, uint16_t port) {
        std::string ini = std::string(UserPath) + "Server.ini";
        WritePrivateProfileStringA("ProxyServer", "DivezEva", "1", ini.c_str());
        WritePrivateProfileStringA("Server", "GC", host, ".\\server.ini");
        WritePrivateProfileStringA("Server", "GCPort", std::to_string(port).c_str(), ".\\server.ini");
    }

    // Uses EXPECT_TRUE because a fatal ASSERT returns without a value and would not compile in a
    // method that returns int.
    int Connect(TNormalClnt& client, const char* host, uint16_t port) {
        EXPECT_TRUE(client.Create());
        return client.ConnectVia(host, port);
    }
    int ConnectToSim(TNormalClnt& client) { return Connect(client, "127.0.0.1", sim_.Port(Channel::Info)); }

    // A heartbeat goes to the simulator and a compressed reply comes back whole.
    void ExpectReachesSimulator(TNormalClnt& client) {
        // Counting from the present number lets a test call this more than once against the same
        // simulator, as the loop over HTTP kinds does.
        size_t before = sim_.Requests(Channel::Info).size();
        // The frame is sent as raw bytes, so the simulator's reading of its type as 1 shows that
        // it crossed the path unchanged.
        const char heartbeat[10] = {'&', 1, 1, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(client.Send(heartbeat, 10, 0), 10);
        ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, before + 1, vxtest::kWaitLimitMs));
        EXPECT_EQ(sim_.Requests(Channel::Info).back().fields.type, 1);
        std::string data;
        // The text is 19 characters long, so the reply holds 5700 bytes before compression, and
        // its repetition makes it shrink well.
        for (int i = 0; i < 300; ++i) data += "IF2601 3850.2 1200;";
        ASSERT_TRUE(sim_.SendReply(Channel::Info, 12, data, true));
        char frame[kReceiveBufferSize];
        ASSERT_TRUE(ReceiveExactly(client, frame, kFrameHeaderSize));
        FrameHeader header = ReadFrameHeader(frame);
        ASSERT_TRUE(FrameHeaderAccepted(header, false));
        ASSERT_TRUE(header.flags & kFrameCompressed);
        // The body overwrites the header bytes in the same buffer, which is fine only because the
        // header has already been read into its own structure.
        ASSERT_TRUE(ReceiveExactly(client, frame, header.bodyLength));
        auto decoder = std::make_unique<LCompressLite>();
        std::vector<char> out(kDecompressBufferSize);
        int length = 0;
        ASSERT_EQ(decoder->Decode(frame, header.bodyLength, out.data(), kDecompressBufferSize, &length), 0);
        // The decoded length bounds the comparison, so the output needs no terminating zero.
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(length)), data);
    }

    // A stream may deliver fewer bytes than asked for, so the loop asks for the remainder until
    // all have come. It never asks for more than that, which leaves the following bytes for the
    // next read. A closed stream (0) or an error (negative) ends it with false.
    static bool ReceiveExactly(ESock& s, char* buffer, int want) {
        for (int got = 0; got < want;) {
            int n = s.Receive(buffer + got, want - got, 0);
            if (n < 1) return false;
            got += n;
        }
        return true;
    }

    // Callers pass the connection attempt itself as the result argument. It is evaluated before
    // the body runs, so the error text and socket read here are those left by that attempt. A
    // failed path must also leave no open socket.
    static void ExpectFailure(TNormalClnt& client, int result, int expected, const char* text) {
        EXPECT_EQ(result, expected);
        EXPECT_STREQ(client.ErrorText(), text);
        EXPECT_EQ(client.GetSocket(), INVALID_SOCKET);
    }

    // Must stay above userPath_, whose initializer calls tree_.User(): members are built in the
    // order of declaration.
    vxtest::RuntimeTree tree_;
    quotesim::QuoteSim sim_;
    nettest::ScopedUserPath userPath_{tree_.User()};  // last: set before the test, restored first
};

// Has to be a macro because GTEST_SKIP returns from the function it stands in, which must be the
// test itself. It declares why before it expands the call that fills it, so it can be used once
// per scope.
#define START_PEER(peer, call) \
    std::string why;           \
    auto peer = call;          \
    if (!peer) GTEST_SKIP() << "proxy cannot run: " << why;

}  // namespace

TEST(Base64Encode, PadsAndBreaksLinesAfterSeventyTwoCharacters) {
    struct Case {
        const char* text;
        const char* base64;
    };
    // The lengths cover each kind of padding: 3 and 9 bytes need none, 8 bytes leave one '=' and
    // 10 bytes leave two.
    for (auto c : std::vector<Case>{{"", ""},
                                    {"u:p", "dTpw"},
                                    {"user:pass", "dXNlcjpwYXNz"},
                                    {"user:pas", "dXNlcjpwYXM="},
                                    {"user:passw", "dXNlcjpwYXNzdw=="}}) {
        char out[64];
        EXPECT_EQ(Base64Encode(c.text, out, sizeof out), static_cast<int>(strlen(c.base64)));
        EXPECT_STREQ(out, c.base64) << c.text;
    }
    std::string text(60, 'M');  // 20 groups: a line of 72 characters, then the rest
    char out[128];
    // Sixty bytes give 80 characters, and the line break adds two. The buffer of 82 tried below
    // has no room left for the terminating zero, so the call fails with -1 and leaves an empty
    // string.
    ASSERT_EQ(Base64Encode(text.c_str(), out, sizeof out), 82);
    std::string encoded = out;
    EXPECT_EQ(encoded.find("\r\n"), 72u);
    EXPECT_EQ(encoded.substr(0, 4), "TU1N");
    EXPECT_EQ(Base64Encode(text.c_str(), out, 82), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(ConnectPathTest, DirectPathReachesTheServer) {
    TNormalClnt client;
    EXPECT_EQ(ConnectToSim(client), kPathOpen);
    ExpectReachesSimulator(client);
}

// With no proxy involved, a closed port on the server's side gives the same code that a proxy's
// failed onward connection gives in the tests below.
TEST_F(ConnectPathTest, DirectFailureClosesTheSocket) {
    TNormalClnt client;
    EXPECT_EQ(Connect(client, "127.0.0.1", peers::UnusedPort()), kServerUnreachable);
    EXPECT_EQ(client.GetSocket(), INVALID_SOCKET);
}

// The simulator is up, so the proxy is the only leg that can fail. The code and text must be the
// same for every proxy kind, as no protocol exchange has begun.
TEST_F(ConnectPathTest, UnreachableProxy) {
    for (int kind : {1, 2, 3}) {
        SetProxy(kind, peers::UnusedPort());
        TNormalClnt client;
        ExpectFailure(client, ConnectToSim(client), kProxyUnreachable, "无法连接代理服务器。");
    }
}

TEST_F(ConnectPathTest, Socks5WithoutAuthentication) {
    START_PEER(proxy, peers::StartMicrosocks("", "", why));
    SetProxy(1, proxy->Port());
    TNormalClnt client;
    ASSERT_EQ(ConnectToSim(client), kPathOpen) << client.ErrorText();
    ExpectReachesSimulator(client);
    // The proxy's onward connection to a closed port fails.
    TNormalClnt refused;
    ExpectFailure(refused, Connect(refused, "127.0.0.1", peers::UnusedPort()), kServerUnreachable,
                  "通过代理连接服务器失败。");
}

// One running proxy serves three clients, and only the ini settings change between them. A wrong
// password and a missing one end in the same code and text.
TEST_F(ConnectPathTest, Socks5WithUserNameAndPassword) {
    START_PEER(proxy, peers::StartMicrosocks("trader", "s3cret", why));
    SetProxy(1, proxy->Port(), true, "trader", "s3cret");
    TNormalClnt client;
    ASSERT_EQ(ConnectToSim(client), kPathOpen) << client.ErrorText();
    ExpectReachesSimulator(client);

    SetProxy(1, proxy->Port(), true, "trader", "wrong");
    TNormalClnt wrong;
    ExpectFailure(wrong, ConnectToSim(wrong), kProxyRefused, "代理服务器认证失败。");
    // Offering no authentication to a proxy that demands it: the proxy accepts no method.
    SetProxy(1, proxy->Port());
    TNormalClnt none;
    ExpectFailure(none, ConnectToSim(none), kProxyRefused, "代理服务器认证失败。");
}

// The target is a dotted address because this kind refuses host names, as Socks4TakesOnlyAddresses
// checks.
TEST_F(ConnectPathTest, Socks4ThroughDante) {
    START_PEER(proxy, peers::StartDanted(why));
    SetProxy(2, proxy->Port());
    TNormalClnt client;
    ASSERT_EQ(ConnectToSim(client), kPathOpen) << client.ErrorText();
    ExpectReachesSimulator(client);
}

TEST_F(ConnectPathTest, HttpConnectWithoutAuthentication) {
    START_PEER(proxy, peers::StartTinyproxy(sim_.Port(Channel::Info), "", "", why));
    // Any kind other than 0, 1 and 2 is HTTP CONNECT.
    for (int kind : {3, 9}) {
        SetProxy(kind, proxy->Port());
        TNormalClnt client;
        ASSERT_EQ(ConnectToSim(client), kPathOpen) << client.ErrorText();
        ExpectReachesSimulator(client);
    }
}

TEST_F(ConnectPathTest, HttpConnectWithBasicAuthentication) {
    START_PEER(proxy, peers::StartTinyproxy(sim_.Port(Channel::Info), "trader", "s3cret", why));
    SetProxy(3, proxy->Port(), true, "trader", "s3cret");
    TNormalClnt client;
    ASSERT_EQ(ConnectToSim(client), kPathOpen) << client.ErrorText();
    ExpectReachesSimulator(client);

    // With no credentials configured, the proxy's demand is reported as authentication being
    // required. The same 407 after credentials were sent is reported as failed authentication
    // instead.
    SetProxy(3, proxy->Port());
    TNormalClnt none;
    ExpectFailure(none, ConnectToSim(none), kProxyRefused, "代理服务器需要身份验证。");
    // tinyproxy answers wrong credentials with 401, which is no 407 and no 200.
    SetProxy(3, proxy->Port(), true, "trader", "wrong");
    TNormalClnt wrong;
    ExpectFailure(wrong, ConnectToSim(wrong), kServerUnreachable, "通过代理连接服务器失败。");
}

TEST_F(ConnectPathTest, Socks5OffersOneMethodAndNamesTheHost) {
    // No authentication offered, but the proxy insists on it.
    {
        // The fake picks method 2, user name and password, although the client offered only method
        // 0. The three bytes received show that the client stops there and sends no credentials.
        FakeProxy fake({FakeProxy::Read(3), FakeProxy::Write(Bytes({5, 2}))});
        SetProxy(1, fake.Port());
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "127.0.0.1", 13792), kProxyRefused, "代理服务器需要身份验证。");
        EXPECT_EQ(fake.Received(), Bytes({5, 1, 0}));
    }
    // A host name goes as type 3 with its length; the reply's whole bound address is taken.
    {
        // After version 5, command 1 and a reserved zero come address type 3 and the length 11 of
        // "quotes.test". With the name and two port bytes the request has 18 bytes.
        std::string request = Bytes({5, 1, 0, 3, 11}) + "quotes.test" + PortBytes(13792);
        // The login message takes 15 bytes: a version byte, two length bytes, and six characters
        // each for the name and the password.
        FakeProxy fake({FakeProxy::Read(3), FakeProxy::Write(Bytes({5, 2})), FakeProxy::Read(3 + 6 + 6),
                        FakeProxy::Write(Bytes({1, 0})), FakeProxy::Read(static_cast<int>(request.size())),
                        FakeProxy::Write(Bytes({5, 0, 0, 3, 4}) + "host" + PortBytes(80) + "&")});
        SetProxy(1, fake.Port(), true, "trader", "s3cret");
        TNormalClnt client;
        EXPECT_EQ(Connect(client, "quotes.test", 13792), kPathOpen) << client.ErrorText();
        char next = 0;
        // The reply has 11 bytes: five up to the name length, four for "host" and two for the
        // port. A client that took the ten bytes of an IPv4 reply would read the last port byte,
        // 80, here instead of '&'.
        EXPECT_EQ(client.Receive(&next, 1, 0), 1);
        EXPECT_EQ(next, '&');
        client.Close();
        EXPECT_EQ(fake.Received(), Bytes({5, 1, 2}) + Bytes({1, 6}) + "trader" + Bytes({6}) + "s3cret" + request);
    }
}

TEST_F(ConnectPathTest, Socks5Refusals) {
    struct Case {
        std::vector<FakeProxy::Step> script;
        int result;
        const char* text;
    };
    // The first three proxies fail while the method is being agreed: a wrong version, 0xFF for no
    // acceptable method, and a closed stream. All count as a refusal by the proxy. The last
    // accepts the client and then reports that the connection failed, which counts as an
    // unreachable server. Its request has 10 bytes, as an IPv4 address takes four.
    std::vector<Case> cases{
        {{FakeProxy::Read(3), FakeProxy::Write(Bytes({4, 0}))}, kProxyRefused, "代理服务器认证失败。"},
        {{FakeProxy::Read(3), FakeProxy::Write(Bytes({5, 0xFF}))}, kProxyRefused, "代理服务器认证失败。"},
        {{FakeProxy::Read(3), FakeProxy::Close()}, kProxyRefused, "代理服务器认证失败。"},
        {{FakeProxy::Read(3), FakeProxy::Write(Bytes({5, 0})), FakeProxy::Read(10),
          FakeProxy::Write(Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}))},
         kServerUnreachable,
         "通过代理连接服务器失败。"},
    };
    for (auto& c : cases) {
        FakeProxy fake(c.script);
        SetProxy(1, fake.Port());
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "127.0.0.1", 13792), c.result, c.text);
    }
}

TEST_F(ConnectPathTest, Socks4TakesOnlyAddresses) {
    {
        // The fake waits for a byte that never comes: the empty record shows that the name is
        // turned down before anything is sent.
        FakeProxy fake({FakeProxy::Read(1)});
        SetProxy(2, fake.Port());
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "quotes.test", 13792), kServerUnreachable, "SOCKS4 代理不支持域名。");
        EXPECT_EQ(fake.Received(), "");
    }
    {
        // The request is version 4, command 1, two port bytes, four address bytes and a zero that
        // ends an empty user name, nine bytes in all. In the eight-byte reply, 0x5B in the second
        // place means rejected.
        FakeProxy fake({FakeProxy::Read(9), FakeProxy::Write(Bytes({0, 0x5B, 0, 0, 0, 0, 0, 0}))});
        SetProxy(2, fake.Port());
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "127.0.0.1", 13792), kServerUnreachable, "通过代理连接服务器失败。");
        EXPECT_EQ(fake.Received(), Bytes({4, 1}) + PortBytes(13792) + Bytes({127, 0, 0, 1, 0}));
    }
}

TEST_F(ConnectPathTest, HttpConnectRequestAndReplies) {
    {
        // The blank line that ends the headers arrives only with the second write, so the client
        // cannot take the first piece for the whole reply.
        FakeProxy fake({FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.1 200 Connection established\r\n"),
                        FakeProxy::Write("Proxy-agent: fake\r\n\r\n&")});
        SetProxy(3, fake.Port(), true, "user", "pass");
        TNormalClnt client;
        EXPECT_EQ(Connect(client, "quotes.test", 13792), kPathOpen) << client.ErrorText();
        client.Close();
        // The request is compared byte for byte: the host name goes to the proxy unresolved, and
        // the credentials are "user:pass" in the encoding checked by the Base64 test.
        EXPECT_EQ(fake.Received(),
                  "CONNECT quotes.test:13792 HTTP/1.0\r\nProxy-Authorization:Basic dXNlcjpwYXNz\r\n\r\n");
    }
    struct Case {
        std::string reply;
        bool cert;
        int result;
        const char* text;
    };
    // The two 407 rows differ in whether credentials were sent, which decides between the texts
    // for required and failed authentication. The first also shows that a lower-case status line
    // is understood. The last reply breaks off inside the status code, so it counts as no answer
    // from the proxy rather than as a refusal.
    for (auto& c : std::vector<Case>{
             {"http/1.1 407 proxy authentication required\r\n\r\n", false, kProxyRefused, "代理服务器需要身份验证。"},
             {"HTTP/1.0 407 Unauthorized\r\n\r\n", true, kProxyRefused, "代理服务器认证失败。"},
             {"HTTP/1.1 502 Bad Gateway\r\n\r\n", false, kServerUnreachable, "通过代理连接服务器失败。"},
             {"HTTP/1.0 20", false, kProxyUnreachable, "无法连接代理服务器。"}}) {
        // Closing after the reply gives the cut-off row an end; otherwise the client would be left
        // waiting for the rest of the headers.
        FakeProxy fake({FakeProxy::ReadHeaders(), FakeProxy::Write(c.reply), FakeProxy::Close()});
        SetProxy(3, fake.Port(), c.cert, "user", "pass");
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "127.0.0.1", 13792), c.result, c.text);
    }
}

TEST_F(ConnectPathTest, RelayTunnel) {
    // The relay is asked for this fixed target, whatever host and port the caller passes to
    // ConnectVia.
    const std::string request = "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Vexa/1.0\r\n\r\n";
    {
        // The '&' follows the blank line in the same write, so the client must stop reading
        // exactly at the end of the headers to leave it for the next Receive.
        FakeProxy relay({FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n\r\n&")});
        SetRelay("127.0.0.1", relay.Port());
        TNormalClnt client;
        // The relay stands in for the server given by the caller.
        EXPECT_EQ(Connect(client, "10.255.255.1", 13792), kPathOpen) << client.ErrorText();
        char next = 0;
        EXPECT_EQ(client.Receive(&next, 1, 0), 1);
        EXPECT_EQ(next, '&');
        client.Close();
        EXPECT_EQ(relay.Received(), request);
    }
    struct Case {
        std::vector<FakeProxy::Step> script;
        int result;
        const char* text;
    };
    // The relay is held to a stricter reply than an HTTP proxy: a 200 under HTTP/1.1 is refused
    // here, though HttpConnectRequestAndReplies accepts it. Headers without a status line are
    // refused too, while a stream closed before the blank line counts as a failure to receive.
    for (auto& c :
         std::vector<Case>{{{FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.1 200 OK\r\n\r\n")},
                            kProxyRefused,
                            "认证失败，无法通过绿色通道中转。"},
                           {{FakeProxy::ReadHeaders(), FakeProxy::Write("\r\n\r\n")},
                            kProxyRefused,
                            "认证失败，无法通过绿色通道中转。"},
                           {{FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n"), FakeProxy::Close()},
                            kServerUnreachable,
                            "接收数据失败，无法通过绿色通道中转。"}}) {
        FakeProxy relay(c.script);
        SetRelay("127.0.0.1", relay.Port());
        TNormalClnt client;
        ExpectFailure(client, Connect(client, "127.0.0.1", 13792), c.result, c.text);
    }
    // Without a relay address the direct path is taken.
    SetRelay("", 443);
    // The switch written by SetRelay is still on at this point, so the empty host alone sends the
    // client down the direct path.
    TNormalClnt client;
    EXPECT_EQ(ConnectToSim(client), kPathOpen);
    ExpectReachesSimulator(client);
}
