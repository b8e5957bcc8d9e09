// What the trading events ask of the main frame's controls: the login page and the statement page, the layout of
// the trading pages, the focus, the contract boxes and the bank page. The frame implements it.
#pragma once

#include <string>
#include <vector>

#include "win32/wintypes.h"

// The amount edit a transfer's success empties: the bank page's, or the funds in/out page's of either direction.
enum class TransferAmountEdit { Bank, InOutIn, InOutOut };

class TradeEventsView {
  public:
    virtual ~TradeEventsView() = default;
    // The trading area closed as its close button closes it.
    virtual void CloseTrading() = 0;
    virtual void InitTradePanel(int stage) = 0;
    // The trading pages laid out again for the page the session shows.
    virtual void LayOutTradePages() = 0;
    // The trade list laid out again under its message line.
    virtual void LayOutTradeList() = 0;
    // The link's banner over the area follows the session's TradeLinkState.
    virtual void ShowLinkState() = 0;
    virtual void SelectServer(unsigned index) = 0;
    virtual void ChooseProductView() = 0;  // "按品种" chosen for the position list when the broker asks it
    virtual void RestoreTradeAreaFocus() = 0;
    virtual void RestoreOrderPanelFocus() = 0;
    virtual void ShowAreaIfFloating() = 0;  // repaints Panel7 while the area floats
    // The login's steps.
    virtual void SetAppTitle(const char* investorName) = 0;  // "%s %s" of the configured title and the name
    virtual bool QuoteClientConnected() = 0;
    virtual void SetupQuickOrderPanel() = 0;                  // with the first direction and offset chosen
    virtual void ShowStatement(const std::string& text) = 0;  // XPRichEdit1 emptied and filled
    virtual void FocusStatement() = 0;
    virtual void StepStatementPage() = 0;         // the statement page's next step
    virtual void ShowAutoOrderConfirmList() = 0;  // the confirmation page's list shows the area's rows
    virtual void ConfirmAutoOrders() = 0;         // automatic orders armed, the trading pages entered
    // The dropped session's automatic login: closed as by the area's close button, the account and password put
    // into the login page (the area shown when hidden), then 登录 pressed.
    virtual void CloseByCloseButton() = 0;
    virtual void FillLoginPage(const char* investor, const char* password) = 0;
    virtual void PressLogin() = 0;
    // The statement page.
    virtual void SetStatementButtons(const char* confirm, const char* leave) = 0;  // null leaves XPButton18
    virtual void PlainStatement() = 0;                                             // word wrap off, aligned left
    virtual void StatementFontSize(int size) = 0;
    virtual void AppendScriptLine(const std::string& line) = 0;  // one line added to XPRichEdit1
    // The notice and statement answers.
    virtual void NoticeStatement() = 0;  // word wrap on, centred, links detected and reported
    virtual void ClearContractBoxes() = 0;
    // The quick order panel's and the quick-deal strip's contract boxes list these codes, in this order.
    virtual void FillContractBoxes(const std::vector<std::string>& codes) = 0;
    // The open settlement statistics dialog's window (null while none is open) and its day's answer.
    virtual HWND StatisticsDialog() = 0;
    virtual void StatementToStatistics(const char* answer) = 0;
    // The bank page: its controls rewritten from the session, the records' text scrolled to its end, a transfer's
    // amount emptied, the funds in/out tabs shown or hidden, a navigation page opened by its index.
    virtual void ShowBankPage() = 0;
    virtual void ScrollBankMemoToEnd() = 0;
    virtual void ClearTransferAmount(TransferAmountEdit edit) = 0;
    virtual void ShowFundsTabs(bool shown) = 0;
    virtual void OpenTradePage(int index) = 0;
    // The query page's tab (1: the monitoring centre's).
    virtual int QueryPageTab() = 0;
};
