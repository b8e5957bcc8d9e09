// Hit testing and mouse editing of drawn objects on the fixed pane: anchors before bodies, click to pick and
// click to drop, and the text tool's dialog.
#include <cstring>

#include "charts/line_text_dialog.h"
#include "core/util_globals.h"
#include "line_fixture.h"
#include "testing/harness.h"
#include "tests/formula/form_input.h"
#include "vcl/form.h"

using namespace linetest;

namespace {
// Wraps the pixel in a POINT for HitTest, which answers with an anchor's index, LINE_HIT_BODY for
// the body, or -1 for a miss.
int Hit(TLine& line, int x, int y) {
    const POINT p{x, y};
    return line.HitTest(&p);
}
}  // namespace

TEST(LineHit, AnchorsWinOverTheBodyLowerIndexFirst) {
    Pane pane;
    auto line = pane.Make(LTK_DOT_DOT);
    // State and pixels are written directly because clicks could not put anchors this close: a
    // clicked anchor lands on a slot centre, and slots are 8 px apart, not 4. CalcDerived has to
    // follow, as no click has run to bring the object up to date.
    line->state = LINE_PLACED;
    line->anchors[0].x = 200, line->anchors[0].y = 100;
    line->anchors[1].x = 204, line->anchors[1].y = 101;
    line->CalcDerived();
    struct Case {
        // The reach is a square, not a circle: (203,103) is 3 px off the first anchor both ways
        // and still hits it. (206,101) is 6 px from the first but 2 from the second, so index 1
        // answers. (202,105) is more than 3 rows below both.
        int x, y, hit;
    };
    // Within 3 px of both anchors the first wins; the body through them is hit only away from them.
    for (Case k : {Case{202, 100, 0}, Case{203, 103, 0}, Case{206, 101, 1}, Case{202, 105, -1}, Case{209, 101, -1}})
        EXPECT_EQ(Hit(*line, k.x, k.y), k.hit) << k.x << "," << k.y;
    // The body between anchors further apart.
    line = pane.Place(LTK_DOT_DOT, {{Centre(5), 100}, {Centre(25), 100}});
    // The body's reach is narrower than an anchor's: 2 rows off the line at y 100 still hits, 3
    // rows off misses.
    EXPECT_EQ(Hit(*line, Centre(15), 102), static_cast<int>(LINE_HIT_BODY));
    EXPECT_EQ(Hit(*line, Centre(15), 103), -1);
    // An object still being drawn is never hit.
    auto drawing = pane.Place(LTK_DOT_DOT, {{Centre(5), 100}});
    // Only one of the two clicks was made, so the object is still in the drawing state and even
    // its own anchor pixel gives -1.
    EXPECT_EQ(Hit(*drawing, Centre(5), 100), -1);
}

TEST(LineHit, HorizontalLineAcrossThePane) {
    Pane pane;
    auto line = pane.Place(LTK_HORIZONTAL, {{Centre(10), 100}});
    // Read back from the object, since a click moves the anchor onto its bar's centre.
    const int x = line->anchors[0].x, y = line->anchors[0].y;
    struct Case {
        int x, y, hit;
    };
    // The body spans the plot with both edges included: x 100 and x 500 hit, x 99 misses.
    // Vertically 2 rows off hits and 3 rows off does not.
    const Case cases[] = {
        {kPlot.left, y + 2, 256},
        {kPlot.right, y - 2, 256},
        {x + 40, y + 3, -1},
        {kPlot.left - 1, y, -1},
        {x, y + 2, 0},  // in the anchor's own column it is the anchor
    };
    for (const Case& k : cases) EXPECT_EQ(Hit(*line, k.x, k.y), k.hit) << k.x << "," << k.y;
}

// With the second anchor left of the first, the point halfway between them misses, yet both
// anchors can still be picked; (201,199) is within reach of the second at (200,200).
TEST(LineHit, FanDrawnRightToLeftHasNoBody) {
    Pane pane;
    auto line = pane.Make(LTK_GUNSLINE);
    line->state = LINE_PLACED;
    line->anchors[0].x = 300, line->anchors[0].y = 300;
    line->anchors[1].x = 200, line->anchors[1].y = 200;
    line->CalcDerived();
    EXPECT_EQ(Hit(*line, 250, 250), -1);
    EXPECT_EQ(Hit(*line, 300, 300), 0);
    EXPECT_EQ(Hit(*line, 201, 199), 1);
    // Left to right the same line is hit.
    std::swap(line->anchors[0], line->anchors[1]);
    // The swap changed the anchors behind the object's back, so what is derived from them must be
    // computed again before the hit test.
    line->CalcDerived();
    EXPECT_EQ(Hit(*line, 250, 250), static_cast<int>(LINE_HIT_BODY));
}

