// The condition-order dialog: its form and layouts, the two ways it opens, the contract picker, the price and volume
// aids, the spins and the wheel, and 确定 with its checks.
#include "trading/set_condition_order_dlg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "core/whole_number.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/order_entry.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_stores.h"
#include "trading/trade_frame.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_window.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/datetime.h"
#include "vcl/datetimepicker.h"
#include "vcl/dialog_setup.h"
#include "vcl/extctrls.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

// A price at or below this counts as not given, so 0 and unreadable text both mean "none" in the
// dialog's checks and in StepPrice.
constexpr double kSet = 0.0001;
constexpr UINT kBoxFlags = MB_OK | MB_TOPMOST;
// The order is shared with the rows of XPListBox1: XPListBox1Click uses the row number as the
// index here. The same words are compared literally in XPPriceEdit1Change, SetOrder and
// XPButton1Click, so a changed word must change there too.
const char* const kPriceWords[] = {"对手价", "挂单价", "涨停价", "跌停价"};
// One entry for each of the nine picker buttons; SetUpPickerAndLists loops to 9 by a literal, so
// the two must stay the same length.
const int kPickerVolumes[] = {1, 2, 3, 4, 5, 10, 15, 20, 50};

std::string Str(const AnsiString& text) {
    return text.c_str();
}

std::string HelpAddress() {
    return ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Help", "ConditionOrderURL",
                                               "http://127.0.0.1:8088/help/conditionorder.htm");
}

// Only an exact match counts; a word with a blank or a digit added is treated as a typed price
// instead.
bool IsPriceWord(const std::string& text) {
    for (const char* word : kPriceWords)
        if (text == word) return true;
    return false;
}

// A typed price: the whole text as a number, else 0.
double PriceOf(const std::string& text) {
    double value = 0;
    // Price words such as 对手价 also come out as 0, which is why callers test them separately or see
    // them as "no price".
    return ParseWholeDecimal(text.c_str(), value) ? value : 0;
}

// A typed count brought into its spin's range; text that is not a whole number reads as 0.
int CountOf(const std::string& text, int low, int high) {
    int32_t value = 0;
    if (!ParseWholeNumber(text.c_str(), INT32_MIN, INT32_MAX, value)) value = 0;
    // The clamp comes after the fallback, so with the range 1 to 9999 the text "abc" becomes 0 and
    // then 1, and "12000" becomes 9999.
    return std::clamp(value, low, high);
}

// Rounds the value down to a multiple of the tick and looks at what is left over. With tick 0.2,
// 10.3 gives 51 whole ticks, 10.2, and 0.1 remains, so it is off the grid. A value of 0 leaves
// nothing, so prices that were not given pass.
bool OffGrid(double value, double tick) {
    // Without a tick there is no grid to miss, and the division below would have no meaning.
    if (tick <= 0) return false;
    // The small addition guards the floor: 10.2 / 0.2 can come out just under 51 in binary, and
    // without it the value would drop to 50 ticks and look 0.2 off.
    return std::fabs(value - std::floor(value / tick + 0.0000001) * tick) > 0.0001;
}

// The path of the settings file of the logged-in investor. The dialog reads its defaults from it
// in SetNewOrder and writes them back in XPButton1Click, so both must get the path from here.
std::string UserConsignFile() {
    char account[16] = {};
    // GetInvestor is a function pointer that may be null; the account then stays empty and the
    // path is built from an empty name.
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, account, nullptr);
    // The last byte is forced to zero so that the text ends even if the call filled all 16 bytes.
    account[sizeof account - 1] = 0;
    return InvestorConsignFile(UserPath, account);
}

}  // namespace

