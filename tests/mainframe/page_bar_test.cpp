// The page bar and the page commands: the arrow zone and the gradient rule, the buttons' tabs, gradients and
// arrows painted into memory, and on the frame the page menu built from the page list and the last-page file, the
// opening of pages (reload, nothing, the unreadable file), the new page, the save checks and the popup of
// PageOther.
#include "mainframe/page_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/memory_surface.h"
#include "vcl/menus.h"
#include "win32/profile.h"
#include "win32/wingdi.h"

using paneltest::FrameWithPanels;
using paneltest::SystemPath;

namespace {

using Surface = vxtest::MemorySurface;
constexpr COLORREF kPaper = Surface::kPaper;

// The colours differ from one another, so a pixel read back names the field that painted it. Blue
// is the high byte and red the low one: selectedTop 0x0000C0 is red, selectedBottom 0x00C000 green
// and normalTop 0xC00000 blue.
PageBarLook Look(int buttonWidth, int buttonHeight) {
    PageBarLook look;
    look.selectedTop = 0x0000C0;
    look.selectedBottom = 0x00C000;
    look.normalTop = 0xC00000;
    look.text = 0x101010;
    look.hotText = 0x202020;
    look.border = 0x000080;
    look.buttonWidth = buttonWidth;
    look.buttonHeight = buttonHeight;
    return look;
}

}  // namespace

