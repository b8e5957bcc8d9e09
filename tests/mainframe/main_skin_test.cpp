// The main window's skin: skin.ini keys and their defaults, the skin folder's fallback, the two toolbar layouts,
// the status background and Panel2's width, and the skinned toolbar buttons.
#include "mainframe/main_skin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/skin_menu.h"
#include "controls/tab_set_colours.h"
#include "testing/harness.h"
#include "tests/shared/bmp_file.h"
#include "tests/shared/main_skin_side_fake.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

namespace {

void WriteBmp(const fs::path& file, int w, int h, COLORREF colour) {
    testbmp::WriteSolidBmp(file, w, h, colour);
}

// A scratch program folder as the working directory, with skins written into it.
struct SkinFolderFixture : ::testing::Test {
    // Read when the fixture is constructed, before SetUp changes directory, so TearDown can return
    // to where the test program started. The process id in root's name keeps test processes
    // running side by side out of each other's folder.
    fs::path previous = fs::current_path();
    fs::path root = fs::temp_directory_path() / ("vx_skin_" + std::to_string(::getpid()));
    // The two menu colours are globals that LoadSkin overwrites. Their values from before the test
    // are kept here and put back by TearDown, so that a skin loaded in one test doesn't colour the
    // next.
    COLORREF dark = MenuDarkColor, light = MenuLightColor;
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
        MenuDarkColor = dark;
        MenuLightColor = light;
        SkinLayout = SkinNumber = 0;
    }
    // Makes the folder skin/layout/number below root and returns it, so the caller can put bitmaps
    // beside skin.ini. An empty ini text writes no skin.ini: the folder then exists without one,
    // which ShippedSkins uses before copying a whole skin into it.
    fs::path Skin(int layout, int number, const std::string& ini) {
        fs::path folder = root / "skin" / std::to_string(layout) / std::to_string(number);
        fs::create_directories(folder);
        if (!ini.empty()) std::ofstream(folder / "skin.ini") << ini;
        return folder;
    }
};

// The components of the frame that the skin touches, on a test form.
struct SkinForm {
    // Declaration order matters here: the menu takes the form as its owner and the bar is built on
    // the menu, so each must exist before the next. The bar's constructor also sets SkinLayout and
    // SkinNumber, so a test assigns those two only after creating its SkinForm.
    TForm* form = new TForm(nullptr);
    TMainMenu* menu = new TMainMenu(form);
    EMenuBar bar{menu};
    MainSkinParts p;
    vxtest::RecordingSkinSide side;
    explicit SkinForm(int width = 1000) {
        form->BorderStyle = bsNone;
        form->SetBounds(20, 20, width, 500);
        p.Panel9 = Add<TPanel>(form);
        p.Panel9->Align = alTop;
        p.Panel9->Height = 42;
        p.MenuBar = &bar;
        p.ToolBar1 = Add<TToolBar>(form);
        const char* names[] = {"ToolButton1",  "ToolButton2", "ToolButton3",  "ToolButton4",  "ToolButton5",
                               "ToolButton14", "ToolButton9", "ToolButton6",  "ToolButton7",  "ToolButton15",
                               "ToolButton23", "LineBtn",     "ToolButton19", "ToolButton18", "ToolButton17"};
        for (int i = 0; i < 15; ++i) {
            auto* b = Add<TToolButton>(p.ToolBar1);
            b->Name = names[i];
            b->ImageIndex = i;
            p.wrapList.push_back(b);
        }
        // The first button goes in a second time, giving 16 entries for 15 buttons. Code that
        // walks the list therefore has to give the same result when it meets a button twice.
        p.wrapList.push_back(p.wrapList[0]);
        p.ToolButton2 = p.wrapList[1];
        p.ToolButton3 = p.wrapList[2];
        p.PagePanel = Add<TPanel>(form);
        p.PageLeftPanel = Add<TOwnerDrawPanel>(p.PagePanel);
        p.PageBar = Add<TToolBar>(p.PagePanel);
        for (int i = 0; i < 14; ++i) p.pageButtons.push_back(Add<TToolButton>(p.PageBar));
        p.StatusBar = Add<TPanel>(form);
        p.StatusBar->Align = alBottom;
        p.StatusBar->Height = 22;
        p.Panel2 = Add<TOwnerDrawPanel>(p.StatusBar);
        p.Panel1 = Add<TOwnerDrawPanel>(p.StatusBar);
        p.Panel5 = Add<TOwnerDrawPanel>(p.StatusBar);
        p.Panel5->Width = 90;
        p.Panel6 = Add<TOwnerDrawPanel>(p.StatusBar);
        p.Panel6->Width = 50;
        p.Splitter1 = Add<TSplitter>(form);
        p.Splitter2 = Add<TSplitter>(form);
    }
    // Add makes the form the owner of what it creates, whatever the parent, so this one delete
    // releases the panels, toolbars and buttons. The pointers to them in p are dead afterwards.
    ~SkinForm() { delete form; }
    template <class T, class Parent>
    T* Add(Parent* parent) {
        auto* c = new T(form);
        c->Parent = parent;
        return c;
    }
};

}  // namespace

