// A real-time client connected to the in-process simulator over loopback, a market table of two markets, and a
// main-frame window that records the quote events and connection losses it is sent and posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/real_clnt.h"
#include "net/real_records.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "testing/harness.h"

namespace vxtest {

struct FrameEvent {
    UINT message;
    WPARAM w;
    LPARAM l;
    QuoteEventSlot slot;  // for sent record events: the ring slot as it was while the handler waited
};

inline std::vector<FrameEvent>& FrameEvents() {
    static std::vector<FrameEvent> events;
    return events;
}

inline LRESULT CALLBACK RealFrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_QUOTE_EVENT || msg == WM_CONNECTION_LOST) {
        FrameEvent e{msg, w, l, {}};
        if (msg == WM_QUOTE_EVENT && (w >> 16) == 1) e.slot = *reinterpret_cast<const QuoteEventSlot*>(l);
        // The block of a kick notice belongs to the receiver.
        if (msg == WM_CONNECTION_LOST && w == 2 && l) {
            e.l = 2;
            GuardedFree(reinterpret_cast<void*>(l));
        }
        FrameEvents().push_back(e);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

constexpr uint16_t kFutures = 2100;
constexpr uint16_t kStocks = 1000;

// Market 0: futures with a plain variety, an index variety and one that trades without volume; market 1: stocks.
class RealClientTest : public testing::Test {
  protected:
    RealClientTest() : tree_({Futures(), Stocks()}) {}

    static MarketSetup Futures() {
        MarketSetup m;
        m.id = kFutures;
        m.kind = 1;
        m.folder = "shfe";
        m.capacity = 16;
        m.open = 900;
        m.close = 1500;
        m.varieties = {{100, "cu", {{900, 1130}, {1300, 1500}}},
                       {10, "IX", {{900, 1130}, {1300, 1500}}},
                       {130, "bd", {{900, 1130}, {1300, 1500}}}};
        return m;
    }
    static MarketSetup Stocks() {
        MarketSetup m;
        m.id = kStocks;
        m.kind = 0;
        m.folder = "sh";
        m.capacity = 300;
        m.varieties = {{1, "A", {{930, 1130}, {1300, 1500}}}};
        return m;
    }

    void SetUp() override {
        tree_.NameTable("shfe", {{"cu2601", "铜", 0}, {"IX01", "指数", 1}, {"bd01", "债", 2}});
        std::vector<InstrumentSetup> stocks;
        for (int i = 0; i < StockCount(); ++i) {
            char code[16];
            snprintf(code, sizeof code, "6%05d", i + 1);
            stocks.push_back({code, code, 0});
        }
        tree_.NameTable("sh", stocks);
        ASSERT_TRUE(tree_.Init());
        for (int m = 0; m < MarketCount; ++m) GetMarket(m)->marketState = kMarketRunning;
        ESockWnd::CreateShared();
        frame_ = nettest::MakeTestWindow("VxRealFrameTest", RealFrameProc);
        MainFrameHandle = frame_;
        FrameEvents().clear();
        DecompressMode = 0;
        ASSERT_TRUE(sim_.Start());
    }
    void TearDown() override {
        client_.reset();
        sim_.Stop();
        MainFrameHandle = nullptr;
        DestroyWindow(frame_);
        ESockWnd::DeleteShared();
    }
    virtual int StockCount() const { return 12; }

    // A client on the simulator's real-time channel, armed for readiness messages.
    void Connect() {
        const int before = sim_.AcceptedClients(quotesim::Channel::Realtime);
        client_ = std::make_unique<TRealDataClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(quotesim::Channel::Realtime)), kPathOpen);
        ASSERT_TRUE(client_->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
        ASSERT_TRUE(sim_.WaitForClients(quotesim::Channel::Realtime, before + 1, vxtest::kWaitLimitMs));
    }
    void Push(const std::string& bytes) { ASSERT_TRUE(sim_.SendBytes(quotesim::Channel::Realtime, bytes)); }
    // Pushes records in one plain frame and waits until the frame window has seen that many more events.
    void PushRecords(const std::string& records, size_t events) {
        const size_t before = FrameEvents().size();
        Push(quotesim::RecordsFrame(records, quotesim::Packing::Plain));
        ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() >= before + events; }));
    }
    // Everything the socket has delivered so far has been handled: a marker record round trip.
    // Events of frames pushed before it may still be on their way: the marker's own event is waited for.
    void Settle() {
        const size_t before = FrameEvents().size();
        const WPARAM marker = WPARAM((2u << 16) | kForcedRestartCommand);
        Push(quotesim::RecordsFrame(quotesim::ServerCommandBytes(kForcedRestartCommand), quotesim::Packing::Plain));
        ASSERT_TRUE(PumpUntil([&] {
            auto& events = FrameEvents();
            return events.size() > before && events.back().message == WM_QUOTE_EVENT && events.back().w == marker;
        }));
        FrameEvents().pop_back();
    }
    std::vector<FrameEvent> Events(UINT message) const {
        std::vector<FrameEvent> out;
        for (auto& e : FrameEvents())
            if (e.message == message) out.push_back(e);
        return out;
    }
    static QuoteRecord& Quote(int market, int instrument) { return GetMarket(market)->quotes[instrument]; }
    static RecentTrades& Trades(int market, int instrument) { return GetMarket(market)->recentTrades[instrument]; }

    MarketTree tree_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<TRealDataClnt> client_;
    HWND frame_ = nullptr;
};

// A quote of the futures market's first instrument with a one-level book around last.
inline quotesim::QuoteFields CopperQuote(int32_t last, double volume, int32_t bid = 0, int32_t ask = 0) {
    quotesim::QuoteFields q;
    q.marketId = kFutures;
    q.code = "cu2601";
    q.time = 100000;
    q.high = last + 100;
    q.low = last - 100;
    q.last = last;
    q.totalVolume = volume;
    q.currentVolume = 1;
    q.bids[0] = {bid, 5};
    q.asks[0] = {ask, 6};
    return q;
}

}  // namespace vxtest
