// The alarm item's edit dialog.
#include "info/alarm_modify.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/string_helpers.h"
#include "core/whole_number.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/commdlg.h"
#include "win32/fileapi.h"
#include "win32/mmsystem.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// How much of a trimmed threshold text takes part in the parse; ReadAlarmThresholds drops what
// lies beyond it.
constexpr int kTypedLimit = 31;

// A directory counts as missing, so a folder's path is refused like a wrong file name. A relative
// path is looked up from the process's current directory.
bool FileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Builds the printf format for the contract's prices: 3 decimals give "%.3f", the doubled percent
// sign leaving a single one in the result. A contract without a name entry gets two decimals.
std::string PriceFormat(const STKPTR& contract) {
    const NAMEITEM* entry = GetNameItem(contract);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", entry ? entry->decimals : 2);
    return format;
}

}  // namespace

// Goes through the rows in order and stops at the first text that is no number. The record is then
// half written, with the later rows still holding their old thresholds, so pass a copy, as
// Button1Click does. NothingSet can only come after every row has been read.
AlarmEditCheck ReadAlarmThresholds(const AnsiString (&texts)[kLimitCount], AlarmData& record, AnsiString& badText) {
    bool any = false;
    for (int row = 0; row < kLimitCount; ++row) {
        // Unset first, so that a row whose text was emptied loses the threshold the record came
        // with.
        record.limits[row] = UnsetAlarmLimit();
        std::string text = texts[row].Trim().c_str();
        if (text.empty()) continue;
        if (text.size() > kTypedLimit) text.resize(kTypedLimit);
        // Only a number typed whole counts: a pasted word would otherwise read as 0 and fire at the next quote.
        double value = 0;
        if (!ParseWholeDecimal(text.c_str(), value)) {
            badText = texts[row];
            return AlarmEditCheck::NotANumber;
        }
        // Kept as a float, which holds about seven significant digits: 16777217 typed is stored as
        // 16777216.
        record.limits[row] = static_cast<float>(value);
        any = true;
    }
    return any ? AlarmEditCheck::Accepted : AlarmEditCheck::NothingSet;
}

AnsiString AlarmContractCaption(const STKPTR& contract) {
    const NAMEITEM* entry = GetNameItem(contract);
    // A contract without a name entry gets an empty caption.
    if (!entry) return "";
    const TMarketData* market = GetMarket(contract.market);
    // With no market found the contract counts as no option and gets the "name(code)" form.
    const bool option =
        market && (market->IsOptionVariety(entry->variety) || market->IsStockOptionVariety(entry->variety));
    char text[64];
    if (option)
        std::snprintf(text, sizeof text, "%s", entry->code);
    else
        std::snprintf(text, sizeof text, "%s(%s)", entry->name, entry->code);
    AnsiString caption = text;
    // A label takes a single '&' as the mark of a shortcut letter and would not show it. Doubling
    // comes after the text is composed, so the cut to the buffer's 63 bytes can't part a doubled
    // pair.
    EscapeAmpersands(caption);
    return caption;
}

void DrawAlarmPlayGlyph(HDC dc, int left, int top) {
    static const int kRowEnds[] = {9, 11, 13, 15, 16, 15, 13, 11, 9};  // rows 7 to 15: the triangle, tip at (16, 11)
    // A stock brush belongs to the system, so it isn't deleted here.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < 9; ++i) {
        // FillRect leaves out the right and bottom edges, hence the + 1 on the row's end: for i =
        // 4 the bar covers x 6 to 16 on row 11, the tip.
        const RECT line = {left + 6, top + 7 + i, left + kRowEnds[i] + 1, top + 8 + i};
        FillRect(dc, &line, black);
    }
    // Single pixels that lengthen the triangle's left edge by one row above and one below.
    for (int y : {6, 16}) {
        const RECT dot = {left + 6, top + y, left + 7, top + y + 1};
        FillRect(dc, &dot, black);
    }
}

