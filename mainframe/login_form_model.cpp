/*
 * Works out what a login attempt should do next and what it should say, as plain values, without a
 * window or settings. ServerRetryQueue::Build fixes the whole retry order once and Next then hands
 * it out row by row, so Build has to come first. The status functions turn a thread message into
 * text, and LoginStatusLine adds the dots to such a text on each Tick. Only these two classes keep
 * state; the free functions answer from their arguments.
 */
#include "mainframe/login_form_model.h"

#include <cstdio>

#include "core/window_messages.h"
#include "marketdata/bond_figures.h"

namespace {

// Speeds at or above this never come back into a series: the row is out of use.
constexpr int32_t kUnusableSpeedMs = 2001;

// Both fields must be filled; the first row that fails this ends the list, even if later rows are
// filled.
bool Listed(const SpeedServerRow& row) {
    return row.quoteAddress[0] != '\0' && row.name[0] != '\0';
}

// Indexed directly by the lParam of WM_LOGIN_PROGRESS_CONFIG, so the order must match the numbers
// the login thread sends.
const char* const kConfigSteps[] = {
    "提示: 更新市场设置",        "提示: 更新mkinfo.cfg",       "提示: 更新配置文件列表", "提示: 更新夏令时设置",
    "提示: 更新节假日设置",      "提示: 更新非默认工作日设置", "提示: 更新国外期货设置", "提示: 更新外汇汇率",
    "提示: 更新沪深300指标权重", "提示: 更新市场显示列表",     "提示: 更新市场扩展设置", "提示: 更新夜盘周末设置",
    "提示: 更新板块设置",        "提示: 更新债券信息",
};
constexpr LPARAM kConfigStepCount = LPARAM(sizeof kConfigSteps / sizeof kConfigSteps[0]);

// The result is cut at 255 bytes, and a null text is printed as an empty one.
std::string Format(const char* format, const char* text) {
    char line[256];
    snprintf(line, sizeof line, format, text ? text : "");
    return line;
}

}  // namespace

void ServerRetryQueue::Build(SpeedServerRow* rows, int count, int chosen) {
    queue_.clear();
    int listed = 0;
    while (listed < count && listed < kMaxServerRows && Listed(rows[listed])) rows[listed++].tried = 0;
    for (;;) {
        int best = -1;
        for (int i = 0; i < listed; ++i) {
            // Skipping rows already marked lets each pass find the next fastest, and the strict
            // comparison below keeps the lower row on ties. With speeds 30, 0, 2000, 30 and row 0
            // chosen, the queue becomes 1, 3, 2.
            if (i == chosen || rows[i].tried >= 1 || rows[i].speed >= kUnusableSpeedMs) continue;
            if (best < 0 || rows[i].speed < rows[best].speed) best = i;
        }
        if (best < 0) return;
        rows[best].tried = 1;
        queue_.push_back(best);
    }
}

int ServerRetryQueue::Next() {
    if (queue_.empty()) return -1;
    const int row = queue_.front();
    queue_.pop_front();
    return row;
}

std::string LoginStatusLine::Tick() {
    ++dots_;
    std::string shown = Shown();
    // The reset follows the building of the text, so the third dot is still shown in this step.
    if (dots_ > 2) dots_ = 0;
    return shown;
}

std::optional<std::string> LoginProgressStatus(UINT message, WPARAM wParam, LPARAM lParam, const char* serverName,
                                               const std::function<std::string(int)>& marketName) {
    switch (message) {
        case WM_LOGIN_PROGRESS_SYNC:
            return Format("提示: 同步 %s 信息", marketName ? marketName(int(lParam)).c_str() : "");
        case WM_LOGIN_PROGRESS_ARM_TIMEOUT:
            return Format(wParam == 0 ? "尝试连接服务器 %s" : "尝试连接服务器 %s 的缓存IP", serverName);
        case WM_LOGIN_PROGRESS_CONNECTING:
            return std::string("提示: 服务器连接中");
        case WM_LOGIN_PROGRESS_VERSION:
            return std::string(wParam == 0 ? "提示: 检查版本信息" : "提示: 版本需要升级");
        case WM_LOGIN_PROGRESS_CONFIG: {
            if (lParam >= 0 && lParam < kConfigStepCount) return std::string(kConfigSteps[lParam]);
            char line[64];
            // Steps past the table are numbered from 0: with its 14 entries, lParam 14 shows 0 and
            // 15 shows 1.
            snprintf(line, sizeof line, "提示: 更新配置文件 %d", int(lParam - kConfigStepCount));
            return std::string(line);
        }
        case WM_DATACENTER_INIT:
            if (wParam == 0) return std::string("提示: 开始数据初始化");
            if (wParam == 1) return std::string("提示: 初始化期权数据");
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string LoginFailedStatus(const char* text) {
    if (!text || !text[0]) return "提示: 出错";
    return Format("提示: %s", text);
}

bool SpeedTestDue(int askSpeedTest, int32_t lastTest, int32_t today, int intervalDays) {
    if (askSpeedTest == 0 && lastTest != 0) return false;
    const int days = DaysBetweenYmd(lastTest, today);
    // The interval itself is not yet due: with 7 days, a test 7 days old waits and one 8 days old
    // runs. A negative count also makes it due.
    return days > intervalDays || days < 0;
}

int OfflineModalResult(bool relogin, bool inputsEnabled) {
    if (relogin) return 2;
    return inputsEnabled ? 3 : 2;
}
