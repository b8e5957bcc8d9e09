// The display options dialog: its pages and list, its set-up for the calling view, the layout, skin, quote-board
// and status-bar pages, and the order of its save.
#include "commands/quote_option_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/sel_stock_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_check_list_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

// Runs the display options dialog from construction to save. The pages are panels lying on the
// same spot, and the page list decides which one is visible. RunQuoteOptionDlg stores the
// contract, picks the page, fits the form to the calling view and then loads the settings.
// Quote-board styles are written and applied as soon as their controls change, while layout, skin,
// wheel mode and status-bar entries wait for OK. OK saves the chart page first, and a refusal
// there stops the rest.
constexpr int kPanelLeft = 126;
constexpr int kPanelTop = 8;
constexpr int kPanelWidth = 440;
constexpr int kPanelHeight = 404;
constexpr int kButtonTop = 420;
// Limits a status-bar label in bytes, so it holds four ASCII letters or two double-byte Chinese
// characters.
constexpr int kLabelBytes = 4;

// The position is the page number used by SelectPage and by the panel array in XPListBox1Click;
// the three orders must stay the same.
const char* const kPageNames[4] = {"界面", "报价窗口", "走势图和K线图", "状态栏和工具栏"};

// Finds the row that a name edit or select button belongs to, which lets the three rows share
// their handlers. Any other control gives -1.
int StatusRowOf(const TQuoteOptionDlg::StatusBarRow (&rows)[3], TObject* control) {
    for (int i = 0; i < 3; ++i)
        if (control == rows[i].name || control == rows[i].select) return i;
    return -1;
}

}  // namespace

