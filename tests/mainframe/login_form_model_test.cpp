/*
 * Checks the decisions behind a login form through plain calls, without creating a window. Server
 * rows go into a retry queue, where Build marks and ranks them and Next hands out row indexes
 * until it returns -1. A status line keeps its text and its dot count separately, and free
 * functions turn window messages and error texts into the wording shown. The remaining cases cover
 * when a speed test is due and which result the offline link closes with. Most tests walk a table
 * of inputs with the expected answer beside them.
 */
#include "mainframe/login_form_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/window_messages.h"

namespace {

// Allocates one row more than there are speeds. That last row stays zeroed, and its empty name
// marks the end of the list, so a queue that looks past its count still finds a stop.
std::vector<SpeedServerRow> Rows(const std::vector<int32_t>& speeds) {
    std::vector<SpeedServerRow> rows(speeds.size() + 1);
    for (size_t i = 0; i < speeds.size(); ++i) {
        snprintf(rows[i].quoteAddress, sizeof rows[i].quoteAddress, "127.0.0.%zu", i + 1);
        snprintf(rows[i].name, sizeof rows[i].name, "S%zu", i);
        rows[i].speed = speeds[i];
        rows[i].tried = 7;  // left over from an earlier series
    }
    return rows;
}

// Empties the queue as it reads. Row 0 is a valid answer, so the loop has to test for a negative
// value and not for zero.
std::vector<int> Drain(ServerRetryQueue& queue) {
    std::vector<int> order;
    for (int row; (row = queue.Next()) >= 0;) order.push_back(row);
    return order;
}

TEST(LoginRetryQueue, OrdersTheOtherRowsByStoredSpeed) {
    struct Case {
        std::vector<int32_t> speeds;
        int chosen;
        std::vector<int> order;
    };
    for (const Case& c : std::vector<Case>{
             // Untested rows first, failed (2000) last, the lower row on ties.
             {{120, 2000, 0, 45, 0}, -1, {2, 4, 3, 0, 1}},
             {{80, 80, 80}, 1, {0, 2}},
             // 2001 and more never enter, nor does the chosen row.
             {{30, 2001, 5000, 2000}, 0, {3}},
             {{10}, 0, {}},
             {{}, 0, {}},
         }) {
        auto rows = Rows(c.speeds);
        ServerRetryQueue queue;
        // The count leaves out the closing row. A chosen row of -1 excludes nothing, so in the
        // first case all five rows come back: the two zeros, then 45, 120 and 2000.
        queue.Build(rows.data(), int(c.speeds.size()), c.chosen);
        EXPECT_EQ(Drain(queue), c.order) << "chosen " << c.chosen << ", " << c.speeds.size() << " rows";
        // An exhausted queue must keep answering -1 and not start over.
        EXPECT_EQ(queue.Next(), -1);
    }
}

TEST(LoginRetryQueue, StopsAtTheFirstUnlistedRowAndRebuildsAFreshSeries) {
    auto rows = Rows({50, 40, 30, 20});
    rows[2].name[0] = '\0';  // the list ends before row 2
    ServerRetryQueue queue;
    queue.Build(rows.data(), 4, -1);
    // Rows 2 and 3 hold the lower speeds 30 and 20 but lie at or past the empty name, so 40 and
    // then 50 are what remains, although the count passed was 4.
    EXPECT_EQ(Drain(queue), (std::vector<int>{1, 0}));
    EXPECT_EQ(rows[3].tried, 7);  // beyond the list: untouched
    // A new series clears the marks of the last one, so the same rows come back.
    queue.Build(rows.data(), 4, 1);
    EXPECT_EQ(Drain(queue), (std::vector<int>{0}));
}

TEST(LoginStatusLine, DotsRunOneTwoThreeAndRestartWithTheInputs) {
    LoginStatusLine line;
    line.Set("提示: 服务器连接中");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) shown.push_back(line.Tick());
    const std::string t = "提示: 服务器连接中";
    EXPECT_EQ(shown, (std::vector<std::string>{t + ".", t + "..", t + "...", t + ".", t + ".."}));
    // New text keeps the dot count. Five ticks left it at two (1, 2, 3, 1, 2), so the new message
    // shows two dots at once, and ResetDots is what brings it back to none.
    line.Set("连接服务器超时");
    EXPECT_EQ(line.Shown(), "连接服务器超时..");
    line.ResetDots();
    EXPECT_EQ(line.Shown(), "连接服务器超时");
}

