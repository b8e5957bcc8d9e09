// Random bytes as the user market tree (usrmkt.dat) and the block files (the type list, a type's index, a block's
// members, the shared and the user's block lists), loaded with every block as at start-up and reloaded, against two
// loaded markets. A damaged file must be refused or read within its bounds, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "marketdata/blocks.h"
#include "marketdata/user_market_tree.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    if (size == 0) return 0;
    static const char* const kFiles[] = {"/vexa/cfg/usrmkt.dat",       "/vexa/cfg/Block/BlockType.idx",
                                         "/vexa/cfg/Block/Block1.idx", "/vexa/cfg/Block/1.dat",
                                         "/vexa/cfg/blocks.ini",       "/VexaUser/blocks.ini"};
    const std::string path = fuzztree::Root() + kFiles[data[0] % 6];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzztree::WriteBytes(path, bytes);
    CUserMarketMgr::CheckFile(bytes);
    CUserMarketMgr::CheckWrittenFile(bytes);
    {
        TBlockGroup blocks;
        BlockReloadAll();
    }
    CUserMarketMgr::FreeInstance();
    std::remove(path.c_str());
    return 0;
}
