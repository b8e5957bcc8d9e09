// The chart view base hosted in a test chart on a page: the side panel's width, auto-hide and side, the tabs, the
// quote panel's rows and price clicks, the deal list, the commands of the popup menu, the drop target and the close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charts/big_amount.h"
#include "charts/drop_target.h"
#include "charts/quote_panel_items.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/hot_keys.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "tests/shared/draw_view_fixture.h"
#include "marketdata/blocks.h"
#include "tests/formula/form_input.h"
#include "tests/shared/agent_fixture.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "views/view_helpers.h"
#include "win32/ole2.h"
#include "win32/profile_reads.h"
#include "win32/vxgui.h"

namespace {

using namespace vxtest;

std::vector<std::string> Tabs(TDrawView* chart) {
    std::vector<std::string> tabs;
    // The captions are copied out so that a test can compare the whole row of tabs, order
    // included, in one step.
    TStrings* list = chart->TabChooser->GetTabs();
    for (int i = 0; i < list->GetCount(); ++i) tabs.push_back(list->Get(i).c_str());
    return tabs;
}

bool HitSet(const RECT& r) {
    // A row that the last paint left out has an empty rectangle, so its width tells whether it was
    // drawn.
    return r.right > r.left;
}

// A text data object as a quote board's drag hands over.
class TextData : public IDataObject {
  public:
    explicit TextData(std::string text) : text_(std::move(text)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The object lives on the test's stack, so the counts are constants and Release deletes
    // nothing; it has to outlive the drop call that uses it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        // The medium needs a global memory block, with one byte more than the text for the closing
        // zero.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text_.size() + 1);
        memcpy(GlobalLock(block), text_.c_str(), text_.size() + 1);
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no releasing object named, the block belongs to the receiver, which frees it
        // through ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override {
        // The tymed field is a bit mask, so a request that lists several media still passes if
        // global memory is among them.
        return f && f->cfFormat == CF_TEXT && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  private:
    std::string text_;
};

class SidePanel : public ChartTest {};

TEST_F(SidePanel, IsAsWideAsItsFiguresAndHidesInANarrowView) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    EXPECT_EQ(SidePanelWidth(7, 12), 230);
    EXPECT_EQ(chart->Panel1->GetWidth(), 230);
    ASSERT_TRUE(chart->Panel1->GetVisible());
    EXPECT_EQ(chart->Panel1->GetLeft(), chart->GetClientWidth() - 230);

