// TVXPageTab: the title limit, the layout from the first visible title, scrolling by the buttons, clicks and the
// arrow keys, the active tab's faces for each slope, and a strip without titles.
#include "controls/vx_page_tab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// COLORREF holds red in its low byte, so this is red 0x10, green 0x20, blue 0x40. It equals none
// of the greys, silver or black that the strip draws, so a pixel of this value can only be
// background.
constexpr COLORREF kBack = 0x00402010;

// A strip of fixed-width titles: every title is "Wn" text of the same width in the strip's font.
TVXPageTab* Strip(ShownForm& f, int count, int width = 300, int slope = 4) {
    // The height of -12 asks GDI for a character height of 12 pixels, which is where the button
    // width of 12 in the layout checks comes from. Changing the font or the default slope here
    // shifts the numbers in nearly every test below.
    auto* tab = f.Add<TVXPageTab>(10, 10, width, 24);
    tab->Color = static_cast<TColor>(kBack);
    tab->Slope = slope;
    tab->Font->Height = -12;
    // The remainder keeps each title to one digit, so index 12 gets the digit 2 again. Texts
    // therefore repeat beyond ten titles, and tabs can be told apart by index only.
    for (int i = 0; i < count; ++i) tab->AddTitle(("页" + std::to_string(i % 10)).c_str());
    return tab;
}

// The position is worked out from the rectangles as they stand now. A scroll or a resize moves
// them, so ask again before each click instead of keeping an old value.
int ClickX(TVXPageTab* tab, int index, bool rightEdge = false) {
    TRect r = tab->TabRect(index);
    return rightEdge ? r.right - 2 : (r.left + r.right) / 2;
}

}  // namespace

TEST(VXPageTabTitles, TheStripHoldsAtMost128TitlesByEitherRoute) {
    ShownForm f;
    // The strip is filled exactly to the limit, so the two calls that follow must both leave the
    // count at 128. The null title is tried here only on a full strip.
    TVXPageTab* tab = Strip(f, 128);
    tab->AddTitle("多余");
    tab->AddTitle(nullptr);
    EXPECT_EQ(tab->Titles->Count, 128);

    // The texts run from "0" to "199", so finding "127" at index 127 shows that the first 128
    // entries are kept in order and the tail is dropped.
    TStringList many;
    for (int i = 0; i < 200; ++i) many.Add(AnsiString(i));
    // The active tab is moved off 0 first. Otherwise the later check for index 0 would pass even
    // if replacing the titles reset nothing.
    tab->SetActiveTabItem(5);
    tab->Titles = &many;
    EXPECT_EQ(tab->Titles->Count, 128);
    EXPECT_EQ(tab->Titles->Strings[127], "127");
    EXPECT_EQ(tab->ActiveIndex(), 0) << "replacing the titles starts over";
    EXPECT_EQ(tab->FirstIndex(), 0);

    // Titles added to the list itself past the tables are held but never laid out or painted.
    for (int i = 0; i < 10; ++i) tab->Titles->Add("直接");
    // The list now holds 138 entries against a limit of 128. The paint has to get through that
    // longer list before the counts are read.
    MemorySurface dc(300, 24);
    tab->PaintTo(dc.dc);
    EXPECT_EQ(tab->TitleCount(), 128);
    EXPECT_LE(tab->EndIndex(), 128);
}

