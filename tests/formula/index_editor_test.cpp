// The indicator editor and the function picker driven by keys and clicks: the parameter rows, the compile error's
// span, the name checks, placement, templates typed at the caret, colours and the help address.
#include "formula/index_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "form_input.h"
#include "formula/func_picker.h"
#include "index_store_fixture.h"
#include "win32/richedit.h"
#include "win32/winuser.h"

using forminput::ClickOn;
using forminput::TypeInto;
using forminput::TypeText;
using namespace storefixture;

namespace {

// Drives the dialog through real key presses and clicks. The input is handled by the message loop,
// so each helper waits with PumpUntil for the visible effect before it sends the next one. An
// ASSERT inside a helper leaves that helper only, not the test that called it.
class IndexEditor : public StoreTest {
  protected:
    // Run installs a responder that refers to locals of the test, so it must not stay behind once
    // the test is over.
    void TearDown() override { vxtest::InstallDefaultModalFormResponder(); }

    // Types into a parameter cell: column 1 name, 2 minimum, 3 maximum, 4 default.
    static void TypeCell(TIndexEditorDlg* d, int col, int row, const std::string& text) {
        TXPStringGrid* grid = d->StringGrid1;
        // The first column is 36 pixels wide and the others take 49 each, with rows of 19. Column
        // 2 in row 3 is therefore clicked at x = 36 + 49 + 20 = 105 and y = 66.
        const int x = 36 + (col - 1) * 49 + 20, y = row * 19 + 9;
        vxtest::Click(grid->Handle, x, y);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->Row == row && grid->Col == col; }));
        vxtest::PressKey(grid->Handle, VK_F2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->EditorMode; }));
        // F2 opens the in-place editor, which takes the focus; the keys must go to that window and
        // no longer to the grid.
        HWND editor = GetFocus();
        vxtest::PressKey(editor, VK_END);
        // Length counts bytes, so a Chinese text gets more backspaces than it has characters; the
        // surplus finds an empty cell.
        for (int n = AnsiString(grid->Cells[col][row]).Length(); n > 0; --n) vxtest::PressKey(editor, VK_BACK, "\b");
        TypeText(editor, text);
        // Tab makes the grid take over the text, and the wait confirms that it has arrived in the
        // cell.
        vxtest::PressKey(editor, VK_TAB, "\t");
        ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(grid->Cells[col][row]) == text.c_str(); }))
            << AnsiString(grid->Cells[col][row]).c_str();
    }
    static void TypeRow(TIndexEditorDlg* d, int row, const std::vector<std::string>& cells) {
        // Cells start at column 1, and a list shorter than four leaves the remaining cells of the
        // row as they were.
        for (size_t c = 0; c < cells.size(); ++c) TypeCell(d, static_cast<int>(c) + 1, row, cells[c]);
    }
    static void TypeFormula(TIndexEditorDlg* d, const std::string& text) {
        vxtest::Click(d->RichEdit1->Handle, 5, 5);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == d->RichEdit1->Handle; }));
        TypeText(d->RichEdit1->Handle, text);
        // Enter writes a line end as CR LF.
        std::string shown;
        for (char c : text) shown += c == '\r' ? std::string("\r\n") : std::string(1, c);
        // Looks for the text anywhere in the box, so it also works when the box already holds
        // something.
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] { return std::string(AnsiString(d->RichEdit1->Text).c_str()).find(shown) != std::string::npos; }));
    }
    static std::string Status(TIndexEditorDlg* d) { return AnsiString(d->StaticText1->Caption).c_str(); }
    static void Test(TIndexEditorDlg* d) {
        const std::string before = Status(d);
        // The caption is overwritten first, because a second test with the same outcome would
        // otherwise show no change to wait for.
        d->StaticText1->Caption = "-";
        ClickOn(d->Button3, [&] { return Status(d) != "-"; });
    }
    // Runs the dialog modally with body as the user's actions.
    static int Run(TIndexEditorDlg* d, const std::function<void()>& body) {
        // The responder gets every form shown modally. The editor runs body and returns mrNone,
        // leaving the result to the button that body clicks, so each body ends with one. Any other
        // form is cancelled, unless body installs a responder of its own.
        SetModalFormResponder([&](TCustomForm* form) {
            if (form == d) body();
            return form == d ? mrNone : mrCancel;
        });
        return d->ShowModal();
    }
};

}  // namespace

