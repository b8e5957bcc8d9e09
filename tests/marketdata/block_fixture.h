// Two markets on disk for the block tests: a stock market with finance records and a futures market with two
// varieties, the user folder pointed into the runtime tree, and builders of the block and tree files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "marketdata/blocks.h"
#include "marketdata/user_market_tree.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

inline MarketSetup BlockMarket(int16_t id, uint8_t kind, const std::string& folder,
                               std::vector<VarietySetup> varieties) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 16;
    m.varieties = std::move(varieties);
    return m;
}

// Text shorter than the field is padded with zero bytes, and longer text is cut at the width,
// leaving no terminator: a name of 4 bytes in a field of 17 is followed by 13 zeros.
inline std::string FixedText(const std::string& text, size_t width) {
    std::string field(width, '\0');
    memcpy(&field[0], text.data(), text.size() < width ? text.size() : width);
    return field;
}

inline std::string U16Bytes(uint16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// The constructor lets a table row leave out what does not matter: {5, -1, "自选", kNodeBranch} gets
// market id 0 and an empty tail. A parent of -1 puts the node at the top level.
struct TreeNodeSetup {
    TreeNodeSetup(int16_t i, int16_t p, std::string n, uint8_t t, int16_t m = 0, std::string tl = "")
        : id(i), parent(p), name(std::move(n)), type(t), marketId(m), tail(std::move(tl)) {}
    int16_t id, parent;
    std::string name;
    uint8_t type;
    int16_t marketId;
    std::string tail;  // variety code, "ALLGRP", instrument code, or "\x01" for a folder
};

// The header is filler of the right length, since the records start at a fixed offset behind it.
// The records follow back to back in the given order.
inline std::string TreeFileBytes(const std::vector<TreeNodeSetup>& nodes) {
    std::string bytes(kUserMarketHeader, 'H');
    for (const TreeNodeSetup& n : nodes) {
        USERMKTNODE r;
        // Zeroing gives the name its terminator, as strncpy below stops one byte short of the
        // field, and fills the tail behind a short code.
        memset(&r, 0, sizeof r);
        r.id = n.id;
        r.parentId = n.parent;
        strncpy(r.name, n.name.c_str(), sizeof r.name - 1);
        r.type = n.type;
        r.marketId = n.marketId;
        memcpy(r.tail, n.tail.data(), n.tail.size() < 64 ? n.tail.size() : 64);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

// Market 0 "sse" (id 1000, stocks, finance records): 600000, 600036, 000300; market 1 "dce" (id 2100): varieties
// m (m2405, m2409) and c (c2405).
class BlockTables : public ::testing::Test {
  protected:
    BlockTables()
        : tree({BlockMarket(1000, 0, "sse", {{0, "A", {{930, 1130}, {1300, 1500}}}}),
                BlockMarket(2100, 1, "dce",
                            {{1, "m", {{900, 1130}, {1330, 1500}}}, {1, "c", {{900, 1130}, {1330, 1500}}}})}) {
        // UserPath is a global buffer that outlives the fixture, so its old text is kept here and
        // put back by the destructor for the tests that follow.
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree.NameTable("sse", {{"600000", "浦发银行"}, {"600036", "招商银行"}, {"000300", "沪深300"}});
        // The third value is the variety index. The m contracts sit at places 0 and 2 with c2405
        // between them, so a variety's block cannot be built as one run of the table.
        tree.NameTable("dce", {{"m2405", "豆粕2405", 0}, {"c2405", "玉米2405", 1}, {"m2409", "豆粕2409", 0}});
        EXPECT_TRUE(tree.Init());
        // The block tables are global too, so each test clears them on the way in as well as on
        // the way out.
        BlockClearAll(true);
    }
    ~BlockTables() override {
        BlockClearAll(true);
        CUserMarketMgr::FreeInstance();
        strcpy(UserPath, savedUserPath);
    }
    void Cfg(const std::string& relative, const std::string& bytes) {
        tree.Tree().WriteFile("vexa/cfg/" + relative, bytes);
    }
    void User(const std::string& relative, const std::string& bytes) {
        tree.Tree().WriteFile("VexaUser/" + relative, bytes);
    }
    std::string UserFile(const std::string& relative) const { return tree.Tree().ReadFile("VexaUser/" + relative); }
    // The block must hold valid members, as market and index are used unchecked. A null block
    // gives an empty list, the same as a block without members, so a test that cares about the
    // difference has to check the pointer itself.
    static std::vector<std::string> Members(const BlockRecord* block) {
        std::vector<std::string> codes;
        for (int k = 0; block && k < block->memberCount; ++k) {
            TMarketData* market = GetMarket(block->members[k].market);
            codes.push_back(market->nameTable[block->members[k].index].code);
        }
        return codes;
    }
    static std::vector<std::string> GroupBlockNames(const BlockGroupRecord* group) {
        std::vector<std::string> names;
        for (int i = 0; group && i < group->blockCount; ++i) {
            BlockRecord* block = BlockFindById(group->blockIds[i]);
            // An id that leads to no block becomes "?", which keeps the count and the order of the
            // other names visible in a failed comparison.
            names.push_back(block ? BlockNameText(block->name) : "?");
        }
        return names;
    }

    MarketTree tree;
    char savedUserPath[260];
};

}  // namespace vxtest
