// EToolTip: sized from its lines, painted light yellow in a black frame, hidden by an empty text and by the
// mouse moving over it, never keeping the focus.
#include "controls/tool_tip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// Measures one line in the font the expected sizes are based on, giving the tests a figure that
// does not come from the tip itself. The old font is selected back before the DC and the font are
// deleted, because a font should not be deleted while a DC holds it.
SIZE Extent(const char* text) {
    HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return s;
}

}  // namespace

TEST(ToolTipSize, LinesMeasuredAsTheyAreDrawn) {
    ShownForm f;
    EToolTip tip(f.form->Handle);
    // A space is measured for the empty line, which takes up a line's height although it has no
    // characters.
    SIZE a = Extent("价格"), wide = Extent("最新价 3712"), blank = Extent(" ");
    struct Case {
        const char* text;
        int cx, cy;
    } cases[] = {
        {"价格", a.cx + 5, a.cy + 5},
        {"价格\r\n", a.cx + 5, a.cy + 5},  // a trailing line break adds no line
        {"价格\r\n最新价 3712", wide.cx + 5, a.cy + wide.cy + 5},
        {"价格\r\n\r\n最新价 3712", wide.cx + 5, a.cy + blank.cy + wide.cy + 5},
    };
    // The width is the widest line plus 5, the height the sum of the lines plus 5. The last case
    // adds three heights, the middle one being the blank's.
    for (const auto& c : cases) {
        SIZE s = tip.SetText(c.text);
        EXPECT_EQ(s.cx, c.cx) << c.text;
        EXPECT_EQ(s.cy, c.cy) << c.text;
    }
    SIZE none = tip.SetText("");
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    // An empty text gives a zero size but does not replace the text set before it.
    EXPECT_STREQ(tip.Text(), "价格\r\n\r\n最新价 3712");
}

TEST(ToolTipSize, LongTextCutAtACharacterBoundary) {
    ShownForm f;
    EToolTip tip(f.form->Handle);
    // The tip holds 1023 bytes and each of these characters takes two. After 1022 letters only
    // half of the first would fit, so it is dropped whole and 1022 remain; after 1021 letters it
    // fits exactly, giving 1023.
    std::string text(1022, 'a');
    text += "中文";
    tip.SetText(text.c_str());
    EXPECT_EQ(std::strlen(tip.Text()), 1022u) << "half of 中 must not remain";
    std::string even(1021, 'a');
    even += "中文";
    tip.SetText(even.c_str());
    EXPECT_EQ(std::strlen(tip.Text()), 1023u);
}

TEST(ToolTipPainting, YellowInABlackFrameWithBlackText) {
    ShownForm f;
    EToolTip tip(f.form->Handle);
    SIZE s = tip.SetText("买一\r\n\r\n卖一");
    // The surface has exactly the size SetText returned, so the frame's far corner is its last
    // pixel.
    MemorySurface m(s.cx, s.cy, RGB(0, 0, 255));
    tip.Paint(m.dc, s.cx, s.cy);
    EXPECT_EQ(m.At(0, 0), 0u);
    EXPECT_EQ(m.At(s.cx - 1, s.cy - 1), 0u);
    EXPECT_EQ(m.At(1, 1), 0x00E7FFFFu);
    EXPECT_EQ(m.At(s.cx - 2, s.cy - 2), 0x00E7FFFFu);
    int lineHeight = Extent(" ").cy;
    // Looks for pure black in rows from up to but not including to. Two columns are skipped at
    // each side so that the black frame is not taken for text.
    auto inkInRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 2; x < s.cx - 2; ++x)
                if (m.At(x, y) == 0) return true;
        return false;
    };
    EXPECT_TRUE(inkInRows(3, 3 + lineHeight));
    EXPECT_FALSE(inkInRows(3 + lineHeight, 3 + 2 * lineHeight)) << "the empty line draws nothing";
    // Ends before the last row, which belongs to the frame.
    EXPECT_TRUE(inkInRows(3 + 2 * lineHeight, s.cy - 1));
}

TEST(ToolTipWindow, ShownAtThePointAndHiddenByAnEmptyTextKeepingIt) {
    ShownForm f;
    f.Show();
    EToolTip tip(f.form->Handle);
    ASSERT_TRUE(tip.hwnd);
    EXPECT_FALSE(IsWindowVisible(tip.hwnd));
    SIZE s = tip.SetText("成交量");
    tip.Show(POINT{30, 40}, "成交量", nullptr);
    EXPECT_TRUE(IsWindowVisible(tip.hwnd));
    RECT r;
    GetWindowRect(tip.hwnd, &r);
    POINT origin{0, 0};
    // Show takes a point in the form's client coordinates while GetWindowRect answers in screen
    // coordinates, so the client origin is subtracted before comparing.
    ClientToScreen(f.form->Handle, &origin);
    EXPECT_EQ(r.left - origin.x, 30);
    EXPECT_EQ(r.top - origin.y, 40);
    EXPECT_EQ(r.right - r.left, s.cx);
    EXPECT_EQ(r.bottom - r.top, s.cy);
    EXPECT_EQ(tip.Show(POINT{0, 0}, "", nullptr), 1);
    EXPECT_FALSE(IsWindowVisible(tip.hwnd));
    EXPECT_STREQ(tip.Text(), "成交量");
}

TEST(ToolTipWindow, MouseMovingOverItHidesIt) {
    ShownForm f;
    f.Show();
    EToolTip tip(f.form->Handle);
    tip.Show(POINT{30, 40}, "持仓量", nullptr);
    // The tip must be seen visible first; otherwise the wait for it to be hidden could succeed
    // without the mouse.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(tip.hwnd) != FALSE; }));
    vxtest::MouseMove(tip.hwnd, 4, 4);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(tip.hwnd) == FALSE; }));
}

TEST(ToolTipWindow, NeverKeepsTheFocus) {
    ShownForm f;
    f.Show();
    EToolTip tip(f.form->Handle);
    tip.Show(POINT{30, 40}, "持仓量", nullptr);
    HWND edit = f.focusSink->Handle;
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    vxtest::Click(tip.hwnd, 4, 4);
    // The focus is offered in two ways, by a click and directly, and must be back on the edit once
    // the queue is drained.
    SetFocus(tip.hwnd);
    vxtest::Drain(tip.hwnd);
    EXPECT_EQ(GetFocus(), edit);
}
