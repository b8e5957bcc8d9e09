// The local information site the default install serves, written from the synthetic market and the shipped
// settings and served by nginx as run.sh starts it: what the terminal's news search, F10 requests, message pages,
// help pages and notice ask of it, through the terminal's own fetch.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/config_manager.h"
#include "info/f10_option.h"
#include "info/f10_pages.h"
#include "info/news_index.h"
#include "info/news_list.h"
#include "info/web_news_thread.h"
#include "tests/shared/web_fixture.h"
#include "tools/infosite/info_site.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/quote_sim.h"

namespace {

using namespace webtest;

constexpr int kDate = 20260105;

class LocalSite : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("vxsite-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        // The server's port is known only once it listens: the list it serves is written after it started.
        server_ = peers::StartNginx(Site(), infosite::ServerDirectives(), why_);
        if (!server_) return;
        infosite::SiteOptions options;
        options.cfgFolder = vxtest::ProjectRoot() + "/dist/cfg";
        options.siteFolder = Site();
        options.address = Host();
        options.date = kDate;
        std::string why;
        written_ = infosite::WriteSite(options, why);
        if (!written_) why_ = why;
    }
    static void TearDownTestSuite() {
        server_.reset();
        fs::remove_all(folder_);
    }
    void SetUp() override {
        if (!server_ || !written_) GTEST_SKIP() << why_;
        // Only a server named with its port is reached: the fetch's port 80 leads nowhere.
        SetHttpServerPortForTests(peers::UnusedPort());
        web_.Tree().WriteFile("vexa/cfg/F10Info.ini", ReadNative(vxtest::ProjectRoot() + "/dist/cfg/F10Info.ini"));
    }
    void TearDown() override { TheF10Option().Clear(); }

    static std::string Site() { return (folder_ / "www").string(); }
    static std::string Host() { return "127.0.0.1:" + std::to_string(server_->Port()); }
    std::string Fetch(const std::string& path) {
        const std::string file = web_.Tree().Root() + "/fetched";
        fs::remove(file);
        if (HttpGetFile(Host().c_str(), path.c_str(), file.c_str(), 10000, false) != 1) return "";
        return ReadNative(file);
    }

    static inline fs::path folder_;
    static inline std::unique_ptr<peers::Peer> server_;
    static inline std::string why_;
    static inline bool written_ = false;
    WebTree web_;
};

TEST_F(LocalSite, TheNewsSearchChoosesTheServerAndKeepsTheListItServes) {
    web_.Tree().WriteFile("vexa/cfg/webnews.ini", "[Group1]\r\ns1=" + Host() + "\r\n");
    web_.Tree().WriteFile("vexa/program/SERVER.INI", "[RIGHT]\r\nlastindex=0\r\nNetwork0=1\r\n");
    WebNewsThread(nullptr);
    EXPECT_EQ(ConfigureMgr::Instance()->GetString(CFG_SETTING, "News", "URL", ""), Host());
    // The list names its sender with the port, so it is good and replaces the user's.
    EXPECT_EQ(ReadNative(web_.UserFile("webnews.ini")),
              "[Group1]\r\ns1=" + Host() + "\r\n\r\n[Group2]\r\ns1=" + Host() + "\r\n");
}

TEST_F(LocalSite, TheNewsPageListsEveryTypesItemsOfTheDayAndEachItemHasItsPage) {
    const std::string index = Fetch("");
    ASSERT_FALSE(index.empty());
    EXPECT_NE(index.find("2026-01-05"), std::string::npos);
    const auto items = infosite::NewsItems(vxtest::ProjectRoot() + "/dist/cfg", kDate);
    std::set<int> types;
    for (const auto& item : items) {
        types.insert(item.type);
        EXPECT_NE(index.find(item.title), std::string::npos) << item.id;
        EXPECT_NE(Fetch("news/" + std::to_string(item.id) + ".html").find(item.title), std::string::npos) << item.id;
    }
    // Every type the shipped NewsType.INI names.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LocalSite, TheListFaceTakesTheDaysIndexFromTheChosenServerOnceADay) {
    // The day's index is judged by the clock's day, the fetched file by the same clock's time: no midnight between.
    vxtest::TestClock clock(2026, 12, 18, 12, 0);
    const auto items = infosite::NewsItems(vxtest::ProjectRoot() + "/dist/cfg", kDate);
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                          "127.0.0.1:" + std::to_string(peers::UnusedPort()));
    TNewsIndex index;
    EXPECT_FALSE(RefreshNewsIndexFromServer(index));
    EXPECT_EQ(index.Count(), 0);
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", Host());
    ASSERT_TRUE(RefreshNewsIndexFromServer(index));
    ASSERT_EQ(index.Count(), int(items.size()));
    EXPECT_EQ(index.records.back().newsId, items.back().id);
    EXPECT_STREQ(index.records.back().title, items.back().title.c_str());
    EXPECT_EQ(index.records.front().Month(), 1);
    EXPECT_EQ(index.records.front().Day(), 5);
    EXPECT_TRUE(index.records.front().Highlighted());
    // Fetched today: no server is asked again (none answers there).
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                          "127.0.0.1:" + std::to_string(peers::UnusedPort()));
    EXPECT_TRUE(RefreshNewsIndexFromServer(index));
    EXPECT_EQ(index.Count(), int(items.size()));
}

