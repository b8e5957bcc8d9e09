// The edit, list box and combo box windows held to the standard controls' behaviour, one row per case: the text
// and selection before, the keys, characters and clicks a user gives through the real input path, and the text,
// selection, clipboard and the notifications the parent receives after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "win32/memoryapi.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"
#include "tests/shared/edit_typing.h"

namespace {

// One input a user gives.
struct Input {
    // Give branches on this. The five click kinds share one branch there, because each needs the
    // item's rectangle before the mouse can be aimed at it.
    enum Kind {
        Key,
        ShiftKey,
        Control,
        Chars,
        Committed,
        Click,
        DoubleClick,
        ShiftClick,
        CtrlClick,
        DroppedClick,
        Sent
    };
    // Decides which fields below Give reads: code for the key and click kinds, text alone for
    // Chars and Committed, and code, wParam and either lParam or text for Sent.
    Kind kind;
    int code = 0;      // the virtual key, the control key's letter, the item clicked, or the message sent
    std::string text;  // the characters typed or committed (GBK), or the text a message carries
    WPARAM wParam = 0;
    // Passed on by Sent when text is empty; a non-empty text takes its place.
    LPARAM lParam = 0;
};
// A press and release without modifiers. The character that goes with the key is not stored here;
// Give looks it up with KeyText when the input is given.
Input Key(int vk) {
    return {Input::Key, vk, ""};
}
Input Shifted(int vk) {
    return {Input::ShiftKey, vk, ""};
}
// The letter must be a capital, as in Ctrl('A'), because the virtual key of a letter has the code
// of its capital. It travels in code and Give turns it back into a char.
Input Ctrl(char letter) {
    return {Input::Control, letter, ""};
}
// Given as one key press per byte, so it suits single-byte characters such as the letters and
// digits in the rows. A two-byte GBK character goes through Committed, which hands the text over
// in one piece.
Input Typed(const std::string& text) {
    return {Input::Chars, 0, text};
}
Input Committed(const std::string& text) {
    return {Input::Committed, 0, text};
}
Input ClickItem(int item) {
    return {Input::Click, item, ""};
}
Input DoubleClickItem(int item) {
    return {Input::DoubleClick, item, ""};
}
Input ShiftClickItem(int item) {
    return {Input::ShiftClick, item, ""};
}
Input CtrlClickItem(int item) {
    return {Input::CtrlClick, item, ""};
}
// A click on an item of a combo box's dropped list.
Input ClickDroppedItem(int item) {
    return {Input::DroppedClick, item, ""};
}
// A message sent to the control's window procedure; text, when given, goes as lParam.
Input Sent(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, std::string text = "") {
    // The cast is needed because code is an int, and brace initialisation does not allow narrowing
    // a UINT to it implicitly. Give casts it back before sending.
    return {Input::Sent, static_cast<int>(msg), std::move(text), wParam, lParam};
}
// The keys' characters as a keyboard types them.
std::string KeyText(int vk) {
    // Keys that type no character, such as the arrows, Home, End, Delete and F4, fall to the
    // default and give an empty string. Backspace, Enter, Esc and Tab do produce control
    // characters on a real keyboard, so a control has to handle both the key and the character
    // that follows.
    switch (vk) {
        case VK_BACK:
            return "\b";
        case VK_RETURN:
            return "\r";
        case VK_ESCAPE:
            return "\x1b";
        case VK_TAB:
            return "\t";
        case VK_SPACE:
            return " ";
        default:
            return "";
    }
}

// Lies in the range from WM_APP up that Windows leaves to applications, so no system message can
// be mistaken for a settle mark.
constexpr UINT kSettled = WM_APP + 1;
// Make gives this id to the control in the menu argument, and WM_COMMAND brings it back in the low
// word of wParam, where Proc compares it.
constexpr int kControlId = 1001;

// The parent: a shown form whose window procedure is replaced to record its control's notifications and the
// settle marks it is posted.
struct Parent {
    // A window procedure is a plain function with no object passed to it, so Proc finds its Parent
    // through this pointer. There is one slot: a second Parent made while the first is alive would
    // take over the first one's notifications, which is why the tests make one per row inside the
    // loop.
    static Parent*& Current() {
        static Parent* current = nullptr;
        return current;
    }
    // Sees messages before the form does. Notifications are recorded and still passed on, so the
    // form handles them as usual, while settle marks are counted and stop here.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        Parent* self = Current();
        // The high word of wParam is the notification code, and the low word is the id of the
        // sender. Checking the id keeps commands from other sources out of notes.
        if (self && msg == WM_COMMAND && LOWORD(wParam) == kControlId) self->notes.push_back(HIWORD(wParam));
        if (self && msg == kSettled) {
            ++self->settled;
            return 0;
        }
        // The form's own procedure must be called through CallWindowProcA. Once Current is cleared
        // there is no saved procedure to reach, and the default one is used.
        return CallWindowProcA(self ? self->formProc : DefWindowProcA, hwnd, msg, wParam, lParam);
    }

