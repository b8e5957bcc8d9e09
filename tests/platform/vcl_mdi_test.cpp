// MDI forms and forms inside forms: the MDI client between the frame's aligned bars, maximised borderless MDI
// children that follow it, and a top-level form turned into a child window that keeps painting and taking input.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/panel.h"

namespace {

// Gives the rectangle of a window, frame included, in the client coordinates of another, so that
// positions do not depend on where the frame stands on the screen.
RECT RectIn(HWND window, HWND outer) {
    RECT r;
    GetWindowRect(window, &r);
    // The null source means screen coordinates. A RECT is laid out as two points, left-top and
    // right-bottom, hence the count of 2.
    MapWindowPoints(nullptr, outer, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A borderless form that fills itself with one colour and holds a button and an edit.
struct PaintedForm {
    // There is no destructor: a form with an owner goes with that owner, and one made with a null
    // owner must be deleted by the test.
    TForm* form;
    TButton* button;
    TEdit* edit;
    int clicks = 0;
    PaintedForm(TComponent* owner, TColor fill) : form(new TForm(owner)) {
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 200, 150);
        form->OnPaint = [this, fill](TObject*) {
            form->Canvas->Brush->Color = fill;
            form->Canvas->FillRect(TRect(0, 0, form->ClientWidth, form->ClientHeight));
        };
        button = new TButton(form);
        button->SetBounds(10, 10, 80, 24);
        button->Parent = form;
        button->OnClick = [this](TObject*) { ++clicks; };
        edit = new TEdit(form);
        edit->SetBounds(10, 50, 120, 24);
        edit->Parent = form;
    }
};

// A borderless 600 x 400 frame with three bars, so its client area equals its bounds and the MDI
// client's edges can be worked out from the bar sizes alone.
struct MdiFrame {
    TForm* frame = new TForm(nullptr);
    TPanel* top = new TPanel(frame);
    TPanel* bottom = new TPanel(frame);
    TPanel* left = new TPanel(frame);
    MdiFrame() {
        frame->BorderStyle = bsNone;
        frame->FormStyle = fsMDIForm;
        frame->SetBounds(40, 40, 600, 400);
        for (auto [panel, align] : {std::pair{top, alTop}, {bottom, alBottom}, {left, alLeft}}) {
            // Alignment keeps one dimension of these bounds: the top bar stays 30 high and the
            // left bar 50 wide, while the other dimension is stretched to the frame.
            panel->SetBounds(0, 0, 50, 30);
            panel->Parent = frame;
            panel->Align = align;
        }
        bottom->Height = 20;
        frame->Show();
    }
    // The frame owns its panels and the forms made by Child, so tests must not delete those forms
    // themselves.
    ~MdiFrame() { delete frame; }
    // Makes a child owned by the frame. It is maximised before it is shown, so a test that wants
    // it at its own bounds has to set wsNormal first.
    PaintedForm Child(TColor fill) {
        PaintedForm c(frame, fill);
        c.form->FormStyle = fsMDIChild;
        c.form->BorderIcons = 0;
        c.form->WindowState = wsMaximized;
        c.form->Show();
        return c;
    }
};

// Answers false for a failed grab or a point outside the image, before At is reached, so it can be
// polled until the painting arrives.
bool GrabShows(HWND window, int x, int y, COLORREF color) {
    auto image = vxtest::GrabWindow(window);
    return image.Valid() && x < image.width && y < image.height && image.At(x, y) == color;
}

}  // namespace

TEST(VclMdi, ClientTakesTheAreaTheBarsLeaveAndMaximisedChildrenFillIt) {
    MdiFrame f;
    HWND client = f.frame->ClientHandle;
    ASSERT_NE(client, nullptr);
    RECT cr = RectIn(client, f.frame->Handle);
    // Left bar 50, top bar 30, bottom 400 - 20 = 380, and nothing on the right, so the full 600.
    EXPECT_EQ(cr.left, 50);
    EXPECT_EQ(cr.top, 30);
    EXPECT_EQ(cr.right, 600);
    EXPECT_EQ(cr.bottom, 380);

    PaintedForm page = f.Child(clRed);
    EXPECT_EQ(GetParent(page.form->Handle), client);
    EXPECT_TRUE(GetWindowLongA(page.form->Handle, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(page.form->WindowState, wsMaximized);
    RECT pr = RectIn(page.form->Handle, client);
    RECT inside;
    GetClientRect(client, &inside);
    EXPECT_EQ(pr.left, 0);
    EXPECT_EQ(pr.top, 0);
    EXPECT_EQ(pr.right, inside.right);
    EXPECT_EQ(pr.bottom, inside.bottom);
    EXPECT_EQ(page.form->ClientWidth, inside.right);  // borderless
    EXPECT_EQ(f.frame->MDIChildCount, 1);
    EXPECT_EQ(f.frame->ActiveMDIChild, page.form);

    // The frame grows and a bar goes away: the client and its maximised child follow.
    f.frame->SetBounds(40, 40, 800, 500);
    // A hidden bar gives its space back: the top goes from 30 to 0, and the bottom is now 500 - 20
    // = 480.
    f.top->Visible = false;
    GetClientRect(client, &inside);
    cr = RectIn(client, f.frame->Handle);
    EXPECT_EQ(cr.top, 0);
    EXPECT_EQ(cr.right, 800);
    EXPECT_EQ(cr.bottom, 480);
    // Checked without pumping messages, so the maximised child must be resized within the calls
    // above.
    EXPECT_EQ(page.form->Width, inside.right);
    EXPECT_EQ(page.form->Height, inside.bottom);
}

TEST(VclMdi, ChildPaintsInTheFrameAndTakesClicksAndKeys) {
    MdiFrame f;
    PaintedForm page = f.Child(clRed);
    // The child's own painting shows through the frame, inside the client below the top bar.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GrabShows(f.frame->Handle, 50 + 150, 30 + 120, 0x0000FF); }));
    // Coordinates are relative to the button's own window, so the click does not depend on where
    // the frame or the child lies.
    vxtest::Click(page.button->Handle, 5, 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return page.clicks == 1; }));
    vxtest::Click(page.edit->Handle, 5, 5);
    // The keys are sent only once the click has moved the focus into the edit.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return page.edit->Focused(); }));
    vxtest::PressKey(page.edit->Handle, 'A', "a");
    vxtest::PressKey(page.edit->Handle, 'B', "b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return page.edit->Text == "ab"; }));
}

TEST(VclMdi, AClickBringsAnMdiChildOverItsSibling) {
    MdiFrame f;
    PaintedForm first = f.Child(clRed);
    PaintedForm second = f.Child(clBlue);
    EXPECT_EQ(f.frame->MDIChildCount, 2);
    // The child shown last is the active one.
    EXPECT_EQ(f.frame->ActiveMDIChild, second.form);
    // Restored, the first child shows beside the second.
    second.form->WindowState = wsNormal;
    // The two children lie apart, 0 to 200 and 300 to 500, so neither covers the point clicked
    // below.
    second.form->SetBounds(300, 0, 200, 150);
    first.form->WindowState = wsNormal;
    first.form->SetBounds(0, 0, 200, 150);
    // This point is on the form's bare surface, clear of the button and the edit: a click on the
    // form itself must activate it.
    vxtest::Click(first.form->Handle, 150, 120);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return f.frame->ActiveMDIChild == first.form; }));
    // The active child comes first in the list, so the sibling has moved to index 1.
    EXPECT_EQ(f.frame->MDIChildren[1], second.form);
}

