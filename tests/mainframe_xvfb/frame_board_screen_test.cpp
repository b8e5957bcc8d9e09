// A quote board on the main window's page, on a real display: a quote pushed to the main window fills the board's
// last-price cell in the flash colour until the flash has run out; the mouse wheel over the board moves its
// current row through the main window's message hook, the wheel-scrolling mark cleared once the wheel rests; a
// character typed on the board opens the keyboard wizard at its place, and its close gives the grid its focus back;
// a row dragged onto a chart of the page opens its contract there.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "board/smart_kb.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/hot_keys.h"
#include "core/window_messages.h"
#include "mainframe/frame_boards.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/real_records.h"
#include "testing/harness.h"
#include "tests/shared/frame_board.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/ole2.h"

namespace {

using namespace vxtest;

// Input steps run one per timer tick, so that they arrive while a drag's own loop runs.
std::deque<std::function<void()>>* gSteps = nullptr;
void CALLBACK NextStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (!gSteps || gSteps->empty()) {
        KillTimer(nullptr, id);
        return;
    }
    auto step = std::move(gSteps->front());
    gSteps->pop_front();
    step();
}

// A window and its parents by handle and class, for a failure's message.
std::string WindowChain(HWND window) {
    std::string chain;
    for (HWND h = window; h; h = GetParent(h)) {
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        char handle[32];
        snprintf(handle, sizeof handle, "%p", static_cast<void*>(h));
        chain += std::string(chain.empty() ? "" : " in ") + handle + " " + name;
    }
    return chain.empty() ? "none" : chain;
}

class FrameBoardOnScreen : public FrameOverCopper {
  protected:
    FrameBoardOnScreen() : FrameOverCopper(40) {
        saved_ = ColorScheme;
        RegisterTrendChart();
        OleInitialize(nullptr);
        ShowFrame();
        // After the frame has read its scheme: a flash colour no other cell has.
        ColorScheme.colors[24] = int32_t(RGB(200, 0, 200));
    }
    ~FrameBoardOnScreen() override {
        CloseTestFrame(frame_, false);
        OleUninitialize();
        RegisterViewClass(ViewKind::Trend, nullptr);
        ColorScheme = saved_;
    }
    // The page's active cell turned into a board of the copper block.
    TReport* ShowBoard() { return FrameOverCopper::ShowBoard({0, 9, 6}); }
    // The colour in the middle of a grid cell as the screen shows it.
    static COLORREF CellColour(TReport* board, int col, int row) {
        const TRect r = board->DrawGrid1->CellRect(col, row);
        auto g = GrabWindow(board->DrawGrid1->GetHandle());
        return g.Valid() ? g.At(r.left + 2, (r.top + r.bottom) / 2) : CLR_INVALID;
    }

    COLORSCHEME saved_;
};

TEST_F(FrameBoardOnScreen, APushedQuoteFillsTheLastPriceInTheFlashColourUntilItRunsOut) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    const COLORREF flash = COLORREF(ColorScheme.colors[24]) & 0xFFFFFF;
    int last = -1;  // the last price's column in the market's table
    for (int c = 0; c < board->attr.columnCount && last < 0; ++c)
        if (board->attr.columnIds[c] == 6) last = c;
    ASSERT_GE(last, 1);
    const int row = 3;                             // cu2403, not the current row
    const int index = board->rows[row - 1].index;  // a packed record's field, read by value
    ASSERT_EQ(index, 2);
    ASSERT_NE(CellColour(board, last, row), flash);

    GetMarket(0)->quotes[2].last = 70100;
    QuoteEventSlot& slot = QuoteEventRing.slots[0];
    slot.stock = STKPTR(GetMarket(0)->nameTable + 2);
    slot.flags = kChangedLast;
    SendMessageA(frame_->GetHandle(), WM_QUOTE_EVENT, MAKEWPARAM(kQuoteEventRecord, 1), LPARAM(&slot));
    EXPECT_TRUE(PumpUntil([&] { return CellColour(board, last, row) == flash; }));
    EXPECT_NE(CellColour(board, last - 1, row), flash) << "only the last price fills";
    EXPECT_TRUE(PumpUntil([&] { return CellColour(board, last, row) != flash; })) << "gone after 16 ticks";
}

TEST_F(FrameBoardOnScreen, TheWheelOverTheBoardMovesItsRowThroughTheMainWindow) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    Application->ProcessMessages();  // the application's message hook in place
    const HWND grid = board->DrawGrid1->GetHandle();
    SetFocus(grid);
    const int before = board->DrawGrid1->Row;
    Wheel(grid, 40, 60, -120);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == before + 1; }));
    EXPECT_EQ(board->wheelScrolling, 1);
    Wheel(grid, 40, 60, -120);
    Wheel(grid, 40, 60, 120);
    ASSERT_TRUE(PumpUntil([&] { return board->wheelScrolling == 0; })) << "the wheel has rested";
    EXPECT_EQ(board->DrawGrid1->Row, before + 1);

    // The wheel goes to the focused window: with the focus outside the board the board is left alone.
    SetFocus(frame_->GetHandle());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == frame_->GetHandle(); }));
    Wheel(grid, 40, 60, -120);
    Drain(grid);
    EXPECT_EQ(board->wheelScrolling, 0);
    EXPECT_EQ(board->DrawGrid1->Row, before + 1);
}

