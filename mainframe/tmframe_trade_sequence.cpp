// The login sequence's steps in the frame's controls: what the login events ask of the statement page, the login
// page and the title, and 确认 of the automatic orders' page, which enters the trading pages.
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_memo.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_rich_edit.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/real_clnt.h"
#include "trading/trade_area.h"
#include "trading/auto_confirm.h"
#include "trading/trade_events.h"
#include "trading/trade_settle.h"
#include "trading/tongji_dlg.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/panel.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/listview.h"
#include "win32/profile.h"
#include "win32/richedit.h"
#include "win32/winuser.h"

namespace {

// The bank page's controls as the session holds them; where transfers run on the funds in/out platform its notice,
// amounts and records are that page's.
void ShowBankControls(TMFrame& f, const TradeSession& s) {
    const bool platform = GetPrivateProfileIntA("InOut", "InOutPlatform", 0, "..\\cfg\\usersetting.ini") == 2;
    f.XPComboBoxBank->Items->Clear();
    for (const std::string& item : s.BankBox) f.XPComboBoxBank->Items->Add(item.c_str());
    f.XPComboBoxBank->ItemIndex = s.BankIndex < int(s.BankBox.size()) ? s.BankIndex : -1;
    TLabel* notice = platform ? f.Label30 : f.LabelBankNotice;
    notice->Caption = s.BankNotice.c_str();
    notice->Font->Color = TColor(s.BankNoticeColour);
    (platform ? f.Panel20 : f.PanelBank2)->Caption = s.Withdrawable.c_str();
    (platform ? f.Panel23 : f.PanelBank3)->Caption = s.BankBalance.c_str();
    if (AnsiString(f.XPMemoBank->Text) != s.BankMemo.c_str()) f.XPMemoBank->Text = s.BankMemo.c_str();
    TListItems* rows = f.XPListViewInOut->Items;
    rows->BeginUpdate();
    rows->Clear();
    for (const TransferRow& row : s.InOutRows) {
        TListItem* item = rows->Add();
        item->Caption = row.columns.empty() ? "" : row.columns[0].c_str();
        for (size_t c = 1; c < row.columns.size(); ++c) item->SubItems->Add(row.columns[c].c_str());
        item->Data = reinterpret_cast<void*>(intptr_t(row.data));
    }
    rows->EndUpdate();
    if (rows->Count > 0) rows->Item[0]->MakeVisible(false);
}

}  // namespace

