// The trading events' side of the frame: what the login, statement, list and bank events ask of the frame's
// controls, and 确认 of the automatic orders' page, which enters the trading pages.
#include <memory>
#include <string>
#include <vector>

#include "controls/owner_draw_panel.h"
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
#include "trading/trade_events_view.h"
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
    // The setting is read again on each call. Only the value 2 selects the platform controls; a
    // missing key reads as 0 and keeps the bank page's own.
    const bool platform = GetPrivateProfileIntA("InOut", "InOutPlatform", 0, "..\\cfg\\usersetting.ini") == 2;
    f.XPComboBoxBank->Items->Clear();
    for (const std::string& item : s.BankBox) f.XPComboBoxBank->Items->Add(item.c_str());
    // An index past the end selects nothing: with three banks, BankIndex 2 picks the last one and
    // 3 becomes -1. This has to follow the refill, since clearing the items drops the selection.
    f.XPComboBoxBank->ItemIndex = s.BankIndex < int(s.BankBox.size()) ? s.BankIndex : -1;
    TLabel* notice = platform ? f.Label30 : f.LabelBankNotice;
    notice->Caption = s.BankNotice.c_str();
    notice->Font->Color = TColor(s.BankNoticeColour);
    (platform ? f.Panel20 : f.PanelBank2)->Caption = s.Withdrawable.c_str();
    (platform ? f.Panel23 : f.PanelBank3)->Caption = s.BankBalance.c_str();
    // The memo is written only when its text differs, because setting an edit's text moves its
    // caret and scroll position back to the start.
    if (AnsiString(f.XPMemoBank->Text) != s.BankMemo.c_str()) f.XPMemoBank->Text = s.BankMemo.c_str();
    TListItems* rows = f.XPListViewInOut->Items;
    // Repainting is held until EndUpdate, so the list does not flicker while its rows are replaced
    // one by one.
    rows->BeginUpdate();
    rows->Clear();
    for (const TransferRow& row : s.InOutRows) {
        TListItem* item = rows->Add();
        // The first column is the item's caption and the rest become subitems: a row of four
        // columns gives a caption and three subitems. A row without columns still takes a line,
        // with a blank caption.
        item->Caption = row.columns.empty() ? "" : row.columns.front().c_str();
        for (size_t c = 1; c < row.columns.size(); ++c) item->SubItems->Add(row.columns[c].c_str());
        // Data carries the row's number in pointer form. It is not an address, so it must be cast
        // back and never dereferenced or freed.
        item->Data = reinterpret_cast<void*>(intptr_t(row.data));
    }
    rows->EndUpdate();
    // Item[0] exists only when there are rows. The list is scrolled to it after EndUpdate, once
    // the new rows are in place.
    if (rows->Count > 0) rows->Item[0]->MakeVisible(false);
}

