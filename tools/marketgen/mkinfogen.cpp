// mkinfogen: writes the synthetic market's definition table, the mkinfo.cfg that dist/cfg ships.
//   mkinfogen <output file>
#include <cstdio>

#include "tools/marketgen/market_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mkinfogen <output file>\n");
        return 2;
    }
    // The table holds no prices, so any seed and date give the same bytes.
    const std::string table = marketgen::MarketTableFile(marketgen::SyntheticMarket(20260105, 20260105));
    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    const bool written = fwrite(table.data(), 1, table.size(), out) == table.size();
    if (fclose(out) != 0 || !written) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