    // The order matters: Current is set before Proc is installed, so Proc can find its object from
    // the first message, and the form is shown before its handle is read and its procedure
    // replaced.
    Parent() {
        Current() = this;
        form.BorderStyle = bsNone;
        form.SetBounds(40, 40, 400, 300);
        form.Show();
        hwnd = form.Handle;
        // SetWindowLongPtrA returns the procedure it replaces. It is kept so that Proc can forward
        // to it and the destructor can put it back.
        formProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    // The control goes first, while its parent window still exists. The form's procedure is then
    // put back, because the form member is destroyed after this body ends and its last messages
    // must not reach Proc with Current already cleared.
    ~Parent() {
        if (control) DestroyWindow(control);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formProc));
        Current() = nullptr;
    }
    // Creates the control under test, gives it the focus and waits until things are quiet.
    // Creation and focus can themselves cause notifications, so the tests clear notes after
    // calling this and finishing their setup.
    HWND Make(const char* cls, DWORD style, const char* text = "") {
        // The height given to a drop-down combo box covers its dropped list as well as the closed
        // box, hence 200 for it and 120 for the other classes.
        control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 200,
                                  strcmp(cls, "COMBOBOX") == 0 ? 200 : 120, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlId)), nullptr, nullptr);
        SetFocus(control);
        // A combo box with an edit passes the focus on to that child window, so focus on a child
        // counts too. EXPECT is used because this function returns a value, and ASSERT works in
        // void functions alone.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == control || IsChild(control, GetFocus()); }));
        Settle();
        return control;
    }
    // Input goes through the queue, and a key's characters are posted while it is handled: two marks posted one
    // after the other have both come through only once everything given before them has been handled.
    void Settle() {
        for (int round = 0; round < 2; ++round) {
            // The count wanted is taken before the mark is posted, so the wait ends on this mark
            // and not on an earlier one. With settled at 4, the first round waits for 5 and the
            // second for 6.
            const int want = settled + 1;
            PostMessageA(hwnd, kSettled, 0, 0);
            ASSERT_TRUE(vxtest::PumpUntil([&] { return settled >= want; }));
        }
    }
    // Performs one input and returns after it has been handled, so notes keeps the order of the
    // inputs. Keys, text and list clicks go to target, while Sent goes to control. The two differ
    // for a drop-down combo, where target is the inner edit but a message such as CB_SETCURSEL has
    // to reach the combo itself. An ASSERT failing in here leaves this function, not the test that
    // called it.
    void Give(HWND target, const Input& in) {
        switch (in.kind) {
            case Input::Key:
                vxtest::PressKey(target, in.code, KeyText(in.code));
                break;
            case Input::ShiftKey:
                // The shift state goes along with the key, and no character is given because the
                // keys used with Shift in the rows type none.
                vxtest::KeyDown(target, in.code, "", MK_SHIFT);
                vxtest::KeyUp(target, in.code, MK_SHIFT);
                // Shift is let up after the key has been handled. Released earlier, it could
                // already be up when the control asks for its state, and Shift+Home would act as
                // plain Home.
                Settle();
                vxtest::KeyUp(target, VK_SHIFT);
                break;
            case Input::Control:
                vxtest::PressCtrl(target, char(in.code));
                break;
            case Input::Chars:
                // A small letter's key code is its capital's, 32 lower: 'x' is 0x78 and its key
                // 0x58. A digit's key code equals its character, so '3' goes unchanged. The
                // character sent along stays as written, which is why Typed("x") puts in a small
                // x.
                for (char c : in.text) vxtest::PressKey(target, c >= 'a' && c <= 'z' ? c - 32 : c, std::string(1, c));
                break;
            case Input::Committed:
                vxtest::CommitText(target, in.text);
                break;
            case Input::Click:
            case Input::DoubleClick:
            case Input::ShiftClick:
            case Input::CtrlClick:
            case Input::DroppedClick: {
                // The dropped list is a window of its own, so its handle is asked from the combo
                // and replaces target. The list has to be open by then, which the row sees to by
                // pressing F4 first.
                if (in.kind == Input::DroppedClick) {
                    COMBOBOXINFO info{};
                    // The structure's size must be filled in before the call; Windows uses it to
                    // check which layout the caller has.
                    info.cbSize = sizeof info;
                    SendMessageA(control, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                    ASSERT_NE(info.hwndList, nullptr);
                    target = info.hwndList;
                }
                RECT r{};
                SendMessageA(target, LB_GETITEMRECT, in.code, reinterpret_cast<LPARAM>(&r));
                // The middle of the item keeps the click clear of the borders with its neighbours.
                const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                if (in.kind == Input::DoubleClick) {
                    vxtest::DoubleClick(target, x, y);
                } else if (in.kind == Input::ShiftClick || in.kind == Input::CtrlClick) {
                    const bool shift = in.kind == Input::ShiftClick;
                    // The modifier is given twice, as a key held down and as a flag on the click,
                    // because a control may learn of it either from the key state or from the
                    // mouse message.
                    vxtest::KeyDown(target, shift ? VK_SHIFT : VK_CONTROL, "", shift ? MK_SHIFT : MK_CONTROL);
                    vxtest::Click(target, x, y, 1, shift ? MK_SHIFT : MK_CONTROL);
                    // As with the shifted keys, the click has to be handled before the modifier is
                    // released, or it would count as a plain click and replace the selection.
                    Settle();
                    vxtest::KeyUp(target, shift ? VK_SHIFT : VK_CONTROL);
                } else {
                    vxtest::Click(target, x, y);
                }
                break;
            }
            case Input::Sent:
                // SendMessageA returns after the message has been handled, so the pointer into
                // in.text stays valid for as long as the call needs it.
                SendMessageA(control, static_cast<UINT>(in.code), in.wParam,
                             in.text.empty() ? in.lParam : reinterpret_cast<LPARAM>(in.text.c_str()));
                break;
        }
        Settle();
    }

    TForm form{nullptr};
    HWND hwnd = nullptr;
    WNDPROC formProc = nullptr;
    HWND control = nullptr;
    // Notification codes in the order they arrived. The tests compare the whole list, so an extra,
    // missing or swapped notification fails the row.
    std::vector<int> notes;
    // Marks received since this Parent was made. It is not reset; Settle counts on from its
    // present value.
    int settled = 0;
};

