// Writes the start page the first run opens (cfg/vavuri0.ppg) with the page writer, on the first contract of the
// first futures exchange block the quote simulator serves.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/marketgen/exchange_blocks.h"
#include "tools/quotesim/quote_sim.h"
#include "views/page_file.h"

namespace {

std::string FirstBlockContract() {
    const quotesim::Options served;
    const marketgen::SyntheticMarket market(served.seed, served.tradingDate);
    for (const auto& type : marketgen::ExchangeBlocks(market))
        for (const auto& block : type.blocks)
            for (const auto& member : block.members)
                if (const marketgen::MarketDef* m = market.FindMarket(member.marketId))
                    return m->folder + " " + member.code;
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: pagegen <output page file>\n");
        return 2;
    }
    const std::vector<uint8_t> image = StartPageImage(FirstBlockContract().c_str());
    FILE* out = fopen(argv[1], "wb");
    if (!out) return 1;
    const bool whole = fwrite(image.data(), 1, image.size(), out) == image.size();
    return fclose(out) == 0 && whole ? 0 : 1;
}
