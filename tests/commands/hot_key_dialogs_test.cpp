// The hot-key dialogs driven as a user does: the settings grid typed into and confirmed, with its questions, its
// save and its help page; the help window of the built-in keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/hot_key_dialogs.h"
#include "controls/xp_button.h"
#include "controls/xp_memo.h"
#include "controls/xp_string_grid.h"
#include "controls/xp_tab_control.h"
#include "core/hot_keys.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// Each fixture test gets its own user folder, loads the hot-key table and shows a real dialog,
// which it drives with clicks and key presses. Outcomes are read in three places: the grid's
// cells, HotKeyTable in memory and HotKey.ini on disk. Type fills a key cell, ClickOk confirms,
// and KeyText and Stored then read the table and the file. A vxtest::MessageBoxes object with its
// answers is set up before OK is clicked wherever a question may come. HotKeyTable is global, so
// it is loaded both before and after a test. The last test drives the help window alone, without
// the fixture.
class SetHotkeyDialog : public testing::Test {
  protected:
    SetHotkeyDialog() : user_(tree_.User()) {
        LoadHotKeys();
        dialog_ = new TSetHotkeyDlg(nullptr);
        dialog_->Show();
        // This is an EXPECT because a fatal assertion cannot be used in a constructor. The wait is
        // needed because the tests click at once.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog_->GetHandle()) != 0; }));
    }
    ~SetHotkeyDialog() override {
        delete dialog_;
        // Members are destroyed after this body, so the reload still runs with user_ in force.
        LoadHotKeys();
    }
    // The column comes first: 0 holds the command's name, 1 its key.
    std::string Cell(int col, int row) const { return AnsiString(dialog_->XPStringGrid1->Cells[col][row]).c_str(); }
    // Commands are numbered from 1 and the table from 0, so command 59 is HotKeyTable[58]. This
    // reads the key in force, which can differ from what the grid shows until OK succeeds.
    std::string KeyText(int number) const {
        char text[32] = {};
        HotKeyToText(HotKeyTable[number - 1], text);
        return text;
    }
    // The default "<absent>" tells a key missing from the file from one stored empty, which is how
    // a command without a hot key is expected to be saved. The names are "h" and the command's
    // number, such as h59.
    std::string Stored(int number) const {
        char value[64];
        GetPrivateProfileStringA("HotKey", ("h" + std::to_string(number)).c_str(), "<absent>", value, sizeof value,
                                 (tree_.User() + "/HotKey.ini").c_str());
        return value;
    }
    // The key cell of a command's row clicked, emptied and typed into, key by key.
    HWND Type(int number, const std::string& text) {
        TXPStringGrid* grid = dialog_->XPStringGrid1;
        // A row is found by the entry's order field, not by its number: command 82 sits in row 1.
        const int row = HotKeyTable[number - 1].order;
        // The row is scrolled to the top first, because a row out of view has no place on screen
        // that could be clicked.
        grid->TopRow = row;
        const TRect r = grid->CellRect(1, row);
        vxtest::Click(grid->GetHandle(), r.left + 8, (r.top + r.bottom) / 2);
        HWND edit = nullptr;
        // Typing may begin only when the focus is in a child of the grid and the wanted row is
        // current. Otherwise the keys could land in the grid itself or in the cell edited before.
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            edit = GetFocus();
            return edit && edit != grid->GetHandle() && IsChild(grid->GetHandle(), edit) && grid->Row == row;
        }));
        // The caret goes to the end so that each Backspace removes one character before it. The
        // length is read once, before the first press.
        vxtest::PressKey(edit, VK_END);
        for (int n = GetWindowTextLengthA(edit); n > 0; --n) vxtest::PressKey(edit, VK_BACK, "\b");
        // The virtual key of a letter is its capital, while the character is passed as typed: 'c'
        // is sent as key 'C' with the text "c", so lower case reaches the cell. The cast keeps
        // toupper within its defined range.
        for (char c : text) vxtest::PressKey(edit, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
        return edit;
    }
    // Callers read ModalResult, the table and the file straight after this returns, so the click
    // has to be handled by then.
    void ClickOk() {
        TXPButton* ok = dialog_->XPButton1;
        vxtest::Click(ok->GetHandle(), ok->Width / 2, ok->Height / 2);
        vxtest::Drain(ok->GetHandle());
    }

    // The order matters: user_ takes its path from tree_, so tree_ must be built first, and it is
    // destroyed last.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TSetHotkeyDlg* dialog_ = nullptr;
};