using MainSkinLoad = SkinFolderFixture;

// Nothing is written under root, so the folder for layout 1, skin 7 does not exist and the values
// checked below come about without a file. Colours are COLORREF numbers with red in the low byte:
// 13041111 is 0xC6FDD7, that is red 215, green 253, blue 198, and 255 is pure red.
TEST_F(MainSkinLoad, WithoutSkinIniEveryDefaultAndAMissingLeftImageHidesTheMenuBarPanel) {
    SkinForm f;  // the bar's constructor picks the configured skin; the test then names its own
    SkinLayout = 1;
    SkinNumber = 7;
    MainSkin skin(f.side);
    skin.LoadSkin(f.p);
    EXPECT_EQ(skin.HotBackground, 13041111u);
    EXPECT_EQ(f.bar.hotBackgroundColour, 13041111u);
    EXPECT_EQ(f.bar.captionTextColour, 255u);
    EXPECT_STREQ(f.bar.itemFontFace, "宋体");
    EXPECT_EQ(f.bar.itemFontHeight, 12);
    EXPECT_STREQ(f.bar.captionFontFace, "隶书");
    EXPECT_EQ(f.bar.captionFontHeight, 14);
    EXPECT_EQ(MenuDarkColor, 0x0088600Du);
    EXPECT_EQ(MenuLightColor, 0x00D0C09Fu);
    EXPECT_EQ(TabSetLightColor, 0xFFFFFFu);
    EXPECT_EQ(TabSetHotLightColor, 0u);
    EXPECT_EQ(skin.ToolBarTop, 0xFFFFFFu);
    EXPECT_EQ(skin.WindowBorderOuter, 0u);
    EXPECT_EQ(f.p.ToolBar1->ButtonWidth, 28);
    EXPECT_EQ(f.p.ToolBar1->ButtonHeight, 22);
    EXPECT_EQ(f.p.Panel9->Height, 0);
    EXPECT_EQ(f.bar.leftImage, nullptr);
}

