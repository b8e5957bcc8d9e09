// 系统 › 打印 on a real display, on the terminal logged in to the quote simulator: whatever view the active cell
// shows (board, T-board, trend, candlestick, news, F10), the command reaches it and asks for the printer. The
// simulator has no stock categories, so the ranking board's print is shown by the frame's suite.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/hot_keys.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/keys_on_simulator.h"
#include "vcl/application.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

class PrintOnEveryView : public KeysOnSimulatorFrame {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KeysOnSimulatorFrame::SetUp());
        ASSERT_NO_FATAL_FAILURE(BackOnTheBoard("start"));
    }
    // The board in the active cell with a row clicked, as a trader picks a contract: the keys go to it.
    void BackOnTheBoard(const std::string& from) {
        TReport* board = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            board = dynamic_cast<TReport*>(ActiveCell());
            return board && board->rowCount > 3 && board->HandleAllocated() && IsWindowVisible(board->GetHandle());
        })) << from;
        const TRect r = board->DrawGrid1->CellRect(1, 2);
        Click(board->DrawGrid1->Handle, r.left + 4, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] {
            return board->DrawGrid1->Row == 2 && GetActiveWindow() == main_ && FocusInActiveCell();
        })) << from;
    }
};

// Each view shown in the active cell as a trader shows it, then 系统 › 打印: the print dialog comes (answered with
// 取消), and 报价画面 takes the cell back to the board for the next.
TEST_F(PrintOnEveryView, SystemPrintAsksForThePrinterOnEachViewKind) {
    struct Step {
        const char* name;
        ViewKind kind;
        std::function<void()> show;
    };
    const Step steps[] = {
        {"board", ViewKind::QuoteBoard, [] {}},
        {"T-board", ViewKind::OptionTBoard, [this] { ClickMenuItem(frame_->T5); }},
        {"trend", ViewKind::Trend, [this] { Press(VK_RETURN); }},
        {"candlestick", ViewKind::KLine, [this] { ClickMenuItem(frame_->N16); }},
        {"news", ViewKind::News, [this] { Press(VK_F9); }},
        {"F10", ViewKind::F10Text, [this] { Press(VK_F10); }},
    };
    for (const Step& step : steps) {
        ASSERT_NO_FATAL_FAILURE(step.show()) << step.name;
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == step.kind; })) << step.name;
        {
            CommonDialogs print;
            print.Cancel();
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->MenuItem90)) << step.name;
            EXPECT_TRUE(PumpUntil([&] { return print.Asked().size() == 1; })) << step.name << " printed nothing";
        }
        EXPECT_EQ(ActiveKind(), step.kind) << step.name;
        if (step.kind == ViewKind::QuoteBoard) continue;
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N14)) << step.name;
        ASSERT_NO_FATAL_FAILURE(BackOnTheBoard(step.name));
    }
}

}  // namespace
