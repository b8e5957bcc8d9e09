// F10 configuration, the UTF-8 converter, and the F10 pages of a contract fetched from nginx once a day.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

#include "info/f10_option.h"
#include "info/f10_pages.h"
#include "info/utf8_converter.h"
#include "marketdata/info_client.h"
#include "tests/shared/web_fixture.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace webtest;

// 100,000 Chinese characters in UTF-8 (3 bytes each) and the same in GBK (2 bytes each).
std::string ManyChinese(const char* utf8Char, size_t count) {
    std::string text;
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) text += utf8Char;
    return text;
}

TEST(F10Config, MarketMapAndTheServerOfTheLoginsNetwork) {
    WebTree web;
    web.Tree().WriteFile("vexa/cfg/F10Info.ini",
                         "[MktMap]\r\n1000=12\r\n1001=0\r\n1002=x\r\n70000=3\r\n"
                         "[Server]\r\nAddress0=10.0.0.1\r\nNetwork0=1\r\nAddress1=10.0.0.2\r\nNetwork1=2\r\n"
                         "Address2=10.0.0.3\r\nAddress4=10.0.0.5\r\nNetwork4=3\r\n");
    F10Option option;
    option.Load(1);
    uint16_t f10Market = 0;
    EXPECT_TRUE(option.F10MarketOf(1000, f10Market));
    EXPECT_EQ(f10Market, 12);
    for (uint16_t market : {1001, 1002, 4464}) EXPECT_FALSE(option.F10MarketOf(market, f10Market)) << market;
    // Network 1: address 0 or address 2 (no Network2 key: network 1).
    EXPECT_TRUE(option.Address() == "10.0.0.1" || option.Address() == "10.0.0.3") << option.Address();
    const std::string first = option.Address();
    // Network 3 is named only past the gap at 3, which is never read: the previous address stays.
    option.Load(3);
    EXPECT_EQ(option.Address(), first);
    option.Load(2);
    EXPECT_EQ(option.Address(), "10.0.0.2");
    // Entries of earlier logins stay.
    web.Tree().WriteFile("vexa/cfg/F10Info.ini", "[MktMap]\r\n1003=4\r\n");
    option.Load(2);
    EXPECT_TRUE(option.F10MarketOf(1000, f10Market));
    EXPECT_TRUE(option.F10MarketOf(1003, f10Market));
}

TEST(Utf8Converter, ConvertsWholeTextsAndGrowsItsBuffers) {
    ConVertUtf8ToChar converter;
    EXPECT_EQ(converter.ResultCapacity(), 80000);
    ASSERT_TRUE(converter.Convert("\xe9\x93\x9c cu"));
    EXPECT_STREQ(converter.Result(), "铜 cu");
    const std::string big = ManyChinese("\xe9\x93\x9c", 100000);  // 铜
    ASSERT_TRUE(converter.Convert(big.c_str()));
    EXPECT_EQ(converter.ResultLength(), 200001);
    EXPECT_EQ(std::string(converter.Result()).size(), 200000u);
    EXPECT_EQ(std::string(converter.Result()).substr(199998), "铜");
    EXPECT_GE(converter.WideCapacity(), 100001);
    // Invalid UTF-8 converts to nothing, never to the text before it.
    ASSERT_TRUE(converter.Convert("ok\xff"));
    EXPECT_STREQ(converter.Result(), "");
}

