// The main window's view and chart commands, clicked as a user does: "K线图" and "走势图" carry the active cell's
// contract and list over, reusing a linked chart; zoom, back and reload act on the active cell; the page menu's items
// post their cell messages; "分析" follows the active candlestick chart and offers the store's indicators; "特色功能"
// switches the cell first, and "历史回忆" waits for the new trend chart without letting a second command in.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/adjust_title.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "charts/draw_view.h"
#include "charts/tech_form.h"
#include "charts/tech_settings.h"
#include "charts/trend_form.h"
#include "commands/commands.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_list_view.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_manager.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "testing/harness.h"
#include "tests/shared/frame_services.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/quiet_chart.h"
#include "tests/shared/table_fixture.h"
#include "trading/auto_confirm.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/trade_area.h"
#include "trading/trading_settings.h"
#include "vcl/listview.h"
#include "vcl/menus.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_dialogs.h"
#include "views/view_factory.h"
#include "win32/ole2.h"
#include "win32/winuser.h"

namespace {

// A chart as the frame sees it: what it was made with and handed, its zoom steps, keys, reloads and tick chart.
class ChartStandIn : public vxtest::QuietChart<> {
  public:
    ChartStandIn(TMultiViewMain* owner, const VIEW_ATTR_15* a, MVCDATA_16* d, EArray<VIEW_ATTR_15>* h, PageNode* n)
        : vxtest::QuietChart<>(owner, a, d, h, n) {
        // The attributes may be null, in which case the view keeps the ones it was built with.
        if (a) attr = *a;
        made = attr;
    }
    // Records each command except the periodic one, then answers ShowContract itself and passes
    // the others to the chart base. A test can thus check what the frame sent and still see base
    // behaviour such as a reload ending in ReloadData.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        // The frame's own timers reach every chart whenever they are due; only the commands under test count.
        if (code == ::ViewCommand::Periodic) return 0;
        // Only the code and the first argument are kept, so a zoom step reads as {15, 1} or {15,
        // -1}.
        commands.push_back({int(code), a});
        // The rest is the chart base's to answer (a reload reaches ReloadData).
        if (code != ViewCommand::ShowContract) return vxtest::QuietChart<>::ViewCommand(code, contract, a, b);
        handed.push_back(contract);
        // The chart base lets its list go when it closes; a handed list is the one it holds from then on.
        if (b && owner && owner->Broadcasting) {
            // The old list's reference is given up before its id is overwritten; afterwards
            // nothing here would know which list to release.
            if (stepListId) ReleaseStepList(stepListId);
            stepListId = owner->Broadcasting->StepListId();
            // The attributes carry the list id and the position as well, since that is where the
            // tests read them.
            attr.SetStepList(stepListId, owner->Broadcasting->StepIndex());
        }
        attr.contract.Set(contract);
        // For ShowContract the first argument is the block the contract is shown from.
        attr.blockShown = a;
        return 0;
    }
    // Flips bit 8 of the mode: a chart made with 8 goes to 0 and becomes a minute trend, a chart
    // at 0 goes to 8 and becomes a tick chart. The counter tells one flip from three, which would
    // end in the same mode.
    void ToggleTickChart() override {
        attr.modeBits ^= 8;
        ++toggles;
    }
    // Counts without loading, so the number of reloads is exactly the number of requests that got
    // through.
    void ReloadData() override { ++reloads; }
    VIEW_ATTR_15 made;
    std::vector<STKPTR> handed;
    std::vector<std::pair<int, int32_t>> commands;
    std::vector<std::pair<WPARAM, LPARAM>> keys;
    int toggles = 0, reloads = 0, keyUps = 0;

  protected:
    void WndProc(TMessage& message) override {
        // Keys are only recorded: the chart's own handling (Escape steps the cell back) is not under test.
        if (message.Msg == WM_KEYDOWN) return keys.push_back({message.WParam, message.LParam});
        // Key-ups are counted apart from the key-downs so that a test can prove none was sent.
        if (message.Msg == WM_KEYUP) return void(++keyUps);
        TDrawView::WndProc(message);
    }
};

// One factory serves both the trend and the candlestick kind; the chart's kind comes with its
// attributes, so the byte argument is ignored.
TMultiViewChild* MakeStandIn(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                             EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new ChartStandIn(page, a, d, h, n);
}