// Everything is created here, but no setting is read until LoadSettings. With the layout constants
// the form is 576 wide (126 + 440 + 10) and 452 high (420 + 32).
TQuoteOptionDlg::TQuoteOptionDlg(TComponent* owner, DisplayOptionsFrame& frame) : TForm(owner), frame_(frame) {
    SetUpDialog(this, {"QuoteOptionDlg", "参数设置", kPanelLeft + kPanelWidth + 10, kButtonTop + 32, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {XPListBox1, "XPListBox1", 8, kPanelTop, 110, kPanelHeight},
        {Panel3, "Panel3", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
        ComponentRow{Panel2, "Panel2", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight}.Hidden(),
        ComponentRow{Panel1, "Panel1", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight}.Hidden(),
        ComponentRow{Panel4, "Panel4", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight}.Hidden(),
        ComponentRow{XPButton5, "XPButton5", 8, kButtonTop, 100, 24, "恢复为初始值"}.Click([this](TObject* s) {
            XPButton5Click(s);
        }),
        ComponentRow{XPButton1, "XPButton1", kPanelLeft + 286, kButtonTop, 75, 24, "确定"}.Click([this](TObject* s) {
            XPButton1Click(s);
        }),
        {XPButton2, "XPButton2", kPanelLeft + 365, kButtonTop, 75, 24, "取消"},
    });
    // clang-format on
    SetAnswerButtons(XPButton1, XPButton2);
    for (TPanel* panel : {Panel1, Panel2, Panel3, Panel4}) panel->BevelOuter = bvNone;
    for (const char* name : kPageNames) XPListBox1->Items->Add(name);
    // Page 0 is Panel3, the one page panel not built hidden, so list and panel agree from the
    // start.
    XPListBox1->ItemIndex = 0;
    XPListBox1->OnClick = [this](TObject* s) { XPListBox1Click(s); };
    BuildPages();
    BuildChartPage();
    // The rows copy control pointers, so they can be filled only after BuildPages has created the
    // controls.
    StatusBarRows[0] = {StatusBarStock1Name, StatusBarStock1, StatusBarStock1Vol, StatusBarStock1Select};
    StatusBarRows[1] = {StatusBarStock2Name, StatusBarStock2, StatusBarStock2Vol, StatusBarStock2Select};
    StatusBarRows[2] = {StatusBarStock3Name, StatusBarStock3, StatusBarStock3Vol, StatusBarStock3Select};
    for (StatusBarRow& row : StatusBarRows) {
        row.name->MaxLength = kLabelBytes;
        row.name->OnChange = [this](TObject* s) { StatusBarStockNameChange(s); };
        row.contract->ReadOnly = true;
        row.column->Style = csDropDownList;
        for (const char* item : {"成交量", "持仓量", "成交金额"}) row.column->Items->Add(item);
        // Stays disabled until the row has a contract, because a column means nothing without one.
        row.column->Enabled = false;
        row.select->OnClick = [this](TObject* s) { StatusBarStockSelectClick(s); };
    }
    // The handlers of the controls that act at once are hooked last, so building the form writes nothing.
    XPComboBox4->OnChange = [this](TObject* s) { XPComboBox4Change(s); };
    XPEditF3->OnChange = [this](TObject* s) { XPEditF3Change(s); };
    for (TXPCheckBox* box : {XPCheckBoxF13, XPCheckBoxF14, XPCheckBoxHighLightLimit})
        box->OnClick = [this](TObject* s) { XPCheckBoxF13Click(s); };
    XPEditF4->OnChange = [this](TObject* s) { XPEditF4Change(s); };
    DoCreate();
}

// The skin list XPComboBox5 gets no items here: they depend on the layout, and XPComboBox4Change
// fills them.
void TQuoteOptionDlg::BuildPages() {
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 16, 20, -1, -1, "界面布局:", "Panel3"},
        {XPComboBox4, "XPComboBox4", 90, 16, 160, 20, nullptr, "Panel3"},
        {Label2, "Label2", 16, 52, -1, -1, "视觉效果:", "Panel3"},
        {XPComboBox5, "XPComboBox5", 90, 48, 160, 20, nullptr, "Panel3"},
        ComponentRow{XPButton6, "XPButton6", 90, 84, 100, 24, "颜色和字体", "Panel3"}.Click([this](TObject* s) {
            XPButton6Click(s);
        }),

        {Label3, "Label3", 16, 20, -1, -1, "滚动鼠标滚轮时:", "Panel2"},
        {XPComboBox2, "XPComboBox2", 120, 16, 160, 20, nullptr, "Panel2"},
        {Label4, "Label4", 16, 52, -1, -1, "选中行买一卖一字体放大", "Panel2"},
        {XPEditF3, "XPEditF3", 160, 48, 40, 21, nullptr, "Panel2"},
        {XPUpDownF2, "XPUpDownF2", 200, 48, 16, 21, nullptr, "Panel2"},
        {Label5, "Label5", 222, 52, -1, -1, "号", "Panel2"},
        {XPCheckBoxF13, "XPCheckBoxF13", 16, 84, 200, 17, "选中行带底色", "Panel2"},
        {XPCheckBoxF14, "XPCheckBoxF14", 16, 108, 200, 17, "选中行带边框", "Panel2"},
        {XPCheckBoxHighLightLimit, "XPCheckBoxHighLightLimit", 16, 132, 200, 17, "涨跌停时高亮显示", "Panel2"},

        {StatusBarStock1Name, "StatusBarStock1Name", 16, 20, 50, 21, nullptr, "Panel4"},
        {StatusBarStock1, "StatusBarStock1", 72, 20, 170, 21, nullptr, "Panel4"},
        {StatusBarStock1Vol, "StatusBarStock1Vol", 248, 20, 90, 20, nullptr, "Panel4"},
        {StatusBarStock1Select, "StatusBarStock1Select", 344, 19, 60, 23, "选择", "Panel4"},
        {StatusBarStock2Name, "StatusBarStock2Name", 16, 52, 50, 21, nullptr, "Panel4"},
        {StatusBarStock2, "StatusBarStock2", 72, 52, 170, 21, nullptr, "Panel4"},
        {StatusBarStock2Vol, "StatusBarStock2Vol", 248, 52, 90, 20, nullptr, "Panel4"},
        {StatusBarStock2Select, "StatusBarStock2Select", 344, 51, 60, 23, "选择", "Panel4"},
        {StatusBarStock3Name, "StatusBarStock3Name", 16, 84, 50, 21, nullptr, "Panel4"},
        {StatusBarStock3, "StatusBarStock3", 72, 84, 170, 21, nullptr, "Panel4"},
        {StatusBarStock3Vol, "StatusBarStock3Vol", 248, 84, 90, 20, nullptr, "Panel4"},
        {StatusBarStock3Select, "StatusBarStock3Select", 344, 83, 60, 23, "选择", "Panel4"},
    });
    // clang-format on
    for (TXPComboBox* box : {XPComboBox4, XPComboBox5, XPComboBox2}) box->Style = csDropDownList;
    // The index is stored as the Layout setting, 0 for the left and 1 for the top, so the order of
    // these two items is part of the stored format.
    XPComboBox4->Items->Add("工具栏靠左");
    XPComboBox4->Items->Add("工具栏靠上");
    // The index is the mode exchanged with WheelModeOfProperty and PropertyWithWheelMode;
    // reordering the items would change what a stored mode means.
    for (const char* item : {"滚动一行", "滚动一页", "滚动至下一品种"}) XPComboBox2->Items->Add(item);
    XPUpDownF2->Min = 0;
    XPUpDownF2->Max = 100;
    XPUpDownF2->Associate = XPEditF3;
}