// The colours are picked to be told apart: 65280 is 0x00FF00, pure green, and 16711680 is
// 0xFF0000, pure blue. The button height of -4 is refused and 22 stays, while the width of 30 from
// the same section is taken.
TEST_F(MainSkinLoad, KeysReadFromTheSkinFolderWithNegativeSizesKeepingTheCurrentOnes) {
    fs::path folder =
        Skin(1, 2,
             "[UI]\nMenuBarMargin=12\nToolBarButtonWidth=30\nToolBarButtonHeight=-4\nPageBarHeight=24\n"
             "[Color]\nHotBackground=255\nMenuDark=65280\nMenuLight=65280\nTabSet=123\nSplitter=16711680\n"
             "ActiveSubWndBorder=4259584\nSubWndBorder=64\nSubWndBorderInner=16448\n"
             "[Font]\nName=黑体\nSize=14\n");
    WriteBmp(folder / "lefttop.bmp", 200, 36, RGB(10, 20, 30));
    std::ofstream(folder / "righttop.bmp") << "not a bitmap";
    SkinForm f;
    SkinLayout = 1;
    SkinNumber = 2;
    MainSkin skin(f.side);
    skin.LoadSkin(f.p);
    // This first load runs before the side reports a page window, so it may neither set borders
    // nor repaint. The counts of one further down therefore belong to the second load alone.
    EXPECT_TRUE(f.side.borders.empty()) << "no page window, no borders";
    EXPECT_EQ(f.side.pageRepaints, 0);
    f.side.pageExists = true;
    skin.LoadSkin(f.p);
    ASSERT_EQ(f.side.borders.size(), 1u);
    EXPECT_EQ(f.side.borders[0].active, 4259584u);
    EXPECT_EQ(f.side.borders[0].border, 64u);
    EXPECT_EQ(f.side.borders[0].inner, 16448u);
    EXPECT_EQ(f.side.pageRepaints, 1);
    EXPECT_EQ(f.p.Panel9->Height, 36);
    ASSERT_NE(f.bar.leftImage, nullptr);
    EXPECT_EQ(f.bar.rightImage, nullptr) << "an unloadable bitmap counts as missing";
    EXPECT_EQ(f.p.ToolBar1->ButtonWidth, 30);
    EXPECT_EQ(f.p.ToolBar1->ButtonHeight, 22);
    EXPECT_EQ(f.p.PageBar->ButtonHeight, 24);
    EXPECT_EQ(f.p.PagePanel->Height, 24);
    EXPECT_EQ(skin.HotBackground, 255u);
    EXPECT_EQ(f.bar.hotBackgroundColour, 255u);
    EXPECT_EQ(MenuDarkColor, 65280u);
    EXPECT_EQ(TabSetColor, 123u);
    EXPECT_EQ(static_cast<COLORREF>(f.p.Splitter1->Color), 16711680u);
    EXPECT_STREQ(f.bar.itemFontFace, "黑体");
    EXPECT_EQ(f.bar.itemFontHeight, 14);
    auto* top = new TMenuItem(f.menu);
    top->Caption = "系统";
    f.menu->GetItems()->Add(top);
    f.bar.LayoutItems();
    ASSERT_EQ(f.bar.ItemRects().size(), 1u);
    EXPECT_EQ(f.bar.ItemRects()[0].left, 12) << "the first item starts at MenuBarMargin";
}

TEST_F(MainSkinLoad, AConfiguredSkinWithoutSkinIniSelectsTheFallbackFolder) {
    TMainMenu menu(nullptr);
    {
        EMenuBar bar(&menu);  // defui.ini gives layout 1, skin 1 by default
        EXPECT_EQ(SkinLayout, 0);
        EXPECT_EQ(SkinNumber, 0);
    }
    // A skin.ini with nothing but a name is enough to make the configured skin count as present.
    // The second bar finds it and ends at 1 and 1: its constructor makes the choice afresh and
    // does not stay with the fallback the first bar took.
    Skin(1, 1, "[GENERAL]\nNAME=默认\n");
    EMenuBar bar(&menu);
    EXPECT_EQ(SkinLayout, 1);
    EXPECT_EQ(SkinNumber, 1);
}

TEST_F(MainSkinLoad, StatusBackgroundRebuiltForAnotherWidthAndByEveryLoad) {
    fs::path folder = Skin(1, 3, "[UI]\nStatusBarHeight=22\n");
    WriteBmp(folder / "leftbottom.bmp", 30, 22, RGB(200, 0, 0));
    WriteBmp(folder / "rightbottom.bmp", 40, 22, RGB(0, 0, 200));
    SkinForm f;
    SkinLayout = 1;
    SkinNumber = 3;
    f.p.StatusBar->Align = alNone;
    f.p.StatusBar->Width = 1000;
    MainSkin skin(f.side);
    f.p.StatusBar->OnResize = [&](TObject*) { skin.StatusBarResize(f.p); };
    skin.LoadSkin(f.p);  // StatusBarHeight equals the current height: rebuilt all the same
    ASSERT_NE(skin.StatusBackground(), nullptr);
    int builds = skin.StatusBackgroundBuilds();
    EXPECT_GE(builds, 1);
    skin.StatusBarResize(f.p);
    EXPECT_EQ(skin.StatusBackgroundBuilds(), builds) << "same width: kept";
    EXPECT_EQ(f.p.Panel2->Width, 686);
    skin.LoadSkin(f.p);
    EXPECT_EQ(skin.StatusBackgroundBuilds(), builds + 1);
    // Setting Width can raise OnResize, which already rebuilds; the direct call then finds the
    // same width and keeps the picture. Either way the two lines add one build, not two.
    f.p.StatusBar->Width = 700;
    skin.StatusBarResize(f.p);
    EXPECT_EQ(skin.StatusBackgroundBuilds(), builds + 2);
    EXPECT_EQ(f.p.Panel2->Width, 700 - 50 - 90);
    // Plain subtraction would give 804 - 50 - 90 = 664 here, but 686 is expected, the same as at
    // 1000. So Panel2's width is not the smaller of the two figures: wide bars get the fixed 686
    // and narrower ones, such as 700, get what is left.
    f.p.StatusBar->Width = 804;
    skin.StatusBarResize(f.p);
    EXPECT_EQ(f.p.Panel2->Width, 686);
    // The picture: both images and the gradient between them.
    HDC dc = CreateCompatibleDC(nullptr);
    // At a width of 804 the left image covers columns 0 to 29 and the right one 764 to 803, with
    // the gradient between. Column 30 still shows the left colour. Column 400 lies 370 of about
    // 734 columns along, just past half, so red and blue are both near 100.
    HGDIOBJ old = SelectObject(dc, skin.StatusBackground());
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 10), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 803, 21), RGB(0, 0, 200));
    COLORREF mid = GetPixel(dc, 400, 5);
    EXPECT_NEAR(GetRValue(mid), 100, 3);
    EXPECT_NEAR(GetBValue(mid), 100, 3);
    SelectObject(dc, old);
    DeleteDC(dc);
}