TEST_F(IndexEditor, ParameterRowsCloseUpAndTheFormulaPassesAsTyped) {
    auto* d = new TIndexEditorDlg(nullptr);
    Run(d, [&] {
        TypeRow(d, 1, {"N_1", "1", "10", "5"});
        // Row 2 stays empty on purpose: after the test the second parameter is expected there and
        // row 3 is expected to be blank.
        TypeRow(d, 3, {"周期", "2", "200", "20"});
        TypeFormula(d, "x:close*n_1+周期;");
        Test(d);
        EXPECT_EQ(Status(d), "测试通过。");
        ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
    });
    // Must hold before params[1] is read below.
    ASSERT_EQ(d->index.paramCount, 2u);
    EXPECT_STREQ(d->index.params[1].name, "周期");
    EXPECT_EQ(d->index.params[1].value, 20);
    EXPECT_EQ(d->index.params[1].spare, 1.0);
    EXPECT_EQ(AnsiString(d->StringGrid1->Cells[1][2]), "周期");
    EXPECT_EQ(AnsiString(d->StringGrid1->Cells[1][3]), "");
    // The box keeps the user's spelling while the index holds the upper-case form; the Chinese
    // name is the same in both.
    EXPECT_EQ(AnsiString(d->RichEdit1->Text), "x:close*n_1+周期;");
    EXPECT_STREQ(d->index.formula, "X:CLOSE*N_1+周期;");
    delete d;
}

TEST_F(IndexEditor, AFaultyParameterRowStopsTheTestWithItsMessage) {
    struct Case {
        std::vector<std::string> row1, row2;
        const char* status;
    };
    // The bounds are inclusive, so 3, 3, 3 passes, and names that differ only in case count as
    // duplicates. The row 10, 5, 7 also has its default below the minimum, yet the message about
    // minimum and maximum is expected, so that check comes first. The double spaces at the end of
    // the messages are part of the comparison.
    const std::vector<Case> cases = {
        {{"5N"}, {}, "参数 1 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  "},
        {{"A"}, {"a b"}, "参数 2 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  "},
        {{"N_1"}, {"n_1"}, "参数 2 名称与已有参数重复，请使用其它名称。  "},
        {{"M", "10", "5", "7"}, {}, "错误。参数 1 的最小值必须小于等于最大值。  "},
        {{"M", "1", "10", "20"}, {}, "错误。参数 1 的缺省值必须介于最小值与最大值之间。  "},
        {{"M", "nan", "inf", "1e999"}, {}, "测试通过。"},
        {{"M", "3", "3", "3"}, {}, "测试通过。"},
    };
    for (const Case& c : cases) {
        auto* d = new TIndexEditorDlg(nullptr);
        Run(d, [&] {
            TypeRow(d, 1, c.row1);
            if (!c.row2.empty()) TypeRow(d, 2, c.row2);
            TypeFormula(d, "X:CLOSE;");
            Test(d);
            EXPECT_EQ(Status(d), c.status) << c.row1[0];
            ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
        });
        delete d;
    }
}