// A page outside 0 to 3 is ignored and the current one stays. The click handler is called
// directly, since setting ItemIndex in code does not fire OnClick.
void TQuoteOptionDlg::SelectPage(int page) {
    if (page < 0 || page > 3) return;
    XPListBox1->ItemIndex = page;
    XPListBox1Click(XPListBox1);
}

void TQuoteOptionDlg::XPListBox1Click(TObject*) {
    const int index = XPListBox1->ItemIndex;
    // Listed in page order, which is not the order of the panel numbers: page 0 is Panel3 and page
    // 2 is Panel1.
    TPanel* const panels[4] = {Panel3, Panel2, Panel1, Panel4};
    if (index < 0 || index > 3) return;
    for (int i = 0; i < 4; ++i) panels[i]->Visible = i == index;
}

// Needs the page to be selected already, because the buttons depend on it. It must also run before
// LoadSettings, which passes fullDialog_ on to the chart page.
void TQuoteOptionDlg::SetupForView(bool showPageList, uint32_t viewKind) {
    XPListBox1->Visible = showPageList;
    fullDialog_ = showPageList;
    if (!showPageList) {
        // Without the list the panels slide into its place. From a left edge of 8, OK moves to
        // 294, the cancel button to 373, and the client width becomes 458.
        const int left = XPListBox1->Left;
        for (TPanel* panel : {Panel1, Panel2, Panel3, Panel4}) panel->Left = left;
        XPButton1->Left = left + 286;
        XPButton2->Left = left + 365;
        ClientWidth = left + Panel1->Width + 10;
        // The group of the other chart is hidden, and SaveChartPage skips the settings of a hidden
        // group.
        if (viewKind == static_cast<uint32_t>(ViewKind::Trend)) GroupBox1->Visible = false;
        if (viewKind == static_cast<uint32_t>(ViewKind::KLine)) GroupBox2->Visible = false;
    }
    if (XPListBox1->ItemIndex == 1) {
        // That page writes its settings as they change: there is nothing to cancel.
        XPButton1->Left = XPButton2->Left;
        XPButton2->Visible = false;
        XPButton2->Cancel = false;
        // Esc now presses OK, because the hidden button no longer answers it.
        XPButton1->Cancel = true;
    }
}

