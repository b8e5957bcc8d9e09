// The display options dialog's chart page: the trend and candlestick options, the defaults of new candlestick charts,
// the enlarged bid/ask font of the side panels and the side panels' detail lists by kind of contract.
#include <algorithm>
#include <cstdio>
#include <string>

#include "commands/quote_option_dlg.h"
#include "controls/gbk_cut.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_check_list_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/detail_items.h"
#include "core/window_messages.h"
#include "marketdata/detail_kind.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "views/view_attr.h"
#include "views/view_helpers.h"
#include "win32/winuser.h"

namespace {

// Builds, loads and saves the chart page of the options dialog. LoadChartPage turns stored
// settings and the bits of the Property word into control states, and SaveChartPage turns them
// back when OK is pressed. The detail lists take another path: DetailItemTable holds a row for
// each kind, the list box shows one of them, and tabKinds_ tells which kind a tab stands for.
// Switching tabs writes the box back to the table before the next kind is shown. The bid/ask font
// size is the exception to saving on OK, as its edit writes the setting and refreshes the side
// panels at once.
constexpr uint32_t kBitNewestFirst = 1u << 0;
constexpr uint32_t kBitPanelLeft = 1u << 2;
constexpr uint32_t kBitNotCentred = 1u << 3;
// Mirrors the separate TodayMinOnly setting: saving writes both from one check box, loading looks
// at the setting only.
constexpr uint32_t kBitTodayMinutes = 1u << 4;
constexpr uint32_t kBitNoAxis = 1u << 5;
constexpr uint32_t kBitAxisRight = 1u << 6;
constexpr uint32_t kBitNoEnterCycle = 1u << 9;
constexpr uint32_t kBitNoTickAverage = 1u << 10;
constexpr uint32_t kBitVolumeByDirection = 1u << 12;
constexpr uint32_t kBitFlatOpenInterest = 1u << 13;
constexpr uint32_t kBitNoOrderLines = 1u << 14;
// Serves both as the edits' MaxLength and as the byte limit that EditText applies to the text read
// back.
constexpr size_t kIndicatorTextBytes = 255;

// Changes one bit and keeps the others: clearing 1 << 2 in 0x0C gives 0x08, setting it in 0x08
// gives 0x0C.
uint32_t WithBit(uint32_t word, uint32_t bit, bool set) {
    return set ? (word | bit) : (word & ~bit);
}

// The first matching note wins, in the order narrowest, default, widest. Numbers are padded to two
// places so that they line up: ZoomItem(4, 4, 7) gives " 4(默认)", and ZoomItem(5, 4, 7) gives " 5"
// with no note.
std::string ZoomItem(int number, int marked, int last) {
    char text[32];
    const char* note = number == 1 ? "(最窄)" : number == marked ? "(默认)" : number == last ? "(最宽)" : "";
    snprintf(text, sizeof text, "%2d%s", number, note);
    return text;
}

std::string EditText(TXPEdit* edit) {
    const std::string text = AnsiString(edit->Text).c_str();
    return text.substr(0, gbk::CutLength(text.data(), text.size(), kIndicatorTextBytes));
}

}  // namespace

