// A futures market in the table's first slot whose quotes and name entries the test writes, as the real-time client
// and the code-table download would: code that reads a contract's live quote finds them in the market table. Made
// inside a runtime tree (the market keeps its files under ..\data); the slot is emptied again at the end. Its id is
// none of the exchanges' whose hours the trading area checks, so it never puts the terminal in a trading session.
#pragma once

#include <cstdint>

#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/shared/market_fixture.h"

namespace vxtest {

class QuoteMarket {
  public:
    explicit QuoteMarket(uint16_t instruments = 8) {
        MarketSetup setup;
        setup.id = 2900;
        setup.folder = "quotes";
        setup.varieties = {{100, "CU", {{900, 1500}}}};
        MarketDefinitions[0] = MakeDefinition(setup);
        market_ = new TMarketData(0, MarketDefinitions[0]);
        market_->instrumentCount = instruments;
        market_->marketState = kMarketRunning;
        for (uint16_t i = 0; i < instruments; ++i) {
            NAMEITEM& item = market_->nameTable[i];
            item.market = 0;
            item.ownIndex = i;
            item.divisor = 1000;
        }
        SetMarketInSlot(0, market_);
        MarketCount = 1;
    }
    ~QuoteMarket() {
        SetMarketInSlot(0, nullptr);
        delete market_;
        MarketCount = 0;
        ClearFuturesMarkets();
    }
    QuoteMarket(const QuoteMarket&) = delete;
    QuoteMarket& operator=(const QuoteMarket&) = delete;

    QuoteRecord& Quote(int instrument) { return market_->quotes[instrument]; }
    NAMEITEM& Name(int instrument) { return market_->nameTable[instrument]; }
    // The contract reference of an instrument, as a tradable contract's stkptr holds it.
    uint32_t Contract(int instrument) const { return STKPTR(&market_->nameTable[instrument]).ToInt(); }
    // Its price scale: the divisor and the decimals shown.
    void Scale(int instrument, unsigned divisor, int decimals) {
        Name(instrument).divisor = divisor;
        Name(instrument).decimals = uint8_t(decimals);
    }

  private:
    TMarketData* market_ = nullptr;
};

}  // namespace vxtest
