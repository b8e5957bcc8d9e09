// The pack's edits: the two rings of TXPEdit and TXPPriceEdit, what TXPEditEx and TXPPriceEdit let through of
// typed characters, the step messages, OnAccept and OnCancel, and the alignment that recreates the window.
#include "controls/xp_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/xp_edit_ex.h"
#include "controls/xp_price_edit.h"
#include "pack_fixtures.h"
#include "tests/shared/edit_typing.h"

using packtest::ShownForm;

namespace {

// In COLORREF byte order, that is RGB(0x7F, 0x9D, 0xB9).
constexpr COLORREF kOuter = 0xB99D7F;

// A form that records the step messages its edits post to it.
class StepForm : public TForm {
  public:
    StepForm() : TForm(nullptr) {}
    // Pairs of message number and WParam in order of arrival. The WParam is the window handle of
    // the edit that posted the step.
    std::vector<std::pair<UINT, WPARAM>> steps;
    // The range test relies on the four step messages having consecutive numbers from UP to LEFT,
    // 0xFB8 to 0xFBB. Each is recorded and then still passed on to the base class.
    void WndProc(TMessage& m) override {
        if (m.Msg >= WM_EDITEX_NOTIFY_UP && m.Msg <= WM_EDITEX_NOTIFY_LEFT) steps.emplace_back(m.Msg, m.WParam);
        TForm::WndProc(m);
    }
};

// A shown form with one edit that has the focus.
template <class T>
struct EditOnForm {
    // Deleted in the destructor. The form is also the owner of both edits, so a test must not
    // delete them itself.
    StepForm* form = new StepForm;
    T* edit;
    // The order matters: an edit needs its parent before it has a window to show, and a hidden
    // window cannot take the focus, so the form must be visible before SetFocus. The final drain
    // keeps late focus messages from disturbing counters that a test sets up afterwards.
    EditOnForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, 300, 120);
        edit = new T(form);
        edit->SetBounds(10, 10, 150, 22);
        edit->Parent = form;
        // The second edit, reached as sink, gives the focus somewhere to go on Tab or a click, and
        // lets tests fill the clipboard with text the edit under test would refuse.
        auto* other = new TEdit(form);
        other->SetBounds(10, 60, 150, 22);
        other->Parent = form;
        sink = other;
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
        edit->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
        vxtest::Drain(edit->Handle);  // the focus messages are through
    }
    ~EditOnForm() { delete form; }
    TEdit* sink;
    // Types one character through the real input path.
    void Type(char c) {
        vxtest::PressKey(edit->Handle, VkFor(c), std::string(1, c));
        vxtest::Drain(edit->Handle);
    }
    // Ctrl+letter types its control character, as a keyboard does.
    void TypeCtrl(char letter) {
        vxtest::PressCtrl(edit->Handle, letter);
        vxtest::Drain(edit->Handle);
    }
    // Digits and capital letters are their own virtual key codes, so '7' stays '7' and 'b' becomes
    // 'B'. Any character not listed gets 0, so a new test character may need a line here.
    static int VkFor(char c) {
        if (c >= '0' && c <= '9') return c;
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if (c == '.') return VK_OEM_PERIOD;
        if (c == '-') return VK_OEM_MINUS;
        return 0;
    }
    std::string Text() const { return edit->GetText().c_str(); }
};

}  // namespace

TEST(XPEditFrame, OuterRingBlueGreyInnerRingInTheEditsColour) {
    // The second colour shows that the inner ring follows the edit's Color; with white alone a
    // fixed white ring would pass too.
    for (COLORREF colour : {COLORREF(0xFFFFFF), COLORREF(0x40C0E0)}) {
        ShownForm f;
        TCustomEdit* edits[] = {f.Add<TXPEdit>(10, 10, 120, 22), f.Add<TXPPriceEdit>(10, 50, 120, 22),
                                f.Add<TXPEditEx>(10, 90, 120, 22)};
        for (auto* e : edits) e->Color = static_cast<TColor>(colour);
        f.Show();
        for (auto* e : edits) {
            HWND h = e->Handle;
            // Waiting for the outer ring first makes sure the frame has been painted before the
            // window is grabbed.
            EXPECT_EQ(packtest::WaitForPixel(h, 60, 0, kOuter), kOuter);
            auto g = vxtest::GrabWindow(h);
            ASSERT_TRUE(g.Valid());
            // With 120 by 22 pixels the outer ring is column 0, column 119, row 0 and row 21. The
            // inner ring lies one pixel further in, at 1, 118 and 20.
            for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 11}, {119, 11}, {60, 21}})
                EXPECT_EQ(g.At(x, y), kOuter) << x << "," << y;
            for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 11}, {118, 11}, {60, 1}, {60, 20}})
                EXPECT_EQ(g.At(x, y), colour) << x << "," << y;
        }
    }
}