// Runs once from the constructor, after Panel1 exists. The last text of a row names its parent,
// and the group boxes and the tab control stand above the rows that name them.
void TQuoteOptionDlg::BuildChartPage() {
    // clang-format off
    BuildComponents(this, {
        {XPCheckBox7, "XPCheckBox7", 4, 4, 206, 17, "成交明细由下至上显示", "Panel1"},
        {XPCheckBox3, "XPCheckBox3", 4, 24, 206, 17, "将信息窗口置于左侧", "Panel1"},
        {XPCheckBox10, "XPCheckBox10", 4, 44, 150, 30, "按下回车键时在报价、走势、K线间循环", "Panel1"},
        {XPCheckBox14, "XPCheckBox14", 4, 78, 206, 17, "显示持仓线和委托线", "Panel1"},
        {Label6, "Label6", 4, 103, -1, -1, "买一卖一字体放大", "Panel1"},
        {XPEditF4, "XPEditF4", 106, 99, 36, 21, nullptr, "Panel1"},
        {XPUpDownF1, "XPUpDownF1", 142, 99, 16, 21, nullptr, "Panel1"},
        {Label7, "Label7", 162, 103, -1, -1, "号", "Panel1"},
        {GroupBox2, "GroupBox2", 4, 126, 206, 128, "走势图", "Panel1"},
        {XPCheckBox5, "XPCheckBox5", 8, 18, 190, 17, "分时图以昨收为中线", "GroupBox2"},
        {XPCheckBox11, "XPCheckBox11", 8, 38, 190, 17, "闪电图中显示均线", "GroupBox2"},
        {XPCheckBox12, "XPCheckBox12", 8, 58, 190, 17, "成交量线分红绿显示", "GroupBox2"},
        {XPCheckBox13, "XPCheckBox13", 8, 78, 190, 17, "持仓量线抬高显示", "GroupBox2"},
        {Label8, "Label8", 8, 104, -1, -1, "Tick图宽窄:", "GroupBox2"},
        {XPComboBox6, "XPComboBox6", 90, 100, 100, 20, nullptr, "GroupBox2"},
        {GroupBox1, "GroupBox1", 216, 0, 220, 254, "K 线图", "Panel1"},
        {XPCheckBox1, "XPCheckBox1", 8, 16, 204, 17, "分钟线只显示当日数据", "GroupBox1"},
        {XPCheckBox6, "XPCheckBox6", 8, 34, 204, 17, "不显示坐标", "GroupBox1"},
        {XPCheckBox4, "XPCheckBox4", 8, 52, 204, 17, "坐标置于右侧", "GroupBox1"},
        {XPCheckBox8, "XPCheckBox8", 8, 70, 204, 17, "空心 K 线", "GroupBox1"},
        {XPCheckBox9, "XPCheckBox9", 8, 88, 204, 17, "曲线平滑", "GroupBox1"},
        {Label9, "Label9", 8, 114, -1, -1, "K 线宽窄:", "GroupBox1"},
        {XPComboBox3, "XPComboBox3", 100, 110, 110, 20, nullptr, "GroupBox1"},
        {Label10, "Label10", 8, 142, -1, -1, "默认主图指标:", "GroupBox1"},
        {XPEdit1, "XPEdit1", 100, 138, 110, 21, nullptr, "GroupBox1"},
        {Label11, "Label11", 8, 170, -1, -1, "默认副图指标:", "GroupBox1"},
        {XPEdit2, "XPEdit2", 100, 166, 110, 21, nullptr, "GroupBox1"},
        {Label12, "Label12", 8, 198, -1, -1, "默认周期:", "GroupBox1"},
        {XPComboBox1, "XPComboBox1", 100, 194, 110, 20, nullptr, "GroupBox1"},
        {XPTabControl1, "XPTabControl1", 4, 260, 362, 140, nullptr, "Panel1"},
        {XPCheckListBox1, "XPCheckListBox1", 4, 26, 354, 110, nullptr, "XPTabControl1"},
        ComponentRow{XPButton3, "XPButton3", 372, 290, 62, 24, "上移", "Panel1"}.Click([this](TObject* s) {
            XPButton3Click(s);
        }),
        ComponentRow{XPButton4, "XPButton4", 372, 322, 62, 24, "下移", "Panel1"}.Click([this](TObject* s) {
            XPButton4Click(s);
        }),
    });
    // clang-format on
    for (TXPComboBox* box : {XPComboBox6, XPComboBox3, XPComboBox1}) box->Style = csDropDownList;
    // Items count from 1 but the settings hold the zero-based index. The marked item 4 is
    // therefore the default TickZoomLevel 3, and the marked item 17 below is the default ZoomLevel
    // 16.
    for (int n = 1; n <= 7; ++n) XPComboBox6->Items->Add(AnsiString(ZoomItem(n, 4, 7).c_str()));
    for (int n = 1; n <= 29; ++n) XPComboBox3->Items->Add(AnsiString(ZoomItem(n, 17, 29).c_str()));
    // The position in this list is what CycleIndexOfCode and CycleCodeOfIndex translate from and
    // to, so the order must agree with them.
    for (const char* item : kDefCycleItems) XPComboBox1->Items->Add(item);
    XPEdit1->MaxLength = kIndicatorTextBytes;
    XPEdit2->MaxLength = kIndicatorTextBytes;
    // These limits are set on the up-down control; the edit's text goes through ClampZoomText in
    // XPEditF4Change.
    XPUpDownF1->Min = 0;
    XPUpDownF1->Max = 100;
    XPUpDownF1->Associate = XPEditF4;
    // Several rows can be selected, so the up and down buttons move them together.
    XPCheckListBox1->MultiSelect = true;
    XPTabControl1->OnChanging = [this](TObject* s, bool& allow) { XPTabControl1Changing(s, allow); };
    XPTabControl1->OnChange = [this](TObject* s) { XPTabControl1Change(s); };
}

