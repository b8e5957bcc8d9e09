// Markets for the trend chart data tests: a futures market whose variety breaks at 10:15, a night market whose
// session runs past midnight, a stock exchange with the "000300" index and an index-futures exchange; a fake view
// that records what a day asks of it; builders of minute points.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "charts/trend_day.h"
#include "charts/trend_day_view.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

inline MarketSetup BreakFutures() {
    MarketSetup m;
    m.id = 2000;
    m.kind = 1;
    m.folder = "shfe";
    m.open = 900;
    m.close = 1500;
    m.varieties = {{100, "cu", {{900, 1015}, {1030, 1130}, {1330, 1500}}}, {205, "sp", {{900, 1500}}}};
    return m;
}

inline MarketSetup NightFutures() {
    MarketSetup m;
    m.id = 2100;
    m.kind = 1;
    m.folder = "night";
    m.open = 2100;
    m.close = 3900;
    m.varieties = {{100, "au", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    return m;
}

inline MarketSetup StockExchange() {
    MarketSetup m;
    m.id = 1000;
    m.kind = 0;
    m.folder = "sh";
    m.open = 930;
    m.close = 1500;
    m.varieties = {{1, "A", {{930, 1130}, {1300, 1500}}}, {10, "idx", {{930, 1130}, {1300, 1500}}}};
    return m;
}

inline MarketSetup IndexFutures() {
    MarketSetup m;
    m.id = 2300;
    m.kind = 1;
    m.folder = "cffex";
    m.open = 930;
    m.close = 1500;
    m.varieties = {{100, "IF", {{930, 1130}, {1300, 1500}}}};
    return m;
}

// A day market trading round the clock but for the afternoon, so that merging a night overlay overflows one day.
inline MarketSetup LongDayFutures() {
    MarketSetup m;
    m.id = 2200;
    m.kind = 1;
    m.folder = "long";
    m.open = 0;
    m.close = 2359;
    m.varieties = {{100, "ln", {{0, 900}, {1500, 2359}}}};
    return m;
}

constexpr int kBreakMarket = 0, kNightMarket = 1, kStockMarket = 2, kIndexFuturesMarket = 3, kLongMarket = 4;

class ChartMarkets {
  public:
    ChartMarkets() : tree({BreakFutures(), NightFutures(), StockExchange(), IndexFutures(), LongDayFutures()}) {
        tree.NameTable("shfe", {{"cu2405", "沪铜", 0}, {"sp2405", "价差", 1}});
        tree.NameTable("night", {{"au2406", "黄金", 0}});
        tree.NameTable("sh", {{"600000", "浦发银行", 0}, {"000300", "沪深300", 1}, {"000999", "其它指数", 1}});
        tree.NameTable("cffex", {{"IF2406", "沪深300指数期货", 0}});
        tree.NameTable("long", {{"ln2406", "长市", 0}});
        ok = tree.Init();
    }
    STKPTR Ref(int market, int index) const {
        return STKPTR(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
    }
    QuoteRecord& Quote(const STKPTR& p) const { return GetMarket(p.market)->quotes[p.index]; }

    MarketTree tree;
    bool ok = false;
};

class FakeView : public TrendDayView {
  public:
    void RemoveOverlays() override { ++removals; }
    int GetAveragePriceMode(const _TickData*, int) override { return mode; }
    bool ServerAverageFirst() override { return serverFirst; }
    int removals = 0;
    int mode = 0;
    bool serverFirst = false;
};

struct MinutePoint {
    int32_t price;
    double volume;  // running total of the day
    double amount;  // running total of the day
    uint32_t openInterest = 0;
};

inline std::vector<TrendPoint> Points(const std::vector<MinutePoint>& in) {
    std::vector<TrendPoint> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        memset(&out[i], 0, sizeof out[i]);
        out[i].price = in[i].price;
        out[i].volume = in[i].volume;
        out[i].amount = in[i].amount;
        out[i].openInterest = in[i].openInterest;
    }
    return out;
}

// n minutes of one price, one lot a minute.
inline std::vector<TrendPoint> FlatPoints(int n, int32_t price) {
    std::vector<MinutePoint> in;
    for (int i = 0; i < n; ++i) in.push_back({price, double(i + 1), double(i + 1) * price / 100, 1000u + i});
    return Points(in);
}

}  // namespace vxtest
