// The trading options dialog: its eight pages, the settings loaded into them and stored by 确定, the layout controls
// that write at once, the per-contract pages, the contract shortcuts and the order-action keys.
#include "trading/option_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "trading/option_pages.h"
#include "trading/trade_area.h"
#include "trading/trade_layout.h"
#include "trading/trade_stores.h"
#include "trading/trade_init.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/trackbar.h"
#include "win32/commdlg.h"
#include "win32/fileapi.h"
#include "win32/mmsystem.h"
#include "win32/profile.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

// Builds the trading options dialog, fills it from TradingOptions and the account's stores, and
// writes the choices back. The constructor creates the controls of all pages, loads the settings
// and then shows the first page; XPTabControl1Change switches between panels lying on the same
// spot and refills their lists. Most settings wait for XPButton1Click, while layout choices,
// contract defaults and contract shortcuts are stored as soon as they are changed. List lines
// carry the number of their contract group or shortcut as item object, so a list must be rebuilt
// when those numbers shift. RunTradeOptionsDialog wraps all this for the trade area.
constexpr int kPanelLeft = 20, kPanelTop = 42, kPanelWidth = 611, kPanelHeight = 352;
constexpr UINT kTopMost = MB_OK | MB_TOPMOST;

std::string Str(const AnsiString& text) {
    return text.c_str();
}

// The text is given the value as it is, the spin control the value clamped to its range. Passing
// no spin control sets just the text.
void SetNumber(TXPEdit* edit, TXPUpDown* spin, int value) {
    edit->Text = std::to_string(value).c_str();
    if (spin) spin->Position = std::clamp(value, int(spin->Min), int(spin->Max));
}

// The limits live only in the spin control; what was typed is brought into that range when it is
// read, not while typing.
int Clamped(TXPEdit* edit, TXPUpDown* spin) {
    return ClampedEditValue(Str(edit->Text).c_str(), spin->Min, spin->Max);
}

void NumberOnly(TXPEdit* edit) {
    const HWND h = edit->Handle;
    // The call replaces the whole style word, so the present style is read first and ES_NUMBER
    // added to it.
    SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | ES_NUMBER);
}

void Range(TXPUpDown* spin, TXPEdit* edit, int min, int max) {
    spin->Min = min;
    spin->Max = max;
    // A thousands separator would break the reading of the text: atol stops at the comma and turns
    // "1,000" into 1.
    spin->Thousands = false;
    spin->Associate = edit;
}

// An item's place in the list is the number that gets stored as the setting, so reordering items
// would change the meaning of settings already saved.
void FillCombo(TXPComboBox* box, std::initializer_list<const char*> items) {
    box->Style = csDropDownList;
    for (const char* item : items) box->Items->Add(item);
    box->ItemIndex = 0;
}

void PickItem(TXPComboBox* box, int index) {
    // A stored number outside the list, including -1, falls back to the first item, so the box
    // always has a choice to read back.
    box->ItemIndex = index >= 0 && index < box->Items->Count ? index : 0;
}

// The item object isn't a pointer to anything: it is a small number put there by ObjectOf and must
// never be dereferenced or freed.
int LineObject(TXPListBox* list, int line) {
    TObject* object = list->Items->Objects[line];
    return int(reinterpret_cast<intptr_t>(object));
}

TObject* ObjectOf(int number) {
    return reinterpret_cast<TObject*>(intptr_t(number));
}

// The common owner-drawn line colours; background: the unselected line's.
void DrawLine(TXPListBox* list, HDC dc, const TRect& rect, TOwnerDrawState state, const std::string& text,
              COLORREF background) {
    const bool selected = state & odSelected;
    const bool focused = list->Focused();
    COLORREF fill = background;
    // A selected line stays recognisable without the focus, in the button colour; the highlight
    // colour is kept for the focused list.
    if (selected) fill = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    FillSolid(dc, r, fill);
    if (!text.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, list->Font->GetHandle());
        // DT_NOPREFIX shows an ampersand as itself, and a text too long for the line ends in an
        // ellipsis.
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The device context is the caller's, so its former font is put back before returning.
        SelectObject(dc, old);
    }
    if (selected && focused) DrawFocusRect(dc, &r);
}

}  // namespace