std::string WindowText(HWND hwnd) {
    // Room for 255 bytes and the terminator; longer text is cut there. The rows' texts are far
    // shorter.
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// ---- edit ----

struct EditRow {
    // Positions and the limit count bytes, not characters: "a" followed by one GBK character is 3
    // long, and the caret after it stands at 3.
    const char* name;
    DWORD style;
    int limit;  // 0: none
    std::string text;
    // Passed to EM_SETSEL as they are, so a row may give them reversed, past the end or inside a
    // GBK character to test how the control corrects them.
    int selStart, selEnd;
    // When empty, the clipboard is left as it is, possibly holding what an earlier row put there.
    // A row that pastes therefore has to set it.
    std::string clipboard;  // put there before
    std::vector<Input> input;
    std::string wantText;
    // As EM_GETSEL reports them, the lower position first: a selection set as 3, 1 reads back as
    // 1, 3.
    int wantStart, wantEnd;
    std::vector<int> wantNotes;
    const char* wantClipboard;  // null: not looked at
};

TEST(EditConformance, KeysCharactersSelectionClipboardAndNotifications) {
    // One change to the text gives this pair, EN_UPDATE first. A row with two changes, such as
    // typing and then undoing, lists the pair twice.
    const std::vector<int> changed = {EN_UPDATE, EN_CHANGE};
    const std::string zhong = "\xD6\xD0";     // a GBK character
    // Going left, the byte before the caret is not enough to tell a letter from a trail byte. In
    // trailA + "z", Left goes from 3 to 2 over the z, then from 2 to 0 over both bytes; stopping
    // at 1 would split the character.
    const std::string trailA = "\x81\x41";    // one whose trail byte is 'A'
    const std::string trailSep = "\x81\x5C";  // one whose trail byte is a backslash
    // Some results follow from the control moving a position out of a GBK character. In "a" +
    // zhong, caret 2 lies between the two bytes and moves back to 1, so Backspace removes the "a"
    // and leaves zhong with the caret at 0. A lead byte sent by itself waits for its trail byte:
    // followed by '1' it is dropped and one change is reported, and followed by Backspace it
    // vanishes while the "b" before it is deleted. With a limit of 4, pasting two GBK characters
    // after "ab" fits one, and EN_MAXTEXT comes ahead of the change pair.
    const std::vector<EditRow> rows = {
        {"a character goes in at the caret", 0, 0, "ab", 1, 1, "", {Typed("x")}, "axb", 2, 2, changed, nullptr},
        {"a character replaces the selection", 0, 0, "abcd", 1, 3, "", {Typed("x")}, "axd", 2, 2, changed, nullptr},
        {"an input method's GBK character goes in whole",
         0,
         0,
         "ab",
         2,
         2,
         "",
         {Committed(zhong)},
         "ab" + zhong,
         4,
         4,
         changed,
         nullptr},
        {"Backspace takes a whole GBK character",
         0,
         0,
         "a" + zhong,
         3,
         3,
         "",
         {Key(VK_BACK)},
         "a",
         1,
         1,
         changed,
         nullptr},
        {"Backspace at the start changes nothing", 0, 0, "ab", 0, 0, "", {Key(VK_BACK)}, "ab", 0, 0, {}, nullptr},
        {"Delete takes the GBK character after the caret",
         0,
         0,
         trailSep + "b",
         0,
         0,
         "",
         {Key(VK_DELETE)},
         "b",
         0,
         0,
         changed,
         nullptr},
        {"Left steps over a character whose trail byte is a letter",
         0,
         0,
         trailA + "z",
         3,
         3,
         "",
         {Key(VK_LEFT), Key(VK_LEFT)},
         trailA + "z",
         0,
         0,
         {},
         nullptr},
        {"Right steps over a whole GBK character",
         0,
         0,
         zhong + "z",
         0,
         0,
         "",
         {Key(VK_RIGHT)},
         zhong + "z",
         2,
         2,
         {},
         nullptr},
        {"Home and End move the caret and drop the selection",
         0,
         0,
         "abc",
         1,
         2,
         "",
         {Key(VK_END)},
         "abc",
         3,
         3,
         {},
         nullptr},
        {"Shift+Home selects back to the start", 0, 0, "abc", 2, 2, "", {Shifted(VK_HOME)}, "abc", 0, 2, {}, nullptr},
        {"Shift+Left selects a whole GBK character",
         0,
         0,
         "a" + zhong,
         3,
         3,
         "",
         {Shifted(VK_LEFT)},
         "a" + zhong,
         1,
         3,
         {},
         nullptr},
        {"Ctrl+A selects everything", 0, 0, "abc", 1, 1, "", {Ctrl('A')}, "abc", 0, 3, {}, nullptr},
        {"Ctrl+C copies the selection and changes nothing",
         0,
         0,
         "abcd",
         1,
         3,
         "",
         {Ctrl('C')},
         "abcd",
         1,
         3,
         {},
         "bc"},
        {"Ctrl+X cuts the selection", 0, 0, "abcd", 1, 3, "", {Ctrl('X')}, "ad", 1, 1, changed, "bc"},
        {"Ctrl+V pastes over the selection",
         0,
         0,
         "abcd",
         1,
         3,
         "x" + zhong,
         {Ctrl('V')},
         "ax" + zhong + "d",
         4,
         4,
         changed,
         nullptr},
        {"Ctrl+Z takes back the typing",
         0,
         0,
         "ab",
         2,
         2,
         "",
         {Typed("c"), Ctrl('Z')},
         "ab",
         2,
         2,
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         nullptr},
        {"a read-only edit takes no character",
         ES_READONLY,
         0,
         "abc",
         3,
         3,
         "",
         {Typed("x"), Key(VK_BACK)},
         "abc",
         3,
         3,
         {},
         nullptr},
        {"a read-only edit still copies", ES_READONLY, 0, "abc", 0, 2, "", {Ctrl('C')}, "abc", 0, 2, {}, "ab"},
        {"a number-only edit refuses a letter", ES_NUMBER, 0, "12", 2, 2, "", {Typed("a")}, "12", 2, 2, {}, nullptr},
        {"a number-only edit takes a digit", ES_NUMBER, 0, "12", 2, 2, "", {Typed("3")}, "123", 3, 3, changed, nullptr},
        {"a full edit refuses the character and says so",
         0,
         3,
         "abc",
         3,
         3,
         "",
         {Typed("d")},
         "abc",
         3,
         3,
         {EN_MAXTEXT},
         nullptr},
        {"a GBK character that would pass the limit stays out whole",
         0,
         3,
         "ab",
         2,
         2,
         "",
         {Committed(zhong)},
         "ab",
         2,
         2,
         {EN_MAXTEXT},
         nullptr},
        {"Enter, Esc and Tab type nothing into a one-line edit",
         0,
         0,
         "ab",
         1,
         1,
         "",
         {Key(VK_RETURN), Key(VK_ESCAPE), Key(VK_TAB)},
         "ab",
         1,
         1,
         {},
         nullptr},
        {"Enter in a multi-line edit breaks the line",
         ES_MULTILINE,
         0,
         "ab",
         1,
         1,
         "",
         {Key(VK_RETURN)},
         "a\r\nb",
         3,
         3,
         changed,
         nullptr},
        {"Backspace after a line break takes CR and LF together",
         ES_MULTILINE,
         0,
         "a\r\nb",
         3,
         3,
         "",
         {Key(VK_BACK)},
         "ab",
         1,
         1,
         changed,
         nullptr},
        {"Shift+End selects to the end", 0, 0, "abc", 1, 1, "", {Shifted(VK_END)}, "abc", 1, 3, {}, nullptr},
        {"Shift+Right selects a whole GBK character",
         0,
         0,
         zhong + "z",
         0,
         0,
         "",
         {Shifted(VK_RIGHT)},
         zhong + "z",
         0,
         2,
         {},
         nullptr},
        {"Backspace takes the selection alone", 0, 0, "abcd", 1, 3, "", {Key(VK_BACK)}, "ad", 1, 1, changed, nullptr},
        {"Delete takes the selection alone", 0, 0, "abcd", 1, 3, "", {Key(VK_DELETE)}, "ad", 1, 1, changed, nullptr},
        {"Delete at the end changes nothing", 0, 0, "ab", 2, 2, "", {Key(VK_DELETE)}, "ab", 2, 2, {}, nullptr},
        {"Shift+Delete cuts the selection", 0, 0, "abcd", 1, 3, "", {Shifted(VK_DELETE)}, "ad", 1, 1, changed, "bc"},
        {"WM_COPY copies the selection", 0, 0, "abcd", 1, 3, "", {Sent(WM_COPY)}, "abcd", 1, 3, {}, "bc"},
        {"WM_CUT cuts the selection", 0, 0, "abcd", 1, 3, "", {Sent(WM_CUT)}, "ad", 1, 1, changed, "bc"},
        {"WM_PASTE pastes over the selection",
         0,
         0,
         "abcd",
         1,
         3,
         "xy",
         {Sent(WM_PASTE)},
         "axyd",
         3,
         3,
         changed,
         nullptr},
        {"WM_CLEAR deletes the selection and WM_UNDO brings it back selected",
         0,
         0,
         "abcd",
         1,
         3,
         "",
         {Sent(WM_CLEAR), Sent(WM_UNDO)},
         "abcd",
         1,
         3,
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         nullptr},
        {"a one-line edit pastes the first line alone",
         0,
         0,
         "ab",
         2,
         2,
         "xy\r\nz",
         {Sent(WM_PASTE)},
         "abxy",
         4,
         4,
         changed,
         nullptr},
        {"a paste past the limit keeps whole GBK characters and says so",
         0,
         4,
         "ab",
         2,
         2,
         zhong + zhong,
         {Sent(WM_PASTE)},
         "ab" + zhong,
         4,
         4,
         {EN_MAXTEXT, EN_UPDATE, EN_CHANGE},
         nullptr},
        {"a read-only edit pastes nothing", ES_READONLY, 0, "ab", 2, 2, "x", {Sent(WM_PASTE)}, "ab", 2, 2, {}, nullptr},
        {"a password edit neither copies nor cuts",
         ES_PASSWORD,
         0,
         "abc",
         0,
         3,
         "kept",
         {Ctrl('C'), Sent(WM_COPY), Sent(WM_CUT)},
         "abc",
         0,
         3,
         {},
         "kept"},
        {"EM_SETSEL 0, -1 selects everything",
         0,
         0,
         "abc",
         1,
         1,
         "",
         {Sent(EM_SETSEL, 0, -1)},
         "abc",
         0,
         3,
         {},
         nullptr},
        {"EM_SETSEL -1 drops the selection and keeps the caret",
         0,
         0,
         "abc",
         0,
         2,
         "",
         {Sent(EM_SETSEL, static_cast<WPARAM>(-1), 0)},
         "abc",
         2,
         2,
         {},
         nullptr},
        {"EM_SETSEL past the end stops at the end", 0, 0, "abc", 1, 99, "", {}, "abc", 1, 3, {}, nullptr},
        {"a reversed selection is replaced as any other",
         0,
         0,
         "abcd",
         3,
         1,
         "",
         {Typed("x")},
         "axd",
         2,
         2,
         changed,
         nullptr},
        {"EM_SETSEL inside a GBK character puts the caret before it",
         0,
         0,
         "a" + zhong,
         2,
         2,
         "",
         {},
         "a" + zhong,
         1,
         1,
         {},
         nullptr},
        {"a selection ending inside a GBK character leaves it out",
         0,
         0,
         "a" + zhong + "b",
         0,
         2,
         "",
         {},
         "a" + zhong + "b",
         0,
         1,
         {},
         nullptr},
        {"Backspace from a caret set inside a GBK character never splits it",
         0,
         0,
         "a" + zhong,
         2,
         2,
         "",
         {Key(VK_BACK)},
         zhong,
         0,
         0,
         changed,
         nullptr},
        {"EM_REPLACESEL puts its text in at the caret",
         0,
         0,
         "ab",
         1,
         1,
         "",
         {Sent(EM_REPLACESEL, TRUE, 0, "xy")},
         "axyb",
         3,
         3,
         changed,
         nullptr},
        {"a lead byte followed by no trail byte is dropped",
         0,
         0,
         "ab",
         2,
         2,
         "",
         {Sent(WM_CHAR, 0xD6), Sent(WM_CHAR, '1')},
         "ab1",
         3,
         3,
         changed,
         nullptr},
        {"a lead byte then Backspace leaves no half character",
         0,
         0,
         "ab",
         2,
         2,
         "",
         {Sent(WM_CHAR, 0xD6), Key(VK_BACK)},
         "a",
         1,
         1,
         changed,
         nullptr},
        {"a number-only edit refuses a GBK character",
         ES_NUMBER,
         0,
         "12",
         2,
         2,
         "",
         {Committed(zhong)},
         "12",
         2,
         2,
         {},
         nullptr},
    };
    // A new form and control are made for each row, so text, selection and undo state do not carry
    // over. The clipboard belongs to the system and does.
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        if (!row.clipboard.empty()) vxtest::SetClipboardText(row.clipboard);
        HWND edit = parent.Make("EDIT", ES_AUTOHSCROLL | row.style, row.text.c_str());
        // A limit of 0 skips the message, leaving the control's default limit. The limit restrains
        // typing and pasting, not the text the control was created with.
        if (row.limit) SendMessageA(edit, EM_LIMITTEXT, row.limit, 0);
        SendMessageA(edit, EM_SETSEL, row.selStart, row.selEnd);
        // Drops what creation, focus and the setup messages caused, so a row that expects no
        // notifications can expect an empty list.
        parent.notes.clear();
        for (const Input& in : row.input) parent.Give(edit, in);
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // EXPECT lets the remaining checks and rows run, and SCOPED_TRACE puts the row's name on
        // each failure.
        EXPECT_EQ(WindowText(edit), row.wantText);
        EXPECT_EQ(int(start), row.wantStart);
        EXPECT_EQ(int(end), row.wantEnd);
        EXPECT_EQ(parent.notes, row.wantNotes);
        // Checked where a row names a value. The password row uses this to show that nothing was
        // copied: it puts "kept" on the clipboard and expects to find it there afterwards.
        if (row.wantClipboard) {
            EXPECT_EQ(vxtest::ClipboardText(), row.wantClipboard);
        }
    }
}