TEST(XPPriceEditInput, TypedCharactersFilteredToADecimalNumber) {
    struct Case {
        const char* typed;
        const char* text;
    };
    for (auto c : std::vector<Case>{
             {"-1.5", "-1.5"},
             {"1.5.2", "1.52"},  // a second point refused
             {"12-3", "123"},    // a minus after a digit refused
             {"1a2b", "12"},     // letters do nothing
             {"--1", "-1"},      // the caret left 0 after the first minus
             {".5", ".5"},
         }) {
        // A refused character is dropped and the typing goes on: 1.5.2 reaches 1.5, loses the
        // second point and then takes the 2, giving 1.52.
        EditOnForm<TXPPriceEdit> f;
        for (const char* p = c.typed; *p; ++p) f.Type(*p);
        EXPECT_EQ(f.Text(), c.text) << c.typed;
    }
}

TEST(XPPriceEditInput, MinusRefusedWithAnySelectionWhileADigitReplacesIt) {
    EditOnForm<TXPPriceEdit> f;
    f.edit->Text = "12.5";
    f.edit->SelectAll();
    f.Type('-');
    EXPECT_EQ(f.Text(), "12.5") << "the whole text selected starts at 0 but ends at 4";
    // Now only the 1 is selected, from 0 to 1. The minus is still refused: it needs an empty
    // selection at 0, not just one that starts there.
    f.edit->SelStart = 0;
    f.edit->SelLength = 1;
    f.Type('-');
    EXPECT_EQ(f.Text(), "12.5");
    f.edit->SelectAll();
    f.Type('7');
    EXPECT_EQ(f.Text(), "7");
    // Start and length are both 0 and the text has no minus yet, so this is the one place in the
    // test where it is taken.
    f.edit->SelStart = 0;
    f.edit->SelLength = 0;
    f.Type('-');
    EXPECT_EQ(f.Text(), "-7");
}

TEST(XPPriceEditInput, ClipboardShortcutsDoNothingWhileTheMenusPastePasses) {
    EditOnForm<TXPPriceEdit> f;
    f.sink->Text = "abc";
    f.sink->SelectAll();
    f.sink->CopyToClipboard();
    f.edit->Text = "12";
    // With everything selected, a working paste would give abc and a working cut an empty text, so
    // an unchanged 12 rules out both.
    f.edit->SelectAll();
    f.TypeCtrl('V');
    f.TypeCtrl('X');
    EXPECT_EQ(f.Text(), "12");
    f.TypeCtrl('A');
    f.edit->SelStart = 2;
    f.edit->SelLength = 0;
    // WM_PASTE is not a typed character and so passes by the filter, letters included. The caret
    // at 2 puts abc after 12.
    SendMessageA(f.edit->Handle, WM_PASTE, 0, 0);
    EXPECT_EQ(f.Text(), "12abc");
}

TEST(XPEditExInput, NumberOnlySwallowsEveryTypedCharacterButDigitsAndBackspace) {
    struct Case {
        bool numberOnly;
        const char* typed;
        const char* text;
    };
    for (auto c : std::vector<Case>{{true, "1a.-2", "12"}, {false, "1a.-2", "1a.-2"}}) {
        EditOnForm<TXPEditEx> f;
        f.edit->NumberOnly = c.numberOnly;
        for (const char* p = c.typed; *p; ++p) f.Type(*p);
        EXPECT_EQ(f.Text(), c.text);
        // The caret is at the end after typing, so Backspace takes the last character: 12 becomes
        // 1, and 1a.-2 becomes 1a.- in the unfiltered case.
        vxtest::PressKey(f.edit->Handle, VK_BACK, "\b");
        vxtest::Drain(f.edit->Handle);
        EXPECT_EQ(f.Text(), std::string(c.text).substr(0, strlen(c.text) - 1)) << "backspace passes";
    }
}

// The filter works on typed characters. Ctrl+V arrives as a control character and is swallowed,
// while WM_PASTE inserts x-y although none of it is a digit, so NumberOnly does not guarantee that
// the text is a number.
TEST(XPEditExInput, NumberOnlyLetsTheMenusPasteThroughButNotCtrlV) {
    EditOnForm<TXPEditEx> f;
    f.edit->NumberOnly = true;
    f.sink->Text = "x-y";
    f.sink->SelectAll();
    f.sink->CopyToClipboard();
    f.TypeCtrl('V');
    EXPECT_EQ(f.Text(), "");
    SendMessageA(f.edit->Handle, WM_PASTE, 0, 0);
    EXPECT_EQ(f.Text(), "x-y");
}

