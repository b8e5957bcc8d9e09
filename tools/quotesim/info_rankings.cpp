// The simulated info server's rankings: a record per instrument asked, with the figures of its seeded day.
#include "tools/quotesim/info_rankings.h"

#include <algorithm>
#include <cstring>

#include "tools/marketgen/price_walk.h"
#include "tools/quotesim/frame_writer.h"

namespace quotesim {

namespace {

constexpr uint16_t kWholeMarket = 0xFFFF;
constexpr uint8_t kStrengthCode = 17;
constexpr uint16_t kShanghai = 1000, kShenzhen = 1001;

// The argument's type sets the width on the wire, 4 bytes for an int32_t and 8 for a double, so
// changing the type of a RankingDay field changes the record layout.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// A read that would pass the end of the string gives zero instead.
template <typename T>
T Get(const std::string& s, size_t at) {
    T v{};
    if (at + sizeof v <= s.size()) memcpy(&v, s.data() + at, sizeof v);
    return v;
}

std::string Id(uint16_t marketId, uint16_t index) {
    std::string out;
    Put(out, marketId);
    Put(out, index);
    return out;
}

// The stock markets' reference for the strength column: their composite index's last and previous close.
std::string Reference(const marketgen::SyntheticMarket& market, uint16_t marketId, const char* code,
                      const QuoteSim* live) {
    const marketgen::MarketDef* def = market.FindMarket(marketId);
    if (def)
        for (size_t i = 0; i < def->instruments.size(); ++i)
            if (def->instruments[i].code == code) {
                const RankingDay day = RankingDayOf(market, *def, uint16_t(i), live);
                std::string out = Id(marketId, uint16_t(i));
                Put(out, day.last);
                Put(out, day.prevClose);
                return out;
            }
    // A missing market or index still fills the 12 bytes of id, last and previous close, so the
    // records after it keep their offset.
    return std::string(12, '\0');
}

}  // namespace

// The prices come from the instrument's walk and most other figures from its index, so
// neighbouring instruments differ in a predictable way. An index outside the market gives an
// all-zero day.
RankingDay RankingDayOf(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& def, uint16_t index) {
    RankingDay d;
    if (index >= def.instruments.size()) return d;
    const marketgen::InstrumentDef& ins = def.instruments[index];
    const marketgen::VarietyDef& variety = def.varieties[ins.variety];
    marketgen::PriceWalk walk = market.WalkOf(def, ins);
    d.prevClose = ins.basePrice;
    // Between 4 and 14 steps. The minimum of 4 keeps steps - 4 below from going negative, so the
    // walk always sets the earlier price.
    const int steps = 4 + index % 11;
    // High and low start at the previous close, so the day's range includes it even when the walk
    // stays on one side.
    d.high = d.low = d.earlier = d.prevClose;
    for (int s = 0; s < steps; ++s) {
        const int32_t p = walk.Next();
        if (s == 0) d.open = p;
        // Three steps before the last one: index 7 walks 11 steps and takes step 7, with step 10
        // as the last price. With 4 steps this is the opening price.
        if (s == steps - 4) d.earlier = p;
        d.high = std::max(d.high, p);
        d.low = std::min(d.low, p);
        d.last = p;
    }
    d.bid = d.last - variety.tick;
    d.ask = d.last + variety.tick;
    // The midpoint of open and last, summed in 64 bits so that two large prices cannot overflow.
    d.average = int32_t((int64_t(d.open) + d.last) / 2);
    // Index 7 with its 11 steps gives 1000 + 259 + 110 = 1369.
    d.volume = 1000.0 + 37.0 * index + 10.0 * steps;
    d.turnover = marketgen::TurnoverOf(variety, d.volume, d.average);
    d.currentVolume = 1 + index % 9;
    d.bidVolume = 20 + index % 17;
    d.askVolume = 15 + index % 23;
    d.openInterest = 5000 + 13 * int32_t(index);
    // The change since the previous day runs from +50 down to -49 with the index: index 7 has 5091
    // against 5048, a change of +43.
    d.prevOpenInterest = d.openInterest - 50 + int32_t(index % 100);
    // The divisor is 2, 3 or 4, which is then the ratio of the day's volume to its base.
    d.volumeBase = d.volume / (2 + index % 3);
    d.historicalVolatility = 0.15 + 0.01 * (index % 10);
    d.impliedVolatility = d.historicalVolatility + 0.02;
    // A strike above zero marks an option and keeps the division below from dividing by zero;
    // other instruments keep zero for both figures.
    if (ins.option.strike > 0) {
        d.moneyness = double(d.last - ins.option.strike) / ins.option.strike;
        // Calls run from 0.50 to 0.89 and puts from -0.50 to -0.11, repeating every 40
        // instruments.
        d.delta = ins.option.call ? 0.5 + 0.01 * (index % 40) : -0.5 + 0.01 * (index % 40);
    }
    return d;
}

// Starts from the seeded day and overwrites what the feed supplies. Figures it does not supply,
// such as the bid and ask volumes, the volume base and the volatilities, stay seeded.
RankingDay RankingDayOf(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& def, uint16_t index,
                        const QuoteSim* live) {
    RankingDay d = RankingDayOf(market, def, index);
    // The index is tested again because the variety lookup further down reads the instrument list
    // directly.
    if (!live || !live->HasLiveSource() || index >= def.instruments.size()) return d;
    LiveFigures f;
    // Only prices and traded volume are cleared in this case; the previous close and the open
    // interest remain the seeded ones.
    if (!live->LiveFiguresOf(def.id, index, f)) {
        // Not traded yet today: the terminal shows no price for it either.
        d.open = d.high = d.low = d.last = d.bid = d.ask = d.average = d.earlier = 0;
        d.volume = d.turnover = d.currentVolume = 0;
        return d;
    }
    const marketgen::VarietyDef& variety = def.varieties[def.instruments[index].variety];
    const int32_t tick = variety.tick;
    // The change a ranking sorts by counts from what the board's does: a settled kind's previous settlement.
    d.prevClose = f.prevSettlement != 0 ? f.prevSettlement : f.prevClose;
    d.open = f.open;
    d.high = f.high;
    d.low = f.low;
    d.last = f.last;
    // The live figures used here hold no price from a few minutes ago, so the opening price stands
    // in and the speed column measures the move since the open.
    d.earlier = f.open;
    d.bid = f.last - tick;
    d.ask = f.last + tick;
    d.volume = f.volume;
    d.turnover = f.turnover;
    // Without volume there is nothing to average, so the last price is used.
    d.average = f.volume > 0 ? marketgen::AveragePriceOf(variety, f.volume, f.turnover) : f.last;
    d.openInterest = int32_t(f.openInterest);
    d.prevOpenInterest = int32_t(f.prevOpenInterest);
    return d;
}

// These sizes must agree with what RankingRecord writes for the same code. RankingRecord also uses
// a result of 0 to reject a code, so a new code needs a case in both switches: with one only here
// its record would be a bare id.
int RankingRecordBytes(uint8_t sortCode) {
    switch (sortCode) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 12:
        case 21:
        case 22:
        case 23:
        case 24:
            return 4;
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
        case 30:
        case 31:
        case 32:
        case 14:
        case 15:
        case 17:
        case 25:
        case 26:
            return 8;
        case 13:
            return 12;
        case 16:
        case 18:
        case 37:
            return 16;
        default:
            return 0;
    }
}

