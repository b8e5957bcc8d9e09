// A market table of the synthetic market's copper futures and Shanghai stocks in a temporary runtime tree, the
// rights to them, a main frame window that records WM_SERVER_PUSH, and helpers for the data files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/current_packed_time.h"
#include "core/login_result.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/main_frame_handle.h"
#include "net/request_queue.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/table_fixture.h"
#include "tools/marketgen/synthetic_market.h"
#include "win32/winuser.h"

namespace nettest {

struct Push {
    uint16_t type;
    uint16_t progress;
    uint32_t stock;
};

inline std::vector<Push>& Pushes() {
    static std::vector<Push> pushes;
    return pushes;
}

inline LRESULT CALLBACK RecordingFrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_SERVER_PUSH) {
        // A past day's trend comes with a pointer to the instrument and the day.
        uint32_t stock = uint32_t(l);
        if ((w >> 16) == kServerPushHistoryTrend && l) memcpy(&stock, reinterpret_cast<const void*>(l), 4);
        Pushes().push_back({uint16_t(w >> 16), uint16_t(w & 0xFFFF), stock});
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

// Markets 2100 (position 0) and 1000 (position 1) with the synthetic market's instruments, their clocks on the
// simulator's trading date at 10:30, all rights granted.
class MarketsFixture : public testing::Test {
  protected:
    static constexpr int kTradingDate = 20260105;

    MarketsFixture() : synthetic_(20260105, kTradingDate), markets_(Setups()) {}

    void SetUp() override {
        for (int m = 0; m < 2; ++m) {
            const marketgen::MarketDef& def = synthetic_.Markets()[m == 0 ? 2 : 0];
            std::vector<vxtest::InstrumentSetup> items;
            // The fixture's stock market defines the share board alone.
            for (const auto& instrument : def.instruments)
                if (m == 0 || instrument.variety == 0)
                    items.push_back({instrument.code, instrument.name, instrument.variety});
            markets_.NameTable(m == 0 ? "shfe" : "sh", items);
        }
        ASSERT_TRUE(markets_.Init());
        memset(MarketRightTable, 0, sizeof MarketRightTable);
        MarketRightTable[0] = {2100, 0xFFFFFFFFu};
        MarketRightTable[1] = {1000, 0xFFFFFFFFu};
        SetClock(2026, 1, 5, 10, 30);
        Pushes().clear();
        TheRequestQueue.Reset();
        SetInfoClient(nullptr);

        frame_ = MakeTestWindow("VxNetHistoryFrame", RecordingFrameProc);
        MainFrameHandle = frame_;
    }
    void TearDown() override {
        MainFrameHandle = nullptr;
        DestroyWindow(frame_);
        memset(MarketRightTable, 0, sizeof MarketRightTable);
    }

    // The clock of both markets, in market time; the base-zone time follows (China time is UTC+8).
    void SetClock(int year, int month, int day, int hour, int minute) {
        for (int m = 0; m < 2; ++m) {
            TMarketData* market = GetMarket(m);
            market->SetServerTime(DateTimeParts(year, month, day, hour, minute, 0));
            market->marketState = kMarketRunning;
            market->ComputeTradeDate();
        }
        CurrentPackedTime = PackedDateTime::Make(year, month, day, hour - 8 >= 0 ? hour - 8 : 0, minute);
    }
    TMarketData* Copper() { return GetMarket(0); }
    int CodeIndex(const char* code) { return Copper()->FindCodeIndex(code); }
    std::string CopperFile(const std::string& relative) const { return markets_.ReadData("shfe/" + relative); }
    bool CopperExists(const std::string& relative) const { return markets_.DataExists("shfe/" + relative); }
    void WriteCopper(const std::string& relative, const std::string& bytes) {
        markets_.DataFile("shfe/" + relative, bytes);
    }
    std::string CopperPath(const std::string& relative) const { return markets_.Tree().Data() + "/shfe/" + relative; }

    static std::vector<vxtest::MarketSetup> Setups() {
        vxtest::MarketSetup copper;
        copper.id = 2100;
        copper.kind = 1;
        copper.folder = "shfe";
        copper.varieties = {{1, "cu", {{900, 1130}, {1300, 1500}}},
                            {1, "al", {{900, 1130}, {1300, 1500}}},
                            {1, "au", {{900, 1130}, {1300, 1500}}},
                            {1, "rb", {{900, 1130}, {1300, 1500}}},
                            {1, "ru", {{900, 1015}, {1030, 1130}, {1330, 1500}}}};
        vxtest::MarketSetup stocks;
        stocks.id = 1000;
        stocks.kind = 0;
        stocks.folder = "sh";
        stocks.open = 930;
        stocks.varieties = {{0, "A", {{930, 1130}, {1300, 1500}}}};
        return {copper, stocks};
    }

    marketgen::SyntheticMarket synthetic_;
    vxtest::MarketTree markets_;
    HWND frame_ = nullptr;
};

// Bars as a file holds them: one per time given.
inline std::string BarFile(const std::vector<PackedDateTime>& times, int32_t close = 100) {
    std::string bytes;
    for (PackedDateTime t : times) {
        BarRecord bar{};
        bar.time = t.Value();
        bar.close = close;
        bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    return bytes;
}

inline std::vector<BarRecord> Bars(const std::string& bytes) {
    std::vector<BarRecord> bars(bytes.size() / sizeof(BarRecord));
    if (!bars.empty()) memcpy(bars.data(), bytes.data(), bars.size() * sizeof(BarRecord));
    return bars;
}

}  // namespace nettest