void TMFrame::BindTradeLoginSequence() {
    TradeCalls& calls = Trade->Events().Calls();
    calls.InitTradePanel = [this](int stage) { InitTradePanel(stage); };
    calls.SetAppTitle = [](const char* name) {
        const std::string title =
            ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "AppTitle", "Title", "衡舟") + " " + name;
        Application->Title = title.c_str();
    };
    calls.QuoteClientConnected = [] { return GetRealClient() != nullptr; };
    calls.SelectServer = [this](unsigned index) {
        if (index < unsigned(XPListBox1->Items->Count)) XPListBox1->ItemIndex = int(index);
    };
    // Checking the radio runs its click, which switches the list as the trader's own choice would.
    calls.ChooseProductView = [this] { XPRadioButton1->Checked = true; };
    calls.SetupQuickOrderPanel = [this] {
        SetupQuickOrderPanel();
        if (XPComboBoxF9->Items->Count > 0) XPComboBoxF9->ItemIndex = 0;
        if (XPComboBoxF10->Items->Count > 0) XPComboBoxF10->ItemIndex = 0;
    };
    calls.ShowStatement = [this](const std::string& text) {
        XPRichEdit1->Clear();
        XPRichEdit1->Text = text.c_str();
    };
    calls.FocusStatement = [this] {
        const TradeSession& s = Trade->Events().Session();
        Label14->Caption = s.InvestorName.c_str();
        Label28->Caption = s.InvestorId.c_str();
        XPRichEdit1->Tag = s.StatementDigits;
        if (XPRichEdit1->CanFocus()) XPRichEdit1->SetFocus();
    };
    calls.XPButton50Click = [this] { XPButton50Click(XPButton50); };
    calls.CloseByCloseButton = [this] { OnTradeCloseClick(XPButtonCmdClose); };
    calls.FillLoginPage = [this](const char* investor, const char* password) {
        XPComboBox1->Text = investor;
        XPEdit5->Text = password;
        if (!N37->Checked) N37Click(N37);
    };
    calls.PressLogin = [this] { XPButton5Click(XPButton5); };
    calls.XPButton19Click = [this] { XPButton19Click(XPButton19); };
    calls.SetStatementButtons = [this](const char* confirm, const char* leave) {
        XPButton19->Caption = confirm;
        if (leave) XPButton18->Caption = leave;
    };
    calls.PlainStatement = [this] {
        XPRichEdit1->WordWrap = false;
        XPRichEdit1->Paragraph->Alignment = taLeftJustify;
    };
    calls.StatementFontSize = [this](int size) { XPRichEdit1->Font->Size = size; };
    calls.NoticeStatement = [this] {
        XPRichEdit1->WordWrap = true;
        XPRichEdit1->Paragraph->Alignment = taCenter;
        if (XPRichEdit1->HandleAllocated()) {
            HWND edit = XPRichEdit1->GetHandle();
            SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
            SendMessageA(edit, EM_SETEVENTMASK, 0, SendMessageA(edit, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
        }
    };
    calls.ClearContractBoxes = [this] {
        for (TComboBox* box : {static_cast<TComboBox*>(ComboBox1), static_cast<TComboBox*>(ComboBox1001),
                               static_cast<TComboBox*>(XPComboBoxF1), static_cast<TComboBox*>(XPComboBox8)})
            box->Items->Clear();
    };
    calls.FillContractBoxes = [this](const std::vector<std::string>& codes) {
        for (TComboBox* box : {static_cast<TComboBox*>(XPComboBoxF1), static_cast<TComboBox*>(XPComboBox8)}) {
            box->Items->BeginUpdate();
            box->Items->Clear();
            for (const std::string& code : codes) box->Items->Add(code.c_str());
            box->Items->EndUpdate();
        }
    };
    calls.StatisticsDialog = [] { return TongJiDlg && TongJiDlg->HandleAllocated() ? TongJiDlg->GetHandle() : HWND(); };
    calls.StatementToStatistics = [](const char* answer) {
        if (TongJiDlg) TongJiDlg->OnStatementReceived(answer);
    };
    calls.ShowBankPage = [this] { ShowBankControls(*this, Trade->Events().Session()); };
    calls.ScrollBankMemoToEnd = [this] {
        if (XPMemoBank->HandleAllocated()) SendMessageA(XPMemoBank->GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
    };
    calls.ClearTransferAmount = [this](TransferAmountEdit edit) {
        if (edit == TransferAmountEdit::Bank)
            XPPriceEditBank2->Text = "";
        else if (edit == TransferAmountEdit::InOutIn)
            XPEdit7->Text = "";
        else
            XPPriceEdit1->Text = "";
    };
    calls.ShowFundsTabs = [this](bool shown) { XPTabControl6->Visible = shown; };
    calls.OpenTradePage = [this](int index) { OpenTradePage(nullptr, index); };
    calls.QueryPageTab = [this] { return int(XPTabControl2->TabIndex); };
    if (!calls.RestoreTradeAreaFocus) calls.RestoreTradeAreaFocus = [this] { RestoreTradeAreaFocus(); };
    BindAutoOrders();
}

void TMFrame::XPButton19Click(TObject*) {
    SettlementPageStep(*Trade);
}

void TMFrame::XPButton50Click(TObject*) {
    TradeSession& s = Trade->Events().Session();
    s.AutoRelogin = false;
    SetTradePage(TradingPage::Trade);
    if (TradingOptions.FloatUI) {
        TradingOptions.FloatUI = false;
        OnTradeFloatClick(nullptr);
        if (TradingOptions.QuickDeal) PanelQuickDeal->Visible = true;
    }
    Trade->Confirm().Arm();
    Panel7Resize(nullptr);
    RestoreTradeAreaFocus();
    if (HandleAllocated()) PostMessageA(GetHandle(), WM_LINK_EVENT, 0, 0);
}
