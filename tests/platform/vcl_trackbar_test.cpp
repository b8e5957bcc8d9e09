// The track bar: the thumb placed by the position, dragged, paged by clicks beside it and stepped by keys, each
// move reported by OnChange and to the parent as a scroll message.
#include <gtest/gtest.h>

#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/trackbar.h"
#include "win32/commctrl.h"

namespace {

struct TrackForm {
    TForm* form = new TForm(nullptr);
    TTrackBar* bar = new TTrackBar(form);
    std::vector<int> scrolls;  // the scroll codes the form heard
    TrackForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 300, 100);
        bar->SetBounds(10, 10, 200, 45);
        bar->Parent = form;
        bar->Max = 90;
        bar->Frequency = 5;
        bar->PageSize = 10;
        bar->LineSize = 5;
        auto old = form->WindowProc;
        form->WindowProc = [this, old](TMessage& m) {
            if (m.Msg == WM_HSCROLL && reinterpret_cast<HWND>(m.LParam) == bar->GetHandle())
                scrolls.push_back(LOWORD(m.WParam));
            old(m);
        };
        form->Show();
        bar->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return bar->Focused(); }));
    }
    ~TrackForm() { delete form; }
    HWND H() const { return bar->Handle; }
};

}  // namespace

TEST(TrackBar, DragPageAndKeysMoveTheThumb) {
    TrackForm f;
    int changes = 0;
    f.bar->OnChange = [&](TObject*) { ++changes; };
    TRect thumb = f.bar->ThumbRect();
    TRect channel = f.bar->ChannelRect();
    EXPECT_LE(thumb.left, channel.left + 1);
    vxtest::Click(f.H(), 150, (thumb.top + thumb.bottom) / 2);  // right of the thumb: a page
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->Position == 10; }));
    thumb = f.bar->ThumbRect();
    int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
    vxtest::MouseDown(f.H(), cx, cy);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == f.H(); }));
    vxtest::MouseMove(f.H(), channel.right + 20, cy);  // past the end: the maximum
    vxtest::MouseUp(f.H(), channel.right + 20, cy);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->Position == 90; }));
    vxtest::PressKey(f.H(), VK_LEFT);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->Position == 85; }));
    vxtest::PressKey(f.H(), VK_HOME);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->Position == 0; }));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(f.scrolls, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK,
                                           TB_LINEUP, TB_TOP}));
    f.bar->Position = 45;  // set by the program: OnChange, no scroll message
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(f.scrolls.size(), 7u);
    TRect mid = f.bar->ThumbRect();
    EXPECT_NEAR((mid.left + mid.right) / 2, (channel.left + channel.right) / 2, 2);
}
