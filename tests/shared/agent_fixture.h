// A running futures market for the data-agent tests, hidden windows that record every WM_DATA_AGENT they are sent,
// and builders of tick and trend files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/quote_change_flags.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

// One WM_DATA_AGENT as it arrived; agent is the index from lParam, not a pointer.
struct AgentNotice {
    HWND window;
    WPARAM code;
    LPARAM agent;
    int count;  // what GetData gave the window at that moment
};

// One list for all windows, in order of arrival. Being a static of an inline function, it is the
// same list in every source file that includes this header, so tests must clear it between them.
inline std::vector<AgentNotice>& AgentNotices() {
    static std::vector<AgentNotice> notices;
    return notices;
}

// Reads the agent's count while the message is being handled, since it may have changed by the
// time the test looks. The count stays -1 when lParam names no agent.
inline LRESULT AgentWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DATA_AGENT) {
        int n = -1;
        if (CDataAgent* agent = GetDataAgent(static_cast<int>(lParam))) agent->GetData(nullptr, &n);
        AgentNotices().push_back({hwnd, wParam, lParam, n});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A hidden window of a registered class, as a view's would be.
class AgentWindow {
  public:
    AgentWindow() {
        static bool registered = false;
        // The class is registered once per process; registering the same name again would fail.
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = AgentWindowProc;
            wc.lpszClassName = "VxAgentView";
            RegisterClassExA(&wc);
            registered = true;
        }
        // Created without WS_VISIBLE, so it never shows, yet it can be sent messages like any
        // other window.
        hwnd_ = CreateWindowExA(0, "VxAgentView", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~AgentWindow() { DestroyWindow(hwnd_); }
    // A copy would destroy the same window a second time.
    AgentWindow(const AgentWindow&) = delete;
    AgentWindow& operator=(const AgentWindow&) = delete;
    HWND Handle() const { return hwnd_; }
    // The handle as the integer by which requests and releases name a subscriber.
    intptr_t Id() const { return reinterpret_cast<intptr_t>(hwnd_); }
    // Picks this window's codes out of the shared list, oldest first.
    std::vector<WPARAM> Codes() const {
        std::vector<WPARAM> out;
        for (const AgentNotice& n : AgentNotices())
            if (n.window == hwnd_) out.push_back(n.code);
        return out;
    }

  private:
    HWND hwnd_;
};

// Records of a tick file as the server writes them: cumulative volumes.
struct TickSetup {
    int price;
    // The running total of the day, not the size of the deal: deals of 5 and then 3 are given as 5
    // and 8.
    double volume;
    uint8_t side = 3;
    uint32_t openInterest = 0;
    int hour = 9, minute = 30, second = 0;
};

// Lays out the header followed by the records as raw memory, so the structs' layout is the file's
// layout. The date of every record comes from created; the ticks are written in the order given,
// unsorted.
inline std::string TickFileBytes(const DateTimeParts& created, const std::vector<TickSetup>& ticks) {
    TickFileHeader header;
    header.clock = created;
    header.dayTotal = static_cast<uint32_t>(ticks.size());
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const TickSetup& s : ticks) {
        // Zeroed first, so fields that TickSetup does not cover are written as 0.
        TickRecord r{};
        DateTimeParts t(created.year, created.month, created.day, s.hour, s.minute, s.second);
        r.time = t.ToTickTime().Value();
        r.side = s.side;
        r.price = s.price;
        r.volume = s.volume;
        r.openInterest = s.openInterest;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

inline std::string TrendFileBytes(const DateTimeParts& created, const TrendFileHeader& base,
                                  const std::vector<TrendPoint>& points) {
    // Only the clock is replaced. Nothing is worked out from points, so whatever else the header
    // should say about them must already be in base.
    TrendFileHeader header = base;
    header.clock = created;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const TrendPoint& p : points) bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    return bytes;
}

// A minute in which the price did not move: open, high and low all equal price.
inline TrendPoint Point(int price, double volume, double amount = 0) {
    TrendPoint p{};
    p.price = price;
    p.open = p.high = p.low = price;
    p.volume = volume;
    p.amount = amount;
    return p;
}

// Market 0: futures, sessions 09:00-11:30 and 13:00-15:00 (270 minutes), running on Tuesday 2024-03-12 10:00.
// Instruments: IF2403 (prices in units of 1/1000), IF2406, IF2409.
class AgentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MarketSetup setup;
        setup.id = 2000;
        setup.kind = kMarketFutures;
        setup.folder = "cffex";
        setup.zone = 8;
        // Session ends are clock times written as hhmm: 900 to 1130 is 150 minutes and 1300 to
        // 1500 is 120, together 270.
        setup.varieties = {{100, "IF", {{900, 1130}, {1300, 1500}}}};
        tree = std::make_unique<MarketTree>(std::vector<MarketSetup>{setup});
        // Written before Init, after which the market must hold exactly these three instruments.
        tree->NameTable("cffex", {{"IF2403", "a"}, {"IF2406", "b"}, {"IF2409", "c"}});
        ASSERT_TRUE(tree->Init());
        m = GetMarket(0);
        ASSERT_EQ(m->instrumentCount, 3);
        m->marketState = kMarketRunning;
        SetClock(10, 0);
        // Cleared last, so notices sent while the market was being set up do not reach the test.
        AgentNotices().clear();
    }
    void TearDown() override {
        // Subscriptions are given up while the market tree still exists. Windows local to the test
        // body are already destroyed by now, so their handles serve only as keys here.
        ReleaseAll();
        AgentNotices().clear();
        tree.reset();
    }
    // Leaves the shared table free for the next test, whatever this one left subscribed.
    static void ReleaseAll() {
        for (int i = 0; i < DataAgentTable().GetCount(); ++i) {
            CDataAgent* a = GetDataAgent(i);
            // Takes the first subscriber again and again, which ends because each release lowers
            // the count. The agent is looked up afresh every time, as it may be gone after its
            // last release.
            while (a && a->windowCount > 0) {
                DataAgentRelease(i, reinterpret_cast<intptr_t>(a->windows[0]), 0);
                a = GetDataAgent(i);
            }
            while (a && a->dependentCount > 0) {
                // The same for dependents, with 1 in place of the 0 passed for windows.
                DataAgentRelease(i, a->dependents[0], 1);
                a = GetDataAgent(i);
            }
        }
    }
    void SetClock(int hour, int minute, int second = 0) { SetTime(DateTimeParts(2024, 3, 12, hour, minute, second)); }
    void SetTime(const DateTimeParts& t) {
        // The trade date is worked out from the server time, so the time has to be set first.
        m->SetServerTime(t);
        m->ComputeTradeDate();
    }
    static STKPTR Stock(uint16_t index) { return STKPTR(0, 0, index); }
    int Request(uint16_t instrument, DataAgentType type, int period, const AgentWindow& w) {
        return DataAgentRequest({Stock(instrument), type, period, w.Id(), 0});
    }
    // Does not check for null: index must be that of a live agent.
    CDataAgent& Agent(int index) { return *GetDataAgent(index); }
    QuoteRecord& Quote(uint16_t instrument) { return m->quotes[instrument]; }
    // One deal of volume at price, as the real-time client writes it into the quote and hands it on.
    void Deal(uint16_t instrument, int price, double volume, int side = kTradeAtAsk) {
        // The quote is brought up to date before the notice goes out, so whoever handles it sees
        // the new totals. A deal of 2 at 3500 adds 2 to totalVolume and 7000 to amount.
        QuoteRecord& q = Quote(instrument);
        q.last = price;
        q.currentVolume = static_cast<float>(volume);
        q.totalVolume += volume;
        q.amount += price * volume;
        DataAgentNotify(Stock(instrument).ToInt(), q, kTradeHappened | side);
    }
    std::unique_ptr<MarketTree> tree;
    // Fetched again in each SetUp, because each test builds its own tree.
    TMarketData* m = nullptr;
    // The same day as SetClock uses, so files stamped with it belong to the running day.
    const DateTimeParts today{2024, 3, 12, 9, 0, 0};
};

}  // namespace vxtest
