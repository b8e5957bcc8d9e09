#pragma once
// A temporary runtime tree for the benchmarks that need a market table: cfg/mkinfo.cfg, data/ver.id and each
// market's folder with its name table (and quote snapshot), the program folder made the current directory. The
// markets themselves are built by the benchmark (InitMarkets); destruction destroys them and removes the tree.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "marketdata/data_io.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"

namespace bench {

namespace fs = std::filesystem;

struct Variety {
    std::string code;
    uint8_t kind = 100;
    std::vector<std::pair<uint16_t, uint16_t>> sessions = {{900, 1500}};  // HHMM start, end
};

// One market as mkinfo.cfg describes it, with the files of its data folder.
struct Market {
    int16_t id = 2000;
    uint8_t kind = kMarketFutures;
    std::string folder;
    int16_t zoneHours = 8;
    uint16_t capacity = 1000;
    uint16_t openMinute = 900;
    uint16_t closeMinute = 1500;
    std::vector<Variety> varieties = {Variety{}};
    std::string names;   // nametbl.vx, not written when empty
    std::string quotes;  // real.vx, not written when empty
};

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class Record>
void AppendRecord(std::string& bytes, const Record& record) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

inline void CopyField(char* field, size_t size, const std::string& text) {
    memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// A name-table entry with its code and the usual price divisor, the rest zero.
inline NAMEITEM NameItem(const std::string& code) {
    NAMEITEM item;
    memset(&item, 0, sizeof item);
    CopyField(item.code, sizeof item.code, code);
    item.divisor = 1000;
    return item;
}

class Tree {
  public:
    explicit Tree(const std::vector<Market>& markets) {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        if (const char* made = mkdtemp(pattern)) root_ = made;
        if (root_.empty()) return;
        fs::create_directories(root_ / "vexa/program");
        std::string table(kMarketTableFileSize, '\0');
        const uint16_t count = static_cast<uint16_t>(markets.size());
        memcpy(&table[8], &count, 2);
        for (size_t i = 0; i < markets.size() && i < size_t(kMaxMarkets); ++i) {
            const Market& market = markets[i];
            MKTINFO m = Definition(market);
            memcpy(&table[kMarketTableHeader + i * sizeof m], &m, sizeof m);
            const fs::path folder = root_ / "vexa/data" / market.folder;
            fs::create_directories(folder);
            if (!market.names.empty()) WriteBytes(folder / "nametbl.vx", market.names);
            if (!market.quotes.empty()) WriteBytes(folder / "real.vx", market.quotes);
        }
        WriteBytes(root_ / "vexa/cfg/mkinfo.cfg", table);
        const uint32_t version = kDataVersion;
        WriteBytes(root_ / "vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
        previous_ = fs::current_path();
        fs::current_path(root_ / "vexa/program");
    }
    ~Tree() {
        DestroyMarkets();
        if (root_.empty()) return;
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(root_, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool Made() const { return !root_.empty(); }
    // The tree's top folder, holding vexa/ (and whatever a benchmark adds beside it).
    const fs::path& Root() const { return root_; }
    fs::path DataFolder(const std::string& market) const { return root_ / "vexa/data" / market; }

  private:
    static MKTINFO Definition(const Market& market) {
        MKTINFO m;
        memset(&m, 0, sizeof m);
        m.id = market.id;
        m.kind = market.kind;
        CopyField(m.folder, sizeof m.folder, market.folder);
        m.zoneHours = market.zoneHours;
        m.capacity = market.capacity;
        m.openMinute = market.openMinute;
        m.closeMinute = market.closeMinute;
        m.varietyCount = static_cast<uint16_t>(std::min<size_t>(market.varieties.size(), kMaxVarieties));
        for (int v = 0; v < m.varietyCount; ++v) {
            const Variety& from = market.varieties[size_t(v)];
            VARIETYINFO& to = m.varieties[v];
            to.kind = from.kind;
            CopyField(to.code, sizeof to.code, from.code);
            to.sessionCount = static_cast<uint8_t>(std::min<size_t>(from.sessions.size(), kMaxSessions));
            for (int s = 0; s < to.sessionCount; ++s) {
                to.sessionStart[s] = from.sessions[size_t(s)].first;
                to.sessionEnd[s] = from.sessions[size_t(s)].second;
            }
        }
        strcpy(m.extension, "vx");
        return m;
    }

    fs::path root_, previous_;
};

}  // namespace bench