    // These widths sit on both sides of the limit: 330 leaves 100 pixels beside the 230 of the
    // panel and hides it, 331 leaves 101 and shows it.
    for (int width : {330, 331}) {
        chart->SetBounds(0, 0, width, 500);
        Drain();
        EXPECT_EQ(chart->Panel1->GetVisible(), width == 331) << width;
    }
    // Unchecked, a wide view keeps it hidden.
    chart->N5Click(chart->N5);
    EXPECT_FALSE(chart->Panel1->GetVisible());
    // Widening the view would bring back a panel hidden for lack of room, but not one the user
    // switched off.
    chart->SetBounds(0, 0, 800, 500);
    Drain();
    EXPECT_FALSE(chart->Panel1->GetVisible());
    // The command is a toggle, so the second call undoes the first.
    chart->N5Click(chart->N5);
    EXPECT_TRUE(chart->Panel1->GetVisible());
}

TEST_F(SidePanel, StandsLeftWithBitTwoAndTheCommandBoxMovesRight) {
    ASSERT_TRUE(ready);
    TestChart* right = Open(Ref(kFutures, 0));
    ASSERT_TRUE(right && right->drawCmdBox);
    RECT box;
    // Window rectangles come in screen coordinates and must be converted to the chart's client
    // area before they are compared with the panel's position.
    GetWindowRect(right->drawCmdBox->hwnd, &box);
    POINT at{box.left, box.top};
    ScreenToClient(right->GetHandle(), &at);
    // The box ends one pixel short of the panel's left edge.
    EXPECT_EQ(at.x, right->Panel1->GetLeft() - right->drawCmdBox->boxWidth - 1);
    EXPECT_EQ(at.y, 1);

    TestChart* left = Open(Ref(kFutures, 0), ViewKind::Trend, kPropertyPanelLeft);
    ASSERT_TRUE(left && left->drawCmdBox);
    EXPECT_EQ(left->Panel1->GetLeft(), 0);
    GetWindowRect(left->drawCmdBox->hwnd, &box);
    at = POINT{box.left, box.top};
    ScreenToClient(left->GetHandle(), &at);
    // With the panel on the left the two boxes share the right edge, the drawing box to the left
    // of the other, with 3 pixels of gaps in all.
    EXPECT_EQ(at.x, left->GetClientWidth() - left->cmdBox->boxWidth - left->drawCmdBox->boxWidth - 3);
}

TEST_F(SidePanel, TabsFollowTheViewKindAndTheContract) {
    ASSERT_TRUE(ready);
    TestChart* trend = Open(Ref(kFutures, 0));
    ASSERT_TRUE(trend);
    EXPECT_EQ(Tabs(trend), (std::vector<std::string>{"笔", "价"}));
    // False takes the price tab away, which leaves a trend view with the same single tab as a
    // candle view.
    trend->SetupSideTabs(false);
    EXPECT_EQ(Tabs(trend), (std::vector<std::string>{"笔"}));
    TestChart* candles = Open(Ref(kFutures, 0), ViewKind::KLine);
    ASSERT_TRUE(candles);
    EXPECT_EQ(Tabs(candles), (std::vector<std::string>{"笔"}));
    EXPECT_EQ(candles->TabChooser->GetTabIndex(), 0);
    // A futures option has its facts page.
    TestChart* option = Open(Ref(kFutures, 2));
    ASSERT_TRUE(option);
    EXPECT_EQ(Tabs(option), (std::vector<std::string>{"笔", "价", "资"}));
    // Setting the index in code must run the same page switch as a click: the paint box and the
    // deal grid take turns in one place.
    option->TabChooser->SetTabIndex(2);
    EXPECT_TRUE(option->PaintBox1->GetVisible());
    EXPECT_FALSE(option->StringGrid1->GetVisible());
    option->TabChooser->SetTabIndex(0);
    EXPECT_TRUE(option->StringGrid1->GetVisible());
}

// Detail items as a comma list.
void SetItems(TDrawView* chart, std::vector<uint8_t> items) {
    // The array is cleared first so that the entries after the new items are zero and nothing of
    // an earlier, longer list remains. The caller keeps the list within the array's length.
    memset(chart->attr.detailItems, 0, sizeof chart->attr.detailItems);
    for (size_t i = 0; i < items.size(); ++i) chart->attr.detailItems[i] = items[i];
}

TEST_F(SidePanel, AFuturesBookWithoutDeepLevelsShowsBuyAndSellRowsOnly) {
    ASSERT_TRUE(ready);
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = Quote(p);
    q.prevSettlement = 50000000;
    q.bid[0] = {50010000, 3};
    q.ask[0] = {50020000, 4};
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    chart->PaintQuotePanel();
    // Rectangles 0 to 9 follow the book from top to bottom: ask level n is at 5 - n and bid level
    // n at 4 + n. The best ask is therefore 4 and the best bid 5, and three levels fill 2 to 7.
    EXPECT_TRUE(HitSet(chart->hitRects[4]));
    EXPECT_TRUE(HitSet(chart->hitRects[5]));
    for (int i : {0, 1, 2, 3, 6, 7, 8, 9}) EXPECT_FALSE(HitSet(chart->hitRects[i])) << i;

    // Levels 4 and 5 empty on the bid side only: three levels on both sides.
    for (int i = 1; i < 5; ++i) q.ask[i] = {50020000 + i * 10000, 1};
    q.bid[1] = {50000000, 1};
    q.bid[2] = {49990000, 1};
    // A repaint has to set the rectangles anew, since the rows shown depend on the quote at that
    // moment.
    chart->PaintQuotePanel();
    for (int i : {2, 3, 4, 5, 6, 7}) EXPECT_TRUE(HitSet(chart->hitRects[i])) << i;
    for (int i : {0, 1, 8, 9}) EXPECT_FALSE(HitSet(chart->hitRects[i])) << i;
    // Asks run from the top down: level 3 above level 1, the bids below them.
    EXPECT_LT(chart->hitRects[2].top, chart->hitRects[4].top);
    EXPECT_LT(chart->hitRects[4].top, chart->hitRects[5].top);
}

// The best bid and ask stand out in the shared bid/ask font, the figures' face enlarged by 买一卖一字体放大 (6 by
// default), where the trader looks first; at 0 they take the figures' own font. Measured in the real fonts, with
// the shipped scheme's figures (bold 16-pixel Arial) and its 12-pixel 宋体 in the slot after them.
TEST_F(SidePanel, TheBestBidAndAskAreDrawnInTheEnlargedBidAskFont) {
    ASSERT_TRUE(ready);
    // The colour scheme is global, so it is kept here and put back at the end, with the fonts
    // rebuilt from it.
    const COLORSCHEME shipped = ColorScheme;
    ColorScheme.fonts[kFontPanelValue] = FontSetting{1, "Arial", 16};
    ColorScheme.fonts[kFontPanelValue + 1] = FontSetting{0, "宋体", 12};
    // Without a measuring function the panel uses the real fonts, which the comparison of widths
    // needs.
    SetSidePanelMeasure(nullptr);
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = Quote(p);
    q.prevSettlement = 50000000;
    q.bid[0] = {50010000, 3};
    q.ask[0] = {50020000, 4};
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    char bid[kQuoteFieldText];
    int colour = 0;
    // The panel's own text of the best bid is fetched so that the test measures the same
    // characters that are painted.
    chart->FormatQuoteField(16, bid, colour);
    HDC dc = CreateCompatibleDC(nullptr);
    for (int zoom : {6, 0, 10}) {
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom1", zoom);
        // The fonts take the zoom when they are created, so both sets are rebuilt after the write
        // and before the paint.
        CreateViewFonts();
        CreateChartFonts();
        chart->PaintQuotePanel();
        // The rectangle of the best bid fits its text, so its width shows which font was used.
        const RECT box = chart->hitRects[5];
        const int figures = MeasureSideText(dc, ChartFont(kFontPanelValue), bid).cx;
        EXPECT_EQ(box.right - box.left, MeasureSideText(dc, ViewBidAskFont, bid).cx) << zoom;
        if (zoom > 0)
            EXPECT_GT(box.right - box.left, figures) << zoom;
        else
            EXPECT_EQ(box.right - box.left, figures);
        // The row must hold the enlarged digits plus 4 pixels, or a large zoom would run into the
        // next row.
        EXPECT_GE(box.bottom - box.top, MeasureSideText(dc, ViewBidAskFont, "0").cy + 4) << zoom;
    }
    DeleteDC(dc);
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom1", 6);
    ColorScheme = shipped;
    CreateViewFonts();
    CreateChartFonts();
}

TEST_F(SidePanel, AnOddItemBeforeAGroupChangeStandsAloneAndThePanelTakesItsRowsHeight) {
    ASSERT_TRUE(ready);
    const STKPTR p = Ref(kFutures, 0);
    Quote(p).prevSettlement = 50000000;
    Quote(p).open = 50100000;
    Quote(p).high = 50200000;
    Quote(p).low = 49900000;
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    // Previous settlement, open and high in pairs, then the limits' group would follow a first level row.
    SetItems(chart, {4, 6, 8, 17, 10});
    chart->PaintQuotePanel();
    // The rectangle numbers follow neither the item codes nor the order on the panel: the low has
    // 11 but stands last.
    const RECT settle = chart->hitRects[10], open = chart->hitRects[12], high = chart->hitRects[13];
    const RECT low = chart->hitRects[11];
    EXPECT_EQ(settle.top, open.top);
    EXPECT_LT(settle.left, open.left);
    EXPECT_GT(high.top, settle.top);
    EXPECT_EQ(high.left, settle.left);  // alone in the left column
    // The bid row comes below a line under the lone item; the low starts a new pair after it.
    EXPECT_GT(chart->hitRects[5].top, high.bottom);
    EXPECT_EQ(low.left, settle.left);
    // Rows of 18 pixels (14 high text + 4), the first level also 18: title 14 + 5, the pair, the lone item, a
    // line, the bid row, a line, the low and the closing line.
    EXPECT_EQ(chart->quotePanelHeight, chart->MsgPage->GetHeight());
    // This makes 94. A pair shares one row of 18, while the lone high takes a full row for itself.
    EXPECT_EQ(chart->quotePanelHeight, 19 + 18 + 18 + 1 + 18 + 1 + 18 + 1);
}

TEST_F(SidePanel, APriceClickPassesTheRawPriceOverTheScaleUnconvertedOnSideZero) {
    ASSERT_TRUE(ready);
    const STKPTR p = Ref(kForeign, 0);
    Quote(p).prevSettlement = 2000000;
    Quote(p).ask[0] = {2001500, 2};
    Quote(p).bid[0] = {2000500, 2};
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    // Conversion is switched on to show that it does not reach the order price: 2001500 / 1000
    // gives 2001.5, where a converted price would be 14010.5.
    chart->priceConversionOn = true;
    chart->conversionFactor = 7;
    chart->PaintQuotePanel();
    const RECT ask = chart->hitRects[4];
    ASSERT_TRUE(HitSet(ask));
    GrapPriceMode = 0;
    chart->Activate();
    const int x = ask.left + 1, y = ask.top + 2;
    // Hit rectangles are relative to the message page, while the click goes to the panel around
    // it, so the page's offset is added.
    DoubleClick(chart->Panel1->GetHandle(), chart->MsgPage->GetLeft() + x, chart->MsgPage->GetTop() + y);
    // The price reaches the services through the message queue, so the test waits for it before it
    // reads the first entry.
    ASSERT_TRUE(PumpUntil([&] { return !chartServices.prices.empty(); }));
    EXPECT_EQ(chartServices.prices[0].contract, p.ToInt());
    EXPECT_DOUBLE_EQ(chartServices.prices[0].price, 2001.5);
    EXPECT_EQ(chartServices.prices[0].side, 0);
}

TEST_F(SidePanel, TheUnitRowOfAForeignFuturesContractTogglesTheConversion) {
    ASSERT_TRUE(ready);
    // Both files are written before the settings are loaded, as the factor is worked out from the
    // two of them.
    markets.Tree().WriteFile("vexa/cfg/forfur.ini", "[PARAM]\r\nGC2406=10|美元|人民币|2|USD\r\n");
    markets.Tree().WriteFile("vexa/cfg/forex.ini", "[FOREX]\r\nUSD=7\r\n");
    const STKPTR p = Ref(kForeign, 0);
    Quote(p).last = 2000000;
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    chart->LoadDealSettings();
    // The contract's 10 times the USD rate of 7 gives 70; the decimals come from the contract's
    // line as well.
    EXPECT_DOUBLE_EQ(chart->conversionFactor, 70);
    EXPECT_EQ(chart->conversionDecimals, 2);
    chart->PaintQuotePanel();
    const RECT unit = chart->hitRects[17];
    ASSERT_TRUE(HitSet(unit));
    Click(chart->Panel1->GetHandle(), chart->MsgPage->GetLeft() + unit.left + 3,
          chart->MsgPage->GetTop() + unit.top + 3);
    // Conversion starts off, and one click on the unit row turns it on.
    ASSERT_TRUE(PumpUntil([&] { return chart->priceConversionOn; }));
    char text[64];
    int colour = 0;
    chart->FormatQuoteField(0, text, colour);
    // The raw 2000000 is 2000 after the scale of 1000, and 2000 x 70 is 140000, shown with the 2
    // decimals loaded above.
    EXPECT_STREQ(text, "140000.00");
}

class Deals : public ChartTest {
  protected:
    // A running market with a tick file for cu2405; the chart subscribes its deals as a host chart does.
    TestChart* ChartWithDeals(const std::vector<TickSetup>& ticks, uint32_t property = 0) {
        TMarketData* m = GetMarket(kFutures);
        // The market runs and its clock stands at 10:00 on the day of the tick file, whose deals
        // start at 9:00, so the deals belong to the current trading day.
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
        m->ComputeTradeDate();
        // The tick file has to exist before the agent is requested below, since the deals come
        // from it.
        markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), ticks));
        TestChart* chart = Open(Ref(kFutures, 0), ViewKind::Trend, property);
        if (!chart) return nullptr;
        // The chart's window handle registers it with the agent. The grid is filled by hand
        // afterwards, because this test chart does not do it on its own.
        chart->dealsAgent = DataAgentRequest(
            DataAgentRequestInfo{Ref(kFutures, 0), kAgentTicks, 0, reinterpret_cast<intptr_t>(chart->GetHandle()), 0});
        chart->FillDealGrid(true);
        return chart;
    }
};

