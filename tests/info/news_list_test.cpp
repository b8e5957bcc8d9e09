/*
 * Checks how packed index records turn into list lines, and which status line goes with them when
 * the day's index could not be fetched. The tests build records by hand, pass them through
 * BuildNewsLines with a filter and a time zone table, and compare the result as flat text or as a
 * list of ids. A line's object number tells its kind: the news id for an item, -3 for a day line,
 * -2 for a status line. User rights, the info client and the settings are shared state, set before
 * the call they affect.
 */
#include "info/news_list.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/refer_mgr.h"
#include "info/news_index.h"
#include "marketdata/info_client.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "testing/harness.h"

namespace {

// mmdd and hhmm as the index packs them.
NewsIndexRecord Item(int type, int id, const char* title, int mmdd, int hhmm, bool highlighted = false) {
    NewsIndexRecord r{};
    // The type sits above a one-bit highlight flag: type 1 packs to 2 when plain and to 3 when
    // highlighted.
    r.typeWord = uint32_t(type * 2 + (highlighted ? 1 : 0));
    // 20260000 % 1000000 leaves 260000, so the low 20 bits hold yymmdd and the bits above hold
    // hhmm: 1231 and 1410 give 261231 and 1410 << 20. A 2026 date stays below 1048576 and cannot
    // spill into the time.
    r.timeWord = uint32_t(20260000 % 1000000 + mmdd) | (uint32_t(hhmm) << 20);
    r.newsId = id;
    snprintf(r.title, sizeof r.title, "%s", title);
    return r;
}

// Puts the object number beside the text, so one string comparison covers wording, order and ids
// together.
std::string Text(const std::vector<NewsLine>& lines) {
    std::string out;
    for (const NewsLine& l : lines) out += l.text + "|" + std::to_string(l.object) + "\n";
    return out;
}

// Slots past the given keywords stay empty. Callers must pass no more keywords than a branch has
// slots.
NewsBranch Branch(std::vector<std::string> keywords) {
    NewsBranch b{};
    for (size_t k = 0; k < keywords.size(); ++k)
        snprintf(b.keywords[k], sizeof b.keywords[k], "%s", keywords[k].c_str());
    return b;
}

// Records go in oldest first and lines come out newest first. A day line appears only where the
// day changes, so nothing stands above the newest day. The star marks the highlighted item.
TEST(NewsList, NewestFirstWithDayLinesBetweenDays) {
    const std::vector<NewsIndexRecord> records = {Item(1, 1, "早", 1230, 905), Item(1, 2, "中", 1231, 1410, true),
                                                  Item(1, 3, "晚", 1231, 2359)};
    CReferMgr zones;  // no reference zone: nothing moves
    EXPECT_EQ(Text(BuildNewsLines(records.data(), 3, {}, zones)),
              "  12/31 23:59 晚|3\n"
              "★12/31 14:10 中|2\n"
              "               --- 12/30 ---|-3\n"
              "  12/30  9:05 早|1\n");
    // A count of zero yields no lines, although the pointer still leads to three records.
    EXPECT_TRUE(BuildNewsLines(records.data(), 0, {}, zones).empty());
}

// Zone 8 adds eight hours: 15:00 becomes 23:00 on 12/31, but 17:00 becomes 1:00 on 1/01. Both
// records are packed with 12/31, so the day line between them shows that days are compared after
// the shift.
TEST(NewsList, TheDisplayZoneMovesAnItemToAnotherDay) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/TimeZone.ini", "[Parameter]\nTotalNum=1\n[Refer1]\nTimeZone=8\nName=北京时间\n");
    CReferMgr zones;
    zones.Load();
    zones.SetCurrent(1);
    const std::vector<NewsIndexRecord> records = {Item(1, 1, "a", 1231, 1500), Item(1, 2, "b", 1231, 1700)};
    EXPECT_EQ(Text(BuildNewsLines(records.data(), 2, {}, zones)),
              "   1/01  1:00 b|2\n"
              "               --- 12/31 ---|-3\n"
              "  12/31 23:00 a|1\n");
}

