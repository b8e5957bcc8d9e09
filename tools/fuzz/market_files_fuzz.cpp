// Random bytes as the market files a server sends: the market table (mkinfo.cfg, the bytes from its count on laid
// into a whole table) and a market's name table, extra codes and quote snapshot, each loaded as at start-up. A
// damaged file must be refused or read within its bounds, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "marketdata/instrument_lookup.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    if (size == 0) return 0;
    const std::string folder = fuzztree::Root() + "/vexa/data/f/";
    static const std::string goodNames = [&] {
        std::ifstream in(folder + "nametbl.vx", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    if (mode == 0) {
        std::string table(kMarketTableFileSize, '\0');
        memcpy(&table[8], data, size < table.size() - 8 ? size : table.size() - 8);
        MarketTableCheck(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        MarketTableLoadFrom(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        // Back to the table on disk, which the other modes rely on.
        if (!MarketTableLoad()) abort();
        return 0;
    }
    static const char* const kFiles[] = {"", "nametbl.vx", "nametble.vx", "real.vx"};
    fuzztree::WriteBytes(folder + kFiles[mode], data, size);
    InitMarkets(1, nullptr);
    FindInstrument("c1", 0);
    FindInstrument("c9", 0);
    // The next input starts from the sound files again.
    std::remove((folder + kFiles[mode]).c_str());
    fuzztree::WriteBytes(folder + "nametbl.vx", goodNames);
    return 0;
}
