// Random bytes on the real-time channel: cut into frames, decoded and applied to a market table of two markets,
// in receive-sized pieces. Nothing may crash, hang or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "net/real_clnt.h"
#include "net/real_records.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Markets 2100 (futures, a plain and an index variety) and 1000 (stocks), a few instruments each, all running.
bool BuildMarkets() {
    // mkdtemp fills in the final name inside pattern, so the array must be writable. root is
    // static, which lets the exit handler use it without a capture.
    char pattern[] = "/tmp/vxfuzz-XXXXXX";
    static const std::string root = mkdtemp(pattern);
    // Registered once root is constructed, so it runs before root is destroyed. It leaves the tree
    // before deleting it, and the error_code overloads keep a failed cleanup from throwing during
    // exit.
    atexit([] {
        std::error_code ignored;
        fs::current_path("/tmp", ignored);
        fs::remove_all(root, ignored);
    });
    // WriteBytes creates no folders and reports no failure, so these must exist before the first
    // write.
    for (const char* dir : {"/vexa/program", "/vexa/cfg", "/vexa/data/f", "/vexa/data/s", "/VexaUser"})
        fs::create_directories(root + dir);
    std::string table(kMarketTableFileSize, '\0');
    const uint16_t count = 2;
    memcpy(&table[8], &count, 2);
    const struct {
        int16_t id;
        uint8_t kind;
        char folder;
    } markets[] = {{2100, kMarketFutures, 'f'}, {1000, 0, 's'}};
    for (int i = 0; i < 2; ++i) {
        MKTINFO m;
        // Zeroing first also ends the one-letter folder text set below.
        memset(&m, 0, sizeof m);
        m.id = markets[i].id;
        m.kind = markets[i].kind;
        m.folder[0] = markets[i].folder;
        m.capacity = 8;
        m.varietyCount = 2;
        m.openMinute = 540;
        m.closeMinute = 900;
        m.varieties[0].kind = 100;
        m.varieties[1].kind = 10;
        for (int v = 0; v < 2; ++v) {
            m.varieties[v].sessionCount = 1;
            m.varieties[v].sessionStart[0] = 900;
            m.varieties[v].sessionEnd[0] = 1500;
        }
        strcpy(m.extension, "vx");
        // Records lie back to back behind the header: market 1 starts at kMarketTableHeader +
        // sizeof m.
        memcpy(&table[kMarketTableHeader + size_t(i) * sizeof m], &m, sizeof m);
        std::string names;
        for (int n = 0; n < 4; ++n) {
            NAMEITEM item;
            memset(&item, 0, sizeof item);
            // Alternates the varieties: c0 and c2 get variety 0, c1 and c3 variety 1.
            item.variety = uint8_t(n % 2);
            snprintf(item.code, sizeof item.code, "c%d", n);
            item.divisor = 1000;
            names.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        WriteBytes(root + "/vexa/data/" + markets[i].folder + "/nametbl.vx", names);
    }
    WriteBytes(root + "/vexa/cfg/mkinfo.cfg", table);
    const uint32_t version = kDataVersion;
    WriteBytes(root + "/vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
    // InitMarkets is handed no root, so the working directory is set before the call.
    fs::current_path(root + "/vexa/program");
    if (!InitMarkets(1, nullptr)) return false;
    for (int m = 0; m < MarketCount; ++m) GetMarket(m)->marketState = kMarketRunning;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process, so the market table carries over from one input to the next.
    static const bool ready = BuildMarkets();
    if (!ready) abort();
    if (size == 0) return 0;
    DecompressMode = data[0] % 3;
    // The first byte also sets the size of the pieces the stream arrives in.
    const size_t piece = 1 + data[0] * 37u;
    // A new client for each input, so no unfinished frame is left over from the last one.
    TRealDataClnt client;
    for (size_t at = 1; at < size; at += piece) {
        // The last piece is cut to what remains: with size 100 and a first byte of 1, piece is 38
        // and the lengths are 38, 38 and 23.
        const size_t length = size - at < piece ? size - at : piece;
        if (!client.FeedReceived(reinterpret_cast<const char*>(data + at), int(length))) break;
    }
    return 0;
}