// What the trading events ask of the frame's controls.
class FrameEventsSide : public TradeEventsView {
  public:
    // Only a reference is kept, so the frame has to outlive this object.
    explicit FrameEventsSide(TMFrame& frame) : f_(frame) {}
    // The null sender sets this close apart from CloseByCloseButton, which passes the button
    // itself to the same handler.
    void CloseTrading() override { f_.OnTradeCloseClick(nullptr); }
    void InitTradePanel(int stage) override { f_.InitTradePanel(stage); }
    void LayOutTradePages() override { f_.Panel7Resize(nullptr); }
    void LayOutTradeList() override { f_.Panel14Resize(f_.Panel14); }
    void SelectServer(unsigned index) override {
        // An index beyond the list, or an empty list, leaves the current selection as it is.
        if (index < unsigned(f_.XPListBox1->Items->Count)) f_.XPListBox1->ItemIndex = int(index);
    }
    // Checking the radio runs its click, which switches the list as the trader's own choice would.
    void ChooseProductView() override { f_.XPRadioButton1->Checked = true; }
    void RestoreTradeAreaFocus() override { f_.RestoreTradeAreaFocus(); }
    void RestoreOrderPanelFocus() override { f_.RestoreOrderPanelFocus(); }
    // The floating area's title tells the link state, so a change of it repaints the area.
    void ShowAreaIfFloating() override {
        if (f_.Panel7->Align != alBottom) f_.Panel7->Invalidate();
    }
    void ShowLinkState() override { f_.ShowTradeLink(); }
    void SetAppTitle(const char* name) override {
        // The configured title, or the default when none is set, is joined to the name by one
        // space: "衡舟" and "A" give "衡舟 A".
        const std::string title =
            ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "AppTitle", "Title", "衡舟") + " " + name;
        Application->Title = title.c_str();
    }
    bool QuoteClientConnected() override { return GetRealClient() != nullptr; }
    void SetupQuickOrderPanel() override {
        f_.SetupQuickOrderPanel();
        // The first entries are preselected after the setup call; an empty box is left without a
        // selection.
        if (f_.XPComboBoxF9->Items->Count > 0) f_.XPComboBoxF9->ItemIndex = 0;
        if (f_.XPComboBoxF10->Items->Count > 0) f_.XPComboBoxF10->ItemIndex = 0;
    }
    void ShowStatement(const std::string& text) override {
        f_.XPRichEdit1->Clear();
        f_.XPRichEdit1->Text = text.c_str();
    }
    void FocusStatement() override {
        const TradeSession& s = f_.Trade->Events().Session();
        f_.Label14->Caption = s.InvestorName.c_str();
        f_.Label28->Caption = s.InvestorId.c_str();
        // The control's Tag carries the session's digit count along with the statement.
        f_.XPRichEdit1->Tag = s.StatementDigits;
        if (f_.XPRichEdit1->CanFocus()) f_.XPRichEdit1->SetFocus();
    }
    void StepStatementPage() override { f_.XPButton19Click(f_.XPButton19); }
    void ShowAutoOrderConfirmList() override { f_.ShowAutoOrderConfirmList(); }
    void ConfirmAutoOrders() override { f_.XPButton50Click(f_.XPButton50); }
    void CloseByCloseButton() override { f_.OnTradeCloseClick(f_.XPButtonCmdClose); }
    void FillLoginPage(const char* investor, const char* password) override {
        f_.XPComboBox1->Text = investor;
        f_.XPEdit5->Text = password;
        // N37Click runs only while N37 is unchecked, so filling the page again does not trigger it
        // a second time.
        if (!f_.N37->Checked) f_.N37Click(f_.N37);
    }
    void PressLogin() override { f_.XPButton5Click(f_.XPButton5); }
    void SetStatementButtons(const char* confirm, const char* leave) override {
        f_.XPButton19->Caption = confirm;
        // A null leave keeps the present caption of XPButton18; confirm is written
        // unconditionally.
        if (leave) f_.XPButton18->Caption = leave;
    }
    void PlainStatement() override {
        f_.XPRichEdit1->WordWrap = false;
        f_.XPRichEdit1->Paragraph->Alignment = taLeftJustify;
    }
    void StatementFontSize(int size) override { f_.XPRichEdit1->Font->Size = size; }
    void AppendScriptLine(const std::string& line) override { f_.XPRichEdit1->Lines->Add(line.c_str()); }
    void NoticeStatement() override {
        f_.XPRichEdit1->WordWrap = true;
        f_.XPRichEdit1->Paragraph->Alignment = taCenter;
        // The messages go only to an existing window, as GetHandle would otherwise create one.
        if (f_.XPRichEdit1->HandleAllocated()) {
            HWND edit = f_.XPRichEdit1->GetHandle();
            SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
            // ENM_LINK is added to the mask already set, so the control's other notifications keep
            // coming. Without it, detected links would be coloured but their clicks not reported
            // to the parent.
            SendMessageA(edit, EM_SETEVENTMASK, 0, SendMessageA(edit, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
        }
    }
    void ClearContractBoxes() override {
        // Four boxes are emptied here, while FillContractBoxes refills only two of them; ComboBox1
        // and ComboBox1001 get no codes from it.
        for (TComboBox* box : {static_cast<TComboBox*>(f_.ComboBox1), static_cast<TComboBox*>(f_.ComboBox1001),
                               static_cast<TComboBox*>(f_.XPComboBoxF1), static_cast<TComboBox*>(f_.XPComboBox8)})
            box->Items->Clear();
    }
    void FillContractBoxes(const std::vector<std::string>& codes) override {
        for (TComboBox* box : {static_cast<TComboBox*>(f_.XPComboBoxF1), static_cast<TComboBox*>(f_.XPComboBox8)}) {
            box->Items->BeginUpdate();
            // Clearing first keeps repeated calls from piling up duplicates, and an empty code
            // list leaves both boxes empty.
            box->Items->Clear();
            for (const std::string& code : codes) box->Items->Add(code.c_str());
            box->Items->EndUpdate();
        }
    }
    HWND StatisticsDialog() override {
        // A null handle stands both for no dialog and for one whose window is not created yet.
        return TongJiDlg && TongJiDlg->HandleAllocated() ? TongJiDlg->GetHandle() : HWND();
    }
    void StatementToStatistics(const char* answer) override {
        if (TongJiDlg) TongJiDlg->OnStatementReceived(answer);
    }
    void ShowBankPage() override { ShowBankControls(f_, f_.Trade->Events().Session()); }
    void ScrollBankMemoToEnd() override {
        if (f_.XPMemoBank->HandleAllocated()) SendMessageA(f_.XPMemoBank->GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
    }
    void ClearTransferAmount(TransferAmountEdit edit) override {
        if (edit == TransferAmountEdit::Bank)
            f_.XPPriceEditBank2->Text = "";
        else if (edit == TransferAmountEdit::InOutIn)
            f_.XPEdit7->Text = "";
        else
            f_.XPPriceEdit1->Text = "";
    }
    void ShowFundsTabs(bool shown) override { f_.XPTabControl6->Visible = shown; }
    void OpenTradePage(int index) override { f_.OpenTradePage(nullptr, index); }
    int QueryPageTab() override { return int(f_.XPTabControl2->TabIndex); }

  private:
    TMFrame& f_;
};

}  // namespace

// The caller owns the returned object and must release it before the frame goes.
std::unique_ptr<TradeEventsView> MakeEventsSide(TMFrame& frame) {
    return std::make_unique<FrameEventsSide>(frame);
}

void TMFrame::XPButton19Click(TObject*) {
    Trade->StepSettlementPage();
}

// Reached from the button and from ConfirmAutoOrders alike; the sender is ignored.
void TMFrame::XPButton50Click(TObject*) {
    TradeSession& s = Trade->Events().Session();
    s.AutoRelogin = false;
    SetTradePage(TradingPage::Trade);
    if (TradingOptions.FloatUI) {
        // The flag is lowered before the call, so OnTradeFloatClick already finds it false.
        TradingOptions.FloatUI = false;
        OnTradeFloatClick(nullptr);
        if (TradingOptions.QuickDeal) PanelQuickDeal->Visible = true;
    }
    Trade->Confirm().Arm();
    Panel7Resize(nullptr);
    // The focus target depends on the page in Panel11's Tag and on Panel7's alignment, so this
    // comes after the page switch, the docking and the layout.
    RestoreTradeAreaFocus();
    // Posted rather than sent, so the event is handled from the message queue after this handler
    // has returned.
    if (HandleAllocated()) PostMessageA(GetHandle(), WM_LINK_EVENT, 0, 0);
}