// ---- list box ----

struct ListRow {
    const char* name;
    DWORD style;
    int selected;  // -1: none
    std::vector<Input> input;
    // The index LB_GETCURSEL answers, or -1, the value of LB_ERR, when nothing is selected.
    int wantSelected;
    std::vector<int> wantNotes;
};

TEST(ListBoxConformance, KeysClicksSelectionAndNotifications) {
    // The list has no LBS_SORT, so the indices in the rows are the places here. Two items start
    // with b in different case and none with z, which the letter rows depend on: from item 0 the
    // first "b" finds Banana at 1, and the second goes on to blue at 2.
    const std::vector<const char*> items = {"apple", "Banana", "blue", "\xD6\xD0\xCE\xC4", "cherry"};
    // A notification reports a change the user made: LB_SETCURSEL gives none, nor does a key that
    // leaves the selection where it was. A double click gives two, LBN_SELCHANGE from its first
    // press and then LBN_DBLCLK.
    const std::vector<ListRow> rows = {
        {"Down moves to the next item", LBS_NOTIFY, 0, {Key(VK_DOWN)}, 1, {LBN_SELCHANGE}},
        {"Up moves to the item before", LBS_NOTIFY, 2, {Key(VK_UP)}, 1, {LBN_SELCHANGE}},
        {"End moves to the last item", LBS_NOTIFY, 0, {Key(VK_END)}, 4, {LBN_SELCHANGE}},
        {"Home moves to the first item", LBS_NOTIFY, 3, {Key(VK_HOME)}, 0, {LBN_SELCHANGE}},
        {"a letter selects the next item it starts, in either case", LBS_NOTIFY, 0, {Typed("b")}, 1, {LBN_SELCHANGE}},
        {"the same letter again selects the one after",
         LBS_NOTIFY,
         0,
         {Typed("b"), Typed("b")},
         2,
         {LBN_SELCHANGE, LBN_SELCHANGE}},
        {"a letter no item starts with changes nothing", LBS_NOTIFY, 1, {Typed("z")}, 1, {}},
        {"a click selects the item", LBS_NOTIFY, 0, {ClickItem(3)}, 3, {LBN_SELCHANGE}},
        {"a double click selects and says so", LBS_NOTIFY, 0, {DoubleClickItem(2)}, 2, {LBN_SELCHANGE, LBN_DBLCLK}},
        {"without LBS_NOTIFY the parent hears nothing", 0, 0, {Key(VK_DOWN), ClickItem(4)}, 4, {}},
        {"PageDown moves a page, stopping at the last item", LBS_NOTIFY, 0, {Key(VK_NEXT)}, 4, {LBN_SELCHANGE}},
        {"Down at the last item stays and says nothing", LBS_NOTIFY, 4, {Key(VK_DOWN)}, 4, {}},
        {"LB_SETCURSEL selects without a notification", LBS_NOTIFY, 0, {Sent(LB_SETCURSEL, 3)}, 3, {}},
        {"LB_SETCURSEL -1 clears the selection", LBS_NOTIFY, 2, {Sent(LB_SETCURSEL, static_cast<WPARAM>(-1))}, -1, {}},
    };
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        HWND list = parent.Make("LISTBOX", WS_VSCROLL | row.style);
        for (const char* item : items) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageA(list, LB_SETCURSEL, row.selected, 0);
        parent.Settle();
        // Focus and setup notifications must not count toward the row.
        parent.notes.clear();
        for (const Input& in : row.input) parent.Give(list, in);
        EXPECT_EQ(int(SendMessageA(list, LB_GETCURSEL, 0, 0)), row.wantSelected);
        EXPECT_EQ(parent.notes, row.wantNotes);
    }
}