// Fills all pages, either with the stored values or, when defaultsOnly is true, with the initial
// ones. Boxes and edits that act at once are set with their handlers held back, and each handler
// is then run once on the finished state.
void TQuoteOptionDlg::LoadSettings(bool defaultsOnly) {
    XPComboBox4->ItemIndex = ReadIntSetting(CFG_DEFUI, "UI", "Layout", 1, defaultsOnly);
    // The layout comes first because it decides which skins are listed; only then can the stored
    // skin index be checked against the list.
    XPComboBox4Change(XPComboBox4);
    const int skin = ReadIntSetting(CFG_DEFUI, "UI", "Skin", 1, defaultsOnly);
    XPComboBox5->ItemIndex = skin >= 0 && skin < XPComboBox5->Items->Count ? skin : 0;

    const uint32_t property = static_cast<uint32_t>(ReadIntSetting(CFG_DEFUI, "UI", "Property", 0, defaultsOnly));
    XPComboBox2->ItemIndex = WheelModeOfProperty(property);
    // Bit 0 belongs to XPCheckBoxF13, bit 1 to XPCheckBoxF14 and bit 2 to
    // XPCheckBoxHighLightLimit. The default 1 ticks the first alone, and 5 ticks the first and the
    // third.
    const int rowStyle = ReadIntSetting(CFG_DEFUI, "UI", "SelectedRowParam", 1, defaultsOnly);
    TXPCheckBox* const rowBoxes[3] = {XPCheckBoxF13, XPCheckBoxF14, XPCheckBoxHighLightLimit};
    for (int bit = 0; bit < 3; ++bit) {
        // Setting Checked fires OnClick, and the handler would then write all three bits while
        // some boxes still hold old values. The handler is taken off for the assignment and put
        // back after it. It is set to nullptr explicitly because moving from it does not guarantee
        // that it is empty.
        TNotifyEvent click = std::move(rowBoxes[bit]->OnClick);
        rowBoxes[bit]->OnClick = nullptr;
        rowBoxes[bit]->Checked = (rowStyle >> bit) & 1;
        rowBoxes[bit]->OnClick = std::move(click);
    }
    // Held back in the same way as the check boxes, so that the new text is not written before the
    // call below.
    TNotifyEvent zoomChange = std::move(XPEditF3->OnChange);
    XPEditF3->OnChange = nullptr;
    zoomTextBusy_ = true;
    XPEditF3->Text = AnsiString(std::to_string(ReadIntSetting(CFG_DEFUI, "UI", "BSZoom2", 0, defaultsOnly)).c_str());
    zoomTextBusy_ = false;
    XPEditF3->OnChange = std::move(zoomChange);
    // Loading applies the page's values as a change of its controls would: written, and the boards restyled.
    XPCheckBoxF13Click(XPCheckBoxF13);
    XPEditF3Change(XPEditF3);

    LoadChartPage(fullDialog_, defaultsOnly);
    for (int row = 0; row < 3; ++row) LoadStatusBarRow(row, defaultsOnly);
}

// Refills the skin list for the chosen layout and keeps the choice by position, not by name. With
// index 4 remembered and only three skins in the new list, the choice falls back to 0.
void TQuoteOptionDlg::XPComboBox4Change(TObject*) {
    const int remembered = XPComboBox5->ItemIndex;
    XPComboBox5->Items->Clear();
    for (const std::string& name : ListSkinNames(XPComboBox4->ItemIndex))
        XPComboBox5->Items->Add(AnsiString(name.c_str()));
    XPComboBox5->ItemIndex = remembered >= 0 && remembered < XPComboBox5->Items->Count ? remembered : 0;
}

void TQuoteOptionDlg::XPEditF3Change(TObject*) {
    if (zoomTextBusy_) return;
    const int zoom = ClampZoomText(AnsiString(XPEditF3->Text).c_str());
    const AnsiString shown(std::to_string(zoom).c_str());
    if (XPEditF3->Text != shown) {
        zoomTextBusy_ = true;
        XPEditF3->Text = shown;
        zoomTextBusy_ = false;
    }
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom2", zoom);
    BoardZoomLevel = zoom;
    // Any level above 0 gives the same factor: level 5 sets BoardZoomLevel to 5 and the factor to
    // 2.0, while level 0 gives 1.0. All three values are in place before the boards are restyled.
    BoardZoomFactor = zoom > 0 ? 2.0f : 1.0f;
    frame_.ApplyStyleToBoards();
}