// Contract must be set before this when fullDialog is false, because its kind decides which list
// is shown. The method can run again on the same form, as 恢复为初始值 does with defaultsOnly true, so
// whatever it fills is cleared first.
void TQuoteOptionDlg::LoadChartPage(bool fullDialog, bool defaultsOnly) {
    ConfigureMgr* config = ConfigureMgr::Instance();

    // The tabs and tabKinds_ change together: entry n of the vector is the kind behind tab n, and
    // a mismatch would save one kind's list under another.
    XPTabControl1->Tabs->Clear();
    tabKinds_.clear();
    for (int kind = 0; kind < kDetailKinds; ++kind) {
        XPTabControl1->Tabs->Add(kDetailKindNames[kind]);
        tabKinds_.push_back(kind);
        LoadDetailItems(kind, DetailItemTable[kind], defaultsOnly);
    }
    XPTabControl1->TabIndex = 0;
    // The list is filled by a direct call, without relying on OnChange being fired for a tab index
    // set in code.
    ShowDetailList(0);
    bool listEnabled = true;
    if (!fullDialog) {
        // Clamped because the kind indexes the name table and DetailItemTable; a result of -1
        // would be taken as kind 0.
        const int kind = std::clamp(GetDetailKind(Contract), 0, kDetailKinds - 1);
        ShowDetailList(kind);
        XPTabControl1->Tabs->Clear();
        XPTabControl1->Tabs->Add(kDetailKindNames[kind]);
        // The single tab has index 0 whatever its kind, so the vector must hold the real kind for
        // ShownDetailKind to return it.
        tabKinds_.assign(1, kind);
        XPTabControl1->TabIndex = 0;
        // A domestic index has a fixed panel.
        const TMarketData* market = GetMarket(Contract.market);
        // Either lookup may give null, for instance for a contract that is not found; the list
        // then stays enabled.
        const NAMEITEM* item = GetNameItem(Contract);
        if (market && item && (market->info.kind == 0 || market->info.kind == 6) &&
            market->IsIndexVariety(item->variety))
            listEnabled = false;
    }
    XPCheckListBox1->Enabled = listEnabled;
    XPButton3->Enabled = listEnabled;
    XPButton4->Enabled = listEnabled;

    // Several bits switch a feature off, so their boxes are ticked while the bit is clear. A
    // Property of 0 ticks XPCheckBox10, 14, 5, 11 and 13 and leaves 7, 3, 12, 6 and 4 empty.
    const uint32_t property = static_cast<uint32_t>(ReadIntSetting(CFG_DEFUI, "UI", "Property", 0, defaultsOnly));
    XPCheckBox7->Checked = (property & kBitNewestFirst) != 0;
    XPCheckBox3->Checked = (property & kBitPanelLeft) != 0;
    XPCheckBox10->Checked = (property & kBitNoEnterCycle) == 0;
    XPCheckBox14->Checked = (property & kBitNoOrderLines) == 0;
    XPCheckBox5->Checked = (property & kBitNotCentred) == 0;
    XPCheckBox11->Checked = (property & kBitNoTickAverage) == 0;
    XPCheckBox12->Checked = (property & kBitVolumeByDirection) != 0;
    XPCheckBox13->Checked = (property & kBitFlatOpenInterest) == 0;
    const int tickZoom = ReadIntSetting(CFG_CLRFONT_CHART, "Parameter", "TickZoomLevel", 3, defaultsOnly);
    // A stored level outside 0 to 6 shows no selection instead of a wrong one, and SaveChartPage
    // then writes the default 3 for it.
    XPComboBox6->ItemIndex = tickZoom >= 0 && tickZoom < 7 ? tickZoom : -1;
    XPCheckBox1->Checked = ReadIntSetting(CFG_DEFUI, "UI", "TodayMinOnly", 0, defaultsOnly) != 0;
    XPCheckBox6->Checked = (property & kBitNoAxis) != 0;
    XPCheckBox4->Checked = (property & kBitAxisRight) != 0;
    // Only the value 1 ticks this box and the next, unlike TodayMinOnly, where anything but 0
    // does. A KLineMode of 2 shows as unticked and is saved as 0.
    XPCheckBox8->Checked = ReadIntSetting(CFG_CLRFONT_CHART, "Parameter", "KLineMode", 1, defaultsOnly) == 1;
    XPCheckBox9->Checked = ReadIntSetting(CFG_CLRFONT_CHART, "Parameter", "AntiAlias", 1, defaultsOnly) == 1;
    const int zoom = ReadIntSetting(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", 16, defaultsOnly);
    XPComboBox3->ItemIndex = zoom >= 0 && zoom < 29 ? zoom : -1;

    // These fields belong to the full dialog. SaveChartPage looks at their Visible flag, so the
    // form for a single view leaves their settings alone.
    for (TControl* control : std::initializer_list<TControl*>{Label10, XPEdit1, Label11, XPEdit2, Label12, XPComboBox1})
        control->Visible = fullDialog;
    // In the form for a single view the hidden fields keep their stored values even when the
    // initial values are restored, as the user could not see them change.
    const bool defaults = fullDialog && defaultsOnly;
    XPEdit1->Text = AnsiString(config->GetString(CFG_DEFUI, "UI", "MainGraph", "K,MA", defaults).c_str());
    XPEdit2->Text = AnsiString(config->GetString(CFG_DEFUI, "UI", "SubGraph", "VOL,MACD", defaults).c_str());
    XPComboBox1->ItemIndex = CycleIndexOfCode(ReadIntSetting(CFG_DEFUI, "UI", "DefCycle", 8, defaults));

    // The flag keeps the assignment from running the change handler. The handler is then called
    // once by hand, so it also runs when the text was already the same, and the loaded size is
    // clamped, written back and applied.
    zoomTextBusy_ = true;
    XPEditF4->Text = AnsiString(std::to_string(ReadIntSetting(CFG_DEFUI, "UI", "BSZoom1", 6, defaultsOnly)).c_str());
    zoomTextBusy_ = false;
    XPEditF4Change(XPEditF4);
}

// Gives -1 when no tab is chosen or the tab has no entry in tabKinds_; callers test for that
// before they index DetailItemTable.
int TQuoteOptionDlg::ShownDetailKind() const {
    const int tab = XPTabControl1->TabIndex;
    return tab >= 0 && tab < static_cast<int>(tabKinds_.size()) ? tabKinds_[tab] : -1;
}

// Fills the box from DetailItemTable, dropping whatever it showed, so unsaved ticks must be read
// back first. An out-of-range kind, such as the -1 of ShownDetailKind, leaves the box untouched.
void TQuoteOptionDlg::ShowDetailList(int kind) {
    if (kind < 0 || kind >= kDetailKinds) return;
    std::vector<DetailRow> list = BuildDetailList(DetailItemTable[kind], kind);
    XPCheckListBox1->Items->Clear();
    // The item id travels in the object slot as a plain number, not a pointer to anything;
    // ReadDetailList casts it back, so the shown text is never parsed.
    for (const DetailRow& row : list)
        XPCheckListBox1->Items->AddObject(DetailItemName(row.id, kind),
                                          reinterpret_cast<TObject*>(static_cast<intptr_t>(row.id)));
    // Ticks are set by index, so the items have to be in place before this loop.
    for (size_t i = 0; i < list.size(); ++i) XPCheckListBox1->Checked[static_cast<int>(i)] = list[i].ticked;
}

// Takes the rows in the order shown, which is how a move with the buttons reaches the saved table.
// Selection is kept as well, because the move functions work on the selected rows.
std::vector<DetailRow> TQuoteOptionDlg::ReadDetailList() const {
    std::vector<DetailRow> list;
    const int count = XPCheckListBox1->Items->Count;
    for (int i = 0; i < count; ++i) {
        DetailRow row;
        row.id = static_cast<uint8_t>(reinterpret_cast<intptr_t>(XPCheckListBox1->Items->GetObject(i)));
        row.ticked = XPCheckListBox1->Checked[i];
        row.selected = XPCheckListBox1->Selected[i];
        list.push_back(row);
    }
    return list;
}

// Puts a reordered list back with ticks and selection, so that pressing the button again moves the
// same rows further.
void TQuoteOptionDlg::FillDetailList(const std::vector<DetailRow>& list) {
    const int kind = ShownDetailKind();
    // Remembered because clearing the items loses the scroll position; it is set again once the
    // rows are back.
    const int top = XPCheckListBox1->TopIndex;
    XPCheckListBox1->Items->Clear();
    for (const DetailRow& row : list)
        XPCheckListBox1->Items->AddObject(DetailItemName(row.id, kind),
                                          reinterpret_cast<TObject*>(static_cast<intptr_t>(row.id)));
    for (size_t i = 0; i < list.size(); ++i) {
        XPCheckListBox1->Checked[static_cast<int>(i)] = list[i].ticked;
        XPCheckListBox1->Selected[static_cast<int>(i)] = list[i].selected;
    }
    XPCheckListBox1->TopIndex = top;
}

// Runs while TabIndex still names the tab being left, so the box and the kind belong together.
// Without this step, ticks and order changed on that tab would be lost when XPTabControl1Change
// refills the box. The allow flag is left alone, so a switch is not refused here.
void TQuoteOptionDlg::XPTabControl1Changing(TObject*, bool&) {
    const int kind = ShownDetailKind();
    if (kind >= 0) TickedDetailIds(ReadDetailList(), DetailItemTable[kind]);
}

void TQuoteOptionDlg::XPTabControl1Change(TObject*) {
    ShowDetailList(ShownDetailKind());
}

// The move touches only the box. DetailItemTable gets the new order when the tab changes or, with
// several tabs, when the page is saved.
void TQuoteOptionDlg::XPButton3Click(TObject*) {
    std::vector<DetailRow> list = ReadDetailList();
    MoveSelectedUp(list);
    FillDetailList(list);
}

void TQuoteOptionDlg::XPButton4Click(TObject*) {
    std::vector<DetailRow> list = ReadDetailList();
    MoveSelectedDown(list);
    FillDetailList(list);
}

// Text rewritten here fires the handler again, and zoomTextBusy_ ends that inner call at once. The
// text is replaced only when clamping changed it, so the caret is not disturbed while acceptable
// digits are typed.
void TQuoteOptionDlg::XPEditF4Change(TObject*) {
    if (zoomTextBusy_) return;
    const int zoom = ClampZoomText(AnsiString(XPEditF4->Text).c_str());
    const AnsiString shown(std::to_string(zoom).c_str());
    if (XPEditF4->Text != shown) {
        zoomTextBusy_ = true;
        XPEditF4->Text = shown;
        zoomTextBusy_ = false;
    }
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom1", zoom);
    // The zoomed side-panel font is made from the value just written; 0 leaves the base font.
    CreateViewFonts();
    // Comes after CreateViewFonts, so the panels are refreshed with the new font.
    frame_.RefreshChartSidePanels();
}

// Returns false when an indicator list is refused; RefuseSave has then shown the reason and keeps
// the dialog open. The settings below the two checks are written only after both have passed.
bool TQuoteOptionDlg::SaveChartPage() {
    ConfigureMgr* config = ConfigureMgr::Instance();
    // Visible is a control's own flag: a check box inside a hidden group box still reports true.
    // The group is therefore tested along with each control, and the settings of the chart that is
    // not shown stay as stored.
    const bool kline = GroupBox1->Visible;
    const bool trend = GroupBox2->Visible;
    const IndicatorPlacement lookup = StoredIndicatorPlacement;

    if (kline && XPEdit1->Visible) {
        const std::string text = EditText(XPEdit1);
        const std::string refusal = CheckMainGraphList(text, lookup);
        if (!refusal.empty()) {
            RefuseSave(refusal);
            return false;
        }
        config->WriteString(CFG_DEFUI, "UI", "MainGraph", text);
    }
    if (kline && XPEdit2->Visible) {
        const std::string text = EditText(XPEdit2);
        const std::string refusal = CheckSubGraphList(text, lookup);
        if (!refusal.empty()) {
            RefuseSave(refusal);
            return false;
        }
        config->WriteString(CFG_DEFUI, "UI", "SubGraph", text);
    }
    if (kline && XPComboBox1->Visible)
        config->WriteInt(CFG_DEFUI, "UI", "DefCycle", CycleCodeOfIndex(XPComboBox1->ItemIndex));

    const HWND main = frame_.MainWindow();
    // Tells the main window which setting changed: ZoomLevel posts 3, TickZoomLevel 5, KLineMode 2
    // and AntiAlias 4. The message is queued after the setting is written, so its handler finds
    // the new value. Without a main window the settings are still saved.
    auto themeChanged = [main](LPARAM what) {
        if (main) PostMessageA(main, WM_THEME_CHANGED, 0, what);
    };
    if (kline && XPComboBox3->Visible) {
        const int index = XPComboBox3->ItemIndex;
        config->WriteInt(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", index < 0 ? 16 : index);
        themeChanged(3);
    }
    if (trend && XPComboBox6->Visible) {
        const int index = XPComboBox6->ItemIndex;
        config->WriteInt(CFG_CLRFONT_CHART, "Parameter", "TickZoomLevel", index < 0 ? 3 : index);
        themeChanged(5);
    }
    if (kline && XPCheckBox8->Visible) {
        config->WriteInt(CFG_CLRFONT_CHART, "Parameter", "KLineMode", XPCheckBox8->Checked ? 1 : 0);
        themeChanged(2);
    }
    if (kline && XPCheckBox9->Visible) {
        config->WriteInt(CFG_CLRFONT_CHART, "Parameter", "AntiAlias", XPCheckBox9->Checked ? 1 : 0);
        themeChanged(4);
    }

    // The word is loaded afresh and only this page's bits are altered, so bits that belong to
    // others, such as the wheel mode, pass through unchanged.
    VIEW_ATTR_15 attr;
    attr.LoadProperty();
    uint32_t property = attr.property;
    if (kline) {
        config->WriteInt(CFG_DEFUI, "UI", "TodayMinOnly", XPCheckBox1->Checked ? 1 : 0);
        property = WithBit(property, kBitTodayMinutes, XPCheckBox1->Checked);
        property = WithBit(property, kBitNoAxis, XPCheckBox6->Checked);
        property = WithBit(property, kBitAxisRight, XPCheckBox4->Checked);
    }
    if (trend) {
        // Bits that switch something off take the opposite of their box: unticking XPCheckBox5
        // sets 1 << 3 and so adds 8 to the word.
        property = WithBit(property, kBitNotCentred, !XPCheckBox5->Checked);
        property = WithBit(property, kBitNoTickAverage, !XPCheckBox11->Checked);
        property = WithBit(property, kBitVolumeByDirection, XPCheckBox12->Checked);
        property = WithBit(property, kBitFlatOpenInterest, !XPCheckBox13->Checked);
    }
    // These four boxes lie outside both group boxes, so they are saved whichever chart the form
    // was opened for.
    property = WithBit(property, kBitNewestFirst, XPCheckBox7->Checked);
    property = WithBit(property, kBitNoEnterCycle, !XPCheckBox10->Checked);
    property = WithBit(property, kBitPanelLeft, XPCheckBox3->Checked);
    property = WithBit(property, kBitNoOrderLines, !XPCheckBox14->Checked);
    attr.property = property;
    attr.SaveProperty();

    // Two or more tabs mean the full dialog. The kind now on show has not passed through
    // XPTabControl1Changing, so its box is read back before all kinds are saved. With one tab, the
    // ticks go through a local array and are saved for Contract alone, leaving the shared table as
    // it was loaded.
    if (XPTabControl1->Tabs->Count >= 2) {
        const int kind = ShownDetailKind();
        if (kind >= 0) TickedDetailIds(ReadDetailList(), DetailItemTable[kind]);
        for (int k = 0; k < kDetailKinds; ++k) SaveDetailItems(k, DetailItemTable[k]);
    } else {
        uint8_t row[128];
        TickedDetailIds(ReadDetailList(), row);
        SaveDetailItemsOf(Contract, row);
    }
    return true;
}
