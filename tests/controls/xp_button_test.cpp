// TXPButton: the drawn faces pixel by pixel, tinting, small sizes, and the faces a user sees while hovering,
// pressing, dragging out and back, focusing, disabling and skinning the button.
#include "controls/xp_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

constexpr int W = 75, H = 22;
constexpr COLORREF P = RGB(0xEC, 0xE9, 0xD8);  // the parent's background
// The shadow and light colours are fixed offsets from the parent's background, not constants: here
// S is (224, 219, 201) and L is (250, 249, 245). With another parent colour they move along, as
// the brush test below checks.
constexpr COLORREF S = RGB(0xEC - 12, 0xE9 - 14, 0xD8 - 15);
constexpr COLORREF L = RGB(0xEC + 14, 0xE9 + 16, 0xD8 + 29);

struct FacePixel {
    XPButtonFace face;
    int x, y;
    COLORREF colour;
};

// Each probe draws on a surface of its own filled with P, so no face leaves pixels for the next,
// and a pixel the face does not touch still reads P. The disabled rows rely on that. Without a
// tint the table colours are expected as they are.
void ExpectFaces(const std::vector<FacePixel>& cases, std::optional<COLORREF> tint) {
    for (const auto& c : cases) {
        MemorySurface m(W, H, P);
        DrawXPButtonChrome(m.dc, c.face, W, H, tint, nullptr);
        EXPECT_EQ(m.At(c.x, c.y), c.colour)
            << "face " << static_cast<int>(c.face) << " at (" << c.x << ", " << c.y << ")" << std::hex;
    }
}

// A solid image list of w x h images, one colour each.
TImageList* SolidImages(TComponent* owner, int w, int h, std::vector<COLORREF> colours) {
    // An image's index is its colour's position in the vector, and the tests assign the button's
    // image properties by that order. The list belongs to the given owner.
    auto* list = new TImageList(owner);
    list->Width = w;
    list->Height = h;
    for (COLORREF c : colours) {
        TBitmap b;
        b.SetSize(w, h);
        RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(b.CanvasDc(), &r, brush);
        // A brush is a GDI object that stays allocated until it is deleted, so each one is
        // released as soon as its fill is done.
        DeleteObject(brush);
        list->Add(&b, nullptr);
    }
    return list;
}

}  // namespace

TEST(XPButtonFaces, DrawnFacesFollowTheTables) {
    using F = XPButtonFace;
    // Plain hex values are in COLORREF order, so 0x743C00 is red 0, green 0x3C, blue 0x74.
    // Gradients run from row 3 to row H - 4 = 18, which is 15 steps. The default face's ring at
    // row 10 is 7 steps down: 188 - 51 * 7 / 15 = 165, 212 - 18 = 194 and 246 - 8 = 238.
    ExpectFaces(
        {
            // shadow, light and the blue border, shared by the four live faces
            {F::Normal, 1, 1, S},
            {F::Normal, 5, 0, S},
            {F::Normal, 0, 5, S},
            {F::Normal, W - 2, H - 2, L},
            {F::Normal, 5, H - 1, L},
            {F::Normal, 3, 1, 0x743C00},
            {F::Normal, W - 4, 1, 0x743C00},
            {F::Default, 1, 10, 0x743C00},
            {F::Hot, W - 2, 10, 0x743C00},
            {F::Pressed, 10, H - 2, 0x743C00},
            {F::Pressed, 1, 1, S},
            // each face's corner
            {F::Normal, 2, 2, 0xA27D55},
            {F::Default, 2, 2, 0x854D27},
            {F::Hot, 2, 2, 0xA19E8D},
            {F::Pressed, 2, 2, 0x8E6D46},
            {F::Normal, W - 3, 1, 0x9F8766},
            {F::Hot, W - 3, H - 3, 0x6F8483},
            {F::Pressed, 2, H - 3, 0x98754D},
            {F::Normal, 3, 2, 0xDDCFC0},
            {F::Pressed, W - 4, H - 3, 0xDAD3CA},
            // lines and gradients
            {F::Normal, 10, 2, RGB(255, 255, 255)},
            {F::Normal, 10, H - 6, RGB(240, 240, 234)},
            {F::Normal, 10, H - 3, 0xC5D0D6},
            {F::Normal, W - 4, 3, RGB(254, 254, 253)},
            {F::Normal, W - 3, 4, RGB(246, 244, 242)},
            {F::Default, 10, 2, 0xFFE7CE},
            {F::Default, 2, 3, RGB(188, 212, 246)},
            {F::Default, 10, 3, RGB(188, 212, 246)},
            {F::Default, 3, 10, RGB(188 - 51 * 7 / 15, 212 - 39 * 7 / 15, 246 - 18 * 7 / 15)},
            {F::Default, 10, 4, RGB(252, 252, 251)},
            {F::Hot, 10, 2, 0xCFF0FF},
            {F::Hot, 10, H - 3, 0x0097E5},
            {F::Hot, 10, 3, RGB(253, 216, 137)},
            {F::Hot, 10, H - 4, RGB(248, 178, 48)},
            {F::Pressed, 10, 2, 0xC1CCD1},
            {F::Pressed, 10, 4, RGB(229, 228, 221)},
            {F::Pressed, 2, 4, RGB(218, 216, 207)},
            // disabled: a flat fill in a grey border, no shadow or light
            {F::Disabled, 10, 10, 0xEAF4F5},
            {F::Disabled, 3, 1, 0xBAC7C9},
            {F::Disabled, 1, 10, 0xBAC7C9},
            {F::Disabled, 2, 2, 0xCAD6D8},
            {F::Disabled, 1, 2, 0xC7D5D8},
            {F::Disabled, 3, 2, 0xDEE9EA},
            {F::Disabled, W - 3, H - 3, 0xCAD6D8},
            {F::Disabled, 1, 1, P},
            {F::Disabled, W - 1, H - 1, P},
            {F::Disabled, W - 1, 5, P},
            {F::Disabled, 0, 5, P},
        },
        std::nullopt);
}