// The order matters: Record is set first because FormCreate reads it, and the controls must exist
// before they are wired, disabled and filled. Without a record the dialog starts from a new item
// of the contract STKPTR(0, 0, 0).
TModifyAlert::TModifyAlert(TComponent* owner, const AlarmData* record) : TForm(owner) {
    Record = record ? *record : NewAlarmItem(STKPTR(0, 0, 0));
    SetUpDialog(this, {"ModifyAlert", "修改预警条件", 300, 268, "宋体", bsSingle, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label5, "Label5", 12, 10, -1, -1, ""},
        ComponentRow{CheckBox1, "CheckBox1", 12, 44, 136, 20, "价格上限"}.Click([this](TObject*) { CheckBoxClick(0); }),
        {Edit_Up, "Edit_Up", 156, 44, 132, 20},
        ComponentRow{CheckBox2, "CheckBox2", 12, 70, 136, 20, "价格下限"}.Click([this](TObject*) { CheckBoxClick(1); }),
        {Edit_Low, "Edit_Low", 156, 70, 132, 20},
        ComponentRow{CheckBox3, "CheckBox3", 12, 96, 136, 20, "现手上限"}.Click([this](TObject*) { CheckBoxClick(2); }),
        {Edit_CurVol, "Edit_CurVol", 156, 96, 132, 20},
        ComponentRow{CheckBox4, "CheckBox4", 12, 122, 136, 20, "成交量上限"}.Click([this](TObject*) { CheckBoxClick(3); }),
        {Edit_Vol, "Edit_Vol", 156, 122, 132, 20},
        ComponentRow{CheckBox5, "CheckBox5", 12, 148, 136, 20, "持仓（金额）上限"}.Click([this](TObject*) { CheckBoxClick(4); }),
        {Edit_Amount, "Edit_Amount", 156, 148, 132, 20},
        {Label1, "Label1", 12, 180, -1, -1, "预警声音（如不填则播放默认提示音）:"},
        {XPEdit1, "XPEdit1", 12, 198, 180, 21},
        ComponentRow{XPButton2, "XPButton2", 198, 197, 24, 23, ""}.Click([this](TObject* s) { XPButton2Click(s); }),
        ComponentRow{XPButton1, "XPButton1", 228, 197, 60, 23, "浏览..."}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{Button1, "Button1", 132, 234, 75, 25, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 213, 234, 75, 25, "取消"},
    });
    // clang-format on
    Label5->Font->Height = -20;
    XPButton2->OnDrawCaption = [this](TObject* s, HDC dc, RECT* r) { XPButton2DrawCaption(s, dc, r); };
    // All edits start disabled; FormCreate then enables the rows that hold a threshold, so this
    // must come before it.
    for (int row = 0; row < kLimitCount; ++row) Edit(row)->Enabled = false;
    SetAnswerButtons(Button1, Button2);
    FormCreate(this);
    DoCreate();
}

// The row, 0 to 4, is also the index into Record.limits. The order here, in Edit and in the
// constructor's click handlers must stay the same, or a tick would act on another row's text.
TXPCheckBox* TModifyAlert::Box(int row) const {
    TXPCheckBox* const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    return boxes[row];
}

TXPPriceEdit* TModifyAlert::Edit(int row) const {
    TXPPriceEdit* const edits[] = {Edit_Up, Edit_Low, Edit_CurVol, Edit_Vol, Edit_Amount};
    return edits[row];
}

// Brings Record into the controls. A row with an unset threshold is skipped and stays unticked,
// empty and disabled.
void TModifyAlert::FormCreate(TObject*) {
    const std::string priceFormat = PriceFormat(Record.contract);
    for (int row = 0; row < kLimitCount; ++row) {
        if (!IsAlarmLimitSet(Record.limits[row])) continue;
        char text[64];
        // The rows before kLimitCurrentVolume are prices, the others whole numbers: with two
        // decimals a price of 12.5 shows as 12.50, a volume of 1200 as 1200. OK parses this text
        // again, so the precision shown is the precision kept.
        std::snprintf(text, sizeof text, row < kLimitCurrentVolume ? priceFormat.c_str() : "%.0f",
                      double(Record.limits[row]));
        Edit(row)->Text = text;
        Edit(row)->Enabled = true;
        Box(row)->Checked = true;
    }
    XPEdit1->Text = Record.soundPath;
}

