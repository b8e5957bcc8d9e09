// Random market clock records of the real-time channel (market, date, time, and a state record now and then)
// applied in turn to the two markets of the table: whatever they say, a market's clock never moves back, and never
// moves on by more than a day at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/frame_header.h"
#include "net/real_clnt.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

// Seconds since 1970 of a clock whose hours may pass 24.
int64_t Seconds(const DateTimeParts& t) {
    const int64_t y = int64_t(t.year) - (t.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * ((int64_t(t.month) + 9) % 12) + 2) / 5 + t.day - 1;
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    return days * 86400 + int64_t(t.hour) * 3600 + t.minute * 60 + t.second;
}

void Put(std::string& out, const void* value, size_t size) {
    out.append(static_cast<const char*>(value), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    TRealDataClnt client;
    // Every input starts from the same clock, set as a login sets it.
    for (int m = 0; m < MarketCount; ++m) GetMarket(m)->SetServerTime(DateTimeParts(2026, 1, 6, 10, 0, 0));
    // Each 9 input bytes are one record: a selector (market, kind), the date and the time.
    for (size_t at = 0; at + 9 <= size; at += 9) {
        const uint8_t selector = data[at];
        const uint16_t marketId = selector & 1 ? 1000 : 2100;
        uint32_t date, time;
        memcpy(&date, data + at + 1, 4);
        memcpy(&time, data + at + 5, 4);
        // The low values are moved near the start clock, so that the nearby and the absurd both come.
        if (selector & 2) date = 20260100 + date % 40;
        if (selector & 4) time = time % 480000;
        std::string record;
        const bool state = selector & 8;
        const uint8_t kind = state ? 32 : 31, length = state ? 11 : 10;
        // The 2-byte record header: the kind in the low 6 bits, the length above.
        const uint16_t head = uint16_t(kind | (length << 6));
        Put(record, &head, 2);
        Put(record, &marketId, 2);
        if (state) record.push_back(char(2));
        Put(record, &date, 4);
        Put(record, &time, 4);
        TMarketData* market = GetMarket(marketId == 1000 ? 1 : 0);
        const DateTimeParts before = market->marketClock;
        const FrameHeader header{kFrameMagic, kFrameRealtimeRecords, 1, 0, uint16_t(record.size()), 0, 0, 0};
        record.insert(0, reinterpret_cast<const char*>(&header), sizeof header);
        client.FeedReceived(record.data(), int(record.size()));
        const DateTimeParts& after = market->marketClock;
        if (Seconds(after) < Seconds(before)) abort();
        // A day, and the moments the run itself has taken.
        if (Seconds(after) - Seconds(before) > 86400 + 60) abort();
    }
    return 0;
}