TEST(XPButtonFaces, TintWhitensTheMarkedColoursAndKeepsBorderRingAndUnmarkedCorners) {
    using F = XPButtonFace;
    // White is the tint itself, so pixels that take it read white and the others keep their table
    // value. On the normal face (3, 2) changes from 0xDDCFC0 to white, while the corner (2, 2)
    // stays 0xA27D55. The hot ring and the disabled fill keep their colours.
    constexpr COLORREF white = RGB(255, 255, 255);
    ExpectFaces(
        {
            {F::Normal, 10, 5, white},
            {F::Normal, 10, H - 3, white},
            {F::Normal, 3, 2, white},
            {F::Normal, W - 3, 4, white},
            {F::Normal, 2, 2, 0xA27D55},
            {F::Normal, 3, 1, 0x743C00},
            {F::Normal, 1, 1, S},
            {F::Default, 2, 3, white},
            {F::Default, 10, 6, white},
            {F::Default, 2, 2, 0x854D27},
            {F::Hot, 2, 3, RGB(253, 216, 137)},
            {F::Hot, 10, 2, 0xCFF0FF},
            {F::Hot, 10, 6, white},
            {F::Pressed, 10, 5, white},
            {F::Pressed, 4, 2, white},
            {F::Pressed, 2, 2, 0x8E6D46},
            {F::Disabled, 10, 10, 0xEAF4F5},
        },
        white);
}