TEST_F(SetHotkeyDialog, RowsSitAtTheEntriesPositionsAndTheHelpTabSwapsTheGridForTheMemo) {
    TXPStringGrid* grid = dialog_->XPStringGrid1;
    EXPECT_EQ(grid->RowCount, 83);
    EXPECT_EQ(grid->ColCount, 2);
    EXPECT_EQ(grid->ColWidths[0], 100);
    EXPECT_EQ(grid->ColWidths[1], 280);
    EXPECT_EQ(grid->DefaultRowHeight, 18);
    EXPECT_EQ(AnsiString(dialog_->Caption), "设置快捷键");
    struct Row {
        int row;
        const char* name;
        const char* key;
    };
    // The samples cover both ends of the grid and its middle. Rows count from 0, so row 82 is the
    // last of the 83. Row 1 stands for a command that has no key.
    for (const Row& r : std::vector<Row>{{0, "闪电图", "0+ENTER"},
                                         {1, "分时图", ""},
                                         {44, "反向周期循环", "SHIFT+F8"},
                                         {45, "新闻资讯", "F9"},
                                         {61, "全屏", "CTRL+P"},
                                         {82, "退出", "ALT+F4"}}) {
        EXPECT_EQ(Cell(0, r.row), r.name) << r.row;
        EXPECT_EQ(Cell(1, r.row), r.key) << r.row;
    }

    const vxtest::WindowImage keysPage = vxtest::GrabWindow(dialog_->GetHandle());
    packgrab::SavePng("set_hotkey_dialog", keysPage.pixels, keysPage.width, keysPage.height);

    TXPTabControl* tabs = dialog_->XPTabControl1;
    const TRect help = tabs->TabRect(1);
    vxtest::Click(tabs->GetHandle(), (help.left + help.right) / 2, (help.top + help.bottom) / 2);
    // Both conditions are awaited, since a memo shown over a grid that is still visible would not
    // be a swap.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->XPMemo1->Visible && !grid->Visible; }));
    EXPECT_NE(std::string(AnsiString(dialog_->XPMemo1->Lines->Text).c_str()).find("举例："), std::string::npos);
    const vxtest::WindowImage helpPage = vxtest::GrabWindow(dialog_->GetHandle());
    packgrab::SavePng("set_hotkey_help_page", helpPage.pixels, helpPage.width, helpPage.height);
    const TRect keys = tabs->TabRect(0);
    vxtest::Click(tabs->GetHandle(), (keys.left + keys.right) / 2, (keys.top + keys.bottom) / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->Visible && !dialog_->XPMemo1->Visible; }));
}

TEST_F(SetHotkeyDialog, OkNormalisesTheRowsInEntryOrderAskingForEveryTextThatIsNotInItsNormalForm) {
    struct Case {
        int number;
        const char* typed;
        const char* stored;
        bool asked;
    };
    // Case alone raises no question, but any other difference from the normal form does. "AB" is
    // cut to "A", "CTRL+Q+ENTER" loses its last part and "ctrl + a" loses its spaces, which makes
    // three questions for six rows. An empty text is already normal and means no key.
    const std::vector<Case> cases = {
        {59, "ctrl+shift+p", "CTRL+SHIFT+P", false},  // differs only in case
        {61, "AB", "A", true},
        {67, "CTRL+Q+ENTER", "CTRL+Q", true},
        {68, "ctrl + a", "CTRL+A", true},
        {46, "F10", "F10", false},
        {42, "", "", false},  // no key
    };
    for (const Case& c : cases) Type(c.number, c.typed);
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDYES);
    ClickOk();
    ASSERT_EQ(dialog_->ModalResult, mrOk);
    const std::vector<VxMessageBoxRequest> asked = boxes.Asked();
    // This one is fatal because the checks below index up to asked[2], the question about entry
    // 68.
    ASSERT_EQ(asked.size(), 3u) << "rows 61, 67, 68 in entry order";
    EXPECT_EQ(asked[2].textGbk,
              "“套利分析”的快捷键“ctrl + a”格式不正确。点击“是”将其设置为“CTRL+A”，点击“否”手工修改。");
    EXPECT_EQ(asked[2].captionGbk, "错误");
    // Masking checks that these flags are present and lets others be set as well.
    EXPECT_EQ(asked[2].type & (MB_YESNO | MB_ICONQUESTION | MB_TOPMOST), UINT(MB_YESNO | MB_ICONQUESTION | MB_TOPMOST));
    EXPECT_NE(asked[0].textGbk.find("“AB”"), std::string::npos);
    // After a successful OK the table in memory and the file must agree on the normal form,
    // whether or not a question was asked.
    for (const Case& c : cases) {
        EXPECT_EQ(KeyText(c.number), c.stored) << c.number;
        EXPECT_EQ(Stored(c.number), c.stored) << c.number;
    }
    EXPECT_EQ(Cell(1, HotKeyTable[68 - 1].order), "CTRL+A") << "Yes puts the normal form in the cell";
    EXPECT_EQ(Stored(1), "0+ENTER") << "the whole table is written";
}