std::string RankingRecord(const marketgen::SyntheticMarket& market, uint8_t sortCode, uint16_t marketId, uint16_t index,
                          const QuoteSim* live) {
    const marketgen::MarketDef* def = market.FindMarket(marketId);
    if (!def || index >= def->instruments.size() || RankingRecordBytes(sortCode) == 0) return {};
    // The figures are looked up by the synthetic index, while the id written next carries the
    // position in the served code table when there is a live simulator. Keep the two apart, or a
    // record would show another instrument's figures.
    const RankingDay d = RankingDayOf(market, *def, index, live);
    std::string r = Id(marketId, live ? live->ServedPosition(marketId, index) : index);
    switch (sortCode) {
        case 0:
            Put(r, d.prevClose);
            break;
        case 1:
            Put(r, d.open);
            break;
        case 2:
            Put(r, d.high);
            break;
        case 3:
            Put(r, d.low);
            break;
        case 4:
            Put(r, d.last);
            break;
        case 8:
            Put(r, d.bid);
            break;
        case 9:
            Put(r, d.ask);
            break;
        // Both codes send the same average price.
        case 12:
        case 21:
            Put(r, d.average);
            break;
        case 22:
            Put(r, d.openInterest);
            break;
        case 23:
            Put(r, d.prevClose);
            break;
        case 24:
            Put(r, d.prevOpenInterest);
            break;
        case 5:
            Put(r, d.volume);
            break;
        case 6:
            Put(r, d.turnover);
            break;
        case 7:
            Put(r, d.currentVolume);
            break;
        case 10:
            Put(r, d.bidVolume);
            break;
        case 11:
            Put(r, d.askVolume);
            break;
        case 30:
            Put(r, d.historicalVolatility);
            break;
        case 31:
            Put(r, d.impliedVolatility);
            break;
        case 32:
            Put(r, d.moneyness);
            break;
        case 14:
        case 15:
        // The three codes share the pair of last and previous close; what sets code 17 apart is
        // the index references RankingReplyData puts before its records.
        case kStrengthCode:
            Put(r, d.last);
            Put(r, d.prevClose);
            break;
        case 25:
            Put(r, d.last);
            Put(r, d.earlier);
            break;
        case 26:
            Put(r, d.openInterest);
            Put(r, d.prevOpenInterest);
            break;
        case 13:
            Put(r, d.high);
            Put(r, d.low);
            Put(r, d.prevClose);
            break;
        case 16:
            Put(r, d.volume);
            Put(r, d.volumeBase);
            break;
        case 18:
            Put(r, d.bidVolume);
            Put(r, d.askVolume);
            break;
        // Mixed widths: two 4-byte prices and an 8-byte delta, written without padding, make the
        // 16 bytes declared for this code.
        case 37:
            Put(r, d.last);
            Put(r, d.prevClose);
            Put(r, d.delta);
            break;
        default:
            break;
    }
    return r;
}

