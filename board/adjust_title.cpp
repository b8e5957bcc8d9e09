// The column layout dialog: its component table, the working copy of the layouts and the edits on it.
#include "board/adjust_title.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/int_list.h"
#include "core/whole_number.h"
#include "vcl/formbuilder.h"
#include "views/quote_fields.h"
#include "win32/win32.h"
#include "vcl/dialog_setup.h"

namespace {

// Keeps a working copy of the column layouts in layouts[] and shows the current one in two list
// boxes and the edit fields. Setup chooses the tables by mode, loads the copy and shows a tab; the
// handlers then change the copy and the list boxes together, row for row. The OK button writes the
// copy into the table definitions and the names into the configuration. Restoring the defaults
// refills the copy and leaves the definitions alone until OK. While filling_ is set, code is
// filling the controls and the edit fields' change handlers store nothing.
constexpr const char* kUnnamed = "未命名";

struct ModeDefaults {
    int count;
    const char* ids;
    const char* widths;
};
// Indexed by mode. Each count equals the number of entries in both of its lists, 16 for mode 0 and
// 11 for mode 1, so the three have to change together.
constexpr ModeDefaults kDefaults[2] = {
    {16, "0,9,1,3,6,10,11,7,24,8,4,5,12,13,21,2", "8,8,8,8,8,8,8,8,8,8,8,8,8,8,8,8"},
    {11, "6,10,11,7,59,30,24,25,28,26,29", "8,8,8,8,8,6,6,6,6,7,8"},
};

// Copies at most 15 bytes of a name without cutting a GBK character in two.
void CopyLayoutName(char (&field)[16], const char* text) {
    size_t n = 0;
    while (text[n]) {
        // A byte from 0x81 up takes the next byte along, unless the text ends there. Seven
        // two-byte characters fill 14 bytes; an eighth would need 16, so it is dropped whole.
        const size_t width = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] ? 2 : 1;
        if (n + width > sizeof field - 1) break;
        n += width;
    }
    // Clearing the whole field supplies the terminating zero, as at most 15 of its 16 bytes are
    // copied.
    memset(field, 0, sizeof field);
    memcpy(field, text, n);
}

// Carries a column id in a list item's object slot. The result points to no object and must not be
// dereferenced or freed; TagId turns it back into the number.
TObject* IdTag(int id) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(id));
}
int TagId(TObject* tag) {
    return static_cast<int>(reinterpret_cast<intptr_t>(tag));
}

}  // namespace

const char* LayoutColumnTitle(int id, int layout, int mode) {
    // The -1 that fills unused slots ends here too, so QuoteColumnTitles is not read out of
    // bounds.
    if (id < 0 || id >= kQuoteFieldCount) return "";
    if (mode == 0 && layout == 7) {
        switch (id) {
            case 2:
                return "前均";
            case 6:
                return "现价";
            case 24:
                return "现量";
            case 27:
                return "均价";
            case 30:
                return "订货差";
            case 59:
                return "订货量";
            default:
                break;
        }
    }
    return QuoteColumnTitles[id];
}

