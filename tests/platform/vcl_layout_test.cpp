// Layout and painting: graphic controls paint on their parent in z-order, Align and Anchors lay children out on
// resize, owner-drawn list boxes get OnDrawItem for each visible item, and the standard controls keep their
// state (byte limits, password characters, check boxes, radio groups, combo boxes).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/panel.h"

namespace {

// Drives real controls on a shown form: a test builds the form and its children, sends input or
// changes a property, pumps messages until the effect is visible, and then compares the control's
// properties with what its window or the pixels on screen report. The form owns the controls
// created with it, so deleting it at the end of a test frees them too. Forms made here have no
// border, so the size asked for is also the client size and the expected coordinates need no
// allowance for a frame.
TForm* NewForm(int width, int height) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(20, 20, width, height);
    return form;
}

// Brush and pen share one colour, so a pixel probe near the edge reads the same as one in the
// middle. Shapes stack in the order of the calls, the later one above.
TShape* NewShape(TForm* form, int l, int t, int w, int h, TColor color) {
    auto* s = new TShape(form);
    s->SetBounds(l, t, w, h);
    s->Brush->Color = color;
    s->Pen->Color = color;
    s->Parent = form;
    return s;
}

}  // namespace

TEST(VclPaint, GraphicControlsPaintOnTheirParentInZOrder) {
    TForm* form = NewForm(200, 120);
    form->Color = clWhite;
    NewShape(form, 10, 10, 60, 60, clRed);
    TShape* top = NewShape(form, 40, 40, 60, 60, clBlue);
    bool painted = false;
    auto* box = new TPaintBox(form);
    box->SetBounds(120, 10, 50, 50);
    box->Parent = form;
    box->OnPaint = [&](TObject*) {
        box->Canvas->Brush->Color = clLime;
        box->Canvas->FillRect(TRect(0, 0, 50, 50));
        painted = true;
    };
    form->Show();
    form->Repaint();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return painted; }));
    vxtest::WindowImage img;
    // The flag only tells that the handler ran, so the grab is repeated until the lime box is in
    // the window's image.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        img = vxtest::GrabWindow(form->Handle);
        return img.Valid() && img.At(125, 15) == 0x00FF00u;
    }));
    // Pixels are COLORREF values with red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(img.At(15, 15), 0x0000FFu);  // red alone
    // The squares cover 10 to 70 and 40 to 100 both ways, so (50, 50) lies in both.
    EXPECT_EQ(img.At(50, 50), 0xFF0000u);  // the later control is on top
    EXPECT_EQ(img.At(190, 110), 0xFFFFFFu);
    // Sending the top shape back puts the red one over it.
    top->SendToBack();
    form->Repaint();
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        img = vxtest::GrabWindow(form->Handle);
        return img.Valid() && img.At(50, 50) == 0x0000FFu;
    }));
    delete form;
}

TEST(VclLayout, AlignAndAnchorsFollowTheParentsSize) {
    TForm* form = NewForm(300, 200);
    auto* top = new TPanel(form);
    top->Height = 30;
    top->Align = alTop;
    top->Parent = form;
    auto* left = new TPanel(form);
    left->Width = 50;
    left->Align = alLeft;
    left->Parent = form;
    auto* client = new TPanel(form);
    client->Align = alClient;
    client->Parent = form;
    auto* corner = new TButton(form);
    corner->SetBounds(200, 150, 80, 30);  // 20 from the right, 20 from the bottom
    // Without akLeft and akTop the button keeps its size and moves with the bottom right corner.
    corner->Anchors = akRight | akBottom;
    corner->Parent = form;
    auto* stretch = new TLabel(form);
    stretch->AutoSize = false;
    stretch->SetBounds(60, 40, 200, 20);  // 40 from the right
    stretch->Anchors = akLeft | akTop | akRight;
    stretch->Parent = form;
    form->Show();
    EXPECT_EQ(top->BoundsRect->Width(), 300);
    // The top panel takes its 30 pixels across the full width first, which leaves 200 - 30 = 170
    // for the left one.
    EXPECT_EQ(left->BoundsRect->Height(), 170);
    form->SetBounds(20, 20, 400, 300);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return form->ClientWidth == 400; }));
    struct Case {
        TControl* c;
        TRect expected;
    };
    // The form grew by 100 both ways. The button moves from (200, 150) to (300, 250), while the
    // label, held on both sides, keeps its left edge at 60 and widens from 200 to 300.
    for (auto k : std::vector<Case>{{top, TRect(0, 0, 400, 30)},
                                    {left, TRect(0, 30, 50, 300)},
                                    {client, TRect(50, 30, 400, 300)},
                                    {corner, TRect(300, 250, 380, 280)},
                                    {stretch, TRect(60, 40, 360, 60)}}) {
        TRect r = k.c->BoundsRect;
        EXPECT_EQ(r.left, k.expected.left) << k.c->ClassName();
        EXPECT_EQ(r.top, k.expected.top) << k.c->ClassName();
        EXPECT_EQ(r.right, k.expected.right) << k.c->ClassName();
        EXPECT_EQ(r.bottom, k.expected.bottom) << k.c->ClassName();
    }
    // The windowed children's windows moved with them.
    RECT wr{};
    // GetWindowRect answers in screen coordinates, so the form's client origin is taken off before
    // comparing.
    GetWindowRect(corner->Handle, &wr);
    POINT origin{0, 0};
    ClientToScreen(form->Handle, &origin);
    EXPECT_EQ(wr.left - origin.x, 300);
    EXPECT_EQ(wr.top - origin.y, 250);
    delete form;
}

