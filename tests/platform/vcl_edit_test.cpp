// Edits as a user drives them: the editing shortcuts as control characters, the clipboard (byte limits, GBK
// characters, passwords), one level of undo and the context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "win32/memoryapi.h"
#include "tests/shared/edit_typing.h"

namespace {

template <class Edit>
struct FormWith {
    TForm* form = new TForm(nullptr);
    Edit* edit = new Edit(form);
    explicit FormWith(int w = 200, int h = 24) {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, w + 40, h + 40);
        edit->SetBounds(10, 10, w, h);
        edit->Parent = form;
        form->Show();
        edit->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
        vxtest::Drain(H());  // the focus messages (and the select-all on entry) are through
    }
    ~FormWith() { delete form; }
    HWND H() const { return edit->Handle; }
    // Ctrl+letter types its control character, as a keyboard does.
    void Ctrl(char letter) {
        vxtest::PressCtrl(H(), letter);
        vxtest::Drain(H());
    }
    // The key is handled while Shift is still held.
    void Shifted(int vk) {
        vxtest::KeyDown(H(), vk, "", MK_SHIFT);
        vxtest::KeyUp(H(), vk, MK_SHIFT);
        vxtest::Drain(H());
        vxtest::KeyUp(H(), VK_SHIFT);
    }
    void Type(const std::string& text) {
        vxtest::CommitText(H(), text);
        vxtest::Drain(H());
    }
};

WNDPROC gOldEditProc = nullptr;
std::vector<UINT>* gSeen = nullptr;
HMENU gMenu = nullptr;

// Drops the paste shortcut's character, as an input filter does; every other message goes on.
LRESULT CALLBACK DropCtrlV(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gSeen) gSeen->push_back(msg);
    if (msg == WM_INITMENUPOPUP) gMenu = reinterpret_cast<HMENU>(wParam);
    if (msg == WM_CHAR && wParam == 0x16) return 0;
    return CallWindowProcA(gOldEditProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(EditClipboard, ShortcutsCutCopyPasteSelectAllAndUndoAsControlCharacters) {
    vxtest::SetClipboardText("");
    FormWith<TEdit> f;
    f.Type("价格abc");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "价格abc"; }));
    f.Ctrl('A');
    EXPECT_EQ(f.edit->SelLength, 7);
    f.Ctrl('C');
    EXPECT_EQ(vxtest::ClipboardText(), "价格abc");
    f.Ctrl('X');
    EXPECT_EQ(f.edit->Text, "");
    f.Ctrl('V');
    f.Ctrl('V');
    EXPECT_EQ(f.edit->Text, "价格abc价格abc");
    f.Ctrl('Z');  // the second paste undone
    EXPECT_EQ(f.edit->Text, "价格abc");
    f.Ctrl('Z');  // undoing the undo puts it back
    EXPECT_EQ(f.edit->Text, "价格abc价格abc");

    // Shift+Del cuts, Shift+Ins pastes, Ctrl+Ins copies.
    f.edit->SelStart = 0;
    f.edit->SelLength = 4;
    f.Shifted(VK_DELETE);
    EXPECT_EQ(f.edit->Text, "abc价格abc");
    EXPECT_EQ(vxtest::ClipboardText(), "价格");
    f.edit->SelStart = 3;
    f.Shifted(VK_INSERT);
    EXPECT_EQ(f.edit->Text, "abc价格价格abc");
}

TEST(EditClipboard, APasteKeepsTheByteLimitWholeCharactersAndOneLineInASingleLineEdit) {
    struct Case {
        const char* clip;
        int limit;
        bool multiline;
        const char* expect;
    };
    for (auto c : std::vector<Case>{
             {"中文字", 5, false, "ab中"},       // three bytes left: one character, never half of the next
             {"中文字", 3, false, "ab"},         // one byte left: nothing
             {"12\r\n34", 0, false, "ab12"},     // a single-line edit takes the first line
             {"12\n34", 0, true, "ab12\r\n34"},  // a multi-line edit keeps its lines, as CR LF
         }) {
        vxtest::SetClipboardText(c.clip);
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 200);
        TCustomEdit* edit = c.multiline ? static_cast<TCustomEdit*>(new TMemo(&form)) : new TEdit(&form);
        edit->Parent = &form;
        edit->SetText("ab");
        edit->MaxLength = c.limit;
        edit->SelStart = 2;
        edit->PasteFromClipboard();
        EXPECT_EQ(edit->Text, c.expect) << c.clip << " " << c.limit;
    }
}

