// The indicator editor: the parameter grid and the formula are checked together, a compile error is shown by
// selecting its span, and templates and colours are typed into the formula as the user would type them.
#include "formula/index_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "core/util_globals.h"
#include "formula/formula_compiler.h"
#include "formula/func_picker.h"
#include "formula/index_store.h"
#include "formula/leading_number.h"
#include "vcl/formbuilder.h"
#include "win32/process.h"
#include "win32/richedit.h"
#include "win32/winuser.h"
#include "vcl/dialog_setup.h"

namespace {

// Runs a modal editor on one working copy, index, that the caller reads after OK. SetIndex copies
// an existing definition in and fills the controls; without it the dialog creates a new indicator.
// Validate moves the grid into index and compiles the formula box, and both the test button and OK
// go through it. OK stores the remaining fields only once Validate has passed, then sets mrOk.
// Button handlers that insert text go through TypeIntoFormula, so the rich edit treats it like
// typing.
const char* const kGridTitles[5] = {" 参数", " 名称", " 最小值", " 最大值", " 缺省值"};

// Fifteen significant digits drop the binary noise of a double: 0.1 shows as 0.1, where seventeen
// digits would show 0.10000000000000001. Integers come out without a decimal point.
std::string Shortest(double v) {
    char text[64];
    snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// Letters, '_', digits after the first byte and double-byte characters.
bool IsParamName(const std::string& name) {
    // An empty name passes, because the loop never runs; Validate skips empty names before it
    // asks. MA5 passes and 5MA fails on its first byte.
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') continue;
        if (c >= '0' && c <= '9') {
            if (i == 0) return false;
            continue;
        }
        // A lead byte needs a valid trail byte, and both are consumed together, so a trail byte
        // that happens to look like a digit or punctuation is not judged alone. A lead byte at the
        // very end fails: sixteen Chinese characters are 32 bytes, Validate cuts them to 31, and
        // the name is refused.
        if (c > 0x80 && i + 1 < name.size()) {
            const unsigned char t = static_cast<unsigned char>(name[i + 1]);
            if (t >= 0x40 && t != 0x7F && t != 0xFF) {
                ++i;
                continue;
            }
        }
        return false;
    }
    return true;
}

// Copies at most size - 1 bytes and leaves every byte after the text zero, so the field is
// terminated and keeps nothing of a longer earlier value. The size must be at least 1.
void CopyField(char* target, size_t size, const AnsiString& text) {
    memset(target, 0, size);
    strncpy(target, text.c_str(), size - 1);
}

}  // namespace

// Walks the bytes and counts one position per step of one or two bytes. In "A", CR, LF, "B" the
// offset 3 gives 2: one for A, one for the line end. An offset inside a pair counts the whole
// pair, and an offset past the end gives the length in characters.
int FormulaCharPos(const char* text, int byteOffset) {
    if (!text || byteOffset <= 0) return 0;
    const int length = static_cast<int>(strlen(text));
    int cp = 0;
    for (int i = 0; i < byteOffset && i < length; ++cp) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Since i is below length, text[i + 1] is at worst the terminating zero. A lone CR or a
        // lead byte at the end of the text therefore falls through to the single step.
        if (c == '\r' && text[i + 1] == '\n')
            i += 2;
        else if (c > 0x80 && text[i + 1])
            i += 2;
        else
            ++i;
    }
    return cp;
}