TEST_F(IndexEditor, ACompileErrorSelectsItsSpanAfterChineseTextAndLineEnds) {
    auto* d = new TIndexEditorDlg(nullptr);
    Run(d, [&] {
        // The faulty line comes after a double-byte comment and two line ends, where byte offsets,
        // character offsets and the box's own positions all differ.
        TypeFormula(d, "{价格}\rX:CLOSE;\rY:FOO(CLOSE);");
        Test(d);
        const std::string text = AnsiString(d->RichEdit1->Text).c_str();
        ASSERT_NE(text.find("\r\n"), std::string::npos);
        char error[64];
        int32_t position = 0, length = 0;
        d->index.GetError(error, &position, &length);
        EXPECT_EQ(Status(d), error);
        ASSERT_GT(length, 0);
        // GetError counts in bytes of the text with CR LF, so substr cuts out the faulty piece
        // directly, while the box must have converted the position to select the same piece.
        EXPECT_EQ(AnsiString(d->RichEdit1->SelText), text.substr(position, length).c_str());
        EXPECT_EQ(GetFocus(), d->RichEdit1->Handle);
        // An empty formula is refused before it is compiled.
        vxtest::PressKey(d->RichEdit1->Handle, 'A', "\x01", MK_CONTROL);
        vxtest::PressKey(d->RichEdit1->Handle, VK_DELETE);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->RichEdit1->Text).Length() == 0; }));
        Test(d);
        EXPECT_EQ(Status(d), "指标公式不能为空。");
        // OK with the failing formula keeps the dialog open.
        TypeText(d->RichEdit1->Handle, "X:FOO;");
        // A name is given so that the formula is the one thing left for OK to refuse.
        TypeInto(d->Edit1, "NEW1");
        // The status still shows the message about the empty formula; its change tells that OK has
        // compiled the new text.
        ClickOn(d->Button1, [&] { return Status(d) != "指标公式不能为空。"; });
        EXPECT_EQ(d->ModalResult, mrNone);
        ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
    });
    delete d;
}

