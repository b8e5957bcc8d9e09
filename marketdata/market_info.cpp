// Loading the market definitions and looking up varieties.
#include "marketdata/market_info.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/efile.h"
#include "marketdata/code_compare.h"

MKTINFO MarketDefinitions[kMaxMarkets];
uint8_t MarketCount = 0;

namespace {

void Terminate(char* field, size_t size) {
    field[size - 1] = '\0';
}

// Sessions run forward and last at most a day, ending by 47:59 of the extended clock; a variety keeps the sessions
// before the first one that does not, so the session arithmetic never walks backwards.
void CheckSessions(const MKTINFO& market, VARIETYINFO& variety) {
    for (int s = 0; s < variety.sessionCount; ++s) {
        int start = variety.sessionStart[s], end = variety.sessionEnd[s];
        if (start < end && end - start <= 1440 && end <= 2880) continue;
        fprintf(stderr, "mkinfo.cfg: market %d variety %.8s: session %d (%d-%d) dropped with those after it\n",
                market.id, variety.code, s, start, end);
        variety.sessionCount = static_cast<uint8_t>(s);
        return;
    }
}

}  // namespace

const char* MarketKindLabel(uint8_t kind) {
    static const char* const kLabels[] = {"国内股票",     "国内期货", "外汇",     "全球指数", "国外期货",
                                          "现货电子交易", "香港股票", "板块指数", "债券"};
    return kind < sizeof kLabels / sizeof kLabels[0] ? kLabels[kind] : "未知";
}

uint16_t HhmmToMinutes(uint16_t hhmm) {
    return static_cast<uint16_t>(hhmm / 100 * 60 + hhmm % 100);
}

bool MarketTableLoadFrom(const uint8_t* data, size_t size) {
    // A short table would leave markets half defined; the table loaded before stays in use.
    if (!data || size < kMarketTableFileSize) {
        fprintf(stderr, "mkinfo.cfg: %zu bytes, a table has %zu; not loaded\n", size, kMarketTableFileSize);
        return false;
    }
    uint8_t count = data[8];
    if (count > kMaxMarkets) {
        fprintf(stderr, "mkinfo.cfg: market count %u taken as %d\n", count, kMaxMarkets);
        count = kMaxMarkets;
    }
    memcpy(MarketDefinitions, data + kMarketTableHeader, sizeof MarketDefinitions);
    MarketCount = count;
    for (MKTINFO& m : MarketDefinitions) {
        Terminate(m.name, sizeof m.name);
        Terminate(m.folder, sizeof m.folder);
        Terminate(m.extension, sizeof m.extension);
        if (m.varietyCount > kMaxVarieties) m.varietyCount = kMaxVarieties;
        for (VARIETYINFO& v : m.varieties) {
            Terminate(v.code, sizeof v.code);
            if (v.sessionCount > kMaxSessions) v.sessionCount = kMaxSessions;
        }
    }
    for (int i = 0; i < count; ++i) {
        MKTINFO& m = MarketDefinitions[i];
        m.openMinute = HhmmToMinutes(m.openMinute);
        m.closeMinute = HhmmToMinutes(m.closeMinute);
        for (int v = 0; v < m.varietyCount; ++v) {
            VARIETYINFO& variety = m.varieties[v];
            for (int s = 0; s < variety.sessionCount; ++s) {
                variety.sessionStart[s] = HhmmToMinutes(variety.sessionStart[s]);
                variety.sessionEnd[s] = HhmmToMinutes(variety.sessionEnd[s]);
            }
            CheckSessions(m, variety);
        }
    }
    return true;
}

bool MarketTableLoad() {
    int32_t h = EFileOpen("..\\cfg\\mkinfo.cfg", "rb", 0);
    if (h <= 0) return false;
    std::vector<uint8_t> bytes(kMarketTableFileSize);
    uint32_t got = EFileRead(h, bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
    EFileClose(h);
    return MarketTableLoadFrom(bytes.data(), got);
}

int FindVarietyByCode(int market, const char* code) {
    if (market < 0 || market >= MarketCount || !code) return -1;
    const MKTINFO& m = MarketDefinitions[market];
    for (int v = 0; v < m.varietyCount; ++v) {
        if (SameTextNoCase(m.varieties[v].code, code)) return v;
    }
    return -1;
}
