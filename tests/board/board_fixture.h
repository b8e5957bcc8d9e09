// Markets of every kind the table index tells apart, blocks over them, the user folder in the runtime tree and
// writers of the shipped settings the boards read.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/table_defs.h"
#include "core/user_path.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/user_market_tree.h"
#include "tests/shared/table_fixture.h"
#include "tools/marketgen/synthetic_market.h"

namespace vxtest {

inline MarketSetup BoardMarket(int16_t id, uint8_t kind, const std::string& folder, std::vector<uint8_t> varietyKinds) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 7200;
    m.varieties.clear();
    int n = 0;
    for (uint8_t k : varietyKinds) m.varieties.push_back({k, "v" + std::to_string(n++), {{900, 1130}, {1330, 1500}}});
    return m;
}

// Market 0 "shfe" (id 3100, futures; varieties: 0 futures, 1 futures option, 2 treasury future): cu2405, cu2406,
// cu2407, cu2409; market 1 "cffex" (2300, futures); market 2 "sh" (1000, stocks; varieties 10, 100, 201 and the
// fund options' 211); market 3
// "hk" (21004, futures); market 4 "fx" (5000, foreign futures; varieties 130 and 1).
class BoardTables : public ::testing::Test {
  protected:
    BoardTables() : BoardTables(false) {}
    // With serverMarket, market 5 "sf" (2100, futures) lists the quote simulator's first instruments of that
    // exchange, in its order, so that the simulator's rankings name them.
    explicit BoardTables(bool serverMarket) : tree(Markets(serverMarket)) {
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree.NameTable(
            "shfe", {{"cu2405", "沪铜2405"}, {"cu2406", "沪铜2406"}, {"cu2407", "沪铜2407"}, {"cu2409", "沪铜2409"}});
        tree.NameTable("cffex", {{"IF2401", "沪深2401"}, {"T2403", "国债2403"}});
        tree.NameTable("sh", {{"600000", "浦发银行"}, {"600519", "贵州茅台"}});
        tree.NameTable("hk", {{"HSI01", "恒指01"}});
        tree.NameTable("fx", {{"EUR", "欧元"}});
        if (serverMarket) {
            std::vector<InstrumentSetup> listed;
            const marketgen::MarketDef* sf = ServerMarket().FindMarket(2100);
            for (size_t i = 0; i < kServerInstruments && i < sf->instruments.size(); ++i)
                listed.push_back({sf->instruments[i].code, sf->instruments[i].name, sf->instruments[i].variety});
            tree.NameTable("sf", listed);
        }
        EXPECT_TRUE(tree.Init());
        BlockClearAll(true);
        FreeTableDefs();
    }
    ~BoardTables() override {
        FreeTableDefs();
        BlockClearAll(true);
        CUserMarketMgr::FreeInstance();
        strcpy(UserPath, savedUserPath);
    }
    void Cfg(const std::string& name, const std::string& text) { tree.Tree().WriteFile("vexa/cfg/" + name, text); }
    std::string UserFile(const std::string& name) { return tree.Tree().ReadFile("VexaUser/" + name); }
    STKPTR Contract(int market, uint16_t index) { return STKPTR(GetMarket(market)->nameTable + index); }
    int ListBlock(const char* name, int market, std::vector<uint16_t> instruments) {
        std::vector<STKPTR> list;
        for (uint16_t i : instruments) list.push_back(Contract(market, i));
        return BlockMakeList(name, list.data(), static_cast<int>(list.size()));
    }
    // An empty user block of the user group; its id.
    int UserBlock(const char* name, std::vector<STKPTR> members = {}) {
        BlockRecord* block = BlockAllocate();
        if (!block) return -1;
        CopyBlockName(block->name, name);
        for (const STKPTR& p : members) BlockAddMember(block, GetNameItem(p));
        return block->blockId;
    }

    // The simulator's market with its default seed and date.
    static const marketgen::SyntheticMarket& ServerMarket() {
        static const marketgen::SyntheticMarket market(20260105, 20260105);
        return market;
    }
    static constexpr size_t kServerInstruments = 12;

    MarketTree tree;
    char savedUserPath[260];

  private:
    static std::vector<MarketSetup> Markets(bool serverMarket) {
        std::vector<MarketSetup> markets = {BoardMarket(3100, 1, "shfe", {1, 110, 102}),
                                            BoardMarket(2300, 1, "cffex", {1}),
                                            BoardMarket(1000, 0, "sh", {10, 100, 201, 211}),
                                            BoardMarket(21004, 1, "hk", {1}), BoardMarket(5000, 4, "fx", {130, 1})};
        if (serverMarket) markets.push_back(BoardMarket(2100, 1, "sf", {100, 100, 100, 100, 100}));
        return markets;
    }
};

}  // namespace vxtest
