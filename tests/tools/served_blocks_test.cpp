// The simulator's block files as a terminal's start-up downloads and loads them: the futures exchanges' blocks hold
// their exchange's futures, under the names the default settings look the exchanges' blocks up by.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "marketdata/block_files.h"
#include "marketdata/blocks.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/served_blocks.h"

namespace {

using quotesim::Channel;

class ServedBlocks : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        quotesim::AddExchangeBlocks(*catalog_, sim_.Market());
        quotesim::ServeDownloads(sim_, catalog_);
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
        // The start-up: market information, then the name tables as the markets are built.
        ASSERT_EQ(client_->DownloadMarketInfo(), int(sim_.Market().Markets().size()));
        SetInfoClient(client_.get());
        ASSERT_TRUE(tree_.Init());
    }
    void TearDown() override {
        BlockClearAll(true);
        SetInfoClient(nullptr);
        client_.reset();
        ESockWnd::DeleteShared();
    }
    size_t MemberRequests() const {
        size_t n = 0;
        for (auto& f : sim_.Requests(Channel::Info)) n += f.fields.type == kFrameBlockFiles1;
        return n;
    }

    vxtest::MarketTree tree_{{}};
    quotesim::QuoteSim sim_;
    std::shared_ptr<quotesim::DownloadCatalog> catalog_ = std::make_shared<quotesim::DownloadCatalog>();
    std::unique_ptr<TNormalClnt> client_;
};

TEST_F(ServedBlocks, EachFuturesExchangeIsABlockOfItsFuturesUnderTheDefaultSettingsNames) {
    ASSERT_TRUE(client_->DownloadBlocks());
    BlockLoadTypeFiles();

    struct Case {
        const char* name;
        uint16_t marketId;
    };
    for (auto c : std::vector<Case>{{"上海期货交易所", 2100},
                                    {"大连商品期交所", 2200},
                                    {"郑州商品期交所", 2000},
                                    {"中国金融期交所", 2300},
                                    {"上海能源中心", 2400}}) {
        SCOPED_TRACE(c.name);
        const BlockRecord* block = BlockFindByName(c.name);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->kind, kBlockFile);
        // Its futures in listing order; the exchange's options live in a market of their own.
        const marketgen::MarketDef* market = sim_.Market().FindMarket(c.marketId);
        std::vector<std::string> expected, members;
        for (const auto& instrument : market->instruments) {
            const uint8_t kind = market->varieties[instrument.variety].kind;
            if (kind == marketgen::kVarietyFutures || kind == marketgen::kVarietyTreasuryFutures)
                expected.push_back(instrument.code);
        }
        const int position = FindMarketByCode(int16_t(c.marketId));
        for (int k = 0; k < block->memberCount; ++k) {
            const BLKSTKPTR& m = block->members[k];
            ASSERT_EQ(int(m.market), position);
            members.push_back(GetMarket(position)->nameTable[int(m.index)].code);
        }
        EXPECT_EQ(members, expected);
        // The block is of its futures' market, which chooses the columns a board shows it with.
        EXPECT_EQ(int(block->market), position);
    }
    // One group for the type, its title block first.
    const BlockRecord* first = BlockFindByName("上海期货交易所");
    ASSERT_NE(first, nullptr);
    const BlockGroupRecord& group = BlockGroups[first->groupId];
    EXPECT_STREQ(group.name, "期货板块");
    ASSERT_GE(group.blockCount, 2);
    EXPECT_STREQ(BlockFindById(group.blockIds[0])->name, "^期货板块");
    EXPECT_EQ(group.blockIds[1], first->blockId);
}

TEST_F(ServedBlocks, ASecondStartUpOfTheSameTradingMonthDownloadsNoMembersAgain) {
    ASSERT_TRUE(client_->DownloadBlocks());
    const size_t first = MemberRequests();
    EXPECT_GT(first, 0u);
    ASSERT_TRUE(client_->DownloadBlocks());
    EXPECT_EQ(MemberRequests(), first);
    // A new month lists other contracts: the blocks come again.
    marketgen::SyntheticMarket nextMonth(sim_.Market().Seed(), sim_.Market().TradingDate() + 100);
    quotesim::AddExchangeBlocks(*catalog_, nextMonth);
    ASSERT_TRUE(client_->DownloadBlocks());
    EXPECT_GT(MemberRequests(), first);
}

// The shipped start page names its blocks and its contract by text; the board opens on the contract's block when
// a listed block holds it, so the contract must be one of the first block's for the board to open there.
TEST_F(ServedBlocks, TheShippedStartPageOpensOnAContractOfItsFirstBlock) {
    ASSERT_TRUE(client_->DownloadBlocks());
    BlockLoadTypeFiles();
    std::ifstream in(vxtest::ProjectRoot() + "/dist/cfg/vavuri0.ppg", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    // The one view's record follows the 76-byte head and the 20-byte node: 660 bytes of attributes, 64 block names
    // of 16 bytes, the contract text.
    constexpr size_t kRecord = 96, kNames = kRecord + 660, kContract = kNames + 64 * 16;
    ASSERT_GT(page.size(), kContract + 32);
    const std::string firstBlock(page.c_str() + kNames), contract(page.c_str() + kContract);
    EXPECT_EQ(firstBlock, "上海期货交易所");
    const size_t blank = contract.find(' ');
    ASSERT_NE(blank, std::string::npos) << contract;
    const TMarketData* market = FindMarketByName(contract.substr(0, blank).c_str());
    ASSERT_NE(market, nullptr) << contract;
    const NAMEITEM* item = FindInstrument(contract.substr(blank + 1).c_str(), market->marketIndex);
    ASSERT_NE(item, nullptr) << contract;
    const BlockRecord* block = BlockFindByName(firstBlock.c_str());
    ASSERT_NE(block, nullptr);
    bool holds = false;
    for (int k = 0; k < block->memberCount; ++k)
        holds = holds || (int(block->members[k].market) == market->marketIndex &&
                          int(block->members[k].index) == int(item->ownIndex));
    EXPECT_TRUE(holds) << contract;
}

}  // namespace