TEST_F(Deals, BigOrdersListOnlyDealsOfTheThresholdInTradingUnits) {
    ASSERT_TRUE(ready);
    // The threshold is the factor times the unit, 3 x 10 = 30, so the deals of 30 and 31 qualify
    // and 29 falls just short.
    Item(Ref(kFutures, 0))->volumeUnit = 10;
    // Cumulative volumes: deals of 30, 29, 31 and 5.
    TestChart* chart = ChartWithDeals(
        {{50000000, 30, 1, 1000}, {50010000, 59, 2, 1010}, {50020000, 90, 1, 1000}, {50030000, 95, 3, 1000}});
    ASSERT_TRUE(chart);
    // One header row and four deals; with the threshold set, the header and two deals remain.
    EXPECT_EQ(chart->StringGrid1->GetRowCount(), 5);
    chart->bigOrderFactor = 3;
    chart->FillDealGrid(true);
    EXPECT_EQ(chart->StringGrid1->GetRowCount(), 3);
    EXPECT_EQ(chart->DealRecordOfRow(1), 0);
    // Rows map back to the index in the full deal list, so the second row gives record 2 and not
    // 1.
    EXPECT_EQ(chart->DealRecordOfRow(2), 2);
}

TEST_F(Deals, TheNewestDealIsTheLastRowOrTheFirstWithBitZero) {
    ASSERT_TRUE(ready);
    std::vector<TickSetup> ticks;
    // The volume is cumulative, so each tick adds a deal of 1, one second after the one before.
    for (int i = 0; i < 60; ++i) ticks.push_back({50000000 + i * 10000, double(i + 1), 1, 1000u + i, 9, i % 60});
    TestChart* last = ChartWithDeals(ticks);
    ASSERT_TRUE(last);
    const int rows = last->StringGrid1->GetRowCount();
    EXPECT_EQ(rows, 61);
    EXPECT_EQ(last->StringGrid1->GetRow(), rows - 1);
    EXPECT_EQ(last->DealRecordOfRow(rows - 1), 59);
    // The list has scrolled down to the newest deal, so the first deals are out of sight.
    EXPECT_GT(last->StringGrid1->GetTopRow(), 1);

    TestChart* first = ChartWithDeals(ticks, kPropertyNewestFirst);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->StringGrid1->GetTopRow(), 1);
    EXPECT_EQ(first->StringGrid1->GetRow(), 1);
    // In reversed order row 1 stands for the last of the 60 records, index 59.
    EXPECT_EQ(first->DealRecordOfRow(1), 59);
}

