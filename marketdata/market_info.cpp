// Loading the market definitions and looking up varieties.
#include "marketdata/market_info.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/efile.h"
#include "core/text_case.h"
#include "marketdata/market_table.h"

MKTINFO MarketDefinitions[kMaxMarkets];
uint8_t MarketCount = 0;

namespace {

void Terminate(char* field, size_t size) {
    field[size - 1] = '\0';
}

// Sessions run forward and last at most a day, ending by 47:59 of the extended clock; a variety keeps the sessions
// before the first one that does not, so the session arithmetic never walks backwards.
void CheckSessions(const MKTINFO& market, int varietyIndex, VARIETYINFO& variety) {
    for (int s = 0; s < variety.sessionCount; ++s) {
        int start = variety.sessionStart[s], end = variety.sessionEnd[s];
        if (start < end && end - start <= 1440 && end <= 2880) continue;
        fprintf(stderr, "mkinfo.cfg: market %d variety %d: session %d (%d-%d) dropped with those after it\n", market.id,
                varietyIndex, s, start, end);
        variety.sessionCount = static_cast<uint8_t>(s);
        return;
    }
}

// Text ends within its field and holds no control character; plain ASCII when the field is a code or a name for
// files (GBK otherwise).
bool SoundText(const char* field, size_t size, bool ascii) {
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c == 0) return true;
        if (c < 0x20 || c == 0x7F || (ascii && c > 0x7E)) return false;
    }
    return false;
}

// A time of day as HHMM on the extended clock, which runs to 48:00 for a night session.
bool SoundHhmm(uint16_t hhmm) {
    return hhmm % 100 < 60 && hhmm <= 4859;
}

std::string MarketFault(const MKTINFO& m) {
    if (!SoundText(m.name, sizeof m.name, false)) return "its name is not text";
    // A folder name unsafe in a path is text still: the market loads and touches no files.
    if (!SoundText(m.folder, sizeof m.folder, true)) return "its folder is not text";
    if (!SoundText(m.extension, sizeof m.extension, true)) return "its file extension is not text";
    if (m.varietyCount > kMaxVarieties) return "variety count " + std::to_string(m.varietyCount);
    if (!SoundHhmm(m.openMinute) || !SoundHhmm(m.closeMinute)) return "its opening or closing time is not a time";
    for (int v = 0; v < m.varietyCount; ++v) {
        const VARIETYINFO& variety = m.varieties[v];
        const std::string which = "variety " + std::to_string(v) + ": ";
        if (!SoundText(variety.code, sizeof variety.code, true)) return which + "its code is not text";
        if (variety.sessionCount > kMaxSessions) return which + "session count " + std::to_string(variety.sessionCount);
        for (int s = 0; s < variety.sessionCount; ++s)
            if (!SoundHhmm(variety.sessionStart[s]) || !SoundHhmm(variety.sessionEnd[s]))
                return which + "session " + std::to_string(s) + " is not a time";
    }
    return std::string();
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

bool MarketTableCheck(const uint8_t* data, size_t size, std::string* why) {
    auto refuse = [why](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (!data || size < kMarketTableFileSize)
        return refuse(std::to_string(size) + " bytes, a table has " + std::to_string(kMarketTableFileSize));
    uint16_t count;
    memcpy(&count, data + 8, sizeof count);
    if (count > kMaxMarkets) return refuse("market count " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
        MKTINFO m;
        memcpy(&m, data + kMarketTableHeader + size_t(i) * sizeof m, sizeof m);
        const std::string fault = MarketFault(m);
        if (!fault.empty())
            return refuse("market " + std::to_string(i) + " (id " + std::to_string(m.id) + "): " + fault);
    }
    return true;
}

bool MarketTableLoadFrom(const uint8_t* data, size_t size) {
    // A damaged table would leave markets wrongly defined; the table loaded before stays in use. What was wrong is
    // logged, never the file's bytes.
    std::string why;
    if (!MarketTableCheck(data, size, &why)) {
        fprintf(stderr, "mkinfo.cfg: %s; the table loaded before stays\n", why.c_str());
        return false;
    }
    const uint8_t count = data[8];
    memcpy(MarketDefinitions, data + kMarketTableHeader, sizeof MarketDefinitions);
    MarketCount = count;
    MarketTableChanged();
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
            CheckSessions(m, v, variety);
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
        if (EqualsNoCase(m.varieties[v].code, code)) return v;
    }
    return -1;
}