// Describes a market with one variety trading from 9:30 to 11:30 and from 13:00 to 15:00. The
// stock and the futures market share these hours and differ in id, kind, folder and variety name.
vxtest::MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder, const std::string& variety) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 100;
    m.varieties = {{10, variety, {{930, 1130}, {1300, 1500}}}};
    return m;
}

// The cell messages the page window receives, kept from the page.
std::vector<std::pair<UINT, LPARAM>> CellMessages;
// The page's own window procedure while the recorder stands in its place. There is a single slot,
// so one page at a time can be recorded, and the test must put the procedure back itself.
WNDPROC PageProc = nullptr;
// Swallows the cell messages after noting them, so a split or a close is seen but not carried out
// and the active cell survives it. Other messages go on to the page's procedure, which must be set
// by then.
LRESULT CALLBACK RecordCellMessages(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // WM_CELL_SHOW_TBOARD is tested by itself because the range check is not relied on to cover
    // it.
    if ((msg >= WM_CELL_ZOOM && msg <= WM_CELL_SHOW_WEB) || msg == WM_CELL_SHOW_TBOARD) {
        CellMessages.push_back({msg, l});
        return 0;
    }
    return CallWindowProcA(PageProc, hwnd, msg, w, l);
}

// What a message handled inside the frame's pump runs.
std::function<void()> InsidePump;
// Calls the hook on WM_USER if one is set. The call happens wherever the message is dispatched, so
// a message posted before a command runs the hook inside that command's own wait.
LRESULT CALLBACK RunInsidePump(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER && InsidePump) InsidePump();
    return DefWindowProcA(hwnd, msg, w, l);
}