// Byte 0 of the request is the sort code, bytes 1 to 4 choose the form, and two 16-bit values
// follow at 5 and 7. Zero in bytes 1 to 4 means a list, with the first value as its count;
// otherwise the values are a market id and a variety.
std::vector<std::pair<uint16_t, uint16_t>> RankedInstruments(const marketgen::SyntheticMarket& market,
                                                             const std::string& request) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    // Shorter than the fixed 9 bytes, the request names no instruments.
    if (request.size() < 9) return out;
    const uint16_t first = Get<uint16_t>(request, 5), second = Get<uint16_t>(request, 7);
    if (Get<uint32_t>(request, 1) == 0) {
        // The loop stops at the count or at the last complete 4-byte entry, whichever comes first:
        // a count of 3 in a 17-byte request yields 2 pairs. Duplicates and unknown ids are kept
        // here.
        for (size_t i = 0; i < first && 9 + 4 * i + 4 <= request.size(); ++i)
            out.push_back({Get<uint16_t>(request, 9 + 4 * i), Get<uint16_t>(request, 11 + 4 * i)});
        return out;
    }
    const marketgen::MarketDef* def = market.FindMarket(first);
    if (!def) return out;
    for (size_t i = 0; i < def->instruments.size(); ++i)
        if (second == kWholeMarket || def->instruments[i].variety == second) out.push_back({first, uint16_t(i)});
    return out;
}

