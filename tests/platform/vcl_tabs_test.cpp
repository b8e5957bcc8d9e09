// Tab controls, page controls and tab sets: tab geometry, changes by click and key that OnChanging may refuse,
// the pages a change shows, hot tracking that repaints only the tabs the pointer crosses, and the tab set's
// margins and change event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/tabs.h"

namespace {

// Drives a tab control, a page control and a tab set with synthetic clicks, keys and pointer
// moves, pumping messages until each expected state appears. Each test builds its own TabForm,
// whose form owns the controls and is deleted at the end. Positions come from the controls' own
// tab rectangles, so font widths do not matter. The hot tracking test also swaps in a window
// procedure, which shares the recorder's globals with it and has to be taken out again before the
// test returns.
struct TabForm {
    TForm* form = new TForm(nullptr);
    TabForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 400, 300);
    }
    // Call this once the control has its parent and tabs. The form is shown first because a hidden
    // window cannot take the focus, and the wait lets the focus arrive before a test sends input.
    void Show(TWinControl* c) {
        form->Show();
        c->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return c->Focused(); }));
    }
    ~TabForm() { delete form; }
};

// The result is a point packed into a rectangle: left holds x, top holds y, and the zeros are
// padding. A tab spanning 60 to 120 across and 0 to 20 down gives left 90, top 10.
TRect Center(const TRect& r) {
    return TRect((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
}

// Null turns recording off; otherwise it points at a vector local to the running test.
std::vector<RECT>* gPaints = nullptr;
WNDPROC gTabOld = nullptr;
// The update rectangle is read before the old procedure runs, because painting validates the
// region and would leave it empty. FALSE keeps the query from erasing the background.
LRESULT CALLBACK RecordPaints(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT && gPaints) {
        RECT r{};
        GetUpdateRect(hwnd, &r, FALSE);
        gPaints->push_back(r);
    }
    return CallWindowProcA(gTabOld, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(Tabs, ClicksAndKeysChangeTheTabUnlessOnChangingRefuses) {
    TabForm f;
    auto* tabs = new TTabControl(f.form);
    tabs->SetBounds(0, 0, 380, 200);
    tabs->Parent = f.form;
    for (const char* t : {"交易", "委托", "成交", "持仓"}) tabs->Tabs->Add(t);
    EXPECT_EQ(tabs->TabIndex, 0);  // the first tab added is selected
    std::vector<std::string> events;
    bool refuse = false;
    tabs->OnChanging = [&](TObject*, bool& allow) {
        // TabIndex still holds the old tab here, so a move from 0 to 1 logs "changing 0" and then
        // "change 1".
        events.push_back("changing " + std::to_string(tabs->TabIndex));
        allow = !refuse;
    };
    tabs->OnChange = [&](TObject*) { events.push_back("change " + std::to_string(tabs->TabIndex)); };
    f.Show(tabs);
    TRect r0 = tabs->TabRect(0), r1 = tabs->TabRect(1);
    EXPECT_EQ(r0.right, r1.left);
    EXPECT_GT(r1.Width(), 0);
    EXPECT_EQ(tabs->IndexOfTabAt(Center(r1).left, Center(r1).top), 1);
    EXPECT_GE(tabs->DisplayRect->top, r0.bottom);
    vxtest::Click(tabs->Handle, Center(r1).left, Center(r1).top);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tabs->TabIndex == 1; }));
    refuse = true;
    TRect r2 = tabs->TabRect(2);
    vxtest::Click(tabs->Handle, Center(r2).left, Center(r2).top);
    vxtest::PressKey(tabs->Handle, VK_RIGHT);
    // A refused move leaves TabIndex as it was, so the wait counts events instead: two from the
    // first click, plus one "changing 1" each for the refused click and key.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return events.size() >= 4; }));
    EXPECT_EQ(tabs->TabIndex, 1);
    refuse = false;
    vxtest::PressKey(tabs->Handle, VK_LEFT);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tabs->TabIndex == 0; }));
    tabs->TabIndex = 3;  // set by the program: no events
    // The third "changing 1" belongs to the allowed left key, which then logs "change 0". The
    // assignment of 3 adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0", "change 1", "changing 1", "changing 1", "changing 1",
                                                "change 0"}));
}

