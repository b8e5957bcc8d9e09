// The option T-board in a cell of the terminal's page on a real display, logged in to the quote simulator, over the
// simulator's own forty-strike iron ore series: the cell sized to need both bars shows the three grids side by side
// with the simulator's prices; a thumb drag of the vertical bar scrolls all three together and renews the frame's
// subscription once, when the capture ends, so the simulator feeds the strikes scrolled into view; a column dragged
// in the puts grid moves in both; clicks and arrows on the one-sided end rows take the side the row has; the popup's
// 加入预警 on a clicked option opens the alarm edit dialog for it; a quote board row's 期权报价 opens the option's
// series on its row, and a pushed quote flashes its 最新 cell (grabs saved as PNG files when VX_GRAB_DIR names a
// folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "board/adjust_title.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/alarm_data.h"
#include "info/alarm_engine.h"
#include "info/alarm_modify.h"
#include "info/alarm_windows.h"
#include "board/report_form.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "options/option_chain.h"
#include "options/tboard_geometry.h"
#include "options/tboard_table_defs.h"
#include "options/tboard_view.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/frame_messages.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"

namespace {

using namespace vxtest;

constexpr uint16_t kOptionsId = 2201;

const marketgen::SyntheticMarket& Served() {
    static const quotesim::Options defaults;
    static const marketgen::SyntheticMarket market(defaults.seed, defaults.tradingDate);
    return market;
}

// The iron ore options strike by strike, the call before the put: the lowest strike has a put alone, the highest a
// call alone.
std::vector<const marketgen::InstrumentDef*> IronOreChain() {
    const marketgen::MarketDef* def = Served().FindMarket(kOptionsId);
    std::vector<const marketgen::InstrumentDef*> chain;
    for (const marketgen::InstrumentDef& i : def->instruments)
        if (def->varieties[i.variety].code == "i") chain.push_back(&i);
    return chain;
}

class TBoardOnSimulator : public TerminalOnSimulator {
  protected:
    // The start-up against the simulator: its market information, then the name tables and trading codes as the
    // markets are built, so the table is the server's, prices scaled as it lists them.
    TBoardOnSimulator() {
        if (CommonDataCenter* center = GetCenterByType(GetDataCenter(), kOptionsDataCenter)) center->Init(nullptr);
        FreeOptionTableDefs();
        RegisterOptionTBoard();
        // The shipped colours and fonts, as the start-up reads them.
        LoadColorScheme(LastTheme);
        LoadFontScheme(LastTheme);
        ShowFrame();
    }
    ~TBoardOnSimulator() override {
        CloseTestFrame(frame_, false);
        RegisterViewClass(ViewKind::OptionTBoard, nullptr);
        FreeOptionTableDefs();
    }
    // Both clients logged in to the simulator.
    void Connect() { ASSERT_TRUE(LogInToSimulator(sim_)); }
    static STKPTR Contract(const marketgen::InstrumentDef* i) {
        NAMEITEM* item = FindInstrument(i->code.c_str(), FindMarketByCode(kOptionsId));
        EXPECT_NE(item, nullptr) << i->code;
        return item ? STKPTR(item) : STKPTR();
    }
    // The T-board in the page's cell on the contract, the page sized as given.
    TReportTStl* ShowTBoard(const STKPTR& contract, int width, int height) {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        // A main window wide enough for the page to lie on the screen within it, as a grab reads the screen.
        frame_->SetBounds(0, 0, 1900, 1000);
        page->SetBounds(0, 0, width, height);
        EXPECT_TRUE(PumpUntil([&] {
            RECT p, f;
            GetWindowRect(page->GetHandle(), &p);
            GetWindowRect(frame_->GetHandle(), &f);
            // Nothing of the frame (the quote strip on its right) over the page's right edge, as a grab reads it.
            const POINT edge{p.right - 2, (p.top + p.bottom) / 2};
            const HWND hit = WindowFromPoint(edge);
            return page->Width == width && p.right <= f.right && p.bottom <= f.bottom &&
                   (hit == page->GetHandle() || IsChild(page->GetHandle(), hit));
        })) << "the page of "
            << width << " pixels is covered at its right edge";
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::OptionTBoard, a);
        a.contract.Set(contract);
        auto* view = dynamic_cast<TReportTStl*>(page->CreateView(cell->node, a, true, 1, false));
        if (!view) return nullptr;
        view->Activate();
        EXPECT_TRUE(PumpUntil([&] { return view->shown != 0 && IsWindowVisible(view->GetHandle()); }));
        return view;
    }
    // The options of the grid rows from `first` on, as many as the grid shows.
    static std::vector<STKPTR> ShownOptions(TReportTStl* view) {
        std::vector<STKPTR> out;
        const int top = view->DrawGrid1->TopRow, rows = view->DrawGrid1->VisibleRowCount;
        for (int r = top; r < top + rows; ++r)
            if (const TStlStk* row = view->Chain.GridRow(r)) {
                if (row->CallPresent) out.push_back(SideContract(row->Call));
                if (row->PutPresent) out.push_back(SideContract(row->Put));
            }
        return out;
    }
    // The simulator's subscription of the terminal names every contract given.
    bool SubscriptionHolds(const std::vector<STKPTR>& contracts) {
        std::set<std::pair<uint16_t, uint16_t>> held;
        for (const quotesim::FeedEntry& e : feed_->Subscription(0)) held.insert({e.marketId, e.index});
        for (const STKPTR& p : contracts)
            if (!held.count({uint16_t(GetMarketCode(p.market)), uint16_t(p.index)})) return false;
        return true;
    }
    // The feed pushed until every contract given has a price from it.
    bool FedUntilPriced(const std::vector<STKPTR>& contracts) {
        int spins = 0;
        return PumpUntil([&] {
            bool priced = true;
            for (const STKPTR& p : contracts) priced = priced && GetMarket(p.market)->quotes[p.index].last != 0;
            if (!priced && ++spins % 50 == 1) feed_->Push(sim_, 200);
            return priced;
        });
    }
    static void Save(TReportTStl* view, const char* name) {
        packgrab::ScreenShot shot(view->GetHandle(), view->Width, view->Height);
        EXPECT_TRUE(PumpUntil([&] { return shot.Shows(view->DrawGrid2); }));
        shot.Save(name);
    }
};