// A market table with a domestic futures market (1000, kind 1) and a stock market (1001, kind 0).
class F10Pages : public testing::Test {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    void SetUp() override {
        if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
        vxtest::MarketSetup futures;
        futures.id = 1000;
        futures.kind = 1;
        futures.folder = "shfe";
        vxtest::MarketSetup stocks;
        stocks.id = 1001;
        stocks.kind = 0;
        stocks.folder = "sh";
        tree_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{futures, stocks});
        tree_->NameTable("shfe", {{"cu2405", "沪铜2405"}, {"cu2406", "沪铜2406"}});
        tree_->NameTable("sh", {{"600000", "浦发银行"}});
        user_ = std::make_unique<nettest::ScopedUserPath>(tree_->Tree().User());
        tree_->Tree().WriteFile(
            "vexa/cfg/F10Info.ini",
            "[MktMap]\r\n1000=12\r\n[Server]\r\nAddress0=127.0.0.1\r\nUser=vxa\r\nLicense=10001\r\n");
        ASSERT_TRUE(tree_->Init());
        TheF10Option().Clear();
        LoadF10Config(1);
        SetInfoClient(&client_);
        SetHttpServerPortForTests(WebServer::Port());
        // A fixed day: the files the fetches write carry the test clock's time, so no midnight passes between a
        // fetch and the check of its file.
        clock_ = std::make_unique<vxtest::TestClock>(kYear, kMonth, kDay, 12, 0);
        WebServer::Page("f10/idx-12-cu2405-.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Indexes>"
                        "<Index ID=\"7\"><Title>\xe5\x85\xac\xe5\x8f\xb8\xe6\xa6\x82\xe5\x86\xb5</Title></Index>"
                        "<Index ID=\"9\"><Other>x</Other></Index>"
                        "<Index><Title>\xe4\xba\xa7\xe5\x93\x81</Title></Index></Indexes>");
    }
    void TearDown() override {
        SetInfoClient(nullptr);
        SetHttpServerPortForTests(0);
        TheF10Option().Clear();
        clock_.reset();
        user_.reset();
        tree_.reset();
    }
    STKPTR Contract(int market, int index) { return STKPTR(uint8_t(market), 0, uint16_t(index)); }
    std::string Cached(const std::string& relative) const { return tree_->ReadData(relative); }
    // A cached file last written yesterday (China date) at the given hour.
    void WrittenYesterday(const std::string& relative, int hour) {
        const int64_t ms =
            vxtest::TestClock::ChinaLocalToUtcMillis(kYear, kMonth, kDay, hour, 0, 0) - 24 * 3600 * 1000LL;
        const std::string path = tree_->Tree().Data() + "/" + relative;
        timeval times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
    }
    static size_t RequestsFor(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : WebServer::Requests()) n += line.find(text) != std::string::npos;
        return n;
    }

    vxtest::ScriptedClient::Log log_;
    vxtest::ScriptedClient client_{&log_};
    std::unique_ptr<vxtest::MarketTree> tree_;
    std::unique_ptr<nettest::ScopedUserPath> user_;
    std::unique_ptr<vxtest::TestClock> clock_;
    static constexpr int kYear = 2026, kMonth = 12, kDay = 18;
};

TEST_F(F10Pages, TitlesAreFetchedOnceADayUnderTheCodeKey) {
    F10TitleTable titles;
    const size_t before = RequestsFor("code=cu2405");
    ASSERT_TRUE(LoadF10Titles(Contract(0, 0), titles));
    EXPECT_STREQ(titles.entries[0].text, "公司概况");
    EXPECT_EQ(titles.entries[0].id, 7);
    // The Index without a Title fills none; one without an ID is id 0.
    EXPECT_STREQ(titles.entries[1].text, "产品");
    EXPECT_EQ(titles.entries[1].id, 0);
    EXPECT_STREQ(titles.entries[2].text, "");
    EXPECT_EQ(titles.selected, 0);
    // The folder keys the code by 4 characters; the request sends all 6, with the shipped account.
    EXPECT_TRUE(tree_->DataExists("shfe/base/cu24/F10_tit.ids"));
    vxtest::PumpUntil([&] { return RequestsFor("code=cu2405") == before + 1; });
    EXPECT_EQ(RequestsFor("GET /MsgClient//MsgWebClient.aspx?user=vxa&license=10001&type=idx&subtype=0&market=12"
                          "&code=cu2405 HTTP/1.0"),
              before + 1);

    // Today's file is used as it is.
    ASSERT_TRUE(LoadF10Titles(Contract(0, 0), titles));
    // Yesterday's (China date) is fetched again, also when it exists.
    WrittenYesterday("shfe/base/cu24/F10_tit.ids", 23);
    ASSERT_TRUE(LoadF10Titles(Contract(0, 0), titles));
    vxtest::PumpUntil([&] { return RequestsFor("code=cu2405") == before + 2; });
    EXPECT_EQ(RequestsFor("code=cu2405"), before + 2);
}