TEST(XPEditExInput, EscRaisesOnCancelAndIsSwallowedWithEnterUnderNumberOnly) {
    EditOnForm<TXPEditEx> f;
    f.edit->NumberOnly = true;
    int cancels = 0, accepts = 0;
    f.edit->OnCancel = [&](TObject* s) {
        EXPECT_EQ(s, f.edit);
        ++cancels;
    };
    f.edit->OnAccept = [&](TObject*) { ++accepts; };
    int charsSeen = 0;
    // Counts the characters that get as far as OnKeyPress. Both keys below send one, and neither
    // may arrive, though their key-downs still raise OnCancel and OnAccept.
    f.edit->OnKeyPress = [&](TObject*, char&) { ++charsSeen; };
    vxtest::PressKey(f.edit->Handle, VK_ESCAPE, "\x1b");
    vxtest::PressKey(f.edit->Handle, VK_RETURN, "\r");
    vxtest::Drain(f.edit->Handle);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(accepts, 1) << "Enter's key-down accepts";
    EXPECT_EQ(charsSeen, 0) << "neither character reaches the edit";
}

TEST(XPEditExSteps, ArrowKeysAndWheelPostStepsAndLeaveTheCaret) {
    EditOnForm<TXPEditEx> f;
    f.edit->Text = "12345";
    f.edit->SelStart = 2;
    HWND h = f.edit->Handle;
    for (int vk : {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT}) vxtest::PressKey(h, vk);
    vxtest::Wheel(h, 5, 5, 120);
    vxtest::Wheel(h, 5, 5, -120);
    // The steps are posted, not sent, so the form sees them only once the queue is pumped.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return f.form->steps.size() >= 6; }));
    // Up, down, right and left give 0xFB8 to 0xFBB in that order. The wheel adds no numbers of its
    // own: a turn of 120 posts the same as right, and -120 the same as left.
    std::vector<std::pair<UINT, WPARAM>> want{
        {0xFB8, WPARAM(h)}, {0xFB9, WPARAM(h)}, {0xFBA, WPARAM(h)},
        {0xFBB, WPARAM(h)}, {0xFBA, WPARAM(h)}, {0xFBB, WPARAM(h)},
    };
    EXPECT_EQ(f.form->steps, want);
    EXPECT_EQ(f.edit->SelStart, 2) << "the arrows never move the caret";
    // Home and End still work as in any edit, which shows that the arrows alone are taken away
    // from the caret.
    vxtest::PressKey(h, VK_HOME);
    vxtest::Drain(h);
    EXPECT_EQ(f.edit->SelStart, 0);
    vxtest::PressKey(h, VK_END);
    vxtest::Drain(h);
    EXPECT_EQ(f.edit->SelStart, 5);
}

TEST(XPEditExAccept, EnterAndEachWayOfLeavingAccept) {
    EditOnForm<TXPEditEx> f;
    int accepts = 0;
    // The count runs on through the whole test, so each step below must add exactly one.
    f.edit->OnAccept = [&](TObject*) { ++accepts; };
    vxtest::PressKey(f.edit->Handle, VK_RETURN, "\r");
    vxtest::Drain(f.edit->Handle);
    EXPECT_EQ(accepts, 1);
    // An accept by Enter is not remembered: leaving the edit afterwards accepts again, even though
    // the text has not changed.
    vxtest::PressKey(f.edit->Handle, VK_TAB, "\t");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !f.edit->Focused(); }));
    EXPECT_EQ(accepts, 2) << "Enter then Tab: twice";
    f.edit->SetFocus();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return f.edit->Focused(); }));
    vxtest::Click(f.sink->Handle, 5, 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !f.edit->Focused(); }));
    EXPECT_EQ(accepts, 3) << "a click elsewhere";
}

// Setting the alignment the edit already has keeps the window, as the left case shows. A real
// change gives a new handle, so Handle must be read again afterwards, while the text is carried
// over.
TEST(XPEditExAlignment, ChangeRecreatesTheWindowWithTheStyle) {
    struct Case {
        TAlignment a;
        DWORD bits;
    };
    for (auto c : std::vector<Case>{{taRightJustify, ES_RIGHT}, {taCenter, ES_CENTER}, {taLeftJustify, 0}}) {
        EditOnForm<TXPEditEx> f;
        f.edit->Text = "88";
        HWND before = f.edit->Handle;
        f.edit->Alignment = c.a;
        HWND after = f.edit->Handle;
        EXPECT_EQ(before != after, c.a != taLeftJustify);
        EXPECT_EQ(GetWindowLongA(after, GWL_STYLE) & (ES_RIGHT | ES_CENTER), static_cast<LONG>(c.bits));
        EXPECT_EQ(f.Text(), "88");
    }
}
