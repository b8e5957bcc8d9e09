// The drawing-tool palette on a real display, a child of a test frame beside a black chart area: a click arms a
// tool (its button down, the frame's armed tool its Tag) while the frame keeps the activation; a second click
// disarms (saved as PNG files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "tests/shared/chart_host_fakes.h"
#include "tests/shared/png_grab.h"
#include "vcl/panel.h"
#include "vcl/form.h"

TEST(LineToolBoxOnScreen, ClickArmsAndDisarmsWhileTheFrameStaysActive) {
    TForm* frame = new TForm(nullptr);
    frame->Caption = "frame";
    frame->SetBounds(20, 20, 1000, 600);
    TPanel* chart = new TPanel(frame);
    chart->Parent = frame;
    chart->SetBounds(0, 40, 780, 520);
    chart->Color = clBlack;
    frame->Show();
    vxtest::RecordingLineToolHost host;
    host.window = frame->Handle;
    SetLineToolHost(&host);
    host.box = OpenLineToolBox(frame, frame->Handle, frame->Width);
    host.box->Show();
    SetActiveWindow(frame->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetActiveWindow() == frame->Handle; }));

    TSpeedButton* golden = host.box->ButtonOf(5);
    vxtest::Click(host.box->Handle, golden->Left + 12, golden->Top + 12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return host.armed == 5; }));
    EXPECT_TRUE(golden->Down);
    vxtest::PumpFor(100);
    EXPECT_EQ(GetActiveWindow(), frame->Handle);
    const vxtest::WindowImage armed = vxtest::GrabWindow(frame->Handle);
    ASSERT_TRUE(armed.Valid());
    packgrab::SavePng("line_tool_box_armed", armed.pixels, armed.width, armed.height);

    vxtest::Click(host.box->Handle, golden->Left + 12, golden->Top + 12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return host.armed == -1; }));
    EXPECT_FALSE(golden->Down);
    EXPECT_EQ(GetActiveWindow(), frame->Handle);
    SetLineToolHost(nullptr);
    delete frame;
}