TAdjTitle::TAdjTitle(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"AdjTitle", "编辑栏目", 676, 480, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {XPTabControl1, "XPTabControl1", 8, 8, 660, 428},
        {Label1, "Label1", 16, 40, 66, 14, "方案名称:", "XPTabControl1"},
        {Edit4, "Edit4", 84, 36, 120, 21, nullptr, "XPTabControl1"},
        {Label2, "Label2", 16, 68, 66, 14, "已选栏目:", "XPTabControl1"},
        {ListBox1, "ListBox1", 16, 86, 220, 300, nullptr, "XPTabControl1"},
        ComponentRow{Button3, "Button3", 250, 140, 90, 25, "添加 <-", "XPTabControl1"}.Click([this](TObject* s) { Button3Click(s); }),
        ComponentRow{Button4, "Button4", 250, 175, 90, 25, "删除 ->", "XPTabControl1"}.Click([this](TObject* s) { Button4Click(s); }),
        ComponentRow{Button7, "Button7", 250, 240, 90, 25, "上移", "XPTabControl1"}.Click([this](TObject* s) { Button7Click(s); }),
        ComponentRow{Button8, "Button8", 250, 275, 90, 25, "下移", "XPTabControl1"}.Click([this](TObject* s) { Button8Click(s); }),
        {Label3, "Label3", 354, 68, 66, 14, "可选栏目:", "XPTabControl1"},
        {ListBox2, "ListBox2", 354, 86, 220, 300, nullptr, "XPTabControl1"},
        {Label4, "Label4", 16, 398, 150, 14, "所选栏宽度（数字位数）:", "XPTabControl1"},
        {Edit1, "Edit1", 170, 394, 36, 21, nullptr, "XPTabControl1"},
        {UpDown1, "UpDown1", 206, 394, 16, 21, nullptr, "XPTabControl1"},
        {Label5, "Label5", 354, 398, 100, 14, "固定栏目的数量:", "XPTabControl1"},
        {Edit2, "Edit2", 458, 394, 36, 21, nullptr, "XPTabControl1"},
        {UpDown2, "UpDown2", 494, 394, 16, 21, nullptr, "XPTabControl1"},
        {Label6, "Label6", 8, 451, -1, -1, "注：修改栏目请同时修改对应栏目宽度。"},
        ComponentRow{XPButton5, "XPButton5", 398, 446, 96, 25, "恢复为初始值"}.Click([this](TObject* s) { XPButton5Click(s); }),
        ComponentRow{Button5, "Button5", 504, 446, 75, 25, "确定"}.Click([this](TObject* s) { Button5Click(s); }),
        {Button2, "Button2", 590, 446, 75, 25, "取消"},
    });
    // clang-format on
    Label6->Font->Color = clRed;
    Edit4->MaxLength = 8;
    Edit1->MaxLength = 2;
    for (TXPListBox* list : {ListBox1, ListBox2}) {
        list->MultiSelect = true;
        list->ItemHeight = 16;
    }
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
    ListBox1->OnDblClick = [this](TObject* s) { Button4Click(s); };
    ListBox2->OnDblClick = [this](TObject* s) { Button3Click(s); };
    // XPTabControl1Change, ListBox1Click and Edit1Change clamp to the same 1 to 20, so a new limit
    // has to go into all of them. The same holds for 0 to 5 in XPTabControl1Change and
    // Edit2Change.
    UpDown1->Min = 1;
    UpDown1->Max = 20;
    UpDown1->Associate = Edit1;
    UpDown2->Min = 0;
    UpDown2->Max = 5;
    UpDown2->Associate = Edit2;
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
    Edit4->OnChange = [this](TObject* s) { Edit4Change(s); };
    XPTabControl1->OnChange = [this](TObject* s) { XPTabControl1Change(s); };
    SetAnswerButtons(Button5, Button2);
    DoCreate();
}

// Section numbers start at 1: in mode 0, t = 0 gives TableDef1. The text lives in section_, so the
// next call overwrites what an earlier pointer shows.
const char* TAdjTitle::Section(int t) const {
    if (mode == 1)
        snprintf(section_, sizeof section_, "OpCTableDef");
    else
        snprintf(section_, sizeof section_, "TableDef%d", t + 1);
    return section_;
}

// Filters only what XPTabControl1Change puts into the list of available columns. A column already
// in a layout is shown whether or not it passes, and Button4Click puts it back without asking
// here.
bool TAdjTitle::Offered(int id) const {
    if (mode == 0) return id >= 0 && id < kQuoteFieldCount;
    return (id >= 0 && id <= 12) || id == 20 || (id >= 24 && id <= 33) || id == 39 || id == 40 || id == 45 ||
           id == 59 || id == 60 || id == 61 || (id >= 74 && id <= 87);
}

