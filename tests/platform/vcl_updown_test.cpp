// The up-down control: beside its edit, showing and reading the position there; steps that wrap or stop at the
// ends, that OnChangingEx sees and may refuse; held buttons that repeat; the edit's arrow keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/updown.h"

namespace {

// The form owns the edit and the up-down, so deleting the form frees all three. Associate is set
// once both controls have their parent and the edit its bounds, because the up-down takes its
// place from the edit.
struct SpinForm {
    TForm* form = new TForm(nullptr);
    TEdit* edit = new TEdit(form);
    TUpDown* ud = new TUpDown(form);
    SpinForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 300, 100);
        edit->SetBounds(10, 10, 100, 20);
        edit->Parent = form;
        ud->Parent = form;
        // Leaves room for positions such as 1234, and is the largest value the short passed to
        // OnChangingEx can hold.
        ud->Max = 32767;
        ud->Associate = edit;
        form->Show();
    }
    ~SpinForm() { delete form; }
    HWND H() const { return ud->Handle; }
};

}  // namespace

TEST(UpDown, SitsBesideItsEditAndKeepsThePositionInIt) {
    SpinForm f;
    // The buttons take 16 pixels from the edit's 100: the edit keeps 84, and the up-down starts at
    // 10 + 84 = 94.
    EXPECT_EQ(f.edit->Width, 100 - 16);
    EXPECT_EQ(f.ud->Left, 10 + 84);
    EXPECT_EQ(f.ud->Height, 20);
    f.ud->Position = 1234;
    EXPECT_EQ(f.edit->Text, "1,234");
    f.ud->Thousands = false;
    EXPECT_EQ(f.edit->Text, "1234");
    f.edit->Text = "50";  // typed by the user: the next step starts there
    // In a control 20 high, y 4 falls on the upper button and y 16 on the lower one.
    vxtest::Click(f.H(), 8, 4);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "51"; }));
    vxtest::Click(f.H(), 8, 16);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "50"; }));
    // No step is made here: reading Position must itself take the number from the edit's text.
    f.edit->Text = "7";
    EXPECT_EQ(f.ud->Position, 7);
}

TEST(UpDown, StepsWrapOrStopAtTheEnds) {
    SpinForm f;
    struct Case {
        bool wrap;
        int start;
        TUDBtnType button;
        int expected;
        bool moved;
    };
    f.ud->Min = 0;
    f.ud->Max = 10;
    f.ud->Increment = 3;
    // With an increment of 3, 9 would become 12 and stops at 10; a further step finds no room, so
    // Step returns false. With Wrap, passing an end lands on the opposite one: 1 - 3 = -2 gives
    // 10.
    for (auto c : std::vector<Case>{{false, 9, btNext, 10, true},
                                    {false, 10, btNext, 10, false},
                                    {true, 10, btNext, 0, true},
                                    {true, 1, btPrev, 10, true},
                                    {false, 1, btPrev, 0, true}}) {
        f.ud->Wrap = c.wrap;
        f.ud->Position = c.start;
        EXPECT_EQ(f.ud->Step(c.button), c.moved) << c.start;
        EXPECT_EQ(f.ud->Position, c.expected) << c.start;
    }
}

TEST(UpDown, OnChangingExSeesTheNewValueAndMayRefuse) {
    SpinForm f;
    f.ud->Position = 5;
    std::vector<std::pair<int, TUpDownDirection>> seen;
    f.ud->OnChangingEx = [&](TObject*, bool& allow, short value, TUpDownDirection dir) {
        seen.push_back({value, dir});
        allow = value != 4;
    };
    std::vector<TUDBtnType> clicks;
    f.ud->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
    vxtest::Click(f.H(), 8, 4);
    vxtest::Click(f.H(), 8, 16);  // back to 5, then 4 refused
    vxtest::Click(f.H(), 8, 16);
    // Waits on the values offered, not on the clicks, because the refused step to 4 raises no
    // OnClick.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::pair<int, TUpDownDirection>>{{6, updUp}, {5, updDown}, {4, updDown}}));
    EXPECT_EQ(f.ud->Position, 5);
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btPrev}));
}

TEST(UpDown, AHeldButtonRepeatsAndTheEditsArrowKeysStep) {
    SpinForm f;
    vxtest::MouseDown(f.H(), 8, 4);
    // A press alone gives one step, so reaching 5 from the start at 0 needs the repeat.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.ud->Position >= 5; }));
    vxtest::MouseUp(f.H(), 8, 4);
    // Pending messages are handled before the position is read, or a late step would spoil the
    // comparison below.
    vxtest::Drain(f.H());
    int held = f.ud->Position;
    vxtest::PumpFor(150);
    EXPECT_EQ(f.ud->Position, held);
    f.edit->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Focused(); }));
    vxtest::PressKey(f.edit->Handle, VK_UP);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.ud->Position == held + 1; }));
    // Two steps down from held + 1 end at held - 1, which tells them from a mere return to the
    // start.
    vxtest::PressKey(f.edit->Handle, VK_DOWN);
    vxtest::PressKey(f.edit->Handle, VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.ud->Position == held - 1; }));
}

TEST(UpDown, AHorizontalPairStepsUpOnTheRightAndDownOnTheLeft) {
    SpinForm f;
    f.ud->Orientation = udHorizontal;
    f.ud->Position = 10;
    vxtest::Click(f.H(), 12, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.ud->Position == 11; }));
    vxtest::Click(f.H(), 3, 10);
    vxtest::Click(f.H(), 3, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.ud->Position == 9; }));
}
