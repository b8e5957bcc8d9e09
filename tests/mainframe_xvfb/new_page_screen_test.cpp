// A new page in place of the start page, on the terminal logged in to the quote simulator: the views of the new page
// still reach the frame's services, so Enter on a board row opens the trend chart while 走势图优先 is ticked and the
// T-board's 编辑栏目 opens the boards' column editor.
#include <gtest/gtest.h>

#include "analytics/data_center.h"
#include "board/adjust_title.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "mainframe/frame_boards.h"
#include "mainframe/frame_page.h"
#include "options/tboard_table_defs.h"
#include "options/tboard_view.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "views/mv_main.h"

using namespace vxtest;

namespace {

class NewPageOnSimulator : public FrameOnSimulator {
  protected:
    NewPageOnSimulator()
        : FrameOnSimulator([] {
              if (CommonDataCenter* center = GetCenterByType(GetDataCenter(), kOptionsDataCenter))
                  center->Init(nullptr);
              FreeOptionTableDefs();
          }) {}
    ~NewPageOnSimulator() override { FreeOptionTableDefs(); }

    ViewKind ActiveKind() const {
        ShellPage* page = frame_->Page;
        return page && page->ActiveCell() >= 0 ? page->CellViewKind(page->ActiveCell()) : ViewKind::Blank;
    }
    TMultiViewChild* ActiveView() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? page->ActiveCell : nullptr;
    }
};

TEST_F(NewPageOnSimulator, ANewPagesBoardOpensTheTrendChartAndItsTBoardTheColumnEditor) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(frame_->MenuItem94->Checked) << "走势图优先 ticked, as a fresh start has it";
    ShellPage* start = frame_->Page;
    ASSERT_NE(start, nullptr);

    // 页面 > 新建页面: one blank cell in place of the start page.
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N10));
    ASSERT_TRUE(PumpUntil([&] { return frame_->Page != start && frame_->Page && ActiveKind() == ViewKind::Blank; }));

    // 页面 > 窗口内容 > 报价画面 fills it with a board; Enter on a row opens the row's chart in the board's place.
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N14));
    TReport* board = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (board = CellBoard(ActiveView())) != nullptr && board->rowCount > 1; }));
    const TRect r = board->DrawGrid1->CellRect(1, 2);
    Click(board->DrawGrid1->Handle, r.left + 4, (r.top + r.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == 2; }));
    PressKey(board->DrawGrid1->Handle, VK_RETURN, "\r");
    ASSERT_TRUE(PumpUntil([&] { return ActiveKind() != ViewKind::QuoteBoard; }));
    EXPECT_EQ(ActiveKind(), ViewKind::Trend) << "Enter with 走势图优先 ticked opens the trend chart";

    // 页面 > 窗口内容 > 期权报价, then 编辑栏目 from the T-board's popup: the boards' column editor.
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->T5));
    TReportTStl* tboard = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        return (tboard = dynamic_cast<TReportTStl*>(ActiveView())) != nullptr && IsWindowVisible(tboard->GetHandle());
    }));
    ASSERT_NE(OptionTableDefs, nullptr);
    int editors = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        if (dynamic_cast<TAdjTitle*>(form)) ++editors;
        return mrCancel;
    });
    PopupMenus menus;
    menus.Choose(tboard->N10->GetCommand());
    // The T-board of the chart's contract, which has no options: its popup from the view itself.
    Click(tboard->GetHandle(), tboard->Width / 2, tboard->Height / 2, 2);
    EXPECT_TRUE(PumpUntil([&] { return editors > 0; })) << "编辑栏目 opened no column editor";
    SetModalFormResponder(nullptr);
}

}  // namespace