void TAdjTitle::Setup(int table, int tableMode, QuoteTableDefsBlock* defs) {
    // The mode comes first, because defs_, LayoutCount and Section all depend on it. Any value
    // other than 1 counts as 0.
    mode = tableMode == 1 ? 1 : 0;
    defs_ = mode == 1 ? defs : QuoteTableDefs;
    if (mode == 1) {
        Label1->Visible = false;
        Edit4->Visible = false;
    }
    LoadLayouts();
    filling_ = true;
    XPTabControl1->Tabs->Clear();
    for (int t = 0; t < LayoutCount(); ++t) XPTabControl1->Tabs->Add(layouts[t].name);
    filling_ = false;
    XPTabControl1->TabIndex = std::clamp(table, 0, LayoutCount() - 1);
    // Fills the controls whether or not setting TabIndex raised the event; a second run only reads
    // the copy again.
    XPTabControl1Change(XPTabControl1);
}

void TAdjTitle::LoadLayouts() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int t = 0; t < LayoutCount(); ++t) {
        ColumnLayout& l = layouts[t];
        std::fill(std::begin(l.ids), std::end(l.ids), -1);
        std::fill(std::begin(l.widths), std::end(l.widths), -1);
        // With defs_ null the count is 0, so the loop below does not read through it.
        l.count = defs_ ? std::clamp(defs_->count[t], 0, kTableColumns) : 0;
        l.fixed = defs_ ? defs_->fixed[t] : 0;
        const std::string name = settings->GetString(CFG_SETTING_TABLES, Section(t), "Name", kUnnamed);
        CopyLayoutName(l.name, name.c_str());
        for (int j = 0; j < l.count; ++j) {
            l.ids[j] = defs_->id[t][j];
            l.widths[j] = defs_->width[t][j];
        }
    }
}

// Refills the controls from the layout of the selected tab. Row j of ListBox1 stands for column j
// of the layout, and the button handlers rely on that match.
void TAdjTitle::XPTabControl1Change(TObject*) {
    current = std::clamp(int(XPTabControl1->TabIndex), 0, LayoutCount() - 1);
    const ColumnLayout& l = layouts[current];
    filling_ = true;
    Edit4->Text = l.name;
    Edit2->Text = std::to_string(l.fixed).c_str();
    UpDown2->Position = std::clamp(int(l.fixed), 0, 5);
    // The width of row 0, which is the row selected below; 8 stands in when the layout has no
    // columns.
    const int width = l.count > 0 ? l.widths[0] : 8;
    Edit1->Text = std::to_string(width).c_str();
    UpDown1->Position = std::clamp(width, 1, 20);
    ListBox1->Items->Clear();
    for (int j = 0; j < l.count; ++j) ListBox1->Items->Add(LayoutColumnTitle(l.ids[j], current, mode));
    if (ListBox1->Items->Count > 0) {
        ListBox1->ItemIndex = 0;
        ListBox1->Selected[0] = true;
    }
    ListBox2->Items->Clear();
    for (int id = 0; id < kQuoteFieldCount; ++id) {
        // Leaves out ids the layout already holds, so a column cannot be added a second time from
        // this list.
        if (!Offered(id) || std::find(l.ids, l.ids + l.count, id) != l.ids + l.count) continue;
        ListBox2->Items->AddObject(LayoutColumnTitle(id, current, mode), IdTag(id));
    }
    if (ListBox2->Items->Count > 0) {
        ListBox2->ItemIndex = 0;
        ListBox2->Selected[0] = true;
    }
    filling_ = false;
}

// Moves the selected available columns to the end of the layout. i advances only past unselected
// rows, because deleting row i brings the next one into its place. At kTableColumns columns it
// beeps and stops, and the remaining rows stay available.
void TAdjTitle::Button3Click(TObject*) {
    ColumnLayout& l = layouts[current];
    for (int i = 0; i < ListBox2->Items->Count;) {
        if (!ListBox2->Selected[i]) {
            ++i;
            continue;
        }
        if (l.count >= kTableColumns) {
            MessageBeep(0);
            break;
        }
        const int id = TagId(ListBox2->Items->Objects[i]);
        l.ids[l.count] = id;
        l.widths[l.count] = 8;
        ++l.count;
        ListBox1->Items->Add(LayoutColumnTitle(id, current, mode));
        ListBox2->Items->Delete(i);
    }
    const int last = ListBox1->Items->Count - 1;
    if (last >= 0) {
        // The list allows several selected rows, so the others are cleared one by one to leave
        // only the last column selected.
        for (int i = 0; i < last; ++i) ListBox1->Selected[i] = false;
        ListBox1->ItemIndex = last;
        ListBox1->Selected[last] = true;
    }
}

