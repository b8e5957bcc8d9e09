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
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"

namespace {

// A board and a chart cell that record the view commands they get.
class NoticePage : public ShellPage {
  public:
    std::vector<std::string> commands;
    int CellCount() const override { return 2; }
    bool CellHasView(int) const override { return true; }
    uint32_t CellViewKind(int cell) const override { return cell == 0 ? kViewQuoteBoard : kViewKLine; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int cell, int code, const STKPTR&, int32_t a, int32_t) override {
        commands.push_back(std::to_string(cell) + ":" + std::to_string(code) + ":" + std::to_string(a));
    }
};

class FrameChartServicesTest : public testing::Test {
  protected:
    FrameChartServicesTest() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        SetLoginFormEntry([](HWND, bool) { return 1; });
        frame_ = new TMFrame(nullptr);
        // Shown, the frame makes its page, which installs the services the charts reach.
        frame_->WindowState = wsNormal;
        frame_->SetBounds(40, 30, 1000, 700);
        frame_->Show();
        vxtest::PumpFor(50);
    }
    ~FrameChartServicesTest() override {
        CloseTestFrame(frame_, true);
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        ESockWnd::DeleteShared();
    }
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(FrameChartServicesTest, BlockNoticesReachThePageAndLinkOffClearsTheCheck) {
    // The services the frame's page installs for the charts, as the charts reach them.
    ChartServices* services = GetChartServices();
    ASSERT_NE(services, nullptr);
    NoticePage page;
    ShellPage* kept = frame_->Page;
    frame_->Page = &page;
    services->NotifyViews(10, STKPTR(255, 255, 0xFFFF), 7, 0);
    EXPECT_EQ(page.commands, (std::vector<std::string>{"0:10:7", "1:10:7"}));
    frame_->Page = kept;

    frame_->N11->Checked = true;
    services->ClearLinkedMenuCheck();
    EXPECT_FALSE(frame_->N11->Checked);
}

}  // namespace