using MainSkinLayout = SkinFolderFixture;

// Each row is one layout with what ApplyLayout must make of it. Toolbar and page bar run
// crosswise: in layout 0 the toolbar stands on the left with its buttons wrapped and the page bar
// lies on top unwrapped; in layout 1 it is the other way round, without ToolButton2 and
// ToolButton3.
TEST_F(MainSkinLayout, ToolbarLeftOrOnTop) {
    struct Case {
        int layout;
        bool wrap, extraButtons, pageWrap;
        TAlign toolbar, pagePanel;
        int pageButtonWidth, pageButtonHeight;
    } cases[] = {
        {0, true, true, false, alLeft, alTop, 80, 26},
        {1, false, false, true, alTop, alLeft, 26, 82},
    };
    for (const auto& c : cases) {
        SkinForm f;
        SkinLayout = c.layout;
        // The toolbar is unaligned first so that 34 holds; in layout 0 PageLeftPanel must take
        // over that width.
        f.p.ToolBar1->Align = alNone;
        f.p.ToolBar1->Width = 34;
        f.side.pageExists = true;
        f.side.activeKind = ViewKind::QuoteBoard;
        MainSkin skin(f.side);
        skin.ApplyLayout(f.p);
        for (TToolButton* b : f.p.wrapList) EXPECT_EQ(b->Wrap, c.wrap) << c.layout;
        EXPECT_EQ(f.p.ToolButton2->Visible, c.extraButtons);
        EXPECT_EQ(f.p.ToolButton3->Visible, c.extraButtons);
        EXPECT_EQ(f.p.ToolBar1->Align, c.toolbar);
        EXPECT_EQ(f.p.PagePanel->Align, c.pagePanel);
        EXPECT_EQ(f.p.PageBar->Align, alClient);
        EXPECT_EQ(f.p.PageBar->ButtonWidth, c.pageButtonWidth);
        EXPECT_EQ(f.p.PageBar->ButtonHeight, c.pageButtonHeight);
        for (TToolButton* b : f.p.pageButtons) EXPECT_EQ(b->Wrap, c.pageWrap);
        if (c.layout == 0) {
            EXPECT_EQ(f.p.PagePanel->Height, 26);
            EXPECT_EQ(f.p.PageLeftPanel->Align, alLeft);
            EXPECT_EQ(f.p.PageLeftPanel->Width, 34);
        } else {
            EXPECT_EQ(f.p.PagePanel->Width, 26);
            EXPECT_EQ(f.p.PageLeftPanel->Align, alNone);
            // Placed at 26 inside a panel that is 26 wide, PageLeftPanel begins where its parent
            // ends and is clipped from sight.
            EXPECT_EQ(f.p.PageLeftPanel->Left, 26);
        }
        EXPECT_EQ(f.side.viewTools, (std::vector<std::pair<bool, int>>{{true, 2}}));
    }
}

using MainSkinToolBar = SkinFolderFixture;

