// A price alarm set and fired through the whole terminal on a real display, logged in to the quote simulator: a
// right click on a quote board row, 加入预警 in its popup, 价格上限 ticked and a limit typed in the edit dialog, 确定;
// then a quote record of the simulator's own pushes the row's last price past the limit, and the triggered-alarm
// window comes up with the row and its reason, and a later quote past the limit changes nothing. A K-line chart's
// popup adds an item the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "charts/tech_form.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "info/alarm_data.h"
#include "info/alarm_engine.h"
#include "info/alarm_list_form.h"
#include "info/alarm_modify.h"
#include "info/alarm_window.h"
#include "info/alarm_windows.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/frame_board.h"
#include "tests/shared/frame_messages.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"

namespace {

using namespace vxtest;

constexpr COLORREF kArmedGreen = RGB(0, 160, 0), kFiredRed = RGB(220, 0, 0);

class FrameAlarmOnScreen : public FrameOverCopper {
  protected:
    FrameAlarmOnScreen() : FrameOverCopper(6) { ShowFrame(); }
    ~FrameAlarmOnScreen() override {
        CloseTestFrame(frame_, false);
        LogOutOfSimulator();
        sim_.Stop();
    }
    // The page's active cell turned into a board of the copper block.
    TReport* ShowBoard() { return FrameOverCopper::ShowBoard({0, 6}); }
    // The edit dialog answered as a user does: 价格上限 ticked, a limit above the walk's prices typed, 确定.
    void AnswerTheEditWithAnUpperLimit(const char* limit, bool* edited, std::string* label) {
        SetModalFormResponder([=](TCustomForm* shown) {
            auto* dialog = dynamic_cast<TModifyAlert*>(shown);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->Handle); }));
            if (label) *label = AnsiString(dialog->Label5->Caption).c_str();
            Click(dialog->CheckBox1->Handle, 8, 10);
            EXPECT_TRUE(PumpUntil([&] { return dialog->Edit_Up->Enabled; }));
            TypeInto(dialog->Edit_Up, limit);
            Click(dialog->Button1->Handle, 30, 12);
            EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult != mrNone; }));
            *edited = dialog->ModalResult == mrOk;
            return mrNone;
        });
    }
    // The simulator's walk never reaches the limit: the test's own record crosses it.
    bool PushLast(const char* code, int last, int time, int totalVolume) {
        quotesim::QuoteFields q;
        q.marketId = 3100;
        q.code = code;
        q.time = time;
        q.last = q.high = last;
        q.low = 70000;
        q.totalVolume = totalVolume;
        q.currentVolume = 1;
        return sim_.SendBytes(quotesim::Channel::Realtime,
                              quotesim::RecordsFrame(quotesim::QuoteRecordBytes(1, q), quotesim::Packing::Plain));
    }
    // The sound requests still queued to play.
    int QueuedSounds() {
        AlarmSounds& sounds = frame_->Alarm->Sounds();
        std::lock_guard lock(sounds.lock);
        int queued = 0;
        for (const SoundRequest& r : sounds.pool) queued += r.refs > 0 ? r.refs : 0;
        return queued;
    }
    // The list window's state picture on a row, as the grid's window holds it: green armed, red fired.
    static bool ListStateIs(TAlartfm* list, int row, COLORREF colour) {
        if (!list || !list->Visible || list->BaseGrid->RowCount <= row) return false;
        const vxtest::WindowImage grid = vxtest::GrabWindow(list->BaseGrid->Handle);
        if (!grid.Valid()) return false;
        const TRect cell = list->BaseGrid->CellRect(7, row);
        int count = 0;
        for (int y = cell.top; y < cell.bottom && y < grid.height; ++y)
            for (int x = cell.left; x < cell.right && x < grid.width; ++x) count += grid.At(x, y) == colour;
        return count > 40;
    }
    // The triggered window as the display shows it once the screen has caught up with its grid, saved when
    // VX_GRAB_DIR names a folder.
    static void SaveScreen(TAlarmWin* win, const char* name) {
        packgrab::ScreenShot shot(win->GetHandle(), win->ClientWidth, win->ClientHeight);
        EXPECT_TRUE(PumpUntil([&] { return shot.Shows(win->AlarmGrid); }));
        shot.Save(name);
    }

    quotesim::QuoteSim sim_;
};