TEST(VclListBox, OwnerDrawnListGetsOnDrawItemForEachVisibleItem) {
    TForm* form = NewForm(300, 200);
    auto* list = new TListBox(form);
    list->Style = lbOwnerDrawFixed;
    list->ItemHeight = 16;
    list->SetBounds(10, 10, 200, 90);  // a client area of 86 pixels inside the 2-pixel edge
    list->Parent = form;
    for (int i = 0; i < 20; ++i) list->Items->Add("row " + AnsiString(i));
    // A set, because a row may be drawn more than once before the check.
    std::set<int> drawn;
    std::vector<int> heights;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(control, list);
        drawn.insert(index);
        heights.push_back(rect.Height());
        list->Canvas->FillRect(rect);
        if (state & odSelected) list->Canvas->TextOut(rect.left, rect.top, "*");
    };
    form->Show();
    list->Repaint();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !drawn.empty(); }));
    // 86 / 16 leaves 6 pixels after five full rows, so index 5 is drawn too.
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5}));  // five rows and part of a sixth
    for (int h : heights) EXPECT_EQ(h, 16);
    drawn.clear();
    list->TopIndex = 10;
    list->Repaint();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !drawn.empty(); }));
    EXPECT_EQ(drawn, (std::set<int>{10, 11, 12, 13, 14, 15}));
    // A click selects the row under the pointer and raises OnClick.
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    // y = 37 falls in the third row shown, 32 to 47; with TopIndex at 10 that is item 12.
    vxtest::Click(list->Handle, 20, 16 * 2 + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(list->ItemIndex, 12);
    delete form;
}

TEST(VclListBox, VariableHeightsComeFromOnMeasureItem) {
    TForm* form = NewForm(300, 200);
    auto* list = new TListBox(form);
    list->Style = lbOwnerDrawVariable;
    list->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + index; };
    list->SetBounds(10, 10, 200, 100);
    list->Items->Add("a");
    list->Items->Add("b");
    // Two items are added before the list has a parent and one after, so heights must be right for
    // both.
    list->Parent = form;
    list->Items->Add("c");
    EXPECT_EQ(list->ItemRect(0).Height(), 10);
    // Items 0 and 1 are 10 and 11 high, so item 2 starts at 21.
    EXPECT_EQ(list->ItemRect(2).top, 21);
    EXPECT_EQ(list->ItemRect(2).Height(), 12);
    delete form;
}

