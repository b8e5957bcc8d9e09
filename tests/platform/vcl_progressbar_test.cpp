// The progress bar: its position kept within Min and Max, StepIt starting over past Max, and the filled part drawn
// in proportion to the position.
#include <gtest/gtest.h>

#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/progressbar.h"
#include "win32/wingdi.h"

TEST(ProgressBar, ThePositionStaysInRangeAndStepItStartsOverPastMax) {
    TForm form(nullptr);
    auto* bar = new TProgressBar(&form);
    bar->Parent = &form;
    bar->Max = 1000;
    struct Case {
        int set, expect;
    };
    for (auto c : std::vector<Case>{{500, 500}, {-5, 0}, {1200, 1000}, {1000, 1000}}) {
        bar->Position = c.set;
        EXPECT_EQ(bar->Position, c.expect) << c.set;
    }
    bar->Step = 300;
    bar->Position = 600;
    bar->StepIt();
    EXPECT_EQ(bar->Position, 900);
    bar->StepIt();
    EXPECT_EQ(bar->Position, 200);  // 1200 is 200 past the end
    bar->Min = 300;                 // a new range pulls the position in
    EXPECT_EQ(bar->Position, 300);
    bar->Max = 250;
    EXPECT_EQ(bar->Min, 250);
    EXPECT_EQ(bar->Position, 250);
}

TEST(ProgressBar, TheFilledPartFollowsThePosition) {
    TForm form(nullptr);
    form.BorderStyle = bsNone;
    form.SetBounds(20, 20, 260, 60);
    auto* bar = new TProgressBar(&form);
    bar->SetBounds(10, 10, 202, 18);  // 200 pixels inside its edge
    bar->Parent = &form;
    bar->Max = 1000;
    form.Show();
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    struct Case {
        int position, filled;
    };
    for (auto c : std::vector<Case>{{0, 0}, {250, 50}, {999, 199}, {1000, 200}}) {
        bar->Position = c.position;
        bar->Repaint();
        auto image = vxtest::GrabWindow(bar->Handle);
        ASSERT_TRUE(image.Valid());
        int filled = 0, firstFilled = -1;
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, image.height / 2) == highlight) {
                ++filled;
                if (firstFilled < 0) firstFilled = x;
            }
        EXPECT_EQ(filled, c.filled) << c.position;
        if (c.filled) {
            EXPECT_EQ(firstFilled, 1) << c.position;  // from the left, inside the edge
        }
    }
}
