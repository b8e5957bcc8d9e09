// A held position double-clicked in the list while a trend chart shows its contract and prices are taken from the
// chart (GrapPriceMode 1): panel A is prepared for the close and the pointer waits on the side panel's price the
// close would take; a double click there sends that close. A chart of another contract leaves the pointer alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "charts/draw_view.h"
#include "charts/trend_form.h"
#include "core/util_globals.h"
#include "mainframe/frame_page.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/profile.h"
#include "win32/winuser.h"

using namespace vxtest;

namespace {

class PositionCloseOnChart : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        RegisterTrendChart();
        // A seat whose exchanges close today's positions apart offers 转今 in panel A's offset box.
        WritePrivateProfileStringA("UI", "OffsetFlagList", "订立,转今,转让",
                                   (markets_.Tree().Cfg() + "/consign.ini").c_str());
        TradeLoginFlowOnScreen::SetUp();
    }
    void TearDown() override {
        GrapPriceMode = savedMode_;
        TradeLoginFlowOnScreen::TearDown();
        RegisterViewClass(ViewKind::Trend, nullptr);
    }
    // The page's active cell turned into a trend chart of the contract, its side panel laid out.
    TDrawView* ShowTrend(const STKPTR& contract) {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(contract);
        auto* chart = dynamic_cast<TDrawView*>(page->CreateView(cell->node, a, true, 1, false));
        if (!chart) return nullptr;
        chart->Activate();
        POINT at{};
        EXPECT_TRUE(PumpUntil([&] { return chart->shown != 0 && chart->PanelPriceCellCentre(5, at); }));
        return chart;
    }
    // The position's row double-clicked as the trader does.
    void DoubleClickRow(const char* code) {
        TMFrame& f = *frame_;
        int row = -1;
        for (int i = 0; i < f.XPListView3->Items->Count && row < 0; ++i)
            if (std::string(AnsiString(f.XPListView3->Items->Item[i]->Caption).c_str()).find(code) != std::string::npos)
                row = i;
        ASSERT_GE(row, 0);
        const TRect r = f.XPListView3->Items->Item[row]->DisplayRect(drBounds);
        DoubleClick(f.XPListView3->Handle, r.left + 20, (r.top + r.bottom) / 2);
    }
    static POINT Pointer() {
        POINT p{};
        GetCursorPos(&p);
        return p;
    }

    int savedMode_ = GrapPriceMode;
};

TEST_F(PositionCloseOnChart, TheDoubleClickedPositionPutsThePointerOnTheBidItsCloseTakesAndADoubleClickThereSells) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle) && !IsWindowVisible(f.Panel11->Handle); }));
    f.SetBounds(0, 0, 1600, 1000);
    int ask = 0;
    ASSERT_NO_FATAL_FAILURE(BuyTwoCopperLots(ask));
    const CContractInfo* contract = FindTradeContract(f.Trade->Stores().contracts, "cu2601");
    ASSERT_NE(contract, nullptr);
    const STKPTR quote(contract->stkptr);
    const NAMEITEM* item = GetNameItem(quote);
    ASSERT_NE(item, nullptr);
    const int32_t scale = int32_t(item->divisor ? item->divisor : 1000);
    const int tick = int(contract->priceTick + 0.5);
    QuoteRecord& q = GetMarket(quote.market)->quotes[quote.index];
    q.last = ask * scale;
    q.ask[0].price = ask * scale;
    q.bid[0].price = (ask - tick) * scale;
    GrapPriceMode = 1;
    TradingOptions.FastClosePosition = false;

    // A chart of another instrument, which the contract box does not follow: the panel is prepared, the pointer
    // stays off the chart.
    TradingOptions.SyncContract = false;
    const STKPTR other(quote.market, 0, quote.index == 0 ? 1 : 0);
    TDrawView* stranger = ShowTrend(other);
    ASSERT_NE(stranger, nullptr);
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow("cu2601"));
    ASSERT_TRUE(PumpUntil([&] { return !f.XPButton1032->Enabled && f.XPButton1033->Enabled; }));
    EXPECT_EQ(stranger->attr.contract.Get().index, other.index);
    RECT chartArea{};
    GetWindowRect(stranger->GetHandle(), &chartArea);
    const POINT away = Pointer();
    EXPECT_FALSE(PtInRect(&chartArea, away)) << away.x << "," << away.y;
    TradingOptions.SyncContract = true;

    // The chart of the held contract: the pointer on the centre of its best bid, the price a long's close takes.
    TDrawView* chart = ShowTrend(quote);
    ASSERT_NE(chart, nullptr);
    f.XPButton1032->Enabled = true;
    POINT bid{};
    ASSERT_TRUE(chart->PanelPriceCellCentre(5, bid));
    SetCursorPos(3, 3);
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow("cu2601"));
    ASSERT_TRUE(PumpUntil([&] {
        const POINT p = Pointer();
        return p.x == bid.x && p.y == bid.y;
    })) << Pointer().x
        << "," << Pointer().y << " not " << bid.x << "," << bid.y;
    EXPECT_FALSE(f.XPButton1032->Enabled);
    EXPECT_TRUE(f.XPButton1033->Enabled);
    Save(&f, "position_close_pointer_on_bid");

    // A double click where the pointer waits sells the held two at the bid.
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDYES);
    // The window under the pointer takes the clicks, as the display would hand them to it.
    const HWND under = WindowFromPoint(bid);
    ASSERT_TRUE(under && (under == chart->GetHandle() || IsChild(chart->GetHandle(), under)));
    POINT inPanel = bid;
    ScreenToClient(under, &inPanel);
    DoubleClick(under, inPanel.x, inPanel.y);
    char expected[96];
    snprintf(expected, sizeof expected, "OrderInsert|cu2601|SHFE|%d|", ask - tick);
    std::string sent;
    EXPECT_TRUE(PumpUntil([&] {
        const std::string journal = SimJournal();
        const size_t at = journal.find(expected);
        if (at == std::string::npos) return false;
        sent = journal.substr(at, journal.find('\n', at) - at);
        return true;
    })) << expected
        << "\n"
        << SimJournal();
    // OrderInsert|code|exchange|price|volume|side|offset|...: a sell that closes the part held.
    std::vector<std::string> fields;
    for (size_t at = 0; at <= sent.size();) {
        const size_t bar = std::min(sent.find('|', at), sent.size());
        fields.push_back(sent.substr(at, bar - at));
        at = bar + 1;
    }
    ASSERT_GE(fields.size(), 7u) << sent;
    EXPECT_EQ(fields[5], "1") << sent;
    EXPECT_EQ(fields[6], Held("cu2601")->positionKind == 2 ? "3" : "1") << sent;
}

}  // namespace