TEST_F(SetHotkeyDialog, NoOrCancelLeaveTheKeysInForceAndTheFileAsTheyWere) {
    // Entry 59 is acceptable and comes before 68, whose spaces raise the question. By the time No
    // is answered, 59 has already been read, which is what makes the check that it is not in force
    // worthwhile.
    Type(59, "ctrl+shift+p");
    Type(68, "ctrl + a");
    {
        vxtest::MessageBoxes boxes;
        // One answer is enough, because No ends the confirmation at the first question.
        boxes.Answer(IDNO);
        ClickOk();
        EXPECT_EQ(boxes.Count(), 1u);
    }
    EXPECT_EQ(dialog_->ModalResult, mrNone) << "the dialog stays open";
    EXPECT_EQ(KeyText(59), "CTRL+P") << "a row read before the No is not in force";
    EXPECT_FALSE(std::filesystem::exists(tree_.User() + "/HotKey.ini"));
    EXPECT_EQ(Cell(1, HotKeyTable[68 - 1].order), "ctrl + a") << "left for the user to mend";

    TXPButton* cancel = dialog_->XPButton2;
    vxtest::Click(cancel->GetHandle(), cancel->Width / 2, cancel->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrCancel; }));
    EXPECT_EQ(KeyText(59), "CTRL+P");
    EXPECT_FALSE(std::filesystem::exists(tree_.User() + "/HotKey.ini"));
}

// A key typed for one command while another has it is refused with a word, and nothing is saved; keys the table
// already shares (the built-in typed codes) are not held against a change elsewhere.
TEST_F(SetHotkeyDialog, AKeyAnotherCommandHasIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        std::vector<std::pair<int, const char*>> typed;
        int refusedRow;  // the entry whose row is selected for mending; 0: accepted
    };
    // The refused cases must come first, since they check that no file exists and that the
    // original keys hold. The accepted ones write HotKey.ini, and the fourth case loads what the
    // third saved. Conflicts are judged on the whole new set: in the third case 63 gives up CTRL+M
    // for CTRL+K, so 82 may take CTRL+M. In the second, "ctrl+k" and "CTRL+K" count as one key,
    // and row 59 is selected although 82 was typed first.
    const std::vector<Case> cases = {
        {{{82, "CTRL+M"}}, 82},                  // 分时图 given 添加板块's key
        {{{82, "ctrl+k"}, {59, "CTRL+K"}}, 59},  // two rows given one new key
        {{{63, "CTRL+K"}, {82, "CTRL+M"}}, 0},   // a key handed on in one go
        {{{59, "CTRL+SHIFT+P"}}, 0},
    };
    for (const Case& c : cases) {
        // The table is reloaded before the new dialog is built, so that each case starts from what
        // is on disk and not from texts typed in the case before.
        LoadHotKeys();
        delete dialog_;
        dialog_ = new TSetHotkeyDlg(nullptr);
        dialog_->Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog_->GetHandle()) != 0; }));
        for (const auto& [number, text] : c.typed) Type(number, text);
        vxtest::MessageBoxes boxes;
        boxes.AnswerAllWith(IDYES);
        ClickOk();
        const std::string first = std::to_string(c.typed[0].first);
        if (c.refusedRow == 0) {
            EXPECT_EQ(dialog_->ModalResult, mrOk) << first;
            // The last typed entry is compared in the file and in the table, so a save that
            // reached only one of them fails.
            EXPECT_EQ(Stored(c.typed.back().first), KeyText(c.typed.back().first)) << first;
            continue;
        }
        const std::vector<VxMessageBoxRequest> asked = boxes.Asked();
        ASSERT_FALSE(asked.empty()) << first;
        EXPECT_EQ(asked.back().textGbk, "指定的快捷键与其它快捷键冲突，请重新指定。  ");
        EXPECT_EQ(asked.back().captionGbk, "提示");
        EXPECT_EQ(asked.back().type & (MB_ICONINFORMATION | MB_TOPMOST), UINT(MB_ICONINFORMATION | MB_TOPMOST));
        EXPECT_EQ(dialog_->ModalResult, mrNone) << first << ": the dialog stays open";
        EXPECT_EQ(dialog_->XPStringGrid1->Row, HotKeyTable[c.refusedRow - 1].order) << first;
        EXPECT_EQ(KeyText(63), "CTRL+M") << first << ": the keys in force are unchanged";
        EXPECT_EQ(KeyText(82), "") << first;
        EXPECT_FALSE(std::filesystem::exists(tree_.User() + "/HotKey.ini")) << first;
    }
}