std::string RankingReplyData(const marketgen::SyntheticMarket& market, const std::string& request, int recordsLeftOut,
                             const QuoteSim* live) {
    if (request.empty()) return {};
    const uint8_t code = uint8_t(request[0]);
    std::string data;
    // The two references come to 24 bytes and go ahead of the records, even when no instrument was
    // asked.
    if (code == kStrengthCode)
        data = Reference(market, kShanghai, "000001", live) + Reference(market, kShenzhen, "399001", live);
    auto asked = RankedInstruments(market, request);
    // A list the client sent is in the numbering of the code table it downloaded.
    if (live && Get<uint32_t>(request, 1) == 0)
        for (auto& [marketId, index] : asked) index = live->SyntheticPosition(marketId, index);
    // Clamped at both ends: of 5 instruments, leaving out 2 keeps 3, leaving out 7 keeps none, and
    // a negative number keeps all 5. The cut counts instruments asked, before unknown ones drop
    // out.
    asked.resize(asked.size() - std::min<size_t>(asked.size(), size_t(std::max(recordsLeftOut, 0))));
    // An unknown instrument or an unranked code adds an empty string, so it leaves no gap in the
    // data.
    for (const auto& [marketId, index] : asked) data += RankingRecord(market, code, marketId, index, live);
    return data;
}

std::vector<std::string> RankingReplyFrames(uint8_t sortCode, const std::string& data) {
    // One byte of each body is kept for the sort code.
    constexpr size_t kRoom = kMaxBody - 1;
    // Rounds up, so kRoom + 1 bytes take two packets. Empty data still makes one packet holding
    // the sort code alone, which gives the client an answer.
    const size_t packets = std::max<size_t>(1, (data.size() + kRoom - 1) / kRoom);
    std::vector<std::string> frames;
    // The packet count travels in one byte, so a reply needing more than 255 packets produces no
    // frames.
    if (packets > 255) return frames;
    for (size_t i = 0; i < packets; ++i) {
        FrameFields f;
        f.type = kRankingFrame;
        f.packetCount = uint8_t(packets);
        f.packetIndex = uint8_t(i);
        const size_t at = i * kRoom;
        // The data are cut by length and not at record ends, so a record may continue in the next
        // packet and must be read from the joined data.
        frames.push_back(FrameBytes(f, std::string(1, char(sortCode)) + data.substr(std::min(at, data.size()), kRoom)));
    }
    return frames;
}

void ServeRankings(QuoteSim& sim, int recordsLeftOut) {
    // recordsLeftOut is captured by value because the handler runs after this function has
    // returned.
    sim.OnRequest(Channel::Info, kRankingFrame, [recordsLeftOut](QuoteSim& s, Channel ch, int client, const Frame& f) {
        // Without a first byte there is no sort code to answer with, so the request gets no reply.
        if (f.body.empty()) return;
        std::string bytes;
        for (const std::string& frame :
             RankingReplyFrames(uint8_t(f.body[0]), RankingReplyData(s.Market(), f.body, recordsLeftOut, &s)))
            bytes += frame;
        // All packets of the reply are joined and go out in a single send to the client that
        // asked.
        s.SendBytes(ch, bytes, client);
    });
}

}  // namespace quotesim

namespace quotesim {

// A null faults pointer is allowed and serves every reply whole.
void ServeRankings(QuoteSim& sim, RankingFaults* faults) {
    sim.OnRequest(Channel::Info, kRankingFrame, [faults](QuoteSim& s, Channel ch, int client, const Frame& f) {
        if (f.body.empty()) return;
        // A count above 0 takes one off and spoils this reply.
        auto take = [](std::atomic<int>& count) {
            int n = count.load();
            // A failed exchange reloads n, so the loop ends either with one unit taken or with the
            // count at zero. If two requests race for a count of 1, one gets it and the other sees
            // 0; the count never drops below zero on this path.
            while (n > 0 && !count.compare_exchange_weak(n, n - 1)) {
            }
            return n > 0;
        };
        // Tested first, so a withheld request does not use up a cutShort.
        if (faults && take(faults->withheld)) return;
        std::string data = RankingReplyData(s.Market(), f.body, 0, &s);
        // The byte is dropped before framing, so packet count and bodies fit the shortened data.
        // The count is taken before the emptiness test, so a reply without data uses one up too.
        if (faults && take(faults->cutShort) && !data.empty()) data.pop_back();
        std::string bytes;
        for (const std::string& frame : RankingReplyFrames(uint8_t(f.body[0]), data)) bytes += frame;
        s.SendBytes(ch, bytes, client);
    });
}

}  // namespace quotesim