TEST(XPButtonFaces, FaceColourEqualToTheButtonFaceStillTints) {
    // The white parent differs from the usual button face colour, so a pixel in that colour comes
    // from the tint and not from the background showing through.
    ShownForm f(clWhite);
    auto* plain = f.Add<TXPButton>(10, 10, W, H);
    auto* tinted = f.Add<TXPButton>(10, 40, W, H);
    // ColorToRGB turns the symbolic system colour into a plain RGB value. The button must treat
    // that as a chosen colour, although it looks the same as the system one.
    tinted->FaceColor = static_cast<TColor>(ColorToRGB(clBtnFace));
    f.Show();
    MemorySurface a(W, H), b(W, H);
    plain->OnPaint(a.dc);
    tinted->OnPaint(b.dc);
    // This pixel is one that takes the tint, so it separates the two buttons. The corner at (2, 2)
    // is not, and keeps its table colour even on the tinted one.
    EXPECT_EQ(a.At(3, 2), 0xDDCFC0u);
    EXPECT_EQ(b.At(3, 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(b.At(2, 2), 0xA27D55u);
}

TEST(XPButtonFaces, SmallButtonsDrawWithoutFaultAndWithoutCaptionAtEightPixelsOrLess) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    int captions = 0;
    // The handler only counts. It is called when the button gets as far as its caption, which
    // makes the size limit visible without reading pixels.
    button->OnDrawCaption = [&](TObject*, HDC, RECT*) { ++captions; };
    f.Show();
    struct Case {
        int w, h;
        bool caption;
    };
    // Both sides must exceed 8 pixels: 8 x 30 and 30 x 8 get no caption, 9 x 9 does. The sizes 0
    // and 1 are there for the border and gradient arithmetic, which has almost no room left.
    for (auto c : std::vector<Case>{{0, 0, false},
                                    {1, 1, false},
                                    {8, 30, false},
                                    {30, 8, false},
                                    {9, 9, true},
                                    {10, 10, true},
                                    {11, 11, true},
                                    {75, 22, true}}) {
        button->SetBounds(10, 10, c.w, c.h);
        for (bool enabled : {true, false}) {
            button->Enabled = enabled;
            for (bool isDefault : {false, true}) {
                button->Default = isDefault;
                // The counter is cleared after the setters and just before the paint, so that a
                // caption drawn because of a setter on the shown window is not counted.
                captions = 0;
                MemorySurface m(80, 40);
                button->OnPaint(m.dc);
                EXPECT_EQ(captions > 0, c.caption) << c.w << "x" << c.h;
            }
        }
    }
}

TEST(XPButtonFaces, TakesTheParentsBackgroundThroughItsColourBrush) {
    // In COLORREF order this is red 0x99, green 0x66, blue 0x33. The outermost corner shows it
    // unchanged, and the shadow at (1, 1) is 153 - 12 = 141, 102 - 14 = 88, 51 - 15 = 36.
    constexpr TColor colour = 0x336699;
    ShownForm f(colour);
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    f.Show();
    EXPECT_EQ(WaitForPixel(button->Handle, 0, 0, 0x336699), 0x336699u);
    EXPECT_EQ(WaitForPixel(button->Handle, 1, 1, RGB(0x99 - 12, 0x66 - 14, 0x33 - 15)),
              RGB(0x99 - 12, 0x66 - 14, 0x33 - 15));
}

TEST(XPButtonInput, HoverPressDragOutAndBackAndReleaseOutside) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    f.Show();
    HWND h = button->Handle;
    // The corner (2, 2) has a different colour on every drawn face, so this one pixel tells which
    // face is showing through the whole sequence.
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0xA27D55), 0xA27D55u);

    vxtest::MouseMove(h, 10, 10);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0xA19E8D), 0xA19E8Du) << "hot";
    vxtest::MouseDown(h, 10, 10);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0x8E6D46), 0x8E6D46u) << "pressed";
    // The x of 95 lies past the right edge at 75, and MK_LBUTTON says that the mouse button is
    // still held. The press is suspended, not ended: moving back in must show the pressed face
    // again.
    vxtest::MouseMove(h, W + 20, 10, MK_LBUTTON);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0xA19E8D), 0xA19E8Du) << "dragged out: not pressed";
    EXPECT_EQ(button->PressedFlag(), 0);
    vxtest::MouseMove(h, 10, 10, MK_LBUTTON);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0x8E6D46), 0x8E6D46u) << "back in: pressed again";
    vxtest::MouseMove(h, W + 20, 10, MK_LBUTTON);
    vxtest::MouseUp(h, W + 20, 10);
    // A window that holds the capture gets the mouse input wherever the pointer is. The capture
    // has to be gone before the move over the form can count as leaving the button.
    EXPECT_TRUE(vxtest::PumpUntil([] { return GetCapture() == nullptr; }));
    vxtest::MouseMove(f.form->Handle, 300, 200);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0xA27D55), 0xA27D55u) << "normal after the leave notice";
    EXPECT_EQ(button->HoverFlag(), 0);
    // The only release happened outside, so the press is cancelled and no click may be counted.
    EXPECT_EQ(clicks, 0);
}

TEST(XPButtonInput, ADoubleClickIsASecondPress) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    int clicks = 0, downs = 0, doubles = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    button->OnDblClick = [&](TObject*) { ++doubles; };
    f.Show();
    // Windows reports the second press of a double click as a message of its own. The button must
    // turn it into an ordinary press, giving two downs and two clicks and no double-click event.
    vxtest::DoubleClick(button->Handle, 10, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return clicks == 2; }));
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(doubles, 0);
}

TEST(XPButtonInput, SetStyleNeverLeavesOwnerDraw) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    f.Show();
    HWND h = button->Handle;
    // The low five bits of the style hold the button type.
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & 0x1F, BS_OWNERDRAW);
    // Windows dialogs send BM_SETSTYLE to move the default button mark. If the type changed with
    // it, Windows would draw its standard face in place of the button's own.
    for (WPARAM style : {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_CHECKBOX}) {
        SendMessageA(h, BM_SETSTYLE, style, TRUE);
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & 0x1F, BS_OWNERDRAW) << style;
    }
    button->Default = true;
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0x854D27), 0x854D27u) << "still its own default face";
}

