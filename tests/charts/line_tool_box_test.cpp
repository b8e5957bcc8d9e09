// The drawing-tool palette: arming and disarming tools by clicks, delete-all on the active chart, the snap
// setting, and the palette keeping the activation away from itself.
#include <gtest/gtest.h>

#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "core/config_manager.h"
#include "platform/testing/harness.h"
#include "tests/shared/chart_host_fakes.h"
#include "vcl/form.h"
#include "win32/winuser.h"

namespace {

// The frame's side with a candlestick chart as its active cell.
class FakeFrame : public vxtest::RecordingLineToolHost {
  public:
    FakeFrame() { activeChart = &chart; }
    vxtest::RecordingLineChart chart;
};

class ToolBox : public ::testing::Test {
  protected:
    void SetUp() override {
        frameForm = new TForm(nullptr);
        frameForm->SetBounds(0, 0, 1000, 700);
        frameForm->Show();
        frame.window = frameForm->Handle;
        SetLineToolHost(&frame);
        frame.box = OpenLineToolBox(frameForm, frameForm->Handle, frameForm->Width);
        ASSERT_NE(frame.box, nullptr);
        frame.box->Show();
    }
    void TearDown() override {
        SetLineToolHost(nullptr);
        delete frameForm;
    }
    // Clicks the middle of a button of the palette, as a user does.
    void ClickButton(TSpeedButton* b) {
        vxtest::Click(frame.box->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        vxtest::Drain(frame.box->Handle);
    }

    vxtest::RuntimeTree tree;
    TForm* frameForm = nullptr;
    FakeFrame frame;
};

}  // namespace

TEST_F(ToolBox, OpensAsAChildOfTheFrameBesideItsRightEdge) {
    HWND h = frame.box->Handle;
    EXPECT_EQ(GetParent(h), frameForm->Handle);
    EXPECT_NE(GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD, 0);
    RECT r{};
    GetWindowRect(h, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(frameForm->Handle, &topLeft);
    EXPECT_EQ(r.right - r.left, 83);
    EXPECT_EQ(topLeft.x, 1000 - 204);
    EXPECT_EQ(topLeft.y, 52);
    EXPECT_EQ(frame.box->Caption, AnsiString("画线"));
    EXPECT_EQ(frame.box->ButtonOf(5)->Hint, AnsiString("黄金分割线"));
    EXPECT_EQ(frame.box->ButtonOf(19)->Width, 51);
}

TEST_F(ToolBox, SecondClickOnTheArmedToolDisarms) {
    TSpeedButton* golden = frame.box->ButtonOf(5);
    ClickButton(golden);
    EXPECT_TRUE(golden->Down);
    EXPECT_EQ(frame.armed, 5);
    // Another tool takes over; the first is raised.
    TSpeedButton* text = frame.box->ButtonOf(15);
    ClickButton(text);
    EXPECT_FALSE(golden->Down);
    EXPECT_EQ(frame.armed, 15);
    ClickButton(text);
    EXPECT_FALSE(text->Down);
    EXPECT_EQ(frame.armed, -1);
    // The chart disarms after placing an object: the box raises the armed button.
    ClickButton(golden);
    frame.box->ReleaseToolButton();
    EXPECT_FALSE(golden->Down);
}

TEST_F(ToolBox, DeleteAllAsksOnlyOnACandlestickChart) {
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDNO);
        ClickButton(frame.box->B19);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"删除所有的自画线吗？  "));
        EXPECT_EQ(frame.chart.deletes, 0);
        boxes.Answer(IDYES);
        ClickButton(frame.box->B19);
        EXPECT_EQ(frame.chart.deletes, 1);
        EXPECT_FALSE(frame.box->B19->Down);
        EXPECT_EQ(frame.armed, -1);
    }
    frame.activeChart = nullptr;
    ClickButton(frame.box->B19);  // no box expected: an unexpected one fails the test
    EXPECT_EQ(frame.chart.deletes, 1);
}

TEST_F(ToolBox, LuoliToggleFollowsItsButton) {
    ClickButton(frame.box->B28);
    EXPECT_TRUE(frame.chart.luoli);
    EXPECT_EQ(frame.armed, -1);
    ClickButton(frame.box->B28);
    EXPECT_FALSE(frame.chart.luoli);
}

TEST_F(ToolBox, SnapSettingPersists) {
    EXPECT_TRUE(LineSnapEnabled());
    vxtest::Click(frame.box->XPCheckBox1->Handle, 5, 7);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !frame.box->XPCheckBox1->Checked; }));
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "LineSnap", -1), 0);
    EXPECT_FALSE(LineSnapEnabled());
    // A box made after a restart reads the setting.
    TLineToolBox again(nullptr);
    EXPECT_FALSE(again.XPCheckBox1->Checked);
    // Without a tool box, points snap.
    frame.box = nullptr;
    EXPECT_TRUE(LineSnapEnabled());
}

TEST_F(ToolBox, KeepsTheActivationAway) {
    EXPECT_EQ(SendMessageA(frame.box->Handle, WM_MOUSEACTIVATE,
                           reinterpret_cast<WPARAM>(static_cast<HWND>(frameForm->Handle)), 0),
              MA_NOACTIVATE);
    SetActiveWindow(frame.box->Handle);
    vxtest::Drain(frame.box->Handle);
    EXPECT_NE(GetActiveWindow(), frame.box->Handle);
}

TEST_F(ToolBox, ClosingHidesAndTellsTheFrame) {
    ClickButton(frame.box->ButtonOf(1));
    frame.box->Close();
    EXPECT_FALSE(frame.box->Visible);
    EXPECT_FALSE(frame.box->ButtonOf(1)->Down);
    EXPECT_EQ(frame.closed, 1);
}