// Esc in a cell first undoes what was typed there; the next Esc cancels the dialog, as it does from any edit.
TEST_F(SetHotkeyDialog, EscInTheGridUndoesTheTypingThenCancelsTheDialog) {
    HWND edit = Type(59, "ctrl+k");
    vxtest::PressKey(edit, VK_ESCAPE, "\x1b");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Cell(1, HotKeyTable[59 - 1].order) == "CTRL+P"; }));
    // Pending messages are handled before the check, so that a cancel set off by the first Esc
    // would show in ModalResult.
    vxtest::Drain(edit);
    EXPECT_EQ(dialog_->ModalResult, mrNone) << "the first Esc only undid the typing";
    // The focus is asked for again, because undoing the typing may have moved it away from the
    // cell's edit.
    vxtest::PressKey(GetFocus(), VK_ESCAPE, "\x1b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrCancel; }));
    EXPECT_EQ(KeyText(59), "CTRL+P");
}

TEST_F(SetHotkeyDialog, AFailedSaveSaysSoKeepsTheDialogOpenAndTheOldKeysInForce) {
    // A directory under the file's name makes the write fail, as it cannot be opened as a file.
    std::filesystem::create_directories(tree_.User() + "/HotKey.ini");
    Type(59, "CTRL+SHIFT+P");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    ClickOk();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "快捷键设置保存失败。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(dialog_->ModalResult, mrNone);
    // The typed key is valid, so only the failed save keeps it out: the table must not take keys
    // that the file does not hold.
    EXPECT_EQ(KeyText(59), "CTRL+P");
}

TEST_F(SetHotkeyDialog, FourHundredPastedCharactersAreReadAs255CutAtACharacter) {
    std::string pasted;
    for (int i = 0; i < 200; ++i) pasted += "国";  // 400 bytes
    vxtest::SetClipboardText(pasted);
    // Typing an empty text clears the cell and leaves its edit focused for the paste.
    HWND edit = Type(59, "");
    vxtest::PressCtrl(edit, 'V');
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetWindowTextLengthA(edit) == 400; }));
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDNO);
    ClickOk();
    ASSERT_EQ(boxes.Count(), 1u);
    // Each character takes two bytes, so a cut at 255 would split the 128th. The text therefore
    // ends after 127 characters, which is 254 bytes. Nothing in it forms a key, so the normal form
    // offered is empty.
    EXPECT_EQ(boxes.Asked()[0].textGbk,
              "“全屏”的快捷键“" + pasted.substr(0, 254) + "”格式不正确。点击“是”将其设置为“”，点击“否”手工修改。");
}

TEST(HotKeyHelpWindow, ListsTheBuiltInKeysStaysOnTopAndItsButtonsHideItOrCustomise) {
    int customised = 0;
    Thotkeydlg help(nullptr, [&] { ++customised; });
    help.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(help.GetHandle()) != 0; }));
    EXPECT_EQ(AnsiString(help.Caption), "快捷键说明");
    EXPECT_EQ(help.FormStyle, fsStayOnTop);
    TStrings* lines = help.XPMemo1->Lines;
    // Two heading lines come before the 35 keys, so key n, counted from 1, is at index 2 + n - 1:
    // F12 at 2 + 11 and the last one at 2 + 34.
    ASSERT_EQ(lines->Count, 2 + 35);
    EXPECT_EQ(AnsiString(lines->Strings[0]), "系统默认快捷键");
    const std::string f12 = AnsiString(lines->Strings[2 + 11]).c_str();
    // rfind with position 0 tests the start of the line only, and the blank after F12 is part of
    // the match.
    EXPECT_EQ(f12.rfind("F12 ", 0), 0u);
    EXPECT_NE(f12.find("网上交易"), std::string::npos);
    // The meanings start in one column.
    const std::string last = AnsiString(lines->Strings[2 + 34]).c_str();
    // The check above has ruled out npos for the F12 line, so equal offsets also prove that the
    // last line has its text.
    EXPECT_EQ(f12.find("网上交易"), last.find("全屏显示"));
    const vxtest::WindowImage shown = vxtest::GrabWindow(help.GetHandle());
    packgrab::SavePng("hotkey_help_window", shown.pixels, shown.width, shown.height);

    // The customise button is clicked first, because the other one hides the window and nothing
    // could be clicked after that.
    vxtest::Click(help.XPButton1->GetHandle(), 20, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return customised == 1; }));
    vxtest::Click(help.Button1->GetHandle(), 20, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !help.Visible; }));
}

}  // namespace