// The controls have to exist before LoadSettings writes into them, and LoadSettings has to run
// before the tabs are settled, because it reads OnlySpeculation.
TOptionDlg::TOptionDlg(TComponent* owner, TradeArea& area) : TForm(owner), area_(area) {
    SetUpDialog(this, {"OptionDlg", "交易参数设置", 648, 443, "宋体", bsDialog, TBorderIcons() << biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {XPTabControl1, "XPTabControl1", 10, 10, 631, 391},
        {Panel10, "Panel10", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
        {Panel4, "Panel4", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
        {Panel1, "Panel1", 0, 0, kPanelWidth, kPanelHeight / 2, nullptr, "Panel4"},
        {Panel2, "Panel2", 0, kPanelHeight / 2, kPanelWidth, kPanelHeight, nullptr, "Panel4"},
        {Panel20, "Panel20", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
        {Panel19, "Panel19", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
        ComponentRow{PanelF1, "PanelF1", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight}.Hidden(),
        ComponentRow{XPButton1, "XPButton1", 555, 412, 75, 24, "确定"}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{XPButton5, "XPButton5", 450, 412, 75, 24, "全部复位"}.Click([this](TObject* s) {
            XPButton5Click(s);
        }),
        {XPButton2, "XPButton2", 818, 684, 75, 24, "取消"},
        {Label5, "Label5", 10, 418, -1, -1, "修改参数前，请先"},
        ComponentRow{Label55, "Label55", 105, 418, -1, -1, "查看帮助"}.Click([this](TObject* s) { Label55Click(s); }),
    });
    // clang-format on
    SetAnswerButtons(XPButton1, XPButton2);
    for (TPanel* p : {Panel10, Panel4, Panel1, Panel2, Panel20, Panel19, PanelF1}) p->BevelOuter = bvNone;
    Label55->Font->Color = clBlue;
    Label55->Font->Style = TFontStyles() << fsUnderline;
    Label55->Cursor = crHandPoint;
    XPTabControl1->HotTrack = true;
    // The order of the tabs fixes the page numbers 0 to 7 used throughout the dialog.
    for (const char* tab :
         {"交易界面", "快捷操作", "止损止盈", "自动止损止盈", "默认开仓手数", "默认平仓手数", "默认投保标记", "快捷键"})
        XPTabControl1->Tabs->Add(tab);
    BuildPage0();
    BuildPages12();
    BuildContractPages();
    BuildOrderKeys();
    for (TXPEdit* e : {XPEdit19, XPEdit6, XPEdit7, XPEdit12, XPEdit4, XPEdit20, XPEdit22, XPEdit23, XPEdit16, XPEdit5,
                       XPEdit15, XPEdit2, XPEdit11, XPEdit3, XPEdit13, XPEdit9})
        NumberOnly(e);
    if (XPEditFocusInputOrder->Visible) NumberOnly(XPEditFocusInputOrder);
    LoadSettings();
    XPTabControl1->TabIndex = 0;
    // Tab 6 holds the default hedge flag, which has no use when only speculation is allowed. The
    // shortcut tab moves down into its place, and Page makes up for that.
    if (OnlySpeculation) XPTabControl1->Tabs->Delete(6);
    // Attached after the first tab is chosen and then called once by hand, so the first page is
    // set up exactly when everything is loaded.
    XPTabControl1->OnChange = [this](TObject* s) { XPTabControl1Change(s); };
    XPTabControl1Change(XPTabControl1);
    DoCreate();
}

// Several controls here are hidden yet still take part: LoadSettings fills them and XPButton1Click
// reads them, which carries their settings through unchanged. Removing one means removing both of
// its uses.
void TOptionDlg::BuildPage0() {
    // clang-format off
    BuildComponents(this, {
        {Label50, "Label50", 8, 6, -1, -1, "※ 本页设置只对下单界面有效，对快捷操作及止损止盈无效。", "Panel10"},
        {XPCheckBox30, "XPCheckBox30", 8, 30, 200, 17, "键盘下单", "Panel10"},
        {XPCheckBox16, "XPCheckBox16", 8, 54, 130, 17, "交易窗口自动隐藏", "Panel10"},
        {Label33, "Label33", 140, 56, -1, -1, "(仅在窗口浮动时有效)", "Panel10"},
        {XPCheckBox17, "XPCheckBox17", 8, 78, 130, 17, "启用下单工具栏", "Panel10"},
        {Label34, "Label34", 140, 80, -1, -1, "(仅在窗口浮动时有效)", "Panel10"},
        {XPCheckBoxAutoAdjustPrice, "XPCheckBoxAutoAdjustPrice", 8, 102, 262, 17,
         "使用“对手价、挂单价、最新价”下单时，调整", "Panel10"},
        {XPEdit15, "XPEdit15", 292, 100, 30, 20, nullptr, "Panel10"},
        {XPUpDown19, "XPUpDown19", 322, 100, 16, 20, nullptr, "Panel10"},
        {Label35, "Label35", 342, 104, -1, -1, "价位发出委托", "Panel10"},
        {XPCheckBox6, "XPCheckBox6", 8, 126, 280, 17, "同步切换行情窗口中的商品", "Panel10"},
        {XPCheckBox3, "XPCheckBox3", 8, 150, 280, 17, "双击未完成的委托直接撤单，无需确认", "Panel10"},
        {XPCheckBox11, "XPCheckBox11", 8, 174, 280, 17, "双击已完成的开仓委托时进入平仓界面", "Panel10"},
        {XPCheckBox18, "XPCheckBox18", 8, 198, 280, 17, "发出委托后显示“当日委托”", "Panel10"},
        {XPCheckBox13, "XPCheckBox13", 8, 222, 300, 17, "发出平仓、平今委托后自动切换回“开仓”状态", "Panel10"},
        {XPCheckBox14, "XPCheckBox14", 8, 246, 200, 17, "一键下单", "Panel10"},
        {XPCheckBox12, "XPCheckBox12", 8, 272, 120, 17, "成交后播放提示音:", "Panel10"},
        {XPEdit1, "XPEdit1", 130, 270, 200, 20, nullptr, "Panel10"},
        ComponentRow{XPButton3, "XPButton3", 334, 269, 22, 22, "", "Panel10"}.Click([this](TObject* s) {
            XPButton3Click(s);
        }),
        ComponentRow{XPButton4, "XPButton4", 360, 269, 60, 22, "浏览...", "Panel10"}.Click([this](TObject* s) {
            XPButton4Click(s);
        }),
        {XPCheckBoxLock, "XPCheckBoxLock", 8, 298, 34, 17, "如", "Panel10"},
        {XPEdit5, "XPEdit5", 44, 296, 44, 20, nullptr, "Panel10"},
        {XPUpDown7, "XPUpDown7", 88, 296, 16, 20, nullptr, "Panel10"},
        {Label15, "Label15", 108, 300, -1, -1, "分钟没有操作则自动锁定", "Panel10"},
        {LabelF23, "LabelF23", 430, 32, -1, -1, "默认下单价格:", "Panel10"},
        {XPComboBoxF5, "XPComboBoxF5", 520, 28, 80, 20, nullptr, "Panel10"},
        {LabelAutopending, "LabelAutopending", 430, 60, -1, -1, "非交易时段下单:", "Panel10"},
        {XPComboBoxAutopending, "XPComboBoxAutopending", 430, 78, 170, 20, nullptr, "Panel10"},
        {Label13, "Label13", 430, 110, -1, -1, "版面设置:", "Panel10"},
        ComponentRow{XPRadioButton1, "XPRadioButton1", 430, 130, 170, 17, "使用上下交易窗口", "Panel10"}.Click(
            [this](TObject* s) { XPRadioButton1Click(s); }),
        ComponentRow{XPRadioButton2, "XPRadioButton2", 430, 152, 170, 17, "使用左右交易窗口", "Panel10"}.Click(
            [this](TObject* s) { XPRadioButton2Click(s); }),
        {XPComboBox4, "XPComboBox4", 430, 176, 80, 20, nullptr, "Panel10"},
        {XPComboBox6, "XPComboBox6", 520, 176, 80, 20, nullptr, "Panel10"},
        ComponentRow{XPCheckBox25, "XPCheckBox25", 8, 322, 380, 17,
                     "如平仓可用数量不足，自动撤销未成交的平仓委托", "Panel10"}.Hidden(),
        ComponentRow{LabelF33, "LabelF33", 430, 210, -1, -1, "下单区颜色:", "Panel10"}.Hidden(),
        ComponentRow{XPComboBox5, "XPComboBox5", 520, 206, 80, 20, nullptr, "Panel10"}.Hidden(),
        ComponentRow{XPCheckBoxF25, "XPCheckBoxF25", 430, 234, 170, 17, "价格随行情刷新", "Panel10"}.Hidden(),
        ComponentRow{XPCheckBox2, "XPCheckBox2", 8, 0, 10, 10, "双击持仓商品时执行“快捷平仓”（易误操作）", "Panel10"}.Hidden(),
        ComponentRow{XPCheckBox7, "XPCheckBox7", 8, 0, 10, 10, "发出委托后将价格切换回“当前价”", "Panel10"}.Hidden(),
        ComponentRow{XPCheckBox9, "XPCheckBox9", 8, 0, 10, 10, "开盘前，以昨收作为当前价", "Panel10"}.Hidden(),
        ComponentRow{XPCheckBox10, "XPCheckBox10", 8, 0, 10, 10, "使用“当前价”下单时，调整", "Panel10"}.Hidden(),
        ComponentRow{XPEdit19, "XPEdit19", 8, 0, 30, 20, nullptr, "Panel10"}.Hidden(),
        ComponentRow{XPUpDown9, "XPUpDown9", 8, 0, 16, 20, nullptr, "Panel10"}.Hidden(),
        ComponentRow{XPCheckBox15, "XPCheckBox15", 8, 0, 10, 10, "使用浮动的交易窗口", "Panel10"}.Hidden(),
        ComponentRow{TrackBar1, "TrackBar1", 8, 0, 100, 20, nullptr, "Panel10"}.Hidden(),
        {XPEditFocusInputOrder, "XPEditFocusInputOrder", 430, 260, 40, 20, nullptr, "Panel10"},
        {XPUpDownFocusInputOrder, "XPUpDownFocusInputOrder", 470, 260, 16, 20, nullptr, "Panel10"},
    });
    // clang-format on
    Range(XPUpDown19, XPEdit15, 1, 20);
    Range(XPUpDown7, XPEdit5, 1, 32767);
    Range(XPUpDown9, XPEdit19, 0, 32767);
    Range(XPUpDownFocusInputOrder, XPEditFocusInputOrder, 1, 32767);
    // Together with a terminator this fits the 260-byte file name buffer in XPButton4Click, and
    // XPButton1Click cuts the stored name to the same length.
    XPEdit1->MaxLength = 259;
    FillCombo(XPComboBoxF5, {"对手价", "挂单价"});
    FillCombo(XPComboBoxAutopending, {"提示是否转为预埋单", "自动转为预埋单", "不转为预埋单"});
    FillCombo(XPComboBox4, {"持仓", "委托", "成交", "条件单"});
    FillCombo(XPComboBox6, {"持仓", "委托", "成交", "条件单"});
    FillCombo(XPComboBox5, {"白", "蓝", "灰"});
    TrackBar1->Min = 0;
    TrackBar1->Max = 90;
    TrackBar1->Frequency = 5;
    // One handler serves all boxes that switch a number on and off; it tells them apart by the
    // sender.
    XPCheckBox10->OnClick = [this](TObject* s) { XPCheckBox1Click(s); };
    XPCheckBoxLock->OnClick = [this](TObject* s) { XPCheckBox1Click(s); };
    XPCheckBoxAutoAdjustPrice->OnClick = [this](TObject* s) { XPCheckBox1Click(s); };
    // Clicking the floating-window box gives its state to the two options that only matter while
    // the window floats.
    XPCheckBox15->OnClick = [this](TObject*) {
        XPCheckBox16->Checked = XPCheckBox15->Checked;
        XPCheckBox17->Checked = XPCheckBox15->Checked;
    };
    // The two layout boxes work in two steps: opening the list remembers the present choice, and
    // the change handler returns to it when both boxes would show the same list.
    XPComboBox4->OnDropDown = [this](TObject* s) { XPComboBox4DropDown(s); };
    XPComboBox6->OnDropDown = [this](TObject* s) { XPComboBox4DropDown(s); };
    XPComboBox4->OnChange = [this](TObject* s) { XPComboBox4Change(s); };
    XPComboBox6->OnChange = [this](TObject* s) { XPComboBox4Change(s); };
    // A play symbol on the sound button.
    XPButton3->OnDrawCaption = [](TObject*, HDC dc, RECT*) {
        ScopedPen pen(dc, PS_SOLID, 1, RGB(0, 0, 0));
        SetPixel(dc, 6, 6, RGB(0, 0, 0));
        SetPixel(dc, 6, 16, RGB(0, 0, 0));
        // The upper rows at 7 to 10 end at 9, 11, 13 and 15, and the lower rows at 12 to 15 mirror
        // them from 15 back to 9. With the row at 11 as the longest, the lines form a triangle
        // pointing right.
        for (int i = 0; i < 4; ++i) {
            MoveToEx(dc, 6, 7 + i, nullptr);
            LineTo(dc, 9 + 2 * i, 7 + i);
            MoveToEx(dc, 6, 12 + i, nullptr);
            LineTo(dc, 15 - 2 * i, 12 + i);
        }
        MoveToEx(dc, 6, 11, nullptr);
        LineTo(dc, 16, 11);
    };
}

// Panel1 and Panel2 both lie on Panel4, and the two sets of controls start at the same small
// offsets because each is placed relative to its own panel.
void TOptionDlg::BuildPages12() {
    // clang-format off
    BuildComponents(this, {
        {Label49, "Label49", 8, 6, -1, -1, "※ 以下设置只对快捷平仓、快捷反手、快捷锁仓有效", "Panel1"},
        {XPCheckBox1, "XPCheckBox1", 8, 30, 52, 17, "调整", "Panel1"},
        {XPEdit6, "XPEdit6", 62, 28, 44, 20, nullptr, "Panel1"},
        {XPUpDown1, "XPUpDown1", 106, 28, 16, 20, nullptr, "Panel1"},
        {Label3, "Label3", 126, 32, -1, -1, "个价位发出委托。", "Panel1"},
        {XPCheckBox4, "XPCheckBox4", 8, 56, 88, 17, "如发出委托", "Panel1"},
        {XPEdit7, "XPEdit7", 98, 54, 44, 20, nullptr, "Panel1"},
        {XPUpDown2, "XPUpDown2", 142, 54, 16, 20, nullptr, "Panel1"},
        {Label2, "Label2", 162, 58, -1, -1, "秒后仍未全部成交，则撤单。", "Panel1"},
        {XPCheckBox27, "XPCheckBox27", 8, 82, 88, 17, "如发出委托", "Panel1"},
        {XPEdit9, "XPEdit9", 98, 80, 44, 20, nullptr, "Panel1"},
        {XPUpDown14, "XPUpDown14", 142, 80, 16, 20, nullptr, "Panel1"},
        {Label19, "Label19", 162, 84, -1, -1, "秒后仍未全部成交，则撤单，并重新委托。", "Panel1"},
        ComponentRow{XPCheckBox19, "XPCheckBox19", 8, 0, 10, 10,
                     "如遇涨停（买入时）或跌停（卖出时），以涨停价或跌停价下单（不保证成交，时限内未成交不自动撤单）。",
                     "Panel1"}.Hidden(),

        {Label9, "Label9", 8, 6, -1, -1, "※ 以下设置只对止损止盈有效", "Panel2"},
        {Label1, "Label1", 8, 32, -1, -1, "连续          笔                        达到或超过指定价位时，触发止损。", "Panel2"},
        {XPEdit12, "XPEdit12", 40, 28, 30, 20, nullptr, "Panel2"},
        {XPUpDown4, "XPUpDown4", 70, 28, 16, 20, nullptr, "Panel2"},
        {XPComboBox2, "XPComboBox2", 100, 28, 72, 20, nullptr, "Panel2"},
        {Label12, "Label12", 8, 58, -1, -1, "连续          笔                        达到或超过指定价位时，触发止盈。", "Panel2"},
        {XPEdit4, "XPEdit4", 40, 54, 30, 20, nullptr, "Panel2"},
        {XPUpDown6, "XPUpDown6", 70, 54, 16, 20, nullptr, "Panel2"},
        {XPComboBox3, "XPComboBox3", 100, 54, 72, 20, nullptr, "Panel2"},
        {Label21, "Label21", 8, 84, -1, -1, "止损时按照", "Panel2"},
        {XPComboBox8, "XPComboBox8", 80, 80, 80, 20, nullptr, "Panel2"},
        {Label22, "Label22", 164, 84, -1, -1, "发出委托。", "Panel2"},
        {Label23, "Label23", 8, 110, -1, -1, "止盈时按照", "Panel2"},
        {XPComboBox7, "XPComboBox7", 80, 106, 80, 20, nullptr, "Panel2"},
        {Label24, "Label24", 164, 110, -1, -1, "发出委托。", "Panel2"},
        {XPCheckBox21, "XPCheckBox21", 8, 134, 80, 17, "买入调整", "Panel2"},
        {XPEdit2, "XPEdit2", 90, 132, 44, 20, nullptr, "Panel2"},
        {XPUpDown3, "XPUpDown3", 134, 132, 16, 20, nullptr, "Panel2"},
        {Label10, "Label10", 154, 136, -1, -1, "个价位发出委托。", "Panel2"},
        {XPCheckBox28, "XPCheckBox28", 8, 158, 80, 17, "卖出调整", "Panel2"},
        {XPEdit11, "XPEdit11", 90, 156, 44, 20, nullptr, "Panel2"},
        {XPUpDown16, "XPUpDown16", 134, 156, 16, 20, nullptr, "Panel2"},
        {Label25, "Label25", 154, 160, -1, -1, "个价位发出委托。", "Panel2"},
        {XPCheckBox22, "XPCheckBox22", 8, 182, 88, 17, "如发出委托", "Panel2"},
        {XPEdit3, "XPEdit3", 98, 180, 44, 20, nullptr, "Panel2"},
        {XPUpDown5, "XPUpDown5", 142, 180, 16, 20, nullptr, "Panel2"},
        {Label11, "Label11", 162, 184, -1, -1, "秒后仍未全部成交，则撤单。", "Panel2"},
        {XPCheckBox29, "XPCheckBox29", 8, 206, 88, 17, "如发出委托", "Panel2"},
        {XPEdit13, "XPEdit13", 98, 204, 44, 20, nullptr, "Panel2"},
        {XPUpDown17, "XPUpDown17", 142, 204, 16, 20, nullptr, "Panel2"},
        {Label26, "Label26", 162, 208, -1, -1, "秒后仍未全部成交，则撤单，并重新委托。", "Panel2"},
        {Label6, "Label6", 8, 236, -1, -1, "止损止盈单默认有效期:", "Panel2"},
        {XPComboBox1, "XPComboBox1", 150, 232, 120, 20, nullptr, "Panel2"},
        ComponentRow{XPCheckBox24, "XPCheckBox24", 8, 0, 10, 10,
                     "如遇涨停（买入时）或跌停（卖出时），以涨停价或跌停价下单（不保证成交，时限内未成交不自动撤单）。",
                     "Panel2"}.Hidden(),
    });
    // clang-format on
    Range(XPUpDown1, XPEdit6, -10000, 32767);
    // The waits start at 1 because a stored 0 means no time limit; switching the limit off is the
    // job of the check box.
    Range(XPUpDown2, XPEdit7, 1, 32767);
    Range(XPUpDown14, XPEdit9, 1, 32767);
    Range(XPUpDown4, XPEdit12, 1, 6);
    Range(XPUpDown6, XPEdit4, 1, 6);
    Range(XPUpDown3, XPEdit2, -10000, 32767);
    Range(XPUpDown16, XPEdit11, -10000, 32767);
    Range(XPUpDown5, XPEdit3, 1, 32767);
    Range(XPUpDown17, XPEdit13, 1, 32767);
    FillCombo(XPComboBox2, {"最新价", "买卖价"});
    FillCombo(XPComboBox3, {"最新价", "买卖价"});
    // The first entry matters beyond its text: XPComboBox8Change tests for index 0 to decide
    // whether price adjustments may be used.
    FillCombo(XPComboBox8, {"对手价", "挂单价", "停板价", "止损价"});
    FillCombo(XPComboBox7, {"对手价", "挂单价", "停板价", "止盈价"});
    FillCombo(XPComboBox1, {"触发前永久有效", "当日有效"});
    for (TXPCheckBox* b : {XPCheckBox1, XPCheckBox21, XPCheckBox28})
        b->OnClick = [this](TObject* s) { XPCheckBox1Click(s); };
    // Boxes 4 and 22 cancel after a wait, 27 and 29 cancel and order again. The two kinds exclude
    // each other, which their handlers enforce.
    for (TXPCheckBox* b : {XPCheckBox4, XPCheckBox22}) b->OnClick = [this](TObject* s) { XPCheckBox4Click(s); };
    for (TXPCheckBox* b : {XPCheckBox27, XPCheckBox29}) b->OnClick = [this](TObject* s) { XPCheckBox27Click(s); };
    XPComboBox8->OnChange = [this](TObject* s) { XPComboBox8Change(s); };
    XPComboBox7->OnChange = [this](TObject* s) { XPComboBox8Change(s); };
}

// Panel20 serves page 3 alone. Panel19 is shared by pages 4 to 7, so several of its controls
// overlap, and SetUpDefaultsPage or SetUpShortcutPage decides which of them are seen.
void TOptionDlg::BuildContractPages() {
    // clang-format off
    BuildComponents(this, {
        {Label17, "Label17", 8, 12, -1, -1,
         "开仓后，以成交价调整         价位止损，调整         价位止盈。浮动止损为         价位。", "Panel20"},
        {XPEdit20, "XPEdit20", 130, 8, 34, 20, nullptr, "Panel20"},
        {XPUpDown10, "XPUpDown10", 164, 8, 16, 20, nullptr, "Panel20"},
        {XPEdit22, "XPEdit22", 262, 8, 34, 20, nullptr, "Panel20"},
        {XPUpDown11, "XPUpDown11", 296, 8, 16, 20, nullptr, "Panel20"},
        {XPEdit23, "XPEdit23", 430, 8, 34, 20, nullptr, "Panel20"},
        {XPUpDown12, "XPUpDown12", 464, 8, 16, 20, nullptr, "Panel20"},
        {Label52, "Label52", 8, 40, -1, -1, "------", "Panel20"},
        {Label53, "Label53", 80, 40, -1, -1, "--", "Panel20"},
        {Label54, "Label54", 8, 62, -1, -1, "请先选择商品。数值填写完毕请按“修改”按钮。填 0 表示不使用此功能。", "Panel20"},
        ComponentRow{XPButton37, "XPButton37", 520, 6, 75, 24, "修改", "Panel20"}.Click([this](TObject* s) {
            XPButton37Click(s);
        }),
        {XPListBox2, "XPListBox2", 8, 84, 595, 260, nullptr, "Panel20"},

        {Label36, "Label36", 8, 12, -1, -1, "默认手数:", "Panel19"},
        {XPEdit16, "XPEdit16", 76, 8, 60, 20, nullptr, "Panel19"},
        {XPUpDown8, "XPUpDown8", 136, 8, 16, 20, nullptr, "Panel19"},
        ComponentRow{XPComboBox9, "XPComboBox9", 76, 8, 80, 20, nullptr, "Panel19"}.Hidden(),
        ComponentRow{Label44, "Label44", 8, 12, -1, -1, "快捷健:", "Panel19"}.Hidden(),
        ComponentRow{XPEdit17, "XPEdit17", 60, 8, 60, 20, nullptr, "Panel19"}.Hidden(),
        ComponentRow{Label45, "Label45", 130, 12, -1, -1, "代表:", "Panel19"}.Hidden(),
        ComponentRow{XPEdit18, "XPEdit18", 168, 8, 86, 20, nullptr, "Panel19"}.Hidden(),
        ComponentRow{XPButton34, "XPButton34", 192, 6, 60, 24, "修改", "Panel19"}.Click([this](TObject* s) {
            XPButton34Click(s);
        }),
        ComponentRow{XPButton35, "XPButton35", 330, 6, 60, 24, "删除", "Panel19"}.Hidden().Click([this](TObject* s) {
            XPButton35Click(s);
        }),
        {XPListBox1, "XPListBox1", 8, 40, 595, 304, nullptr, "Panel19"},
    });
    // clang-format on
    Range(XPUpDown10, XPEdit20, 0, 32767);
    Range(XPUpDown11, XPEdit22, 0, 32767);
    Range(XPUpDown12, XPEdit23, 0, 32767);
    Range(XPUpDown8, XPEdit16, 1, 32767);
    // Using the arrows moves the focus into the edit. XPListBox1Click takes this handler off while
    // it sets the number itself, so that choosing a line doesn't pull the focus away from the
    // list.
    XPUpDown8->OnChangingEx = [this](TObject*, bool&, short, TUpDownDirection) { XPEdit16->SetFocus(); };
    XPComboBox9->Style = csDropDownList;
    XPEdit17->MaxLength = 6;
    XPEdit18->MaxLength = 20;
    XPEdit17->OnChange = [this](TObject* s) { XPEdit17Change(s); };
    XPListBox2->Font->Name = "宋体";
    XPListBox2->Font->Height = -15;
    for (TXPListBox* list : {XPListBox1, XPListBox2}) {
        list->Style = lbOwnerDrawFixed;
        // Gives each line eight more pixels of height than the control started with; XPListBox2
        // gets a fixed height just below.
        list->ItemHeight = list->ItemHeight + 8;
    }
    XPListBox2->ItemHeight = 12 + 8;
    XPListBox2->OnClick = [this](TObject* s) { XPListBox2Click(s); };
    XPListBox1->OnClick = [this](TObject* s) { XPListBox1Click(s); };
    XPListBox2->OnDrawItem2 = [this](TObject*, HDC dc, int index, const TRect& rect, TOwnerDrawState state) {
        const int object = LineObject(XPListBox2, index);
        // Objects in this list are the group number plus one, so that 0 can mark a blank line. The
        // subtraction is used only after the test for 0.
        const int group = object - 1;
        std::string text;
        COLORREF background = RGB(255, 255, 255);
        if (object != 0 && group < area_.Stores().contracts.GetCount()) {
            const CContractInfo& c = area_.Stores().contracts.GetItems()[group];
            const int side = index % 2;
            // The text is made from the store at drawing time, not from the item's string, so a
            // repaint shows the values now held.
            text = AutoStopLineText(c, twice_, side);
            // A line is coloured when its own side has a stop or a profit distance; the other
            // side's values don't count.
            const bool set = side == 0 ? c.buyStopTicks || c.buyProfitTicks : c.sellStopTicks || c.sellProfitTicks;
            if (set) background = RGB(185, 217, 255);
        }
        DrawLine(XPListBox2, dc, rect, state, text, background);
    };
    XPListBox1->OnDrawItem2 = [this](TObject*, HDC dc, int index, const TRect& rect, TOwnerDrawState state) {
        DrawLine(XPListBox1, dc, rect, state, Str(XPListBox1->Items->Strings[index]).substr(0, 127),
                 RGB(255, 255, 255));
    };
}

// The place in the keys table is the action number under which the key is stored, so rows must not
// be swapped or inserted in the middle.
void TOptionDlg::BuildOrderKeys() {
    struct Key {
        const char* name;
        const char* label;
        int group;
    };
    const Key keys[kOrderActionKeys] = {
        {"XPEditF24", "买入:", 0},     {"XPEditF25", "卖出:", 0},     {"XPEditF26", "开仓:", 0},
        {"XPEditF27", "平仓:", 0},     {"XPEditF28", "平今:", 0},     {"XPEditF5", "卖价买进:", 1},
        {"XPEditF8", "买价买进:", 1},  {"XPEditF9", "买价卖出:", 1},  {"XPEditF10", "卖价卖出:", 1},
        {"XPEditF14", "撤开仓单:", 2}, {"XPEditF15", "撤平仓单:", 2}, {"XPEditF29", "全部撤单:", 2},
        {"XPEditF20", "平多仓:", 3},   {"XPEditF21", "平空仓:", 3},   {"XPEditF22", "全部平仓:", 3},
    };
    const char* boxes[4] = {" 买卖、开平快捷键 ", " 快速超价快捷键 ", " 快速撤单快捷键 ", " 快速平仓快捷键 "};
    BuildComponents(this, {{Label16, "Label16", 8, 6, -1, -1,
                            "※ 本页设置只在下单界面为“快单手”模式且勾选“一键下单”时有效。", "PanelF1"}});
    int row[4] = {};
    for (int id = 0; id < kOrderActionKeys; ++id) {
        const int g = keys[id].group;
        // Groups form columns 150 pixels apart and keys rows 26 apart. Number 8 is the fourth key
        // of group 1, so x is 8 + 150 = 158 and y is 50 + 3 * 26 = 128, with its edit at 228.
        const int x = 8 + g * 150, y = 50 + row[g]++ * 26;
        TLabel* label = nullptr;
        BuildComponents(this, {{label, "", x, y + 4, -1, -1, keys[id].label, "PanelF1"},
                               {OrderKeyEdits[id], keys[id].name, x + 70, y, 30, 20, nullptr, "PanelF1"}});
        // The row counter was just raised, so 1 means the first key of the group, and the caption
        // is made once per column.
        if (row[g] == 1) {
            TLabel* caption = nullptr;
            BuildComponents(this, {{caption, "", x, 30, -1, -1, boxes[g], "PanelF1"}});
        }
        // Attached before LoadSettings fills in the stored keys, so those also pass through
        // OrderKeyChange and are remembered in Tag.
        OrderKeyEdits[id]->OnChange = [this](TObject* s) { OrderKeyChange(s); };
    }
}

// Empty when there is no account folder. Code here that writes to the file itself must test for
// that first.
std::string TOptionDlg::AccountFile() const {
    const std::string folder = AccountFolder();
    return folder.empty() ? "" : folder + "Consign.ini";
}

void TOptionDlg::Warn(const char* text, const char* title, unsigned icon) {
    MessageBoxA(Handle, text, title, kTopMost | icon);
}

// The one table that ties a check box to its number. A new box of this kind needs a row here, or
// its edit and arrows won't follow it; a box not in the table is ignored.
void TOptionDlg::EnableEditOf(TXPCheckBox* box, bool enabled) {
    struct Pair {
        TXPCheckBox* box;
        TXPEdit* edit;
        TXPUpDown* spin;
    };
    const Pair pairs[] = {{XPCheckBox1, XPEdit6, XPUpDown1},    {XPCheckBox21, XPEdit2, XPUpDown3},
                          {XPCheckBox28, XPEdit11, XPUpDown16}, {XPCheckBox10, XPEdit19, XPUpDown9},
                          {XPCheckBoxLock, XPEdit5, XPUpDown7}, {XPCheckBoxAutoAdjustPrice, XPEdit15, XPUpDown19},
                          {XPCheckBox4, XPEdit7, XPUpDown2},    {XPCheckBox22, XPEdit3, XPUpDown5},
                          {XPCheckBox27, XPEdit9, XPUpDown14},  {XPCheckBox29, XPEdit13, XPUpDown17}};
    for (const Pair& p : pairs)
        if (p.box == box) {
            p.edit->Enabled = enabled;
            p.spin->Enabled = enabled;
        }
}

// Switching a box off also puts its number back to the default, so an old value doesn't reappear
// when the box is checked again. The sender is cast without a test, so only check boxes may be
// connected to this.
void TOptionDlg::XPCheckBox1Click(TObject* Sender) {
    auto* box = static_cast<TXPCheckBox*>(Sender);
    const bool on = box->Checked;
    EnableEditOf(box, on);
    if (on) return;
    // The lock time goes back to 5 minutes and the automatic adjustment to 1 tick, since neither
    // range contains 0; the plain price offsets go back to 0.
    if (box == XPCheckBoxLock)
        SetNumber(XPEdit5, XPUpDown7, 5);
    else if (box == XPCheckBoxAutoAdjustPrice)
        SetNumber(XPEdit15, XPUpDown19, 1);
    else if (box == XPCheckBox10)
        SetNumber(XPEdit19, XPUpDown9, 0);
    else if (box == XPCheckBox1)
        SetNumber(XPEdit6, XPUpDown1, 0);
    else if (box == XPCheckBox21)
        SetNumber(XPEdit2, XPUpDown3, 0);
    else if (box == XPCheckBox28)
        SetNumber(XPEdit11, XPUpDown16, 0);
}

// Two boxes of a pair never stay checked together: checking one clears the other through its own click.
void TOptionDlg::PairedBoxClick(TXPCheckBox* box, TXPEdit* edit, TXPUpDown* spin, TXPCheckBox* other) {
    // Runs whether the box was just checked or cleared, so the edit's enabled state follows it in
    // both cases.
    EnableEditOf(box, box->Checked);
    if (!box->Checked) {
        SetNumber(edit, spin, 5);
        return;
    }
    // The text is taken from the arrows' position, which LoadSettings sets to the stored wait
    // before it calls this.
    edit->Text = std::to_string(spin->Position).c_str();
    if (other->Checked) {
        // The other box is cleared before its handler is called, so that call takes the early
        // return above and the two handlers can't call each other without end. Its number goes
        // back to 5.
        other->Checked = false;
        if (other == XPCheckBox4 || other == XPCheckBox22)
            XPCheckBox4Click(other);
        else
            XPCheckBox27Click(other);
    }
}

// Pairs the cancelling box with the re-ordering box of the same page: 4 with 27 for quick orders,
// 22 with 29 for stop orders.
void TOptionDlg::XPCheckBox4Click(TObject* Sender) {
    auto* box = static_cast<TXPCheckBox*>(Sender);
    if (box == XPCheckBox4)
        PairedBoxClick(box, XPEdit7, XPUpDown2, XPCheckBox27);
    else
        PairedBoxClick(box, XPEdit3, XPUpDown5, XPCheckBox29);
}

void TOptionDlg::XPCheckBox27Click(TObject* Sender) {
    auto* box = static_cast<TXPCheckBox*>(Sender);
    if (box == XPCheckBox27)
        PairedBoxClick(box, XPEdit9, XPUpDown14, XPCheckBox4);
    else
        PairedBoxClick(box, XPEdit13, XPUpDown17, XPCheckBox22);
}

void TOptionDlg::XPComboBox8Change(TObject*) {
    // Index 0 is the counterparty price. One of the two boxes standing on it is enough to keep the
    // adjustments available.
    const bool neitherCounter = XPComboBox7->ItemIndex != 0 && XPComboBox8->ItemIndex != 0;
    if (neitherCounter) {
        // Clearing the boxes and running their handler sets both offsets to 0, so nothing hidden
        // behind a disabled control is stored later.
        for (TXPCheckBox* b : {XPCheckBox21, XPCheckBox28}) {
            b->Checked = false;
            XPCheckBox1Click(b);
        }
    }
    for (TControl* c : std::initializer_list<TControl*>{XPCheckBox21, XPCheckBox28, XPEdit2, XPEdit11})
        c->Enabled = !neitherCounter;
    if (!neitherCounter) {
        // The loop above enabled the edits whatever their boxes say, so each is brought back in
        // line with its own box.
        EnableEditOf(XPCheckBox21, XPCheckBox21->Checked);
        EnableEditOf(XPCheckBox28, XPCheckBox28->Checked);
    }
}

void TOptionDlg::XPCheckBox14Click(TObject*) {
    if (XPCheckBox14->Checked)
        Warn("启用“一键下单”后，按下“买入”或“卖出”按钮时委托将直接发出，不再需要确认。  ", "警告", MB_ICONWARNING);
}

// Loads each control from the settings in an order that counts: a box comes before the controls
// its handler may change, and enabled states are put right at the end.
void TOptionDlg::LoadSettings() {
    const TradingSettings& s = TradingOptions;
    OnlySpeculation = false;
    // The library may lack this function, so the pointer is tested before the call. The choice for
    // orders outside trading hours appears only when the answer is 1.
    const bool autopending = TraderApi.GetShortNameOfTradeSystem && TraderApi.GetShortNameOfTradeSystem(nullptr) == 1;
    LabelAutopending->Visible = autopending;
    XPComboBoxAutopending->Visible = autopending;
    // Set before the two boxes that depend on it: its handler copies its state into them, and
    // their stored values must be the last to arrive.
    XPCheckBox15->Checked = s.FloatUI;
    XPCheckBox16->Checked = s.FloatUI && s.FloatUIAutoHide;
    XPCheckBox17->Checked = s.FloatUI && s.QuickDeal;
    TrackBar1->Position = s.Alpha;
    XPCheckBox14->Checked = s.ExpressOrder;
    // Connected after the box got its stored state, so the warning comes up when the user switches
    // one-click ordering on, not when the dialog opens.
    XPCheckBox14->OnClick = [this](TObject* x) { XPCheckBox14Click(x); };
    XPCheckBox6->Checked = s.SyncContract;
    XPCheckBox3->Checked = s.DirectCancelOrder;
    XPCheckBox11->Checked = s.ClickOrderToClose;
    XPCheckBox18->Checked = s.ResetUI;
    XPCheckBox13->Checked = s.ResetToOpen;
    XPCheckBox12->Checked = s.PlayDealSound;
    XPEdit1->Text = s.DealSound.substr(0, 259).c_str();
    XPCheckBox2->Checked = s.FastClosePosition;
    XPCheckBox7->Checked = s.ResetToNow;
    XPCheckBox9->Checked = s.UseLastClose;
    PickItem(XPComboBoxAutopending, s.Autopending1);
    XPCheckBox10->Checked = s.ManualOffset != 0;
    SetNumber(XPEdit19, XPUpDown9, s.ManualOffset);
    SetNumber(XPEditFocusInputOrder, XPUpDownFocusInputOrder, s.FocusInputOrder);
    // A wait of 0 means the box is off; the edit then shows 5 as a starting value rather than 0,
    // which its range doesn't allow.
    XPCheckBox4->Checked = s.TimeOut > 0;
    SetNumber(XPEdit7, XPUpDown2, s.TimeOut > 0 ? s.TimeOut : 5);
    XPCheckBox22->Checked = s.TimeOutS > 0;
    SetNumber(XPEdit3, XPUpDown5, s.TimeOutS > 0 ? s.TimeOutS : 5);
    // Read here, and needed by the constructor straight afterwards to decide whether tab 6 is
    // removed.
    OnlySpeculation = ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Trade", "OnlySpeculation", 0) != 0;
    XPCheckBox1->Checked = s.PriceOffset != 0;
    SetNumber(XPEdit6, XPUpDown1, s.PriceOffset);
    XPCheckBox21->Checked = s.PriceOffsetS != 0;
    SetNumber(XPEdit2, XPUpDown3, s.PriceOffsetS);
    XPCheckBox28->Checked = s.PriceOffsetSSell != 0;
    SetNumber(XPEdit11, XPUpDown16, s.PriceOffsetSSell);
    SetNumber(XPEdit12, XPUpDown4, s.StopTrigger);
    SetNumber(XPEdit4, XPUpDown6, s.StopTriggerP);
    PickItem(XPComboBox2, s.StopTriggerMethodL);
    PickItem(XPComboBox3, s.StopTriggerMethodP);
    PickItem(XPComboBox8, s.StopLPrice);
    PickItem(XPComboBox7, s.StopPPrice);
    PickItem(XPComboBox1, s.StopExpiredDefault);
    // The re-order boxes take their wait from TimeOut and uncheck the plain boxes, as a click would.
    XPUpDown14->Position = std::clamp(s.TimeOut, 1, 32767);
    XPCheckBox27->Checked = s.ReInputOrder;
    // With TimeOut 8 and ReInputOrder set, box 4 was checked above from the same 8. This call puts
    // 8 beside box 27, clears box 4 and returns its number to 5.
    XPCheckBox27Click(XPCheckBox27);
    XPUpDown17->Position = std::clamp(s.TimeOutS, 1, 32767);
    XPCheckBox29->Checked = s.ReInputOrderS;
    XPCheckBox27Click(XPCheckBox29);
    XPCheckBox19->Checked = s.ActionOnLimit;
    XPCheckBox24->Checked = s.ActionOnLimitS;
    // Done last for the re-order waits, because the handlers above may already have written into
    // these edits; a box that is off ends up showing 5.
    SetNumber(XPEdit13, XPUpDown17, XPCheckBox29->Checked ? s.TimeOutS : 5);
    SetNumber(XPEdit9, XPUpDown14, XPCheckBox27->Checked ? s.TimeOut : 5);

    // The per-contract and shortcut pages start empty.
    XPListBox1->Items->Clear();
    XPEdit16->Text = "";
    XPUpDown8->Position = 1;
    SetNumber(XPEdit20, XPUpDown10, 0);
    SetNumber(XPEdit22, XPUpDown11, 0);
    SetNumber(XPEdit23, XPUpDown12, 0);
    XPCheckBox30->Checked = s.OrderPanelMode == kOrderPanelB;
    // Needed before the list below is filled, since it decides how contracts are grouped and
    // labelled.
    twice_ = SelectContractTwice();
    FillAutoStopList();
    for (int id = 0; id < kOrderActionKeys; ++id) {
        // Starts at 0 so that an action without a stored key yields an empty text.
        char key = 0;
        FindOptionShortcut(area_.Stores().optionShortcuts, id, key, nullptr);
        const char text[2] = {key, 0};
        OrderKeyEdits[id]->Text = text;
    }

    PickItem(XPComboBox5, s.OrderColor);
    PickItem(XPComboBoxF5, s.DefaultPrice);
    XPCheckBoxF25->Checked = s.RefreshPrice;
    XPCheckBoxLock->Checked = s.AutoLockSystem >= 1;
    SetNumber(XPEdit5, XPUpDown7, s.AutoLockSystem >= 1 ? s.AutoLockSystem : 5);
    XPCheckBoxAutoAdjustPrice->Checked = s.AutoAdjustPrice >= 1;
    SetNumber(XPEdit15, XPUpDown19, s.AutoAdjustPrice >= 1 ? s.AutoAdjustPrice : 1);
    XPCheckBox25->Checked = s.AutoCancleOrder;
    // Brings each edit in line with its box once more, whichever handlers ran during the loading.
    for (TXPCheckBox* b : {XPCheckBox1, XPCheckBox21, XPCheckBox28, XPCheckBox10, XPCheckBoxLock,
                           XPCheckBoxAutoAdjustPrice, XPCheckBox4, XPCheckBox22, XPCheckBox27, XPCheckBox29})
        EnableEditOf(b, b->Checked);
}

// Turns the tab index into the page number the rest of the code uses. With the hedge tab removed,
// tab 6 is the shortcut page, so it becomes 7; tabs 0 to 5 are the same in both cases.
int TOptionDlg::Page() const {
    const int tab = XPTabControl1->TabIndex;
    return OnlySpeculation && tab >= 6 ? tab + 1 : tab;
}

// Sets the visibility of every panel on each call instead of only the two that change, so it also
// works for the first call, when no page has been shown.
void TOptionDlg::XPTabControl1Change(TObject*) {
    const int page = Page();
    Panel10->Visible = page == 0;
    Panel4->Visible = page == 1 || page == 2;
    Panel20->Visible = page == 3;
    Panel19->Visible = page >= 4;
    Panel1->Visible = page == 1;
    Panel2->Visible = page == 2;
    XPButton5->Visible = page >= 3 && page <= 6;
    // The constructor gets here before the form is on screen, and the VCL raises an exception when
    // focus is given to a window that isn't visible.
    if (page == 0 && Panel10->Visible && IsWindowVisible(Handle)) Panel10->SetFocus();
    if (page == 2) {
        // Panel2 was built as the lower half of Panel4; alone on its page it is moved to the top
        // and given the whole height.
        Panel2->SetBounds(0, 0, kPanelWidth, kPanelHeight);
        // Applies the rule for the price adjustments each time the page opens, as loading the
        // settings doesn't change the boxes through the user's hand.
        XPComboBox8Change(XPComboBox8);
    }
    // Lists are rebuilt on every visit, so they show the stores as they are now.
    if (page == 3) FillAutoStopList();
    if (page >= 4 && page <= 6) SetUpDefaultsPage(page);
    if (page == 7) SetUpShortcutPage();
}

void TOptionDlg::FillAutoStopList() {
    XPListBox2->Items->Clear();
    groups_ = ContractKeyGroups(area_.Stores().contracts, twice_);
    // The group number is stored plus one, leaving 0 for the two blank lines that separate
    // contracts. Keep four lines per contract: the side is worked out from the line number.
    for (const int g : groups_) {
        const CContractInfo& c = area_.Stores().contracts.GetItems()[g];
        XPListBox2->Items->AddObject(AutoStopLineText(c, twice_, 0).c_str(), ObjectOf(g + 1));
        XPListBox2->Items->AddObject(AutoStopLineText(c, twice_, 1).c_str(), ObjectOf(g + 1));
        XPListBox2->Items->AddObject("", ObjectOf(0));
        XPListBox2->Items->AddObject("", ObjectOf(0));
    }
}

// Rearranges the shared Panel19 for pages 4, 5 and 6. Page 6 offers a choice from a list, the
// other two a number, so one set of controls replaces the other.
void TOptionDlg::SetUpDefaultsPage(int page) {
    for (TControl* c : std::initializer_list<TControl*>{Label44, XPEdit17, Label45, XPEdit18, XPButton35})
        c->Visible = false;
    XPButton5->Visible = true;
    Label36->Visible = true;
    Label36->Caption = page == 6 ? "投保标记:" : "默认手数:";
    XPEdit16->Visible = page != 6;
    XPUpDown8->Visible = page != 6;
    XPComboBox9->Visible = page == 6;
    XPButton34->Caption = "修改";
    if (page == 6) {
        // Placed after the label's actual width, which changes with its caption, and the button
        // follows the box in turn.
        XPComboBox9->Left = Label36->Left + Label36->Width + 6;
        XPButton34->Left = XPComboBox9->Left + XPComboBox9->Width + 6;
    } else {
        // An opening order needs at least one lot, while the closing volume may be 0; the same
        // numbers are what the reset button restores.
        XPUpDown8->Min = page == 4 ? 1 : 0;
        XPUpDown8->Position = page == 4 ? 1 : 0;
        XPButton34->Left = 192;
    }
    Panel19->Visible = true;
    XPListBox1->Items->Clear();
    groups_ = ContractKeyGroups(area_.Stores().contracts, twice_);
    // Here the plain group number is the item object, without the added one of the other list,
    // since this list has no blank lines.
    for (const int g : groups_)
        XPListBox1->Items->AddObject(DefaultLineText(area_.Stores().contracts.GetItems()[g], twice_, page).c_str(),
                                     ObjectOf(g));
}

// Turns Panel19 into the shortcut page. It hides what the defaults pages show, because the
// controls occupy the same strip.
void TOptionDlg::SetUpShortcutPage() {
    for (TControl* c : std::initializer_list<TControl*>{XPComboBox9, Panel10, Panel4, Panel20, XPButton5, Label36,
                                                        XPEdit16, XPUpDown8})
        c->Visible = false;
    for (TControl* c : std::initializer_list<TControl*>{Label44, XPEdit17, Label45, XPEdit18, XPButton34, XPButton35})
        c->Visible = true;
    XPButton34->Caption = "添加";
    XPButton34->Left = 262;
    XPEdit17Change(XPEdit17);
    Panel19->Visible = true;
    XPListBox1->Items->Clear();
    const EArray<ShortContractName>& list = area_.Stores().contractShortcuts;
    for (int i = 0; i < list.GetCount(); ++i) {
        char line[64];
        // The precisions bound how much is read from each field and keep the line within its
        // buffer: 7 + 3 + 31 characters and a terminator make 42 of 64.
        snprintf(line, sizeof line, "%.7s = %.31s", list.GetItems()[i].shortcut, list.GetItems()[i].code);
        // The object is the entry's index in the store, valid only until an entry is added or
        // removed; the button handlers rebuild the list after each change.
        XPListBox1->Items->AddObject(line, ObjectOf(i));
    }
}

void TOptionDlg::XPListBox2Click(TObject*) {
    const int line = XPListBox2->ItemIndex;
    // A click on a blank line leaves the edits showing the contract chosen before.
    if (line >= 0 && LineObject(XPListBox2, line) != 0) {
        const int group = LineObject(XPListBox2, line) - 1;
        const CContractInfo& c = area_.Stores().contracts.GetItems()[group];
        // The odd line of a contract is its sell side, and the three numbers below are taken from
        // that side alone.
        const bool sell = line % 2 == 1;
        Label52->Caption = ContractSettingKey(c, twice_);
        Label53->Caption = sell ? "卖" : "买";
        Label53->Font->Color = sell ? TColor(RGB(0, 128, 0)) : clRed;
        SetNumber(XPEdit20, XPUpDown10, int(sell ? c.sellStopTicks : c.buyStopTicks));
        SetNumber(XPEdit22, XPUpDown11, int(sell ? c.sellProfitTicks : c.buyProfitTicks));
        SetNumber(XPEdit23, XPUpDown12, int(sell ? c.sellTrailTicks : c.buyTrailTicks));
    }
    XPListBox2->Invalidate();
}

// Stores the three numbers for the chosen line. The button asks for messages, while 确定 calls it
// silently, where having no line chosen is quite normal.
void TOptionDlg::StoreAutoStopPage(bool withMessages) {
    const int line = XPListBox2->ItemIndex;
    if (line < 0 || LineObject(XPListBox2, line) == 0) {
        if (withMessages) Warn("请先选择商品。  ", "提示", MB_ICONINFORMATION);
        return;
    }
    const int group = LineObject(XPListBox2, line) - 1;
    // Read as unsigned: a negative entry wraps above the range and is clamped to its top.
    auto read = [](TXPEdit* edit, TXPUpDown* spin) {
        const unsigned long v = static_cast<unsigned long>(atol(Str(edit->Text).c_str()));
        const int clamped = int(std::min<unsigned long>(v, unsigned(spin->Max)));
        // The arrows take the clamped number, so they agree with what is about to be stored.
        spin->Position = clamped;
        return uint32_t(clamped);
    };
    const uint32_t stop = read(XPEdit20, XPUpDown10), profit = read(XPEdit22, XPUpDown11),
                   trail = read(XPEdit23, XPUpDown12);
    // The contract, its side and the three distances go to the store together, with the account's
    // file for saving and a callback that puts the change into the trade log under 3018.
    const AutoStopStore result =
        StoreAutoStop(area_.Stores().contracts, twice_, group, line % 2, stop, profit, trail, AccountFile(),
                      [this](const std::string& text) { area_.WriteTradeLog(3018, text.c_str()); });
    if (result == AutoStopStore::TrailWithoutStop && withMessages)
        Warn("浮动止损必须与止损配合使用，请填写止损数值。  ", "错误", MB_ICONERROR);
    // Other results leave the line as it is, so the list shows only what was really stored.
    if (result == AutoStopStore::Stored) {
        XPListBox2->Items->Strings[line] =
            AutoStopLineText(area_.Stores().contracts.GetItems()[group], twice_, line % 2).c_str();
        // The selection is set again after the line's text was replaced, so the user can go on
        // editing the same line.
        XPListBox2->ItemIndex = line;
        XPListBox2->Invalidate();
    }
}

void TOptionDlg::XPButton37Click(TObject* Sender) {
    // A real click brings a sender; a call with null stores without any message.
    StoreAutoStopPage(Sender != nullptr);
}

// Puts the chosen line's values into the edits above the list. What the line's object means
// depends on the page: a contract group on pages 4 to 6, a shortcut entry on page 7.
void TOptionDlg::XPListBox1Click(TObject*) {
    const int page = Page();
    const int line = XPListBox1->ItemIndex;
    if (line >= 0 && page >= 4 && page <= 6) {
        const CContractInfo& c = area_.Stores().contracts.GetItems()[LineObject(XPListBox1, line)];
        if (page == 6) {
            XPComboBox9->Items->Clear();
            // The choices depend on the contract, so the box is refilled for every line before the
            // stored flag is selected; a flag outside the choices shows as the first.
            for (const std::string& item : HedgeChoices(ContractSettingKey(c, twice_)))
                XPComboBox9->Items->Add(item.c_str());
            XPComboBox9->ItemIndex =
                c.DefaultHeage >= 0 && c.DefaultHeage < XPComboBox9->Items->Count ? c.DefaultHeage : 0;
        } else {
            // Taken off for the time of the assignment and put back afterwards, so the list keeps
            // the focus.
            auto changing = std::move(XPUpDown8->OnChangingEx);
            // A volume outside the page's range is shown at the nearest limit: a stored 0 appears
            // as 1 on page 4 but stays 0 on page 5.
            const int v = std::clamp(page == 4 ? c.DefVol : c.DefCloseVol, int(XPUpDown8->Min), int(XPUpDown8->Max));
            SetNumber(XPEdit16, XPUpDown8, v);
            XPUpDown8->OnChangingEx = std::move(changing);
        }
    } else if (line >= 0 && page == 7) {
        const ShortContractName& s = area_.Stores().contractShortcuts.GetItems()[LineObject(XPListBox1, line)];
        char shortcut[9] = {}, code[33] = {};
        // The copy stops at the field's end even when no terminator is stored there.
        memcpy(shortcut, s.shortcut, strnlen(s.shortcut, sizeof s.shortcut));
        memcpy(code, s.code, strnlen(s.code, sizeof s.code));
        XPEdit17->Text = shortcut;
        XPEdit18->Text = code;
        XPEdit17Change(XPEdit17);
    }
    XPListBox1->Invalidate();
}

// One button with three uses, chosen by page: it adds or changes a shortcut on page 7, stores a
// hedge flag on page 6 and a volume on pages 4 and 5.
void TOptionDlg::XPButton34Click(TObject*) {
    const int page = Page();
    const int line = XPListBox1->ItemIndex;
    if (page == 7) {
        const std::string shortcut = Str(XPEdit17->Text), code = Str(XPEdit18->Text);
        // A null answer means the pair is acceptable; otherwise the answer is the text to show,
        // and nothing is stored.
        if (const char* refusal = ContractShortcutRefusal(shortcut.c_str(), code.c_str())) {
            Warn(refusal, "确认", MB_ICONINFORMATION);
            return;
        }
        EArray<ShortContractName>& list = area_.Stores().contractShortcuts;
        switch (StoreContractShortcut(list, shortcut.c_str(), code.c_str())) {
            case ShortcutStore::Changed:
                // A changed entry keeps its edits filled, whereas an added one clears them for the
                // next. In both cases the list is rebuilt, so that line numbers and store agree
                // again.
                SetUpShortcutPage();
                SaveContractShortcuts(list);
                break;
            case ShortcutStore::Added:
                SaveContractShortcuts(list);
                XPEdit17->Text = "";
                XPEdit18->Text = "";
                SetUpShortcutPage();
                break;
            case ShortcutStore::NoMemory:
                Warn("内存不足，无法添加快捷键。  ", "错误", MB_ICONWARNING);
                break;
        }
        return;
    }
    if (page == 6) {
        // Needs both a flag and a line; without either there is nothing to store.
        if (XPComboBox9->ItemIndex < 0 || line < 0) return;
        const int group = LineObject(XPListBox1, line);
        // The line is rewritten only when the store reports success, so it never shows a value
        // that wasn't taken.
        if (StoreContractDefault(area_.Stores().contracts, twice_, group, 6, XPComboBox9->ItemIndex, AccountFile()))
            XPListBox1->Items->Strings[line] =
                DefaultLineText(area_.Stores().contracts.GetItems()[group], twice_, 6).c_str();
        return;
    }
    if (page != 4 && page != 5) return;
    const int value = Clamped(XPEdit16, XPUpDown8);
    // The corrected number is shown even when no line is chosen: 0 typed on page 4 turns into 1.
    XPUpDown8->Position = value;
    XPEdit16->Text = std::to_string(value).c_str();
    if (line < 0) return;
    const int group = LineObject(XPListBox1, line);
    if (StoreContractDefault(area_.Stores().contracts, twice_, group, page, value, AccountFile()))
        XPListBox1->Items->Strings[line] =
            DefaultLineText(area_.Stores().contracts.GetItems()[group], twice_, page).c_str();
}

void TOptionDlg::XPButton35Click(TObject*) {
    const int line = XPListBox1->ItemIndex;
    EArray<ShortContractName>& list = area_.Stores().contractShortcuts;
    // The line's number is checked against the store before it is used as an index, and before the
    // user is asked.
    if (line < 0 || LineObject(XPListBox1, line) >= list.GetCount()) return;
    if (MessageBoxA(Handle, "删除选中的快捷键?  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) return;
    const int entry = LineObject(XPListBox1, line);
    // If the edits still show the entry being deleted they are emptied, and the button's caption
    // returns to adding. This has to happen while the entry can still be found.
    if (FindContractShortcut(list, Str(XPEdit17->Text).c_str()) == entry) {
        XPEdit17->Text = "";
        XPEdit18->Text = "";
        XPEdit17Change(XPEdit17);
    }
    list.Delete(entry, 1);
    // Saved and rebuilt after the removal, because every later entry has moved down by one.
    SaveContractShortcuts(list);
    SetUpShortcutPage();
}

// Resets the default of the present page for all contracts. The question doubles as the test for
// the page: pages without one leave here untouched.
void TOptionDlg::XPButton5Click(TObject*) {
    const int page = Page();
    const char* question = page == 3   ? "删除所有品种的自动止损止盈设置，是否确认？  "
                           : page == 4 ? "将所有品种的默认开仓手数恢复为 1，是否确认？  "
                           : page == 5 ? "将所有品种的默认转让手数恢复为 0，是否确认？  "
                           : page == 6 ? "将所有品种的默认投保标记恢复为 投机，是否确认？  "
                                       : nullptr;
    if (!question) return;
    if (MessageBoxA(Handle, question, "确认", MB_YESNO | MB_ICONWARNING | MB_TOPMOST) != IDYES) return;
    ResetContractDefaults(area_.Stores().contracts, twice_, page, AccountFile());
    // The list is filled again from the store so that the reset values appear at once.
    if (page == 3)
        FillAutoStopList();
    else
        SetUpDefaultsPage(page);
}

void TOptionDlg::XPEdit17Change(TObject*) {
    // The button is shared with the defaults pages, where its caption must stay as it is.
    if (Page() != 7) return;
    // The caption tells beforehand whether the button will change an existing shortcut or add a
    // new one.
    const bool known = FindContractShortcut(area_.Stores().contractShortcuts, Str(XPEdit17->Text).c_str()) >= 0;
    XPButton34->Caption = known ? "修改" : "添加";
}

// Keeps each key edit to one letter or digit and each key free of conflicts. Tag holds the last
// key accepted for the edit, which allows a refused entry to be undone.
void TOptionDlg::OrderKeyChange(TObject* Sender) {
    int id = 0;
    while (id < kOrderActionKeys && OrderKeyEdits[id] != Sender) ++id;
    if (id == kOrderActionKeys) return;
    TXPEdit* edit = OrderKeyEdits[id];
    const std::string text = Str(edit->Text);
    // Emptying an edit is allowed and needs no check; an empty edit means the action has no key.
    if (text.empty()) return;
    const char remembered = char(edit->Tag);
    // Gets the whole text together with the remembered key, so it can work out which character the
    // user has just added.
    const KeyTake take = TakeOrderKey(text, remembered);
    // Setting the text runs this handler again; a single taken character then changes nothing.
    auto setText = [edit](char key) {
        const char t[2] = {key, 0};
        // Written only when the text differs. Without this test, setting the text would run the
        // handler again and again.
        if (Str(edit->Text) != t) edit->Text = t;
    };
    if (take.refused) {
        Warn("快捷键只能为字母或数字。  ", "提示", MB_ICONINFORMATION);
        setText(remembered);
        return;
    }
    // Remembered before the text is set, because that runs this handler again and it must then
    // find the new key.
    edit->Tag = take.key;
    setText(take.key);
    char keys[kOrderActionKeys];
    // An edit without text gives a zero character, which stands for no key in the comparison.
    for (int i = 0; i < kOrderActionKeys; ++i) keys[i] = Str(OrderKeyEdits[i]->Text).c_str()[0];
    if (const char* conflict = OrderKeyConflict(keys, id)) {
        Warn(conflict, "提示", MB_ICONINFORMATION);
        // On a conflict both the remembered key and the text go, so the refused key can't come
        // back through a later undo.
        edit->Tag = 0;
        edit->Text = "";
    }
}

void TOptionDlg::XPButton4Click(TObject*) {
    char file[260] = {};
    // The buffer serves both ways: it goes in with the present name, cut to leave room for the
    // terminator, and comes back with the chosen one.
    snprintf(file, sizeof file, "%.259s", Str(XPEdit1->Text).c_str());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle;
    // The filter is a list of strings ending in an empty one; the literal's own terminator
    // supplies the second zero.
    ofn.lpstrFilter = "声音波形文件(*.wav)\0*.wav\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = ".\\";
    ofn.lpstrTitle = "选择提示声音";
    // OFN_NOCHANGEDIR keeps the file dialog from moving the current directory, on which relative
    // paths such as the one written in XPButton1Click depend.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameA(&ofn)) XPEdit1->Text = file;
}

void TOptionDlg::XPButton3Click(TObject*) {
    const std::string file = Str(XPEdit1->Text);
    if (file.empty()) return;
    // Tested first because PlaySoundA would otherwise play the system's default sound for a
    // missing file and hide the mistake.
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Warn("指定的声音文件不存在。  ", "提示", MB_ICONWARNING);
        return;
    }
    // SND_ASYNC returns at once, so the dialog stays usable while the sound plays.
    PlaySoundA(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

void TOptionDlg::XPRadioButton1Click(TObject*) {
    XPRadioButton1->Checked = true;
    XPRadioButton2->Checked = false;
    // Written on the click itself, without waiting for 确定: 0 under Left stands for windows one
    // above the other, 1 for side by side.
    if (!AccountFile().empty()) WritePrivateProfileStringA("UI", "Left", "0", AccountFile().c_str());
}

void TOptionDlg::XPRadioButton2Click(TObject*) {
    XPRadioButton2->Checked = true;
    XPRadioButton1->Checked = false;
    if (!AccountFile().empty()) WritePrivateProfileStringA("UI", "Left", "1", AccountFile().c_str());
}

void TOptionDlg::XPComboBox4DropDown(TObject* Sender) {
    // Remembered when the list opens, since by the time of the change event the old choice is
    // already gone.
    if (Sender == XPComboBox4)
        storedLayout_[0] = XPComboBox4->ItemIndex;
    else
        storedLayout_[1] = XPComboBox6->ItemIndex;
}

void TOptionDlg::XPComboBox4Change(TObject* Sender) {
    TXPComboBox* box = Sender == XPComboBox4 ? XPComboBox4 : XPComboBox6;
    const int slot = box == XPComboBox4 ? 0 : 1;
    // The two windows must show different lists. The box just changed goes back to the remembered
    // choice, and the other is left alone.
    if (XPComboBox4->ItemIndex == XPComboBox6->ItemIndex) {
        MessageBoxA(nullptr, "请选择不同的版面!", "提示", MB_OK);
        box->ItemIndex = storedLayout_[slot];
    }
    if (AccountFile().empty()) return;
    // Runs after a return to the old choice too, so the file holds what the box shows.
    WritePrivateProfileStringA("UI", slot == 0 ? "LayOut1" : "LayOut2", std::to_string(int(box->ItemIndex)).c_str(),
                               AccountFile().c_str());
}

std::string TOptionDlg::HelpAddress() const {
    std::string address = ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Help", "TradeOptionURL",
                                                              "http://127.0.0.1:8088/help/tradeoption.htm");
    switch (Page()) {
        case 0:
            return address + "#option1";
        case 2:
            return address + "#option2";
        case 4:
            return address + "#defvol";
        case 5:
            return address + "#shortcut";
        case 7:
            return address + "#autostop";
        default:
            return address;
    }
}

void TOptionDlg::Label55Click(TObject*) {
    if (!OpenAddress(HelpAddress())) Warn("无法启动浏览器。  ", "错误", MB_ICONERROR);
}

// Gathers the controls into TradingOptions, then saves them. Numbers are clamped on the way, so a
// half-typed or too large entry can't reach the settings.
void TOptionDlg::XPButton1Click(TObject*) {
    TradingSettings& s = TradingOptions;
    // Numbers typed on the automatic stop page but not yet confirmed with its own button are
    // stored here, without messages. Tab 3 lies before the removable one, so the raw index is
    // enough.
    if (XPTabControl1->TabIndex == 3) StoreAutoStopPage(false);
    auto offset = [](TXPCheckBox* box, TXPEdit* edit, TXPUpDown* spin) {
        // A box that is off is stored as 0, which is how LoadSettings later recognises it as off.
        return box->Checked ? Clamped(edit, spin) : 0;
    };
    s.PriceOffset = offset(XPCheckBox1, XPEdit6, XPUpDown1);
    s.PriceOffsetSSell = offset(XPCheckBox28, XPEdit11, XPUpDown16);
    s.PriceOffsetS = offset(XPCheckBox21, XPEdit2, XPUpDown3);
    s.TimeOut = offset(XPCheckBox4, XPEdit7, XPUpDown2);
    // Both waits share one setting. With box 27 checked and 8 beside it, the line above gives 0,
    // this one 8, and ReInputOrder further down tells the two kinds apart.
    if (XPCheckBox27->Checked) s.TimeOut = Clamped(XPEdit9, XPUpDown14);
    s.TimeOutS = offset(XPCheckBox22, XPEdit3, XPUpDown5);
    if (XPCheckBox29->Checked) s.TimeOutS = Clamped(XPEdit13, XPUpDown17);
    s.StopTrigger = Clamped(XPEdit12, XPUpDown4);
    s.StopTriggerP = Clamped(XPEdit4, XPUpDown6);
    s.ManualOffset = offset(XPCheckBox10, XPEdit19, XPUpDown9);
    const bool focusShown = XPEditFocusInputOrder->Visible;
    // While the control is hidden the setting keeps its value; WriteTradingOptions is told the
    // same through focusShown.
    if (focusShown) s.FocusInputOrder = Clamped(XPEditFocusInputOrder, XPUpDownFocusInputOrder);

    s.FloatUI = XPCheckBox15->Checked;
    s.FloatUIAutoHide = XPCheckBox16->Checked;
    s.QuickDeal = XPCheckBox17->Checked;
    s.Alpha = TrackBar1->Position;
    s.ExpressOrder = XPCheckBox14->Checked;
    s.DirectCancelOrder = XPCheckBox3->Checked;
    s.ClickOrderToClose = XPCheckBox11->Checked;
    s.FastClosePosition = XPCheckBox2->Checked;
    s.ResetUI = XPCheckBox18->Checked;
    s.ResetToNow = XPCheckBox7->Checked;
    s.ResetToOpen = XPCheckBox13->Checked;
    s.UseLastClose = XPCheckBox9->Checked;
    s.SyncContract = XPCheckBox6->Checked;
    s.PlayDealSound = XPCheckBox12->Checked;
    s.DealSound = Str(XPEdit1->Text).substr(0, 259);
    s.Autopending1 = XPComboBoxAutopending->ItemIndex;
    s.StopLPrice = XPComboBox8->ItemIndex;
    s.StopPPrice = XPComboBox7->ItemIndex;
    s.StopExpiredDefault = XPComboBox1->ItemIndex;
    s.StopTriggerMethodL = XPComboBox2->ItemIndex;
    s.StopTriggerMethodP = XPComboBox3->ItemIndex;
    s.ReInputOrder = XPCheckBox27->Checked;
    s.ReInputOrderS = XPCheckBox29->Checked;
    s.ActionOnLimit = XPCheckBox19->Checked;
    s.ActionOnLimitS = XPCheckBox24->Checked;
    s.DefaultPrice = XPComboBoxF5->ItemIndex;
    s.RefreshPrice = XPCheckBoxF25->Checked;
    // Modes 2 and 3 stay unless 键盘下单 was checked; only mode 1 turns back into 0.
    if (XPCheckBox30->Checked)
        s.OrderPanelMode = kOrderPanelB;
    else if (s.OrderPanelMode == kOrderPanelB)
        s.OrderPanelMode = kOrderPanelA;
    // This goes to a file found relative to the current directory rather than to the account's
    // own, and so is written even when no account folder exists.
    WritePrivateProfileStringA("Script", "SimpleUI", std::to_string(SimpleUIOf(s.OrderPanelMode)).c_str(),
                               "..\\cfg\\Consign.ini");
    s.AutoLockSystem = offset(XPCheckBoxLock, XPEdit5, XPUpDown7);
    s.AutoCancleOrder = XPCheckBox25->Checked;
    s.AutoAdjustPrice = offset(XPCheckBoxAutoAdjustPrice, XPEdit15, XPUpDown19);
    // The trade area holds its own copy of this default, which has to follow the new choice.
    area_.StopExpiredDefault = s.StopExpiredDefault;

    const std::string file = AccountFile();
    // Without an account file the new settings still apply to the running program; they just
    // aren't saved there.
    if (!file.empty()) WriteTradingOptions(s, file, focusShown);
    s.OrderColor = XPComboBox5->ItemIndex;
    EArray<OptionShortcut>& keys = area_.Stores().optionShortcuts;
    for (int id = 0; id < kOrderActionKeys; ++id) {
        // Both start empty for each action, so an action without an entry doesn't inherit the key
        // or number of the one before.
        char key = 0;
        int32_t stored = 0;
        // The entry is read before it is overwritten, because the number stored with it is needed
        // to work out the new parameter.
        FindOptionShortcut(keys, id, key, &stored);
        SetOptionShortcut(keys, id, Str(OrderKeyEdits[id]->Text).c_str()[0], OrderKeyParameter(id, stored));
    }
    // The colour is taken after WriteTradingOptions has run, hence its own write here.
    if (!file.empty())
        WritePrivateProfileStringA("Script", "OrderColor", std::to_string(s.OrderColor).c_str(), file.c_str());
}

// Shows the dialog modally and passes the layout on to the trade area. Returns true only when it
// was closed with 确定.
bool RunTradeOptionsDialog(TradeArea& area, TComponent* owner) {
    const int mode = TradingOptions.OrderPanelMode;
    TOptionDlg dialog(owner, area);
    const bool quickOrder = mode == 2;
    // These four were built hidden because they belong to order panel mode 2 alone; the mode is
    // the one in force when the dialog opens.
    for (TControl* c : std::initializer_list<TControl*>{dialog.XPCheckBox25, dialog.LabelF33, dialog.XPComboBox5,
                                                        dialog.XPCheckBoxF25})
        c->Visible = quickOrder;
    // Hidden after the constructor has run; XPButton1Click sees this and leaves the
    // FocusInputOrder setting alone.
    dialog.XPEditFocusInputOrder->Visible = false;
    dialog.XPUpDownFocusInputOrder->Visible = false;
    // The layout controls aren't part of TradingOptions, so LoadSettings doesn't touch them; they
    // are filled from the area's own settings before the dialog is shown.
    PickItem(dialog.XPComboBox4, area.ListSettings().first);
    PickItem(dialog.XPComboBox6, area.ListSettings().second);
    (area.ListSettings().sideBySide ? dialog.XPRadioButton2 : dialog.XPRadioButton1)->Checked = true;
    bool ok = false;
    {
        // The hold lasts exactly as long as the modal loop and ends with this block, before the
        // area's settings are changed.
        DialogHold hold;
        ok = dialog.ShowModal() == mrOk;
    }
    // The area takes the layout over only after 确定; the dialog object is still alive here, so its
    // controls can be read.
    if (ok) {
        area.ListSettings().first = dialog.XPComboBox4->ItemIndex;
        area.ListSettings().second = dialog.XPComboBox6->ItemIndex;
        area.ListSettings().sideBySide = dialog.XPRadioButton2->Checked;
    }
    return ok;
}