// Sent without going through Give, since the answer of LB_SETCURSEL itself is being checked. For
// -1 the answer is LB_ERR although the call does what was asked and clears the selection.
TEST(ListBoxConformance, SetCurSelAnswersTheItemOrLbErr) {
    Parent parent;
    HWND list = parent.Make("LISTBOX", LBS_NOTIFY);
    for (const char* item : {"a", "b", "c"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    struct Case {
        int index;
        LRESULT answer;
        int selected;
    };
    // The cases share one list and run in this order, so -1 is tried while item 1 is selected and
    // has something to clear, and 2 is then chosen from an empty selection.
    for (Case c : std::vector<Case>{{1, 1, 1}, {-1, LB_ERR, -1}, {2, 2, 2}}) {
        EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.index), 0), c.answer) << c.index;
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected) << c.index;
    }
}

struct MultiRow {
    const char* name;
    DWORD style;
    std::vector<Input> input;
    // Indices in rising order, the order in which LB_GETSELITEMS fills them in, whatever order
    // they were clicked in.
    std::vector<int> wantSelected;
    // Kept apart from the selection because the two can differ: after clicks on 1, 3 and 1 in a
    // toggling list the caret is at 1 while item 3 alone is selected.
    int wantCaret;
    std::vector<int> wantNotes;
};

