// The main window's services for the quote boards: the "走势图优先" check, the link item, the "报价" button, the
// block editor command and block-change notices reaching every view of the page; installed while the frame lives and
// withdrawn when it goes.
#include "mainframe/frame_boards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "info/f10_form.h"
#include "testing/harness.h"
#include "tests/shared/frame_services.h"
#include "vcl/menus.h"
#include "views/board_services.h"

namespace {

class FrameBoards : public testing::Test {
  protected:
    FrameBoards() { frame_ = shipped_.Make(false); }

    vxtest::ShippedSettingsFrame shipped_;
    TMFrame* frame_ = nullptr;
};

TEST_F(FrameBoards, TheServicesAnswerFromTheFramesMenusAndButtons) {
    QuoteBoardServices* services = GetQuoteBoardServices();
    ASSERT_NE(services, nullptr);
    for (bool checked : {true, false}) {
        frame_->MenuItem94->Checked = checked;
        EXPECT_EQ(services->TrendChartFirst(), checked);
    }
    frame_->N11->Checked = true;
    services->ClearLinkedMenuCheck();
    EXPECT_FALSE(frame_->N11->Checked);
    frame_->CycleReport->Down = false;
    services->PressReportButton();
    EXPECT_TRUE(frame_->CycleReport->Down);
    int editorRuns = 0;
    frame_->MenuItem144->OnClick = [&](TObject*) { ++editorRuns; };
    services->EditBlocks();
    EXPECT_EQ(editorRuns, 1);
    vxtest::RecordingCellsPage page({ViewKind::QuoteBoard, ViewKind::QuoteBoard});
    frame_->Page = &page;
    services->NotifyViews(ViewCommand::BlocksChanged, STKPTR(255, 255, 0xFFFF), 7, 0);
    EXPECT_EQ(page.commands, (std::vector<std::string>{"0:10:7", "1:10:7"}));
    frame_->Page = nullptr;
    shipped_.Close();
    EXPECT_EQ(GetQuoteBoardServices(), nullptr);
    EXPECT_EQ(GetF10Services(), nullptr);
}

}  // namespace