TEST_F(IndexEditor, ANewNameMustBeGivenAndFreeInAnyCase) {
    Add("G", "MA", "MA:CLOSE;");
    auto* d = new TIndexEditorDlg(nullptr);
    vxtest::MessageBoxes boxes;
    // Every box is answered at once, as an unanswered one would hold up the modal run.
    boxes.AnswerAllWith(IDOK);
    const int result = Run(d, [&] {
        TypeFormula(d, "X:CLOSE;");
        ClickOn(d->Button1, [&] { return boxes.Count() == 1; });
        EXPECT_EQ(boxes.Asked()[0].textGbk, "请指定指标的名称。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == d->Edit1->Handle; }));
        // The stored name is MA, so ma is refused although the case differs.
        TypeInto(d->Edit1, "ma");
        ClickOn(d->Button1, [&] { return boxes.Count() == 2; });
        EXPECT_EQ(boxes.Asked()[1].textGbk, "指标名称已被占用，请使用其它名称。  ");
        EXPECT_EQ(d->ModalResult, mrNone);
        TypeInto(d->Edit1, "MA2");
        TypeInto(d->Edit2, "两条均线");
        // The password field is disabled until the box is ticked, so typing has to wait for that.
        ClickOn(d->CheckBox1, [&] { return d->Edit3->Enabled; });
        TypeInto(d->Edit3, "pw");
        ClickOn(d->Button1, [&] { return d->ModalResult == mrOk; });
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_STREQ(d->index.name, "MA2");
    EXPECT_STREQ(d->index.description, "两条均线");
    EXPECT_STREQ(d->index.password, "pw");
    // An exact comparison: apart from the protection no other flag may be set on a new index.
    EXPECT_EQ(d->index.flags, kIndexProtected);
    delete d;
}

TEST_F(IndexEditor, MainChartAfterOverlayUnchecksTheRelativeBoxAndKeepsBit4) {
    CVxIndex source;
    strcpy(source.name, "OVL");
    source.SetFormula("A:CLOSE;");
    // The 1 is what selects RadioButton2 and the own-axis flag is what ticks CheckBox2, as the
    // checks after SetIndex show.
    source.flags = 1 | kIndexOwnAxis;
    auto* d = new TIndexEditorDlg(nullptr);
    d->SetIndex(&source);
    EXPECT_FALSE(d->Edit1->Enabled);
    EXPECT_TRUE(d->RadioButton2->Checked);
    EXPECT_TRUE(d->CheckBox2->Visible);
    EXPECT_TRUE(d->CheckBox2->Checked);
    EXPECT_FALSE(d->Edit3->Enabled);
    Run(d, [&] {
        // Choosing the main chart both hides and clears CheckBox2, so no hidden tick remains.
        ClickOn(d->RadioButton3, [&] { return d->RadioButton3->Checked; });
        EXPECT_FALSE(d->CheckBox2->Visible);
        EXPECT_FALSE(d->CheckBox2->Checked);
        ClickOn(d->Button1, [&] { return d->ModalResult == mrOk; });
    });
    // The placement goes from 1 to 2, but the own-axis flag stays although its box has been
    // cleared.
    EXPECT_EQ(d->index.flags, 2u | kIndexOwnAxis);
    EXPECT_STREQ(d->index.name, "OVL");
    delete d;
}

namespace {

// Picks an entry of the function picker by clicking its category and then its line.
void Pick(TIndexFunctionDlg* picker, int category, const std::string& name) {
    TRect r = picker->ListBox1->ItemRect(category);
    vxtest::Click(picker->ListBox1->Handle, r.left + 5, (r.top + r.bottom) / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return picker->ListBox1->ItemIndex == category; }));
    int at = -1;
    for (int i = 0; i < picker->ListBox2->Items->Count; ++i) {
        std::string entry = AnsiString(picker->ListBox2->Items->Strings[i]).c_str();
        // An entry begins with its name, followed by a space and more text. Comparing the whole
        // first word keeps MA from matching a longer name; an entry without a space is compared in
        // full.
        if (entry.substr(0, entry.find(' ')) == name) at = i;
    }
    ASSERT_GE(at, 0) << name;
    // Scrolls the entry into view first. ItemRect depends on the scroll position, so asking
    // earlier would give a place outside the list and the click would miss.
    picker->ListBox2->TopIndex = at;
    r = picker->ListBox2->ItemRect(at);
    vxtest::Click(picker->ListBox2->Handle, r.left + 5, (r.top + r.bottom) / 2);
    // OK may be clicked only after the picker has taken over the selection.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return name == picker->selected.name; }));
    ClickOn(picker->Button1, [&] { return picker->ModalResult == mrOk; });
}

}  // namespace

TEST_F(IndexEditor, TemplatesGoInAtTheCaretWithTheCaretAtTheMarksAndUndoAsOne) {
    struct Case {
        int category;
        const char* name;
        const char* text;
        int caret;  // characters from the start of the template
    };
    // The caret belongs where the user types next: REF(,) with 4 puts it between the bracket and
    // the comma, and the quoted $ with 1 puts it before the $. AND brings its own spaces and
    // leaves the caret behind them.
    const std::vector<Case> cases = {
        {8, "REF", "REF(,)", 4},   {0, "MA", "MA(,)", 3},  {4, "REFLINE", "REFLINE:;", 8},
        {9, "\"\"", "\"$\"", 1},   {9, "AND", " AND ", 5}, {4, "DRAWTEXT", "DRAWTEXT(,,'')", 9},
        {4, "COLOR", ",COLOR", 6}, {9, "()", "()", 1},
    };
    for (const Case& c : cases) {
        auto* d = new TIndexEditorDlg(nullptr);
        Run(d, [&] {
            TypeFormula(d, "X:;");
            // One step left puts the caret at 2, between the colon and the semicolon, so text
            // inserted at the end or the start would be noticed.
            vxtest::PressKey(d->RichEdit1->Handle, VK_LEFT);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return d->RichEdit1->SelStart == 2; }));
            // Replaces the responder set by Run while the editor is already open, so that the
            // picker is operated instead of cancelled.
            SetModalFormResponder([&](TCustomForm* form) {
                if (auto* picker = dynamic_cast<TIndexFunctionDlg*>(form)) Pick(picker, c.category, c.name);
                return mrNone;
            });
            ClickOn(d->Button4,
                    [&] { return AnsiString(d->RichEdit1->Text) == (std::string("X:") + c.text + ";").c_str(); });
            // The box counts from its own start, hence the 2 for the text before the template: REF
            // ends up at 6.
            EXPECT_EQ(d->RichEdit1->SelStart, 2 + c.caret) << c.name;
            // A single undo has to remove the whole template, not just its last character.
            vxtest::PressKey(d->RichEdit1->Handle, 'Z', "\x1a", MK_CONTROL);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->RichEdit1->Text) == "X:;"; }))
                << c.name << ": " << AnsiString(d->RichEdit1->Text).c_str();
            ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
        });
        delete d;
    }
}