// One matching keyword is enough for a branch, and case counts: "oil" finds item 4 but not "Oil
// spot". A search text replaces the branch rather than narrowing it, so "Oil" finds item 3, which
// the branch leaves out. The items share one day, so no day line's -3 gets among the ids.
TEST(NewsList, BranchAndSearchChooseTitles) {
    const std::vector<NewsIndexRecord> records = {Item(1, 1, "原油上涨", 101, 900), Item(2, 2, "黄金下跌", 101, 901),
                                                  Item(3, 3, "Oil spot", 101, 902), Item(1, 4, "原油oil", 101, 903)};
    CReferMgr zones;
    const NewsBranch oil = Branch({"oil", "黄金"});
    struct Case {
        const char* what;
        NewsListFilter filter;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"branch", {&oil, nullptr}, {4, 2}},
        {"search", {nullptr, "原油"}, {4, 1}},
        {"case", {nullptr, "oil"}, {4}},
        {"search wins", {&oil, "Oil"}, {3}},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (const NewsLine& l : BuildNewsLines(records.data(), 4, c.filter, zones)) ids.push_back(l.object);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

// Logged in, the list holds only the types the login's rights grant; offline, every type.
TEST(NewsList, TheLoginsRightsChooseTheTypesListed) {
    const std::vector<NewsIndexRecord> records = {Item(1, 1, "a", 101, 900), Item(2, 2, "b", 101, 901),
                                                  Item(3, 3, "c", 101, 902), Item(1, 4, "d", 101, 903)};
    CReferMgr zones;
    auto ids = [&] {
        std::vector<int> listed;
        for (const NewsLine& l : BuildNewsLines(records.data(), 4, {}, zones)) listed.push_back(l.object);
        return listed;
    };
    uint8_t saved[sizeof UserRightBits];
    memcpy(saved, UserRightBits, sizeof saved);
    memset(UserRightBits, 0, sizeof UserRightBits);
    // Rights count from the top bit, starting at 1: 0x40 is right 2 and 0x20 is right 3. Type 1 is
    // not granted, so items 1 and 4 drop out.
    UserRightBits[0] = 0x60;  // rights 2 and 3
    vxtest::ScriptedClient::Log log;
    vxtest::ScriptedClient client(&log);
    SetInfoClient(&client);
    EXPECT_EQ(ids(), (std::vector<int>{3, 2}));
    // The rights bits are still 0x60 here, but without a client they no longer limit the list.
    SetInfoClient(nullptr);
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1}));
    memcpy(UserRightBits, saved, sizeof saved);
}

}  // namespace

// The list is fetched at most once a day, by the date of the index kept here. When today's cannot be had, a list
// still holding the earlier day's items says they are the ones kept here and of which day; an empty one says that no
// news could be had; an index fetched today is the day's even with no server to ask.
TEST(NewsList, AnIndexThatCouldNotBeFetchedTodaySaysItIsTheOneKeptHere) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    vxtest::TestClock clock(2026, 1, 6, 9, 0, 0);
    tree.WriteFile("vexa/data/info/news.ntl", BuildNewsIndexFile({Item(1, 1, "昨日收盘", 105, 1500)}));
    const std::string file = tree.Data() + "/info/news.ntl";
    // The day named in the status line comes from the file's modification time, so the test sets
    // that time itself, turning China local time into UTC seconds.
    auto writtenAt = [&](int day, int hour) {
        const time_t at = time_t(vxtest::TestClock::ChinaLocalToUtcMillis(2026, 1, day, hour, 0, 0) / 1000);
        const utimbuf times{at, at};
        return utime(file.c_str(), &times) == 0;
    };
    ASSERT_TRUE(writtenAt(5, 15));
    // Nothing listens on this port, so the refresh fails; the item already loaded must survive
    // that.
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                          "127.0.0.1:" + std::to_string(peers::UnusedPort()));
    TNewsIndex index;
    ASSERT_TRUE(index.Load());
    EXPECT_FALSE(RefreshNewsIndexFromServer(index));
    ASSERT_EQ(index.Count(), 1);
    EXPECT_EQ(Text(NewsFetchStatusLines(true, index.Count())), "◇ 无法连接新闻服务器，以下是1/5保存的新闻|-2\n");
    EXPECT_EQ(Text(NewsFetchStatusLines(true, 0)), "◇ 无法获取新闻|-2\n");
    EXPECT_TRUE(NewsFetchStatusLines(false, 1).empty());
    // Items that came from no kept file are not called kept.
    ASSERT_EQ(remove(file.c_str()), 0);
    EXPECT_TRUE(NewsFetchStatusLines(true, 1).empty());

    // Writing the file changes its modification time, so the time has to be set again afterwards.
    // Dated 8:00 on 1/6, an hour before the clock, the file counts as today's.
    tree.WriteFile("vexa/data/info/news.ntl", BuildNewsIndexFile({Item(1, 1, "昨日收盘", 105, 1500)}));
    ASSERT_TRUE(writtenAt(6, 8));
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", "");
    EXPECT_TRUE(RefreshNewsIndexFromServer(index));
}
