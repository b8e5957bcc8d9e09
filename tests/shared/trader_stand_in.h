// The trading area driven without a screen or a broker library: a trading frame with no area window, and the trader
// table bound to stand-ins that answer as investor 8001 trading on 2026-01-05. Header-only, so the benchmarks and
// the fuzz targets build on it too.
#pragma once

#include <cstdlib>
#include <cstring>

#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace vxtest {

namespace standin {

// What the queries return (0: asked).
inline int QueryAnswer = 0;

inline int Version() {
    return TRADER_DLL_VERSION;
}
inline void FreeBlock(void* block) {
    free(block);
}
inline int Investor(char*, char* id, void*) {
    if (id) strcpy(id, "8001");
    return 0;
}
inline int TradeDate(char* date) {
    strcpy(date, "20260105");
    return 0;
}
inline int QueryOrders(int) {
    return QueryAnswer;
}
inline int QueryAll() {
    return QueryAnswer;
}
inline int QueryTrades(const char*, const char*, int) {
    return QueryAnswer;
}
inline int QueryAccount(const char*, int) {
    return QueryAnswer;
}
// An exchange whose id starts with S (SHFE) books today's positions apart.
inline int CloseToday(const char* exchange) {
    return exchange && exchange[0] == 'S';
}

}  // namespace standin

// Clears the trader table and binds the stand-ins; blocks of handled events go back through freeBlock.
inline void BindTraderStandIn(void (*freeBlock)(void*) = standin::FreeBlock) {
    TraderApi = {};
    TraderApi.GetTraderDllVersion = standin::Version;
    TraderApi.TraderDllFree = freeBlock;
    TraderApi.GetInvestor = standin::Investor;
    TraderApi.GetTradeDate = standin::TradeDate;
    TraderApi.QueryOrder = standin::QueryOrders;
    TraderApi.ProcessCloseToday = standin::CloseToday;
}

// Binds the position, position-detail, bank, trade and account queries as well.
inline void AnswerEveryQuery() {
    TraderApi.QueryInvestorPosition = standin::QueryOrders;
    TraderApi.QueryInvestorPositionDetail = standin::QueryAll;
    TraderApi.QueryBank = standin::QueryAll;
    TraderApi.QueryTrade = standin::QueryTrades;
    TraderApi.QueryTradingAccount = standin::QueryAccount;
}

}  // namespace vxtest