TEST(LineEdit, ClickPicksTheBodyUpAndTheNextClickDropsIt) {
    Pane pane;
    auto line = pane.Place(LTK_DOT_DOT, {{Centre(5), 100}, {Centre(25), 120}});
    // Kept before the drag, which overwrites the anchors' times and prices.
    const uint32_t t0 = line->anchors[0].time, t1 = line->anchors[1].time;
    const float p0 = line->anchors[0].price, p1 = line->anchors[1].price;
    const int grabX = Centre(15), grabY = 110;
    // MouseDown acts on whatever current names, so the hit result has to be stored there first.
    // The grab point (225,110) is the middle of the line from (145,100) to (305,120).
    line->current = static_cast<uint32_t>(Hit(*line, grabX, grabY));
    ASSERT_EQ(line->current, LINE_HIT_BODY);
    line->MouseDown(grabX, grabY, pane.dc);
    EXPECT_EQ(line->state, LINE_MOVING);
    EXPECT_EQ(line->dragMode, LINE_DRAG_WHOLE);
    // The move on the way must not add to the final shift: the drop is 16 px from the grab point,
    // which is two slots. Summing the steps of 8 and 16 would give three.
    line->MouseMove(grabX + 8, grabY + 10, pane.dc);
    line->MouseDown(grabX + 16, grabY + 20, pane.dc);
    // Two slots right and twenty units down; times and prices follow the pixels.
    EXPECT_EQ(line->state, LINE_PLACED);
    EXPECT_EQ(line->dragMode, LINE_DRAG_NONE);
    // Bars are stamped 10 apart, so two slots are 20. A price unit is one pixel and rows grow
    // downwards, so 20 rows down take 20 off the price.
    EXPECT_EQ(line->anchors[0].time, t0 + 20);
    EXPECT_EQ(line->anchors[1].time, t1 + 20);
    EXPECT_FLOAT_EQ(line->anchors[0].price, p0 - 20);
    EXPECT_FLOAT_EQ(line->anchors[1].price, p1 - 20);
    EXPECT_EQ(line->anchors[0].x, Centre(7));
}

TEST(LineEdit, DroppedSecondAnchorKeepsTheMouseDirection) {
    Pane pane;
    auto line = pane.Place(LTK_DDLINE, {{Centre(5), 200}, {Centre(25), 180}});
    line->current = static_cast<uint32_t>(Hit(*line, Centre(25), 180));
    // An assertion, because the click below would otherwise pick up something other than the
    // second anchor.
    ASSERT_EQ(line->current, 1u);
    line->MouseDown(Centre(25), 180, pane.dc);
    EXPECT_EQ(line->anchors[1].flag, 2);
    // The drop lies 2 px right of bar 15's centre: the anchor moves to the centre on the mouse's line.
    const int x = Centre(15) + 2, y = 150;
    // The drop is at x 227 and the bar's centre at 225. From (145,200) the slope is -50/82, so at
    // the centre the line is at row 200 - 80 * 50/82, about 151.22, and the price is about 198.78.
    // Taking the mouse's own row would give 200 and tilt the line.
    line->MouseDown(x, y, pane.dc);
    EXPECT_EQ(line->anchors[1].time, 160u);
    const double slope = (y - 200.0) / (x - Centre(5));
    EXPECT_NEAR(line->anchors[1].price, 350 - (200 + slope * (Centre(15) - Centre(5))), 1e-3);
    EXPECT_EQ(line->anchors[1].x, Centre(15));
}

TEST(LineEdit, EmptyAxisClickChangesNothing) {
    Pane pane;
    auto line = pane.Make(LTK_DOT_DOT);
    line->context.timeCount = 0;
    // The click returns 1 although no anchor was set, so the return value alone proves nothing;
    // current and the anchor's flag show that the object is untouched.
    EXPECT_EQ(line->MouseDown(200, 200, pane.dc), 1);
    EXPECT_EQ(line->current, 0u);
    EXPECT_EQ(line->anchors[0].flag, 0);
}

class TextTool : public ::testing::Test {
  protected:
    // The responders capture locals of the test by reference, so none may stay installed once the
    // test body has ended.
    void TearDown() override { SetModalFormResponder(nullptr); }
    Pane pane;
};

