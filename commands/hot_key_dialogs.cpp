// The hot-key dialogs: the settings dialog's grid of keys with its help page and its check of every row on OK, and
// the help window's list of the built-in keys.
#include "commands/hot_key_dialogs.h"

#include <cstdio>
#include <cstring>

#include "controls/gbk_cut.h"
#include "controls/xp_button.h"
#include "controls/xp_memo.h"
#include "controls/xp_string_grid.h"
#include "controls/xp_tab_control.h"
#include "core/text_case.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/panel.h"
#include "win32/winuser.h"

namespace {

// Lets the user edit the hot keys in a grid and shows a fixed list of the built-in ones.
// TSetHotkeyDlg works on edited_, a copy of HotKeyTable: the constructor fills the grid from it,
// and OK parses the cells back, looks for clashes, and only then puts the copy in force and saves
// it. Entries are stored by index but shown in the row given by their order, so the two must not
// be mixed. Thotkeydlg changes no keys itself; its button runs the callback it was given.
constexpr int kKeyTextSize = 256;

// Plain text for the help tab. Nothing ties it to ParseHotKeyText, so a change in the accepted key
// names has to be made here too.
const char* const kSetHotkeyHelp[] = {
    "",
    " 设置快捷键时，可以使用以下按键（请输入引号内的字符）:",
    "",
    " \"CTRL\", \"ALT\", \"SHIFT\", \"ENTER\"（回车）, \"TAB\", \"BACKSPACE\"（退格）,",
    " \"INSERT\", \"DELETE\", \"HOME\", \"END\", \"PAGEUP\", \"PAGEDOWN\", \"UP\"（上）,",
    " \"LEFT\"（左）, \"DOWN\"（下）, \"RIGHT\"（右）, \"SPACE\"（空格）,",
    " \"F1\", \"F2\", \"F3\", \"F4\", \"F5\", \"F6\", \"F7\", \"F8\", \"F9\", \"F10\", \"F11\",",
    " \"F12\",",
    " \"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\", \"I\", \"J\", \"K\", \"L\", \"M\",",
    " \"N\", \"O\", \"P\", \"Q\", \"R\", \"S\", \"T\", \"U\", \"V\", \"W\", \"X\", \"Y\", \"Z\",",
    " \"0\", \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", \"9\",",
    " \"`\", \"-\", \"=\", \"\\\", \"[\", \"]\", \";\", \"'\", \",\", \".\", \"/\", \"*\", \"+\"",
    "",
    "",
    " 其中\"CTRL\", \"ALT\", \"SHIFT\", \"ENTER\"必须与其它按键组合使用，按键之间用\"+\"连接。",
    "",
    " 举例：",
    "   CTRL+A     表示同时按下CTRL键和A键",
    "   81+ENTER   表示依次按下8、1和回车键",
    "   0          表示按下0键",
};

struct HelpRow {
    const char* keys;
    const char* meaning;
};

// Fixed texts, not read from HotKeyTable: keys the user has changed do not show up in this list.
const HelpRow kBuiltInKeys[] = {
    {"ESC", "后退"},
    {"F1 或 01", "成交明细列表"},
    {"F2 或 02", "价量分布图"},
    {"F3 或 03", "上证领先指标"},
    {"F4 或 04", "深证领先指标"},
    {"F5 或 05", "切换走势图与技术分析图"},
    {"F6 或 06", "自选品种"},
    {"F7 或 07", "窗口放大、还原"},
    {"F8 或 08", "技术分析图周期循环"},
    {"F9 或 09", "新闻"},
    {"F10 或 10", "背景资料"},
    {"F12", "网上交易"},
    {"0", "闪电图"},
    {"1 至 9、M、D", "技术分析图周期切换"},
    {".0 至 .64", "切换自定义页面"},
    {"← 和 →", "报价窗口切换板块，走势图技术分析图查价"},
    {"Ctrl  + ← 和 →", "闪电图、技术分析图向左、右移动整屏"},
    {"Shift + ← 和 →", "闪电图、技术分析图向左、右移动半屏"},
    {"/ 和 *", "技术分析指标循环"},
    {"-", "循环报价"},
    {"↑ 和 ↓", "闪电图技术分析图放大、缩小，走势图历史回忆"},
    {"Del", "技术分析图删除选中的指标或自画线"},
    {"Ctrl+S", "页面循环"},
    {"Shift+Ctrl+S", "反向页面循环"},
    {"Ctrl+Z", "设为自选"},
    {"Ctrl+L", "走势图、技术分析图显隐信息窗口"},
    {"Ctrl+O", "技术分析图商品叠加"},
    {"Ctrl+A", "技术分析图套利"},
    {"Ctrl+R", "技术分析图坐标反转"},
    {"Ctrl+F", "技术分析图指标管理"},
    {"Alt+F12", "技术分析图画线"},
    {"Ctrl+M", "报价窗口添加板块"},
    {"Ctrl+C", "报价窗口关闭板块"},
    {"Ctrl+F4", "关闭窗口"},
    {"Ctrl+P", "全屏显示"},
};

// A cell's text as the OK button reads it: at most 255 bytes, never half a character.
void CopyKeyText(const AnsiString& cell, char (&out)[kKeyTextSize]) {
    const char* text = cell.c_str();
    const size_t length = gbk::CutLength(text, strlen(text), kKeyTextSize - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

bool SameKey(const HotKeyEntry& a, const HotKeyEntry& b) {
    // The comparison is bounded by the field, so keys that fill it without a terminating null are
    // not read past their end.
    return a.flags == b.flags && strncmp(a.keys, b.keys, sizeof a.keys) == 0;
}

bool HasKey(const HotKeyEntry& entry) {
    // An entry with neither flags nor keys has no hot key. Without this test, two entries cleared
    // by the user would count as a clash.
    return entry.flags != 0 || entry.keys[0] != '\0';
}

// The first entry the user gave a key that another entry already has, or null. Keys the table already shares
// (the built-in typed codes) are left as they are.
const HotKeyEntry* FirstTakenKey(const HotKeyEntry (&edited)[kHotKeySlots]) {
    for (int i = 0; i < kHotKeyCount; ++i) {
        const HotKeyEntry& entry = edited[i];
        // Only changed entries are tested, but against all others, changed or not. If A is given
        // the key that B already had, A is reported. If A and B swap keys, both are tested and
        // neither clashes, as the comparison is with the edited keys.
        if (entry.number == 0 || !HasKey(entry) || SameKey(entry, HotKeyTable[i])) continue;
        for (int j = 0; j < kHotKeyCount; ++j)
            if (j != i && edited[j].number != 0 && SameKey(entry, edited[j])) return &entry;
    }
    return nullptr;
}

}  // namespace

TSetHotkeyDlg::TSetHotkeyDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"SetHotkeyDlg", "设置快捷键", 432, 446, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {XPTabControl1, "XPTabControl1", 8, 8, 416, 398},
        {Panel1, "Panel1", 6, 26, 404, 366, nullptr, "XPTabControl1"},
        {XPStringGrid1, "XPStringGrid1", 0, 0, 404, 366, nullptr, "Panel1"},
        ComponentRow{XPMemo1, "XPMemo1", 0, 0, 404, 366, nullptr, "Panel1"}.Hidden(),
        ComponentRow{XPButton1, "XPButton1", 268, 414, 75, 24, "确定"}.Click([this](TObject* s) { XPButton1Click(s); }),
        {XPButton2, "XPButton2", 349, 414, 75, 24, "取消"},
    });
    // clang-format on
    SetAnswerButtons(XPButton1, XPButton2);
    // The order of adding sets the tab index that XPTabControl1Change tests: 0 for the keys, 1 for
    // the help.
    XPTabControl1->Tabs->Add("快捷键");
    XPTabControl1->Tabs->Add("帮助");
    XPTabControl1->OnChange = [this](TObject* s) { XPTabControl1Change(s); };
    Panel1->BevelOuter = bvNone;

    TXPStringGrid& grid = *XPStringGrid1;
    grid.ColCount = 2;
    grid.RowCount = kHotKeyCount;
    grid.FixedRows = 0;
    grid.FixedCols = 1;
    grid.DefaultRowHeight = 18;
    grid.ScrollBars = ssVertical;
    grid.Options =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing | goAlwaysShowEditor;
    grid.ColWidths[0] = 100;
    grid.ColWidths[1] = 280;
    // From here on the dialog edits its own copy, so leaving it with "取消" needs no undo.
    memcpy(edited_, HotKeyTable, sizeof edited_);
    for (int i = 0; i < kHotKeyCount; ++i) {
        const HotKeyEntry& entry = edited_[i];
        // Skips unused slots and any order that lies outside the grid's rows. The OK handler makes
        // the same test, so both visit the same entries.
        if (entry.number == 0 || entry.order >= kHotKeyCount) continue;
        char text[32] = {};
        HotKeyToText(entry, text);
        // The name may fill its field without a terminating null, hence the bounded length.
        grid.Cells[0][entry.order] = AnsiString(entry.name, int(strnlen(entry.name, sizeof entry.name)));
        grid.Cells[1][entry.order] = text;
    }
    // Starts in the key column, since column 0 with the names is fixed.
    grid.Col = 1;
    grid.Row = 0;

    XPMemo1->ReadOnly = true;
    XPMemo1->ScrollBars = ssVertical;
    AnsiString help;
    for (const char* line : kSetHotkeyHelp) help += AnsiString(line) + "\r\n";
    XPMemo1->Text = help;
    DoCreate();
}