// Counts the questions and answers each with false, leaving the date untouched, so a recall can be
// followed up to its question without choosing a day.
class RecordingDatePicker : public DatePicker {
  public:
    bool PickDate(TComponent*, DateTimeParts&) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

class FrameViewCommands : public testing::Test {
  protected:
    // The view kinds are registered before the frame is made, so its page can already create them.
    // The markets come after the frame, and the block after Init, because it is built from the
    // loaded stock market.
    FrameViewCommands() {
        RegisterQuoteBoard();
        RegisterViewClass(ViewKind::Trend, MakeStandIn);
        RegisterViewClass(ViewKind::KLine, MakeStandIn);
        frame_ = shipped_.Make(true);
        // The order gives the slots the tests use: 0 is the stock market, 1 the futures market.
        markets_ = std::make_unique<vxtest::MarketTree>(
            std::vector<vxtest::MarketSetup>{Market(1000, 0, "sh", "SHSE2"), Market(2000, 1, "fu", "CU")});
        // Rows are counted from 0, so row 1 is 600000 and row 2 is 600519; the tests name
        // contracts by these rows.
        markets_->NameTable("sh", {{"000001", "上证指数"}, {"600000", "浦发银行"}, {"600519", "贵州茅台"}});
        markets_->NameTable("fu", {{"cu2501", "沪铜2501"}});
        EXPECT_TRUE(markets_->Init());
        // Blocks are global, so those of an earlier test are cleared before the one of this
        // fixture is made.
        BlockClearAll(true);
        shA = BlockMakeVariety("上证A股", 0, 0);
        // With T1 unchecked the trend buttons give a minute trend; the test for tick charts checks
        // it again.
        frame_->T1->Checked = false;
    }
    // The frame closes first, while the markets, blocks and view factories its views may use still
    // exist. The blocks go before the markets they were built from, and the factories are
    // withdrawn last.
    ~FrameViewCommands() override {
        vxtest::InstallDefaultModalFormResponder();
        shipped_.Close(false);
        BlockClearAll(true);
        markets_.reset();
        RegisterViewClass(ViewKind::Trend, nullptr);
        RegisterViewClass(ViewKind::KLine, nullptr);
    }
    TMultiViewMain* Page() const { return FramePageView(frame_->Page); }
    // Null without a page or an active cell, so callers can test the result instead of each step.
    TMultiViewChild* Active() const { return Page() ? Page()->ActiveCell : nullptr; }
    ChartStandIn* Chart() const { return dynamic_cast<ChartStandIn*>(Active()); }
    // Puts the view into the active cell, in place of what it showed. Without an active cell it
    // returns null, which the callers' assertions catch.
    TMultiViewChild* Show(const VIEW_ATTR_15& a) {
        TMultiViewChild* cell = Active();
        return cell ? Page()->CreateView(cell->node, a, true, 1, true) : nullptr;
    }
    // Shows a contract given by market slot and table row: (KLine, 0, 2) is the candlestick chart
    // of 600519. A mode of 8 makes a trend chart start as a tick chart.
    TMultiViewChild* ShowKind(ViewKind kind, int market, int row, int32_t modeBits = 0) {
        VIEW_ATTR_15 a;
        InitViewAttr(kind, a);
        a.contract.Set(STKPTR(GetMarket(market)->nameTable + row));
        a.blockShown = shA;
        a.modeBits = modeBits;
        return Show(a);
    }
    TReport* ShowBoard() {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.blockCount = 1;
        a.blockIds[0] = uint16_t(shA);
        a.blockShown = shA;
        auto* board = dynamic_cast<TReport*>(Show(a));
        EXPECT_NE(board, nullptr);
        if (board) {
            // The rows arrive through messages; three are expected, one for each name in the stock
            // table. Tests that read rows by index depend on this wait.
            EXPECT_TRUE(vxtest::PumpUntil([&] { return board->rowCount == 3; }));
        }
        return board;
    }
    // The board and a second cell beside it, which the returned view of the attributes fills.
    TMultiViewChild* ViewBeside(TMultiViewChild* cell, const VIEW_ATTR_15& a) {
        TMultiViewMain* page = Page();
        // The split is only posted, so the second cell exists after the pump has run, not when
        // this call returns.
        PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(cell));
        EXPECT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
        // The new cell may come before or after the old one in the list, so it is found as the one
        // that is not the old one.
        TMultiViewChild* beside = page->Cells->GetAt(0) == cell ? page->Cells->GetAt(1) : page->Cells->GetAt(0);
        TMultiViewChild* made = page->CreateView(beside->node, a, false, 1, false);
        // The given cell is made active again because the commands under test start from the
        // active cell.
        page->SetActiveCell(cell);
        return made;
    }
    // Both the bar and the button are made visible and the queue is drained before the click, so
    // that Left and Top are positions after layout. The second drain lets messages caused by the
    // click run before the test looks.
    void ClickToolButton(TToolButton* b) {
        frame_->ToolBar1->Visible = true;
        b->Visible = true;
        vxtest::Drain(frame_->ToolBar1->Handle);
        vxtest::Click(frame_->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        vxtest::Drain(frame_->ToolBar1->Handle);
    }
    // Indexes the tables directly, so the contract must name a real market and row; an invalid one
    // must not be passed.
    std::string CodeOf(const STKPTR& p) const { return GetMarket(p.market)->nameTable[p.index].code; }

    vxtest::ShippedSettingsFrame shipped_;
    // Made and closed through shipped_; the fixture does not delete it.
    TMFrame* frame_ = nullptr;
    std::unique_ptr<vxtest::MarketTree> markets_;
    int shA = -1;
};

TEST_F(FrameViewCommands, KLineButtonOpensTheSelectedRowsChartWithTheBoardsRowsToStepThrough) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    // Grid row 0 is the heading, so the cursor starts at 1 and two presses take it to 3. Each
    // press is waited for before the next one.
    for (int row : {2, 3}) {
        vxtest::PressKey(board->DrawGrid1->GetHandle(), VK_DOWN);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return board->DrawGrid1->Row == row; }));
    }
    // The code is read before the click, since the chart then takes the board's cell. Grid row 3
    // is rows[2].
    const std::string third = CodeOf(RowContract(board->rows[2]));
    ClickToolButton(frame_->ToolButton3);
    ChartStandIn* chart = Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Kind(), ViewKind::KLine);
    EXPECT_EQ(CodeOf(chart->attr.contract.Get()), third);
    EXPECT_EQ(chart->attr.blockShown, shA);
    const ContractStepList* list = FindContractStepList(chart->attr.StepListId());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count, 3);
    // One reference means the chart is the list's sole holder: whoever built it has let go.
    EXPECT_EQ(list->RefCount, 1);
    // The position counts from 0, so the third row gives 2.
    EXPECT_EQ(chart->attr.StepIndex(), 2);
    // On a candlestick chart the button does nothing.
    ClickToolButton(frame_->ToolButton3);
    EXPECT_EQ(Chart(), chart);
    // Nothing was handed over either: the same chart stayed and received no second contract.
    EXPECT_TRUE(chart->handed.empty());
}

