// The flat controls keep their one-pixel 0xB99D7F frame however they are resized, disabled or scrolled.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/xp_check_list_box.h"
#include "controls/xp_list_box.h"
#include "controls/xp_memo.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tree_view.h"
#include "pack_fixtures.h"

using packtest::ShownForm;

namespace {

// A COLORREF keeps red in its low byte, so this is red 0x7F, green 0x9D and blue 0xB9.
constexpr COLORREF kFrame = 0xB99D7F;

// Checks all four edges of a grabbed picture of the window. A grab that is not valid counts as
// unframed, so a caller that polls simply tries again.
bool FramedAllRound(HWND hwnd) {
    auto g = vxtest::GrabWindow(hwnd);
    if (!g.Valid()) return false;
    for (int x = 0; x < g.width; ++x)
        if (g.At(x, 0) != kFrame || g.At(x, g.height - 1) != kFrame) return false;
    for (int y = 0; y < g.height; ++y)
        if (g.At(0, y) != kFrame || g.At(g.width - 1, y) != kFrame) return false;
    // One pixel only: the ring inside is the control's own.
    return g.At(1, g.height / 2) != kFrame;
}

// One control under test. Both functions work through TWinControl so that a single loop can drive
// different classes; a scroll that needs the real class casts back to what make created.
struct FlatCase {
    const char* name;
    std::function<TWinControl*(ShownForm&)> make;
    std::function<void(TWinControl*)> scroll;
};

// Forty rows are far more than 80 pixels can show, so setting TopIndex to 10 really moves the
// content.
template <class T>
T* Filled(ShownForm& f) {
    auto* c = f.Add<T>(20, 20, 120, 80);
    for (int i = 0; i < 40; ++i) c->Items->Add(AnsiString("行 ") + AnsiString(i));
    return c;
}

}  // namespace

TEST(FlatFrame, KeptAfterResizeDisableAndScroll) {
    std::vector<FlatCase> cases{
        {"TXPListBox", [](ShownForm& f) { return Filled<TXPListBox>(f); },
         [](TWinControl* c) { static_cast<TXPListBox*>(c)->TopIndex = 10; }},
        {"TXPCheckListBox", [](ShownForm& f) { return Filled<TXPCheckListBox>(f); },
         [](TWinControl* c) { static_cast<TXPCheckListBox*>(c)->TopIndex = 10; }},
        {"TXPMemo",
         [](ShownForm& f) {
             auto* m = f.Add<TXPMemo>(20, 20, 120, 80);
             for (int i = 0; i < 40; ++i) m->Lines->Add(AnsiString("第") + AnsiString(i) + "行");
             return m;
         },
         [](TWinControl* c) { SendMessageA(c->Handle, WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"TXPRichEdit",
         [](ShownForm& f) {
             auto* r = f.Add<TXPRichEdit>(20, 20, 120, 80);
             for (int i = 0; i < 40; ++i) r->Lines->Add(AnsiString("公式") + AnsiString(i));
             return r;
         },
         [](TWinControl* c) { SendMessageA(c->Handle, WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"TXPTreeView",
         [](ShownForm& f) {
             auto* t = f.Add<TXPTreeView>(20, 20, 120, 80);
             TTreeNode* root = t->Items->Add(nullptr, "交易");
             for (int i = 0; i < 30; ++i) t->Items->AddChild(root, AnsiString("账户") + AnsiString(i));
             // A collapsed root would be a single row with nothing to scroll; expanded, its thirty
             // children overflow the control.
             root->Expand(false);
             return t;
         },
         [](TWinControl* c) { SendMessageA(c->Handle, WM_VSCROLL, SB_PAGEDOWN, 0); }},
    };
    // Every control goes through the same states in the same order on a form of its own, so one
    // case cannot disturb the next.
    for (auto& c : cases) {
        ShownForm f;
        TWinControl* control = c.make(f);
        f.Show();
        HWND h = control->Handle;
        // Painting happens as messages are handled, so the frame is polled for while pumping
        // instead of being grabbed once.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return FramedAllRound(h); })) << c.name << " shown";
        control->SetBounds(20, 20, 160, 110);
        // Waiting for the width of 160 as well keeps a picture of the old 120-pixel control, whose
        // frame was already right, from passing.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return FramedAllRound(h) && vxtest::GrabWindow(h).width == 160; }))
            << c.name << " resized";
        control->Enabled = false;
        EXPECT_TRUE(vxtest::PumpUntil([&] { return FramedAllRound(h); })) << c.name << " disabled";
        // Enabled again first, so that the scroll check is about the normal look and not the
        // disabled one.
        control->Enabled = true;
        c.scroll(control);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return FramedAllRound(h); })) << c.name << " scrolled";
    }
}

TEST(FlatFrame, ARichEditWithoutBorderKeepsNoFrame) {
    ShownForm f(clWhite);
    auto* edit = f.Add<TXPRichEdit>(20, 20, 120, 80);
    // Set before the form is shown, so the control is without its border from its first paint.
    edit->BorderStyle = bsNone;
    f.Show();
    HWND h = edit->Handle;
    RECT window{}, client{};
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    // GetClientRect puts left and top at 0, which makes right and bottom the client size. If they
    // equal the window's size, no non-client strip is left in which a frame could be drawn.
    EXPECT_EQ(window.right - window.left, client.right) << "no non-client edge";
    EXPECT_EQ(window.bottom - window.top, client.bottom);
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(h);
        return g.Valid() && g.At(0, 0) != kFrame && g.At(g.width - 1, g.height - 1) != kFrame;
    }));
}