TEST_F(TBoardOnSimulator, TheFortyStrikesShowInThreeGridsAndAThumbDragScrollsThemAndRenewsTheSubscriptionOnce) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u) << "forty strikes, a call and a put each but the one-sided ends";
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[2]), 800, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->Panel1->Visible && view->ScrollBar1->Visible; }));
    ASSERT_EQ(view->DrawGrid1->RowCount, 41);
    EXPECT_EQ(view->Chain.Rows.size(), 40u);
    // The rows in view are subscribed and priced by the simulator.
    const std::vector<STKPTR> first = ShownOptions(view);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(PumpUntil([&] { return SubscriptionHolds(first); }));
    ASSERT_TRUE(FedUntilPriced(first));
    view->Invalidate();
    Save(view, "tboard_simulator_both_bars");
    // Calls left, strikes in the middle, puts right, side by side under the header band.
    EXPECT_EQ(view->DrawGrid1->Left, 0);
    EXPECT_EQ(view->DrawMidGrid1->Left, view->DrawGrid1->Width);
    EXPECT_EQ(view->DrawGrid2->Left, view->DrawMidGrid1->Left + view->DrawMidGrid1->Width);
    EXPECT_EQ(view->DrawGrid2->Left + view->DrawGrid2->Width + view->ScrollBar2->Width, view->ClientWidth);

    WindowMessages seen(frame_->GetHandle());
    const HWND bar = view->ScrollBar2->GetHandle();
    RECT r;
    GetClientRect(bar, &r);
    const int top = view->DrawGrid1->TopRow;
    MouseDown(bar, r.right / 2, 20);
    ASSERT_TRUE(PumpUntil([&] { return ScrollingInProgress == 1; }));
    for (int y = 30; y <= r.bottom / 2; y += 20) MouseMove(bar, r.right / 2, y, MK_LBUTTON);
    seen.Drain();
    EXPECT_EQ(seen.Count(WM_UPDATE_SUBSCRIPTION), 0) << "nothing renewed while the thumb is held";
    MouseUp(bar, r.right / 2, r.bottom / 2);
    ASSERT_TRUE(PumpUntil([&] { return ScrollingInProgress == 0; }));
    seen.Drain();
    EXPECT_EQ(seen.Count(WM_UPDATE_SUBSCRIPTION), 1);
    EXPECT_GT(view->DrawGrid1->TopRow, top);
    EXPECT_EQ(view->DrawGrid2->TopRow, view->DrawGrid1->TopRow);
    EXPECT_EQ(view->DrawMidGrid1->TopRow, view->DrawGrid1->TopRow);

    // The renewed subscription reaches the simulator, which prices the strikes scrolled into view.
    const std::vector<STKPTR> scrolled = ShownOptions(view);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_FALSE(std::find(first.begin(), first.end(), scrolled.back()) != first.end());
    ASSERT_TRUE(PumpUntil([&] { return SubscriptionHolds(scrolled); }));
    ASSERT_TRUE(FedUntilPriced(scrolled));
    view->Invalidate();
    Save(view, "tboard_simulator_scrolled");
}

