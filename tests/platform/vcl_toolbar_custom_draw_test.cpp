// Tool bars drawn by the form: the advanced custom-draw events at cdPrePaint with DefaultDraw and the button's
// cds states, drawing on the bar's canvas in bar coordinates; wrapped buttons end their row.
#include <gtest/gtest.h>

#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/toolbar.h"

namespace {

// Checks that a form can paint a tool bar and its buttons itself, and where wrapped buttons are
// placed. BarForm builds a bar with three buttons of 28 by 22 pixels, the first at 0, 2. Tests set
// their handlers before Show, because the first paint already calls them. The handlers record
// stages and states or fill rectangles, and the tests read pixels back from the grabbed window or
// wait on the records.
struct BarForm {
    TForm* form = new TForm(nullptr);
    TToolBar* bar = new TToolBar(form);
    std::vector<TToolButton*> buttons;
    BarForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 300, 120);
        bar->Parent = form;
        bar->ButtonWidth = 28;
        bar->ButtonHeight = 22;
        for (int i = 0; i < 3; ++i) {
            // The form owns each button, while Parent places it on the bar; the order of these
            // assignments gives the order on the bar.
            auto* b = new TToolButton(form);
            b->Parent = bar;
            buttons.push_back(b);
        }
    }
    ~BarForm() { delete form; }
    void Show() {
        form->Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
    }
};

void Fill(TCanvas* c, const TRect& r, COLORREF colour) {
    // The caller's canvas is only borrowed, but the brush is created here and must be deleted
    // here.
    HBRUSH b = CreateSolidBrush(colour);
    RECT rr = r;
    FillRect(c->Handle, &rr, b);
    DeleteObject(b);
}

}  // namespace

TEST(ToolBarAdvancedCustomDraw, BarAndButtonsDrawnByTheFormInBarCoordinates) {
    BarForm f;
    struct Seen {
        TToolButton* button;
        TCustomDrawState state;
        TCustomDrawStage stage;
    };
    std::vector<Seen> seen;
    std::vector<TCustomDrawStage> barStages;
    f.bar->OnAdvancedCustomDraw = [&](TToolBar* sender, const TRect& r, TCustomDrawStage stage, bool& defaultDraw) {
        EXPECT_EQ(sender, f.bar);
        barStages.push_back(stage);
        EXPECT_TRUE(defaultDraw);
        Fill(sender->Canvas, r, RGB(200, 0, 0));
        // False suppresses the bar's standard drawing, so the red fill stays as the background
        // around the buttons.
        defaultDraw = false;
    };
    f.bar->OnAdvancedCustomDrawButton = [&](TToolBar* sender, TToolButton* button, TCustomDrawState state,
                                            TCustomDrawStage stage, bool& defaultDraw) {
        seen.push_back({button, state, stage});
        // The canvas belongs to the bar, so the rectangle starts at the button's Left and Top, not
        // at 0, 0.
        TRect r(button->Left, button->Top, button->Left + button->Width, button->Top + button->Height);
        Fill(sender->Canvas, r, button == f.buttons[1] ? RGB(0, 0, 200) : RGB(0, 200, 0));
        defaultDraw = false;
    };
    f.buttons[2]->Style = tbsCheck;
    f.buttons[2]->Down = true;
    f.Show();
    HWND h = f.bar->Handle;
    // Waits for blue at 42, 13, the middle of the second button.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(h);
        return g.Valid() && g.At(28 + 14, 2 + 11) == RGB(0, 0, 200);
    }));
    auto g = vxtest::GrabWindow(h);
    EXPECT_EQ(g.At(28, 2), RGB(0, 0, 200)) << "the second button's own rectangle, in bar coordinates";
    // The first button covers x from 0 to 27, so 27 and 28 are neighbouring pixels on either side
    // of the border.
    EXPECT_EQ(g.At(27, 2), RGB(0, 200, 0));
    // Three buttons end at x 84, so 200 lies on bare bar.
    EXPECT_EQ(g.At(200, 10), RGB(200, 0, 0)) << "the bar's own cdPrePaint fill";
    ASSERT_FALSE(barStages.empty());
    EXPECT_EQ(barStages.front(), cdPrePaint);
    for (const auto& s : seen) EXPECT_EQ(s.stage, cdPrePaint) << "no post-paint after DefaultDraw false";
    // Each repaint appends a record, so the search runs backwards to find the button's latest
    // state. If it was never drawn, the fallback has every bit set, which makes the check for no
    // states fail.
    auto stateOf = [&](TToolButton* b) {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->button == b) return it->state;
        return TCustomDrawState(0xFFFF);
    };
    EXPECT_EQ(stateOf(f.buttons[2]) & cdsChecked, cdsChecked);
    EXPECT_EQ(stateOf(f.buttons[0]) & (cdsChecked | cdsHot | cdsSelected), 0);

    // The point 5, 5 lies inside the first button, which should become hot and then, while the
    // mouse is down, selected.
    vxtest::MouseMove(h, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return (stateOf(f.buttons[0]) & cdsHot) != 0; }));
    vxtest::MouseDown(h, 5, 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return (stateOf(f.buttons[0]) & cdsSelected) != 0; }));
    vxtest::MouseUp(h, 5, 5);
}

TEST(ToolBarAdvancedCustomDraw, DefaultDrawKeptPaintsTheButtonAndThenPostPaint) {
    BarForm f;
    std::vector<TCustomDrawStage> stages;
    f.bar->OnAdvancedCustomDrawButton = [&](TToolBar*, TToolButton* button, TCustomDrawState, TCustomDrawStage stage,
                                            bool&) {
        // The last argument is left alone, so default drawing goes on and the post-paint stage
        // follows. Only one button is recorded, to keep its two stages next to each other.
        if (button == f.buttons[0]) stages.push_back(stage);
    };
    f.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return stages.size() >= 2; }));
    EXPECT_EQ(stages[0], cdPrePaint);
    EXPECT_EQ(stages[1], cdPostPaint);
}

TEST(ToolBarWrap, AWrappedButtonEndsItsRow) {
    BarForm f;
    f.bar->Align = alLeft;
    // Wide enough for one 28-pixel button per row.
    f.bar->Width = 30;
    f.buttons[0]->Wrap = true;
    f.buttons[1]->Wrap = true;
    EXPECT_EQ(f.buttons[0]->Top, 2);
    EXPECT_EQ(f.buttons[1]->Left, 0);
    // Rows are one button height apart: 2 + 22 = 24, then 24 + 22 = 46.
    EXPECT_EQ(f.buttons[1]->Top, 24);
    EXPECT_EQ(f.buttons[2]->Top, 46);
    f.buttons[0]->Wrap = false;
    // The second button joins the first row although it ends at 56 on a bar set to 30, so it is
    // Wrap that breaks rows here, not the width. It still wraps itself, which puts the third at
    // 24.
    EXPECT_EQ(f.buttons[1]->Left, 28);
    EXPECT_EQ(f.buttons[1]->Top, 2);
    EXPECT_EQ(f.buttons[2]->Top, 24);
}