// The header's zone name comes from the time-zone file: read at load, never while the list paints.
TEST_F(Deals, PaintingTheListReadsNoSettingsFile) {
    ASSERT_TRUE(ready);
    TestChart* chart = ChartWithDeals({{50000000, 30, 1, 1000}, {50010000, 59, 2, 1010}});
    ASSERT_TRUE(chart);
    ASSERT_EQ(ReferMgr().GetName(ReferMgr().GetCurrent()), "交易所");
    HWND grid = chart->StringGrid1->GetHandle();
    ASSERT_TRUE(IsWindowVisible(grid));
    // The count is taken after loading, when reads are allowed; from here on it must not move.
    const uint64_t before = VxProfileReadCount();
    for (int i = 0; i < 3; ++i) {
        InvalidateRect(grid, nullptr, FALSE);
        // UpdateWindow paints at once instead of waiting for the queue, so three real paints lie
        // between the two counts.
        UpdateWindow(grid);
    }
    EXPECT_EQ(VxProfileReadCount(), before);
}

// Deals pushed one after another are listed at once and painted once, when the message queue turns.
TEST_F(Deals, ABurstOfDealUpdatesPaintsTheListOnce) {
    ASSERT_TRUE(ready);
    TestChart* chart = ChartWithDeals({{50000000, 30, 1, 1000}, {50010000, 59, 2, 1010}});
    ASSERT_TRUE(chart);
    HWND grid = chart->StringGrid1->GetHandle();
    ASSERT_TRUE(IsWindowVisible(grid));
    // Paints left over from opening the chart are let through first, or they would be counted with
    // the burst.
    ASSERT_TRUE(PumpUntil([&] {
        RECT pending;
        return !GetUpdateRect(grid, &pending, FALSE);
    }));
    const uint64_t before = VxPaintCount(grid);
    // What the charts do on each update of their deals agent.
    for (int i = 0; i < 20; ++i) {
        chart->StringGrid1->Invalidate();
        chart->FillDealGrid(false);
    }
    EXPECT_EQ(VxPaintCount(grid), before) << "nothing is painted inside the updates";
    // Windows merges the invalid areas into one pending paint, which comes when the queue is
    // pumped.
    ASSERT_TRUE(PumpUntil([&] { return VxPaintCount(grid) > before; }));
    // The extra time gives a second, unwanted paint the chance to show up before the count is
    // checked.
    PumpFor(50);
    EXPECT_EQ(VxPaintCount(grid), before + 1);
}