TEST_F(FrameAlarmOnScreen, ALimitSetFromTheBoardsPopupBringsTheTriggeredWindowUpWhenAPushedQuoteCrossesIt) {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(LogInToSimulator(sim_));
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(frame_->AlarmForms, nullptr);
    const int row = 3;  // cu2403
    const STKPTR cu(GetMarket(0)->nameTable + board->rows[row - 1].index);
    ASSERT_STREQ(GetNameItem(cu)->code, "cu2403");
    const int divisor = GetNameItem(cu)->divisor;
    ASSERT_GT(divisor, 0);

    bool edited = false;
    AnswerTheEditWithAnUpperLimit("80", &edited, nullptr);
    PopupMenus menus;
    menus.Choose(board->N8->GetCommand());
    const TRect cell = board->DrawGrid1->CellRect(0, row);
    const HWND grid = board->DrawGrid1->GetHandle();
    Click(grid, cell.left + 4, (cell.top + cell.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == row; }));
    Click(grid, cell.left + 4, (cell.top + cell.bottom) / 2, 2);
    ASSERT_TRUE(PumpUntil([&] { return edited; }));
    InstallDefaultModalFormResponder();
    ASSERT_EQ(menus.Shown().size(), 1u);
    ASSERT_EQ(frame_->Alarm->Count(), 1);
    EXPECT_EQ(frame_->AlarmForms->TriggeredForm(), nullptr);
    // The list window, opened as its menu command does, shows the row armed.
    frame_->AlarmForms->ShowList();
    TAlartfm* list = frame_->AlarmForms->ListForm();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return ListStateIs(list, 1, kArmedGreen); }));
    EXPECT_EQ(list->BaseGrid->RowCount, 2);

    ASSERT_TRUE(PushLast("cu2403", 81 * divisor, 100000, 20));
    ASSERT_TRUE(PumpUntil([&] {
        TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
        return win && win->Visible && win->AlarmGrid->RowCount > 1;
    }));
    TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[3][1]).c_str()), "超过价格上限");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "81.00");
    SaveScreen(win, "alarm_triggered_from_board");
    EXPECT_TRUE(PumpUntil([&] { return ListStateIs(list, 1, kFiredRed); })) << "a shown list refills on a trigger";

    // A later quote past the limit finds the item triggered: no sound queued, nothing posted, the window as it was.
    const AlarmData fired = frame_->Alarm->Item(0);
    ASSERT_EQ(fired.flags, kAlarmPriceUp);
    const int queued = QueuedSounds();
    const std::string shownTime = AnsiString(win->AlarmGrid->Cells[1][1]).c_str();
    WindowMessages seen(frame_->GetHandle());
    ASSERT_TRUE(PushLast("cu2403", 82 * divisor, 100003, 21));
    ASSERT_TRUE(PumpUntil([&] { return GetMarket(0)->quotes[cu.index].last == 82 * divisor; }));
    seen.Drain();
    EXPECT_EQ(seen.Count(WM_ALARM_FIRED), 0);
    EXPECT_EQ(seen.Count(WM_UPDATE_SUBSCRIPTION), 0);
    EXPECT_LE(QueuedSounds(), queued) << "the sound thread only takes from the queues";
    ASSERT_EQ(frame_->Alarm->Count(), 1);
    const AlarmData& after = frame_->Alarm->Item(0);
    EXPECT_EQ(after.flags, kAlarmPriceUp);
    EXPECT_EQ(memcmp(&after.triggerTime, &fired.triggerTime, sizeof fired.triggerTime), 0);
    EXPECT_TRUE(win->Visible);
    EXPECT_EQ(win->AlarmGrid->RowCount, 2);
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "81.00");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[1][1]).c_str()), shownTime);
    EXPECT_TRUE(ListStateIs(list, 1, kFiredRed));
}

// The K-line chart's popup, reached by a right click on the chart, adds an item for the chart's contract under its
// name and code; the item is armed, so a pushed quote past its limit fires it.
TEST_F(FrameAlarmOnScreen, AKLineChartsPopupAddsAnItemForItsContract) {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(LogInToSimulator(sim_));
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_TRUE(page && page->CellCount() > 0);
    TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
    const STKPTR cu(GetMarket(0)->nameTable + 4);  // cu2405
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::KLine, a);
    a.contract.Set(cu);
    auto* chart = dynamic_cast<TTechForm*>(page->CreateView(cell->node, a, true, 1, false));
    ASSERT_NE(chart, nullptr);
    page->SetBounds(0, 0, 600, 500);
    chart->Activate();
    ASSERT_TRUE(PumpUntil([&] { return chart->shown != 0 && IsWindowVisible(chart->GetHandle()); }));
    const int divisor = GetNameItem(cu)->divisor;
    ASSERT_GT(divisor, 0);

    bool edited = false;
    std::string label;
    AnswerTheEditWithAnUpperLimit("80", &edited, &label);
    PopupMenus menus;
    menus.Choose(chart->A2->GetCommand());
    Click(chart->GetHandle(), chart->GetClientWidth() / 2, chart->GetClientHeight() / 2, 2);
    ASSERT_TRUE(PumpUntil([&] { return edited; }));
    InstallDefaultModalFormResponder();
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(label, "沪铜(cu2405)");
    ASSERT_EQ(frame_->Alarm->Count(), 1);
    const AlarmData& item = frame_->Alarm->Item(0);
    EXPECT_EQ(item.contract.market, cu.market);
    EXPECT_EQ(item.contract.index, cu.index);
    EXPECT_EQ(item.flags, 0u);
    EXPECT_FLOAT_EQ(item.limits[kLimitPriceUp], 80.0f);

    ASSERT_TRUE(PushLast("cu2405", 81 * divisor, 100000, 20));
    ASSERT_TRUE(PumpUntil([&] {
        TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
        return win && win->Visible && win->AlarmGrid->RowCount > 1;
    }));
    TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[3][1]).c_str()), "超过价格上限");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "81.00");
    SaveScreen(win, "alarm_triggered_from_kline");
}

}  // namespace