// A row picked on the automatic orders' confirmation page shows its contract in the active chart or moves the
// active board to it, when the trader keeps the views in step; a row naming no quote contract moves nothing.
TEST_F(FrameViewCommands, AConfirmationRowPickedShowsItsContractInTheActiveChartOrBoard) {
    // Puts the global option back when the test ends, also when an assertion leaves it early.
    struct Restore {
        bool sync = TradingOptions.SyncContract;
        ~Restore() { TradingOptions.SyncContract = sync; }
    } restore;
    EArray<ConditionOrder>& conditions = frame_->Trade->Scripts().Conditions();
    conditions.SetCount(0);
    ConditionOrder o{};
    strcpy(o.code, "600519");
    o.direction = '0';
    o.volume = 1;
    o.priceKind = 1;
    // Row 2 of the stock table is 600519, matching the code above.
    o.stkptr = STKPTR(GetMarket(0)->nameTable + 2).ToInt();
    o.id = 901;
    ASSERT_GE(conditions.Add(o), 0);
    strcpy(o.code, "IF2601");
    // The second order has a code but no quote contract, the case that must move nothing.
    o.stkptr = kInvalidStkPtr;
    o.id = 902;
    ASSERT_GE(conditions.Add(o), 0);
    frame_->Trade->Confirm().FillAutoOrderConfirmList();
    frame_->ShowAutoOrderConfirmList();
    TListItems* rows = frame_->XPListView5->Items;
    ASSERT_EQ(rows->Count, 2);  // the last condition order first
    // The selection is cleared first, so picking a row that was already selected still counts as a
    // change.
    auto pick = [&](int row) {
        for (int i = 0; i < rows->Count; ++i) rows->Item[i]->Selected = false;
        rows->Item[row]->Selected = true;
    };

    ShowKind(ViewKind::KLine, 0, 0);
    ChartStandIn* chart = Chart();
    ASSERT_NE(chart, nullptr);
    TradingOptions.SyncContract = true;
    // Row 0 is the order added last, IF2601, which has no contract; row 1 is 600519.
    pick(0);
    EXPECT_TRUE(chart->handed.empty());
    pick(1);
    ASSERT_EQ(chart->handed.size(), 1u);
    EXPECT_EQ(CodeOf(chart->handed[0]), "600519");
    TradingOptions.SyncContract = false;
    pick(0);
    pick(1);
    // With the option off both picks are ignored, so the count stays at the one from before.
    EXPECT_EQ(chart->handed.size(), 1u);

    TradingOptions.SyncContract = true;
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    // The board must start on another contract, or the check after the pick would prove nothing.
    ASSERT_NE(CodeOf(RowContract(board->rows[board->DrawGrid1->Row - 1])), "600519");
    pick(1);
    EXPECT_EQ(CodeOf(RowContract(board->rows[board->DrawGrid1->Row - 1])), "600519");
    // The orders belong to the frame's trade area, so the list is left empty as it was at the
    // start.
    conditions.SetCount(0);
}

TEST_F(FrameViewCommands, TrendButtonTurnsATickChartIntoTheMinuteTrendAndLeavesAMinuteTrend) {
    // Mode 8 starts the chart as a tick chart; the click below flips it to 0 in the same view.
    ChartStandIn* tick = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 0, 1, 8));
    ASSERT_NE(tick, nullptr);
    ClickToolButton(frame_->CycleTrend);
    EXPECT_EQ(Chart(), tick);
    EXPECT_FALSE(tick->ShowsTickChart());
    ClickToolButton(frame_->ToolButton2);
    EXPECT_EQ(Chart(), tick);
    // Still one flip: the second button found a minute trend and left it alone.
    EXPECT_EQ(tick->toggles, 1);
    // From a candlestick chart: a trend chart of its contract.
    ASSERT_NE(ShowKind(ViewKind::KLine, 0, 2), nullptr);
    ClickToolButton(frame_->ToolButton2);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart()->Kind(), ViewKind::Trend);
    // The contract is carried over from the candlestick chart, which was on row 2.
    EXPECT_EQ(CodeOf(Chart()->attr.contract.Get()), "600519");
    EXPECT_FALSE(Chart()->ShowsTickChart());
}