TEST(VclControls, EditLimitCountsBytesAndPasswordCharHidesText) {
    TForm* form = NewForm(300, 100);
    auto* edit = new TEdit(form);
    edit->MaxLength = 4;
    edit->Parent = form;
    form->Show();
    edit->SetFocus();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    vxtest::PressKey(edit->Handle, 'A', "a");
    vxtest::CommitText(edit->Handle, "\xD6\xD0\xCE\xC4");  // two GBK characters, four bytes: only one fits
    vxtest::PressKey(edit->Handle, 'B', "b");
    vxtest::PressKey(edit->Handle, 'C', "c");  // the limit is reached
    EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Text->Length() == 4; }));
    // Four bytes are already there after "b", so the wait above can end before "c" is handled.
    // Draining lets that key take effect, if it were going to, before the text is compared.
    vxtest::Drain(edit->Handle);
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xD0 escape.
    EXPECT_EQ(edit->Text,
              "a\xD6\xD0"
              "b");
    // Selection offsets count bytes as well: the one GBK character after "a" runs from 1 to 3.
    edit->SelStart = 1;
    edit->SelLength = 2;
    EXPECT_EQ(edit->SelText, "\xD6\xD0");
    DWORD a = 0, b = 0;
    SendMessageA(edit->Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    // Backspace with a selection removes the selection, here both bytes of the character.
    vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Text == "ab"; }));
    EXPECT_GE(changes, 3);
    edit->PasswordChar = '*';
    // The mask affects only what is shown; Text still returns the real characters.
    EXPECT_EQ(SendMessageA(edit->Handle, EM_GETPASSWORDCHAR, 0, 0), '*');
    edit->Text = "secret";
    EXPECT_EQ(edit->Text, "secret");
    delete form;
}

TEST(VclControls, CheckBoxesAndRadioGroupsKeepTheirState) {
    TForm* form = NewForm(300, 150);
    auto* check = new TCheckBox(form);
    check->SetBounds(10, 10, 100, 17);
    check->Parent = form;
    auto* r1 = new TRadioButton(form);
    auto* r2 = new TRadioButton(form);
    r1->SetBounds(10, 40, 100, 17);
    r2->SetBounds(10, 60, 100, 17);
    r1->Parent = form;
    r2->Parent = form;
    r1->Checked = true;
    form->Show();
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    vxtest::Click(check->Handle, 5, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    EXPECT_TRUE(check->Checked);
    // The window's own check state is asked too, since it could differ from the property.
    EXPECT_EQ(SendMessageA(check->Handle, BM_GETCHECK, 0, 0), BST_CHECKED);
    check->Checked = false;  // a change by code raises OnClick too
    EXPECT_EQ(clicks, 2);
    vxtest::Click(r2->Handle, 5, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return r2->Checked; }));
    // Both buttons have the form as parent, which makes them one group: checking one clears the
    // other.
    EXPECT_FALSE(r1->Checked);
    EXPECT_EQ(SendMessageA(r1->Handle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The tab stop follows the checked button, so Tab enters the group at the current choice.
    EXPECT_TRUE(r2->TabStop);
    EXPECT_FALSE(r1->TabStop);
    delete form;
}

TEST(VclControls, ComboBoxesListTheirItemsAndExposeTheirEdit) {
    TForm* form = NewForm(300, 150);
    auto* combo = new TComboBox(form);
    combo->Style = csDropDownList;
    combo->Items->Add("HTTP");
    combo->Items->Add("SOCKS 5");
    // Chosen before the combo box has a parent, so the index must carry over to the window made
    // later.
    combo->ItemIndex = 1;
    combo->Parent = form;
    form->Show();
    EXPECT_EQ(combo->ItemIndex, 1);
    EXPECT_EQ(combo->Text, "SOCKS 5");
    // A csDropDownList has no edit child, so there is no handle to give.
    EXPECT_EQ(combo->EditHandle, nullptr);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->SetFocus();
    // Up moves the selection from index 1 to index 0.
    vxtest::PressKey(combo->Handle, VK_UP);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return changes == 1; }));
    EXPECT_EQ(combo->Text, "HTTP");
    auto* editable = new TComboBox(form);
    editable->Top = 40;
    editable->Parent = form;
    HWND inner = editable->EditHandle;
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(IsChild(editable->Handle, inner));
    editable->Text = "typed";
    // Read from the inner window itself, to show that setting Text reached it.
    char buf[16] = {};
    GetWindowTextA(inner, buf, sizeof buf);
    EXPECT_STREQ(buf, "typed");
    delete form;
}