// Each removal closes the gap in ids and widths and deletes the same row of ListBox1, which keeps
// the three aligned. With ids 0,9,1,3 and rows 1 and 2 selected, i stays at 1 for both removals:
// 0,1,3 and then 0,3. A removed column goes to the end of the available list; the next refill puts
// it back in id order.
void TAdjTitle::Button4Click(TObject*) {
    ColumnLayout& l = layouts[current];
    for (int i = 0; i < ListBox1->Items->Count && i < l.count;) {
        if (!ListBox1->Selected[i]) {
            ++i;
            continue;
        }
        const int id = l.ids[i];
        ListBox2->Items->AddObject(LayoutColumnTitle(id, current, mode), IdTag(id));
        std::copy(l.ids + i + 1, l.ids + l.count, l.ids + i);
        std::copy(l.widths + i + 1, l.widths + l.count, l.widths + i);
        --l.count;
        l.ids[l.count] = -1;
        l.widths[l.count] = -1;
        ListBox1->Items->Delete(i);
    }
}

// Walks from the top down so that neighbouring selected rows move as one: with rows 1 and 2
// selected, row 1 moves to 0, and then row 2 finds row 1 free. A row below one that is still
// selected stays put, so a group already at the top keeps its order.
void TAdjTitle::Button7Click(TObject*) {
    ColumnLayout& l = layouts[current];
    for (int i = 1; i < ListBox1->Items->Count && i < l.count; ++i) {
        if (!ListBox1->Selected[i] || ListBox1->Selected[i - 1]) continue;
        std::swap(l.ids[i], l.ids[i - 1]);
        std::swap(l.widths[i], l.widths[i - 1]);
        ListBox1->Items->Exchange(i, i - 1);
        // The selection moves with the column, and the test for the next row reads the flags set
        // here.
        ListBox1->Selected[i - 1] = true;
        ListBox1->Selected[i] = false;
    }
}

void TAdjTitle::Button8Click(TObject*) {
    ColumnLayout& l = layouts[current];
    // Runs from the bottom up, the reverse of Button7Click, starting at the last row but one
    // because the last cannot go lower: 5 rows start at 3. With fewer than two rows the loop does
    // not run.
    for (int i = std::min(int(ListBox1->Items->Count), int(l.count)) - 2; i >= 0; --i) {
        if (!ListBox1->Selected[i] || ListBox1->Selected[i + 1]) continue;
        std::swap(l.ids[i], l.ids[i + 1]);
        std::swap(l.widths[i], l.widths[i + 1]);
        ListBox1->Items->Exchange(i, i + 1);
        ListBox1->Selected[i + 1] = true;
        ListBox1->Selected[i] = false;
    }
}

void TAdjTitle::ListBox1Click(TObject*) {
    const int i = ListBox1->ItemIndex;
    if (i < 0 || i >= layouts[current].count) return;
    // Without this, merely clicking a column with a stored width of 25 would let Edit1Change write
    // 20 over it.
    filling_ = true;
    const int width = layouts[current].widths[i];
    UpDown1->Position = std::clamp(width, 1, 20);
    Edit1->Text = std::to_string(width).c_str();
    filling_ = false;
}

void TAdjTitle::Edit1Change(TObject*) {
    if (filling_) return;
    // Only the row at ItemIndex gets the width, even when several rows are selected.
    const int i = ListBox1->ItemIndex;
    if (i < 0 || i >= layouts[current].count) return;
    const std::string text = AnsiString(Edit1->Text).c_str();
    // A text that is not a whole number counts as 9; a number past the limits is held to them.
    int64_t v = 9;
    // The fallback is assigned again, so it holds whatever a failed parse leaves in v. Typing abc
    // gives 9, and 45 is clamped to 20.
    if (!ParseWholeNumber(text.c_str(), INT64_MIN, INT64_MAX, v)) v = 9;
    v = std::clamp(v, int64_t(1), int64_t(20));
    const std::string shown = std::to_string(v);
    if (text != shown) {
        // Correcting the text inside its own change handler would call the handler again; filling_
        // makes that inner call return at once.
        filling_ = true;
        Edit1->Text = shown.c_str();
        filling_ = false;
    }
    layouts[current].widths[i] = int32_t(v);
}