TIndexEditorDlg::TIndexEditorDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"IndexEditorDlg", "指标编辑器", 600, 480, "宋体", bsSizeable, biSystemMenu | biMaximize});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 8, 12, -1, -1, "名称:"},
        {Edit1, "Edit1", 44, 8, 120, 21},
        ComponentRow{CheckBox1, "CheckBox1", 176, 10, 52, 17, "密码:"}.Click([this](TObject* s) { CheckBox1Click(s); }),
        {Edit3, "Edit3", 230, 8, 120, 21},
        {Label2, "Label2", 8, 40, -1, -1, "描述:"},
        {Edit2, "Edit2", 44, 36, 306, 21},
        ComponentRow{RadioButton1, "RadioButton1", 366, 8, 60, 17, "副图"}.Click([this](TObject* s) { RadioButtonClick(s); }),
        ComponentRow{RadioButton2, "RadioButton2", 366, 26, 80, 17, "主图叠加"}.Click([this](TObject* s) { RadioButtonClick(s); }),
        ComponentRow{RadioButton3, "RadioButton3", 366, 44, 60, 17, "主图"}.Click([this](TObject* s) { RadioButtonClick(s); }),
        {CheckBox2, "CheckBox2", 450, 26, 120, 17, "以相对坐标叠加"},
        {StringGrid1, "StringGrid1", 8, 66, 250, 160},
        ComponentRow{Button3, "Button3", 270, 66, 96, 25, "测试(&T)"}.Click([this](TObject* s) { Button3Click(s); }),
        ComponentRow{Button4, "Button4", 270, 96, 96, 25, "插入函数(&F)"}.Click([this](TObject* s) { Button4Click(s); }),
        ComponentRow{Button5, "Button5", 270, 126, 96, 25, "插入颜色(&C)"}.Click([this](TObject* s) { Button5Click(s); }),
        ComponentRow{Button6, "Button6", 270, 156, 96, 25, "帮助(&H)"}.Click([this](TObject* s) { Button6Click(s); }),
        ComponentRow{Button1, "Button1", 410, 201, 85, 25, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 507, 201, 85, 25, "取消"},
        {StaticText1, "StaticText1", 8, 232, 584, 18},
        {TabControl1, "TabControl1", 8, 252, 584, 220},
        {RichEdit1, "RichEdit1", 12, 278, 576, 190},
        {Memo1, "Memo1", 12, 278, 576, 190},
        {ColorDialog1, "ColorDialog1"},
        {PopupMenu1, "PopupMenu1"},
    });
    // clang-format on
    RadioButton1->Tag = 0;
    // The tags equal the placement values that Button1Click stores in the flags: 0, 1 for the
    // overlay, 2. RadioButtonClick tests for 1, so renumbering the tags breaks the display of
    // CheckBox2.
    RadioButton2->Tag = 1;
    RadioButton3->Tag = 2;
    RadioButton1->Checked = true;
    Edit1->MaxLength = 15;
    Edit2->MaxLength = 511;
    Edit3->MaxLength = 31;
    Edit3->PasswordChar = '*';
    StaticText1->Font->Color = clRed;
    StaticText1->Caption = "";
    TabControl1->Tabs->Add("指标公式");
    TabControl1->Tabs->Add("用法说明");
    TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
    RichEdit1->PlainText = true;
    RichEdit1->WordWrap = false;
    RichEdit1->ScrollBars = ssBoth;
    // Keeps the selection visible while the box lacks the focus, which matters because Validate
    // shows a compile error as a selection.
    RichEdit1->HideSelection = false;
    RichEdit1->Font->Name = "Fixedsys";
    RichEdit1->Font->Charset = GB2312_CHARSET;
    RichEdit1->Font->Height = -16;
    RichEdit1->Text = "";
    Memo1->ScrollBars = ssVertical;
    Memo1->Text = "";
    // The memo covers the same rectangle as the formula box, so just one of them may be visible;
    // TabControl1Change swaps them.
    Memo1->Visible = false;

    // Row 0 holds the titles and column 0 the numbers, so parameter r sits in row r, for r from 1
    // to 16. Validate and FillParamGrid loop over the same 16 rows, and cells are addressed as
    // column first, then row.
    StringGrid1->ColCount = 5;
    StringGrid1->RowCount = 17;
    StringGrid1->FixedCols = 1;
    StringGrid1->FixedRows = 1;
    StringGrid1->DefaultRowHeight = 18;
    StringGrid1->ScrollBars = ssVertical;
    StringGrid1->Options = StringGrid1->Options | goEditing | goTabs;
    StringGrid1->ColWidths[0] = 35;
    for (int c = 1; c < 5; ++c) StringGrid1->ColWidths[c] = 48;
    for (int c = 0; c < 5; ++c) StringGrid1->Cells[c][0] = kGridTitles[c];
    for (int r = 1; r <= 16; ++r) {
        char label[16];
        snprintf(label, sizeof label, "%4d", r);
        StringGrid1->Cells[0][r] = label;
    }

    // Each entry refers to the menu item member itself, so the loop below fills Undo1 to
    // SelectAll1, which PopupMenu1Popup uses later. A message of 0 marks the entry that calls
    // SelectAll instead of sending a window message.
    const struct {
        TMenuItem*& item;
        const char* caption;
        UINT message;
    } entries[] = {{Undo1, "撤销(&U)", EM_UNDO},   {Cut1, "剪切(&T)", WM_CUT},      {Copy1, "复制(&C)", WM_COPY},
                   {Paste1, "粘贴(&P)", WM_PASTE}, {Delete1, "删除(&D)", WM_CLEAR}, {SelectAll1, "全选(&A)", 0}};
    for (const auto& e : entries) {
        e.item = new TMenuItem(PopupMenu1);
        e.item->Caption = e.caption;
        // The handler outlives this table, which ends with the constructor, so it captures a copy
        // of the message rather than the entry.
        const UINT message = e.message;
        e.item->OnClick = [this, message](TObject*) {
            if (message)
                SendMessageA(RichEdit1->Handle, message, 0, 0);
            else
                RichEdit1->SelectAll();
        };
        PopupMenu1->Items->Add(e.item);
    }
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    RichEdit1->PopupMenu = PopupMenu1;

    SetAnswerButtons(Button1, Button2);
    // Brings the dependent controls into line with the initial state. CheckBox1Click ignores its
    // sender, but RadioButtonClick returns at once without a checked radio button, so it gets a
    // real one.
    CheckBox1Click(nullptr);
    RadioButtonClick(RadioButton1);
    DoCreate();
}