TEST(VXPageTabLayout, TabsRunFromTheSliverAfterTheLeftButtonAndTheLastIsCutAtTheRightButton) {
    ShownForm f;
    TVXPageTab* tab = Strip(f, 20);
    f.Show();
    MemorySurface dc(300, 24);
    tab->PaintTo(dc.dc);
    // This must match the default slope in Strip. The expected left edge of the first tab is then
    // 12 + 4 = 16.
    const int s = 4;
    auto box = [](TRect r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(box(tab->LeftButton()), (std::vector<int>{0, 0, 12, 24})) << "as wide as the character height";
    EXPECT_EQ(box(tab->RightButton()), (std::vector<int>{288, 0, 300, 24}));
    EXPECT_EQ(tab->TabRect(0).left, 12 + s);
    // EndIndex is one past the last tab laid out. The loop also leaves out that last tab, because
    // it is cut at the right button and lacks its full width, which is the text plus 4 * 4 + 8 =
    // 24 pixels.
    for (int i = 1; i < tab->EndIndex() - 1; ++i) {
        EXPECT_EQ(tab->TabRect(i).left, tab->TabRect(i - 1).right);
        EXPECT_EQ(tab->TabRect(i).Width(), tab->TitleWidth(i) + 4 * s + 8) << i;
    }
    // If all 20 titles fitted, no tab would be cut and the next check would mean nothing. The cut
    // is expected one slope before the button, at 288 - 4 = 284.
    ASSERT_LT(tab->EndIndex(), 20);
    EXPECT_EQ(tab->TabRect(tab->EndIndex() - 1).right, 288 - s) << "the last one is cut";
    // The buttons: raw colours, grey border around silver, black arrows.
    EXPECT_EQ(dc.At(0, 0), 0x808080u);
    EXPECT_EQ(dc.At(3, 3), 0xC0C0C0u);
    EXPECT_EQ(dc.At(5, 12), 0x000000u) << "left arrow";
}

// The click table: where the pointer goes down and the first, end and active indices afterwards.
TEST(VXPageTabClicks, ClicksOnButtonsAndTabsMoveFirstEndAndActive) {
    ShownForm f;
    TVXPageTab* tab = Strip(f, 20);
    std::vector<int> changes;
    tab->OnTitleChange = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, tab);
        changes.push_back(index);
    };
    f.Show();
    HWND h = tab->Handle;
    tab->Repaint();
    // The titles are equally wide, so scrolling by one must show as many tabs as before. The table
    // rows compare against this number, which is taken once before any click.
    const int shown = tab->EndIndex() - tab->FirstIndex();
    enum Where { LeftButton, RightButton, TabMiddle, CutLastTab, Sliver, ActiveTab };
    struct Case {
        Where where;
        int first, active;
        const char* what;
    };
    // The rows share one strip and each starts from the state the row before it left, so they
    // can't be reordered or removed singly. Two right clicks give first 2, the middle click then
    // takes tab 2 + 1 = 3, and the sliver is tab 2 - 1 = 1.
    const std::vector<Case> cases = {
        {LeftButton, 0, 0, "at the start the left button does nothing"},
        {RightButton, 1, 0, "the right button scrolls one title"},
        {RightButton, 2, 0, "and again"},
        {TabMiddle, 2, 3, "a shown tab activates without scrolling"},
        {ActiveTab, 2, 3, "the active tab does nothing"},
        {Sliver, 1, 1, "the half-shown tab at the left activates and scrolls one title left"},
        {LeftButton, 0, 1, "the left button scrolls back"},
        {CutLastTab, -1, -1, "the cut-off last tab scrolls into view"},
    };
    for (const Case& c : cases) {
        int x = 0;
        int before = tab->EndIndex() - 1;
        switch (c.where) {
            case LeftButton:
                x = 4;
                break;
            case RightButton:
                x = 295;
                break;
            case TabMiddle:
                x = ClickX(tab, tab->FirstIndex() + 1);
                break;
            case ActiveTab:
                x = ClickX(tab, tab->ActiveIndex());
                break;
            case Sliver:
                // This needs a first index above 0, since it reads the tab before it. The earlier
                // rows have scrolled to 2 by now. One pixel in from the left edge is still inside
                // the visible sliver.
                x = tab->TabRect(tab->FirstIndex() - 1).left + 1;
                break;
            case CutLastTab:
                // Narrow the strip so the last laid-out tab loses half its text behind the right button.
                tab->Width = tab->TabRect(before).left + tab->TitleWidth(before) / 2 + 4 + 12;
                tab->Repaint();
                // The narrower strip may end at another tab, so the index is read again. The click
                // and the checks after it must speak of the same tab.
                before = tab->EndIndex() - 1;
                x = tab->TabRect(before).left + 2;
                break;
        }
        vxtest::Click(h, x, 12);
        vxtest::Drain(h);
        // The -1 entries in this row are placeholders and are never compared. Where the strip ends
        // up depends on text widths, so only relations are checked: the clicked tab is active,
        // laid out, and clear of the right button by one slope.
        if (c.where == CutLastTab) {
            EXPECT_EQ(tab->ActiveIndex(), before) << c.what;
            EXPECT_GT(tab->FirstIndex(), 0) << c.what;
            EXPECT_GT(tab->EndIndex(), before) << c.what;
            EXPECT_LE(tab->TabRect(before).right, tab->RightButton().left - 4) << c.what;
            EXPECT_EQ(tab->TabRect(before).Width(), tab->TitleWidth(before) + 4 * 4 + 8) << "now whole: " << c.what;
        } else {
            EXPECT_EQ(tab->FirstIndex(), c.first) << c.what;
            EXPECT_EQ(tab->ActiveIndex(), c.active) << c.what;
            EXPECT_EQ(tab->EndIndex() - tab->FirstIndex(), shown) << c.what;
        }
    }
    // Eight clicks give three notifications. The button clicks and the click on the tab that is
    // already active must not add one.
    EXPECT_EQ(changes, (std::vector<int>{3, 1, tab->ActiveIndex()}));
    EXPECT_EQ(tab->PressedButton(), 0xFF) << "released";
}

