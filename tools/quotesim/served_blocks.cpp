// Block files of the simulated info server.
#include "tools/quotesim/served_blocks.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tools/marketgen/record_bytes.h"

namespace quotesim {

namespace {

using marketgen::Put;
using marketgen::PutText;

}  // namespace

// Builds three linked levels in locals: the type list, one block index per type and one member
// file per block. The results replace whatever the catalog held, so a second call does not add to
// the first.
void AddBlockFiles(DownloadCatalog& catalog, const std::vector<marketgen::BlockTypeDef>& types, uint32_t version) {
    std::string typeFile;
    Put<uint32_t>(typeFile, version);
    std::map<int, std::string> indexes;
    std::map<uint32_t, std::string> members;
    for (const auto& type : types) {
        typeFile.push_back(char(type.id));
        PutText(typeFile, type.name, 36);
        std::string index;
        index.push_back(char(type.id));
        Put<uint32_t>(index, version);
        Put<uint32_t>(index, uint32_t(type.blocks.size()));
        for (const auto& block : type.blocks) {
            Put<uint32_t>(index, block.id);
            PutText(index, block.name, 17);
            Put<uint32_t>(index, version);
            std::string file;
            file.push_back(char(type.id));
            Put<uint32_t>(file, block.id);
            // The count is 16 bits wide, so a block can declare at most 65535 members.
            Put<uint16_t>(file, uint16_t(block.members.size()));
            for (const auto& member : block.members) {
                Put<int16_t>(file, int16_t(member.marketId));
                PutText(file, member.code, 21);
            }
            // Keyed by block id alone, so ids must be unique across all types; a repeated id keeps
            // only the later block's members.
            members[block.id] = std::move(file);
        }
        indexes[type.id] = std::move(index);
    }
    // Taken only for the moves, so whoever holds this mutex sees all three levels from the same
    // call.
    std::lock_guard lock(catalog.mutex);
    catalog.blockTypes = std::move(typeFile);
    catalog.blockIndexes = std::move(indexes);
    catalog.blockMembers = std::move(members);
}

void AddExchangeBlocks(DownloadCatalog& catalog, const marketgen::SyntheticMarket& market) {
    // Dividing a yyyymmdd date by 100 drops the day: 20260105 gives version 202601, the same for
    // the whole month.
    AddBlockFiles(catalog, marketgen::ExchangeBlocks(market), uint32_t(market.TradingDate() / 100));
}

}  // namespace quotesim