TEST_F(FrameViewCommands, TrendButtonWithTickChartsFirstGivesATickChartAlsoFromALinkedMinuteTrend) {
    frame_->T1->Checked = true;
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(STKPTR(GetMarket(0)->nameTable + 2));
    auto* linked = dynamic_cast<ChartStandIn*>(ViewBeside(board, a));
    ASSERT_NE(linked, nullptr);
    // Marks the chart as one that the board's commands may reuse.
    linked->linked = 1;
    ASSERT_FALSE(linked->ShowsTickChart());
    ASSERT_EQ(Active(), board);
    // On a zoomed page the linked chart is asked to take the zoom.
    Page()->ZoomCell(board, true);
    HWND page = Page()->GetHandle();
    CellMessages.clear();
    // Installed before the click, so the zoom request is caught and the page does not act on it.
    PageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCellMessages)));
    ClickToolButton(frame_->CycleTrend);
    EXPECT_EQ(Active(), linked);
    ASSERT_EQ(linked->handed.size(), 1u) << "view command 1";
    // The board's cursor has not moved, so the contract handed over is that of its first row.
    EXPECT_EQ(CodeOf(linked->handed[0]), CodeOf(RowContract(board->rows[0])));
    EXPECT_TRUE(linked->ShowsTickChart());
    // Still two cells: the linked chart was reused.
    EXPECT_EQ(Page()->CellCount(), 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !CellMessages.empty(); }));
    // The message carries a base class pointer, so the chart is cast to that base before its
    // address is compared.
    EXPECT_EQ(CellMessages[0],
              (std::pair<UINT, LPARAM>{WM_CELL_ZOOM, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(linked))}));
    // The page's procedure goes back before the zoom is undone, since the recorder would swallow
    // cell messages the page needs.
    SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc));
    Page()->ZoomCell(board, false);

    // Without a linked trend chart the board's cell becomes a new one, in tick mode.
    linked->linked = 0;
    Page()->SetActiveCell(board);
    ClickToolButton(frame_->CycleTrend);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_NE(Chart(), linked);
    EXPECT_TRUE(Chart()->ShowsTickChart());
}

TEST_F(FrameViewCommands, ZoomButtonsSendAnArrowKeyToATrendChartAndAFontStepElsewhere) {
    ChartStandIn* trend = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 0, 1));
    ASSERT_NE(trend, nullptr);
    SetFocus(trend->GetHandle());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == trend->GetHandle(); }));
    ClickToolButton(frame_->ToolButton6);
    // The first click may have moved the focus, so it is set and waited for again before the
    // second.
    SetFocus(trend->GetHandle());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == trend->GetHandle(); }));
    ClickToolButton(frame_->ToolButton7);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return trend->keys.size() == 2; }));
    EXPECT_EQ(trend->keys[0].first, WPARAM(VK_UP));
    EXPECT_EQ(trend->keys[1].first, WPARAM(VK_DOWN));
    // Bit 24 of a key message's LPARAM is the extended-key flag, which the separate arrow keys
    // carry.
    EXPECT_NE(trend->keys[0].second & (1 << 24), 0) << "an extended key";
    EXPECT_EQ(trend->keyUps, 0) << "no key-up";
    EXPECT_TRUE(trend->commands.empty());

    ChartStandIn* kline = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::KLine, 0, 1));
    ASSERT_NE(kline, nullptr);
    ClickToolButton(frame_->ToolButton6);
    ClickToolButton(frame_->ToolButton7);
    // Command 15 with 1 enlarges and with -1 reduces; the pair also proves the order and that
    // nothing else was sent.
    EXPECT_EQ(kline->commands, (std::vector<std::pair<int, int32_t>>{{15, 1}, {15, -1}}));
    EXPECT_TRUE(kline->keys.empty());
}

TEST_F(FrameViewCommands, BackButtonPostsEscapeAndReloadActsOnChartsOnly) {
    ChartStandIn* kline = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::KLine, 0, 1));
    ASSERT_NE(kline, nullptr);
    ClickToolButton(frame_->ToolButton1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !kline->keys.empty(); }));
    // Unlike the arrow keys, Escape comes with an LPARAM of 0.
    EXPECT_EQ(kline->keys[0], (std::pair<WPARAM, LPARAM>{VK_ESCAPE, 0}));

    // 数据刷新: the button, the tools item and its hot key.
    ClickToolButton(frame_->ToolButton9);
    frame_->N22->Click();
    frame_->Command->Execute(62);
    // Three ways, one reload each; a route that did nothing or ran twice would change the sum.
    EXPECT_EQ(kline->reloads, 3);
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ClickToolButton(frame_->ToolButton9);
    // On a board the button must not replace or switch the view.
    EXPECT_EQ(Active(), board);
}