// Splits the list at its commas and keeps the order. Empty and overlong words are dropped without
// using up one of the four places: "订立,,转让" gives two words. Duplicates are kept, and blanks
// around a word are not trimmed.
std::vector<std::string> OffsetVocabulary(const std::string& list) {
    std::vector<std::string> words;
    size_t at = 0;
    // The position may equal the size after a trailing comma; substr then gives an empty word,
    // which is dropped, and the loop ends because no comma is found.
    while (at <= list.size() && words.size() < 4) {
        const size_t comma = list.find(',', at);
        const std::string word = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The word table holds four words of eight bytes: longer words are not words of it.
        if (!word.empty() && word.size() <= 8) words.push_back(word);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return words;
}

// The order of the steps matters: the controls must exist before the lists, spins and events touch
// them, and ApplyOpeningSetting and ApplyOffsetWords then adjust the positions that BuildControls
// gave. The contract and values come later, through SetNewOrder or SetOrder, one of which has to
// run before the dialog is shown.
TSetConditionOrderDlg::TSetConditionOrderDlg(TComponent* owner, TradeArea& area) : TForm(owner), area_(area) {
    SetUpDialog(this, {"SetConditionOrderDlg", "条件单设置", 453, 478, "宋体"});
    FormStyle = fsStayOnTop;
    BuildControls();
    SetUpPickerAndLists();
    SetUpSpins();
    BindEvents();
    // The three buttons sit in Panel1, Panel2 and Panel4, so each is the starting choice of its
    // own group and they do not switch each other off.
    XPRadioButton1->Checked = true;
    XPRadioButton3->Checked = true;
    XPRadioButton6->Checked = true;
    const COLORREF grey = RGB(0x5C, 0x5C, 0x5C);
    for (TXPRadioButton* r : {XPRadioButton3, XPRadioButton4, XPRadioButton5}) r->Font->Color = TColor(grey);
    ApplyOpeningSetting();
    ApplyOffsetWords();
    DoCreate();
}

// The positions here are the advanced layout with both optional condition rows shown.
// XPButton3Click repeats many of them as numbers for its layouts, and ApplyOpeningSetting does so
// for the shorter one, so a control moved here has to be moved there as well.
void TSetConditionOrderDlg::BuildControls() {
    // An associated spin takes its width from its edit's right end: the counts' edits hold their spins' width too.
    // clang-format off
    BuildComponents(this, {
        {Label4, "Label4", 12, 14, -1, -1, "商品:"},
        {XPComboBox4, "XPComboBox4", 52, 10, 120, 20},
        {Label2, "Label2", 12, 14, 420, -1, "ru1109，价格 10000.0，数量 1000"},
        {Bevel3, "Bevel3", 8, 36, 437, 2},
        {Panel4, "Panel4", 8, 46, 437, 95},
        {Label13, "Label13", 4, 6, -1, -1, "条件:", "Panel4"},
        {XPRadioButton6, "XPRadioButton6", 40, 4, 16, 17, "", "Panel4"},
        {XPComboBox1, "XPComboBox1", 58, 2, 70, 20, nullptr, "Panel4"},
        {Label7, "Label7", 134, 6, -1, -1, "连续", "Panel4"},
        {XPEdit2, "XPEdit2", 162, 2, 42, 20, "2", "Panel4"},
        {XPUpDown2, "XPUpDown2", 188, 2, 16, 20, nullptr, "Panel4"},
        {Label8, "Label8", 208, 6, -1, -1, "笔", "Panel4"},
        {XPComboBox2, "XPComboBox2", 226, 2, 44, 20, nullptr, "Panel4"},
        {XPPriceEdit2, "XPPriceEdit2", 276, 2, 90, 20, "", "Panel4"},
        {XPUpDownP2, "XPUpDownP2", 366, 2, 16, 20, nullptr, "Panel4"},
        {XPRadioButton7, "XPRadioButton7", 40, 29, 120, 17, "交易所开盘时", "Panel4"},
        {XPRadioButton8, "XPRadioButton8", 40, 54, 80, 17, "时间到达", "Panel4"},
        {DateTimePicker1, "DateTimePicker1", 124, 51, 90, 20, nullptr, "Panel4"},
        {Label5, "Label5", 220, 55, -1, -1, "时（本机时间）", "Panel4"},
        {XPRadioButton9, "XPRadioButton9", 40, 79, 140, 17, "预埋，手动发出", "Panel4"},
        {Bevel1, "Bevel1", 8, 166, 437, 2},
        {Label3, "Label3", 12, 180, -1, -1, "买卖:"},
        {Panel1, "Panel1", 52, 179, 200, 20},
        {XPRadioButton1, "XPRadioButton1", 0, 0, 56, 17, "买入", "Panel1"},
        {XPRadioButton2, "XPRadioButton2", 60, 0, 56, 17, "卖出", "Panel1"},
        {Label1, "Label1", 12, 207, -1, -1, "订转"},
        {Panel2, "Panel2", 52, 206, 300, 20},
        {XPRadioButton3, "XPRadioButton3", 0, 0, 56, 17, "订立", "Panel2"},
        {XPRadioButton4, "XPRadioButton4", 60, 0, 56, 17, "转今", "Panel2"},
        {XPRadioButton5, "XPRadioButton5", 120, 0, 56, 17, "转让", "Panel2"},
        {XPRadioButton10, "XPRadioButton10", 180, 0, 80, 17, "转今优先", "Panel2"},
        {Panel3, "Panel3", 8, 238, 437, 86},
        {Label6, "Label6", 4, 6, -1, -1, "价格:", "Panel3"},
        {XPPriceEdit1, "XPPriceEdit1", 44, 2, 90, 20, "", "Panel3"},
        {XPUpDownP1, "XPUpDownP1", 134, 2, 16, 20, nullptr, "Panel3"},
        {Label14, "Label14", 164, 6, -1, -1, "数量:", "Panel3"},
        {XPEdit3, "XPEdit3", 204, 2, 66, 20, "1", "Panel3"},
        {XPUpDown3, "XPUpDown3", 254, 2, 16, 20, nullptr, "Panel3"},
        {Label9, "Label9", 290, 6, -1, -1, "有效:", "Panel3"},
        {XPComboBox3, "XPComboBox3", 330, 2, 70, 20, nullptr, "Panel3"},
        {XPCheckBox8, "XPCheckBox8", 4, 32, 48, 17, "如果", "Panel3"},
        {XPEdit14, "XPEdit14", 54, 30, 60, 20, "5", "Panel3"},
        {XPUpDown14, "XPUpDown14", 98, 30, 16, 20, nullptr, "Panel3"},
        {Label40, "Label40", 120, 34, -1, -1, "秒内未成交则撤单", "Panel3"},
        {XPCheckBox3, "XPCheckBox3", 232, 32, 100, 17, "并重新下单", "Panel3"},
        {Label10, "Label10", 4, 62, -1, -1, "止损:", "Panel3"},
        {XPPriceEdit3, "XPPriceEdit3", 44, 58, 80, 20, "", "Panel3"},
        {XPUpDownP3, "XPUpDownP3", 124, 58, 16, 20, nullptr, "Panel3"},
        {Label11, "Label11", 150, 62, -1, -1, "浮动:", "Panel3"},
        {XPPriceEdit4, "XPPriceEdit4", 190, 58, 80, 20, "", "Panel3"},
        {XPUpDownP4, "XPUpDownP4", 270, 58, 16, 20, nullptr, "Panel3"},
        {Label12, "Label12", 296, 62, -1, -1, "止盈:", "Panel3"},
        {XPPriceEdit5, "XPPriceEdit5", 336, 58, 80, 20, "", "Panel3"},
        {XPUpDownP5, "XPUpDownP5", 416, 58, 16, 20, nullptr, "Panel3"},
        ComponentRow{XPListBox1, "XPListBox1", 44, 22, 90, 64, nullptr, "Panel3"}.Hidden(),
        ComponentRow{PanelVolumePicker1, "PanelVolumePicker1", 204, 22, 150, 60, nullptr, "Panel3"}.Hidden(),
        {Bevel4, "Bevel4", 8, 350, 437, 2},
        {Label15, "Label15", 12, 365, -1, -1, "说明: "},
        {Label16, "Label16", 50, 365, 390, 28,
         "1. \"条件单\"需保持本软件登录状态，关闭、断开软件连接将导致\"条件单\"       设置失效"},
        ComponentRow{XPButton3, "XPButton3", 12, 405, 75, 24, "高级"}.Click([this](TObject* s) { XPButton3Click(s); }),
        ComponentRow{Label46, "Label46", 100, 411, -1, -1, "查看帮助"}.Click([this](TObject* s) { Label46Click(s); }),
        ComponentRow{XPButton1, "XPButton1", 286, 405, 75, 24, "确定"}.Click([this](TObject* s) { XPButton1Click(s); }),
        {XPButton2, "XPButton2", 367, 405, 75, 24, "取消"},
    });
    // clang-format on
    SetAnswerButtons(XPButton1, XPButton2);
    for (TPanel* p : {Panel1, Panel2, Panel3, Panel4}) p->BevelOuter = bvNone;
}

// The volume picker's buttons, the help link, and the condition, comparison, validity and price-word lists.
void TSetConditionOrderDlg::SetUpPickerAndLists() {
    PanelVolumePicker1->BevelOuter = bvRaised;
    for (int i = 0; i < 9; ++i) {
        // The form is the owner and frees the buttons; VolumeButtons only refers to them.
        TXPButton* b = new TXPButton(this);
        b->Parent = PanelVolumePicker1;
        // Five buttons to a row. The button with i = 6 lands in column 1 of row 1, at x = 2 + 29 =
        // 31 and y = 2 + 28 = 30.
        b->SetBounds(2 + (i % 5) * 29, 2 + (i / 5) * 28, 28, 26);
        b->Caption = std::to_string(kPickerVolumes[i]).c_str();
        // The volume travels in the Tag, from which XPButtonVolumePickerClick takes it; the
        // caption is for display only.
        b->Tag = kPickerVolumes[i];
        b->OnClick = [this](TObject* s) { XPButtonVolumePickerClick(s); };
        VolumeButtons[i] = b;
    }
    Label16->AutoSize = false;
    Label16->WordWrap = true;
    Label46->Font->Color = clBlue;
    Label46->Font->Style = TFontStyles() << fsUnderline;
    Label46->Cursor = crHandPoint;
    for (TXPComboBox* box : {XPComboBox1, XPComboBox2, XPComboBox3}) box->Style = csDropDownList;
    // The row number is stored as the order's priceSource, so the rows must keep this order.
    for (const char* w : {"最新价", "买一价", "卖一价"}) XPComboBox1->Items->Add(w);
    // The row number is stored as triggerKind: 0 for >= and 1 for <=. Other kinds of condition use
    // other values and never come from this list.
    for (const char* w : {">=", "<="}) XPComboBox2->Items->Add(w);
    // Row 1, 当日, makes XPButton1Click store the trade date as the expiry; row 0 leaves the expiry
    // at 0.
    for (const char* w : {"永久", "当日"}) XPComboBox3->Items->Add(w);
    XPComboBox1->ItemIndex = 0;
    XPComboBox2->ItemIndex = 0;
    XPComboBox3->ItemIndex = 0;
    XPComboBox4->DropDownCount = 36;
    // Filled from kPriceWords in order, so that a clicked row can be turned back into its word.
    for (const char* w : kPriceWords) XPListBox1->Items->Add(w);
    DateTimePicker1->Kind = dtkTime;
}

// The counts' spins over their edits; the price spins step the price through their changing event.
void TSetConditionOrderDlg::SetUpSpins() {
    // The limits are repeated in the CountOf calls of XPButton1Click and in the clamps of
    // SetNewOrder and SetOrder. A range widened only here would still be cut back when the order
    // is built.
    const struct {
        TXPUpDown* spin;
        TXPEdit* edit;
        int low, high, position;
    } counts[] = {{XPUpDown2, XPEdit2, 1, 6, 2}, {XPUpDown3, XPEdit3, 1, 9999, 1}, {XPUpDown14, XPEdit14, 1, 32767, 5}};
    for (const auto& c : counts) {
        c.spin->Min = c.low;
        c.spin->Max = c.high;
        c.spin->Position = c.position;
        c.spin->Thousands = false;
        c.spin->Associate = c.edit;
    }
    for (TXPUpDown* spin : {XPUpDownP1, XPUpDownP2, XPUpDownP3, XPUpDownP4, XPUpDownP5}) {
        // The spin carries no value of its own. From 0 in the range -1 to 1 an arrow proposes 1 or
        // -1; XPUpDownP3ChangingEx takes the sign as the direction and refuses the change, so the
        // position stays at 0 and both arrows keep working.
        spin->Min = -1;
        spin->Max = 1;
        spin->Position = 0;
        spin->Wrap = false;
        spin->OnChangingEx = [this](TObject* s, bool& allow, short v, TUpDownDirection d) {
            XPUpDownP3ChangingEx(s, allow, v, d);
        };
    }
}

// The radio button, check box and price handlers ignore their sender, which lets SetNewOrder and
// SetOrder call them with nullptr to bring the form in line with values set from code.
void TSetConditionOrderDlg::BindEvents() {
    for (TXPRadioButton* r : {XPRadioButton3, XPRadioButton4, XPRadioButton5, XPRadioButton10})
        r->OnClick = [this](TObject* s) { XPRadioButton3Click(s); };
    for (TXPRadioButton* r : {XPRadioButton6, XPRadioButton7, XPRadioButton8, XPRadioButton9})
        r->OnClick = [this](TObject* s) { XPRadioButton6Click(s); };
    XPCheckBox8->OnClick = [this](TObject* s) { XPCheckBox8Click(s); };
    XPComboBox4->OnChange = [this](TObject* s) { XPComboBox4Change(s); };
    // XPComboBox4Change takes this handler off for a moment and puts it back, so it must not be
    // assumed to be bound throughout.
    XPComboBox4->OnDropDown = [this](TObject* s) { XPComboBox4DropDown(s); };
    // XPComboBox4Change changes the contract without refreshing the summary, so leaving the box
    // does it.
    XPComboBox4->OnExit = [this](TObject*) { UpdateSummary(); };
    XPPriceEdit1->OnChange = [this](TObject* s) { XPPriceEdit1Change(s); };
    XPPriceEdit1->OnClick = [this](TObject* s) { XPPriceEdit1Click(s); };
    XPPriceEdit1->OnExit = [this](TObject* s) { XPPriceEdit1Exit(s); };
    XPListBox1->OnClick = [this](TObject* s) { XPListBox1Click(s); };
    XPEdit3->OnChange = [this](TObject* s) { XPEdit3Change(s); };
    XPEdit3->OnClick = [this](TObject* s) { XPEdit3Click(s); };
    XPEdit3->OnExit = [this](TObject* s) { XPEdit3Exit(s); };
    // Only the form and these two panels close the popups on a mouse move. The price list and the
    // volume picker are not bound, so the pointer can move within them.
    for (TControl* c : std::initializer_list<TControl*>{this, Panel3, Panel4})
        c->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { FormMouseMove(s, shift, x, y); };
}

// Without orders at the exchange's opening its choice goes and the rows below move up.
void TSetConditionOrderDlg::ApplyOpeningSetting() {
    // Every row below the missing one moves up by 25, for example the time choice from 54 to 29
    // and the panel's height from 95 to 70. XPButton3Click never sets the Top of the time row, so
    // its move has to happen here. A missing setting counts as 1 and keeps the choice.
    if (GetPrivateProfileIntA("Option", "AllowConOrdAtOpen", 1, "..\\cfg\\Trading.ini") == 0) {
        XPRadioButton7->Visible = false;
        XPRadioButton8->Top = 29;
        DateTimePicker1->Top = 26;
        Label5->Top = 30;
        XPRadioButton9->Top = 54;
        Panel4->Height = 70;
        Bevel1->Top = 141;
        Label3->Top = 155;
        Panel1->Top = 154;
        Label1->Top = 182;
        Panel2->Top = 181;
    }
}

// The offset choices the settings' word list names, with their captions, packed from the left.
void TSetConditionOrderDlg::ApplyOffsetWords() {
    // The profile call cuts a longer list to 49 bytes plus the end mark, so a word beyond that is
    // lost or shortened and then matches nothing.
    char list[50] = {};
    GetPrivateProfileStringA("UI", "OffsetFlagList", "订立,转让", list, sizeof list, "..\\cfg\\consign.ini");
    // All are hidden first, so a choice shows only if its word is in the list; unknown words are
    // passed over.
    for (TXPRadioButton* r : {XPRadioButton3, XPRadioButton4, XPRadioButton5, XPRadioButton10}) r->Visible = false;
    for (const std::string& word : OffsetVocabulary(list)) {
        if (word == "订立") {
            XPRadioButton3->Visible = true;
        } else if (word == "开仓") {
            // Only the captions change with the wording. XPButton1Click decides the offset by
            // which button is checked, so 开仓 and 订立 give the same flag.
            XPRadioButton3->Caption = "开仓";
            Label1->Caption = "开平";
            XPRadioButton3->Visible = true;
        } else if (word == "转今") {
            XPRadioButton4->Visible = true;
        } else if (word == "平今") {
            XPRadioButton4->Caption = "平今";
            XPRadioButton4->Visible = true;
        } else if (word == "转让" || word == "转昨") {
            // 转让, 转昨 and 平昨 share one button; if the list names more than one of them, the button
            // appears once, and the last of 转昨 and 平昨 gives its caption.
            if (word == "转昨") XPRadioButton5->Caption = "转昨";
            XPRadioButton5->Visible = true;
        } else if (word == "平昨") {
            XPRadioButton5->Caption = "平昨";
            XPRadioButton5->Visible = true;
        } else if (word == "转今优先") {
            XPRadioButton10->Visible = true;
        }
    }
    // Hidden buttons take no room. With the default list 订立,转让 the first stays at 0 and the second
    // moves from 120 to 60.
    int left = XPRadioButton3->Left;
    for (TXPRadioButton* r : {XPRadioButton3, XPRadioButton4, XPRadioButton5, XPRadioButton10}) {
        if (!r->Visible) continue;
        r->Left = left;
        left += 60;
    }
}

// Looks the contract up anew by its code on each call, so no pointer into the table is held
// between events. Null means that no code is set or that the table does not have it; callers must
// test for it.
const CContractInfo* TSetConditionOrderDlg::Contract() const {
    if (contractCode_.empty()) return nullptr;
    return FindTradeContract(area_.Stores().contracts, contractCode_.c_str());
}

int TSetConditionOrderDlg::Decimals() const {
    const CContractInfo* c = Contract();
    const NAMEITEM* item = c ? GetNameItem(STKPTR(c->stkptr)) : nullptr;
    // Two decimals are used when the contract or its name record cannot be found, so printing
    // prices always has a precision.
    return item ? item->decimals : 2;
}

// Fills the form for a new order. A direction above 0 selects 卖出, otherwise 买入; an offset of 0 or
// less selects 订立, 2 selects 转让 and any other value 转今. The layout is chosen before the price is
// entered, because the cancel fields further down depend on both.
void TSetConditionOrderDlg::SetNewOrder(const CContractInfo& contract, int direction, int offset,
                                        const std::string& price, int volume) {
    contractCode_ = contract.code;
    // Id 0 makes XPButton1Click add an order instead of replacing one.
    editedId_ = 0;
    XPComboBox4->Text = contract.code;
    (offset <= 0 ? XPRadioButton3 : offset == 2 ? XPRadioButton5 : XPRadioButton4)->Checked = true;
    // Called directly so that the stop and profit fields match the chosen offset whether or not
    // setting Checked raises a click.
    XPRadioButton3Click(nullptr);
    (direction > 0 ? XPRadioButton2 : XPRadioButton1)->Checked = true;
    UpdateSummary();
    XPRadioButton6->Checked = true;
    XPRadioButton6Click(nullptr);
    XPComboBox1->ItemIndex = 0;
    XPEdit2->Text = "2";
    XPUpDown2->Position = 2;
    XPComboBox2->ItemIndex = 0;
    XPPriceEdit2->Text = "";
    const std::string user = UserConsignFile();
    // The Tag is set to the opposite of the wanted layout because XPButton3Click flips it first. A
    // saved 1 (advanced) gives Tag 0 here, and the call below turns it into 1.
    XPButton3->Tag = GetPrivateProfileIntA("UI", "SetCO", 0, user.c_str()) == 0 ? 1 : 0;
    XPButton3Click(nullptr);
    XPEdit3->Text = std::to_string(volume).c_str();
    // The spin takes the volume only within its range, while the edit shows the number as it was
    // passed in.
    XPUpDown3->Position = std::clamp(volume, 1, 9999);
    XPPriceEdit1->Text = price.c_str();
    XPPriceEdit1Change(nullptr);
    // Read after XPPriceEdit1Change, which has just shown or hidden XPCheckBox8 by the price word.
    // Cancelling is therefore preset only in the advanced layout with 对手价 or 挂单价.
    const bool cancelShown = Panel3->Visible && XPCheckBox8->Visible;
    if (cancelShown) {
        // The value in the common file serves as the default for the user's own file, so a user's
        // last choice wins and the common setting applies until there is one.
        const int fallback = GetPrivateProfileIntA("Script", "COExpiredDefault", 0, "..\\cfg\\Consign.ini");
        XPComboBox3->ItemIndex = GetPrivateProfileIntA("Script", "COExpiredDefault", fallback, user.c_str()) ? 1 : 0;
    } else {
        // Without the cancel fields the order starts as 当日, whatever the saved choice says.
        XPComboBox3->ItemIndex = 1;
    }
    XPCheckBox8->Checked = cancelShown;
    XPCheckBox8Click(nullptr);
    XPCheckBox3->Checked = true;
    XPEdit14->Text = "5";
    XPUpDown14->Position = 5;
}

// The reverse of XPButton1Click: it turns a stored order back into control values, so a new kind
// or field has to be handled in both. Offset flags other than the three named ones select 转今.
void TSetConditionOrderDlg::SetOrder(const CContractInfo& contract, const ConditionOrder& o) {
    contractCode_ = contract.code;
    // Kept so that 确定 can find the order again and replace it.
    editedId_ = o.id;
    XPComboBox4->Text = contract.code;
    XPEdit3->Text = std::to_string(o.volume).c_str();
    XPUpDown3->Position = std::clamp(int(o.volume), 1, 9999);
    (o.offsetFlag == kOffsetOpen              ? XPRadioButton3
     : o.offsetFlag == kOffsetClose           ? XPRadioButton5
     : o.offsetFlag == kOffsetCloseTodayFirst ? XPRadioButton10
                                              : XPRadioButton4)
        ->Checked = true;
    XPRadioButton3Click(nullptr);
    (o.direction == kDirectionBuy ? XPRadioButton1 : XPRadioButton2)->Checked = true;
    UpdateSummary();
    const int n = Decimals();
    char text[64];
    // 确定 stores -1 for an order sent by hand, which is 0xFF as an unsigned byte, so the high bit
    // marks it. The test comes first because the other branches compare exact kinds and the last
    // one uses the value as a list row.
    if (uint8_t(o.triggerKind) & 0x80) {
        XPRadioButton9->Checked = true;
        XPComboBox2->ItemIndex = 0;
    } else if (o.triggerKind == 2) {
        XPRadioButton7->Checked = true;
        XPComboBox2->ItemIndex = 0;
    } else if (o.triggerKind == 3) {
        XPRadioButton8->Checked = true;
        const CTime32 t = ConditionTriggerTime(o);
        // The stored time of day is put on today's date, and 确定 reads the date from the picker
        // too, so confirming an older order moves it to today.
        DateTimePicker1->DateTime = TDateTime(Date().Val() + EncodeTime(t.hour, t.minute, t.second, 0).Val());
        XPComboBox2->ItemIndex = 0;
    } else {
        XPRadioButton6->Checked = true;
        // Kinds 0 and 1 are the rows >= and <= themselves.
        XPComboBox2->ItemIndex = o.triggerKind;
    }
    XPRadioButton6Click(nullptr);
    // A stored source above 2 is shown as the last row, as the list has only three.
    XPComboBox1->ItemIndex = std::min<int>(o.priceSource, 2);
    XPEdit2->Text = std::to_string(o.consecutive).c_str();
    XPUpDown2->Position = std::clamp(int(o.consecutive), 1, 6);
    // The small addition keeps a value that lies a hair below a rounding edge in binary from
    // printing one step too low.
    snprintf(text, sizeof text, "%.*f", n, o.trigger + 0.00001);
    XPPriceEdit2->Text = ConditionPriceTrigger(o) ? text : "";
    // The advanced layout is opened when the order uses something that only Panel3 shows, so that
    // no stop, profit, cancel time or expiry stays hidden from the user.
    const bool advanced = o.stopPrice > kSet || o.profitPrice > kSet || o.seconds > 0 || o.expiry != 0;
    XPButton3->Tag = advanced ? 0 : 1;
    XPButton3Click(nullptr);
    XPComboBox3->ItemIndex = o.expiry != 0 ? 1 : 0;
    std::string price;
    // The same pairs of kind and word as in XPButton1Click; 2 is a typed price. An unknown kind
    // leaves the price empty.
    switch (o.priceKind) {
        case 2:
            snprintf(text, sizeof text, "%.*f", n, o.orderPrice + 0.00001);
            price = text;
            break;
        case 1:
            price = "对手价";
            break;
        case 3:
            price = "挂单价";
            break;
        case 5:
            price = "涨停价";
            break;
        case 6:
            price = "跌停价";
            break;
        default:
            break;
    }
    XPPriceEdit1->Text = price.c_str();
    XPPriceEdit1Change(nullptr);
    // XPPriceEdit1Change has just set this visibility, so the cancel values are filled in only for
    // 对手价 and 挂单价.
    if (XPCheckBox8->Visible) {
        XPCheckBox8->Checked = o.seconds > 0;
        XPCheckBox8Click(nullptr);
        XPCheckBox3->Checked = o.reenter != 0;
        // An order without a cancel time still shows 5, the value a new order starts with, ready
        // for when the box is ticked.
        const int seconds = o.seconds < 1 ? 5 : o.seconds;
        XPEdit14->Text = std::to_string(seconds).c_str();
        XPUpDown14->Position = std::clamp(seconds, 1, 32767);
    }
    auto print = [&](TXPPriceEdit* edit, double value) {
        snprintf(text, sizeof text, "%.*f", n, value + 0.00001);
        edit->Text = text;
    };
    if (o.stopPrice > kSet) print(XPPriceEdit3, o.stopPrice);
    // The trailing distance is shown only together with a stop price, the same pairing that 确定
    // demands.
    if (o.trailStop > kSet && o.stopPrice > kSet) print(XPPriceEdit4, o.trailStop);
    if (o.profitPrice > kSet) print(XPPriceEdit5, o.profitPrice);
}

void TSetConditionOrderDlg::UpdateSummary() {
    const CContractInfo* c = Contract();
    if (!c) {
        Label2->Caption = "指定的商品不可交易";
        return;
    }
    char text[128];
    // Price and volume text are cut to 15 bytes so that long input cannot crowd the fixed buffer.
    // A volume that does not start with a number shows as 0 here, although 确定 would raise it to 1.
    snprintf(text, sizeof text, "%s，价格 %.15s，数量 %i", c->code, Str(XPPriceEdit1->Text).c_str(),
             atoi(Str(XPEdit3->Text).substr(0, 15).c_str()));
    Label2->Caption = text;
}

// Stop and profit prices belong to opening orders only. Hiding the fields does not clear them;
// XPButton1Click keeps leftover text out by reading them only for kOffsetOpen.
void TSetConditionOrderDlg::XPRadioButton3Click(TObject*) {
    const bool open = XPRadioButton3->Checked;
    for (TControl* c : std::initializer_list<TControl*>{Label10, Label11, Label12, XPPriceEdit3, XPPriceEdit4,
                                                        XPPriceEdit5, XPUpDownP3, XPUpDownP4, XPUpDownP5})
        c->Visible = open;
}

// The unused condition's fields are disabled, not cleared, so switching back finds the earlier
// values.
void TSetConditionOrderDlg::XPRadioButton6Click(TObject*) {
    const bool price = XPRadioButton6->Checked;
    for (TControl* c :
         std::initializer_list<TControl*>{XPComboBox1, XPEdit2, XPUpDown2, XPComboBox2, XPPriceEdit2, XPUpDownP2})
        c->Enabled = price;
    DateTimePicker1->Enabled = XPRadioButton8->Checked;
}

void TSetConditionOrderDlg::XPCheckBox8Click(TObject*) {
    const bool on = XPCheckBox8->Checked;
    for (TControl* c : std::initializer_list<TControl*>{XPEdit14, XPUpDown14, XPCheckBox3, Label40}) c->Enabled = on;
}

// Flips between the simple and advanced layouts, then places everything for the new state. The Tag
// is the state, 1 for advanced, and is also what 确定 saves. To force a layout, set the Tag to its
// opposite and call this.
void TSetConditionOrderDlg::XPButton3Click(TObject*) {
    XPButton3->Tag = XPButton3->Tag ? 0 : 1;
    ConfigureMgr* cfg = ConfigureMgr::Instance();
    const bool atOpen = cfg->GetInt(CFG_TRADING, "Option", "AllowConOrdAtOpen", 1) != 0;
    const bool atTime = cfg->GetInt(CFG_TRADING, "Option", "AllowConOrdTime", 1) != 0;
    // The number of optional condition rows that remain, 0 to 2; it picks the column in the tables
    // below, each row being worth 25 pixels.
    const int rows = int(atOpen) + int(atTime);
    // Neither opening nor time is allowed: only the price row and the manual row remain, so the
    // manual choice moves from 79 up to 29.
    if (rows == 0) {
        XPRadioButton8->Visible = false;
        DateTimePicker1->Visible = false;
        Label5->Visible = false;
        XPRadioButton9->Top = 29;
        Panel4->Height = 45;
        Bevel1->Top = 116;
        Label3->Top = 130;
        Panel1->Top = 129;
        Label1->Top = 157;
        Panel2->Top = 156;
    } else if (rows == 1) {
        // With one row left, a missing time row leaves the opening row in its usual place. If the
        // opening row is the missing one, ApplyOpeningSetting has already moved the time row up.
        if (!atTime) {
            XPRadioButton8->Visible = false;
            DateTimePicker1->Visible = false;
            Label5->Visible = false;
        }
        XPRadioButton9->Top = 54;
        Panel4->Height = 70;
        Bevel1->Top = 141;
        Label3->Top = 155;
        Panel1->Top = 154;
        Label1->Top = 182;
        Panel2->Top = 181;
    } else {
        XPRadioButton9->Top = 79;
        Panel4->Height = 95;
        Bevel1->Top = 166;
        Label3->Top = 180;
        Panel1->Top = 179;
        Label1->Top = 207;
        Panel2->Top = 206;
    }
    const bool advanced = XPButton3->Tag != 0;
    XPButton3->Caption = advanced ? "简化" : "高级";
    // The advanced layout shows the contract picker where the simple one shows a line of text with
    // contract, price and volume.
    Label4->Visible = advanced;
    XPComboBox4->Visible = advanced;
    Panel3->Visible = advanced;
    Label2->Visible = !advanced;
    Bevel3->Visible = !advanced;
    if (!advanced) UpdateSummary();
    static const int kButtons[2][3] = {{242, 267, 292}, {355, 380, 405}};
    static const int kHelp[2][3] = {{247, 272, 297}, {361, 386, 411}};
    static const int kPanel3[3] = {188, 213, 238};
    static const int kHeight[2][3] = {{309, 334, 359}, {423, 448, 473}};
    // The first index is the layout, false for simple and true for advanced. Advanced with both
    // rows gives 405, which puts Label15 at 365 and Bevel4 at 350 below, the places that
    // BuildControls uses.
    const int top = kButtons[advanced][rows];
    for (TXPButton* b : {XPButton1, XPButton2, XPButton3}) b->Top = top;
    Label46->Top = kHelp[advanced][rows];
    if (advanced) Panel3->Top = kPanel3[rows];
    Height = kHeight[advanced][rows];
    Label15->Top = top - 40;
    Label16->Top = top - 40;
    Bevel4->Top = top - 55;
}

// First stage of the picker: the list holds product groups, and pickerTag_ 1 tells
// XPComboBox4Change that the next choice is a group and not a contract.
void TSetConditionOrderDlg::XPComboBox4DropDown(TObject*) {
    XPComboBox4->Items->Clear();
    const EArray<ContractNameList>& groups = area_.Stores().productGroups;
    for (int i = 0; i < groups.GetCount(); ++i) XPComboBox4->Items->Add(groups.GetItems()[i].group);
    pickerTag_ = 1;
}

// One handler for two stages. With pickerTag_ 1 the chosen group is replaced by its contracts and
// the list opens again; otherwise the text is taken as a contract code or shortcut and sets
// contractCode_, on which Contract() and all the checks rest.
void TSetConditionOrderDlg::XPComboBox4Change(TObject*) {
    if (pickerTag_ == 1) {
        const int group = XPComboBox4->ItemIndex;
        const EArray<ContractNameList>& groups = area_.Stores().productGroups;
        // A change with no valid group selected ends the group stage, so the next change is read
        // as a contract.
        if (group < 0 || group >= groups.GetCount()) {
            pickerTag_ = 0;
            return;
        }
        const ContractNameList g = groups.GetItems()[group];
        const EArray<CContractInfo>& table = area_.Stores().contracts;
        XPComboBox4->Items->Clear();
        // first and last are both included, and the loop is held to the table's bounds so that a
        // stale or negative range reads nothing outside it.
        for (int i = std::max(g.first, 0); i <= g.last && i < table.GetCount(); ++i)
            XPComboBox4->Items->Add(table.GetItems()[i].code);
        pickerTag_ = 2;
        // The handler is taken off while the list is opened from code. Otherwise
        // XPComboBox4DropDown would run, put the groups back and set pickerTag_ to 1, and the user
        // would never reach the contracts.
        auto dropDown = std::move(XPComboBox4->OnDropDown);
        XPComboBox4->OnDropDown = nullptr;
        if (XPComboBox4->HandleAllocated()) SendMessageA(XPComboBox4->Handle, CB_SHOWDROPDOWN, TRUE, 0);
        XPComboBox4->OnDropDown = std::move(dropDown);
        return;
    }
    pickerTag_ = 0;
    std::string text = Str(XPComboBox4->Text).substr(0, 31);
    if (ApplyContractShortcut(text, area_.Stores().contractShortcuts, true)) {
        XPComboBox4->Text = text.c_str();
        // Replacing the text can leave the caret at the front, so an End key is sent to let typing
        // go on behind it, but only while the focus is inside the box.
        if (XPComboBox4->HandleAllocated() && IsChild(XPComboBox4->Handle, GetFocus()))
            SendMessageA(XPComboBox4->Handle, WM_KEYDOWN, VK_END, 0);
    }
    const CContractInfo* c = FindTradeContract(area_.Stores().contracts, text.c_str());
    // An unknown code empties contractCode_ instead of keeping the previous one, so the summary
    // and 确定 cannot go on with a contract the box no longer names.
    contractCode_ = c ? c->code : "";
}

void TSetConditionOrderDlg::XPPriceEdit1Click(TObject*) {
    XPListBox1->Left = XPPriceEdit1->Left;
    XPListBox1->Visible = true;
    XPListBox1->BringToFront();
}

void TSetConditionOrderDlg::XPListBox1Click(TObject*) {
    const int item = XPListBox1->ItemIndex;
    if (item >= 0 && item < 4) XPPriceEdit1->Text = kPriceWords[item];
    XPListBox1->Visible = false;
}

// Decides by exact word whether the cancel fields show. They make sense only for 对手价 and 挂单价, the
// kinds 1 and 3 for which 确定 reads them.
void TSetConditionOrderDlg::XPPriceEdit1Change(TObject*) {
    XPListBox1->Visible = false;
    const std::string text = Str(XPPriceEdit1->Text);
    const bool waits = text == "对手价" || text == "挂单价";
    for (TControl* c : std::initializer_list<TControl*>{XPCheckBox8, XPCheckBox3, XPEdit14, XPUpDown14, Label40})
        c->Visible = waits;
    UpdateSummary();
}

void TSetConditionOrderDlg::XPPriceEdit1Exit(TObject*) {
    // Clicking a row moves the focus from the edit to the list; hiding the list at that moment
    // would take it away before its click arrives.
    if (!(XPListBox1->HandleAllocated() && GetFocus() == XPListBox1->Handle)) XPListBox1->Visible = false;
    const std::string text = Str(XPPriceEdit1->Text);
    // A usable price or one of the four words stays. Anything else, such as "0", "abc" or an empty
    // field, is replaced by the default word.
    if (PriceOf(text) > kSet || IsPriceWord(text)) return;
    XPPriceEdit1->Text = TradingOptions.DefaultPrice != 0 ? "挂单价" : "对手价";
}

void TSetConditionOrderDlg::XPEdit3Click(TObject*) {
    PanelVolumePicker1->Left = XPEdit3->Left;
    PanelVolumePicker1->Visible = true;
    PanelVolumePicker1->BringToFront();
}

void TSetConditionOrderDlg::XPButtonVolumePickerClick(TObject* Sender) {
    if (auto* b = dynamic_cast<TXPButton*>(Sender)) XPEdit3->Text = std::to_string(b->Tag).c_str();
    PanelVolumePicker1->Visible = false;
}

void TSetConditionOrderDlg::XPEdit3Change(TObject*) {
    PanelVolumePicker1->Visible = false;
    UpdateSummary();
}

void TSetConditionOrderDlg::XPEdit3Exit(TObject*) {
    const HWND focus = GetFocus();
    // The focus goes to one of the picker's buttons and not to the panel itself, hence IsChild;
    // without the test the picker would vanish before the button's click.
    if (!(PanelVolumePicker1->HandleAllocated() && focus && IsChild(PanelVolumePicker1->Handle, focus)))
        PanelVolumePicker1->Visible = false;
}

void TSetConditionOrderDlg::FormMouseMove(TObject*, TShiftState, int, int) {
    XPListBox1->Visible = false;
    PanelVolumePicker1->Visible = false;
}

// Moves the price of the spin's edit by one tick; the arrows and the wheel both end up here. It
// parses the text, takes a starting point from the quote if there is no price, steps, snaps to the
// tick grid and writes the text back.
void TSetConditionOrderDlg::StepPrice(TXPUpDown* spin, bool up) {
    TXPPriceEdit* edit = spin == XPUpDownP1   ? XPPriceEdit1
                         : spin == XPUpDownP2 ? XPPriceEdit2
                         : spin == XPUpDownP3 ? XPPriceEdit3
                         : spin == XPUpDownP4 ? XPPriceEdit4
                                              : XPPriceEdit5;
    const CContractInfo* c = Contract();
    const double tick = c ? c->priceTick : 0;
    // Without a tick there is no step to take.
    if (tick <= 0) return;
    double v = PriceOf(Str(edit->Text));
    // Price words also land here, since they read as 0. XPPriceEdit4 is left out because it holds
    // a distance and not a price, so it counts up from 0.
    if (v <= kSet && edit != XPPriceEdit4) {
        ScriptQuote q;
        ReadScriptQuote(c->stkptr, q);
        // The start is set one tick short so that the step below lands on the quote itself: with
        // ask 100 and tick 1, the first step up starts at 99 and shows 100. A missing side falls
        // back to the other, and with neither the start is 0.
        if (up)
            v = q.ask != 0 ? q.ask - tick : q.bid != 0 ? q.bid - tick : 0;
        else
            v = q.bid != 0 ? q.bid + tick : q.ask != 0 ? q.ask + tick : 0;
    }
    // Flooring to whole ticks brings an off-grid price onto the grid: 102 with tick 5 goes up to
    // 107, which is 21.4 ticks, and becomes 105. The small addition stops a quotient just under a
    // whole number from losing a tick.
    v = std::floor(((up ? v + tick : v - tick) / tick) + 0.000001) * tick;
    // The lowest result is 0. Except in XPPriceEdit4, 0 counts as no price, so the next step
    // starts from the quote again.
    if (v < 0) v = 0;
    char text[64];
    snprintf(text, sizeof text, "%.*f", Decimals(), v + 0.00001);
    edit->Text = text;
    // With the focus in the edit, the wheel can carry on from here, because WndProc serves only
    // the focused price edit.
    if (edit->HandleAllocated() && edit->Visible) edit->SetFocus();
}

void TSetConditionOrderDlg::XPUpDownP3ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection) {
    // Refused every time so that the spin stays at 0; the price edit holds the real value.
    AllowChange = false;
    if (auto* spin = dynamic_cast<TXPUpDown*>(Sender)) StepPrice(spin, NewValue > 0);
}