// Serves all three boxes and rebuilds all three bits, so it does not matter which was clicked.
// With the first two ticked and the third empty, the low bits become 3; higher bits of
// BoardRowStyle are kept.
void TQuoteOptionDlg::XPCheckBoxF13Click(TObject*) {
    TXPCheckBox* const boxes[3] = {XPCheckBoxF13, XPCheckBoxF14, XPCheckBoxHighLightLimit};
    for (int bit = 0; bit < 3; ++bit) {
        if (boxes[bit]->Checked)
            BoardRowStyle |= 1 << bit;
        else
            BoardRowStyle &= ~(1 << bit);
    }
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "SelectedRowParam", BoardRowStyle);
    frame_.ApplyStyleToBoards();
}

// Shows one stored entry; the keys count from 1, so row 0 reads Stock1. An entry can fail in two
// ways: unreadable text empties the whole row, while an unknown market or contract still shows the
// label.
void TQuoteOptionDlg::LoadStatusBarRow(int row, bool defaultsOnly) {
    StatusBarRow& controls = StatusBarRows[row];
    char key[24];
    snprintf(key, sizeof key, "Stock%d", row + 1);
    const StatusBarEntry entry = ParseStatusBarEntry(
        ConfigureMgr::Instance()->GetString(CFG_SETTING, "StatusBar", key, kStatusBarRowDefaults[row], defaultsOnly));
    // Cleared before anything is looked up, so a failed lookup leaves Tag at 0. XPButton1Click
    // skips such a row, and its stored entry survives OK unchanged.
    controls.contract->Tag = 0;
    controls.contract->Text = "";
    controls.column->ItemIndex = -1;
    controls.column->Enabled = false;
    if (!entry.readable) {
        controls.name->Text = "";
        return;
    }
    controls.name->Text = AnsiString(CleanStatusBarLabel(entry.label, kLabelBytes).c_str());
    TMarketData* market = GetMarketByCode(entry.marketId);
    // The contract is searched for only inside a market that was found, as the search needs its
    // index.
    NAMEITEM* item = market ? FindInstrument(entry.code.c_str(), market->marketIndex) : nullptr;
    if (!item) return;
    ShowStatusBarStock(row, item);
    controls.column->Enabled = true;
    // A column outside 0 to 2 shows no selection, though the box is enabled for the user to pick
    // one.
    controls.column->ItemIndex = entry.column >= 0 && entry.column < 3 ? entry.column : -1;
}

// Leaves the row unchanged when the item is null or its market is not found. The text is for
// display and may be cut at 63 characters; the contract itself is kept as a pointer in Tag, which
// the save reads back. The dialog does not own the item and does not free it.
void TQuoteOptionDlg::ShowStatusBarStock(int row, const NAMEITEM* item) {
    const TMarketData* market = item ? GetMarket(item->market) : nullptr;
    if (!market) return;
    char text[64];
    snprintf(text, sizeof text, "%s/%s", market->info.name, item->name);
    StatusBarRows[row].contract->Text = text;
    StatusBarRows[row].contract->Tag = reinterpret_cast<NativeInt>(item);
}

void TQuoteOptionDlg::StatusBarStockSelectClick(TObject* Sender) {
    const int row = StatusRowOf(StatusBarRows, Sender);
    if (row < 0) return;
    // The plain picker, no market chosen beforehand.
    auto* picker = new TSelStockDlg(this, 0, -1);
    // Published only while the picker is modal, and reset before the picker is deleted, so the
    // global does not outlive the dialog it points to.
    ActiveContractPicker = picker;
    bool ok;
    {
        DialogHold hold(DialogHold::ModalOnly);
        // An OK without a contract counts as no choice, and the row keeps what it had.
        ok = picker->ShowModal() == mrOk && picker->Chosen.ToInt() != 0;
    }
    ActiveContractPicker = nullptr;
    if (ok) {
        ShowStatusBarStock(row, GetNameItem(picker->Chosen));
        // A row whose entry was unreadable had no column; the first one is taken rather than writing none.
        TXPComboBox* column = StatusBarRows[row].column;
        // Tag is tested because ShowStatusBarStock may have found nothing to show. A column that
        // is already enabled keeps the user's choice when the contract is replaced.
        if (StatusBarRows[row].contract->Tag && !column->Enabled) {
            column->Enabled = true;
            column->ItemIndex = 0;
        }
    }
    delete picker;
}