TEST(VXPageTabScroll, TheRightButtonNeedsNineSlopesHiddenAndTheArrowKeyFive) {
    // Widen the strip pixel by pixel past the point where the last tab is cut: the key scrolls while more than
    // 5 slopes (the button: 9 slopes) of the last title's text run are hidden.
    ShownForm f(clBtnFace, 900, 100);
    TVXPageTab* tab = Strip(f, 6, 200);
    f.Show();
    MemorySurface dc(900, 24);
    tab->PaintTo(dc.dc);
    const int s = 4;
    int sawButtonOnly = 0, sawKeyOnly = 0;
    for (int width = 100; width < 400; ++width) {
        tab->Width = width;
        tab->PaintTo(dc.dc);
        // Once all six tabs are laid out and the last has its full width, nothing is left to
        // scroll to, so wider strips are not tried.
        if (tab->EndIndex() == 6 && tab->TabRect(5).Width() == tab->TitleWidth(5) + 4 * s + 8) break;
        int last = tab->EndIndex() - 1;
        // A positive value is the number of text pixels beyond the button's left edge, a negative
        // one the room still left before it. At -21 the key sum is -21 + 20 = -1 and does not
        // scroll, while the button sum is -21 + 36 = 15 and does.
        int hiddenBy = tab->TabRect(last).left + tab->TitleWidth(last) - tab->RightButton().left;
        bool key = hiddenBy + 5 * s > 0, button = hiddenBy + 9 * s > 0;
        // Only the widths around the two thresholds.
        if (std::abs(hiddenBy + 5 * s) > 2 && std::abs(hiddenBy + 9 * s) > 2) continue;

        tab->SetFocus();
        vxtest::PressKey(tab->Handle, VK_RIGHT);
        vxtest::Drain(tab->Handle);
        EXPECT_EQ(tab->FirstIndex(), key ? 1 : 0) << "key at width " << width;
        // The opposite key undoes the scroll, so that the button test starts from the first title
        // too. The assertion stops the test if that fails, because later widths would then be
        // judged from a wrong start.
        if (tab->FirstIndex() == 1) vxtest::PressKey(tab->Handle, VK_LEFT);
        vxtest::Drain(tab->Handle);
        ASSERT_EQ(tab->FirstIndex(), 0);

        // The x follows the current width, since the right button moves along with the strip's
        // edge.
        vxtest::Click(tab->Handle, width - 3, 12);
        vxtest::Drain(tab->Handle);
        EXPECT_EQ(tab->FirstIndex(), button ? 1 : 0) << "button at width " << width;
        if (tab->FirstIndex() == 1) vxtest::Click(tab->Handle, 3, 12);
        vxtest::Drain(tab->Handle);
        ASSERT_EQ(tab->FirstIndex(), 0);
        // These counters guard the loop itself: without a width that falls between the two
        // thresholds, the test would pass without telling the button's rule from the key's.
        sawButtonOnly += button && !key;
        sawKeyOnly += key && !button;
    }
    EXPECT_GT(sawButtonOnly, 0) << "some widths scroll by the button but not by the key";
    EXPECT_EQ(sawKeyOnly, 0);
    EXPECT_EQ(tab->ActiveIndex(), 0) << "keys and buttons never change the active tab";
}

