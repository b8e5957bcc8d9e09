// The main window's services for the charts: a block change from a chart (加入自选) reaches every view of the page,
// and a chart's 联动 off clears the main window's check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_services.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "vcl/menus.h"
#include "tests/shared/frame_services.h"

namespace {

class FrameChartServicesTest : public testing::Test {
  protected:
    FrameChartServicesTest() { frame_ = shipped_.Make(true); }

    vxtest::ShippedSettingsFrame shipped_;
    TMFrame* frame_ = nullptr;
};

TEST_F(FrameChartServicesTest, BlockNoticesReachThePageAndLinkOffClearsTheCheck) {
    // The services the frame's page installs for the charts, as the charts reach them.
    ChartServices* services = GetChartServices();
    ASSERT_NE(services, nullptr);
    vxtest::RecordingCellsPage page({ViewKind::QuoteBoard, ViewKind::KLine});
    ShellPage* kept = frame_->Page;
    frame_->Page = &page;
    services->NotifyViews(ViewCommand::BlocksChanged, STKPTR(255, 255, 0xFFFF), 7, 0);
    EXPECT_EQ(page.commands, (std::vector<std::string>{"0:10:7", "1:10:7"}));
    frame_->Page = kept;

    frame_->N11->Checked = true;
    services->ClearLinkedMenuCheck();
    EXPECT_FALSE(frame_->N11->Checked);
}

}  // namespace