TEST_F(FrameViewCommands, QuoteColumnsItemOpensTheActiveBoardsColumnEditorOnly) {
    int editors = 0;
    // Counts column editors only and cancels every form, so another dialog would neither hang the
    // test nor be mistaken for one.
    SetModalFormResponder([&](TCustomForm* form) {
        if (dynamic_cast<TAdjTitle*>(form)) ++editors;
        return mrCancel;
    });
    ASSERT_NE(ShowKind(ViewKind::KLine, 0, 1), nullptr);
    frame_->MenuItem145->Click();
    EXPECT_EQ(editors, 0);
    ASSERT_NE(ShowBoard(), nullptr);
    frame_->MenuItem145->Click();
    EXPECT_EQ(editors, 1);
}

TEST_F(FrameViewCommands, PageItemsPostTheirCellMessagesWithTheActiveCell) {
    ChartStandIn* kline = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::KLine, 0, 1));
    ASSERT_NE(kline, nullptr);
    HWND page = Page()->GetHandle();
    PageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCellMessages)));
    struct Case {
        TMenuItem* item;
        UINT message;
    };
    // The address is taken through the base class, as the frame's message carries it.
    const LPARAM cell = reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(kline));
    // The recorder swallows every message, so the same chart stays active through the whole table,
    // even past the splits and the close.
    for (const Case& c : std::vector<Case>{{frame_->N14, WM_CELL_SHOW_BOARD},
                                           {frame_->TICK1, WM_CELL_SHOW_TICK},
                                           {frame_->N15, WM_CELL_SHOW_TREND},
                                           {frame_->N16, WM_CELL_SHOW_KLINE},
                                           {frame_->T5, WM_CELL_SHOW_TBOARD},
                                           {frame_->N58, WM_CELL_SPLIT_H},
                                           {frame_->N59, WM_CELL_SPLIT_V},
                                           {frame_->N57, WM_CELL_CLOSE}}) {
        CellMessages.clear();
        c.item->Click();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !CellMessages.empty(); })) << AnsiString(c.item->Caption).c_str();
        EXPECT_EQ(CellMessages[0], (std::pair<UINT, LPARAM>{c.message, cell})) << AnsiString(c.item->Caption).c_str();
    }
    CellMessages.clear();
    // The toolbar's board button must post the same message as N14.
    ClickToolButton(frame_->CycleReport);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !CellMessages.empty(); }));
    EXPECT_EQ(CellMessages[0], (std::pair<UINT, LPARAM>{WM_CELL_SHOW_BOARD, cell}));
    // The page needs its own procedure back before the fixture closes the frame.
    SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc));
}

TEST_F(FrameViewCommands, DrawingToolItemsWithoutACaptionTakeTheToolBoxHints) {
    struct Case {
        TMenuItem* item;
        const char* caption;
    };
    for (const Case& c : std::vector<Case>{{frame_->Line1, "两点直线"},
                                           {frame_->Line5, "黄金分割线"},
                                           {frame_->Line18, "删除画线"},
                                           {frame_->Line19, "全部删除"},
                                           {frame_->Line28, "螺历"},
                                           {frame_->Line29, "复杂百分比"}})
        EXPECT_EQ(AnsiString(c.item->Caption), AnsiString(c.caption)) << c.caption;
}

// The page's charts are the real ones, the indicator store the shipped one.
class FrameAnalysisMenus : public FrameViewCommands {
  protected:
    FrameAnalysisMenus() {
        OleInitialize(nullptr);
        RegisterTechChart();
        RegisterTrendChart();
        // The shipped settings and system store, in the markets' tree, where the program folder now is.
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_->Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // The system store loads; the user has no store of his own.
        CVxIndexManager::Instance()->Clear();
        // The manager is a shared instance, so it is cleared before loading; otherwise groups left
        // by another test could be counted too.
        CVxIndexManager::Instance()->LoadFiles();
        EXPECT_NE(CVxIndexManager::Instance()->firstGroup, nullptr);
        SetDatePicker(&picker);
    }
    // The picker is a member of this class and dies before the base destructor closes the frame,
    // so it is withdrawn here first.
    ~FrameAnalysisMenus() override {
        SetDatePicker(nullptr);
        CVxIndexManager::Instance()->Clear();
        OleUninitialize();
    }
    TTechForm* Tech(int market, int row) {
        auto* chart = dynamic_cast<TTechForm*>(ShowKind(ViewKind::KLine, market, row));
        EXPECT_NE(chart, nullptr);
        if (chart) {
            // Waits until the chart reports itself shown, because the menu items act on its state.
            EXPECT_TRUE(vxtest::PumpUntil([&] { return chart->shown != 0; }));
        }
        return chart;
    }
    // Searches the groups' submenus, one level down, and returns the first item with that name or
    // null. The name is taken out of the caption, which also holds padding and a description.
    TMenuItem* IndicatorItem(TMenuItem* menu, const char* name) {
        char wanted[16];
        for (int g = 0; g < menu->Count; ++g)
            for (int i = 0; i < menu->Items[g]->Count; ++i) {
                TMenuItem* item = menu->Items[g]->Items[i];
                IndicatorNameOfCaption(AnsiString(item->Caption).c_str(), wanted);
                if (strcmp(wanted, name) == 0) return item;
            }
        return nullptr;
    }
    // Walks the chain of indicators in every pane, so it does not matter which pane received the
    // new one.
    static bool Shows(const TTechForm& chart, const char* name) {
        for (int i = 0; i < kMaxChartPanes; ++i)
            for (CVxIndex* c = chart.panes[i]; c; c = c->next)
                if (SameIndexName(c->name, name)) return true;
        return false;
    }
    RecordingDatePicker picker;
};