class Commands : public ChartTest {
  protected:
    // Tests here install their own responder, which refers to their local variables, so it must
    // not outlast them.
    void TearDown() override { InstallDefaultModalFormResponder(); }
    int UserBlock(const char* name) {
        // BlockMakeList returns an id, while the chart's command takes a place in the table, so
        // the table is searched for the id.
        const int id = BlockMakeList(name, nullptr, 0);
        for (int i = 0; i < BlockCount; ++i)
            if (Blocks[i].inUse && Blocks[i].blockId == id) {
                // The kind marks the block as the user's own, and the popup menu lists it as such.
                Blocks[i].kind = kBlockUser;
                return i;
            }
        return -1;
    }
};

TEST_F(Commands, AddingToABlockAppendsOnceAndAlwaysTellsTheViews) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 1));
    ASSERT_TRUE(chart);
    const int index = UserBlock("自选");
    ASSERT_GE(index, 0);
    BlockRecord& block = Blocks[index];
    // A member from another market comes first, so the chart's contract has to land behind it, at
    // place 1.
    BlockAddMember(&block, Item(Ref(kSpot, 0)));
    chart->AddCurrentStockToBlock(index);
    ASSERT_EQ(block.memberCount, 2);
    EXPECT_EQ(block.members[1].position, 1);
    EXPECT_EQ(block.members[1].index, 1);
    chart->AddCurrentStockToBlock(index);
    // The second call finds the contract already there and leaves the count alone, though it still
    // sends a notice.
    EXPECT_EQ(block.memberCount, 2);
    ASSERT_EQ(chartServices.notices.size(), 2u);
    for (const auto& n : chartServices.notices) {
        EXPECT_EQ(n.code, 10);
        EXPECT_EQ(n.a, block.blockId);
    }
    // The popup lists the user's block by name with its id.
    chart->PopupMenu1Popup(chart->PopupMenu1);
    ASSERT_EQ(chart->AddBk->GetCount(), 1);
    // The menu item carries the block's id, not its place in the table.
    EXPECT_EQ(chart->AddBk->GetItem(0)->Tag, block.blockId);
}

