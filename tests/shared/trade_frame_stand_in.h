// A trading area's frame for tests: no windows, no subscription, list views and account pages that show nothing, and
// message labels that keep the last text shown.
// A test that watches the lists or the account pages sets its own view before the area is made; a frame with windows
// of its own overrides the window members. Header-only, so the benchmarks and the fuzz targets build on it too.
#pragma once

#include "trading/account_pages.h"
#include "trading/trade_events.h"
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

    // The views handed to the area when it is made (set them first); none: views that show nothing.
    TradeListsView* lists = nullptr;
    AccountPagesView* account = nullptr;
    ShownLabels* labels = nullptr;

  private:
    UnseenListsView unseenLists_;
    UnseenAccountView unseenAccount_;
    ShownLabels shownLabels_;
};

}  // namespace vxtest