TEST(XPButtonFocus, OneEnterAndOneExitPerFocusChange) {
    ShownForm f;
    auto* first = f.Add<TXPButton>(10, 10, W, H);
    auto* second = f.Add<TXPButton>(10, 40, W, H);
    std::vector<std::string> events;
    first->OnEnter = [&](TObject*) { events.push_back("enter"); };
    first->OnExit = [&](TObject*) { events.push_back("exit"); };
    f.Show();
    // Two rounds show that the events come again on later focus changes and do not pile up.
    for (int round = 0; round < 2; ++round) {
        first->SetFocus();
        vxtest::PumpUntil([&] { return first->Focused(); });
        // UpdateWindow carries out a pending paint at once. An enter or exit event raised from
        // painting would thus land in the list and break the expected sequence.
        UpdateWindow(first->Handle);
        second->SetFocus();
        vxtest::PumpUntil([&] { return second->Focused(); });
        UpdateWindow(first->Handle);
    }
    vxtest::Drain(first->Handle);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
}

TEST(XPButtonImages, SkinnedFacesFocusShowsHoverImageAndADestroyedListFallsBack) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    auto* other = f.Add<TXPButton>(10, 40, W, H);
    // The four colours stand for the normal, hover, down and disabled images at indices 0 to 3, so
    // one pixel is enough to see which image is drawn.
    TImageList* list = SolidImages(f.form, W, H, {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 150), RGB(90, 90, 90)});
    button->Images = list;
    button->ImageNormal = 0;
    button->ImageHover = 1;
    button->ImageDown = 2;
    button->ImageDisable = 3;
    f.Show();
    HWND h = button->Handle;
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(200, 0, 0)), RGB(200, 0, 0));

    button->SetFocus();
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(0, 150, 0)), RGB(0, 150, 0)) << "focused: the hover image";
    auto grab = vxtest::GrabWindow(h);
    // Row 3 is where the dotted rectangle of an unskinned button runs. Every pixel there must be
    // the plain image colour, so a single dot fails the test.
    for (int x = 3; x < W - 3; ++x) ASSERT_EQ(grab.At(x, 3), RGB(0, 150, 0)) << "no focus rectangle at x " << x;
    // The focus has to leave, since a focused button shows the hover image and the normal image
    // could not be checked afterwards.
    other->SetFocus();

    button->Enabled = false;
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(90, 90, 90)), RGB(90, 90, 90));
    button->Enabled = true;

    button->ImageNormal = 9;  // beyond the list: nothing drawn over the background
    EXPECT_EQ(WaitForPixel(h, 5, 5, ColorToRGB(clBtnFace)), ColorToRGB(clBtnFace));

    // The list is deleted while the button still refers to it. The button has to drop its pointer
    // and return to the drawn face, even though its image indices stay set.
    delete list;
    EXPECT_EQ(button->GetImages(), nullptr);
    EXPECT_EQ(WaitForPixel(h, 2, 2, 0xA27D55), 0xA27D55u) << "the drawn normal face";
}

TEST(XPButtonFocus, AnUnskinnedFocusedButtonShowsItsFaceWithADottedRectangle) {
    ShownForm f(clWhite);
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    f.Show();
    HWND h = button->Handle;
    ASSERT_EQ(WaitForPixel(h, 2, 2, 0xA27D55), 0xA27D55u);
    // The baseline is taken only after the normal face is known to be on screen and before the
    // focus is set. Grabbed earlier or later, the comparison would not isolate the dots.
    auto before = vxtest::GrabWindow(h);
    button->SetFocus();
    // A dotted line leaves gaps, so one changed pixel along row 3 is enough, whereas row 1 must
    // match the baseline completely.
    auto dotted = [&](const vxtest::WindowImage& g) {
        int changed = 0;
        for (int x = 3; x < W - 3; ++x) changed += g.At(x, 3) != before.At(x, 3);
        for (int x = 0; x < W; ++x)
            if (g.At(x, 1) != before.At(x, 1)) return false;
        return changed > 0;
    };
    // The focus is drawn some time after SetFocus, so a new image is grabbed on each try until the
    // dots appear.
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(h);
        return g.Valid() && dotted(g);
    })) << "dots along the rectangle 3 pixels inside, the border untouched";
    // The corner keeps the normal face's colour: without images, focus adds the rectangle but does
    // not switch to the hot face.
    EXPECT_EQ(vxtest::GrabWindow(h).At(2, 2), 0xA27D55u);
}

TEST(XPButtonFocus, DisabledButtonShowsTheGreyFace) {
    ShownForm f;
    auto* button = f.Add<TXPButton>(10, 10, W, H);
    f.Show();
    // The button is disabled after it is shown, so the grey face must replace one already drawn.
    // One probe reads its corner, the other its top border.
    button->Enabled = false;
    EXPECT_EQ(WaitForPixel(button->Handle, 2, 2, 0xCAD6D8), 0xCAD6D8u);
    EXPECT_EQ(WaitForPixel(button->Handle, 10, 1, 0xBAC7C9), 0xBAC7C9u);
}