TEST_F(Commands, TheBigOrderThresholdIsClampedAndANonNumberReadsZero) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // 99999 is cut to 32767, the largest 16-bit signed value; text without a number reads as 0,
    // which is stored like any other value.
    const struct {
        const char* typed;
        int factor;
    } cases[] = {{"99999", 32767}, {"abc", 0}, {"5", 5}};
    for (const auto& c : cases) {
        SetModalFormResponder([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TBigAmount*>(form);
            EXPECT_NE(dialog, nullptr);
            // Cancelling an unexpected form ends its modal loop, so the test fails instead of
            // hanging.
            if (!dialog) return mrCancel;
            dialog->Edit1->Text = c.typed;
            forminput::ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
            // The click has already set the dialog's result to mrOk; mrNone leaves that result to
            // close it.
            return mrNone;
        });
        chart->dadantiquClick(chart->dadantiqu);
        EXPECT_EQ(chart->bigOrderFactor, c.factor) << c.typed;
        // The default of -1 tells a missing setting from a stored 0.
        EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "BigVol", -1), c.factor) << c.typed;
    }
    // With the side panel hidden the command does nothing.
    chart->N5Click(chart->N5);
    SetModalFormResponder(nullptr);
    chart->dadantiquClick(chart->dadantiqu);
    // The 5 of the last case is still there, so the command left the factor alone.
    EXPECT_EQ(chart->bigOrderFactor, 5);
}

