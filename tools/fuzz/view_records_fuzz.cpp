// Random bytes as one leaf's records of a page file: the first byte picks the file version, the attribute record
// follows and the cell data takes the rest, lifted to the current records against two loaded markets and a block.
// A damaged record must be refused or read within its bounds, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tools/fuzz/fuzz_tree.h"
#include "views/view_records_old.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!fuzztree::BuildMarkets()) return false;
        STKPTR first(GetMarket(0)->nameTable);
        return BlockMakeList("f", &first, 1) >= 0;
    }();
    if (!ready) abort();
    if (size == 0) return 0;
    static const int kVersions[] = {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 6};
    const int version = kVersions[data[0] % 12];
    const uint8_t* body = data + 1;
    size_t rest = size - 1;
    size_t attrSize = AttrRecordSize(version);
    VIEW_ATTR_15 attr;
    LiftViewAttr(body, rest < attrSize ? rest : attrSize, version, attr);
    MVCDATA_16 cell;
    if (rest > attrSize) LiftCellData(body + attrSize, rest - attrSize, version, cell);
    return 0;
}
