// The main frame's drawing-tool button: a click opens the tool box once, as the frame's child beside its right
// edge, over a candlestick chart only; a second click closes it and raises the armed tool's button; the box follows
// the active cell; the chart's drawing-tools item follows the box. The items of "画线工具" arm, disarm, delete all
// and toggle 螺历 as the box's buttons do.
#include <gtest/gtest.h>

#include <filesystem>

#include "charts/line_object.h"
#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "controls/menu_bar.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/chart_host_fakes.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/quiet_view.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/winuser.h"

namespace {

// The candlestick chart as the frame sees it: a view of kind 0x1002 with the drawing tools' side.
class ChartStandIn : public vxtest::QuietView<TChildView>, public vxtest::RecordingLineChart {
  public:
    ChartStandIn(TMultiViewMain* owner, const VIEW_ATTR_15* a, MVCDATA_16* d, EArray<VIEW_ATTR_15>* h, PageNode* n)
        : vxtest::QuietView<TChildView>(owner, a, d, h, n) {
        if (a) attr = *a;
    }
};

TMultiViewChild* MakeChartStandIn(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                                  EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new ChartStandIn(page, a, d, h, n);
}

class FrameLineTools : public testing::Test {
  protected:
    FrameLineTools() : user_(tree_.User()) {
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        RegisterViewClass(ViewKind::KLine, MakeChartStandIn);
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->WindowState = wsNormal;
        frame_->SetBounds(0, 0, 1000, 700);
        frame_->Show();
        frame_->ToolBar1->Visible = true;
        frame_->LineBtn->Visible = true;
        vxtest::Drain(frame_->GetHandle());
    }
    ~FrameLineTools() override {
        CloseTestFrame(frame_, false);
        RegisterViewClass(ViewKind::KLine, nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    TMultiViewMain* Page() const { return FramePageView(frame_->Page); }
    // The active cell shows a view of the kind, which becomes the active view.
    TMultiViewChild* ShowView(ViewKind kind) {
        VIEW_ATTR_15 a;
        InitViewAttr(kind, a);
        TMultiViewMain* page = Page();
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        return cell ? page->CreateView(cell->node, a, true, 1, true) : nullptr;
    }
    void ClickLineBtn() {
        TToolButton* b = frame_->LineBtn;
        vxtest::Click(frame_->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        vxtest::Drain(frame_->ToolBar1->Handle);
    }
    bool BoxShown() const { return frame_->LineToolBox && IsWindowVisible(frame_->LineToolBox->GetHandle()); }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(FrameLineTools, TheButtonOpensTheBoxOnceBesideTheRightEdgeAndClosesIt) {
    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(frame_->MenuItem128->Visible);
    ClickLineBtn();
    TLineToolBox* box = frame_->LineToolBox;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(frame_->LineBtn->Down);
    EXPECT_TRUE(BoxShown());
    EXPECT_TRUE(chart->toolsChecked);
    EXPECT_EQ(GetParent(box->GetHandle()), frame_->GetHandle());
    EXPECT_NE(GetWindowLongPtrA(box->GetHandle(), GWL_STYLE) & WS_CHILD, 0);
    RECT r{};
    GetWindowRect(box->GetHandle(), &r);
    POINT corner{r.left, r.top};
    ScreenToClient(frame_->GetHandle(), &corner);
    EXPECT_EQ(corner.x, 1000 - 204);
    EXPECT_EQ(corner.y, 52);
    EXPECT_EQ(r.right - r.left, 83);

    // A tool armed in the box; the second click hides the box, raises the tool's button and the frame's button.
    TSpeedButton* golden = box->ButtonOf(LTK_GOLDLINE);
    vxtest::Click(box->GetHandle(), golden->Left + 5, golden->Top + 5);
    vxtest::Drain(box->GetHandle());
    ASSERT_EQ(frame_->LineToolKind, LTK_GOLDLINE);
    ClickLineBtn();
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(frame_->LineBtn->Down);
    EXPECT_FALSE(golden->Down);
    EXPECT_FALSE(chart->toolsChecked);
    // Opened again: the same box.
    ClickLineBtn();
    EXPECT_EQ(frame_->LineToolBox, box);
    EXPECT_TRUE(BoxShown());
}

TEST_F(FrameLineTools, TheBoxShowsOnlyOverACandlestickChart) {
    // With the toolbar on top the button stays over every view.
    const int layout = SkinLayout;
    SkinLayout = 1;
    ASSERT_NE(ShowView(ViewKind::Blank), nullptr);
    EXPECT_FALSE(frame_->MenuItem128->Visible);
    ASSERT_TRUE(frame_->LineBtn->Visible);
    // Over another view the button goes down but the box stays hidden.
    ClickLineBtn();
    ASSERT_NE(frame_->LineToolBox, nullptr);
    EXPECT_TRUE(frame_->LineBtn->Down);
    EXPECT_FALSE(BoxShown());
    // A candlestick chart made active while the button is down shows it; another view hides it again.
    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(BoxShown());
    ASSERT_NE(ShowView(ViewKind::Blank), nullptr);
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(frame_->MenuItem128->Visible);
    SkinLayout = layout;
}

TEST_F(FrameLineTools, ClosingTheBoxRaisesTheButtonAndUnticksTheCharts) {
    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    ClickLineBtn();
    ASSERT_TRUE(chart->toolsChecked);
    SendMessageA(frame_->LineToolBox->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(frame_->LineBtn->Down);
    EXPECT_FALSE(chart->toolsChecked);
    // The box's 全部删除 reaches the frame's active chart.
    ClickLineBtn();
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDYES);
    TSpeedButton* all = frame_->LineToolBox->B19;
    vxtest::Click(frame_->LineToolBox->GetHandle(), all->Left + 5, all->Top + 5);
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(chart->deletes, 1);
}

TEST_F(FrameLineTools, MenuItemsArmDisarmAndDeleteAsTheBoxDoes) {
    // Over another view the items do nothing.
    ASSERT_NE(ShowView(ViewKind::Blank), nullptr);
    frame_->Line5->Click();
    EXPECT_EQ(frame_->LineToolKind, -1);
    EXPECT_EQ(frame_->LineToolBox, nullptr);

    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    frame_->Line5->Click();
    ASSERT_NE(frame_->LineToolBox, nullptr);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(frame_->LineToolKind, LTK_GOLDLINE);
    EXPECT_TRUE(frame_->LineToolBox->ButtonOf(LTK_GOLDLINE)->Down);
    // The opening menu's checks mirror the box's buttons.
    frame_->MenuItem128->Click();
    EXPECT_TRUE(frame_->Line5->Checked);
    EXPECT_FALSE(frame_->Line15->Checked);

    // Another tool takes over; choosing the armed tool again disarms it.
    frame_->Line15->Click();
    EXPECT_EQ(frame_->LineToolKind, 15);
    EXPECT_FALSE(frame_->LineToolBox->ButtonOf(LTK_GOLDLINE)->Down);
    frame_->Line15->Click();
    EXPECT_EQ(frame_->LineToolKind, -1);
    EXPECT_FALSE(frame_->LineToolBox->ButtonOf(15)->Down);

    vxtest::MessageBoxes boxes;
    boxes.Answer(IDNO);
    frame_->Line5->Click();
    frame_->Line19->Click();
    EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"删除所有的自画线吗？  "));
    EXPECT_EQ(frame_->LineToolKind, -1);
    EXPECT_EQ(chart->deletes, 0);
    boxes.Answer(IDYES);
    frame_->Line19->Click();
    EXPECT_EQ(chart->deletes, 1);
}

TEST_F(FrameLineTools, LuoliItemTogglesTheChartsPanelWithTheBoxsButton) {
    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    frame_->Line28->Click();
    EXPECT_TRUE(frame_->Line28->Checked);
    ASSERT_NE(frame_->LineToolBox, nullptr);
    EXPECT_TRUE(frame_->LineToolBox->B28->Down);
    EXPECT_TRUE(chart->luoli);
    frame_->Line28->Click();
    EXPECT_FALSE(frame_->Line28->Checked);
    EXPECT_FALSE(frame_->LineToolBox->B28->Down);
    EXPECT_FALSE(chart->luoli);
}

TEST_F(FrameLineTools, AChartsDrawingToolsItemWorksAsTheButton) {
    auto* chart = dynamic_cast<ChartStandIn*>(ShowView(ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    LineToolHost* host = GetLineToolHost();
    ASSERT_NE(host, nullptr);
    host->ToggleLineToolBox();
    EXPECT_TRUE(BoxShown());
    EXPECT_TRUE(frame_->LineBtn->Down);
    EXPECT_TRUE(chart->toolsChecked);
    host->ToggleLineToolBox();
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(frame_->LineBtn->Down);
}

}  // namespace