// Cleans the label while it is being typed. Writing the cleaned text can fire the handler again,
// and that call ends at the comparison once cleaning changes nothing more.
void TQuoteOptionDlg::StatusBarStockNameChange(TObject* Sender) {
    const int row = StatusRowOf(StatusBarRows, Sender);
    if (row < 0) return;
    TXPEdit* edit = StatusBarRows[row].name;
    const std::string text = AnsiString(edit->Text).c_str();
    const std::string kept = CleanStatusBarLabel(text, edit->MaxLength > 0 ? edit->MaxLength : kLabelBytes);
    if (kept == text) return;
    // Replacing the text moves the caret, so it is put back, but no further than the new end: a
    // caret at 4 with three bytes kept goes to 3.
    const int caret = edit->SelStart;
    edit->Text = AnsiString(kept.c_str());
    edit->SelStart = std::min(caret, static_cast<int>(kept.size()));
}

// The OK button has already set its modal result when its click handler runs, so mrNone is needed
// to keep the dialog open. Without a window handle the message is shown with no owner.
void TQuoteOptionDlg::RefuseSave(const std::string& message) {
    MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, message.c_str(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    ModalResult = mrNone;
}

void TQuoteOptionDlg::XPButton1Click(TObject*) {
    // Goes first because it is the only step that can refuse; returning here leaves the settings
    // below unwritten.
    if (!SaveChartPage()) return;
    VIEW_ATTR_15 attr;
    // Loaded again because SaveChartPage has just stored its own bits in the same word; only the
    // wheel mode is changed on top of them.
    attr.LoadProperty();
    attr.property = PropertyWithWheelMode(attr.property, XPComboBox2->ItemIndex);
    attr.SaveProperty();

    ConfigureMgr* config = ConfigureMgr::Instance();
    config->WriteInt(CFG_DEFUI, "UI", "Skin", XPComboBox5->ItemIndex);
    config->WriteInt(CFG_DEFUI, "UI", "Layout", XPComboBox4->ItemIndex);

    for (int row = 0; row < 3; ++row) {
        const StatusBarRow& controls = StatusBarRows[row];
        const auto* item = reinterpret_cast<const NAMEITEM*>(controls.contract->Tag);
        const TMarketData* market = item ? GetMarket(item->market) : nullptr;
        // A row without a contract is passed over, not written as empty, so an entry that could
        // not be shown keeps its stored text.
        if (!market) continue;
        char key[24];
        snprintf(key, sizeof key, "Stock%d", row + 1);
        config->WriteString(CFG_SETTING, "StatusBar", key,
                            FormatStatusBarEntry(AnsiString(controls.name->Text).c_str(), market->marketId, item->code,
                                                 controls.column->ItemIndex));
    }
}

// Layout, skin, wheel mode and status-bar rows are only shown and wait for OK. The selected-row
// style and both bid/ask font sizes are written at once, because loading runs their handlers.
void TQuoteOptionDlg::XPButton5Click(TObject*) {
    LoadSettings(true);
}

void TQuoteOptionDlg::XPButton6Click(TObject*) {
    if (!frame_.StartColourTool())
        MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, "启动配置程序失败。  ", "错误",
                    MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// Opens the form for a single view: the page list is always off, and the chart page shows the
// detail list of this contract's kind.
bool QuoteOptionRunner::Run(TComponent* owner, const STKPTR& contract, int page, uint32_t viewKind) {
    return RunQuoteOptionDlg(owner, frame_, contract, page, false, viewKind);
}

// Contract is set before loading because the chart page picks its detail list by it. The caller
// learns only whether the dialog ended with OK; the new values are in the settings, and the dialog
// is deleted before returning.
bool RunQuoteOptionDlg(TComponent* owner, DisplayOptionsFrame& frame, const STKPTR& contract, int page,
                       bool showPageList, uint32_t viewKind) {
    auto* dialog = new TQuoteOptionDlg(owner, frame);
    dialog->Contract = contract;
    dialog->SelectPage(page);
    dialog->SetupForView(showPageList, viewKind);
    dialog->LoadSettings(false);
    const bool ok = dialog->ShowModal() == mrOk;
    delete dialog;
    return ok;
}
