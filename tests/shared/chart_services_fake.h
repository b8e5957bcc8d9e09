// The main window's side of the charts, as their tests stand it in: what the charts tell it is recorded, what they
// ask is answered from a field.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "charts/chart_services.h"

namespace vxtest {

class RecordingChartServices : public ChartServices {
  public:
    struct Notice {
        int32_t code;
        uint32_t contract;
        int32_t a;
    };
    struct Price {
        uint32_t contract;
        double price;
        int side;
    };
    struct Tip {
        int x, y;
        std::string text;
    };
    void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t) override {
        notices.push_back({int32_t(code), contract.ToInt(), a});
    }
    // The trading side's rows for the contract, as many as the chart has room for.
    void GetContractPositionsAndOrders(const char*, const char* tradeCode, const char* secondCode,
                                       LinkPositionRow* positions, int positionRoom, LinkOrderRow* orders,
                                       int orderRoom, const STKPTR&) override {
        asked.push_back({tradeCode, secondCode});
        for (size_t i = 0; i < positionRows.size() && int(i) < positionRoom; ++i) positions[i] = positionRows[i];
        for (size_t i = 0; i < orderRows.size() && int(i) < orderRoom; ++i) orders[i] = orderRows[i];
    }
    void LinkContractWithPrice(const STKPTR& contract, double price, int side) override {
        prices.push_back({contract.ToInt(), price, side});
    }
    void ChartDoubleClickOrder(const STKPTR& contract) override { doubleClickOrders.push_back(contract.ToInt()); }
    bool HasMarketRight(int, int) override { return marketRights; }
    void ShowToolTip(int x, int y, const char* text) override { shown.push_back({x, y, text}); }
    void HideToolTip() override { ++hidden; }
    void ClearLinkedMenuCheck() override { ++linkChecksCleared; }
    bool TrendFirst() override { return trendFirst; }

    std::vector<Notice> notices;
    std::vector<std::pair<std::string, std::string>> asked;
    std::vector<Price> prices;
    std::vector<LinkPositionRow> positionRows;
    std::vector<LinkOrderRow> orderRows;
    std::vector<uint32_t> doubleClickOrders;
    bool marketRights = true;
    std::vector<Tip> shown;
    int hidden = 0;
    int linkChecksCleared = 0;
    bool trendFirst = true;
};

}  // namespace vxtest