TEST_F(Commands, CaptionsFollowTheHotKeysAndAnAlarmWithoutAKeyKeepsItsAccelerator) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // The table counts from 0, so key 36 is entry 35 and key 81 is entry 80. It is global, which
    // is why both entries are kept and put back.
    const HotKeyEntry saved36 = HotKeyTable[35], saved81 = HotKeyTable[80];
    char f6[] = "F6";
    ParseHotKeyText(HotKeyTable[35], f6);
    char none[] = "";
    // An empty text leaves the entry without a key.
    ParseHotKeyText(HotKeyTable[80], none);
    // The captions are built from the table on request, so each change to it needs this call
    // before the menu shows it.
    chart->UpdateHotkeyCaptions();
    EXPECT_EQ(AnsiString(chart->Keckfm->GetCaption()), "K线图         F6");
    // Without a hot key the caption keeps its menu letter; with one, the key text takes the
    // letter's place.
    EXPECT_EQ(AnsiString(chart->A2->GetCaption()), "加入预警(&A)");
    char ctrlJ[] = "CTRL+J";
    ParseHotKeyText(HotKeyTable[80], ctrlJ);
    chart->UpdateHotkeyCaptions();
    EXPECT_EQ(AnsiString(chart->A2->GetCaption()), "加入预警      CTRL+J");
    HotKeyTable[35] = saved36;
    HotKeyTable[80] = saved81;
}

TEST_F(Commands, PrintingGoesToThePrinterOnlyAfterTheDialogAndLeavesTheRenderFlagsAtTwo) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const std::string pdf = markets.Tree().Root() + "/chart.pdf";
    {
        CommonDialogs dialogs;
        dialogs.Cancel();
        chart->PrintView();
        EXPECT_EQ(dialogs.Asked().size(), 1u);
    }
    // A cancelled dialog must leave the flags untouched, since the screen is drawn with them too.
    EXPECT_EQ(chart->renderFlags, 0u);
    {
        CommonDialogs dialogs;
        // The chosen path takes the place of a printer, so the output can be looked for as a file.
        dialogs.Choose(pdf);
        chart->PrintView();
    }
    EXPECT_EQ(chart->renderFlags, 2u);
    EXPECT_TRUE(markets.Tree().Exists("chart.pdf"));
}

TEST_F(Commands, SwitchingTheCellPostsToThePage) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->RepfmClick(chart->Repfm);
    // The click returns before the cell changes; the page replaces the view when its message is
    // handled, so the chart is not read after this.
    ASSERT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->Kind() != ViewKind::Trend; }));
    EXPECT_EQ(page->Cells->GetAt(0)->Kind(), ViewKind::Blank);  // no board class registered here
}

class Drops : public ChartTest {};