TEST(VXPageTabScroll, AnEmptyStripReadsNoTabOnTheRightButtonOrKey) {
    ShownForm f;
    // With no titles EndIndex() - 1 is -1, so neither the button nor the key has a last tab to
    // measure, and both indices must stay at 0.
    TVXPageTab* tab = Strip(f, 0);
    f.Show();
    vxtest::Click(tab->Handle, 295, 12);
    tab->SetFocus();
    vxtest::PressKey(tab->Handle, VK_RIGHT);
    vxtest::Drain(tab->Handle);
    EXPECT_EQ(tab->FirstIndex(), 0);
    EXPECT_EQ(tab->EndIndex(), 0);
    // Only the buttons and the background.
    MemorySurface dc(300, 24);
    tab->PaintTo(dc.dc);
    // The samples lie strictly between the left button, which ends at 12, and the right one, which
    // starts at 288.
    for (int x = 13; x < 288; x += 7) ASSERT_EQ(dc.At(x, 12), kBack) << x;
}

TEST(VXPageTabActive, SetActiveTabItemBringsTheTabIntoViewAndIgnoresBadIndices) {
    ShownForm f;
    TVXPageTab* tab = Strip(f, 20);
    std::vector<int> changes;
    tab->OnTitleChange = [&](TObject*, int index) { changes.push_back(index); };
    f.Show();
    // Index 0 is valid but already active, so it must stay silent like the others. The values -1
    // and 20 lie just outside the range 0 to 19.
    for (int bad : {0, -1, 20, 500}) tab->SetActiveTabItem(bad);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(tab->ActiveIndex(), 0);

    tab->SetActiveTabItem(15);
    EXPECT_EQ(changes, std::vector<int>{15});
    EXPECT_LE(tab->FirstIndex(), 15);
    EXPECT_GT(tab->EndIndex(), 15) << "scrolled into view";
    // Being laid out is not enough, as the last tab may be cut. Only the full width shows that the
    // tab can be seen whole.
    EXPECT_EQ(tab->TabRect(15).Width(), tab->TitleWidth(15) + 4 * 4 + 8) << "whole";
    tab->SetActiveTabItem(2);
    EXPECT_EQ(tab->FirstIndex(), 2) << "left of the first: it becomes the first";
}

