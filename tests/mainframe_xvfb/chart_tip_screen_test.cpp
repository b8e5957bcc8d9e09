// A candlestick chart on the main window's page, on a real display: the pointer resting on an ex-rights mark brings
// the main window's tooltip up below it, light yellow with a black frame and the event's text, over the chart; a
// move of four pixels takes it away. The hover time runs on the test clock (the place saved as a PNG file when
// VX_GRAB_DIR is set). The chart's 画线工具 item works the main window's drawing-tool button, and its tick follows
// the tool box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charts/line_tool_box.h"
#include "controls/tool_tip.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "testing/harness.h"
#include "tests/charts/tech_fixture.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "vcl/menus.h"
#include "vcl/screen_grab.h"
#include "vcl/toolbar.h"

namespace {

using namespace vxtest;

class ChartTipOnScreen : public testing::Test {
  protected:
    ChartTipOnScreen() : markets_({TechMarketSetups()[kStock]}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        markets_.NameTable("sh", {{"600000", "浦发银行", 0}});
        markets_.DataFile("sh/day/600000.da2", DayBars(300));
        WeightRecord w{};
        w.date = PackedDateTime::Make(2023, 10, 20).Value();  // bar 292
        w.bonus = 10000;
        markets_.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
        EXPECT_TRUE(markets_.Init());
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
        ChartKLineMode = -1;
        ResetForcedReload();
        OleInitialize(nullptr);
        RegisterTechChart();
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
    }
    ~ChartTipOnScreen() override {
        CloseTestFrame(frame_, false);
        RegisterViewClass(ViewKind::KLine, nullptr);
        vxtest::InstallDefaultModalFormResponder();
        CVxIndexManager::Instance()->Clear();
        OleUninitialize();
    }
    // The page's active cell turned into a day chart of 600000.
    TTechForm* ShowChart() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::KLine, a);
        STKPTR contract(0, 0, 0);
        contract.Validate();
        a.contract.Set(contract);
        a.period = 8;
        auto* chart = dynamic_cast<TTechForm*>(page->CreateView(cell->node, a, true, 1, false));
        if (!chart) return nullptr;
        page->SetBounds(0, 0, 900, 600);
        chart->Activate();
        EXPECT_TRUE(PumpUntil([&] { return chart->shown != 0 && chart->axisCount > 0; }));
        return chart;
    }

    TestClock clock_{2024, 6, 2, 12, 0, 0};  // a Sunday: no session runs
    MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(ChartTipOnScreen, APointerRestingOnAnExRightsMarkShowsTheFramesTipBelowIt) {
    TTechForm* chart = ShowChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->weights.count, 1u);
    const HWND window = chart->GetHandle();
    const int x = chart->Strip().SlotCentre(292), y = chart->paneRects[0].bottom - 5;
    ASSERT_GT(x, chart->plotRect.left);
    MouseMove(window, x, y);
    ASSERT_TRUE(PumpUntil([&] { return chart->hoverArmed && chart->mousePoint.x == x; }));
    clock_.Advance(400);
    ASSERT_TRUE(PumpUntil([&] { return frame_->ToolTip && IsWindowVisible(frame_->ToolTip->hwnd); }));
    const HWND tip = frame_->ToolTip->hwnd;
    EXPECT_STREQ(frame_->ToolTip->Text(), "除权日 2023-10-20\r\n每10股送1.000股");

    RECT placed{};
    GetWindowRect(tip, &placed);
    POINT below{x, y + 21};
    ClientToScreen(window, &below);
    EXPECT_EQ(placed.left, below.x);
    EXPECT_EQ(placed.top, below.y);
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 20);  // two lines

    // The screen shows the tip over the chart: light yellow inside a black frame, the text in black.
    std::vector<COLORREF> shot;
    ASSERT_TRUE(PumpUntil([&] {
        const WindowImage own = GrabWindow(tip);
        return own.Valid() && VclGrabScreen(placed.left, placed.top, w, h, shot) && shot == own.pixels;
    }));
    auto at = [&](int px, int py) { return shot[static_cast<size_t>(py) * w + px] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(at(w - 1, h / 2), RGB(0, 0, 0));
    EXPECT_EQ(at(1, h / 2), RGB(255, 255, 0xE7));
    int ink = 0;
    for (int py = 3; py < h - 2; ++py)
        for (int px = 3; px < w - 2; ++px) ink += at(px, py) == RGB(0, 0, 0);
    EXPECT_GT(ink, 40);
    std::vector<COLORREF> around;
    if (VclGrabScreen(placed.left - 120, placed.top - 60, w + 240, h + 120, around))
        packgrab::SavePng("chart_tip", around, w + 240, h + 120);

    // Four pixels away the tip goes.
    MouseMove(window, x, y + 4);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }));
}

TEST_F(ChartTipOnScreen, TheChartsDrawingToolsItemWorksTheFramesButtonAndItsTickFollowsTheBox) {
    TTechForm* chart = ShowChart();
    ASSERT_NE(chart, nullptr);
    auto choose = [&](TMenuItem* item) {
        PopupMenus menus;
        menus.Choose(item->GetCommand());
        POINT at{200, 150};
        ClientToScreen(chart->GetHandle(), &at);
        SendMessageA(chart->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->GetHandle()),
                     MAKELPARAM(at.x, at.y));
    };
    choose(chart->NLine);
    ASSERT_NE(frame_->LineToolBox, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->LineToolBox->Handle) != FALSE; }));
    EXPECT_TRUE(frame_->LineBtn->Down);
    EXPECT_TRUE(chart->NLine->GetChecked());
    choose(chart->NLine);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->LineToolBox->Handle) == FALSE; }));
    EXPECT_FALSE(frame_->LineBtn->Down);
    EXPECT_FALSE(chart->NLine->GetChecked());
}

}  // namespace