// The skin's colours are set by hand instead of loaded. Equal ToolBarTop and ToolBarBottom make
// the gradient flat, so an undecorated pixel is RGB(40, 40, 40) in whatever row it is sampled.
TEST_F(MainSkinToolBar, HotFramesForTheStateOrTheCursorAndNothingPastTheEdge) {
    SkinForm f;
    SkinLayout = 1;
    MainSkin skin(f.side);
    skin.ApplyLayout(f.p);
    skin.HotBackground = RGB(215, 253, 198);
    skin.CtrlBorder = RGB(0, 120, 0);
    skin.ToolBarTop = skin.ToolBarBottom = RGB(40, 40, 40);
    TToolBar* bar = f.p.ToolBar1;
    bar->Align = alNone;
    bar->ButtonWidth = 28;
    // Three buttons of 28 end at 84 and the bar is 94 wide, so the fourth, from 84 to 112, has
    // just 10 columns showing. That is the one the drawing must leave out.
    bar->SetBounds(0, 50, 28 * 3 + 10, 30);
    bar->OnAdvancedCustomDraw = [&](TToolBar* s, const TRect& r, TCustomDrawStage st, bool& d) {
        skin.ToolBar1AdvancedCustomDraw(s, r, st, d);
    };
    bar->OnAdvancedCustomDrawButton = [&](TToolBar* s, TToolButton* b, TCustomDrawState state, TCustomDrawStage st,
                                          bool& d) { skin.ToolBar1AdvancedCustomDrawButton(s, b, state, st, d); };
    // Visible in layout 1: ToolButton1 at 0, ToolButton4 at 28, ToolButton5 at 56, ToolButton14 at 84 (past the edge).
    f.p.wrapList[3]->Style = tbsCheck;
    // Down gives this button its frame without the cursor. wrapList[5] is checked too, so that
    // only its place past the edge can keep it from being drawn.
    f.p.wrapList[3]->Down = true;
    f.p.wrapList[5]->Style = tbsCheck;
    f.p.wrapList[5]->Down = true;
    f.form->Show();
    HWND h = bar->Handle;
    POINT inFirst{5, 12};
    ClientToScreen(h, &inFirst);
    SetCursorPos(inFirst.x, inFirst.y);  // over the first button, which was never reported hot
    // Asks for a repaint after the cursor has moved: since no hot state came with the move, the
    // drawing has to look up the cursor position itself.
    InvalidateRect(h, nullptr, FALSE);
    vxtest::WindowImage g;
    // Painting happens while messages are pumped, so the window is grabbed again and again until
    // the first button shows HotBackground. The checks after it use that last image.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        g = vxtest::GrabWindow(h);
        return g.Valid() && g.At(14, 12) == RGB(215, 253, 198);
    })) << "framed under the cursor";
    EXPECT_EQ(g.At(28 + 14, 12), RGB(215, 253, 198)) << "checked";
    EXPECT_EQ(g.At(28 + 10, 2), RGB(0, 120, 0)) << "its CtrlBorder frame";
    EXPECT_EQ(g.At(56 + 14, 12), RGB(40, 40, 40)) << "neither hot nor under the cursor: the toolbar gradient";
    EXPECT_EQ(g.At(84 + 5, 12), RGB(40, 40, 40)) << "a checked button sticking out past the edge is not drawn";
}

// Three rows put the middle one halfway: red (200 + 0) / 2 = 100, and likewise green and blue. A
// single row has no distance to divide by and takes the top colour.
TEST_F(MainSkinToolBar, BackgroundRowsFromTopToBottomColourAndOneRowTakesTheTop) {
    vxtest::RecordingSkinSide side;
    MainSkin skin(side);
    skin.ToolBarTop = RGB(200, 100, 0);
    skin.ToolBarBottom = RGB(0, 100, 200);
    struct Case {
        int rows;
        std::vector<COLORREF> colours;  // row by row
    } cases[] = {
        {1, {RGB(200, 100, 0)}},
        {2, {RGB(200, 100, 0), RGB(0, 100, 200)}},
        {3, {RGB(200, 100, 0), RGB(100, 100, 100), RGB(0, 100, 200)}},
    };
    for (const Case& c : cases) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(dc, 8, 6);
        HGDIOBJ old = SelectObject(dc, b);
        skin.PaintToolBarBackground(dc, RECT{2, 1, 6, 1 + c.rows});
        for (int y = 0; y < c.rows; ++y) {
            EXPECT_EQ(GetPixel(dc, 2, 1 + y), c.colours[y]) << c.rows << " rows, row " << y;
            EXPECT_EQ(GetPixel(dc, 5, 1 + y), c.colours[y]) << c.rows << " rows, row " << y;
        }
        EXPECT_NE(GetPixel(dc, 6, 1), c.colours[0]) << "nothing right of the rectangle";
        SelectObject(dc, old);
        DeleteObject(b);
        DeleteDC(dc);
    }
}

