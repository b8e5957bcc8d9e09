// The parameter dialog: two columns of label and edit per parameter, the usage notes below, and the range check
// of OK, which either sends the user back to a value or puts the bound in its place.
#include "formula/param_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "formula/index_record.h"
#include "formula/leading_number.h"
#include "win32/winuser.h"
#include "vcl/dialog_setup.h"

namespace {

// Lets the user edit up to 16 parameters of one indicator, with the period slot named in the
// title. The constructor creates all the label and edit pairs, fills those the indicator uses,
// hides the rest and closes up the layout below the last used row. OK checks the edits against the
// parameter limits and the third button refills them with defaults. Neither handler writes to the
// indicator: the values stay in the edits.
const char* const kSlotNames[15] = {"即时", "1分",  "3分",  "任意分", "5分",    "15分",  "30分", "60分",
                                    "日线", "周线", "月线", "季线",   "任意天", "120分", "240分"};

// Edits of the left column start here; the right column is the left moved by kColumnStep.
constexpr int kLabelLeft = 12;
constexpr int kEditLeft = 96;
constexpr int kEditWidth = 96;
constexpr int kColumnStep = 196;
constexpr int kFirstTop = 12;
constexpr int kRowStep = 28;

std::string General(double v) {
    char text[64];
    // Fifteen digits show 0.1 as "0.1", where seventeen would show 0.10000000000000001.
    snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

// Returns null outside 0 to 14, which the dialog title turns into an empty string.
const char* PeriodSlotName(int slot) {
    return slot >= 0 && slot < 15 ? kSlotNames[slot] : nullptr;
}

TIndexParamDlg::TIndexParamDlg(CVxIndex* index, TComponent* owner, int slot)
    : TForm(owner), index_(index), slot_(slot) {
    SetUpDialog(this, {"IndexParamDlg", nullptr, 400, 400, "宋体"});
    // All 16 pairs are made whatever the parameter count, because the layout below reads the first
    // pair even when there are no parameters.
    for (int i = 0; i < 16; ++i) {
        // Even indexes go left and odd ones right: i = 5 gives left 196 and top 12 + 2 * 28 = 68.
        const int left = (i & 1) ? kColumnStep : 0, top = kFirstTop + (i / 2) * kRowStep;
        Labels[i] = new TLabel(this);
        Labels[i]->Name = ("Label" + std::to_string(i + 1)).c_str();
        Labels[i]->SetBounds(kLabelLeft + left, top + 4, 60, 12);
        Labels[i]->Parent = this;
        Edits[i] = new TXPEdit(this);
        Edits[i]->Name = ("Edit" + std::to_string(i + 1)).c_str();
        Edits[i]->SetBounds(kEditLeft + left, top, kEditWidth, 21);
        Edits[i]->MaxLength = 63;
        Edits[i]->Parent = this;
        Edits[i]->Text = "";
    }
    CheckBox1 = new TXPCheckBox(this);
    CheckBox1->Name = "CheckBox1";
    CheckBox1->SetBounds(kLabelLeft, 240, 200, 17);
    CheckBox1->Caption = "应用到所有周期";
    CheckBox1->Parent = this;
    Memo1 = new TXPMemo(this);
    Memo1->Name = "Memo1";
    Memo1->SetBounds(kLabelLeft, 267, 376, 96);
    Memo1->ReadOnly = true;
    Memo1->ScrollBars = ssVertical;
    Memo1->Parent = this;
    Button1 = new TXPButton(this);
    Button2 = new TXPButton(this);
    Button3 = new TXPButton(this);
    const struct {
        TXPButton* button;
        const char* name;
        const char* caption;
        int left;
        int width;
    } buttons[] = {{Button1, "Button1", "确定", 152, 75},
                   {Button2, "Button2", "取消", 233, 75},
                   {Button3, "Button3", "恢复默认值", 314, 75}};
    for (const auto& b : buttons) {
        b.button->Name = b.name;
        b.button->Caption = b.caption;
        b.button->SetBounds(b.left, 371, b.width, 25);
        b.button->Parent = this;
    }
    SetAnswerButtons(Button1, Button2);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };

    char title[128];
    snprintf(title, sizeof title, "%s 指标参数（%s）", index ? index->name : "",
             PeriodSlotName(slot) ? PeriodSlotName(slot) : "");
    Caption = title;
    // The minimum is taken while the count is still unsigned, so a huge count becomes 16 and not a
    // negative int. A null index counts as 0 parameters.
    const int p = index ? static_cast<int>(std::min<uint32_t>(index->paramCount, 16)) : 0;
    int widest = 0;
    for (int i = 0; i < p; ++i) {
        Labels[i]->Caption = (std::string(index->params[i].name) + ":").c_str();
        widest = std::max(widest, Labels[i]->GetWidth());
        Edits[i]->Text = General(index->params[i].value).c_str();
    }
    // The slack between the widest label and the edits, less a gap of 3. A widest label of 40
    // gives 96 - 12 - 40 - 3 = 41, so the left edits start at 55 and are 137 wide, with their
    // right edge still at 192. Labels wider than 81 make it negative, and the edits shrink
    // instead.
    const int d = Edits[0]->Left - Labels[0]->Left - widest - 3;
    for (int i = 0; i < 16; ++i) {
        if (i < p) {
            Edits[i]->SetBounds(Edits[i]->Left - d, Edits[i]->Top, Edits[i]->Width + d, Edits[i]->Height);
        } else {
            Labels[i]->Visible = false;
            Edits[i]->Visible = false;
        }
    }
    // A positive p also proves that index is not null.
    if (p > 0) {
        if (index->notes) Memo1->Text = index->notes;
        // Clearing the low bit finds the left edit of the last used row: 4 parameters give index
        // 2, 5 give index 4.
        TXPEdit* lastLeft = Edits[(p - 1) & ~1];
        CheckBox1->Top = lastLeft->Top + lastLeft->Height + 11;
        Memo1->Top = CheckBox1->Top + 27;
        for (TXPButton* b : {Button1, Button2, Button3}) b->Top = Memo1->Top + Memo1->Height + 8;
    } else {
        // The loop above has hidden this label; it now carries the message, and only the OK button
        // stays with it.
        Labels[0]->Visible = true;
        Labels[0]->Caption = "此指标无需设置参数。";
        CheckBox1->Visible = false;
        Memo1->Visible = false;
        Button2->Visible = false;
        Button3->Visible = false;
        Button1->SetBounds((ClientWidth - Button1->Width) / 2, Labels[0]->Top + Labels[0]->Height + 8, Button1->Width,
                           Button1->Height);
        Button1->TabOrder = 0;
    }
    // The form keeps its client size when its window is made, so the height goes in as the client height.
    const int frame = Height - ClientHeight;
    ClientHeight = Button1->Top + Button1->Height + 40 - frame;
    DoCreate();
}

// Checks the parameters in order and stops at the first one the user has to correct. Setting
// ModalResult to mrNone is what keeps the dialog open.
void TIndexParamDlg::Button1Click(TObject*) {
    if (!index_) return;
    const int p = static_cast<int>(std::min<uint32_t>(index_->paramCount, 16));
    for (int i = 0; i < p; ++i) {
        const AnsiString text = Edits[i]->Text;
        if (text.Length() == 0) {
            ModalResult = mrNone;
            MessageBoxA(Handle, "参数值不能留空。  ", "错误", MB_ICONERROR);
            Edits[i]->SetFocus();
            return;
        }
        const double v = ReadLeadingNumber(text.c_str());
        const CVxIndexParam& param = index_->params[i];
        // Both limits are allowed values. Text without a number reads 0, so it passes when 0 lies
        // within the limits, and a passing text stays as typed.
        if (v > param.maximum || v < param.minimum) {
            char question[256];
            snprintf(question, sizeof question,
                     "参数 %d 超出了允许的取值范围，是否进行修改？如果点击“否”程序将自动修正。", i + 1);
            if (MessageBoxA(Handle, question, "警告", MB_ICONWARNING | MB_YESNO) == IDYES) {
                ModalResult = mrNone;
                Edits[i]->SetFocus();
                return;
            }
            // With limits 1 to 100, 250 becomes 100 and -3 becomes 1. The loop then goes on, so
            // one click can ask about several parameters.
            Edits[i]->Text = General(v > param.maximum ? param.maximum : param.minimum).c_str();
        }
    }
}

void TIndexParamDlg::Button3Click(TObject*) {
    if (!index_) return;
    const int p = static_cast<int>(std::min<uint32_t>(index_->paramCount, 16));
    // Only the text changes here; the defaults meet the same limit check when OK is clicked.
    for (int i = 0; i < p; ++i) Edits[i]->Text = General(index_->params[i].defaultValue).c_str();
}
