// The web news server search against nginx (and tinyproxy), with names through the resolver hook: which entries
// are tried in which order, which server becomes the news address, and where the list and the address are kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/chosen_settings.h"
#include "core/config_manager.h"
#include "info/web_news_thread.h"
#include "tests/shared/web_fixture.h"

namespace {

using namespace webtest;

class WebNewsSearch : public testing::Test {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    void SetUp() override {
        if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
        SetHttpServerPortForTests(WebServer::Port());
        WebServer::Page("webnews.html", kServedList);
        Servers(0, 1);
    }
    void TearDown() override { SetWebNewsStartPicker(nullptr); }

    void Servers(int lastIndex, int network) {
        web_.Tree().WriteFile("vexa/program/SERVER.INI", "[RIGHT]\r\nlastindex=" + std::to_string(lastIndex) +
                                                             "\r\nNetwork" + std::to_string(lastIndex) + "=" +
                                                             std::to_string(network) + "\r\n");
    }
    void ShippedList(const std::string& text) { web_.Tree().WriteFile("vexa/cfg/webnews.ini", text); }
    static std::string Address() { return ConfigureMgr::Instance()->GetString(CFG_SETTING, "News", "URL", ""); }
    // Every start takes the given place in its group, in order.
    static void Starts(std::vector<int> picks) {
        auto left = std::make_shared<std::vector<int>>(std::move(picks));
        SetWebNewsStartPicker([left](int) {
            const int k = left->empty() ? 0 : left->front();
            if (!left->empty()) left->erase(left->begin());
            return k;
        });
    }

    static constexpr const char* kServedList = "[Group1]\r\ns1=127.0.0.1\r\n[Group2]\r\ns1=127.0.0.1\r\n";
    WebTree web_;
};

TEST_F(WebNewsSearch, WithBothGroupsEmptyOnlyTheChosenAddressIsCleared) {
    ShippedList("[Group1]\r\n[Group2]\r\n");
    WriteChosenSetting(CFG_SETTING, "News", "URL", "old.example");
    EXPECT_EQ(Address(), "old.example");
    WebNewsThread(nullptr);
    EXPECT_EQ(Address(), "");
    EXPECT_EQ(ReadNative(ChosenSettingsPath(CFG_SETTING)).find("old.example"), std::string::npos);

    // The user's own address keeps its precedence, and stays.
    web_.Tree().WriteFile("VexaUser/Setting.ini", "[News]\r\nURL=mine.example\r\n");
    WriteChosenSetting(CFG_SETTING, "News", "URL", "old.example");
    WebNewsThread(nullptr);
    EXPECT_EQ(Address(), "mine.example");
    EXPECT_EQ(web_.Tree().ReadFile("VexaUser/Setting.ini"), "[News]\r\nURL=mine.example\r\n");
}

TEST_F(WebNewsSearch, AnEntryInCapitalsWithItsSchemeAndPathIsTriedAsTheLowerCaseHost) {
    ShippedList("[Group1]\r\ns1=HTTP://News.Example.COM/x\r\n");
    vxtest::ScopedResolver names(std::map<std::string, std::string>{{"news.example.com", "127.0.0.1"}});
    WebNewsThread(nullptr);
    EXPECT_EQ(names.Asked(), std::vector<std::string>{"news.example.com"});
    // Its list names no "news.example.com", so it is refused; the server that sent it is still chosen.
    EXPECT_EQ(Address(), "news.example.com");
    EXPECT_FALSE(web_.Tree().Exists("VexaUser/webnews.ini"));
}

// The row's network picks the group tried first; a group starts at its pick and wraps; a host that does not
// resolve, refuses the connection or answers without 200 is skipped; then the other group.
TEST_F(WebNewsSearch, EntriesAreTriedFromThePickAroundTheGroupThenTheOtherGroup) {
    Servers(1, 2);
    ShippedList(
        "[Group1]\r\ns1=ok.test\r\ns2=c.test\r\n"
        "[Group2]\r\ns1=a.test\r\ns2=refuse.test\r\ns3=b.test\r\n");
    Starts({1, 1});
    vxtest::ScopedResolver names(
        {{"a.test", "127.0.0.2"}, {"b.test", "127.0.0.3"}, {"refuse.test", "127.0.0.1"}, {"ok.test", "127.0.0.1"}});
    WebNewsThread(nullptr);
    EXPECT_EQ(names.Asked(),
              (std::vector<std::string>{"refuse.test", "b.test", "a.test", "c.test", "c.test", "c.test", "ok.test"}));
    EXPECT_EQ(Address(), "ok.test");
}

TEST_F(WebNewsSearch, AValidListGoesToTheUsersCopyWhichIsReadFirst) {
    ShippedList("[Group1]\r\ns1=127.0.0.1\r\n");
    WebNewsThread(nullptr);
    EXPECT_EQ(Address(), "127.0.0.1");
    EXPECT_EQ(web_.Tree().ReadFile("VexaUser/webnews.ini"), kServedList);
    EXPECT_EQ(web_.Tree().ReadFile("vexa/cfg/webnews.ini"), "[Group1]\r\ns1=127.0.0.1\r\n");

    ShippedList("[Group1]\r\ns1=gone.test\r\n");
    WebNewsThread(nullptr);
    EXPECT_EQ(Address(), "127.0.0.1");
}

TEST_F(WebNewsSearch, ThroughTinyproxyTheFirstServerThatAnswersIsChosen) {
    std::string why;
    auto proxy = peers::StartTinyproxy(443, "", "", why);
    if (!proxy) GTEST_SKIP() << why;
    UseProxy(proxy->Port());
    ShippedList("[Group1]\r\ns1=127.0.0.1\r\n");
    WebNewsThread(nullptr);
    EXPECT_EQ(Address(), "127.0.0.1");
    EXPECT_EQ(web_.Tree().ReadFile("VexaUser/webnews.ini"), kServedList);
}

// One search at a time: a new login's search and the frame's close end the running one, its socket closed.
TEST_F(WebNewsSearch, AStopEndsTheRunningSearchWithoutAnAddress) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::atomic<int> requests{0};
    std::atomic<bool> done{false};
    // Reads each request and never answers.
    std::thread server([&] {
        std::vector<int> held;
        while (!done) {
            timeval wait{0, 50000};
            setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            std::string got;
            char c;
            timeval slow{20, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slow, sizeof slow);
            while (got.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) got.push_back(c);
            ++requests;
            held.push_back(fd);
        }
        for (int fd : held) close(fd);
    });
    SetHttpServerPortForTests(ntohs(at.sin_port));
    ShippedList("[Group1]\r\ns1=127.0.0.1\r\n");
    ASSERT_TRUE(StartWebNewsThread());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return requests.load() == 1; }));
    ASSERT_TRUE(StartWebNewsThread());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return requests.load() == 2; }));
    StopWebNewsThread();
    EXPECT_EQ(Address(), "");
    done = true;
    server.join();
    close(listener);
}

}  // namespace
