// The blocks a quote server hands out with the synthetic market: one block type of the futures exchanges, each
// exchange a block of its futures contracts, named as a terminal's settings name the exchanges' blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/marketgen/synthetic_market.h"

namespace marketgen {

struct BlockMember {
    uint16_t marketId;
    std::string code;
};

struct BlockDef {
    uint32_t id;       // names the block's member file
    std::string name;  // GBK, 15 bytes at most
    std::vector<BlockMember> members;
};

struct BlockTypeDef {
    uint8_t id;
    std::string name;  // GBK; the terminal shows the type's group as the name and "板块"
    std::vector<BlockDef> blocks;
};

// The futures exchanges' blocks, in the exchanges' order, each with its futures in listing order.
std::vector<BlockTypeDef> ExchangeBlocks(const SyntheticMarket& market);

}  // namespace marketgen
