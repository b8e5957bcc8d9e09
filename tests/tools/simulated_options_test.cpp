// The simulator's option markets as the terminal sees them after a start-up against it: every futures and index
// option finds its underlying, side and strike through the terminal's own code rules; stock options stay out of
// the option index.
#include <gtest/gtest.h>

#include <memory>

#include "marketdata/info_client.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "tests/shared/options_fixture.h"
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

    quotesim::QuoteSim sim_;
    std::unique_ptr<TNormalClnt> client_;
};

TEST_F(SimulatedOptions, EveryFuturesAndIndexOptionIsIndexedWithItsUnderlyingSideAndStrike) {
    // The start-up: market information, then the name tables and trading codes as the markets are built.
    ASSERT_EQ(client_->DownloadMarketInfo(), int(sim_.Market().Markets().size()));
    SetInfoClient(client_.get());
    ASSERT_TRUE(Build());
    SetInfoClient(nullptr);
    Index()->Init(nullptr);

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

}  // namespace
