// A trading area's frame for tests: no windows, no subscription, list views, account pages and events' controls that
// show nothing, and message labels that keep the last text shown.
// A test that watches the lists, the account pages or the events' controls sets its own view before the area is made; a
// frame with windows of its own overrides the window members. Header-only, so the benchmarks and the fuzz targets build
// on it too.
#pragma once

#include "trading/account_pages.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"

namespace vxtest {

class UnseenListsView : public TradeListsView {
  public:
    void ShowOrderRows() override {}
    void ShowOrderRow(int, bool) override {}
    void ShowTradeRows() override {}
    void ShowPositionRows() override {}
    void ShowPositionRow(int) override {}
    void FillPanelFromOrder(const CVexaOrderField&, int) override {}
    void PrepareCloseFromOrder(const CVexaOrderField&, bool) override {}
    void ShowClosableVolumes() override {}
    void RestoreTradeAreaFocus() override {}
    void RestoreOrderPanelFocus() override {}
};

class UnseenAccountView : public AccountPagesView {
  public:
    MaxVolumePanel MaxVolumeState() override { return {}; }
    void RememberPanelBPrice() override {}
    void RestoreTradeAreaFocus() override {}
    void ShowQueryAnswer(const std::string&) override {}
    void DailyStatementLabels() override {}
    void ShowCfmmcForm(const uint8_t (&)[52]) override {}
};

// The frame's controls as the trading events would work them: nothing is shown, no dialog is open, no quote client is
// connected. A test that watches a call overrides it.
class UnseenEventsView : public TradeEventsView {
  public:
    void CloseTrading() override {}
    void InitTradePanel(int) override {}
    void LayOutTradePages() override {}
    void LayOutTradeList() override {}
    void SelectServer(unsigned) override {}
    void ChooseProductView() override {}
    void RestoreTradeAreaFocus() override {}
    void RestoreOrderPanelFocus() override {}
    void ShowAreaIfFloating() override {}
    void ShowLinkState() override {}
    void SetAppTitle(const char*) override {}
    bool QuoteClientConnected() override { return false; }
    void SetupQuickOrderPanel() override {}
    void ShowStatement(const std::string&) override {}
    void FocusStatement() override {}
    void StepStatementPage() override {}
    void ShowAutoOrderConfirmList() override {}
    void ConfirmAutoOrders() override {}
    void CloseByCloseButton() override {}
    void FillLoginPage(const char*, const char*) override {}
    void PressLogin() override {}
    void SetStatementButtons(const char*, const char*) override {}
    void PlainStatement() override {}
    void StatementFontSize(int) override {}
    void AppendScriptLine(const std::string&) override {}
    void NoticeStatement() override {}
    void ClearContractBoxes() override {}
    void FillContractBoxes(const std::vector<std::string>&) override {}
    HWND StatisticsDialog() override { return nullptr; }
    void StatementToStatistics(const char*) override {}
    void ShowBankPage() override {}
    void ScrollBankMemoToEnd() override {}
    void ClearTransferAmount(TransferAmountEdit) override {}
    void ShowFundsTabs(bool) override {}
    void OpenTradePage(int) override {}
    int QueryPageTab() override { return -1; }
};

// The script page as the order-script engine writes it: its lines and its button's captions; and the trading area's
// focus given back.
class ScriptPageView : public UnseenEventsView {
  public:
    void AppendScriptLine(const std::string& line) override { lines.push_back(line); }
    void SetStatementButtons(const char* confirm, const char*) override { captions.push_back(confirm); }
    void RestoreTradeAreaFocus() override { ++tradeAreaFocus; }

    std::vector<std::string> lines, captions;
    int tradeAreaFocus = 0;
};

// The message labels as the area last showed them.
class ShownLabels : public TradeLabelsView {
  public:
    void ShowLoginMessage(const std::string& text) override { login = text; }
    void ShowTradeMessage(const TradeLabel& label) override { trade = label; }
    void ShowQueryStatus(const TradeLabel& label) override { query = label; }
    std::string OrderPanelMessage() override { return panelA.text; }
    void ShowOrderPanelMessage(const TradeLabel& label) override { panelA = label; }
    void ShowOrderPanelFunds(const std::string& text) override { panelA.text = text; }
    std::string OpenableVolume() override { return openable; }
    void ShowOpenableVolume(const std::string& text) override { openable = text; }
    void ShowPanelBFunds(const std::string& text) override { panelBFunds = text; }
    void ShowQuickOrderFunds(const std::string& text) override { quickOrderFunds = text; }
    void ClearVolumeFigures() override {
        openable = "可 开: ";
        panelBFunds.clear();
        quickOrderFunds.clear();
        quickOrderOpenable.clear();
    }

    std::string login;
    TradeLabel trade, query;
    TradeLabel panelA;  // panel A's message line
    std::string openable = "可 开: ", panelBFunds, quickOrderFunds, quickOrderOpenable;
};

class TradeFrameStandIn : public TradeFrame {
  public:
    HWND AreaWindow() const override { return nullptr; }
    HWND FrameWindow() const override { return nullptr; }
    void UpdateSubscription(bool) override {}
    void ConditionOrdersFired() override {}
    TradeListsView& ListsView() override { return lists ? *lists : unseenLists_; }
    AccountPagesView& AccountView() override { return account ? *account : unseenAccount_; }
    TradeLabelsView& LabelsView() override { return Labels(); }
    ShownLabels& Labels() { return labels ? *labels : shownLabels_; }
    TradeEventsView& EventsView() override { return events ? *events : unseenEvents_; }

    // The views handed to the area when it is made (set them first); none: views that show nothing.
    TradeListsView* lists = nullptr;
    AccountPagesView* account = nullptr;
    ShownLabels* labels = nullptr;
    TradeEventsView* events = nullptr;

  private:
    UnseenListsView unseenLists_;
    UnseenAccountView unseenAccount_;
    ShownLabels shownLabels_;
    UnseenEventsView unseenEvents_;
};

}  // namespace vxtest