TEST(ListBoxConformance, MultipleSelectionByClicksAndKeys) {
    const int change = LBN_SELCHANGE;
    // With the extended style a plain click replaces the selection and sets the anchor for Shift;
    // with the multiple style a click toggles one item and leaves the others.
    const DWORD extended = LBS_NOTIFY | LBS_EXTENDEDSEL, multiple = LBS_NOTIFY | LBS_MULTIPLESEL;
    // No item is selected at the start, so the first click in a row also sets the anchor or the
    // caret. After a click on 1, two Shift+Down presses move the caret to 3 and select 1 to 3,
    // with a notification for each of the three inputs. In the toggling list Down moves the caret
    // from 1 to 2 without selecting, and Space then adds item 2.
    const std::vector<MultiRow> rows = {
        {"a click selects the item alone", extended, {ClickItem(1), ClickItem(3)}, {3}, 3, {change, change}},
        {"Shift+click selects the range from the anchor",
         extended,
         {ClickItem(1), ShiftClickItem(3)},
         {1, 2, 3},
         3,
         {change, change}},
        {"Ctrl+click adds an item", extended, {ClickItem(0), CtrlClickItem(2)}, {0, 2}, 2, {change, change}},
        {"Down selects the next item alone", extended, {ClickItem(1), Key(VK_DOWN)}, {2}, 2, {change, change}},
        {"Shift+Down extends the range from the anchor",
         extended,
         {ClickItem(1), Shifted(VK_DOWN), Shifted(VK_DOWN)},
         {1, 2, 3},
         3,
         {change, change, change}},
        {"a click toggles the item",
         multiple,
         {ClickItem(1), ClickItem(3), ClickItem(1)},
         {3},
         1,
         {change, change, change}},
        {"Down moves the caret alone and still says so",
         multiple,
         {ClickItem(1), Key(VK_DOWN)},
         {1},
         2,
         {change, change}},
        {"Space toggles the item at the caret",
         multiple,
         {ClickItem(1), Key(VK_DOWN), Key(VK_SPACE)},
         {1, 2},
         2,
         {change, change, change}},
    };
    for (const MultiRow& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        HWND list = parent.Make("LISTBOX", WS_VSCROLL | row.style);
        for (const char* item : {"apple", "Banana", "blue", "cherry", "date"})
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        parent.Settle();
        parent.notes.clear();
        for (const Input& in : row.input) parent.Give(list, in);
        // Eight places are more than the five items can fill. The message answers how many it
        // wrote, and the vector is cut to that count before comparing. The style must allow
        // several selections, since LB_GETSELITEMS answers LB_ERR for a single-selection list,
        // which is no usable size.
        std::vector<int> selected(8, -1);
        selected.resize(static_cast<size_t>(
            SendMessageA(list, LB_GETSELITEMS, selected.size(), reinterpret_cast<LPARAM>(selected.data()))));
        EXPECT_EQ(selected, row.wantSelected);
        EXPECT_EQ(int(SendMessageA(list, LB_GETCARETINDEX, 0, 0)), row.wantCaret);
        EXPECT_EQ(parent.notes, row.wantNotes);
    }
}