// A wide button 80 across has its zone from column 80 - 18 = 62 on, whatever the row; a tall one
// 82 high from row 82 - 24 = 58 on, whatever the column. Both limits are tried on either side.
TEST(PageArrowZone, LastEighteenColumnsOfAWideButtonOrTwentyFourRowsOfATallOne) {
    struct Case {
        int w, h, x, y;
        bool in;
    };
    for (const Case& c : std::vector<Case>{{80, 26, 61, 10, false},
                                           {80, 26, 62, 10, true},
                                           {80, 26, 79, 0, true},
                                           {26, 26, 8, 10, true},  // as wide as high counts as wide
                                           {26, 82, 20, 57, false},
                                           {26, 82, 0, 58, true},
                                           {26, 82, 25, 81, true}})
        EXPECT_EQ(InPageArrowZone(c.w, c.h, c.x, c.y), c.in) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

// Each channel moves by row / (rows - 1) of its distance. Row 1 of 3 is halfway, so 0x102030 to
// 0x305010 gives 0x20 for both the high and the low byte and 0x38 for the middle one. A single row
// would make that divisor zero and keeps its top colour instead.
TEST(PageBarGradient, ChannelsTruncatedTowardTheTop) {
    struct Case {
        COLORREF top, bottom;
        int row, rows;
        COLORREF colour;
    };
    for (const Case& c : std::vector<Case>{{0xFFFFFF, 0x000000, 0, 256, 0xFFFFFF},
                                           {0xFFFFFF, 0x000000, 255, 256, 0x000000},
                                           {0x102030, 0x305010, 1, 3, 0x203820},
                                           {0x000000, 0x0000FF, 1, 3, 0x00007F},   // -127.5 truncates to -127
                                           {0x123456, 0x654321, 0, 1, 0x123456}})  // one row: its top colour
        EXPECT_EQ(GradientRow(c.top, c.bottom, c.row, c.rows), c.colour) << c.row << "/" << c.rows;
}

// The empty caption keeps text off the sampled pixels. The two flags ask for the arrow and for the
// hot look, in that order. The surface is 18 rows taller than the button, so paint running past
// its lower end would be seen.
TEST(PageButtonPaint, TallHotTabFilledInsideItsBorder) {
    Surface s(26, 100);
    const PageBarLook look = Look(26, 82);
    PaintPageButton(s.dc, RECT{0, 0, 26, 82}, "", false, true, look);
    EXPECT_EQ(GetPixel(s.dc, 3, 1), look.border);
    EXPECT_EQ(GetPixel(s.dc, 10, 0), look.border);
    EXPECT_EQ(GetPixel(s.dc, 2, 40), look.border);
    EXPECT_EQ(GetPixel(s.dc, 10, 20), look.selectedBottom);
    EXPECT_EQ(GetPixel(s.dc, 1, 40), kPaper) << "left of the tab's edge";
    EXPECT_EQ(GetPixel(s.dc, 2, 1), kPaper) << "the tab's rounded corner";
    EXPECT_EQ(GetPixel(s.dc, 5, 90), kPaper) << "below the slanted edge";
}

TEST(PageButtonPaint, TallNormalTabInTheNormalColour) {
    Surface s(26, 100);
    PaintPageButton(s.dc, RECT{0, 0, 26, 82}, "", false, false, Look(26, 82));
    EXPECT_EQ(GetPixel(s.dc, 10, 20), 0xC00000u);
}

// The button is 26 rows high, so row 0 has selectedTop and row 25 selectedBottom exactly. The
// second button lies lower on the same surface, on rows the first has not touched: a normal wide
// button leaves the paper as it is.
TEST(PageButtonPaint, WideHotGradientAndPlainNormal) {
    Surface s(80, 60);
    const PageBarLook look = Look(80, 26);
    PaintPageButton(s.dc, RECT{0, 0, 80, 26}, "", false, true, look);
    EXPECT_EQ(GetPixel(s.dc, 5, 0), look.selectedTop);
    EXPECT_EQ(GetPixel(s.dc, 5, 25), look.selectedBottom);
    PaintPageButton(s.dc, RECT{0, 30, 80, 56}, "", false, false, look);
    EXPECT_EQ(GetPixel(s.dc, 5, 30), kPaper);
    EXPECT_EQ(GetPixel(s.dc, 5, 55), kPaper);
}

TEST(PageButtonPaint, PageOtherArrowPixels) {
    {
        Surface s(80, 26);
        const PageBarLook look = Look(80, 26);
        PaintPageButton(s.dc, RECT{0, 0, 80, 26}, "", true, false, look);
        // An arrow pointing down, its tip ten columns from the right edge: column 70 in row 15.
        // Row 14 reaches out to 71 but not to 68, and row 12 goes out to 73 and stops there, so
        // each row up adds one column to a side.
        const int m = 13, x0 = 70;
        EXPECT_EQ(GetPixel(s.dc, x0, m + 2), look.text);
        EXPECT_EQ(GetPixel(s.dc, x0 - 1, m + 2), kPaper);
        EXPECT_EQ(GetPixel(s.dc, x0 + 1, m + 1), look.text);
        EXPECT_EQ(GetPixel(s.dc, x0 - 2, m + 1), kPaper);
        EXPECT_EQ(GetPixel(s.dc, x0 + 3, m - 1), look.text);
        EXPECT_EQ(GetPixel(s.dc, x0 + 4, m - 1), kPaper);
    }
    {
        Surface s(26, 100);
        const PageBarLook look = Look(26, 82);
        PaintPageButton(s.dc, RECT{0, 0, 26, 82}, "", true, true, look);
        // The arrow points right, centred on row 65. In the tip's column only that row is
        // coloured, which is how the loop finds it: hotText here and something else just above.
        // Three columns to the left it spans rows 62 to 68.
        const int y0 = 82 - 17;
        // The tip sits one right of the column's middle, the widest column two left of it.
        int tip = -1;
        for (int x = 0; x < 26; ++x)
            if (GetPixel(s.dc, x, y0) == look.hotText && GetPixel(s.dc, x, y0 - 1) != look.hotText) tip = x;
        ASSERT_GE(tip, 3);
        EXPECT_EQ(GetPixel(s.dc, tip - 3, y0 - 3), look.hotText);
        EXPECT_EQ(GetPixel(s.dc, tip - 3, y0 + 3), look.hotText);
        EXPECT_EQ(GetPixel(s.dc, tip - 2, y0 - 3), look.selectedBottom);
    }
}

TEST(PageButtonPaint, TallCaptionRunsDownOneCharacterColumn) {
    Surface s(26, 100);
    const PageBarLook look = Look(26, 82);
    PaintPageButton(s.dc, RECT{0, 0, 26, 82}, "自选页面", false, true, look);
    // The scan goes row by row, so the first hit gives the top of the text and the last one its
    // bottom. A span of more than 30 rows rules out a caption written across.
    int top = -1, bottom = -1;
    for (int y = 0; y < 82; ++y)
        for (int x = 0; x < 26; ++x)
            if (GetPixel(s.dc, x, y) == look.hotText) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 14);
    EXPECT_GT(bottom - top, 30) << "four characters one below the other";
    EXPECT_LE(bottom, 82 - 11);
}