TEST_F(FrameAnalysisMenus, AnalysisShowsExRightsOnlyOverAStockChartWithTheChartsMode) {
    TTechForm* futures = Tech(1, 0);
    ASSERT_NE(futures, nullptr);
    // Opening the analysis menu brings its items up to date, so each check of visibility or marks
    // comes after such a click.
    frame_->MenuItem117->Click();
    EXPECT_FALSE(frame_->N39->Visible);
    EXPECT_FALSE(frame_->D1->Visible) << "no overlays";
    EXPECT_TRUE(frame_->P1->Visible);

    TTechForm* stock = Tech(0, 1);
    ASSERT_NE(stock, nullptr);
    // Sets the mode first, so the marks below are known and do not depend on the chart's default.
    frame_->N42->Click();
    frame_->MenuItem117->Click();
    EXPECT_TRUE(frame_->N39->Visible);
    EXPECT_TRUE(frame_->N42->Checked);
    EXPECT_FALSE(frame_->N40->Checked);
    // The frame's item sets the chart's mode.
    frame_->N43->Click();
    // The chart's own menu item is checked as well, proving that the frame's click reached the
    // chart.
    EXPECT_TRUE(stock->N28->Checked);
    frame_->MenuItem117->Click();
    EXPECT_TRUE(frame_->N43->Checked);
    EXPECT_FALSE(frame_->N42->Checked);

    // Overlays show their axis items; an arbitrage leg hides the percent axis.
    stock->AddOverlay(STKPTR(GetMarket(0)->nameTable + 2), false, false);
    frame_->MenuItem117->Click();
    EXPECT_TRUE(frame_->D1->Visible);
    EXPECT_TRUE(frame_->R2->Checked);
    EXPECT_FALSE(frame_->R1->Checked);
    frame_->R1->Click();
    EXPECT_NE(stock->overlays->flag, 0) << "the relative axis";
    frame_->MenuItem117->Click();
    EXPECT_TRUE(frame_->R1->Checked);
    frame_->R2->Click();
    EXPECT_EQ(stock->overlays->flag, 0) << "the absolute axis";
    // The overlays go first, so the hidden axis items below belong to the arbitrage leg alone.
    stock->RemoveOverlays();
    stock->SetArbitrage(STKPTR(GetMarket(0)->nameTable + 2), 0, 0, false);
    frame_->MenuItem117->Click();
    EXPECT_FALSE(frame_->D1->Visible);
    EXPECT_FALSE(frame_->P1->Visible);

    // Over a quote board the items say nothing and do nothing.
    ASSERT_NE(ShowBoard(), nullptr);
    frame_->MenuItem117->Click();
    EXPECT_FALSE(frame_->N39->Visible);
    frame_->A1->Click();
    frame_->N43->Click();
    // Neither item may switch the board to a chart, unlike the items of 特色功能.
    EXPECT_EQ(Active()->Kind(), ViewKind::QuoteBoard);
}