// The wizard closed by Escape, or by Enter on a command that leaves the board in place (the period cycle acts only
// on a chart): the main window active again, the grid has the focus, and the next key moves the board's row.
TEST_F(FrameBoardOnScreen, TheWizardOpensAtItsPlaceAndItsCloseGivesTheGridTheFocusBack) {
    struct Closing {
        const char* typed;
        int key;
        const char* keyText;
        bool chosen;
    };
    HotKeyEntry saved[kHotKeySlots];
    memcpy(saved, HotKeyTable, sizeof saved);
    LoadHotKeys();  // the built-in keys: "08" is the period cycle's typed code
    for (const Closing& closing : {Closing{"c", VK_ESCAPE, "\x1b", false}, Closing{"08", VK_RETURN, "\r", true}}) {
        TReport* board = ShowBoard();
        ASSERT_NE(board, nullptr);
        Application->ProcessMessages();  // the application's message hook in place
        const HWND grid = board->DrawGrid1->GetHandle(), main = frame_->GetHandle();
        SetFocus(grid);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == grid && GetActiveWindow() == main; }));
        TSmartKB* wizard = nullptr;
        TRect placed;
        std::string typed;
        int result = mrNone;
        SetModalFormResponder([&](TCustomForm* form) {
            wizard = dynamic_cast<TSmartKB*>(form);
            if (!wizard) return mrCancel;
            placed = TRect(wizard->Left, wizard->Top, wizard->Left + wizard->Width, wizard->Top + wizard->Height);
            const HWND edit = wizard->Edit1->Handle;
            EXPECT_TRUE(PumpUntil([&] { return AnsiString(wizard->Edit1->Text).Length() == 1; }));
            for (const char* c = closing.typed + 1; *c; ++c) PressKey(edit, *c, std::string(1, *c));
            EXPECT_TRUE(PumpUntil([&] { return AnsiString(wizard->Edit1->Text) == AnsiString(closing.typed); }));
            typed = AnsiString(wizard->Edit1->Text).c_str();
            PressKey(edit, closing.key, closing.keyText);
            EXPECT_TRUE(PumpUntil([&] { return wizard->ModalResult != mrNone; }));
            result = wizard->ModalResult;
            return mrNone;
        });
        PressKey(grid, toupper(closing.typed[0]), std::string(1, closing.typed[0]));
        ASSERT_TRUE(PumpUntil([&] { return wizard != nullptr && !wizard->Visible; })) << closing.typed;
        InstallDefaultModalFormResponder();
        EXPECT_EQ(typed, closing.typed);
        EXPECT_EQ(placed.right, frame_->Left + frame_->Width - 3);
        EXPECT_EQ(placed.bottom, frame_->Top + frame_->Height - 19);
        EXPECT_EQ(result == mrOk, closing.chosen) << closing.typed;
        if (closing.chosen) {
            EXPECT_EQ(wizard->ChosenAction, kSmartKbRunCommand);
        }
        EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == main && GetFocus() == grid; }))
            << closing.typed << ": the focus went to " << WindowChain(GetFocus()) << ", the active window is "
            << WindowChain(GetActiveWindow());
        const int row = board->DrawGrid1->Row;
        PressKey(main, VK_DOWN);  // where the window system sends a key: the main window, and on to its focus
        EXPECT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == row + 1; })) << closing.typed;
    }
    memcpy(HotKeyTable, saved, sizeof saved);
}

// Real input all the way: a press on a board row and a move with the button held start the drag, and the moves and
// the release over a chart of the page (one step a timer tick, while the drag's loop runs) drop the contract there.
TEST_F(FrameBoardOnScreen, ARowDraggedOntoAChartOfThePageOpensItsContractThereWithItsBlock) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    TMultiViewMain* page = FramePageView(frame_->Page);
    // A window wide enough for the page to lie on the screen: the drag finds its target by the pointer's place.
    frame_->SetBounds(0, 0, 1600, 900);
    ASSERT_TRUE(PumpUntil([&] {
        RECT p;
        GetWindowRect(page->GetHandle(), &p);
        return page->Width > 600 && p.right <= frame_->Left + frame_->Width;
    }));
    // The board's cell split side by side as the page's menu does; the new cell on the right takes the charts.
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_V, 0, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(board)));
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* chart = page->Cells->GetAt(0) == board ? page->Cells->GetAt(1) : page->Cells->GetAt(0);
    for (ViewKind kind : {ViewKind::KLine, ViewKind::Trend}) {
        VIEW_ATTR_15 a;
        InitViewAttr(kind, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable));
        chart = page->CreateView(chart->node, a, true, 1, false);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->Kind(), kind);
        ASSERT_TRUE(PumpUntil([&] { return chart->shown != 0; }));
        const int row = kind == ViewKind::KLine ? 5 : 7;
        const TRect r = board->DrawGrid1->CellRect(0, row);
        const int x = r.left + 5, y = (r.top + r.bottom) / 2;
        const HWND grid = board->DrawGrid1->GetHandle(), over = chart->GetHandle();
        std::deque<std::function<void()>> steps = {[&] { MouseMove(over, 60, 80, MK_LBUTTON); },
                                                   [&] { MouseMove(over, 90, 100, MK_LBUTTON); },
                                                   [&] { MouseUp(over, 90, 100); }};
        gSteps = &steps;
        MouseDown(grid, x, y);
        MouseMove(grid, x + 12, y, MK_LBUTTON);
        SetTimer(nullptr, 0, 10, NextStep);
        EXPECT_TRUE(PumpUntil([&] { return steps.empty() && chart->attr.contract.Get().index == row - 1; }))
            << int(kind);
        gSteps = nullptr;
        EXPECT_EQ(int32_t(chart->attr.blockShown), block_) << int(kind) << ": the block that holds it, not its market";
        EXPECT_EQ(page->ActiveCell, chart) << int(kind);
        EXPECT_NE(GetCapture(), grid) << int(kind) << ": the drag took the pointer from the board";
    }
}

}  // namespace