// Turns the wheel into price steps when one of the five price edits has the focus; all other
// messages, and the wheel elsewhere, go on to the form.
void TSetConditionOrderDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_MOUSEWHEEL) {
        const HWND focus = GetFocus();
        const struct {
            TXPPriceEdit* edit;
            TXPUpDown* spin;
        } pairs[] = {{XPPriceEdit3, XPUpDownP3},
                     {XPPriceEdit4, XPUpDownP4},
                     {XPPriceEdit5, XPUpDownP5},
                     {XPPriceEdit1, XPUpDownP1},
                     {XPPriceEdit2, XPUpDownP2}};
        for (const auto& p : pairs) {
            // HandleAllocated is asked first because reading Handle in VCL creates the window if
            // there is none yet.
            if (!p.edit->HandleAllocated() || p.edit->Handle != focus) continue;
            // The wheel delta is signed and sits in the high word, so it needs the cast to short.
            // Only its sign is used: one message makes one step, however large the delta.
            StepPrice(p.spin, short(HIWORD(message.WParam)) > 0);
            message.Result = 0;
            return;
        }
    }
    TForm::WndProc(message);
}

void TSetConditionOrderDlg::Label46Click(TObject*) {
    if (!OpenAddress(HelpAddress())) MessageBoxA(Handle, "无法启动浏览器。  ", "错误", kBoxFlags | MB_ICONERROR);
}