void TIndexEditorDlg::SetIndex(const CVxIndex* source) {
    if (!source) return;
    // Editing happens on the copy, so cancelling the dialog leaves the source as it was.
    CVxIndex::CopyDefinition(&index, source);
    Edit1->Text = index.name;
    Edit3->Text = index.password;
    Edit2->Text = index.description;
    // The disabled state is also the mark of an existing indicator: Button1Click checks for an
    // empty or taken name only while this box is enabled. Otherwise the indicator would collide
    // with its own name in the store.
    Edit1->Enabled = false;
    Edit1->Color = clBtnFace;
    CheckBox1->Checked = (index.flags & kIndexProtected) != 0;
    CheckBox1Click(nullptr);
    // Values 0 and 2 have their own branches, and anything else is shown as an overlay. The
    // own-axis flag is read for the overlay alone, as Button1Click writes it.
    const uint32_t placement = index.flags & kIndexPlacementMask;
    if (placement == 0) {
        RadioButton1->Checked = true;
        CheckBox2->Visible = false;
    } else if (placement == 2) {
        RadioButton3->Checked = true;
        CheckBox2->Visible = false;
    } else {
        RadioButton2->Checked = true;
        CheckBox2->Visible = true;
        CheckBox2->Checked = (index.flags & kIndexOwnAxis) != 0;
    }
    FillParamGrid();
    RichEdit1->Text = index.formula ? index.formula : "";
    Memo1->Text = index.notes ? index.notes : "";
}

