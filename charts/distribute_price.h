// The price-volume distribution of the current day's deals (CDistributePrice): buy and sell volume per price
// level, highest price first, and the trade-nature totals by side and open-interest change.
#pragma once

#include <cstdint>
#include <vector>

#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

struct PriceBar {
    int price;
    uint32_t sellVolume;
    uint32_t buyVolume;
    uint8_t relation;  // 1 above the base price, 2 equal, 3 below
};

class CDistributePrice {
  public:
    CDistributePrice() = default;
    ~CDistributePrice();
    CDistributePrice(const CDistributePrice&) = delete;
    CDistributePrice& operator=(const CDistributePrice&) = delete;

    bool LoadTicks(const TickRecord* ticks, int count, const STKPTR& contract);
    void Build(const STKPTR& contract);
    uint32_t AddTick(const TickRecord& tick, int basePrice);
    void MakeOpenInterestChanges(const STKPTR& contract);
    void ComputeLargestLevel(uint32_t& out) const;

    int decimals = 0;
    float priceScale = 0;
    std::vector<PriceBar> bars;
    uint32_t largestLevel = 0;
    int totalVolume = 0;
    // In the painters' order: 多换, 空换, 双开, 双平, 多开, 空开, 空平, 多平, then the covered parts of the last four.
    uint32_t longSwitch = 0;
    uint32_t shortSwitch = 0;
    uint32_t doubleOpen = 0;
    uint32_t doubleClose = 0;
    uint32_t longOpen = 0;
    uint32_t shortOpen = 0;
    uint32_t shortClose = 0;
    uint32_t longClose = 0;
    uint32_t longOpenCovered = 0;
    uint32_t shortOpenCovered = 0;
    uint32_t shortCloseCovered = 0;
    uint32_t longCloseCovered = 0;

  private:
    TickRecord* ticks = nullptr;
    int tickCount = 0;
    // The open interest of the copy is turned into changes once per load, so a second build gives the same result.
    bool changesMade = false;
};