TEST_F(FrameAnalysisMenus, IndicatorItemsAreRebuiltPerGroupAndInstallTheChosenIndicator) {
    TTechForm* chart = Tech(0, 1);
    ASSERT_NE(chart, nullptr);
    frame_->MenuItem117->Click();
    frame_->MenuItem117->Click();
    int groups = 0;
    // The expected number is counted in the store, so the test does not depend on how many groups
    // are shipped.
    for (CVxIndexGroup* g = CVxIndexManager::Instance()->firstGroup; g; g = g->next) ++groups;
    ASSERT_GT(groups, 0);
    EXPECT_EQ(frame_->I1->Count, groups) << "built again, not added to";
    TMenuItem* ma = IndicatorItem(frame_->I1, "MA");
    ASSERT_NE(ma, nullptr);
    // The name is padded to 16 columns: two letters and 14 spaces, then the description.
    EXPECT_EQ(AnsiString(ma->Caption), AnsiString("MA") + AnsiString(std::string(14, ' ').c_str()) + "均线");
    // Makes sure the indicator is not there beforehand, or the click would prove nothing.
    ASSERT_FALSE(Shows(*chart, "KDJ"));
    TMenuItem* kdj = IndicatorItem(frame_->I1, "KDJ");
    ASSERT_NE(kdj, nullptr);
    kdj->Click();
    EXPECT_TRUE(Shows(*chart, "KDJ"));

    // 特色功能's choice from a quote board: the cell becomes the board's row's candlestick chart first.
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    frame_->N70->Click();
    EXPECT_EQ(frame_->N82->Count, groups);
    TMenuItem* rsi = IndicatorItem(frame_->N82, "RSI");
    ASSERT_NE(rsi, nullptr);
    rsi->Click();
    // The active view is fetched again, since the board's cell now holds another view.
    auto* shown = dynamic_cast<TTechForm*>(Active());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(Shows(*shown, "RSI"));
}

TEST_F(FrameAnalysisMenus, InversionItemsMirrorTheChartAndForwardToIt) {
    TTechForm* chart = Tech(0, 1);
    ASSERT_NE(chart, nullptr);
    // The inversion of the lower panes is global, so its value is noted and the two clicks below
    // end on it again.
    const bool reverseSub = ChartReverseSub;
    frame_->CtrlR1->Click();
    EXPECT_TRUE(chart->N37->Checked);
    // Opening the menu copies the chart's states into the frame's marks.
    frame_->G1->Click();
    EXPECT_TRUE(frame_->CtrlR1->Checked);
    EXPECT_EQ(frame_->S2->Checked, ChartReverseSub);
    frame_->S2->Click();
    EXPECT_NE(ChartReverseSub, reverseSub);
    frame_->S2->Click();
    EXPECT_EQ(ChartReverseSub, reverseSub);
}

TEST_F(FrameAnalysisMenus, HistoryRecallFromABoardWaitsForTheTrendChartAndRunsOnIt) {
    ASSERT_NE(ShowBoard(), nullptr);
    // A second recall and an indicator choice reach the frame while the first waits for its chart: both end at once.
    bool secondRan = false;
    // Runs both commands from inside the first recall; the lambda refers to this test's locals, so
    // it must be cleared before the test ends.
    InsidePump = [&] {
        secondRan = true;
        frame_->HRD->Click();
        frame_->RefreshIndex(frame_->N82);
    };
    HWND window = nettest::MakeTestWindow("VxViewCommandsPumpProbe", RunInsidePump);
    // Posted before the click: only a wait inside the first recall can deliver it, and that is
    // what secondRan shows.
    PostMessageA(window, WM_USER, 0, 0);
    frame_->HRD->Click();
    DestroyWindow(window);
    InsidePump = nullptr;
    EXPECT_TRUE(secondRan) << "the pump ran the queue";
    auto* trend = dynamic_cast<TRendForm*>(Active());
    ASSERT_NE(trend, nullptr);
    // Had the second recall gone through, the count would be 2.
    EXPECT_EQ(picker.asked, 1) << "the date asked once, by the first recall on the new chart";
    frame_->HRD->Click();
    EXPECT_EQ(picker.asked, 2) << "on a trend chart at once";
}

TEST_F(FrameAnalysisMenus, IndicatorManagerRunsModallyAfterTheSwitchToACandlestickChart) {
    ASSERT_NE(ShowBoard(), nullptr);
    int dialogs = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        if (dynamic_cast<TIndexManagerDlg*>(form)) ++dialogs;
        // The flags are checked while the dialog is up; after the click they have already been
        // cleared.
        EXPECT_NE(HotKeysBlocked, 0);
        EXPECT_NE(ModalDialogActive, 0);
        return mrCancel;
    });
    frame_->N78->Click();
    EXPECT_EQ(dialogs, 1);
    // The cell stays a candlestick chart although the dialog was cancelled, because the switch
    // comes first.
    EXPECT_EQ(Active()->Kind(), ViewKind::KLine);
    frame_->N81->Click();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

}  // namespace