TEST_F(TextTool, DialogResetsTheFontAndAnEmptyTextCancels) {
    auto line = pane.Make(LTK_TEXT);
    // Values that differ from the defaults, so the checks inside the dialog can tell that the
    // click reset each of them before the dialog opened.
    line->fontHeight = 30;
    line->fontStyle = 3;
    std::strcpy(line->fontFace, "Arial");
    line->color = 0x123456;
    int shown = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TTextLineDlg*>(form);
        // ASSERT_NE would return without a value, which a lambda that returns a modal result
        // cannot do; hence EXPECT and a return by hand.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        ++shown;
        EXPECT_EQ(HotKeysBlocked, 1);
        EXPECT_EQ(ModalDialogActive, 1);
        EXPECT_EQ(line->fontHeight, 15);
        EXPECT_EQ(line->fontStyle, 0u);
        EXPECT_STREQ(line->fontFace, "Tahoma");
        EXPECT_EQ(line->color, 0xFFFFFFu);  // white on the dark background
        // Waits for any result at all and leaves it to the next check to say which. Edit1 was
        // never filled, so the OK path must end in mrCancel.
        forminput::ClickOn(dialog->Button1, [&] { return dialog->ModalResult != mrNone; });
        EXPECT_EQ(dialog->ModalResult, mrCancel);
        // mrNone leaves standing the result that the click has already set on the form.
        return mrNone;
    });
    EXPECT_EQ(line->MouseDown(Centre(10), 100, pane.dc), 0);
    // Without this count the test could pass with no dialog shown, as the checks above run only
    // inside the responder.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(line->state, LINE_DRAWING);
    EXPECT_EQ(HotKeysBlocked, 0);
}

TEST_F(TextTool, TypedTextIsMeasuredAndPlaced) {
    auto line = pane.Make(LTK_TEXT);
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TTextLineDlg*>(form);
        if (!dialog) return mrCancel;
        dialog->Edit1->Text = "Peak";
        forminput::ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(line->MouseDown(Centre(10), 100, pane.dc), 1);
    EXPECT_EQ(line->state, LINE_PLACED);
    EXPECT_STREQ(line->text, "Peak");
    // The box checks below mean nothing for an empty box, so stop here if the text was not
    // measured.
    ASSERT_GT(line->textSize.cx, 0);
    ASSERT_GT(line->textSize.cy, 0);
    const int x = line->anchors[0].x, y = line->anchors[0].y;
    // Hit anywhere inside the measured box from the anchor as its top-left corner.
    EXPECT_EQ(Hit(*line, x, y), 0);
    // The box is half-open: the last pixel inside is at cx - 1, cy - 1, and column cx is already
    // outside. Text has none of the 3 px reach other anchors have, so x - 1 misses too.
    EXPECT_EQ(Hit(*line, x + line->textSize.cx - 1, y + line->textSize.cy - 1), 0);
    EXPECT_EQ(Hit(*line, x + line->textSize.cx, y), -1);
    EXPECT_EQ(Hit(*line, x - 1, y), -1);
    // The placing click also draws: some pixel of the box must differ from the background.
    EXPECT_GT(pane.Lit(x, y, x + line->textSize.cx, y + line->textSize.cy), 0);
}

TEST_F(TextTool, TheFontButtonTakesTheChosenFontAndACancelledChoiceChangesNothing) {
    auto line = pane.Make(LTK_TEXT);
    vxtest::CommonDialogs dialogs;
    // Answers are used up in order: the first press of the font button gets bold Arial, the second
    // a cancel.
    dialogs.PickFont("Arial", 12, true).Cancel();
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TTextLineDlg*>(form);
        if (!dialog) return mrCancel;
        forminput::ClickOn(dialog->Button3, [&] { return dialogs.Asked().size() == 1; });
        EXPECT_STREQ(line->fontFace, "Arial");
        EXPECT_EQ(line->fontStyle, 1u);     // bold
        // 12 * 96 / 72 = 16; in a Windows font height the minus sign means character height, not
        // cell height.
        EXPECT_EQ(line->fontHeight, -16);   // 12 points at 96 dpi
        EXPECT_EQ(line->color, 0xFFFFFFu);  // the dialog started from the object's colour and kept it
        // The count of dialogs asked must reach 2 before the checks, or they would only see the
        // state after the first choice again.
        forminput::ClickOn(dialog->Button3, [&] { return dialogs.Asked().size() == 2; });
        EXPECT_STREQ(line->fontFace, "Arial");
        EXPECT_EQ(line->fontStyle, 1u);
        EXPECT_EQ(line->fontHeight, -16);
        dialog->Edit1->Text = "Peak";
        forminput::ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(line->MouseDown(Centre(10), 100, pane.dc), 1);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].kind, VxCommonDialogKind::Font);
    // The object is measured in the chosen font.
    const SIZE chosen = MeasureLineText("Peak", -16, 1, "Arial");
    // Compared with a fresh measurement, not fixed numbers, since the size depends on the fonts
    // installed.
    EXPECT_EQ(line->textSize.cx, chosen.cx);
    EXPECT_EQ(line->textSize.cy, chosen.cy);
}
