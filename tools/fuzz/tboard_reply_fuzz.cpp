// Random bytes as a ranking reply file read by the option T-board: the first byte picks the column asked (one with a
// reading rule), the second the side and direction, the rest is the file. The rows hold the fuzz markets'
// instruments: calls of market 2100, puts of market 1000, one strike without a put. Nothing may crash or read past
// the file, and the order is always a permutation of the strikes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "options/option_chain.h"
#include "options/tboard_sort.h"
#include "options/tboard_table_defs.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

constexpr int kColumns[] = {2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 20, 21, 24, 25,
                            26, 27, 28, 29, 30, 45, 59, 60, 61, 75, 82, 83, 84, 85, 86, 87};

void FillChain(OptionChain& chain) {
    for (int i = 0; i < 4; ++i) {
        TStlStk& row = chain.Rows[3000 + 100 * i];
        SetSideContract(row.Call, STKPTR(uint8_t(0), uint8_t(i % 2), uint16_t(i)));
        row.CallPresent = 1;
        if (i == 2) continue;
        SetSideContract(row.Put, STKPTR(uint8_t(1), uint8_t(i % 2), uint16_t(i)));
        row.PutPresent = 1;
    }
    for (const auto& [key, row] : chain.Rows) chain.RowOrder.push_back(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        RegisterOptionsCalculator();
        return fuzztree::BuildMarkets();
    }();
    if (!ready) abort();
    if (size < 2) return 0;
    OptionChain chain;
    FillChain(chain);
    TBoardLayout layout;
    layout.ColumnCount = int32_t(std::size(kColumns));
    std::copy(std::begin(kColumns), std::end(kColumns), layout.ColumnIds);
    TBoardSorter sorter(chain, layout);
    sorter.NewSortColumn = kColumns[data[0] % std::size(kColumns)];
    sorter.NewSortSide = data[1] & 1;
    sorter.NewSortDescending = (data[1] >> 1) & 1;
    const std::string path = fuzztree::Root() + "/VexaUser/reply.tmp";
    fuzztree::WriteBytes(path, data + 2, size - 2);
    std::vector<int> before = chain.RowOrder;
    sorter.ApplySortResult(path);
    std::vector<int> after = chain.RowOrder;
    std::sort(after.begin(), after.end());
    if (after != before) abort();
    return 0;
}
