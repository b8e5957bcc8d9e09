// Builders of market definitions and table files for the market data tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "marketdata/market_info.h"

namespace vxtest {

struct SessionSetup {
    uint16_t start, end;  // HHMM as the file holds them
};

struct VarietySetup {
    uint8_t kind;
    std::string code;
    std::vector<SessionSetup> sessions;
};

struct MarketSetup {
    int16_t id = 1000;
    uint8_t kind = 1;
    std::string name = "市场";
    std::string folder = "mkt";
    int16_t zone = 8;
    uint16_t capacity = 100;
    uint16_t open = 900;    // HHMM
    uint16_t close = 1500;  // HHMM
    std::vector<VarietySetup> varieties = {{100, "IF", {{900, 1130}, {1300, 1500}}}};
    std::string extension = "vx";
};

// Copies at most size - 1 bytes into a zeroed field (the optimiser warns of strncpy's cut on known texts).
inline void CopyCut(char* field, size_t size, const std::string& text) {
    memcpy(field, text.data(), std::min(text.size(), size - 1));
}

inline MKTINFO MakeDefinition(const MarketSetup& s) {
    MKTINFO m;
    memset(&m, 0, sizeof m);
    m.id = s.id;
    m.kind = s.kind;
    CopyCut(m.name, sizeof m.name, s.name);
    CopyCut(m.folder, sizeof m.folder, s.folder);
    m.zoneHours = s.zone;
    m.capacity = s.capacity;
    m.varietyCount = static_cast<uint16_t>(s.varieties.size());
    m.openMinute = s.open;
    m.closeMinute = s.close;
    for (size_t v = 0; v < s.varieties.size() && v < 32; ++v) {
        VARIETYINFO& out = m.varieties[v];
        out.kind = s.varieties[v].kind;
        CopyCut(out.code, sizeof out.code, s.varieties[v].code);
        out.sessionCount = static_cast<uint8_t>(s.varieties[v].sessions.size());
        for (size_t i = 0; i < s.varieties[v].sessions.size() && i < 4; ++i) {
            out.sessionStart[i] = s.varieties[v].sessions[i].start;
            out.sessionEnd[i] = s.varieties[v].sessions[i].end;
        }
    }
    CopyCut(m.extension, sizeof m.extension, s.extension);
    return m;
}

// The bytes of a whole mkinfo.cfg; count is the stored market count (the number of setups unless given).
inline std::string MakeTableFile(const std::vector<MarketSetup>& setups, int count = -1) {
    std::string bytes(kMarketTableFileSize, '\0');
    uint16_t stored = static_cast<uint16_t>(count < 0 ? setups.size() : count);
    memcpy(&bytes[8], &stored, 2);
    for (size_t i = 0; i < setups.size() && i < kMaxMarkets; ++i) {
        MKTINFO m = MakeDefinition(setups[i]);
        memcpy(&bytes[kMarketTableHeader + i * sizeof(MKTINFO)], &m, sizeof m);
    }
    return bytes;
}

inline bool LoadTable(const std::string& bytes) {
    return MarketTableLoadFrom(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace vxtest