TEST_F(TBoardOnSimulator, AColumnDraggedInThePutsGridMovesInBoth) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u);
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[40]), 900, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FedUntilPriced(ShownOptions(view)));
    const HWND puts = view->DrawGrid2->GetHandle();
    const int title = view->DrawGrid2->RowHeights[0] / 2;
    const int moved = view->Layout.ColumnIds[3], leading = view->Layout.ColumnIds[0];
    const TRect third = view->DrawGrid2->CellRect(3, 0), firstCell = view->DrawGrid2->CellRect(0, 0);
    MouseDown(puts, (third.left + third.right) / 2, title);
    for (int x = (third.left + third.right) / 2; x > firstCell.left + 5; x -= 15) MouseMove(puts, x, title, MK_LBUTTON);
    MouseUp(puts, firstCell.left + 5, title);
    ASSERT_TRUE(PumpUntil([&] { return view->Layout.ColumnIds[0] == moved; }));
    EXPECT_EQ(view->Layout.ColumnIds[1], leading);
    EXPECT_EQ(OptionTableDefs->id[0][0], moved) << "the shared layout takes it";
    for (int c = 0; c < 4; ++c) EXPECT_EQ(view->DrawGrid1->ColWidths[c], view->DrawGrid2->ColWidths[c]) << c;
    view->Invalidate();
    Save(view, "tboard_simulator_column_moved");
}

// A click on a call, then 加入预警 from the popup of a right click: the edit dialog comes up for that option under its
// code; confirmed with a limit, the frame's engine holds the item and the subscription is renewed for it.
TEST_F(TBoardOnSimulator, ThePopupsAlarmItemOpensTheEditDialogForTheClickedOption) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u);
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[40]), 900, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FedUntilPriced(ShownOptions(view)));
    ASSERT_NE(frame_->AlarmForms, nullptr);
    const HWND calls = view->DrawGrid1->GetHandle();
    int row = view->DrawGrid1->TopRow + 1;
    while (row < view->DrawGrid1->RowCount && (!view->Chain.GridRow(row) || !view->Chain.GridRow(row)->CallPresent))
        ++row;
    ASSERT_LT(row, view->DrawGrid1->RowCount);
    const STKPTR call = SideContract(view->Chain.GridRow(row)->Call);
    const TRect cell = view->DrawGrid1->CellRect(view->DrawGrid1->LeftCol, row);
    const int x = cell.left + 4, y = (cell.top + cell.bottom) / 2;
    Click(calls, x, y);
    ASSERT_TRUE(PumpUntil([&] { return view->FocusRow == row && view->attr.contract.Get() == call; }));

    bool edited = false, shown = false;
    std::string label;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TModifyAlert*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->Handle); }));
        shown = true;
        label = AnsiString(dialog->Label5->Caption).c_str();
        packgrab::ScreenShot shot(dialog->GetHandle(), dialog->ClientWidth, dialog->ClientHeight);
        EXPECT_TRUE(PumpUntil([&] { return shot.Shows(dialog->CheckBox1); }));
        shot.Save("tboard_alarm_edit");
        Click(dialog->CheckBox1->Handle, 8, 10);
        EXPECT_TRUE(PumpUntil([&] { return dialog->Edit_Up->Enabled; }));
        TypeInto(dialog->Edit_Up, "9999");
        Click(dialog->Button1->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult != mrNone; }));
        edited = dialog->ModalResult == mrOk;
        return mrNone;
    });
    WindowMessages seen(frame_->GetHandle());
    PopupMenus menus;
    menus.Choose(view->N8->GetCommand());
    Click(calls, x, y, 2);
    ASSERT_TRUE(PumpUntil([&] { return edited; }));
    InstallDefaultModalFormResponder();
    EXPECT_TRUE(shown);
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(label, GetNameItem(call)->code) << "an option goes under its code alone";
    ASSERT_EQ(frame_->Alarm->Count(), 1);
    const AlarmData& item = frame_->Alarm->Item(0);
    EXPECT_EQ(item.contract.market, call.market);
    EXPECT_EQ(item.contract.index, call.index);
    EXPECT_FLOAT_EQ(item.limits[kLimitPriceUp], 9999.0f);
    seen.Drain();
    EXPECT_GE(seen.Count(WM_UPDATE_SUBSCRIPTION), 1);
}

