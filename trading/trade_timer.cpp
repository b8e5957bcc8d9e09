// The trading timer step and the position poll.
#include "trading/trade_timer.h"

#include <chrono>
#include <cstring>

#include "trading/trader_api.h"

namespace {
// Throttles the re-query of flagged position lines, matches the answers to those lines and
// computes the trading day number. Tick sends queries and drops requeryFlag; ClearAnsweredPosition
// later drops changedFlag, which until then keeps the line in the next rounds.
constexpr int32_t kPollEvery = 3;
}  // namespace

int PositionPoller::Tick(TradingPage page, EArray<InvestorPosition_Lite>& positions) {
    if (!TradingLoggedIn(page)) return 0;
    if (++ticks_ < kPollEvery) return 0;
    // Reset before the check for the library's function, so a library without it is looked at
    // again after three more ticks.
    ticks_ = 0;
    if (!TraderApi.QuerySinglePosition) return 0;
    int sent = 0;
    InvestorPosition_Lite* lines = positions.GetItems();
    for (int i = 0; i < positions.GetCount(); ++i) {
        InvestorPosition_Lite* line = &lines[i];
        if (!line->requeryFlag && !line->changedFlag) continue;
        // The line's own answer clears changedFlag; a line never answered is asked again on the next round.
        line->requeryFlag = 0;
        TraderApi.QuerySinglePosition(line, line->direction, line->hedgeFlag, 1);
        ++sent;
    }
    return sent;
}

int32_t LocalTradingDayNumber(int year, int month, int day, int hour) {
    using namespace std::chrono;
    const sys_days date{
        year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}}};
    // The extra day is added to the day count, so it carries over month and year ends: 31 December
    // at 19:00 gives the number of 1 January.
    return int32_t(date.time_since_epoch().count()) + (hour >= 18 ? 1 : 0);
}

bool ClearAnsweredPosition(EArray<InvestorPosition_Lite>& positions, const TradeLibPositionRecord& answer) {
    // The extra byte terminates a code that fills its field.
    char code[sizeof answer.code + 1] = {};
    memcpy(code, answer.code, sizeof answer.code);
    bool cleared = false;
    InvestorPosition_Lite* lines = positions.GetItems();
    for (int i = 0; i < positions.GetCount(); ++i) {
        InvestorPosition_Lite* line = &lines[i];
        if (line->direction != answer.direction || line->hedgeFlag != answer.hedgeFlag) continue;
        if (strncmp(line->code, code, sizeof line->code) != 0) continue;
        line->changedFlag = 0;
        // The loop goes on, so several lines with the same key are cleared together.
        cleared = true;
    }
    return cleared;
}