TEST_F(IndexEditor, ThePickerHoldsTheHotKeysOffWhileOpenAndLeavesThemAsItFoundThem) {
    // With 1 as a starting value a picker that simply cleared both on closing would fail; it has
    // to put back what it found.
    for (uint8_t found : {uint8_t{0}, uint8_t{1}}) {
        HotKeysBlocked = ModalDialogActive = found;
        auto* d = new TIndexEditorDlg(nullptr);
        // -1 cannot be a recorded value, so it shows whether the picker was opened at all.
        int hotKeysSeen = -1, modalSeen = -1;
        Run(d, [&] {
            SetModalFormResponder([&](TCustomForm* form) {
                auto* picker = dynamic_cast<TIndexFunctionDlg*>(form);
                EXPECT_NE(picker, nullptr);
                // EXPECT_NE does not end the function, so a wrong form has to be turned away here
                // before it is used.
                if (!picker) return mrCancel;
                hotKeysSeen = HotKeysBlocked;
                modalSeen = ModalDialogActive;
                ClickOn(picker->Button2, [&] { return picker->ModalResult == mrCancel; });
                return mrNone;
            });
            // If 1 was found, ModalDialogActive looks the same before and during the picker;
            // modalSeen is what proves that it has run.
            ClickOn(d->Button4, [&] { return modalSeen >= 0 && ModalDialogActive == found; });
            ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
        });
        delete d;
        EXPECT_EQ(hotKeysSeen, 1);
        EXPECT_EQ(modalSeen, 1);
        EXPECT_EQ(HotKeysBlocked, found);
        EXPECT_EQ(ModalDialogActive, found);
    }
    // Both are globals and the last round leaves them at 1, which later tests must not inherit.
    HotKeysBlocked = ModalDialogActive = 0;
}

TEST_F(IndexEditor, AColourIsTypedAsBbggrrAndCancelOnlyRefocuses) {
    auto* d = new TIndexEditorDlg(nullptr);
    vxtest::CommonDialogs dialogs;
    // The answers are used in order: the first dialog yields a colour, the second is cancelled.
    dialogs.PickColor(RGB(0x12, 0x34, 0x56)).Cancel();
    Run(d, [&] {
        TypeFormula(d, "X:CLOSE");
        // Red 12, green 34 and blue 56 are written blue first, giving 563412.
        ClickOn(d->Button5, [&] { return AnsiString(d->RichEdit1->Text) == "X:CLOSE,COLOR563412"; });
        // A cancelled dialog changes no text, so the wait counts the dialogs asked instead.
        ClickOn(d->Button5, [&] { return dialogs.Asked().size() == 2; });
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == d->RichEdit1->Handle; }));
        EXPECT_EQ(AnsiString(d->RichEdit1->Text), "X:CLOSE,COLOR563412");
        ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
    });
    delete d;
}

TEST_F(IndexEditor, TheHelpAddressIsOpenedOnlyAsAWebPage) {
    for (const char* address :
         {"", "file:///etc/passwd", "calc.exe", "javascript:alert(1)", "http:x://a.example", "mailto:desk@a.example"}) {
        // The settings are written before the dialog is created, and the keys are repeated because
        // the file is written as a whole.
        tree.WriteFile("vexa/cfg/usersetting.ini", std::string("[Index]\nStoreKey=") + kStoreKey + "\nExportKey=" +
                                                       kExportKey + "\nFormulaHelpUrl=" + address + "\n");
        auto* d = new TIndexEditorDlg(nullptr);
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        Run(d, [&] {
            ClickOn(d->Button6, [&] { return boxes.Count() == 1; });
            EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("无法启动浏览器。  ")) << address;
            EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
            ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
        });
        delete d;
    }
}