void TSetHotkeyDlg::XPTabControl1Change(TObject*) {
    const bool help = XPTabControl1->TabIndex == 1;
    // Grid and memo cover the same area of Panel1, so exactly one of them may be visible.
    XPStringGrid1->Visible = !help;
    XPMemo1->Visible = help;
}

void TSetHotkeyDlg::XPButton1Click(TObject*) {
    // A text still in the cell's editor counts as typed.
    if (XPStringGrid1->EditorMode) XPStringGrid1->EditorMode = false;
    for (int i = 0; i < kHotKeyCount; ++i) {
        HotKeyEntry& entry = edited_[i];
        if (entry.number == 0 || entry.order >= kHotKeyCount) continue;
        char typed[kKeyTextSize];
        CopyKeyText(XPStringGrid1->Cells[1][entry.order], typed);
        char normal[kKeyTextSize];
        memcpy(normal, typed, sizeof normal);
        // The check is a round trip: the text is parsed into the entry and written back in its
        // standard form. If both agree apart from case, the text is accepted, so "ctrl+a" passes
        // when the standard form is "CTRL+A".
        ParseHotKeyText(entry, normal);
        HotKeyToText(entry, normal);
        if (EqualsNoCase(typed, normal)) continue;
        // One byte more than the field, and zeroed, so a name that fills its field still ends in a
        // null.
        char name[sizeof entry.name + 1] = {};
        memcpy(name, entry.name, sizeof entry.name);
        char question[1024];
        snprintf(question, sizeof question, "“%s”的快捷键“%s”格式不正确。点击“是”将其设置为“%s”，点击“否”手工修改。",
                 name, typed, normal);
        if (MessageBoxA(GetHandle(), question, "错误", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
            // mrNone keeps the dialog open. The rows parsed so far have changed only edited_, and
            // the next OK parses every row again.
            ModalResult = mrNone;
            return;
        }
        // The user took the suggestion: the cell now shows what the entry already holds, and the
        // loop goes on with the next row.
        XPStringGrid1->Cells[1][entry.order] = normal;
    }
    // Runs only after all rows are parsed. Within the loop, a swap of two keys would look like a
    // clash until its second row was read.
    if (const HotKeyEntry* taken = FirstTakenKey(edited_)) {
        MessageBoxA(GetHandle(), "指定的快捷键与其它快捷键冲突，请重新指定。  ", "提示",
                    MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        // The row stays as typed, selected, for the user to mend.
        XPStringGrid1->Row = taken->order;
        XPStringGrid1->Col = 1;
        ModalResult = mrNone;
        return;
    }
    // SaveHotKeys takes no argument, so the new keys go into HotKeyTable before the call, and the
    // old ones are kept here in case it fails.
    HotKeyEntry inForce[kHotKeySlots];
    memcpy(inForce, HotKeyTable, sizeof inForce);
    memcpy(HotKeyTable, edited_, sizeof edited_);
    if (!SaveHotKeys()) {
        // The keys in force stay those the file still holds.
        memcpy(HotKeyTable, inForce, sizeof inForce);
        MessageBoxA(GetHandle(), "快捷键设置保存失败。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        // The dialog stays open with the typed keys still in the grid, so OK can be tried again.
        ModalResult = mrNone;
    }
}

// The callback is kept for the life of the window, so whatever it captures must live at least as
// long. The window in Commands captures its Commands object, whose destructor deletes the window.
Thotkeydlg::Thotkeydlg(TComponent* owner, std::function<void()> customise)
    : TForm(owner), customise_(std::move(customise)) {
    SetUpDialog(this, {"hotkeydlg", "快捷键说明", 480, 452, "宋体", bsSingle, biSystemMenu});
    FormStyle = fsStayOnTop;
    // clang-format off
    BuildComponents(this, {
        {XPMemo1, "XPMemo1", 8, 8, 464, 404},
        ComponentRow{XPButton1, "XPButton1", 8, 420, 100, 24, "自定义快捷键"}.Click([this](TObject* s) {
            XPButton1Click(s);
        }),
        ComponentRow{Button1, "Button1", 397, 420, 75, 24, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
    });
    // clang-format on
    Button1->Default = true;
    // Together with Default, this makes both Enter and Esc press the button and close the window.
    Button1->Cancel = true;
    XPMemo1->ReadOnly = true;
    // The keys are padded to one column, which a fixed-pitch face keeps.
    XPMemo1->Font->Name = "新宋体";
    XPMemo1->WordWrap = false;
    XPMemo1->ScrollBars = ssBoth;
    AnsiString text = "系统默认快捷键\r\n\r\n";
    for (const HelpRow& row : kBuiltInKeys) {
        char line[160];
        // The width of 18 counts bytes: "ESC" gets 15 blanks. In GBK a Chinese character has two
        // bytes and fills two columns, so the meanings still line up.
        snprintf(line, sizeof line, "%-18s%s\r\n", row.keys, row.meaning);
        text += line;
    }
    XPMemo1->Text = text;
    DoCreate();
}

void Thotkeydlg::Button1Click(TObject*) {
    // Closing does not delete the object: ToggleHotKeyHelp shows the same window again at its next
    // call.
    Close();
}

void Thotkeydlg::XPButton1Click(TObject*) {
    // Calling an empty std::function throws, so without a callback the button does nothing.
    if (customise_) customise_();
}