void TAdjTitle::Edit2Change(TObject*) {
    if (filling_) return;
    const std::string text = AnsiString(Edit2->Text).c_str();
    // A text that is not a whole number counts as 0; a number past the limits is held to them.
    int64_t v = 0;
    if (!ParseWholeNumber(text.c_str(), INT64_MIN, INT64_MAX, v)) v = 0;
    // A 7 becomes 5 here whatever the number of columns; SaveLayouts applies the limit that
    // depends on the column count.
    v = std::clamp(v, int64_t(0), int64_t(5));
    const std::string shown = std::to_string(v);
    if (text != shown) {
        filling_ = true;
        Edit2->Text = shown.c_str();
        filling_ = false;
    }
    layouts[current].fixed = int32_t(v);
}

void TAdjTitle::Edit4Change(TObject*) {
    if (filling_) return;
    const std::string text = AnsiString(Edit4->Text).c_str();
    // While the field is empty, the layout and its tab keep the last name.
    if (text.empty()) return;
    CopyLayoutName(layouts[current].name, text.c_str());
    // The tab takes the name as CopyLayoutName cut it, so it shows what will be saved.
    XPTabControl1->Tabs->Strings[current] = layouts[current].name;
}

void TAdjTitle::SaveLayouts() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int t = 0; t < LayoutCount(); ++t) {
        const ColumnLayout& l = layouts[t];
        settings->WriteString(CFG_SETTING_TABLES, Section(t), "Name", l.name);
        // The name is written before this test, so it is saved even when there are no table
        // definitions to fill.
        if (!defs_) continue;
        defs_->count[t] = l.count;
        // The boards need a fixed count below the column count.
        defs_->fixed[t] = l.count > 0 ? std::min(l.fixed, l.count - 1) : 0;
        // Slots past the count keep their old contents in defs_, so a reader has to go by count.
        for (int j = 0; j < l.count; ++j) {
            defs_->id[t][j] = l.ids[j];
            defs_->width[t][j] = l.widths[j];
        }
    }
}

void TAdjTitle::Button5Click(TObject*) {
    SaveLayouts();
}

int TAdjTitle::ParseList(int32_t* values, int n, const char* text) {
    return ParseIntList(text, values, n);
}

void TAdjTitle::RestoreDefaults() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    const ModeDefaults& d = kDefaults[mode];
    for (int t = 0; t < LayoutCount(); ++t) {
        ColumnLayout& l = layouts[t];
        // Points into section_ and stays good for the whole pass, as nothing below calls Section
        // before the next table.
        const char* section = Section(t);
        // The cap is the size of ids and widths; a count of zero or less is turned into an empty
        // layout below.
        l.count = std::min(settings->GetInt(CFG_SETTING_TABLES, section, "Count", d.count, true), kTableColumns);
        l.fixed = settings->GetInt(CFG_SETTING_TABLES, section, "FixedCol", 0, true);
        CopyLayoutName(l.name, settings->GetString(CFG_SETTING_TABLES, section, "Name", kUnnamed, true).c_str());
        if (l.count <= 0) {
            l.count = 0;
            continue;
        }
        ParseList(l.ids, kTableColumns, settings->GetString(CFG_SETTING_TABLES, section, "Id", d.ids, true).c_str());
        ParseList(l.widths, kTableColumns,
                  settings->GetString(CFG_SETTING_TABLES, section, "ColWidth", d.widths, true).c_str());
    }
}

void TAdjTitle::RefreshCaptions() {
    for (int t = 0; t < LayoutCount() && t < XPTabControl1->Tabs->Count; ++t)
        XPTabControl1->Tabs->Strings[t] = layouts[t].name;
}

void TAdjTitle::XPButton5Click(TObject*) {
    // The copy has to be refilled first, because the captions and the controls are both read from
    // it.
    RestoreDefaults();
    RefreshCaptions();
    XPTabControl1Change(XPTabControl1);
}
