// Two markets and a few blocks on disk for the view tests, the user folder in the runtime tree, and writers of the
// settings the views read.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/user_path.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/blocks.h"
#include "marketdata/market_table.h"
#include "marketdata/user_market_tree.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

inline MarketSetup ViewMarket(int16_t id, const std::string& folder) {
    MarketSetup m;
    m.id = id;
    m.kind = 1;
    m.folder = folder;
    m.capacity = 16;
    m.varieties = {{1, "cu", {{900, 1130}, {1330, 1500}}}};
    return m;
}

// Market 0 "shfe": cu2405, cu2406, cu2407; market 1 "dce": m2405, m2409.
class ViewTables : public ::testing::Test {
  protected:
    ViewTables() : tree({ViewMarket(3100, "shfe"), ViewMarket(2100, "dce")}) {
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree.NameTable("shfe", {{"cu2405", "沪铜2405"}, {"cu2406", "沪铜2406"}, {"cu2407", "沪铜2407"}});
        tree.NameTable("dce", {{"m2405", "豆粕2405"}, {"m2409", "豆粕2409"}});
        EXPECT_TRUE(tree.Init());
        BlockClearAll(true);
    }
    ~ViewTables() override {
        BlockClearAll(true);
        CUserMarketMgr::FreeInstance();
        CVxIndexManager::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
    }
    // Writes a shipped settings file under ..\cfg\.
    void Cfg(const std::string& name, const std::string& text) { tree.Tree().WriteFile("vexa/cfg/" + name, text); }
    // A list block of the given instruments of one market; its id.
    int ListBlock(const char* name, int market, std::vector<uint16_t> instruments) {
        std::vector<STKPTR> list;
        for (uint16_t i : instruments) list.push_back(STKPTR(GetMarket(market)->nameTable + i));
        return BlockMakeList(name, list.data(), static_cast<int>(list.size()));
    }
    STKPTR Contract(int market, uint16_t index) { return STKPTR(GetMarket(market)->nameTable + index); }
    // Indicators of the given placements (0 sub chart, 1 overlay, 2 main chart) in one group.
    void Indicators(const std::vector<std::pair<std::string, uint32_t>>& list) {
        auto* group = new CVxIndexGroup;
        group->SetName("test");
        for (const auto& [name, placement] : list) {
            auto* index = new CVxIndex;
            strncpy(index->name, name.c_str(), sizeof index->name - 1);
            index->flags = placement;
            group->AddIndex(index);
        }
        CVxIndexManager::Instance()->AddGroup(group);
    }

    MarketTree tree;
    char savedUserPath[260];
};

}  // namespace vxtest