TEST_F(FrameWithPanels, PageListFillsButtonsAndMenus) {
    // Tags hold the entry's number counted from 1. Entries 1 and 3 have system paths and take
    // Page1 and Page2; 2 and 5 go to N8; entry 4 has no path and gets neither button nor item.
    // RebuildPageMenu(3) therefore presses Page2.
    side_.pages = {{"综合", SystemPath(0)},
                   {"我的一", "..\\user\\p1.ppg"},
                   {"期货", SystemPath(1)},
                   {"空", ""},
                   {"我的二", "..\\user\\p2.ppg"}};
    Make();
    frame_->RebuildPageMenu(3);
    EXPECT_EQ(std::string(AnsiString(frame_->Page1->Caption).c_str()), "综合");
    EXPECT_EQ(frame_->Page1->Tag, 1);
    EXPECT_EQ(frame_->Page2->Tag, 3);
    EXPECT_TRUE(frame_->Page2->Down);
    EXPECT_FALSE(frame_->Page1->Down);
    for (TToolButton* spare : {frame_->Page3, frame_->Page13}) {
        EXPECT_FALSE(spare->Visible);
        EXPECT_EQ(spare->Tag, -1);
    }
    ASSERT_EQ(frame_->N8->Count, 2);
    EXPECT_EQ(frame_->N8->Items[1]->Tag, 5);
    ASSERT_EQ(frame_->PopupMenu2->Items->Count, 5);
    EXPECT_EQ(std::string(AnsiString(frame_->PopupMenu2->Items->Items[0]->Caption).c_str()), "新建页面(&N)");
    EXPECT_FALSE(frame_->PageOther->Down);
    EXPECT_EQ(frame_->PageOther->Tag, 0);
}

TEST_F(FrameWithPanels, FourteenthSystemPageGoesToTheMenus) {
    // Indexes run from 0 to 13 while tags count from 1, so the page called 系统13 is entry 14. The
    // buttons end at Page13, and the last page falls to N8, where it is treated like a user page:
    // checked, named in CurrentUserPage, with PageOther down.
    for (int i = 0; i < 14; ++i) side_.pages.push_back({"系统" + std::to_string(i), SystemPath(i)});
    Make();
    frame_->RebuildPageMenu(14);
    EXPECT_TRUE(frame_->Page13->Visible);
    EXPECT_EQ(frame_->Page13->Tag, 13);
    ASSERT_EQ(frame_->N8->Count, 1);
    EXPECT_EQ(frame_->N8->Items[0]->Tag, 14);
    EXPECT_TRUE(frame_->N8->Items[0]->Checked);
    EXPECT_EQ(std::string(frame_->CurrentUserPage), "系统13");
    EXPECT_TRUE(frame_->PageOther->Down);
}

TEST_F(FrameWithPanels, LastPageFileSelectsItsEntry) {
    side_.pages = {{"综合", SystemPath(0)}, {"我的自选页面很长的名字超过二十八字节了", "..\\user\\p1.ppg"}};
    Make();
    // With -1 the selection comes from the last-page file, so that file is written before each
    // rebuild.
    WriteLastPage("Default");
    frame_->RebuildPageMenu(-1);
    EXPECT_FALSE(frame_->Page1->Down);
    EXPECT_FALSE(frame_->N8->Items[0]->Checked) << "\"Default\" is too short to name a page";
    EXPECT_TRUE(frame_->PageOther->Down);

    // The path matches the entry although its letters are upper case. CurrentUserPage keeps 28
    // bytes of the long name, and PageOther shows that cut name.
    WriteLastPage("..\\USER\\P1.PPG");
    frame_->RebuildPageMenu(-1);
    EXPECT_TRUE(frame_->N8->Items[0]->Checked);
    EXPECT_EQ(std::string(frame_->CurrentUserPage),
              std::string("我的自选页面很长的名字超过二十八字节了").substr(0, 28));
    EXPECT_EQ(std::string(AnsiString(frame_->PageOther->Caption).c_str()), frame_->CurrentUserPage);
}