// Unticking empties the text, and that is what removes the threshold: Button1Click reads only the
// texts, not the ticks. A ticked row left empty therefore counts as unset too.
void TModifyAlert::CheckBoxClick(int row) {
    if (Box(row)->Checked) {
        Edit(row)->Enabled = true;
        // Focus needs a window handle, which may not exist yet while the form is being built.
        if (Edit(row)->HandleAllocated()) Edit(row)->SetFocus();
    } else {
        Edit(row)->Text = "";
        Edit(row)->Enabled = false;
    }
}

void TModifyAlert::Button1Click(TObject*) {
    AnsiString texts[kLimitCount];
    for (int row = 0; row < kLimitCount; ++row) texts[row] = Edit(row)->Text;
    // All checks work on a copy, so Record keeps its old state until everything has been accepted.
    AlarmData edited = Record;
    // Cleared here so that an emptied sound field removes the item's old sound.
    edited.soundPath[0] = '\0';
    AnsiString bad;
    switch (ReadAlarmThresholds(texts, edited, bad)) {
        case AlarmEditCheck::NotANumber: {
            char text[96];
            std::snprintf(text, sizeof text, "“%s”不是有效的数值。  ", bad.c_str());
            MessageBoxA(Handle, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
            // mrNone keeps the modal dialog open, with the typed texts in place for correction.
            ModalResult = mrNone;
            return;
        }
        case AlarmEditCheck::NothingSet:
            MessageBoxA(Handle, "必须设定至少一项报警条件。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
            ModalResult = mrNone;
            return;
        case AlarmEditCheck::Accepted:
            break;
    }
    const AnsiString sound = XPEdit1->Text;
    if (!sound.IsEmpty()) {
        std::snprintf(edited.soundPath, sizeof edited.soundPath, "%s", sound.c_str());
        // The path is tested after the cut to the record's field, so one too long for it normally
        // fails here as well; the message names both causes.
        if (!FileExists(edited.soundPath)) {
            char text[400];
            std::snprintf(text, sizeof text, "指定的报警声音“%s”不存在或路径太深，是否重新指定？  ", edited.soundPath);
            // Yes goes back to the dialog to choose again; No accepts the item without a sound of
            // its own.
            if (MessageBoxA(Handle, text, "提示", MB_YESNO | MB_ICONWARNING | MB_TOPMOST) == IDYES) {
                ModalResult = mrNone;
                return;
            }
            edited.soundPath[0] = '\0';
        }
    }
    Record = edited;
    ModalResult = mrOk;
}

void TModifyAlert::XPButton1Click(TObject*) {
    char file[kAlarmSoundPathSize] = {};
    // The current path goes in as the file dialog's starting choice.
    std::snprintf(file, sizeof file, "%s", AnsiString(XPEdit1->Text).c_str());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle;
    // Pairs of description and pattern, each ended by a null; the literal's own terminator adds
    // the second null that closes the list.
    ofn.lpstrFilter = "声音波形文件(*.wav)\0*.wav\0";
    ofn.lpstrFile = file;
    // A choice that doesn't fit makes the call fail, and like a cancel that leaves the field as it
    // was.
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = ".\\";
    ofn.lpstrTitle = "选择预警声音";
    // OFN_NOCHANGEDIR asks for the current directory to be kept, since ".\\Alarm.wav" and relative
    // sound paths are resolved against it.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    if (GetOpenFileNameA(&ofn)) XPEdit1->Text = file;
}

// Plays what the field holds now, not what Record holds, so a sound can be tried before OK. An
// empty field plays the default sound.
void TModifyAlert::XPButton2Click(TObject*) {
    const AnsiString path = XPEdit1->Text;
    if (!path.IsEmpty() && !FileExists(path.c_str())) {
        MessageBoxA(Handle, "指定的报警声音不存在。  ", "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // SND_ASYNC returns at once, so the dialog stays usable while the sound plays.
    PlaySoundA(path.IsEmpty() ? ".\\Alarm.wav" : path.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

void TModifyAlert::XPButton2DrawCaption(TObject*, HDC DC, RECT*) {
    // The glyph's places count from the button's corner, not from the caption's inset rectangle.
    DrawAlarmPlayGlyph(DC, 0, 0);
}
