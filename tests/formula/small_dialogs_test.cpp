// The text-input, parameter and reference-line dialogs driven by keys and clicks, and the one leading-number
// reader behind every typed value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form_input.h"
#include "formula/index_record.h"
#include "formula/input_text_dlg.h"
#include "formula/leading_number.h"
#include "formula/param_dlg.h"
#include "formula/ref_line_dlg.h"
#include "platform/testing/harness.h"
#include "win32/winuser.h"

using forminput::ClickOn;
using forminput::TypeInto;
using forminput::TypeText;

namespace {

class SmallDialogs : public testing::Test {
  protected:
    // The tests install responders that capture their locals by reference. Putting the default
    // back after each test keeps a later modal form from calling a lambda whose locals are gone.
    void TearDown() override { vxtest::InstallDefaultModalFormResponder(); }
};

CVxIndexParam Param(const char* name, double minimum, double maximum, double value) {
    CVxIndexParam p;
    // The zeroed record also ends the name: strncpy copies at most one byte less than the field
    // holds, so a long name is cut but still terminated.
    memset(&p, 0, sizeof p);
    strncpy(p.name, name, sizeof p.name - 1);
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = value;
    p.spare = 1.0;
    // Value and default start out equal. A test that has to tell them apart changes
    // params[n].value after AddParam.
    p.value = value;
    return p;
}

}  // namespace

TEST(LeadingNumber, ReadsTheLeadingNumberAndNeverNanOrInfinity) {
    // An exponent without digits is left off, so "1e" is 1. A number too large for a double gives
    // 0 instead of infinity, and "0x10" stops at the x and gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"  12abc", 12}, {"abc", 0},  {"", 0},           {"-1.5e2x", -150}, {"1e", 1},     {".5", 0.5},
        {"+", 0},        {".", 0},    {"nan", 0},        {"inf", 0},        {"-INF", 0},   {"1e999", 0},
        {"-1e999", 0},   {"0x10", 0}, {" \t3.25", 3.25}, {"7.", 7},         {"1e-999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << c.text;
    EXPECT_EQ(ReadLeadingNumber(nullptr), 0);
}

TEST_F(SmallDialogs, TextInputKeepsItsTickAcrossSetupsAndStopsAtTheMaximumLength) {
    // The dialog has no owner, so the test deletes it itself at the end.
    auto* dialog = new TInputTextDlg(nullptr);
    EXPECT_EQ(AnsiString(dialog->Label1->Caption), "请输入:");
    EXPECT_EQ(AnsiString(dialog->CheckBox1->Caption), "全部");
    EXPECT_TRUE(dialog->CheckBox1->Checked);
    // The fourth argument turns on the '*' password character and the last one sets the maximum
    // length. The later call with 0 and -1 gives plain text and a MaxLength of 0, which means no
    // limit.
    dialog->Setup("输入密码", "请输入指标 MA 的密码:", "所有加密指标均使用此密码", 1, 31);
    SetModalFormResponder([&](TCustomForm*) {
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == dialog->Edit1->Handle; }));
        EXPECT_TRUE(dialog->CheckBox1->Visible);
        ClickOn(dialog->CheckBox1, [&] { return !dialog->CheckBox1->Checked; });
        ClickOn(dialog->Edit1, [&] { return GetFocus() == dialog->Edit1->Handle; });
        // One character more than the limit of 31 is typed, so a length of 31 proves that the edit
        // dropped the last one.
        TypeText(dialog->Edit1->Handle, std::string(32, 'a'));
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(dialog->Edit1->Text).Length() == 31; }));
        ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
        // The click has already set ModalResult, so the responder returns mrNone and ShowModal
        // still reports mrOk.
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(AnsiString(dialog->Caption), "输入密码");
    EXPECT_EQ(dialog->Edit1->PasswordChar, '*');
    EXPECT_EQ(AnsiString(dialog->Edit1->Text), std::string(31, 'a').c_str());

    // Set up again: the edit is empty, plain, unlimited; the box stays unticked and hides without a caption.
    dialog->Setup("新建指标分组", "请输入指标分组名称:", nullptr, 0, -1);
    EXPECT_EQ(AnsiString(dialog->Edit1->Text), "");
    EXPECT_EQ(dialog->Edit1->PasswordChar, 0);
    EXPECT_EQ(dialog->Edit1->MaxLength, 0);
    EXPECT_FALSE(dialog->CheckBox1->Visible);
    // The caption is back, so the box could show a fresh tick; it must still hold the state the
    // click left in the first run.
    dialog->Setup("输入密码", "请输入指标 MA 的密码:", "所有加密指标均使用此密码", 1, 31);
    EXPECT_FALSE(dialog->CheckBox1->Checked);
    SetModalFormResponder([&](TCustomForm*) {
        TypeText(dialog->Edit1->Handle, "x");
        vxtest::PressKey(dialog->Edit1->Handle, VK_ESCAPE, "\x1b");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrCancel; }));
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
}