// 编辑栏目 from the popup reaches the main window's column editor, in its T-board mode; declined, the T-board's
// columns stay as they were.
TEST_F(TBoardOnSimulator, ThePopupsColumnItemOpensTheBoardsColumnEditorInItsTBoardMode) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[40]), 900, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(OptionTableDefs, nullptr);
    const OptionTableDefsBlock before = *OptionTableDefs;
    const int columns = view->DrawGrid1->ColCount;
    int shown = 0, mode = -1;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* editor = dynamic_cast<TAdjTitle*>(form);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            ++shown;
            mode = editor->mode;
        }
        return mrCancel;
    });
    PopupMenus menus;
    menus.Choose(view->N10->GetCommand());
    Click(view->DrawGrid1->GetHandle(), 20, 40, 2);
    ASSERT_TRUE(PumpUntil([&] { return shown > 0; }));
    InstallDefaultModalFormResponder();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(memcmp(&before, OptionTableDefs, sizeof before), 0);
    EXPECT_EQ(view->DrawGrid1->ColCount, columns);
}

// From a quote board row of an option, 期权报价 in its popup: the option's series on the option's row, taller with
// BSZoom2 set; strikes ascending, the calls' fills switching at the underlying's price; a pushed quote of the option
// fills its 最新 cell with the flash colour until sixteen ticks have gone.
TEST_F(TBoardOnSimulator, ABoardRowsOptionQuoteItemOpensTheSeriesOnTheOptionAndAPushedQuoteFlashesItsLastPrice) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u);
    RegisterQuoteBoard();
    std::vector<STKPTR> members;
    for (int k = 38; k < 44; ++k) members.push_back(Contract(chain[size_t(k)]));
    const int block = BlockMakeList("铁矿期权", members.data(), int(members.size()));
    ASSERT_NO_FATAL_FAILURE(Connect());
    // BSZoom2 at 2, as the login reads it from defui.ini; the frame read the shipped 0 when it was made.
    struct ZoomHold {
        int level = BoardZoomLevel;
        float factor = BoardZoomFactor;
        ~ZoomHold() {
            BoardZoomLevel = level;
            BoardZoomFactor = factor;
        }
    } zoomHold;
    BoardZoomLevel = 2;
    BoardZoomFactor = 2.0f;
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_TRUE(page && page->CellCount() > 0);
    frame_->SetBounds(0, 0, 1900, 1000);
    page->SetBounds(0, 0, 900, 460);  // left of the quote strip, which a grab would read over the page
    TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
    MVCDATA_16* data = cell->data;
    data->blockCount = 1;
    data->blockIds[0] = uint16_t(block);
    data->blockShown = block;
    data->columnCount = 2;
    data->columnIds[0] = 0;
    data->columnIds[1] = 6;
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::QuoteBoard, a);
    a.contract.Set(members[0]);
    a.blockShown = block;
    auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
    ASSERT_NE(board, nullptr);
    board->Activate();
    ASSERT_TRUE(PumpUntil([&] { return board->rowCount == 6 && board->shown != 0; }));

    // The fourth row's option, chosen by a click and opened from the popup of a right click.
    const int boardRow = 4;
    const STKPTR option = members[boardRow - 1];
    const TRect boardCell = board->DrawGrid1->CellRect(0, boardRow);
    const HWND grid = board->DrawGrid1->GetHandle();
    Click(grid, boardCell.left + 4, (boardCell.top + boardCell.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == boardRow; }));
    PopupMenus menus;
    menus.Choose(board->RPToO1->GetCommand());
    Click(grid, boardCell.left + 4, (boardCell.top + boardCell.bottom) / 2, 2);
    TReportTStl* view = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        TMultiViewChild* now = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        view = dynamic_cast<TReportTStl*>(now);
        return view && view->shown != 0 && IsWindowVisible(view->GetHandle());
    }));
    RegisterViewClass(ViewKind::QuoteBoard, nullptr);
    EXPECT_EQ(view->attr.contract.Get(), option);
    ASSERT_GT(view->FocusRow, 0);
    const TStlStk* focused = view->Chain.GridRow(view->FocusRow);
    ASSERT_NE(focused, nullptr);
    const bool call = focused->CallPresent && SideContract(focused->Call) == option;
    EXPECT_TRUE(call || (focused->PutPresent && SideContract(focused->Put) == option)) << "the option's row";
    EXPECT_GT(view->DrawGrid1->RowHeights[view->FocusRow], view->DrawGrid1->DefaultRowHeight) << "BSZoom2 set";
    EXPECT_TRUE(std::is_sorted(view->Chain.RowOrder.begin(), view->Chain.RowOrder.end()));
    // The keys work at once, without a click: the option's grid has the focus, and Down moves to the next row.
    TMsgDrawGrid* optionGrid = call ? view->DrawGrid1 : view->DrawGrid2;
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == optionGrid->GetHandle(); })) << "the keys go nowhere";
    const int openedRow = view->FocusRow;
    PressKey(GetFocus(), VK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return view->FocusRow == openedRow + 1; }));
    ASSERT_TRUE(FedUntilPriced(ShownOptions(view)));

    // Calls in the money below the underlying's price, out of it above: the fills of the rows in view.
    view->Invalidate();
    const STKPTR underlying = SideContract(view->Chain.Underlying);
    const double s =
        double(GetMarket(underlying.market)->quotes[underlying.index].last) / double(GetNameItem(underlying)->divisor);
    const double scale = double(GetNameItem(underlying)->divisor);
    auto strikeOf = [&](int r) { return double(view->Chain.RowOrder[size_t(r - 1)]) / scale; };
    // A click on the selected row's call, then Down arrows until the rows in view reach past the underlying's price.
    {
        const TRect focusCell = view->DrawGrid1->CellRect(view->DrawGrid1->LeftCol, view->FocusRow);
        Click(view->DrawGrid1->GetHandle(), focusCell.left + 4, (focusCell.top + focusCell.bottom) / 2);
        Drain(view->DrawGrid1->GetHandle());
    }
    for (int presses = 0; presses < 40; ++presses) {
        const int bottom = std::min<int>(view->DrawGrid1->TopRow + view->DrawGrid1->VisibleRowCount - 1,
                                         view->DrawGrid1->RowCount - 1);
        if (strikeOf(bottom) > s + 10 || bottom == view->DrawGrid1->RowCount - 1) break;
        PressKey(view->DrawGrid1->GetHandle(), VK_DOWN);
        Drain(view->DrawGrid1->GetHandle());
    }
    auto fill = [](int slot) { return COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF; };
    auto cellPixel = [&](TMsgDrawGrid* g, int col, int row) {
        const vxtest::WindowImage image = vxtest::GrabWindow(g->GetHandle());
        const TRect r = g->CellRect(col, row);
        return image.Valid() ? image.At(r.left + 2, r.top + 2) : COLORREF(0xFFFFFFFF);
    };
    const int top = view->DrawGrid1->TopRow;
    int inTheMoney = 0, outOfIt = 0;
    for (int r = top; r < top + view->DrawGrid1->VisibleRowCount; ++r) {
        const TStlStk* row = view->Chain.GridRow(r);
        if (!row || !row->CallPresent || r == view->FocusRow) continue;
        const double k = strikeOf(r);
        if (k == s) continue;
        const COLORREF want = fill(k < s ? 64 : 66);
        EXPECT_TRUE(PumpUntil([&] { return cellPixel(view->DrawGrid1, view->DrawGrid1->LeftCol, r) == want; }))
            << "strike " << k << " against " << s;
        ++(k < s ? inTheMoney : outOfIt);
    }
    EXPECT_GT(inTheMoney, 0);
    EXPECT_GT(outOfIt, 0) << "the rows in view reach past the underlying's price";
    Save(view, "tboard_from_board");

    // A quote of the selected option with a new last price: its 最新 cell flashes, then ends its flash at the
    // sixteenth tick.
    int lastColumn = -1;
    for (int c = 0; c < view->Layout.ColumnCount; ++c)
        if (view->Layout.ColumnIds[c] == 6) lastColumn = c;
    ASSERT_GE(lastColumn, 0);
    const int row = view->FocusRow;
    const TStlStk* selected = view->Chain.GridRow(row);
    ASSERT_NE(selected, nullptr);
    const STKPTR pushed = view->attr.contract.Get();
    const bool onCall = selected->CallPresent && SideContract(selected->Call) == pushed;
    TMsgDrawGrid* side = onCall ? view->DrawGrid1 : view->DrawGrid2;
    const QuoteRecord& before = GetMarket(pushed.market)->quotes[pushed.index];
    quotesim::QuoteFields q;
    q.marketId = kOptionsId;
    q.code = GetNameItem(pushed)->code;
    q.time = 100500;
    q.last = q.high = before.last + 10 * GetNameItem(pushed)->divisor;
    q.low = before.low;
    q.totalVolume = before.totalVolume + 5;
    q.currentVolume = 5;
    ASSERT_TRUE(sim_.SendBytes(quotesim::Channel::Realtime,
                               quotesim::RecordsFrame(quotesim::QuoteRecordBytes(1, q), quotesim::Packing::Plain)));
    ASSERT_TRUE(PumpUntil([&] { return cellPixel(side, lastColumn, row) == fill(24); }));
    const BLKSTKPTR& record = onCall ? selected->Call : selected->Put;
    const uint16_t stamp = FlashStampOf(record);
    ASSERT_TRUE(PumpUntil([&] { return cellPixel(side, lastColumn, row) != fill(24); }));
    EXPECT_GE(view->Flash.FlashTick - stamp, 16) << "the flash lasts sixteen ticks";
    EXPECT_EQ(ChangeMaskOf(record), 0);
}