void TIndexEditorDlg::FillParamGrid() {
    for (int r = 1; r <= 16; ++r) {
        const bool used = static_cast<uint32_t>(r) <= index.paramCount;
        // For an unused row the reference is bound to element 0 merely to stay within the array;
        // the cells below are then emptied without reading it.
        const CVxIndexParam& p = index.params[used ? r - 1 : 0];
        StringGrid1->Cells[1][r] = used ? p.name : "";
        StringGrid1->Cells[2][r] = used ? Shortest(p.minimum).c_str() : "";
        StringGrid1->Cells[3][r] = used ? Shortest(p.maximum).c_str() : "";
        StringGrid1->Cells[4][r] = used ? Shortest(p.defaultValue).c_str() : "";
    }
}

void TIndexEditorDlg::SetStatus(const char* text) {
    StaticText1->Caption = text;
}

bool TIndexEditorDlg::Validate() {
    // The list is rebuilt from the grid at each check, so index.FindParam compares a row with the
    // rows accepted before it. When a row is refused, index already holds the rows above it, so
    // its parameters are not to be relied on until a check succeeds.
    index.paramCount = 0;
    for (int r = 1; r <= 16; ++r) {
        std::string name = AnsiString(StringGrid1->Cells[1][r]).c_str();
        // Cut before the checks, so that the name tested for characters and duplicates is the one
        // stored. A row without a name is skipped whatever its number cells contain.
        if (name.size() > 31) name.resize(31);
        if (name.empty()) continue;
        char message[192];
        if (!IsParamName(name)) {
            snprintf(message, sizeof message,
                     "参数 %d 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  ", r);
            SetStatus(message);
            return false;
        }
        if (index.FindParam(name.c_str()) >= 0) {
            snprintf(message, sizeof message, "参数 %d 名称与已有参数重复，请使用其它名称。  ", r);
            SetStatus(message);
            return false;
        }
        CVxIndexParam param;
        memset(&param, 0, sizeof param);
        memcpy(param.name, name.data(), name.size());
        param.minimum = ReadLeadingNumber(AnsiString(StringGrid1->Cells[2][r]).c_str());
        param.maximum = ReadLeadingNumber(AnsiString(StringGrid1->Cells[3][r]).c_str());
        param.defaultValue = ReadLeadingNumber(AnsiString(StringGrid1->Cells[4][r]).c_str());
        // Equal limits are allowed. With minimum 1 and maximum 1 the next check then leaves 1 as
        // the sole valid default.
        if (param.minimum > param.maximum) {
            snprintf(message, sizeof message, "错误。参数 %d 的最小值必须小于等于最大值。  ", r);
            SetStatus(message);
            return false;
        }
        if (param.defaultValue < param.minimum || param.defaultValue > param.maximum) {
            snprintf(message, sizeof message, "错误。参数 %d 的缺省值必须介于最小值与最大值之间。  ", r);
            SetStatus(message);
            return false;
        }
        param.spare = 1.0;
        // The working value starts at the default, so the compile below runs with a value inside
        // the limits.
        param.value = param.defaultValue;
        index.AddParam(param);
    }
    // Redraws the grid from the accepted list, which closes gaps: names in rows 1 and 3 move to
    // rows 1 and 2. It happens after all rows have passed, so a refused grid stays as typed and
    // the row number in the message still fits.
    FillParamGrid();
    // Drops an earlier error selection, so that nothing stays marked when the formula passes this
    // time.
    RichEdit1->SelStart = 0;
    RichEdit1->SelLength = 0;
    if (GetWindowTextLengthA(RichEdit1->Handle) == 0) {
        SetStatus("指标公式不能为空。");
        RichEdit1->SetFocus();
        return false;
    }
    SetStatus("");
    if (CompileFormula(&index, RichEdit1->Handle, false)) {
        SetStatus("测试通过。");
        RichEdit1->SetFocus();
        return true;
    }
    char error[64];
    int32_t position = 0, length = 0;
    index.GetError(error, &position, &length);
    SetStatus(error);
    const AnsiString text = RichEdit1->Text;
    // The compiler reports bytes, while EM_EXSETSEL takes characters. For "A:=1;", a line end and
    // "B", an error on B has position 7 and length 1; the end points 7 and 8 become 6 and 7.
    // Converting both ends, rather than the length, keeps the span right when it contains Chinese
    // text.
    const int from = FormulaCharPos(text.c_str(), position);
    const int to = FormulaCharPos(text.c_str(), position + length);
    CHARRANGE range{from, to};
    SendMessageA(RichEdit1->Handle, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    RichEdit1->SetFocus();
    return false;
}

void TIndexEditorDlg::Button1Click(TObject*) {
    // Keeps the dialog open on each early return; only the last line of the handler lets it close
    // with mrOk.
    ModalResult = mrNone;
    if (Edit1->Enabled) {
        const AnsiString name = Edit1->Text;
        const char* refusal = nullptr;
        if (name.Length() == 0)
            refusal = "请指定指标的名称。  ";
        else if (CVxIndexManager::Instance()->FindIndex(name.c_str()))
            refusal = "指标名称已被占用，请使用其它名称。  ";
        if (refusal) {
            MessageBoxA(Handle, refusal, "错误", MB_ICONWARNING | MB_TOPMOST);
            Edit1->SetFocus();
            return;
        }
    }
    // The fields below are stored after the check, so a refused OK leaves the name, description,
    // password and flags in index untouched.
    if (!Validate()) return;
    CopyField(index.name, sizeof index.name, Edit1->Text);
    CopyField(index.description, sizeof index.description, Edit2->Text);
    if (CheckBox1->Checked)
        CopyField(index.password, sizeof index.password, Edit3->Text);
    else
        memset(index.password, 0, sizeof index.password);
    // Changes one bit and keeps the others, so flags this dialog does not show, such as
    // kIndexSystem, survive an edit.
    index.flags = CheckBox1->Checked ? index.flags | kIndexProtected : index.flags & ~kIndexProtected;
    const uint32_t placement = RadioButton2->Checked ? 1 : RadioButton3->Checked ? 2 : 0;
    // The old placement is cleared before the new one is merged in; without that, going from 1 to
    // 2 would give 3.
    index.flags = (index.flags & ~kIndexPlacementMask) | placement;
    if (placement == 1) index.flags = CheckBox2->Checked ? index.flags | kIndexOwnAxis : index.flags & ~kIndexOwnAxis;
    index.SetNotesFromWindow(Memo1->Handle);
    ModalResult = mrOk;
}

// The result is not needed here, since Validate has already written it to the status line.
void TIndexEditorDlg::Button3Click(TObject*) {
    Validate();
}

void TIndexEditorDlg::TypeIntoFormula(const std::string& text, int lefts) {
    HWND box = RichEdit1->Handle;
    RichEdit1->SetFocus();
    // Setting the selection where it is ends the run of typing before, so the template undoes alone.
    CHARRANGE range{};
    SendMessageA(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageA(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // Goes byte by byte, so a double-byte character arrives as two WM_CHAR messages. The cast
    // matters where char is signed: byte 0xD6 would otherwise be widened to a huge value instead
    // of 214.
    for (char c : text) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 0);
    // Moves the caret back into the inserted text: after "ABS()" one step left puts it between the
    // brackets.
    for (int i = 0; i < lefts; ++i) {
        SendMessageA(box, WM_KEYDOWN, VK_LEFT, 0);
        SendMessageA(box, WM_KEYUP, VK_LEFT, 0);
    }
}

void TIndexEditorDlg::Button4Click(TObject*) {
    auto* picker = new TIndexFunctionDlg(this);
    bool ok;
    {
        // The inner block ends the hold as soon as the picker closes, before any text is typed
        // into the formula.
        DialogHold hold;
        ok = picker->ShowModal() == mrOk;
    }
    // The choice is a member of the picker, so it is copied out before the picker is deleted.
    const BuiltinFunctionInfo chosen = picker->selected;
    delete picker;
    if (!ok || !chosen.name[0]) return;
    const FunctionTemplate made = MakeFunctionTemplate(chosen);
    TypeIntoFormula(made.text, made.lefts);
}

void TIndexEditorDlg::Button5Click(TObject*) {
    // On the notes tab the formula box is hidden, and typing would change it unseen.
    if (TabControl1->TabIndex != 0) return;
    if (!ColorDialog1->Execute()) {
        RichEdit1->SetFocus();
        return;
    }
    // A Windows colour keeps red in the low byte and blue in the third. The text is written from
    // the third byte down, so it reads blue, green, red: pure red is 0x0000FF and gives
    // ",COLOR0000FF".
    const uint32_t c = static_cast<uint32_t>(ColorDialog1->GetColor()) & 0xFFFFFF;
    char text[16];
    snprintf(text, sizeof text, ",COLOR%02X%02X%02X", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    TypeIntoFormula(text, 0);
}

// The address is tested first, and ShellExecuteA is not called when that test fails. ShellExecuteA
// reports success with a value above 32, so both kinds of failure end in the same message.
void TIndexEditorDlg::Button6Click(TObject*) {
    const std::string address =
        ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Index", "FormulaHelpUrl", "", true);
    // Only a web page is opened: the setting must not start a program.
    if (!WebAddress(address) || reinterpret_cast<intptr_t>(ShellExecuteA(Handle, "open", address.c_str(), nullptr,
                                                                         nullptr, SW_SHOWNORMAL)) <= 32)
        MessageBoxA(Handle, "无法启动浏览器。  ", "错误", MB_ICONERROR | MB_TOPMOST);
}

// Unticking leaves the typed password in the box, so ticking again brings it back; Button1Click
// stores zeros while the box is unticked.
void TIndexEditorDlg::CheckBox1Click(TObject*) {
    Edit3->Enabled = CheckBox1->Checked;
    Edit3->Color = CheckBox1->Checked ? clWindow : clBtnFace;
}

// The cast yields null for a null or foreign sender, and a button that is not checked is ignored,
// so the newly chosen one decides. Leaving the overlay clears CheckBox2, which therefore starts
// unticked when the overlay is chosen again.
void TIndexEditorDlg::RadioButtonClick(TObject* Sender) {
    auto* radio = dynamic_cast<TXPRadioButton*>(Sender);
    if (!radio || !radio->Checked) return;
    const bool overlay = radio->Tag == 1;
    if (!overlay) CheckBox2->Checked = false;
    CheckBox2->Visible = overlay;
}

void TIndexEditorDlg::TabControl1Change(TObject*) {
    const bool formula = TabControl1->TabIndex == 0;
    RichEdit1->Visible = formula;
    Memo1->Visible = !formula;
}

// Runs as the menu opens, so each item reflects the selection, undo state and clipboard of that
// moment.
void TIndexEditorDlg::PopupMenu1Popup(TObject*) {
    HWND box = RichEdit1->Handle;
    CHARRANGE range{};
    SendMessageA(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const bool selection = range.cpMax > range.cpMin;
    const int length = GetWindowTextLengthA(box);
    Undo1->Enabled = SendMessageA(box, EM_CANUNDO, 0, 0) != 0;
    Cut1->Enabled = selection;
    Copy1->Enabled = selection;
    Delete1->Enabled = selection;
    Paste1->Enabled = IsClipboardFormatAvailable(CF_TEXT) != 0;
    const AnsiString text = RichEdit1->Text;
    // The length is in bytes and the selection in characters, so the length is converted first:
    // "A", CR, LF, "B" has 4 bytes but ends at 3. The test is >= because a rich edit may count its
    // final paragraph mark, which puts cpMax one past the text.
    const bool whole = range.cpMin == 0 && range.cpMax >= FormulaCharPos(text.c_str(), length);
    SelectAll1->Enabled = length > 0 && !whole;
}