TEST_F(FrameWithPanels, NewPageShowsMyPagesAndReplacesTheOld) {
    page_.name = "..\\user\\p1.ppg";
    Make();
    frame_->N10->Click();
    ASSERT_EQ(side_.made.size(), 1u);
    EXPECT_EQ(frame_->Page, side_.made[0]);
    ASSERT_EQ(side_.closed.size(), 1u);
    EXPECT_EQ(side_.closed[0], &page_);
    EXPECT_EQ(std::string(AnsiString(frame_->PageOther->Caption).c_str()), "我的页面");
    frame_->Page = &page_;
}

TEST_F(FrameWithPanels, OpeningTheOpenPageReloadsASystemPageOnly) {
    side_.pages = {{"综合", SystemPath(0)}, {"我的一", "..\\user\\p1.ppg"}};
    Make();
    frame_->RebuildPageMenu(1);
    // The clicked entry is the page that is already open. A system page is opened again from its
    // file; the user page in the second half is left alone, so nothing is recorded.
    page_.name = SystemPath(0);
    frame_->Page1->Click();
    ASSERT_EQ(page_.opened.size(), 1u);
    EXPECT_EQ(page_.opened[0], SystemPath(0) + "|0");

    page_.opened.clear();
    page_.name = "..\\user\\p1.ppg";
    frame_->RebuildPageMenu(2);
    frame_->N8->Items[0]->Click();
    EXPECT_TRUE(page_.opened.empty());
}

TEST_F(FrameWithPanels, OpeningAPageRecordsItAsTheLastPage) {
    side_.pages = {{"综合", SystemPath(0)}, {"我的一", "..\\user\\p1.ppg"}};
    page_.name = SystemPath(0);
    Make();
    frame_->RebuildPageMenu(1);
    frame_->N8->Items[0]->Click();
    ASSERT_EQ(page_.opened.size(), 1u);
    EXPECT_EQ(page_.opened[0], "..\\user\\p1.ppg|0");
    const std::string last = tree_.ReadFile("VexaUser/LP3.DAT");
    // The file has a fixed length of 260 bytes and the path ends at its first zero byte, which is
    // why the text is compared through c_str().
    EXPECT_EQ(last.size(), 260u);
    EXPECT_EQ(std::string(last.c_str()), "..\\user\\p1.ppg");
    EXPECT_FALSE(frame_->Page1->Down);
    EXPECT_TRUE(frame_->PageOther->Down);
    EXPECT_EQ(std::string(AnsiString(frame_->PageOther->Caption).c_str()), "我的一");
}

// 起始页 on the toolbar goes to the shipped start page from any page, and the next start opens it.
TEST_F(FrameWithPanels, TheStartPageButtonOpensTheShippedStartPage) {
    side_.pages = {{"综合", SystemPath(0)}, {"我的一", "..\\user\\p1.ppg"}, {"起始页", "..\\cfg\\vavuri0.ppg"}};
    page_.name = "..\\user\\p1.ppg";
    Make();
    WriteLastPage("..\\user\\p1.ppg");
    frame_->RebuildPageMenu(-1);
    frame_->ToolButton4->Click();
    ASSERT_EQ(page_.opened.size(), 1u);
    // The part after the bar is 1 here, where the tests that click a page button or an N8 item get
    // 0.
    EXPECT_EQ(page_.opened[0], "..\\cfg\\vavuri0.ppg|1");
    EXPECT_EQ(std::string(tree_.ReadFile("VexaUser/LP3.DAT").c_str()), "..\\cfg\\vavuri0.ppg");
}