// The chain's ends list one side each: a click on the calls grid of the put-only row takes its put, and the arrows
// wrap between the ends, the call standing in for the missing put.
TEST_F(TBoardOnSimulator, ClicksAndArrowsOnTheOneSidedEndsTakeTheSideTheRowHas) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u);
    ASSERT_FALSE(chain.front()->option.call);
    ASSERT_TRUE(chain.back()->option.call);
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[1]), 800, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->DrawGrid1->TopRow, 1);
    auto current = [&] { return std::string(GetNameItem(view->attr.contract.Get())->code); };
    struct Step {
        const char* what;
        std::function<void()> act;
        int row;
        std::string code;
        TMsgDrawGrid* focused;
    };
    TReportTStl* v = view;
    const std::vector<Step> steps = {
        {"a click on the calls grid of the put-only row takes its put",
         [&] {
             const TRect r = v->DrawGrid1->CellRect(1, 1);
             Click(v->DrawGrid1->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
         },
         1, chain.front()->code, v->DrawGrid2},
        {"Up on row 1 wraps to the last row, whose call stands in for its missing put",
         [&] { PressKey(v->DrawGrid2->GetHandle(), VK_UP); }, 40, chain.back()->code, v->DrawGrid1},
        {"Down on the last row wraps to row 1", [&] { PressKey(v->DrawGrid1->GetHandle(), VK_DOWN); }, 1,
         chain.front()->code, v->DrawGrid2},
        {"Down", [&] { PressKey(v->DrawGrid2->GetHandle(), VK_DOWN); }, 2, chain[2]->code, v->DrawGrid2},
        {"Left takes the call", [&] { PressKey(v->DrawGrid2->GetHandle(), VK_LEFT); }, 2, chain[1]->code, v->DrawGrid1},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(PumpUntil([&] { return view->FocusRow == step.row && current() == step.code; }))
            << step.what << ": row " << view->FocusRow << ", " << current();
        EXPECT_TRUE(PumpUntil([&] { return step.focused->Focused(); })) << step.what;
    }
}