// Shows the reason and moves the focus to the field to correct. A control hidden in the current
// layout, such as XPComboBox4 in the simple one, is skipped.
bool TSetConditionOrderDlg::Refuse(const char* text, TWinControl* focus) {
    MessageBoxA(Handle, text, "提示", kBoxFlags | MB_ICONWARNING);
    if (focus && focus->HandleAllocated() && focus->Visible) focus->SetFocus();
    return false;
}

// Builds a complete order from the controls, runs the checks, asks about prices off the tick grid,
// and only then touches the stored orders. Every early return before that leaves them unchanged
// and the dialog open.
void TSetConditionOrderDlg::XPButton1Click(TObject*) {
    // Cleared first, so that each early return keeps the dialog open; only the last line sets
    // mrOk.
    ModalResult = mrNone;
    const CContractInfo* c = Contract();
    if (!c) {
        Refuse("指定的商品不可交易。  ", XPComboBox4);
        return;
    }
    ConditionOrder o;
    // Fields that do not apply to the chosen kind are left alone below and rely on being 0 here:
    // no stop, no cancel time, no expiry. An edited order is built afresh as well, so nothing from
    // its old record survives unless a control carries it.
    memset(&o, 0, sizeof o);
    snprintf(o.code, sizeof o.code, "%s", c->code);
    o.stkptr = c->stkptr;
    o.direction = XPRadioButton1->Checked ? kDirectionBuy : kDirectionSell;
    o.offsetFlag = XPRadioButton3->Checked    ? kOffsetOpen
                   : XPRadioButton5->Checked  ? kOffsetClose
                   : XPRadioButton10->Checked ? kOffsetCloseTodayFirst
                                              : kOffsetCloseToday;
    o.hedgeFlag = TradingOptions.HedgeFlag;
    o.volume = CountOf(Str(XPEdit3->Text), 1, 9999);
    // The spin shows the count that was really taken, for example 1 after an entry of 0.
    XPUpDown3->Position = o.volume;
    const bool priceTrigger = XPRadioButton6->Checked;
    if (priceTrigger) {
        o.priceSource = uint8_t(std::clamp(int(XPComboBox1->ItemIndex), 0, 2));
        o.consecutive = uint8_t(CountOf(Str(XPEdit2->Text), 1, 6));
        XPUpDown2->Position = o.consecutive;
        // The clamp turns a list without a selection, -1, into row 0, so a price condition can
        // never take the -1 that marks a manual order.
        o.triggerKind = int8_t(std::clamp(int(XPComboBox2->ItemIndex), 0, 1));
        o.trigger = PriceOf(Str(XPPriceEdit2->Text));
    } else if (XPRadioButton8->Checked) {
        o.triggerKind = 3;
        WORD year, month, day, hour, minute, second, msec;
        const TDateTime when = DateTimePicker1->DateTime;
        DecodeDate(when, year, month, day);
        DecodeTime(when, hour, minute, second, msec);
        SYSTEMTIME st{year, month, 0, day, hour, minute, second, 0};
        SetConditionTriggerTime(o, CTime32(st));
    } else if (XPRadioButton7->Checked) {
        o.triggerKind = 2;
    } else {
        // The negative value sets the high bit that SetOrder tests for the manual choice.
        o.triggerKind = -1;
    }
    o.adjustTicks = 0;
    const std::string price = Str(XPPriceEdit1->Text).substr(0, 15);
    // Whatever is not one of the four words is taken as a typed price, kind 2.
    o.priceKind = price == "对手价" ? 1 : price == "挂单价" ? 3 : price == "涨停价" ? 5 : price == "跌停价" ? 6 : 2;
    if (o.priceKind == 2) o.orderPrice = PriceOf(price);
    // The kind is tested as well as the box, because a box hidden by XPPriceEdit1Change can still
    // be ticked.
    if ((o.priceKind == 1 || o.priceKind == 3) && XPCheckBox8->Checked) {
        o.seconds = CountOf(Str(XPEdit14->Text), 1, 32767);
        XPUpDown14->Position = o.seconds;
        o.reenter = XPCheckBox3->Checked ? 1 : 0;
    }
    if (o.offsetFlag == kOffsetOpen) {
        o.stopPrice = PriceOf(Str(XPPriceEdit3->Text));
        o.profitPrice = PriceOf(Str(XPPriceEdit5->Text));
        o.trailStop = PriceOf(Str(XPPriceEdit4->Text));
    }
    if (XPComboBox3->ItemIndex == 1) {
        char day[16] = {};
        if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
        day[sizeof day - 1] = 0;
        // The trade date's digits become a number, so any value other than 0 means the order is
        // limited to that day; SetOrder shows it as 当日.
        o.expiry = atoi(day);
    }
    const std::string user = UserConsignFile();
    // Saved before the checks, so the validity choice is remembered even if the order is refused
    // below.
    WritePrivateProfileStringA("Script", "COExpiredDefault", std::to_string(XPComboBox3->ItemIndex).c_str(),
                               user.c_str());

    const bool buy = o.direction == kDirectionBuy;
    // Prices that were not given take no part in the comparisons below.
    const bool stop = o.stopPrice > kSet, profit = o.profitPrice > kSet;
    // The trigger is tested first because the next two checks compare with it. The cast to void
    // lets one statement both refuse and leave.
    if (priceTrigger && o.trigger <= kSet) return (void)Refuse("请指定条件价格。  ", XPPriceEdit2);
    // For a buy the stop must lie below the trigger and the profit above it; for a sale it is the
    // other way round. Equality is refused: a buy triggered at 100 accepts a stop of 99 but not
    // 100.
    if (priceTrigger && stop && (buy ? o.stopPrice >= o.trigger : o.stopPrice <= o.trigger))
        return (void)Refuse(buy ? "止损价应小于触发价格。  " : "止损价应大于触发价格。  ", XPPriceEdit3);
    if (priceTrigger && profit && (buy ? o.profitPrice <= o.trigger : o.profitPrice >= o.trigger))
        return (void)Refuse(buy ? "止盈价应大于触发价格。  " : "止盈价应小于触发价格。  ", XPPriceEdit5);
    // The same rule against the order price, possible only when a price was typed; the price words
    // have no number yet.
    if (o.priceKind == 2 && stop && (buy ? o.stopPrice >= o.orderPrice : o.stopPrice <= o.orderPrice))
        return (void)Refuse(buy ? "止损价应小于下单价格。  " : "止损价应大于下单价格。  ", XPPriceEdit3);
    if (o.priceKind == 2 && profit && (buy ? o.profitPrice <= o.orderPrice : o.profitPrice >= o.orderPrice))
        return (void)Refuse(buy ? "止盈价应大于下单价格。  " : "止盈价应小于下单价格。  ", XPPriceEdit5);
    // Still needed after the checks above, because with a time condition and a price word nothing
    // else has compared the two.
    if (stop && profit && (buy ? o.stopPrice >= o.profitPrice : o.stopPrice <= o.profitPrice))
        return (void)Refuse(buy ? "止损价应小于止盈价。  " : "止损价应大于止盈价。  ", XPPriceEdit3);
    if (o.trailStop > kSet && !stop)
        return (void)Refuse("浮动止损必须与止损同时指定，单独使用时浮动止损无效。  ", XPPriceEdit4);

    const struct {
        double value;
        const char* what;
        const char* setting;
        TXPPriceEdit* edit;
    } grid[] = {{o.stopPrice, "止损价", "止损", XPPriceEdit3},
                {o.trailStop, "浮动止损", "止损", XPPriceEdit4},
                {o.profitPrice, "止盈价", "止盈", XPPriceEdit5}};
    // Being off the grid is a warning and not a refusal: OK goes on to the next price, so up to
    // three questions can follow each other, and Cancel returns to the field.
    for (const auto& g : grid) {
        if (!OffGrid(g.value, c->priceTick)) continue;
        char text[400];
        snprintf(text, sizeof text,
                 "%s不是 %.*f 的倍数。如启用了“%s时以%s价下单”功能，下单可能失败。  \r\n如需修改%s，请点击“取消”。  ",
                 g.what, Decimals(), c->priceTick, g.setting, g.setting, g.what);
        if (MessageBoxA(Handle, text, "提示", MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST) != IDOK) {
            if (g.edit->HandleAllocated() && g.edit->Visible) g.edit->SetFocus();
            return;
        }
    }

    GetLocalTime(&o.created);
    AutoOrders& scripts = area_.Scripts();
    // Looked up by id at this moment, since positions may have changed while the dialog was open.
    // If the edited order has gone, -1 leads to the branch that adds a new one.
    const int edited = editedId_ ? scripts.FindConditionOrder(editedId_) : -1;
    if (edited >= 0) {
        o.id = editedId_;
        scripts.Conditions().SetAt(edited, o);
        area_.WriteTradeLog(3010, "1|");
    } else {
        // A negative result means that nothing was added; the dialog stays open with its values.
        if (scripts.AddConditionOrder(o) < 0) {
            MessageBoxA(Handle, "内存不足，无法添加条件单。", "提示", kBoxFlags | MB_ICONERROR);
            return;
        }
        area_.WriteTradeLog(3010, "0|");
    }
    // The layout is remembered only after success and is read back by SetNewOrder.
    WritePrivateProfileStringA("UI", "SetCO", std::to_string(XPButton3->Tag).c_str(), user.c_str());
    ModalResult = mrOk;
}