TEST_F(SmallDialogs, ThePromptHandsOverTheTextAndTakesAPasswordOutOfTheEdit) {
    InputTextPrompt prompt(nullptr);
    TInputTextDlg* seen = nullptr;
    SetModalFormResponder([&](TCustomForm* form) {
        seen = dynamic_cast<TInputTextDlg*>(form);
        EXPECT_NE(seen, nullptr);
        // EXPECT_NE does not leave the lambda, so this return keeps a form of another type from
        // being used through a null pointer and closes it as cancelled.
        if (!seen) return mrCancel;
        EXPECT_FALSE(seen->CheckBox1->Checked);  // as the caller had it
        TypeText(seen->Edit1->Handle, "Secret1");
        ClickOn(seen->CheckBox1, [&] { return seen->CheckBox1->Checked; });
        vxtest::PressKey(seen->Edit1->Handle, VK_RETURN, "\r");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return seen->ModalResult == mrOk; }));
        return mrNone;
    });
    bool checked = false;
    std::string text;
    ASSERT_TRUE(
        prompt.Prompt("输入密码", "请输入指标 MA 的密码:", "所有加密指标均使用此密码", &checked, true, 31, &text));
    EXPECT_EQ(text, "Secret1");
    EXPECT_TRUE(checked);
    // The test reads the dialog after Prompt has returned, so it relies on the form living as long
    // as prompt does. The text went to the caller and the edit must be empty afterwards.
    EXPECT_EQ(AnsiString(seen->Edit1->Text), "");
}

TEST_F(SmallDialogs, AnIndicatorWithoutParametersShowsOnlyItsNoteAndACentredOk) {
    CVxIndex index;
    strcpy(index.name, "OBV");
    // The last argument picks the period named in the caption: 8 gives 日线 here, and 4 gives 5分 in
    // the next test.
    TIndexParamDlg dialog(&index, nullptr, 8);
    EXPECT_EQ(AnsiString(dialog.Caption), "OBV 指标参数（日线）");
    EXPECT_EQ(AnsiString(dialog.Labels[0]->Caption), "此指标无需设置参数。");
    EXPECT_TRUE(dialog.Labels[0]->Visible);
    EXPECT_FALSE(dialog.Edits[0]->Visible);
    for (TControl* hidden : std::vector<TControl*>{dialog.CheckBox1, dialog.Memo1, dialog.Button2, dialog.Button3})
        EXPECT_FALSE(hidden->Visible);
    EXPECT_EQ(dialog.Button1->Left, (dialog.GetClientWidth() - dialog.Button1->GetWidth()) / 2);
    // The layout is a chain: the button hangs 8 below the note, and the form height follows from
    // the button's bottom plus 40. Moving one shifts the rest.
    EXPECT_EQ(dialog.Button1->Top, dialog.Labels[0]->Top + dialog.Labels[0]->Height + 8);
    EXPECT_EQ(dialog.Button1->TabOrder, 0);
    EXPECT_EQ(dialog.Height, dialog.Button1->Top + dialog.Button1->Height + 40);
}

