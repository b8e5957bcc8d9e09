// What the fuzz targets share: a runtime tree in memory (or under /tmp) laid out as run/ is, removed at exit, with the
// program folder as the current folder; two loaded markets for the parsers that look instruments up; and an answer to
// every message box, so that no input waits on a user.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/user_path.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace fuzztree {

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes.data(), bytes.size());
}

// The tree's root; made on first use, removed at exit (the name outlives every static destructor).
inline const std::string& Root() {
    static const std::string* const root = [] {
        // In memory where the machine has it: the saves the inputs cause sync and rename, which on a disk cost
        // far more than the parsing under test.
        char pattern[] = "/dev/shm/vxfuzz-XXXXXX";
        char fallback[] = "/tmp/vxfuzz-XXXXXX";
        const char* folder = mkdtemp(pattern);
        auto* made = new std::string(folder ? folder : mkdtemp(fallback));
        for (const char* dir : {"/vexa/program", "/vexa/cfg/Block", "/vexa/data/f", "/vexa/data/s", "/VexaUser"})
            std::filesystem::create_directories(*made + dir);
        std::filesystem::current_path(*made + "/vexa/program");
        snprintf(UserPath, sizeof UserPath, "%s", "..\\..\\VexaUser\\");
        VxSetMessageBoxResponder([](const VxMessageBoxRequest&) { return IDCANCEL; });
        atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/tmp", ignored);
            std::filesystem::remove_all(Root(), ignored);
        });
        return made;
    }();
    return *root;
}

// Markets 2100 (futures, folder f, a plain and an index variety) and 1000 (stocks, folder s), four instruments
// each (c0..c3), all running.
inline bool BuildMarkets() {
    const std::string root = Root();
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
        memset(&m, 0, sizeof m);
        m.id = markets[i].id;
        m.kind = markets[i].kind;
        m.folder[0] = markets[i].folder;
        m.capacity = 8;
        m.varietyCount = 2;
        m.openMinute = 900;
        m.closeMinute = 1500;
        m.varieties[0].kind = 100;
        m.varieties[1].kind = 10;
        strcpy(m.varieties[0].code, "c");
        strcpy(m.varieties[1].code, "ci");
        for (int v = 0; v < 2; ++v) {
            m.varieties[v].sessionCount = 1;
            m.varieties[v].sessionStart[0] = 900;
            m.varieties[v].sessionEnd[0] = 1500;
        }
        strcpy(m.extension, "vx");
        memcpy(&table[kMarketTableHeader + size_t(i) * sizeof m], &m, sizeof m);
        std::string names;
        for (int n = 0; n < 4; ++n) {
            NAMEITEM item;
            memset(&item, 0, sizeof item);
            item.variety = uint8_t(n % 2);
            snprintf(item.code, sizeof item.code, "c%d", n);
            item.divisor = 1000;
            names.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        WriteBytes(root + "/vexa/data/" + markets[i].folder + "/nametbl.vx", names);
    }
    WriteBytes(root + "/vexa/cfg/mkinfo.cfg", table);
    const uint32_t version = kDataVersion;
    WriteBytes(root + "/vexa/data/ver.id", &version, 4);
    if (!InitMarkets(1, nullptr)) return false;
    for (int m = 0; m < MarketCount; ++m) GetMarket(m)->marketState = kMarketRunning;
    return true;
}

}  // namespace fuzztree