TEST(Tabs, HotTrackRepaintsOnlyTheTabsThePointerCrosses) {
    TabForm f;
    auto* tabs = new TTabControl(f.form);
    tabs->SetBounds(0, 0, 380, 200);
    tabs->Parent = f.form;
    tabs->HotTrack = true;
    for (const char* t : {"交易", "委托", "成交"}) tabs->Tabs->Add(t);
    f.Show(tabs);
    // Shown and painted before the paints are recorded.
    vxtest::Drain(tabs->Handle);
    ASSERT_TRUE(vxtest::GrabWindow(tabs->Handle).Valid());
    std::vector<RECT> paints;
    gPaints = &paints;
    // The call returns the procedure it replaces, and RecordPaints needs that to pass every
    // message on.
    gTabOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(tabs->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordPaints)));
    TRect r2 = tabs->TabRect(2);
    vxtest::MouseMove(tabs->Handle, Center(r2).left, Center(r2).top);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !paints.empty(); }));
    EXPECT_LE(paints.back().left, r2.left);
    EXPECT_GE(paints.back().right, r2.right);
    EXPECT_LT(paints.back().bottom, tabs->Height / 2);  // the tab, not the whole control
    auto img = vxtest::GrabWindow(tabs->Handle);
    bool hotText = false;
    // Where the glyphs fall depends on the font, so the whole tab is scanned and one pixel in the
    // hot colour is enough.
    for (int x = r2.left; x < r2.right; ++x)
        for (int y = r2.top; y < r2.bottom; ++y) hotText |= img.At(x, y) == GetSysColor(COLOR_HOTLIGHT);
    EXPECT_TRUE(hotText);
    // Counted after the grab, so that only a later paint can end the wait below.
    size_t before = paints.size();
    vxtest::MouseMove(tabs->Handle, 200, 150);  // off the tabs: the hot tab paints again
    ASSERT_TRUE(vxtest::PumpUntil([&] { return paints.size() > before; }));
    // The vector is destroyed before the form, so the recorder must be gone by then, or a paint
    // during teardown would write to a dead vector.
    SetWindowLongPtrA(tabs->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gTabOld));
    gPaints = nullptr;
}

TEST(Tabs, APageControlShowsTheActiveSheetInItsDisplayArea) {
    TabForm f;
    auto* pages = new TPageControl(f.form);
    pages->SetBounds(0, 0, 380, 200);
    pages->Parent = f.form;
    TTabSheet* sheets[3];
    const char* names[3] = {"行情", "交易", "资讯"};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(pages);
        sheets[i]->Caption = names[i];
        sheets[i]->PageControl = pages;
    }
    int changes = 0;
    pages->OnChange = [&](TObject*) { ++changes; };
    f.Show(pages);
    EXPECT_EQ(pages->PageCount, 3);
    EXPECT_EQ(pages->ActivePage, sheets[0]);
    EXPECT_EQ(sheets[0]->BoundsRect->top, pages->DisplayRect->top);
    TRect r = pages->TabRect(2);
    vxtest::Click(pages->Handle, Center(r).left, Center(r).top);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return pages->ActivePage == sheets[2]; }));
    EXPECT_TRUE(sheets[2]->Visible);
    EXPECT_FALSE(sheets[0]->Visible);
    EXPECT_EQ(changes, 1);
    // Tab and page numbers part here: the third sheet is still the third page but now has tab 1,
    // and it stays active.
    sheets[1]->TabVisible = false;  // its tab goes; the others close up
    EXPECT_EQ(pages->Tabs->Count, 2);
    EXPECT_EQ(sheets[2]->TabIndex, 1);
    EXPECT_EQ(pages->TabIndex, 1);
    pages->ActivePageIndex = 0;
    EXPECT_TRUE(sheets[0]->Visible);
    // Still the one change from the click: neither hiding a sheet nor setting ActivePageIndex
    // raises OnChange.
    EXPECT_EQ(changes, 1);
}

TEST(Tabs, ATabSetStartsAtItsMarginAndAsksOnChangeFirst) {
    TabForm f;
    auto* set = new TTabSet(f.form);
    set->SetBounds(0, 250, 380, 21);
    set->Parent = f.form;
    set->StartMargin = 20;
    for (const char* t : {"自选", "期货", "股票"}) set->Tabs->Add(t);
    std::vector<int> asked;
    // Here OnChange itself asks for permission, and it receives the index of the new tab rather
    // than leaving the old one to be read.
    set->OnChange = [&](TObject*, int newTab, bool& allow) {
        asked.push_back(newTab);
        allow = newTab != 2;
    };
    f.form->Show();
    EXPECT_EQ(set->ItemRect(0).left, 20);
    EXPECT_EQ(set->ItemRect(1).left, set->ItemRect(0).right);
    TRect r1 = set->ItemRect(1), r2 = set->ItemRect(2);
    vxtest::Click(set->Handle, Center(r1).left, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return set->TabIndex == 1; }));
    vxtest::Click(set->Handle, Center(r2).left, 10);
    // Tab 2 is refused, so the number of questions is the only thing that shows the click was
    // handled.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(set->TabIndex, 1);
    set->TabIndex = 0;
    // Unlike the tab control, the tab set also asks when the program assigns TabIndex, hence the
    // final 0.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(set->TabIndex, 0);
}