TEST_F(LocalSite, EachListedItemsArticleComesFromTheChosenServer) {
    const auto items = infosite::NewsItems(vxtest::ProjectRoot() + "/dist/cfg", kDate);
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", Host());
    std::string text;
    for (const auto& item : items) {
        ASSERT_TRUE(FetchNewsArticle(item.id, text)) << item.id;
        EXPECT_EQ(text.substr(0, item.title.size() + 2), item.title + "\r\n") << item.id;
        EXPECT_NE(text.find("2026-01-05"), std::string::npos) << item.id;
    }
    // No such item, and no server there: nothing, and no earlier article in its place.
    EXPECT_FALSE(FetchNewsArticle(items.back().id + 1, text));
    EXPECT_EQ(text, "");
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                          "127.0.0.1:" + std::to_string(peers::UnusedPort()));
    EXPECT_FALSE(FetchNewsArticle(items.front().id, text));
}

TEST_F(LocalSite, F10PagesAnswerForAFutureAnOptionAndAStock) {
    LoadF10Config(1);
    const quotesim::Options served;
    const marketgen::SyntheticMarket market(served.seed, served.tradingDate);
    for (uint16_t marketId : {2100, 2101, 1000}) {
        const marketgen::MarketDef* m = market.FindMarket(marketId);
        ASSERT_NE(m, nullptr);
        uint16_t f10Market = 0;
        ASSERT_TRUE(TheF10Option().F10MarketOf(marketId, f10Market)) << marketId;
        const std::string code = m->instruments.front().code;
        const std::string titles = Fetch(F10RequestPath(f10Market, code.c_str(), -1));
        EXPECT_NE(titles.find("<Index ID=\"1\"><Title>"), std::string::npos) << marketId << " " << code;
        const std::string text = Fetch(F10RequestPath(f10Market, code.c_str(), 1));
        EXPECT_NE(text.find("<Content>"), std::string::npos) << marketId << " " << code;
        EXPECT_NE(text.find(code), std::string::npos) << marketId << " " << code;
        // A title the index does not name, and a code the market does not hold, are no pages.
        EXPECT_EQ(Fetch(F10RequestPath(f10Market, code.c_str(), 99)), "");
        EXPECT_EQ(Fetch(F10RequestPath(f10Market, "zz9999", -1)), "");
    }
    // The address the shipped settings give is the local server's port.
    EXPECT_EQ(TheF10Option().Address(), "127.0.0.1:8088");
}

TEST_F(LocalSite, MessageHelpAndNoticePagesAreThere) {
    // The simulator's message records name these pages; later real-time messages share one page.
    for (const char* page : {"msg/sys1.html", "msg/rt1.html", "msg/rt57.html", "help/manual.htm", "help/trade.htm",
                             "faq.htm", "formula/help.htm", "notice.txt"})
        EXPECT_FALSE(Fetch(page).empty()) << page;
    EXPECT_EQ(Fetch("msg/rtx.html"), "");
}

// The site follows the feed's trading day: its contract months roll, and a site written for another day would answer
// no F10 request for the contracts the board lists.
TEST(LocalSiteDay, TheF10PagesAndTheNewsAreAboutTheTradingDaysContracts) {
    const fs::path folder = fs::temp_directory_path() / ("vxsite-day-" + std::to_string(getpid()));
    fs::remove_all(folder);
    infosite::SiteOptions options;
    options.cfgFolder = vxtest::ProjectRoot() + "/dist/cfg";
    options.siteFolder = (folder / "www").string();
    options.address = "127.0.0.1:8088";
    options.date = 20261217;
    options.tradingDate = 20261217;
    std::string why;
    ASSERT_TRUE(infosite::WriteSite(options, why)) << why;
    const quotesim::Options served;
    const marketgen::SyntheticMarket day(served.seed, options.tradingDate), other(served.seed, served.tradingDate);
    const std::string code = day.FindMarket(2100)->instruments.front().code,
                      stale = other.FindMarket(2100)->instruments.front().code;
    ASSERT_NE(code, stale) << "the two days list the same months";
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder / "www" / "f10")) pages.insert(entry.path().filename());
    auto hasPageOf = [&](const std::string& contract) {
        for (const std::string& page : pages)
            if (page.rfind("idx-", 0) == 0 && page.find("-" + contract + "-") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(hasPageOf(code)) << code;
    EXPECT_FALSE(hasPageOf(stale)) << stale;
    // The news is about the same months.
    const std::string month = code.substr(code.size() - 4), staleMonth = stale.substr(stale.size() - 4);
    bool named = false, staleNamed = false;
    for (const auto& item : infosite::NewsItems(options.cfgFolder, options.date, options.tradingDate)) {
        named = named || item.title.find(month) != std::string::npos;
        staleNamed = staleNamed || item.title.find(staleMonth) != std::string::npos;
    }
    EXPECT_TRUE(named) << month;
    EXPECT_FALSE(staleNamed) << staleMonth;
    fs::remove_all(folder);
}

}  // namespace
