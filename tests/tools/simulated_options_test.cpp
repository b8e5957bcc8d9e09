// The simulator's option markets as the terminal sees them after a start-up against it: every futures and index
// option finds its underlying, side and strike through the terminal's own code rules; stock options stay out of
// the option index.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "marketdata/info_client.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "tests/shared/options_fixture.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"

namespace {

class SimulatedOptions : public vxtest::OptionTable {
  protected:
    SimulatedOptions() : OptionTable({}) {}
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(quotesim::Channel::Info)), kPathOpen);
    }
    void TearDown() override {
        SetInfoClient(nullptr);
        client_.reset();
        ESockWnd::DeleteShared();
    }

    // The start-up: market information, then the name tables and trading codes as the markets are built.
    void StartUp() {
        ASSERT_EQ(client_->DownloadMarketInfo(), int(sim_.Market().Markets().size()));
        SetInfoClient(client_.get());
        ASSERT_TRUE(Build());
        SetInfoClient(nullptr);
        Index()->Init(nullptr);
    }

    quotesim::QuoteSim sim_;
    std::unique_ptr<TNormalClnt> client_;
};

TEST_F(SimulatedOptions, EveryFuturesAndIndexOptionIsIndexedWithItsUnderlyingSideAndStrike) {
    ASSERT_NO_FATAL_FAILURE(StartUp());

    int indexed = 0;
    for (const auto& market : sim_.Market().Markets()) {
        const int position = FindMarketByCode(int16_t(market.id));
        ASSERT_NE(position, 255) << market.id;
        ASSERT_EQ(GetMarket(position)->instrumentCount, int(market.instruments.size())) << market.id;
        for (const auto& o : market.instruments) {
            if (o.option.underlying.empty()) continue;
            SCOPED_TRACE(o.code);
            const STKPTR p = Ref(position, o.code.c_str());
            if (market.varieties[o.variety].kind == marketgen::kVarietyStockOption) {
                EXPECT_FALSE(Index()->IsOption(p));
                continue;
            }
            ASSERT_TRUE(Index()->IsOption(p));
            EXPECT_EQ(CodeOf(Index()->GetUnderlyingNameItem(p)), o.option.underlying);
            const OptionsData* record = Index()->FindOptionsData(p);
            ASSERT_NE(record, nullptr);
            const OptionsData copy = *record;
            EXPECT_EQ(copy.kind, int32_t(market.varieties[o.variety].kind));
            EXPECT_EQ(copy.strike, o.option.strike);
            EXPECT_EQ(copy.callPut < 0, o.option.call);
            EXPECT_NE(copy.callPut, 0);
            ++indexed;
        }
    }
    EXPECT_GT(indexed, 0);
    // Each futures product shows its underlying contracts as series; the index options their product.
    EXPECT_EQ(Index()->GetSeriesOfProduct("沪铜").size(), 2u);
    const auto indexProducts = Index()->GetProductsOfKind(kIndexOption);
    EXPECT_EQ(indexProducts, std::vector<std::string>{"IO"});
}

// The chain a T-board pages through: iron ore's nearest contract with options still trading (on 2026-01-05 the
// February contract: January's options last traded in December) has forty strikes ten yuan apart, a call and a put
// at each but the lowest (a put alone) and the highest (a call alone), and its market's option list has the
// contract's item; the contracts either side of it have no options.
TEST_F(SimulatedOptions, IronOresNearestContractHasFortyStrikesWithOneSidedEndsAndItsOptionItem) {
    ASSERT_NO_FATAL_FAILURE(StartUp());
    const marketgen::MarketDef* dce = sim_.Market().FindMarket(2200);
    ASSERT_NE(dce, nullptr);
    std::vector<std::string> contracts;
    for (const auto& i : dce->instruments)
        if (dce->varieties[i.variety].code == "i") contracts.push_back(i.code);
    ASSERT_GE(contracts.size(), 3u);
    const int position = FindMarketByCode(2200);
    EXPECT_TRUE(Index()->GetOptionsOfUnderlying(Ref(position, contracts[0].c_str())).empty()) << contracts[0];
    contracts.erase(contracts.begin());
    const std::vector<STKPTR> chain = Index()->GetOptionsOfUnderlying(Ref(position, contracts[0].c_str()));
    std::map<int32_t, std::pair<int, int>> strikes;  // calls and puts by strike
    for (const STKPTR& p : chain) {
        const OptionsData* record = Index()->FindOptionsData(p);
        ASSERT_NE(record, nullptr);
        auto& sides = strikes[record->strike];
        ++(record->callPut < 0 ? sides.first : sides.second);
    }
    ASSERT_EQ(strikes.size(), 40u);
    for (const auto& [strike, sides] : strikes) {
        const std::pair<int, int> listed = strike == strikes.begin()->first    ? std::make_pair(0, 1)
                                           : strike == strikes.rbegin()->first ? std::make_pair(1, 0)
                                                                               : std::make_pair(1, 1);
        EXPECT_EQ(sides, listed) << strike;
    }
    EXPECT_EQ(strikes.rbegin()->first - strikes.begin()->first, 39 * 100) << "ten yuan apart, prices in tenths";
    EXPECT_TRUE(Index()->GetOptionsOfUnderlying(Ref(position, contracts[1].c_str())).empty());

    const std::string list = quotesim::OptionListXml(sim_.Market(), *dce);
    EXPECT_NE(list.find("<Item Code=\"" + contracts[0] + "\" T3003=\"1\""), std::string::npos) << list;
    EXPECT_EQ(list.find("<Item Code=\"" + contracts[1] + "\""), std::string::npos);
}

}  // namespace