TEST(FunctionPicker, OperatorsListNoFunctionsAndDrawingListsItsOwn) {
    TIndexFunctionDlg picker(nullptr);
    EXPECT_EQ(AnsiString(picker.Caption), "指标函数");
    ASSERT_EQ(picker.ListBox1->Items->Count, 11);
    EXPECT_EQ(AnsiString(picker.ListBox1->Items->Strings[9]), "运算符");
    // Before any category is clicked the list is already filled and an entry is selected, so OK
    // has something to return.
    EXPECT_GT(picker.ListBox2->Items->Count, 100);
    EXPECT_NE(picker.selected.name[0], 0);
    auto names = [&] {
        std::set<std::string> out;
        for (int i = 0; i < picker.ListBox2->Items->Count; ++i) {
            std::string entry = AnsiString(picker.ListBox2->Items->Strings[i]).c_str();
            EXPECT_LE(entry.size(), 63u);
            // Keeps just the first word, the name; the set makes the comparison independent of the
            // list's order.
            out.insert(entry.substr(0, entry.find(' ')));
        }
        return out;
    };
    // The number is the category's position in ListBox1, where 9 is the operators, as checked
    // above.
    picker.FillFunctions(9);
    EXPECT_EQ(names(), (std::set<std::string>{"()", "+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>", "AND", "OR",
                                              "{}", "\"\""}));
    picker.FillFunctions(4);
    const std::set<std::string> drawing = names();
    EXPECT_TRUE(drawing.count("COLORRGB"));
    EXPECT_TRUE(drawing.count("STICKLINE"));
    EXPECT_TRUE(drawing.count("LINETHICK"));
    EXPECT_FALSE(drawing.count("MA"));
}

TEST(FormulaCharPos, CountsALineEndAndADoubleByteCharacterAsOne) {
    const std::string text = "{价}\r\nX";
    const struct {
        // The text has 7 bytes but 5 characters: the Chinese character takes bytes 1 and 2, and CR
        // LF takes bytes 4 and 5. Offset 6, just before X, is thus character 4, and an offset past
        // the end, such as 99, stops at 5.
        int bytes;
        int chars;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}, {7, 5}, {99, 5}};
    for (const auto& c : cases) EXPECT_EQ(FormulaCharPos(text.c_str(), c.bytes), c.chars) << c.bytes;
}

TEST_F(IndexEditor, TheFormulaMenuOffersWhatTheBoxCanDo) {
    // Per menu shown: which of undo, cut, copy, paste, delete and select all are enabled; then the entry chosen.
    std::vector<std::string> shown;
    std::vector<int> picks;
    // Takes the place of the user at the menu: it writes + or - for each entry in order, then
    // answers with the next pick. The picks are positions, turned into command numbers through the
    // menu itself; without a pick it returns 0 and nothing is chosen.
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        std::string enabled;
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
            enabled += (GetMenuState(r.menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) ? '-' : '+';
        shown.push_back(enabled);
        const int pick = picks.empty() ? -1 : picks.front();
        if (!picks.empty()) picks.erase(picks.begin());
        command = pick < 0 ? 0 : GetMenuItemID(r.menu, pick);
        return true;
    });
    auto* d = new TIndexEditorDlg(nullptr);
    Run(d, [&] {
        HWND box = d->RichEdit1->Handle;
        vxtest::Click(box, 20, 20, 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return shown.size() == 1; }));
        vxtest::Click(box, 20, 20);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == box; }));
        TypeText(box, "AB");
        vxtest::PressKey(box, 'A', "\x01", MK_CONTROL);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->RichEdit1->SelText) == "AB"; }));
        // Set before the click, since the chooser takes the pick as soon as the menu opens.
        picks = {1};  // cut
        vxtest::Click(box, 20, 20, 2);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->RichEdit1->Text) == ""; }));
        picks = {3};  // paste
        vxtest::Click(box, 20, 20, 2);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->RichEdit1->Text) == "AB"; }));
        ClickOn(d->Button2, [&] { return d->ModalResult == mrCancel; });
    });
    // The chooser refers to shown and picks, so it has to be removed before they go out of scope.
    vxtest::InstallDefaultPopupMenuChooser();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "------");
    // After typing and selecting AB, undo, cut, copy and delete are available. Paste is not, as
    // nothing has been copied yet, nor is select all, as everything is selected already.
    EXPECT_EQ(shown[1], "+++-+-");
    EXPECT_EQ(shown[2], "+--+--");  // empty after the cut: nothing to select
    delete d;
}