// A form made a child of another (its style WS_CHILD, its parent the other form's window), in either order.
TEST(VclChildForm, FormMadeAChildWindowKeepsPaintingAndInput) {
    // The style and the parent are two separate calls, and the form must end up the same whichever
    // comes first; styleFirst in the messages tells which order failed.
    for (bool styleFirst : {true, false}) {
        TForm* host = new TForm(nullptr);
        host->BorderStyle = bsNone;
        host->SetBounds(30, 30, 500, 300);
        host->Show();
        PaintedForm guest(nullptr, clGreen);
        // Starts as a top-level window, so these are screen coordinates.
        guest.form->SetBounds(400, 400, 200, 150);
        guest.form->Show();
        // Taken once and used throughout, so the window has to stay the same one through the
        // change of style and parent.
        HWND g = guest.form->Handle;
        // This replaces the whole style word, so WS_VISIBLE has to be repeated or the shown form
        // would lose it.
        if (styleFirst) SetWindowLongA(g, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        SetParent(g, host->Handle);
        if (!styleFirst) SetWindowLongA(g, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        // Comes after SetParent, because the position now counts from the host's client area.
        MoveWindow(g, 100, 50, 200, 150, TRUE);
        EXPECT_EQ(GetParent(g), host->Handle) << styleFirst;
        // GetAncestor walks up the parent chain, so the guest must no longer count as a root
        // window itself.
        EXPECT_EQ(GetAncestor(g, GA_ROOT), host->Handle) << styleFirst;
        // The point is 190, 140 inside the guest, near its far corner and clear of both controls,
        // so the green can only come from the form's own painting.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GrabShows(host->Handle, 100 + 190, 50 + 140, 0x008000); }))
            << styleFirst;
        vxtest::Click(guest.button->Handle, 5, 5);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return guest.clicks == 1; })) << styleFirst;
        vxtest::Click(guest.edit->Handle, 5, 5);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return guest.edit->Focused(); })) << styleFirst;
        vxtest::PressKey(guest.edit->Handle, 'Z', "z");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return guest.edit->Text == "z"; })) << styleFirst;
        // The guest goes first: its window is a child of the host's and would be destroyed along
        // with it, while the form object, having no owner, would remain.
        delete guest.form;
        delete host;
    }
}