TEST_F(SmallDialogs, ParametersAreLaidOutInTwoColumnsAndCheckedAgainstTheirRanges) {
    CVxIndex index;
    strcpy(index.name, "MACD");
    index.SetNotes("用法说明");
    index.AddParam(Param("SHORT", 2, 200, 12));
    index.AddParam(Param("LONG", 2, 200, 26));
    index.AddParam(Param("M", 2, 200, 9));
    // The current value now differs from the default of 26, so the 30 expected in the edit shows
    // that the dialog starts from the value and not from the default.
    index.params[1].value = 30;
    TIndexParamDlg dialog(&index, nullptr, 4);
    EXPECT_EQ(AnsiString(dialog.Caption), "MACD 指标参数（5分）");
    EXPECT_EQ(AnsiString(dialog.Labels[0]->Caption), "SHORT:");
    EXPECT_EQ(AnsiString(dialog.Edits[1]->Text), "30");
    EXPECT_FALSE(dialog.Edits[3]->Visible);
    EXPECT_FALSE(dialog.Labels[3]->Visible);
    // The edits close up to the widest label and keep their right edges.
    const int widest =
        std::max({dialog.Labels[0]->GetWidth(), dialog.Labels[1]->GetWidth(), dialog.Labels[2]->GetWidth()});
    EXPECT_EQ(dialog.Edits[0]->Left, dialog.Labels[0]->Left + widest + 3);
    // Both columns use the same gap between label and edit, so the edits are as far apart as the
    // labels are. Parameters 0 and 1 share the first row and parameter 2 starts the second.
    EXPECT_EQ(dialog.Edits[1]->Left - dialog.Edits[0]->Left, dialog.Labels[1]->Left - dialog.Labels[0]->Left);
    EXPECT_GT(dialog.Edits[1]->Top - dialog.Edits[0]->Top, -1);
    EXPECT_EQ(dialog.Edits[1]->Top, dialog.Edits[0]->Top);
    EXPECT_GT(dialog.Edits[2]->Top, dialog.Edits[0]->Top);
    // Everything below follows from the last visible row, here that of Edits[2]: 11 under it the
    // box, 27 below the box's top the memo, 8 under the memo the buttons.
    EXPECT_EQ(dialog.CheckBox1->Top, dialog.Edits[2]->Top + dialog.Edits[2]->Height + 11);
    EXPECT_EQ(dialog.Memo1->Top, dialog.CheckBox1->Top + 27);
    EXPECT_EQ(dialog.Button3->Top, dialog.Memo1->Top + dialog.Memo1->Height + 8);
    EXPECT_EQ(AnsiString(dialog.Memo1->Text), "用法说明");

    vxtest::MessageBoxes boxes;
    SetModalFormResponder([&](TCustomForm*) {
        // Empty: refused, focus on it.
        TypeInto(dialog.Edits[1], "");
        // The answer is queued before the click that raises the box, so the box finds it waiting.
        boxes.Answer(IDOK);
        ClickOn(dialog.Button1, [&] { return boxes.Count() == 1; });
        EXPECT_EQ(boxes.Asked()[0].textGbk, "参数值不能留空。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_EQ(dialog.ModalResult, mrNone);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == dialog.Edits[1]->Handle; }));
        // Blanks, a number and letters read as the number; letters alone read 0, below the minimum: Yes goes back.
        TypeInto(dialog.Edits[0], "  12abc");
        TypeInto(dialog.Edits[1], "abc");
        TypeInto(dialog.Edits[2], "1e999");
        boxes.Answer(IDYES);
        ClickOn(dialog.Button1, [&] { return boxes.Count() == 2; });
        // The message counts parameters from 1. Edits[0] reads 12, which lies within 2 to 200, so
        // the first one refused is Edits[1], named as 2.
        EXPECT_EQ(boxes.Asked()[1].textGbk, "参数 2 超出了允许的取值范围，是否进行修改？如果点击“否”程序将自动修正。");
        EXPECT_EQ(boxes.Asked()[1].captionGbk, "警告");
        EXPECT_EQ(dialog.ModalResult, mrNone);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == dialog.Edits[1]->Handle; }));
        // No puts the bound in (a huge exponent reads 0, below the minimum too) and OK closes.
        boxes.Answer(IDNO).Answer(IDNO);
        // Edits[1] and Edits[2] both read 0, so this one click raises two boxes and needs two
        // queued answers.
        ClickOn(dialog.Button1, [&] { return dialog.ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // One box for the empty edit, one answered Yes and two answered No.
    EXPECT_EQ(boxes.Count(), 4u);
    // A value within its range keeps the text as typed; it is not rewritten as "12".
    EXPECT_EQ(AnsiString(dialog.Edits[0]->Text), "  12abc");
    EXPECT_EQ(AnsiString(dialog.Edits[1]->Text), "2");
    EXPECT_EQ(AnsiString(dialog.Edits[2]->Text), "2");
}

TEST_F(SmallDialogs, RestoreDefaultsAndAnAboveMaximumValueTakeTheirNumbers) {
    CVxIndex index;
    strcpy(index.name, "KDJ");
    index.AddParam(Param("N", 1, 100, 9));
    index.params[0].value = 5;
    TIndexParamDlg dialog(&index, nullptr, 1);
    vxtest::MessageBoxes boxes;
    SetModalFormResponder([&](TCustomForm*) {
        EXPECT_EQ(AnsiString(dialog.Edits[0]->Text), "5");
        // Button3 replaces the current value 5 with the default 9 in the edit.
        ClickOn(dialog.Button3, [&] { return AnsiString(dialog.Edits[0]->Text) == "9"; });
        // 250.5 is above the maximum of 100, so No writes the upper bound, where the test before
        // took the lower one.
        TypeInto(dialog.Edits[0], "250.5");
        boxes.Answer(IDNO);
        ClickOn(dialog.Button1, [&] { return dialog.ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(AnsiString(dialog.Edits[0]->Text), "100");
}

namespace {

// Clicks the value cell of a row and types over it; the next click leaves the cell with its text.
void TypeCell(TXPStringGrid* grid, int row, const std::string& text) {
    // The point skips the first column's 40 pixels and goes 50 into the value column, which is 100
    // wide. Rows are 18 high with one pixel of line between them, so row 2 is hit at y = 36 + 2 +
    // 9 = 47.
    const int x = 40 + 50, y = 18 * row + row + 9;
    vxtest::Click(grid->Handle, x, y);
    // GetFocus below returns the cell editor only once the grid has opened it, hence the wait. A
    // failed ASSERT leaves TypeCell alone, and the calling test goes on.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->Row == row && grid->Col == 1 && grid->EditorMode; }));
    HWND editor = GetFocus();
    ASSERT_NE(editor, grid->Handle);
    vxtest::PressKey(editor, VK_END);
    // The length is taken once, before the first Backspace, so the loop removes the whole old text
    // even if the cell changes while it runs.
    for (int n = AnsiString(grid->Cells[1][row]).Length(); n > 0; --n) vxtest::PressKey(editor, VK_BACK, "\b");
    TypeText(editor, text);
    // Waiting for the full text makes sure the last key has arrived before the caller clicks
    // another cell or presses Enter.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        char buffer[128] = {};
        GetWindowTextA(editor, buffer, sizeof buffer);
        return text == buffer;
    }));
}

}  // namespace

TEST_F(SmallDialogs, ReferenceLinesAreRebuiltFromTheNumbersTheCellsHold) {
    CVxIndex index;
    index.AddRefLine(50, 0);
    index.AddRefLine(100, 0);
    index.AddRefLine(7, 0);
    TIndexRefLineDlg dialog(&index, nullptr);
    EXPECT_EQ(AnsiString(dialog.Caption), "参考线");
    EXPECT_EQ(AnsiString(dialog.StringGrid1->Cells[0][0]), " 序号");
    EXPECT_EQ(AnsiString(dialog.StringGrid2->Cells[1][0]), " 值");
    EXPECT_EQ(AnsiString(dialog.StringGrid1->Cells[0][1]), "   1");
    EXPECT_EQ(AnsiString(dialog.StringGrid2->Cells[0][8]), "  16");
    EXPECT_EQ(dialog.StringGrid1->ColWidths[1], 100);
    EXPECT_EQ(dialog.StringGrid1->RowHeights[3], 18);
    EXPECT_EQ(AnsiString(dialog.StringGrid1->Cells[1][2]), "100");
    SetModalFormResponder([&](TCustomForm*) {
        TypeCell(dialog.StringGrid1, 1, "80");
        TypeCell(dialog.StringGrid1, 2, " -20.50 ");
        TypeCell(dialog.StringGrid1, 3, "");  // cleared: line 7 goes
        TypeCell(dialog.StringGrid1, 4, "a1.5b");
        TypeCell(dialog.StringGrid1, 5, "80");  // the same value once
        // A lone sign counts as a number and reads 0, so it adds a line at 0, while "x" in the
        // last cell adds none.
        TypeCell(dialog.StringGrid2, 1, "+");
        TypeCell(dialog.StringGrid2, 8, "x");  // no number
        // Enter inside the cell editor answers the dialog.
        vxtest::PressKey(GetFocus(), VK_RETURN, "\r");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog.ModalResult == mrOk; }));
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // Seven cells were typed: the cleared one, the second 80 and the "x" drop out, which leaves
    // four. The loop below indexes all four, so a wrong count has to stop the test here.
    ASSERT_EQ(index.refLineCount, 4u);
    const struct {
        double value;
        uint32_t decimals;
    } expected[] = {{80, 0}, {-20.5, 2}, {1.5, 1}, {0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(index.refLines[i].value, expected[i].value) << i;
        EXPECT_EQ(index.refLines[i].decimals, expected[i].decimals) << i;
    }
}

TEST_F(SmallDialogs, EscInsideACellEditorCancelsTheReferenceLines) {
    CVxIndex index;
    index.AddRefLine(30, 0);
    TIndexRefLineDlg dialog(&index, nullptr);
    SetModalFormResponder([&](TCustomForm*) {
        TypeCell(dialog.StringGrid2, 2, "99");
        vxtest::PressKey(GetFocus(), VK_ESCAPE, "\x1b");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog.ModalResult == mrCancel; }));
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // The 99 typed before Esc must not reach the index, which still holds its single line at 30.
    ASSERT_EQ(index.refLineCount, 1u);
    EXPECT_EQ(index.refLines[0].value, 30);
}

TEST(RefLineScan, TakesDigitsOnePointAndALeadingSign) {
    // Characters before the number are skipped. After it has begun, a second point, a later sign
    // or a letter ends it, so "1.2.3" gives "1.2" and "1e5" gives "1". The decimals count the
    // digits after the point, trailing zeros included.
    const struct {
        const char* cell;
        const char* number;
        uint32_t decimals;
    } cases[] = {{"80", "80", 0},     {" -20.50 ", "-20.50", 2}, {"a1.5b", "1.5", 1}, {"+", "+", 0},  {".", ".", 0},
                 {"1.2.3", "1.2", 1}, {"5-3", "5", 0},           {"abc", "", 0},      {"1e5", "1", 0}};
    for (const auto& c : cases) {
        // The start value 99 shows that the scan sets the count in each case, even when it finds
        // no number.
        uint32_t decimals = 99;
        EXPECT_EQ(ScanRefLineNumber(c.cell, &decimals), c.number) << c.cell;
        EXPECT_EQ(decimals, c.decimals) << c.cell;
    }
    uint32_t decimals = 0;
    // Only the first 63 characters count: 62 blanks and the "1". The "2" is the 64th and is left
    // out.
    EXPECT_EQ(ScanRefLineNumber((std::string(62, ' ') + "12").c_str(), &decimals), "1");
}