// ---- combo box ----

struct ComboRow {
    const char* name;
    DWORD style;
    // Picked with CB_SETCURSEL before the input, which also puts the item's text into the box.
    int selected;
    std::vector<Input> input;
    int wantSelected;
    // The text of the combo window itself, which for a drop-down combo is what its edit holds. It
    // may differ from the selected item: after typing x the text is "IF1506x" while the selection
    // is still 0.
    std::string wantText;
    std::vector<int> wantNotes;
};

TEST(ComboBoxConformance, KeysEditingSelectionAndNotifications) {
    // Added without CBS_SORT, so the rows' indices are the places here. The first item is 6 bytes
    // long, which the caret position set in the loop relies on.
    const std::vector<const char*> items = {"IF1506", "IF1509", "\xD6\xD0\xCE\xC4", "TF1509"};
    // The order of notifications is part of what is checked. Closing the list reports how it
    // ended, CBN_SELENDOK or CBN_SELENDCANCEL, before CBN_CLOSEUP, and a new pick is reported
    // before both. Changes made by message, through CB_SETCURSEL or WM_SETTEXT, give no
    // notification, while typing in the edit gives CBN_EDITUPDATE and then CBN_EDITCHANGE.
    const std::vector<ComboRow> rows = {
        {"Down in a closed list picks the next item",
         CBS_DROPDOWNLIST,
         0,
         {Key(VK_DOWN)},
         1,
         "IF1509",
         {CBN_SELCHANGE}},
        {"Up at the first item changes nothing", CBS_DROPDOWNLIST, 0, {Key(VK_UP)}, 0, "IF1506", {}},
        {"End picks the last item", CBS_DROPDOWNLIST, 1, {Key(VK_END)}, 3, "TF1509", {CBN_SELCHANGE}},
        {"Home picks the first item", CBS_DROPDOWNLIST, 2, {Key(VK_HOME)}, 0, "IF1506", {CBN_SELCHANGE}},
        {"typing into the edit says it changed",
         CBS_DROPDOWN,
         0,
         {Typed("x")},
         0,
         "IF1506x",
         {CBN_EDITUPDATE, CBN_EDITCHANGE}},
        {"Backspace in the edit says it changed",
         CBS_DROPDOWN,
         0,
         {Key(VK_BACK)},
         0,
         "IF150",
         {CBN_EDITUPDATE, CBN_EDITCHANGE}},
        {"CB_SETCURSEL picks the item and says nothing",
         CBS_DROPDOWNLIST,
         0,
         {Sent(CB_SETCURSEL, 2)},
         2,
         "\xD6\xD0\xCE\xC4",
         {}},
        {"CB_SETCURSEL -1 empties the box",
         CBS_DROPDOWNLIST,
         1,
         {Sent(CB_SETCURSEL, static_cast<WPARAM>(-1))},
         -1,
         "",
         {}},
        {"WM_SETTEXT writes a drop-down combo's edit without an edit notice",
         CBS_DROPDOWN,
         0,
         {Sent(WM_SETTEXT, 0, 0, "rb2510")},
         0,
         "rb2510",
         {}},
        {"CB_SETCURSEL writes a drop-down combo's edit without an edit notice",
         CBS_DROPDOWN,
         0,
         {Sent(CB_SETCURSEL, 1)},
         1,
         "IF1509",
         {}},
        {"Down in a drop-down combo's edit picks the next item",
         CBS_DROPDOWN,
         0,
         {Key(VK_DOWN)},
         1,
         "IF1509",
         {CBN_SELCHANGE}},
        {"F4 drops the list and Esc closes it unchanged",
         CBS_DROPDOWNLIST,
         0,
         {Key(VK_F4), Key(VK_ESCAPE)},
         0,
         "IF1506",
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"Down in the dropped list picks and Enter closes it",
         CBS_DROPDOWNLIST,
         0,
         {Key(VK_F4), Key(VK_DOWN), Key(VK_RETURN)},
         1,
         "IF1509",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"F4 and Enter in a drop-down combo's edit work the list",
         CBS_DROPDOWN,
         0,
         {Key(VK_F4), Key(VK_DOWN), Key(VK_RETURN)},
         1,
         "IF1509",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"a click on a dropped item picks it and closes the list",
         CBS_DROPDOWNLIST,
         0,
         {Key(VK_F4), ClickDroppedItem(3)},
         3,
         "TF1509",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
    };
    for (const ComboRow& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        HWND combo = parent.Make("COMBOBOX", row.style);
        for (const char* item : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageA(combo, CB_SETCURSEL, row.selected, 0);
        HWND target = combo;
        // A drop-down combo takes its keys in an inner edit, so the input has to go there; a
        // drop-down list has no edit and takes them itself. The test is for equality because the
        // style values overlap: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST 3, so a bit test would
        // match both. A row that adds further style bits would not pass it.
        if (row.style == CBS_DROPDOWN) {
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
            // This ASSERT stands in the test body, so a failure ends the test and the remaining
            // rows are not run.
            ASSERT_NE(info.hwndItem, nullptr);
            target = info.hwndItem;
            // Puts the caret after "IF1506", the item the drop-down rows start with, so that x is
            // added at the end and Backspace leaves "IF150".
            SendMessageA(target, EM_SETSEL, 6, 6);
        }
        parent.Settle();
        parent.notes.clear();
        // Keys go to target, but Give sends a row's messages to the combo and looks up the dropped
        // list from the combo too.
        for (const Input& in : row.input) parent.Give(target, in);
        EXPECT_EQ(int(SendMessageA(combo, CB_GETCURSEL, 0, 0)), row.wantSelected);
        EXPECT_EQ(WindowText(combo), row.wantText);
        EXPECT_EQ(parent.notes, row.wantNotes);
    }
}

}  // namespace