TEST_F(F10Pages, AStaleIndexThatCannotBeFetchedShowsNothing) {
    F10TitleTable titles;
    // cu2406 shares the folder, but the server has no index for it: yesterday's file is not shown.
    tree_->DataFile("shfe/base/cu24/F10_tit.ids", "<Indexes><Index ID=\"1\"><Title>old</Title></Index></Indexes>");
    WrittenYesterday("shfe/base/cu24/F10_tit.ids", 9);
    EXPECT_FALSE(LoadF10Titles(Contract(0, 1), titles));
    // Not logged in, or no market map entry: nothing is asked.
    SetInfoClient(nullptr);
    EXPECT_FALSE(LoadF10Titles(Contract(0, 0), titles));
    SetInfoClient(&client_);
    EXPECT_FALSE(LoadF10Titles(Contract(1, 0), titles));
}

TEST_F(F10Pages, AtMostSixteenTitles) {
    std::string index = "<Indexes>";
    for (int i = 1; i <= 20; ++i)
        index += "<Index ID=\"" + std::to_string(i) + "\"><Title>t" + std::to_string(i) + "</Title></Index>";
    WebServer::Page("f10/idx-12-cu2405-.xml", index + "</Indexes>");
    F10TitleTable titles;
    ASSERT_TRUE(LoadF10Titles(Contract(0, 0), titles));
    EXPECT_STREQ(titles.entries[15].text, "t16");
    EXPECT_EQ(titles.entries[15].id, 16);
}

TEST_F(F10Pages, ASectionTextIsConvertedWholeAndEmptyWithoutItsContent) {
    const std::string text = ManyChinese("\xe9\x93\x9c", 100000);
    WebServer::Page("f10/txt-12-cu2405-7.xml", "<News><Content>" + text + "</Content></News>");
    WebServer::Page("f10/txt-12-cu2405-9.xml", "<News><Other>x</Other></News>");
    F10TitleTable titles{};
    titles.entries[0].id = 7;
    titles.entries[1].id = 9;
    titles.entries[2].id = 11;  // the server has none
    titles.selected = 0;
    ASSERT_TRUE(LoadF10Content(Contract(0, 0), titles));
    EXPECT_EQ(std::string(TheUtf8Converter().Result()).size(), 200000u);
    titles.selected = 1;
    ASSERT_TRUE(LoadF10Content(Contract(0, 0), titles));
    EXPECT_STREQ(TheUtf8Converter().Result(), "");
    titles.selected = 2;
    EXPECT_FALSE(LoadF10Content(Contract(0, 0), titles));
    EXPECT_TRUE(tree_->DataExists("shfe/base/cu24/F10_7.ids"));
}

TEST_F(F10Pages, NamesThatCannotBePartOfAPathReadNoFile) {
    tree_->NameTable("shfe", {{"../x", "坏"}});
    ASSERT_TRUE(tree_->Init());
    EXPECT_EQ(F10CacheFile(Contract(0, 0), -1), "");
    F10TitleTable titles;
    EXPECT_FALSE(LoadF10Titles(Contract(0, 0), titles));
}

// Staleness is by the China calendar day of the last write against the (test) clock's day.
TEST(F10Stale, AFileFromAnotherDayIsStale) {
    WebTree web;
    const std::string path = web.UserFile("F10_tit.ids");
    EXPECT_TRUE(IsF10FileStale(path.c_str()));
    WriteNative(path, "x");
    struct Case {
        int writtenDay, writtenHour, clockDay, clockHour;
        bool stale;
    };
    for (Case c : std::vector<Case>{
             {12, 0, 12, 23, false}, {11, 23, 12, 0, true}, {12, 23, 12, 23, false}, {13, 1, 12, 12, true}}) {
        const int64_t ms = vxtest::TestClock::ChinaLocalToUtcMillis(2024, 3, c.writtenDay, c.writtenHour, 0, 0);
        timeval times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
        vxtest::TestClock clock(2024, 3, c.clockDay, c.clockHour, 0);
        EXPECT_EQ(IsF10FileStale(path.c_str()), c.stale) << c.writtenDay << " " << c.writtenHour;
    }
}

TEST(F10Request, QueryValuesArePercentEncoded) {
    WebTree web;
    web.Tree().WriteFile("vexa/cfg/F10Info.ini", "[Server]\r\nUser=v a\r\nLicense=1&2\r\n");
    EXPECT_EQ(F10RequestPath(12, "IF 2405", 3),
              "MsgClient//MsgWebClient.aspx?user=v%20a&license=1%262&type=txt&subtype=0&market=12&code=IF%202405&no=3");
}

}  // namespace