// A double click on the calls grid's 最新 title asks the simulator for its ranking of the series' calls, once; its
// reply orders the rows by the calls' prices as the simulator's feed has them, the put-only row last.
TEST_F(TBoardOnSimulator, ACallsTitleDoubleClickOrdersTheRowsByTheSimulatorsRanking) {
    const std::vector<const marketgen::InstrumentDef*> chain = IronOreChain();
    ASSERT_EQ(chain.size(), 78u);
    quotesim::ServeRankings(sim_);
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReportTStl* view = ShowTBoard(Contract(chain[1]), 800, 460);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FedUntilPriced(ShownOptions(view)));
    int column = -1;
    for (int c = 0; c < view->Layout.ColumnCount && column < 0; ++c)
        if (view->Layout.ColumnIds[c] == 6) column = c;
    ASSERT_GE(column, 0) << "最新 in the layout";
    auto rankings = [&] {
        size_t n = 0;
        for (const quotesim::Frame& f : sim_.Requests(quotesim::Channel::Info))
            n += f.fields.type == quotesim::kRankingFrame;
        return n;
    };
    const size_t asked = rankings();
    const std::vector<int32_t> byStrike = view->Chain.RowOrder;
    const TRect title = view->DrawGrid1->CellRect(column, 0);
    POINT at{(title.left + title.right) / 2, (title.top + title.bottom) / 2};
    POINT screen = at;
    ClientToScreen(view->DrawGrid1->GetHandle(), &screen);
    SetCursorPos(screen.x, screen.y);
    DoubleClick(view->DrawGrid1->GetHandle(), at.x, at.y);
    ASSERT_TRUE(PumpUntil([&] { return view->Layout.SortSide == kCallSide && view->Chain.RowOrder != byStrike; }));
    EXPECT_EQ(rankings(), asked + 1);
    EXPECT_EQ(view->Layout.SortColumn, 6);

    // The calls the feed has priced lead, in the order of the prices the simulator ranks them by; the rows the reply
    // gives no price (calls not traded yet, the put-only row) follow them.
    std::vector<int32_t> prices;
    int priced = 0;
    bool unpricedSeen = false;
    for (int r = 1; r < view->DrawGrid1->RowCount; ++r) {
        const TStlStk* row = view->Chain.GridRow(r);
        ASSERT_NE(row, nullptr);
        quotesim::LiveFigures figures;
        const bool hasPrice = row->CallPresent &&
                              sim_.LiveFiguresOf(kOptionsId, uint16_t(SideContract(row->Call).index), figures) &&
                              figures.last != 0;
        if (!hasPrice) {
            unpricedSeen = true;
            continue;
        }
        EXPECT_FALSE(unpricedSeen) << "row " << r << " has a price but follows a row without one";
        prices.push_back(figures.last);
        ++priced;
    }
    EXPECT_GE(priced, int(ShownOptions(view).size() / 2) - 1) << "the calls in view were priced before the sort";
    if (view->Layout.SortDescending)
        EXPECT_TRUE(std::is_sorted(prices.rbegin(), prices.rend()));
    else
        EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
    view->Invalidate();
    Save(view, "tboard_simulator_calls_by_last");
}

}  // namespace