TEST_F(FrameWithPanels, UnreadablePageIsReportedAndLosesItsMenuEntry) {
    side_.pages = {{"综合", SystemPath(0)}, {"坏页", "..\\user\\bad.ppg"}};
    side_.unreadable = {"..\\user\\bad.ppg"};
    page_.name = SystemPath(0);
    Make();
    const int loadsAtStart = side_.loads;
    frame_->RebuildPageMenu(1);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    frame_->N8->Items[0]->Click();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "指定的页面不存在。  ");
    EXPECT_EQ(frame_->N8->Count, 0);
    EXPECT_EQ(side_.loads, loadsAtStart + 1);
    EXPECT_TRUE(page_.opened.empty()) << "the current page stays";
}

TEST_F(FrameWithPanels, UnnamedPageAsksBeforeItIsLeftAndEmptyCellsAreNotSaved) {
    side_.pages = {{"综合", SystemPath(0)}};
    page_.name = "";
    page_.kinds = {ViewKind::QuoteBoard, ViewKind::Blank};
    Make();
    frame_->RebuildPageMenu(-2);
    vxtest::MessageBoxes boxes;
    // Answers are queued before the click, because the boxes appear while Click is still running:
    // first yes to saving, then OK to the message about the blank cell. The save is refused and
    // the clicked page is not opened.
    boxes.Answer(IDYES).Answer(IDOK);
    frame_->Page1->Click();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "是否保存当前页面？  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "请先指定空白窗口的内容。  ");
    EXPECT_EQ(page_.saves, 0);
    EXPECT_TRUE(page_.opened.empty()) << "the refused save stops the command";
}

TEST_F(FrameWithPanels, SaveCommandsByPageName) {
    Make();
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : std::vector<Case>{{"Default", 1}, {"..\\cfg\\DEFAULT.PPG", 1}, {"..\\user\\p1.ppg", 0}}) {
        page_.name = c.name;
        frame_->N12->Click();
        EXPECT_EQ(page_.lastSaveMode, c.mode) << c.name;
    }
    // page_.name is still the user page from the last row, for which N12 gave 0, so the 1 comes
    // from N19 itself.
    frame_->N19->Click();
    EXPECT_EQ(page_.lastSaveMode, 1);
}

TEST_F(FrameWithPanels, AutoSaveSwitchIsWritten) {
    Make();
    const bool before = frame_->N17->Checked;
    frame_->N17->Click();
    EXPECT_NE(frame_->N17->Checked, before);
    char text[16] = {};
    // The value is read straight from the user's own ini file. What is stored is the new state, so
    // a switch that was on writes 0.
    GetPrivateProfileStringA("Parameter", "AutoSavePage", "", text, sizeof text,
                             (tree_.User() + "/Setting.ini").c_str());
    // A value equal to the shipped default removes the key from the user's copy.
    EXPECT_TRUE(std::string(text) == (before ? "0" : "1") || std::string(text).empty());
}

TEST_F(FrameWithPanels, ManagerChangesRebuildTheList) {
    Make();
    side_.managerChanges = true;
    frame_->N53->Click();
    EXPECT_EQ(side_.managerRuns, 1);
    EXPECT_EQ(side_.saves, 1);
    EXPECT_EQ(HotKeysBlocked, 0) << "the flags are restored after the dialog";
}

TEST_F(FrameWithPanels, PageOtherDownOpensThePopup) {
    side_.pages = {{"我的一", "..\\user\\p1.ppg"}};
    page_.name = "..\\user\\p1.ppg";
    Make();
    frame_->RebuildPageMenu(1);
    ASSERT_EQ(frame_->PageOther->Tag, 1);
    vxtest::PopupMenus menus;
    // Choosing 0 stands for closing the popup without a choice. Tag 1 on PageOther marks a user
    // page as current, where a system page with its own button leaves it 0.
    menus.Choose(0);
    frame_->PageOther->Click();
    EXPECT_EQ(menus.Shown().size(), 1u);
    EXPECT_TRUE(frame_->PageOther->Down) << "no choice keeps it down while its tag says so";
}
