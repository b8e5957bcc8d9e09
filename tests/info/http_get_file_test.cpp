// The HTTP file fetch against a scripted peer (exact request bytes, every reply shape) and against nginx, directly
// and through tinyproxy; the web news list check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "info/http_get_file.h"
#include "tests/shared/web_fixture.h"

namespace {

using peers::FakeProxy;
using namespace webtest;

constexpr const char* kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

class HttpFetch : public testing::Test {
  protected:
    std::string Destination() const { return web_.UserFile("got.ini"); }
    WebTree web_;
};

TEST_F(HttpFetch, RequestBytesDirectAndThroughTheProxy) {
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
    {
        FakeProxy server({FakeProxy::ReadHeaders(), FakeProxy::Write(reply), FakeProxy::Read(1)});
        SetHttpServerPortForTests(server.Port());
        EXPECT_EQ(HttpGetFile("127.0.0.1", "webnews.html", Destination().c_str(), 10000, false), 1);
        EXPECT_EQ(server.Received(), std::string("GET /webnews.html HTTP/1.0\r\n"
                                                 "Accept: */*\r\n"
                                                 "Accept-Language: zh-cn\r\n") +
                                         kUserAgent + "Host: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
    }
    {
        // The proxy names the site on port 80 as the system writes it.
        SetHttpServerPortForTests(0);
        FakeProxy proxy({FakeProxy::ReadHeaders(), FakeProxy::Write(reply), FakeProxy::Read(1)});
        UseProxy(proxy.Port());
        EXPECT_EQ(HttpGetFile("news.example.com", "a/b?x=1", Destination().c_str(), 10000, false), 1);
        EXPECT_EQ(proxy.Received(), std::string("GET http://news.example.com/a/b?x=1 HTTP/1.0\r\n"
                                                "Host: news.example.com\r\n") +
                                        kUserAgent +
                                        "Accept: */*\r\nAccept-Language: zh-cn\r\n"
                                        "Proxy-Connection: Keep-Alive\r\n\r\n");
    }
    EXPECT_EQ(ReadNative(Destination()), "ok");
}

// Each reply of the scripted peer ends in 0 or 1; the destination is replaced only by a whole body, and no other
// file is left in its folder.
TEST_F(HttpFetch, RepliesEndInZeroOrOneWithTheDestinationWhole) {
    struct Case {
        const char* name;
        std::string reply;
        bool closeAfter;  // else the peer keeps the connection open, as a kept-alive server does
        int result;
        std::string file;  // what the destination holds after
    };
    const std::string old = "old";
    const std::string big(5000, 'h');
    const std::vector<Case> cases = {
        {"whole body, kept alive", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", false, 1, "0123456789"},
        {"HTTP/1.1 and a header name in small letters", "HTTP/1.1 200 OK\r\ncontent-length:10\r\n\r\n0123456789", false,
         1, "0123456789"},
        {"bytes past the body", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA", false, 1, "abcd"},
        {"no Content-Length", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n0123456789", true, 0, old},
        {"Content-Length 0", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", true, 0, old},
        {"not 200", "HTTP/1.0 404 Not Found\r\nContent-Length: 10\r\n\r\n0123456789", true, 0, old},
        {"200 OK only in a later line", "HTTP/1.0 302 Found\r\nX-Note: 200 OK\r\nContent-Length: 2\r\n\r\nab", true, 0,
         old},
        {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nab", true, 0, old},
        {"length with letters", "HTTP/1.0 200 OK\r\nContent-Length: 2x\r\n\r\nab", true, 0, old},
        {"length past the cap", "HTTP/1.0 200 OK\r\nContent-Length: 16777217\r\n\r\nab", true, 0, old},
        {"two lengths that differ", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab", true, 0,
         old},
        {"closed within the body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234", true, 1, old},
        {"closed within the header", "HTTP/1.0 200 OK\r\nContent-Len", true, 0, old},
        {"closed at once", "", true, 0, old},
        {"header past 4095 bytes", "HTTP/1.0 200 OK\r\nX-Pad: " + big + "\r\nContent-Length: 2\r\n\r\nab", true, 0,
         old},
    };
    for (const Case& c : cases) {
        WriteNative(Destination(), old);
        std::vector<FakeProxy::Step> script{FakeProxy::ReadHeaders(), FakeProxy::Write(c.reply)};
        script.push_back(c.closeAfter ? FakeProxy::Close() : FakeProxy::Read(1));
        FakeProxy server(script);
        SetHttpServerPortForTests(server.Port());
        EXPECT_EQ(HttpGetFile("127.0.0.1", "f.txt", Destination().c_str(), 20000, false), c.result) << c.name;
        EXPECT_EQ(ReadNative(Destination()), c.file) << c.name;
        EXPECT_EQ(FolderNames(web_.Tree().User()), std::vector<std::string>{"got.ini"}) << c.name;
    }
}

TEST_F(HttpFetch, ARequestThatWouldBreakItsLinesIsNeverSent) {
    for (const char* path : {"a b", "a\r\nX-Evil: 1", "a\tb"})
        EXPECT_EQ(HttpGetFile("127.0.0.1", path, Destination().c_str(), 1000, false), 0) << path;
    EXPECT_EQ(HttpGetFile("bad host", "a", Destination().c_str(), 1000, false), 0);
}

// A listener whose accept queue is full never completes the connection: the fetch gives up at its time-out.
TEST_F(HttpFetch, AServerThatNeverAcceptsEndsTheFetchAtItsTimeOut) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::vector<int> fillers;
    // Connections nobody accepts fill the queue; the ones past it stay pending.
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        fillers.push_back(fd);
    }
    SetHttpServerPortForTests(ntohs(at.sin_port));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGetFile("127.0.0.1", "f", Destination().c_str(), 1500, false), 0);
    // Generous: the bound is the fetch's own 1.5 s, not the kernel's minutes of connection retries.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST_F(HttpFetch, AStopFromAnotherThreadEndsAFetchWaitingForItsReply) {
    // A server that reads the request and never answers.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::atomic<bool> requested{false};
    std::thread server([&] {
        int fd = accept(listener, nullptr, nullptr);
        std::string got;
        char c;
        while (fd >= 0 && got.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) got.push_back(c);
        requested = true;
        while (fd >= 0 && recv(fd, &c, 1, 0) == 1) {
        }
        if (fd >= 0) close(fd);
    });
    SetHttpServerPortForTests(ntohs(at.sin_port));
    HttpFetchStop stop;
    std::atomic<int> result{-1};
    std::thread fetch([&] { result = HttpGetFile("127.0.0.1", "f", Destination().c_str(), 60000, false, &stop); });
    ASSERT_TRUE(vxtest::PumpUntil([&] { return requested.load(); }));
    stop.Stop();
    // Bounded far below the fetch's own minute: the stop closed its socket.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return result.load() != -1; }));
    fetch.join();
    server.join();
    close(listener);
    EXPECT_EQ(result.load(), 0);
    // Every later fetch given the stopped object fails at once.
    EXPECT_EQ(HttpGetFile("127.0.0.1", "f", Destination().c_str(), 60000, false, &stop), 0);
}

class HttpFetchFromNginx : public HttpFetch {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    void SetUp() override {
        if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
        WebServer::Page("webnews.html", "[Group1]\r\ns1=127.0.0.1\r\n");
        SetHttpServerPortForTests(WebServer::Port());
    }
    // nginx logs a request once it has answered it; the wait is bounded.
    static std::vector<std::string> RequestsAfter(size_t count) {
        vxtest::PumpUntil([&] { return WebServer::Requests().size() >= count; });
        return WebServer::Requests();
    }
};

TEST_F(HttpFetchFromNginx, AListIsTakenDirectlyAndThroughTinyproxy) {
    const size_t before = WebServer::Requests().size();
    ASSERT_EQ(HttpGetFile("127.0.0.1", "webnews.html", Destination().c_str(), 10000, true), 1);
    EXPECT_EQ(ReadNative(Destination()), "[Group1]\r\ns1=127.0.0.1\r\n");
    EXPECT_EQ(RequestsAfter(before + 1).back(), "GET /webnews.html HTTP/1.0");

    std::string why;
    auto proxy = peers::StartTinyproxy(443, "", "", why);
    if (!proxy) GTEST_SKIP() << why;
    UseProxy(proxy->Port());
    WebServer::Page("webnews.html", "[Group1]\r\ns1=127.0.0.1\r\ns2=127.0.0.9\r\n");
    ASSERT_EQ(HttpGetFile("127.0.0.1", "webnews.html", Destination().c_str(), 10000, true), 1);
    EXPECT_EQ(ReadNative(Destination()), "[Group1]\r\ns1=127.0.0.1\r\ns2=127.0.0.9\r\n");
    EXPECT_EQ(RequestsAfter(before + 2).back(), "GET /webnews.html HTTP/1.0");
}

TEST_F(HttpFetchFromNginx, AHostWithAPortIsFetchedFromThatPort) {
    // The test port stands for 80 only when the host names none; the host's own port wins.
    SetHttpServerPortForTests(peers::UnusedPort());
    const std::string host = "127.0.0.1:" + std::to_string(WebServer::Port());
    WebServer::Page("webnews.html", "[Group1]\r\ns1=" + host + "\r\n");
    const size_t before = WebServer::Requests().size();
    ASSERT_EQ(HttpGetFile(host.c_str(), "webnews.html", Destination().c_str(), 10000, true), 1);
    EXPECT_EQ(ReadNative(Destination()), "[Group1]\r\ns1=" + host + "\r\n");
    EXPECT_EQ(RequestsAfter(before + 1).back(), "GET /webnews.html HTTP/1.0");
    // A port that is no port is never connected to.
    for (const char* bad : {"127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:80x", ":8088"})
        EXPECT_EQ(HttpGetFile(bad, "webnews.html", Destination().c_str(), 10000, false), 0) << bad;
    EXPECT_EQ(WebServer::Requests().size(), before + 1);
}

TEST_F(HttpFetchFromNginx, AMissingFileIsNoFetch) {
    WriteNative(Destination(), "old");
    EXPECT_EQ(HttpGetFile("127.0.0.1", "missing.html", Destination().c_str(), 10000, false), 0);
    EXPECT_EQ(ReadNative(Destination()), "old");
}

TEST(WebNewsList, ValidWhenEveryEntryIsAWholeAddressAndItNamesItsSender) {
    struct Case {
        const char* list;
        const char* host;
        bool valid;
    };
    for (Case c : std::vector<Case>{
             {"[Group1]\r\ns1=10.0.0.1\r\ns2=127.0.0.1\r\n", "127.0.0.1", true},
             {"[Group2]\r\ns1=127.0.0.1\r\n", "127.0.0.1", true},
             {"[Group1]\r\ns1=10.0.0.1\r\n[Group2]\r\ns1=127.0.0.1\r\n", "127.0.0.1", true},
             {"[Group1]\r\ns1=10.0.0.1\r\n", "127.0.0.1", false},               // not naming its sender
             {"[Group1]\r\ns1=1.2.3\r\ns2=127.0.0.1\r\n", "127.0.0.1", false},  // three parts
             {"[Group1]\r\ns1=127.0.0.1\r\ns2=news.example.com\r\n", "127.0.0.1", false},
             {"[Group1]\r\ns2=127.0.0.1\r\n", "127.0.0.1", false},  // the first key empty
             {"[Group1]\r\ns1=127.0.0.1\r\n[Group2]\r\ns1=\r\n", "127.0.0.1", false},
             {"[Other]\r\ns1=127.0.0.1\r\n", "127.0.0.1", false},  // no group
             {"[Group1]\r\ns1=127.0.0.1\r\n", "news.example.com", false},
             {"s1=1.1.1", "127.0.0.1", false},  // shorter than 10 bytes
             // A server on a port of its own is named with it, and only with it.
             {"[Group1]\r\ns1=127.0.0.1:8088\r\n", "127.0.0.1:8088", true},
             {"[Group1]\r\ns1=127.0.0.1:8088\r\n", "127.0.0.1", false},
             {"[Group1]\r\ns1=127.0.0.1\r\n", "127.0.0.1:8088", false},
             {"[Group1]\r\ns1=127.0.0.1:8089\r\n", "127.0.0.1:8088", false},
             {"[Group1]\r\ns1=127.0.0.1:0\r\ns2=127.0.0.1:8088\r\n", "127.0.0.1:8088", false},
             {"[Group1]\r\ns1=127.0.0.1:\r\ns2=127.0.0.1:8088\r\n", "127.0.0.1:8088", false},
         })
        EXPECT_EQ(ValidateWebNewsListText(c.list, c.host), c.valid) << c.list << " from " << c.host;
}

}  // namespace