TEST_F(Drops, ADroppedContractIsShownFromItsHandOverFile) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart && chart->dropTarget);
    // The contract goes to the chart with the block that holds it, as the keyboard wizard hands it over.
    BlockClearAll(true);
    // Two blocks are made so that the chart must be told the one that holds the contract, not
    // simply the first.
    const STKPTR spot = Ref(kSpot, 0), copper[2] = {Ref(kFutures, 0), Ref(kFutures, 1)};
    BlockMakeList("现货", &spot, 1);
    const int copperBlock = BlockMakeList("铜", copper, 2);
    // If the id equalled the market number, the check on the told block below could not tell the
    // two apart.
    ASSERT_NE(copperBlock, int(copper[1].market));
    // The text is the market code, a comma and the contract code.
    TextData data("SHFE,cu2406");
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(chart->dropTarget->DragEnter(&data, 0, POINTL{10, 10}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(chart->dropTarget->Drop(&data, 0, POINTL{10, 10}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    // The drop returns before the chart is told; the contract follows through the message queue.
    ASSERT_TRUE(PumpUntil([&] { return !chart->told.empty(); }));
    EXPECT_EQ(chart->told[0], Ref(kFutures, 1).ToInt());
    EXPECT_EQ(chart->toldBlocks[0], copperBlock);
    // The hand-over file is removed once it has been read, so a later drop cannot pick up an old
    // contract.
    EXPECT_FALSE(markets.Tree().Exists("AppData/1.txt"));

    // One text has a comma too many and the other a contract code of 79 characters; neither may
    // reach the chart.
    for (const std::string& text : {std::string("SHFE,cu,2406"), "SHFE," + std::string(79, 'c')}) {
        TextData other(text);
        effect = DROPEFFECT_COPY;
        chart->dropTarget->Drop(&other, 0, POINTL{0, 0}, &effect);
        Drain();
    }
    // The one entry is from the good drop, so both refused texts left no message behind.
    EXPECT_EQ(chart->told.size(), 1u);
    TextData tooLong("SHFE," + std::string(79, 'c'));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(chart->dropTarget->Drop(&tooLong, 0, POINTL{0, 0}, &effect), E_INVALIDARG);
    // A refused drop must also reset the effect, or the drag source would take the copy as done.
    EXPECT_EQ(effect, DROPEFFECT_NONE);

    // The pointer starts out non-null to show that a failed query clears it, as COM requires.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(chart->dropTarget->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The blocks are global and would otherwise be seen by the tests that follow.
    BlockClearAll(true);
}

TEST_F(Drops, ClosingRevokesTheTargetReleasesTheAgentsAndFreesTheSharedList) {
    ASSERT_TRUE(ready);
    const STKPTR list[2] = {Ref(kFutures, 0), Ref(kFutures, 1)};
    const uint32_t id = NewContractStepList(list, 2);
    ASSERT_NE(id, 0u);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(list[0]);
    // The chart takes over the step list named in its attributes, and the count of 1 below shows
    // that it is the sole holder.
    a.SetStepList(id, 0);
    auto* chart = dynamic_cast<TestChart*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(PumpUntil([&] { return chart->shown != 0; }));
    EXPECT_EQ(chart->stepListId, id);
    ASSERT_NE(FindContractStepList(id), nullptr);
    EXPECT_EQ(FindContractStepList(id)->RefCount, 1);
    chart->trendAgent = DataAgentRequest(
        DataAgentRequestInfo{list[0], kAgentTrend, 0, reinterpret_cast<intptr_t>(chart->GetHandle()), 0});
    // The number is copied because closing sets the chart's own field to -1, while the agent is
    // still looked at afterwards.
    const int agent = chart->trendAgent;
    ASSERT_GE(agent, 0);
    EXPECT_EQ(GetDataAgent(agent)->windowCount, 1u);
    TCloseAction action = caNone;
    // The handler is called directly, so the chart object still exists and its fields can be read;
    // caFree merely asks for it to be freed.
    chart->FormClose(chart, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(chart->dropTarget, nullptr);
    // A further revoke fails with this code only if the window is no longer registered.
    EXPECT_EQ(RevokeDragDrop(chart->GetHandle()), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(GetDataAgent(agent)->windowCount, 0u);
    EXPECT_EQ(chart->trendAgent, -1);
    // The chart gave back the last reference, so the shared list itself is gone, not just the link
    // to it.
    EXPECT_EQ(FindContractStepList(id), nullptr);
    EXPECT_EQ(chart->attr.StepListId(), 0u);
    EXPECT_EQ(chart->bigOrderCapacity, 0u);
}

}  // namespace