TEST(VXPageTabFaces, SlopeFourIsAFlatTrapezoidAndSlopeZeroAGradientWithoutSliver) {
    ShownForm f;
    TVXPageTab* sloped = Strip(f, 8, 300, 4);
    sloped->ActiveButtonColor = static_cast<TColor>(0x0000FF);
    sloped->ButtonColor = static_cast<TColor>(0x808080);
    sloped->SetActiveTabItem(1);
    MemorySurface dc(300, 24);
    sloped->PaintTo(dc.dc);
    // The slanted edge is probed from both sides of the rectangle: near the top the face reaches 2
    // pixels outside it, and near the bottom the background shows 2 pixels inside it.
    TRect a = sloped->TabRect(1);
    EXPECT_EQ(dc.At(a.left + 6, 2), 0x0000FFu);
    EXPECT_EQ(dc.At(a.left + 6, 21), 0x0000FFu) << "one colour top to bottom";
    EXPECT_EQ(dc.At(a.left - 2, 1), 0x0000FFu) << "wider at the top";
    EXPECT_EQ(dc.At(a.left + 2, 22), kBack) << "narrower at the bottom";

    auto* flat = f.Add<TVXPageTab>(10, 40, 300, 24);
    flat->Color = static_cast<TColor>(kBack);
    flat->Slope = 0;
    flat->Font->Height = -12;
    flat->ButtonColor = static_cast<TColor>(0x808080);
    for (const char* t : {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子", "丑", "寅", "卯", "辰"})
        flat->AddTitle(t);
    flat->SetActiveTabItem(2);
    MemorySurface fd(300, 24);
    flat->PaintTo(fd.dc);
    TRect r = flat->TabRect(2);
    int mid = 12;
    struct Row {
        int y;
        COLORREF expected;
    };
    // The shade grows with the distance from the middle row, reaching 40 percent at 12 rows. Six
    // rows away gives 6 * 40 / 12 = 20, and eleven rows, at y 1 and y 23, give 36 after rounding
    // down.
    for (Row row : std::vector<Row>{{mid, 0x808080},
                                    {mid - 6, ShadeColor(0x808080, 20, true)},
                                    {1, ShadeColor(0x808080, 36, true)},
                                    {23, ShadeColor(0x808080, 36, true)}})
        EXPECT_EQ(fd.At(r.left, row.y), row.expected) << row.y;
    // Lightening moves a channel that share of the way to 255: 128 + 127 * 40 / 100 is 178 in
    // whole numbers.
    EXPECT_EQ(ShadeColor(0x808080, 40, true), RGB(178, 178, 178));
    // Scrolled one title: the slot before the first shows no sliver, only the background up to the first tab.
    flat->SetActiveTabItem(14);
    ASSERT_GT(flat->FirstIndex(), 0);
    MemorySurface gd(300, 24);
    flat->PaintTo(gd.dc);
    EXPECT_EQ(flat->TabRect(flat->FirstIndex()).left, flat->LeftButton().right) << "no slope, no gap";
    EXPECT_EQ(gd.At(flat->LeftButton().right, 5), 0x808080u) << "the first tab's border, not a sliver";
}

TEST(VXPageTabFont, AFontGivenByItsCellHeightStillGivesButtons) {
    ShownForm f;
    TVXPageTab* tab = Strip(f, 3);
    // A positive font height is the cell height, which includes the internal leading, so the
    // character height can be smaller than 16. That share depends on the font, hence bounds and
    // not an exact button width.
    tab->Font->Height = 16;
    MemorySurface dc(300, 24);
    tab->PaintTo(dc.dc);
    EXPECT_GT(tab->LeftButton().Width(), 6);
    EXPECT_LE(tab->LeftButton().Width(), 16);
    EXPECT_EQ(tab->RightButton().right, 300);
    EXPECT_EQ(tab->RightButton().Width(), tab->LeftButton().Width());
}

TEST(VXPageTabFaces, PropertyChangesDrawAtOnceOnTheWindow) {
    ShownForm f;
    TVXPageTab* tab = Strip(f, 8);
    f.Show();
    tab->Repaint();
    HWND h = tab->Handle;
    // The rectangles are read once and used for all rows, which works because the changes below
    // touch colours only. Tab 0 is active from the start, so tab 2 stands for the inactive ones.
    TRect inactive = tab->TabRect(2), active = tab->TabRect(0);
    struct Change {
        std::function<void()> set;
        int x, y;
        COLORREF expected;
        const char* what;
    };
    const std::vector<Change> changes = {
        {[&] { tab->ActiveButtonColor = static_cast<TColor>(0x00FF00); }, active.left + 6, 3, 0x00FF00, "active"},
        {[&] { tab->ButtonColor = static_cast<TColor>(0x0080FF); }, inactive.left + 6, 3, 0x0080FF, "buttons"},
        {[&] { tab->ArrowColor = static_cast<TColor>(0xFF0000); }, 5, 12, 0xFF0000, "arrows"},
        {[&] { tab->Color = static_cast<TColor>(0x333333); }, inactive.left + 1, 22, 0x333333, "background"},
    };
    for (const Change& c : changes) {
        c.set();
        // The window is grabbed straight after the setter. Draining messages or repainting in
        // between would hide a setter that fails to draw by itself.
        auto image = vxtest::GrabWindow(h);
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.At(c.x, c.y), c.expected) << c.what << ": no paint message needed";
    }
}
