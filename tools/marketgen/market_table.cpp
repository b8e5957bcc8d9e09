// Market definitions of the synthetic market: the info server's data and the table file built from them.
#include "tools/marketgen/market_table.h"

#include <cstring>

#include "tools/marketgen/record_bytes.h"

namespace marketgen {

namespace {

constexpr size_t kEntrySize = 54;    // a market head or a variety entry as sent
constexpr size_t kHeadKept = 43;     // the part of a market head the table keeps
constexpr size_t kVarietySize = 53;  // a variety slot of the table
constexpr size_t kRecordSize = 1743;
constexpr size_t kMaxMarkets = 128;
constexpr size_t kMaxVarieties = 32;
constexpr size_t kTableHeader = 10;
constexpr size_t kExtensionAt = 1739;
constexpr uint32_t kStamp[2] = {1, 2};
constexpr int16_t kZoneHours = 8;

// Each variety trades in its own sessions within its market's hours.
constexpr size_t kMaxSessions = 4;

std::string MarketHead(const MarketDef& m) {
    std::string entry;
    Put<int16_t>(entry, int16_t(m.id));
    entry.push_back(char(m.kind));
    PutText(entry, m.name, 21);
    PutText(entry, m.folder, 9);
    Put<int16_t>(entry, kZoneHours);
    Put<uint16_t>(entry, uint16_t(m.instruments.size() + 100));  // room for listings added during the day
    Put<uint16_t>(entry, uint16_t(m.varieties.size()));
    Put<uint16_t>(entry, m.open);
    Put<uint16_t>(entry, m.close);
    entry.resize(kEntrySize, '\0');
    return entry;
}

std::string VarietyEntry(const VarietyDef& v) {
    std::string entry;
    entry.push_back(char(v.kind));
    entry.append(21, '\0');
    PutText(entry, v.code, 9);
    const size_t sessions = v.sessions.size() < kMaxSessions ? v.sessions.size() : kMaxSessions;
    entry.push_back(char(sessions));
    for (size_t s = 0; s < kMaxSessions; ++s) Put<uint16_t>(entry, s < sessions ? v.sessions[s].first : 0);
    for (size_t s = 0; s < kMaxSessions; ++s) Put<uint16_t>(entry, s < sessions ? v.sessions[s].second : 0);
    entry.resize(kEntrySize, '\0');
    return entry;
}

}  // namespace

std::string MarketInfoData(const SyntheticMarket& market) {
    std::string out;
    Put<uint32_t>(out, kStamp[0]);
    Put<uint32_t>(out, kStamp[1]);
    Put<uint16_t>(out, uint16_t(market.Markets().size()));
    for (const auto& m : market.Markets()) {
        out += MarketHead(m);
        for (const auto& v : m.varieties) out += VarietyEntry(v);
    }
    return out;
}

std::string MarketTableFile(const SyntheticMarket& market) {
    std::string table(kTableHeader + kMaxMarkets * kRecordSize, '\0');
    const std::string data = MarketInfoData(market);
    memcpy(&table[0], data.data(), kTableHeader);
    size_t m = 0;
    for (const auto& def : market.Markets()) {
        if (m == kMaxMarkets) break;
        char* record = &table[kTableHeader + m * kRecordSize];
        memcpy(record, MarketHead(def).data(), kHeadKept);
        for (size_t v = 0; v < def.varieties.size() && v < kMaxVarieties; ++v)
            memcpy(record + kHeadKept + v * kVarietySize, VarietyEntry(def.varieties[v]).data(), kVarietySize);
        memcpy(record + kExtensionAt, "vx", 3);
        ++m;
    }
    return table;
}

}  // namespace marketgen