// Stands in for the market name lookup handed to LoginProgressStatus. Just number 3 has a name, so
// the sync case passes only if its LPARAM reaches the lookup unchanged.
std::string Market(int m) {
    return m == 3 ? "上海期货" : "";
}

TEST(LoginStatusLine, ProgressMessagesAtTheirBoundaries) {
    struct Case {
        UINT message;
        WPARAM w;
        LPARAM l;
        const char* text;  // null: the line stays as it is
    };
    for (const Case& c : std::vector<Case>{
             {WM_LOGIN_PROGRESS_CONFIG, 0, 0, "提示: 更新市场设置"},
             {WM_LOGIN_PROGRESS_CONFIG, 0, 13, "提示: 更新债券信息"},
             {WM_LOGIN_PROGRESS_CONFIG, 0, 14, "提示: 更新配置文件 0"},
             {WM_LOGIN_PROGRESS_CONFIG, 0, 20, "提示: 更新配置文件 6"},
             {WM_DATACENTER_INIT, 0, 0, "提示: 开始数据初始化"},
             {WM_DATACENTER_INIT, 1, 0, "提示: 初始化期权数据"},
             {WM_DATACENTER_INIT, 2, 0, nullptr},
             {WM_LOGIN_PROGRESS_ARM_TIMEOUT, 0, 0, "尝试连接服务器 电信主站"},
             {WM_LOGIN_PROGRESS_ARM_TIMEOUT, 1, 0, "尝试连接服务器 电信主站 的缓存IP"},
             {WM_LOGIN_PROGRESS_SYNC, 0, 3, "提示: 同步 上海期货 信息"},
             {WM_LOGIN_PROGRESS_CONNECTING, 0, 0, "提示: 服务器连接中"},
             {WM_LOGIN_PROGRESS_VERSION, 0, 0, "提示: 检查版本信息"},
             {WM_LOGIN_PROGRESS_VERSION, 2, 0, "提示: 版本需要升级"},
             {WM_SPEED_RESULT, 0, 0, nullptr},
             {WM_LOGIN_PROGRESS_CONNECTED, 0, 0, nullptr},
         }) {
        // An empty result means the message leaves the line alone. The configuration rows pin the
        // numbering: files count from LPARAM 14, so 14 reads as 0 and 20 as 6, while 13 still has
        // wording of its own.
        auto text = LoginProgressStatus(c.message, c.w, c.l, "电信主站", Market);
        if (c.text)
            EXPECT_EQ(text.value_or("(none)"), c.text) << std::hex << c.message << " " << c.w << " " << c.l;
        else
            EXPECT_FALSE(text.has_value()) << std::hex << c.message << " " << c.w;
    }
    EXPECT_EQ(LoginFailedStatus("用户名或密码错误"), "提示: 用户名或密码错误");
    // A null reason and an empty one share the general wording, so the prefix never stands alone.
    EXPECT_EQ(LoginFailedStatus(nullptr), "提示: 出错");
    EXPECT_EQ(LoginFailedStatus(""), "提示: 出错");
}

TEST(LoginSpeedTestSchedule, RunsWhenTheLastTestIsOldOrUnknown) {
    struct Case {
        int ask;
        int32_t last, today;
        int interval;
        bool due;
    };
    // Dates are packed as year, month, day, so plain subtraction would give 100 between 1113 and
    // 1213. Counted in calendar days that is 30, which is not yet due; one day earlier gives 31
    // and is.
    for (const Case& c : std::vector<Case>{
             {1, 0, 20261213, 30, true},          // never tested
             {0, 0, 20261213, 30, true},          // not asked, but never tested either
             {0, 20250101, 20261213, 30, false},  // not asked and tested once
             {1, 20261113, 20261213, 30, false},  // exactly the interval
             {1, 20261112, 20261213, 30, true},
             {1, 20261213, 20261213, 30, false},
             {1, 20260231, 20261213, 30, true},  // a damaged date
         })
        EXPECT_EQ(SpeedTestDue(c.ask, c.last, c.today, c.interval), c.due) << c.ask << " " << c.last;
}

TEST(LoginOfflineLink, ClosesWithOfflineOnlyAtStartUpWithTheInputsEnabled) {
    // The result 3 needs the first argument false and the second true; changing either one gives
    // 2.
    EXPECT_EQ(OfflineModalResult(false, true), 3);
    EXPECT_EQ(OfflineModalResult(false, false), 2);
    EXPECT_EQ(OfflineModalResult(true, true), 2);
}

}  // namespace