TEST(VclControls, RecreatingAWindowKeepsTextAndColoursComeFromTheControl) {
    TForm* form = NewForm(300, 100);
    auto* edit = new TEdit(form);
    edit->SetBounds(10, 10, 120, 24);
    edit->Parent = form;
    edit->Text = "kept";
    edit->Color = clYellow;
    form->Show();
    // A handle is good only until the window is made again, so it is read anew after the style
    // change.
    HWND before = edit->Handle;
    edit->BorderStyle = bsNone;  // a window style: the window is made again
    HWND after = edit->Handle;
    EXPECT_NE(before, after);
    EXPECT_FALSE(IsWindow(before));
    EXPECT_TRUE(IsChild(form->Handle, after));
    EXPECT_EQ(edit->Text, "kept");
    // The edit paints its background with the brush its parent hands back for it (CN_CTLCOLOREDIT).
    edit->Repaint();
    vxtest::WindowImage img;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        img = vxtest::GrabWindow(edit->Handle);
        // Three pixels in from the bottom right corner is clear of the short text at the left, so
        // the probe sees background: yellow is 0x00FFFF.
        return img.Valid() && img.At(img.width - 3, img.height - 3) == 0x00FFFFu;
    }));
    delete form;
}

TEST(VclLayout, AFramedFormKeepsTheClientSizeItWasBuiltWith) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsDialog;
    // These are client sizes, so the dialog frame has to be added outside them. If the frame were
    // taken from the client area instead, the anchored button would move away from (457, 193).
    form->ClientWidth = 537;
    form->ClientHeight = 223;
    auto* corner = new TButton(form);
    corner->SetBounds(537 - 80, 223 - 30, 80, 30);
    corner->Anchors = akRight | akBottom;
    corner->Parent = form;
    form->Show();
    RECT client{};
    GetClientRect(form->Handle, &client);
    EXPECT_EQ(client.right, 537);
    EXPECT_EQ(client.bottom, 223);
    EXPECT_EQ(corner->Left, 457);
    EXPECT_EQ(corner->Top, 193);
    delete form;
}

TEST(VclListBox, CheckListKeepsEachItemsCheckThroughInsertsAndClicks) {
    TForm* form = NewForm(300, 200);
    auto* list = new TCheckListBox(form);
    list->SetBounds(10, 10, 200, 100);
    list->Items->Add("a");
    list->Items->Add("c");
    // Set while the list has no parent yet, so the checks must also survive getting one.
    list->Checked[1] = true;
    list->Items->Insert(1, "b");  // the check stays with "c"
    EXPECT_FALSE(list->Checked[1]);
    EXPECT_TRUE(list->Checked[2]);
    list->Parent = form;
    form->Show();
    int checks = 0;
    list->OnClickCheck = [&](TObject*) { ++checks; };
    int row = list->ItemRect(0).top + 3;
    vxtest::Click(list->Handle, 5, row);   // on the box: toggles
    vxtest::Click(list->Handle, 60, row);  // on the text: selects only
    ASSERT_TRUE(vxtest::PumpUntil([&] { return checks == 1 && list->ItemIndex == 0; }));
    // The second click could still raise OnClickCheck after the wait ends, so the queue is emptied
    // before counting again.
    vxtest::Drain(list->Handle);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(list->Checked[0]);
    // The list was a (checked), b, c (checked). Without "a", "b" moves to index 0 unchecked and
    // "c" to index 1 with its check.
    list->Items->Delete(0);
    EXPECT_FALSE(list->Checked[0]);
    EXPECT_TRUE(list->Checked[1]);
    delete form;
}

TEST(VclPaint, AHiddenWindowedControlLeavesItsParentsPaintingShowing) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(30, 30, 200, 120);
    form->Color = clBlue;
    auto* hidden = new TEdit(form);
    hidden->SetBounds(20, 20, 80, 24);
    hidden->Visible = false;
    hidden->Parent = form;
    // Forces the window to exist while hidden; without a window the test would not show that a
    // hidden one leaves the form's blue alone.
    hidden->HandleNeeded();
    form->Show();
    vxtest::WindowImage img;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        img = vxtest::GrabWindow(form->Handle);
        return img.Valid() && img.At(150, 100) == 0xFF0000u;
    }));
    // (40, 30) is inside the edit's bounds, while (150, 100) above is outside them and only tells
    // that the form has painted.
    EXPECT_EQ(img.At(40, 30), 0xFF0000u);
    hidden->Visible = true;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        img = vxtest::GrabWindow(form->Handle);
        return img.At(40, 30) != 0xFF0000u;
    }));
    delete form;
}