TEST(EditClipboard, ANumberOnlyEditRefusesAPasteWithANonDigitAsItRefusesTypingOne) {
    FormWith<TEdit> f;
    SetWindowLongA(f.H(), GWL_STYLE, GetWindowLongA(f.H(), GWL_STYLE) | ES_NUMBER);
    f.Type("12x");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "12"; }));
    struct Case {
        const char* clip;
        const char* expect;
    };
    for (auto c : std::vector<Case>{
             {"34", "1234"},
             {"5a", "1234"},       // one letter refuses the whole text
             {"-6", "1234"},       // so does a sign
             {"7.5", "1234"},      // and a decimal point
             {"８", "1234"},       // a full-width digit is no digit
             {"9\r\nx", "12349"},  // only the first line reaches a single-line edit
         }) {
        vxtest::SetClipboardText(c.clip);
        f.edit->SelStart = AnsiString(f.edit->Text).Length();
        f.Ctrl('V');
        EXPECT_EQ(f.edit->Text, c.expect) << c.clip;
    }
}

TEST(EditClipboard, APasswordIsNeverCopiedOrCut) {
    FormWith<TEdit> f;
    f.edit->PasswordChar = '*';
    f.edit->Text = "secret";
    vxtest::SetClipboardText("keep");
    f.Ctrl('A');
    f.Ctrl('C');
    f.Ctrl('X');
    SendMessageA(f.H(), WM_COPY, 0, 0);
    EXPECT_EQ(vxtest::ClipboardText(), "keep");
    EXPECT_EQ(f.edit->Text, "secret");
    f.Ctrl('V');  // pasting into it still works
    EXPECT_EQ(f.edit->Text, "keep");
}

TEST(EditUndo, ARunOfTypingUndoesAsOneAndSettingTheTextForgetsIt) {
    FormWith<TEdit> f;
    f.edit->Text = "x";
    EXPECT_FALSE(f.edit->CanUndo());
    f.edit->SelStart = 1;
    f.Type("12");
    f.Type("3");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "x123"; }));
    EXPECT_TRUE(SendMessageA(f.H(), EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageA(f.H(), EM_UNDO, 0, 0));
    EXPECT_EQ(f.edit->Text, "x");
    f.edit->ReadOnly = true;
    EXPECT_FALSE(SendMessageA(f.H(), WM_UNDO, 0, 0));
    f.edit->ReadOnly = false;
    f.edit->Text = "new";
    EXPECT_FALSE(SendMessageA(f.H(), EM_CANUNDO, 0, 0));
}

TEST(EditShortcuts, ASubclassThatDropsTheCharacterDropsTheShortcutButNotTheMenusPaste) {
    FormWith<TEdit> f;
    vxtest::SetClipboardText("IF2406");
    std::vector<UINT> seen;
    gSeen = &seen;
    gOldEditProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(f.H(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DropCtrlV)));
    f.Ctrl('V');
    EXPECT_EQ(f.edit->Text, "");

    // The context menu: the six items, enabled as the state allows; its paste is WM_PASTE through the subclass.
    std::vector<std::string> items;
    std::vector<bool> enabled;
    {
        vxtest::PopupMenus menus;
        menus.Choose(WM_PASTE, [&] {
            HMENU m = gMenu;
            if (!m) return false;
            for (int i = 0; i < GetMenuItemCount(m); ++i) {
                char text[64] = {};
                if (!GetMenuStringA(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION)) continue;
                items.push_back(text);
                enabled.push_back(!(GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED));
            }
            return true;
        });
        vxtest::Click(f.H(), 20, 10, 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Text == "IF2406"; }));
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{"撤销(&U)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)"}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_PASTE)), seen.end());
    SetWindowLongPtrA(f.H(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldEditProc));
    gSeen = nullptr;
}

TEST(MemoReturns, EnterBreaksTheLineOnlyWhenTheMemoWantsReturns) {
    for (bool wants : {true, false}) {
        FormWith<TMemo> f(200, 60);
        f.edit->WantReturns = wants;
        f.edit->SetFocus();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Focused(); }));
        f.Type("ab");
        vxtest::PressKey(f.H(), VK_RETURN, "\r");
        f.Type("c");
        ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(f.edit->Text).Length() >= 3; }));
        EXPECT_EQ(f.edit->Text, wants ? "ab\r\nc" : "abc") << wants;
    }
}