bool NewConditionOrderDialog(TradeArea& area, TComponent* owner, const CContractInfo& contract, int direction,
                             int offset, const std::string& price, int volume) {
    TSetConditionOrderDlg dialog(owner, area);
    dialog.SetNewOrder(contract, direction, offset, price, volume);
    DialogHold hold;
    return dialog.ShowModal() == mrOk;
}

bool ChangeConditionOrderDialog(TradeArea& area, TComponent* owner, uint32_t id) {
    AutoOrders& scripts = area.Scripts();
    int index = scripts.FindConditionOrder(id);
    if (index < 0) return false;
    // A copy made before the pause flag is set; its state is what gets restored at the end.
    const ConditionOrder order = scripts.Conditions().GetItems()[index];
    const STKPTR key(order.stkptr);
    const CContractInfo* contract = nullptr;
    const EArray<CContractInfo>& contracts = area.Stores().contracts;
    for (int i = 0; i < contracts.GetCount() && !contract; ++i) {
        const STKPTR c(contracts.GetItems()[i].stkptr);
        // The contract is matched by market and index, the two parts of the key, and not by the
        // code text.
        if (c.market == key.market && c.index == key.index) contract = &contracts.GetItems()[i];
    }
    // This return comes before the order is paused, so there is nothing to undo.
    if (!contract) return false;
    // The dialog gets a copy, so it does not depend on the table's memory while it is open.
    const CContractInfo copy = *contract;
    // Paused while it is edited, so no quote fires it meanwhile; the flags go back to this same order after.
    scripts.Conditions().GetItems()[index].state |= kConditionPaused;
    bool ok = false;
    {
        TSetConditionOrderDlg dialog(owner, area);
        dialog.SetOrder(copy, order);
        DialogHold hold;
        ok = dialog.ShowModal() == mrOk;
    }
    // The position is looked up again because the list may have changed while the dialog ran. This
    // also covers a confirmed edit, whose new record was built with a state of 0; if the order has
    // gone, nothing is written.
    index = scripts.FindConditionOrder(id);
    if (index >= 0) scripts.Conditions().GetItems()[index].state = order.state;
    return ok;
}