using ShippedSkins = SkinFolderFixture;

namespace {

// Brightness from 0 to 255, in whole numbers; the weights add up to 1000. Pure red gives 255 * 299
// / 1000 = 76, pure green 149 and white 255.
int Luma(COLORREF c) {
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

COLORREF PixelOf(HBITMAP b, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// Gives 0 by 0 for a null handle or one that is not a bitmap, so a missing image fails a size
// check rather than passing on dimensions nobody filled in.
SIZE SizeOf(HBITMAP b) {
    BITMAP bm{};
    if (!b || !GetObjectA(b, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

}  // namespace

// The skins the build draws: each loads whole, with every key of skin.ini, bars of the sizes the layouts expect,
// window buttons whose faces lie in the rows that answer clicks, a full toolbar strip and readable texts.
TEST_F(ShippedSkins, EachLoadsWholeSizedForItsLayoutAndReadable) {
    // A 0 under toolBarWidth or toolBarHeight means that side is not checked: the layout 1 rows
    // compare only the height, the layout 0 row only the width.
    struct Case {
        int layout, number, barHeight, toolBarWidth, toolBarHeight;
    } cases[] = {{1, 1, 42, 0, 26}, {1, 0, 42, 0, 26}, {0, 0, 36, 32, 0}};
    const std::vector<std::pair<const char*, std::vector<const char*>>> keys = {
        {"GENERAL", {"NAME"}},
        {"UI",
         {"MenuBarMargin", "ToolBarWidth", "ToolBarHeight", "ToolBarButtonWidth", "ToolBarButtonHeight",
          "ToolBarImageWidth", "ToolBarImageHeight", "PageBarWidth", "PageBarHeight", "StatusBarHeight"}},
        {"Color", {"MenuText",         "HighLightText",       "CtrlBorder",
                   "HotBackground",    "CaptionText",         "TabSet",
                   "TabSetLight",      "TabSetCaption",       "TabSetCol",
                   "TabSetHot",        "TabSetHotLight",      "TabSetHotCaption",
                   "MenuDark",         "MenuLight",           "ActiveSubWndBorder",
                   "SubWndBorder",     "SubWndBorderInner",   "ToolBarTop",
                   "ToolBarBottom",    "ToolBarMask",         "PageBarTop",
                   "PageBarBottom",    "PageBarSelectedTop",  "PageBarSelectedBottom",
                   "PageBarNormalTop", "PageBarNormalBottom", "PageBarText",
                   "PageBarHotText",   "StatusCol",           "StatusText",
                   "StatusTextRed",    "StatusTextGreen",     "StatusTextYellow",
                   "Splitter",         "WindowBorderOuter",   "WindowBorderMiddle",
                   "WindowBorderInner"}},
        {"Font", {"Name", "Size"}},
        {"CaptionFont", {"Name", "Size", "Style"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + "\\" + std::to_string(c.number));
        fs::path folder = Skin(c.layout, c.number, "");
        fs::copy(fs::path(VX_GENERATED_SKINS) / std::to_string(c.layout) / std::to_string(c.number), folder,
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        SkinForm f;
        SkinLayout = c.layout;
        SkinNumber = c.number;
        std::string ini = SkinIniPath();
        for (const auto& [section, names] : keys)
            for (const char* key : names) {
                char value[32];
                // The fallback "?" tells a missing key from one that is present but empty, which
                // comes back as an empty string. Both are refused.
                GetPrivateProfileStringA(section, key, "?", value, sizeof value, ini.c_str());
                EXPECT_STRNE(value, "?") << "[" << section << "] " << key;
                EXPECT_STRNE(value, "") << "[" << section << "] " << key;
            }
        // Started at 30 so that the 22 checked after loading can only come from the load, not from
        // SkinForm.
        f.p.StatusBar->Height = 30;
        MainSkin skin(f.side);
        f.p.StatusBar->OnResize = [&](TObject*) { skin.StatusBarResize(f.p); };
        f.form->Show();
        skin.ApplyLayout(f.p);  // as the frame's constructor does, before the skin
        skin.LoadSkin(f.p);

        EXPECT_EQ(f.p.Panel9->Height, c.barHeight);
        for (HBITMAP b : {f.bar.leftImage, f.bar.rightImage, f.bar.minImage, f.bar.maxImage, f.bar.restoreImage,
                          f.bar.closeImage, skin.toolBarImages})
            ASSERT_NE(b, nullptr);
        SIZE right = SizeOf(f.bar.rightImage);
        EXPECT_EQ(right.cy, c.barHeight);
        int buttons = 0;
        for (HBITMAP b : {f.bar.minImage, f.bar.maxImage, f.bar.closeImage}) buttons += SizeOf(b).cx;
        EXPECT_GE(right.cx - 2 - buttons, 156) << "both command zones left of the window buttons";
        for (HBITMAP b : {f.bar.minImage, f.bar.maxImage, f.bar.restoreImage, f.bar.closeImage}) {
            SIZE s = SizeOf(b);
            EXPECT_EQ(s.cy, c.barHeight) << "drawn at the top, where the buttons answer";
            // From row 17 down a face may only repeat the background: its pixels are compared with
            // the last column of the right image in the same row, so nothing drawn there looks
            // clickable.
            for (int y = 17; y < s.cy; ++y)
                for (int x = 0; x < s.cx; ++x)
                    ASSERT_EQ(PixelOf(b, x, y), PixelOf(f.bar.rightImage, right.cx - 1, y))
                        << "a button face below row 16 would not answer a click (" << x << ", " << y << ")";
        }
        EXPECT_EQ(f.p.ToolBar1->ButtonWidth, 28);
        EXPECT_EQ(f.p.ToolBar1->ButtonHeight, 22);
        if (c.toolBarWidth) {
            EXPECT_EQ(f.p.ToolBar1->Width, c.toolBarWidth);
        }
        if (c.toolBarHeight) {
            EXPECT_EQ(f.p.ToolBar1->Height, c.toolBarHeight);
        }
        EXPECT_EQ(f.p.StatusBar->Height, 22);
        ASSERT_NE(skin.StatusBackground(), nullptr);
        EXPECT_EQ(SizeOf(skin.StatusBackground()).cx, f.p.StatusBar->Width);

        // The toolbar strip: one image for every button of the wrap list and more, each with its transparent
        // surround and something drawn.
        SIZE strip = SizeOf(skin.toolBarImages);
        EXPECT_EQ(strip.cy, skin.toolBarImageHeight);
        EXPECT_EQ(strip.cx % skin.toolBarImageWidth, 0);
        EXPECT_GE(strip.cx / skin.toolBarImageWidth, 15);
        for (int n = 0; n < strip.cx / skin.toolBarImageWidth; ++n) {
            // A pixel goes to exactly one counter: mask if it equals ToolBarMask, ink otherwise.
            // An empty picture fails on ink, one without a transparent surround on mask.
            int mask = 0, ink = 0;
            for (int y = 0; y < strip.cy; ++y)
                for (int x = 0; x < skin.toolBarImageWidth; ++x)
                    (PixelOf(skin.toolBarImages, n * skin.toolBarImageWidth + x, y) == skin.ToolBarMask ? mask : ink)++;
            EXPECT_GT(mask, 0) << "image " << n;
            EXPECT_GT(ink, 20) << "image " << n;
        }

        // Texts that a trader reads stand out from what they are drawn on.
        COLORREF bar = PixelOf(f.bar.leftImage, SizeOf(f.bar.leftImage).cx - 1, c.barHeight / 2);
        // Each pair sets a text colour against the colour it is drawn on, sampled from the loaded
        // picture where the ground is an image. StatusText is measured at row 11, the middle of
        // the 22-row background.
        struct Pair {
            COLORREF text, ground;
            const char* what;
        } pairs[] = {
            {f.bar.menuTextColour, bar, "menu items on the bar"},
            {f.bar.highlightTextColour, bar, "特色功能 on the bar"},
            {f.bar.captionTextColour, bar, "caption on the bar"},
            {f.bar.ctrlBorderColour, f.bar.hotBackgroundColour, "hot item text on its background"},
            {skin.PageBarText, skin.PageBarNormalTop, "page tabs"},
            {skin.StatusText, PixelOf(skin.StatusBackground(), 200, 11), "status text"},
        };
        for (const Pair& p : pairs) EXPECT_GE(std::abs(Luma(p.text) - Luma(p.ground)), 90) << p.what;
        EXPECT_NE(MenuDarkColor, MenuLightColor) << "a gradient stripe";
    }
}
