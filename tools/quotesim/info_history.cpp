// The info server's history replies: bars, ticks, tick details, the day's trend, a past day's trend and ex-rights
// weights, drawn from the instrument's price walk on the trading date and cut into several packets as the server
// does. A request for an unknown market or code is answered with a notice.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <string>
#include <vector>

#include "tools/quotesim/info_history.h"
#include "tools/marketgen/day_path.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/trading_day.h"
#include "tools/quotesim/quote_sim.h"

namespace quotesim {

namespace {

constexpr int kCodeField = 21;

void Put32(std::string& s, size_t at, uint32_t v) {
    memcpy(&s[at], &v, 4);
}
template <typename T>
void Append(std::string& s, const T& v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
uint16_t Get16(const std::string& s, size_t at) {
    uint16_t v = 0;
    if (at + 2 <= s.size()) memcpy(&v, &s[at], 2);
    return v;
}
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= s.size()) memcpy(&v, &s[at], 4);
    return v;
}
std::string CodeAt(const std::string& body, size_t at) {
    if (at >= body.size()) return {};
    return std::string(body.c_str() + at, strnlen(body.c_str() + at, std::min<size_t>(kCodeField, body.size() - at)));
}

uint32_t Packed(int year, int month, int day, int hour, int minute) {
    return uint32_t(minute) | uint32_t(hour) << 6 | uint32_t(day) << 11 | uint32_t(month) << 16 | uint32_t(year) << 20;
}

// Days of the synthetic calendar: its trading days.
struct Day {
    int year, month, day;
    static Day Of(int yyyymmdd) { return {yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100}; }
    void Back() {
        if (--day == 0) {
            if (--month == 0) {
                month = 12;
                --year;
            }
            static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            day = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
        }
    }
    void BackToTradingDay() {
        do Back();
        while (!marketgen::IsTradingDay(year * 10000 + month * 100 + day));
    }
    void Forward() {
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (++day > lengths[month - 1] + (month == 2 && leap ? 1 : 0)) {
            day = 1;
            if (++month == 13) {
                month = 1;
                ++year;
            }
        }
    }
};

// Where a minute of a trading day's sessions lies on the calendar: a night session's evening is the evening of the
// trading day before, its small hours (24:00 and on) the calendar day after that evening.
struct CalendarMinute {
    Day day;
    int hour, minute;
};
CalendarMinute OnCalendar(const Day& tradingDay, int minute) {
    if (minute < 18 * 60) return {tradingDay, minute / 60, minute % 60};
    Day evening = tradingDay;
    evening.BackToTradingDay();
    if (minute < 24 * 60) return {evening, minute / 60, minute % 60};
    evening.Forward();
    return {evening, minute / 60 - 24, minute % 60};
}

// The trading minutes of a day of the variety's sessions, as minutes of the day; each bar or point stands at the
// end of its minute.
std::vector<int> SessionMinutes(const marketgen::VarietyDef& variety) {
    std::vector<int> m;
    for (const auto& [start, end] : variety.sessions)
        for (int t = start / 100 * 60 + start % 100 + 1; t <= end / 100 * 60 + end % 100; ++t) m.push_back(t);
    return m;
}

struct Target {
    const marketgen::MarketDef* market = nullptr;
    const marketgen::InstrumentDef* instrument = nullptr;
};

Target Find(const QuoteSim& sim, uint16_t marketId, const std::string& code) {
    Target t;
    t.market = sim.Market().FindMarket(marketId);
    t.instrument = t.market ? sim.Market().FindInstrument(marketId, code) : nullptr;
    return t;
}

void Refuse(QuoteSim& sim, int client) {
    sim.SendReply(Channel::Info, 2, std::string(3, '\0') + "无此代码", false, client);
}

// One reply as packets: each carries the head bytes (the first packet the first-packet head when one is given)
// and at most perPacket records.
void SendPackets(QuoteSim& sim, int client, uint8_t type, const std::string& head, const std::string& firstHead,
                 const std::vector<std::string>& records, size_t perPacket) {
    size_t packets = records.empty() ? 1 : (records.size() + perPacket - 1) / perPacket;
    std::string bytes;
    for (size_t p = 0; p < packets; ++p) {
        std::string body = p == 0 && !firstHead.empty() ? firstHead : head;
        for (size_t i = p * perPacket; i < records.size() && i < (p + 1) * perPacket; ++i) body += records[i];
        FrameFields f;
        f.type = type;
        f.packetCount = uint8_t(packets);
        f.packetIndex = uint8_t(p);
        bytes += FrameBytes(f, body);
    }
    sim.SendBytes(Channel::Info, bytes, client);
}

// A minute of the day (past 24:00 for the small hours) in the order of a trading day whose night comes first.
int DayOrder(int minute) {
    return minute >= 18 * 60 ? minute - 24 * 60 : minute;
}

// The feed's clock (HHMMSS) as seconds in the variety's day order. Only a variety that trades at night begins its
// next day in the evening; for one that does not, an evening clock is past its day's close, so its whole day stands.
int ClockInDayOrder(uint32_t time, const marketgen::VarietyDef& variety) {
    const bool night = std::any_of(variety.sessions.begin(), variety.sessions.end(),
                                   [](const auto& session) { return session.first >= 1800; });
    // A night market's clock runs past 24:00 until its next night opens: 42:10 is 18:10, before that night.
    const int minute = int(time / 10000 * 60 + time / 100 % 100) % (24 * 60);
    return (night ? DayOrder(minute) : minute) * 60 + int(time % 100);
}

struct BarValues {
    int32_t close, open, high, low;
    double volume;
    uint32_t openInterest;
    float amount;
    int32_t settlement;
    float separateVolume;
};
static_assert(sizeof(BarValues) == 40);

// The day a contract's history shows and whether it is the trading day still under way (its bars and points end at
// the feed's clock, its day bar is the live one). With the feed's clock, the day that clock's calendar moment shows,
// so a simulator left running into a new day answers what one started then would; without it the market's trading
// day, ended at the quote's time (HHMMSS; 0: none): for a variety without a night the day before from 18:00.
struct ShownDay {
    int date = 0;
    bool partial = false;
};
ShownDay ShownDayOf(const QuoteSim& sim, uint16_t marketId, const marketgen::VarietyDef& variety, uint32_t time) {
    marketgen::QuoteBook books(sim.Market());
    uint32_t clockDate = 0, clockTime = 0;
    if (sim.MarketClockOf(marketId, clockDate, clockTime)) {
        // A night market's clock writes the hours before its open past 24:00 on the evening's date.
        Day day = Day::Of(int(clockDate));
        int second = int(clockTime / 10000 * 3600 + clockTime / 100 % 100 * 60 + clockTime % 100);
        for (; second >= 86400; second -= 86400) day.Forward();
        const int calendar = day.year * 10000 + day.month * 100 + day.day;
        const int date = books.DateShown(variety, calendar, second);
        return {date, date == marketgen::TradingDayOf(calendar, second)};
    }
    const int date = time == 0
                         ? sim.Market().TradingDate()
                         : books.DateShown(variety, int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100));
    return {date, date == sim.Market().TradingDate()};
}

// The trading day of the feed's clock, or the market's own without one.
int TradingDayNow(const QuoteSim& sim) {
    uint32_t date = 0, time = 0;
    const auto& markets = sim.Market().Markets();
    if (markets.empty() || !sim.MarketClockOf(markets.front().id, date, time)) return sim.Market().TradingDate();
    Day day = Day::Of(int(date));
    int second = int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100);
    for (; second >= 86400; second -= 86400) day.Forward();
    return marketgen::TradingDayOf(day.year * 10000 + day.month * 100 + day.day, second);
}

// A date's bar of the day's path between two of its trading seconds: prices, highs and lows the quote book's, the
// volume the minutes' own.
struct PathBar {
    int32_t open, high, low, close;
    double volume;
    int32_t settlement = 0;  // a day bar's: the day's settlement price, or its close for a kind without one
    uint32_t interest = 0;   // open interest at the bar's end
};
PathBar BarBetween(marketgen::DayPath& path, const marketgen::DayVolumes& volumes, int from, int to) {
    PathBar bar{};
    bar.open = bar.high = bar.low = path.At(from);
    for (int step = from + 1; step <= to; ++step) {
        const int32_t price = path.At(step);
        if (step == from + 1) bar.open = bar.high = bar.low = price;
        bar.high = std::max(bar.high, price);
        bar.low = std::min(bar.low, price);
    }
    bar.close = path.At(to);
    bar.volume = volumes.Before(to) - volumes.Before(from);
    return bar;
}

// A whole day's bar, kept once made: a date's bar is the same for every request.
PathBar DayBar(uint16_t marketId, const marketgen::VarietyDef& variety, const marketgen::InstrumentDef& instrument,
               int date) {
    static std::mutex lock;
    static std::map<std::tuple<uint16_t, uint64_t, int32_t, int>, PathBar> made;
    const auto key = std::make_tuple(marketId, instrument.walkSeed, instrument.anchorPrice, date);
    {
        std::lock_guard hold(lock);
        if (auto it = made.find(key); it != made.end()) return it->second;
    }
    const marketgen::DayPath::Whole whole = marketgen::DayPath::WholeDay(variety, instrument, date);
    const PathBar bar{
        whole.open,
        whole.high,
        whole.low,
        whole.close,
        marketgen::DayVolumes(marketId, variety, instrument, date).Before(marketgen::TradingSecondsADay(variety)),
        marketgen::SettlesDaily(variety) ? whole.settlement : whole.close,
        marketgen::DayOpenInterest(marketId, variety, instrument, marketgen::NextTradingDay(date))};
    std::lock_guard hold(lock);
    return made.emplace(key, bar).first->second;
}

// Bars of a class (1, 4 or 7 minutes-classes of 1, 5 and 60 minutes; 8 days), newest last, within [first, last]
// when those are set, at most wanted of them. Each is the quote book's path of its date, so a date's bars are the
// same whatever the request, today's end at the feed's clock where the live quotes go on, and the trading day's own
// day bar is the live one.
std::vector<std::string> Bars(const QuoteSim& sim, const Target& t, int barClass, uint32_t first, uint32_t last,
                              uint32_t wanted) {
    LiveFigures live;
    const auto index = uint16_t(t.instrument - t.market->instruments.data());
    const bool clocked = sim.DueFiguresOf(t.market->id, index, live) && live.time != 0;
    const marketgen::VarietyDef& traded = t.market->varieties[t.instrument->variety];
    // Before 18:00 a day variety's trading day is still today; after it, the day shown is the one before.
    const auto [today, partial] = ShownDayOf(sim, t.market->id, traded, clocked ? live.time : 0);
    const int now = ClockInDayOrder(live.time, traded);
    Day day = Day::Of(today);
    if (barClass >= 8 && partial) day.BackToTradingDay();
    const int step = barClass == 7 ? 60 : barClass == 4 ? 5 : 1;
    const auto inRange = [&](uint32_t time) { return (first == 0 || time >= first) && (last == 0 || time <= last); };
    struct Slot {
        uint32_t time;
        int date;
        int minute;  // of the sessions' clock; 0 for a day bar
    };
    std::vector<Slot> slots;  // newest first
    uint32_t matching = 0;
    bool done = false;
    const std::vector<int> minutes = SessionMinutes(traded);
    for (int days = 0; days < 4000 && !done; ++days, day.BackToTradingDay()) {
        const int date = day.year * 10000 + day.month * 100 + day.day;
        std::vector<Slot> ofDay;
        if (barClass >= 8) {
            ofDay.push_back({Packed(day.year, day.month, day.day, 0, 0), date, 0});
        } else {
            // A night not held has no bars.
            const bool night = marketgen::NightSessionHeld(date);
            for (size_t i = minutes.size(); i-- > 0;) {
                if (minutes[i] % step != 0 || (!night && minutes[i] > 18 * 60)) continue;
                if (days == 0 && partial && clocked && DayOrder(minutes[i]) * 60 > now) continue;
                const CalendarMinute at = OnCalendar(day, minutes[i]);
                ofDay.push_back({Packed(at.day.year, at.day.month, at.day.day, at.hour, at.minute), date, minutes[i]});
            }
        }
        for (const Slot& slot : ofDay) {
            slots.push_back(slot);
            matching += inRange(slot.time) ? 1 : 0;
            if (matching >= wanted || (first != 0 && slot.time < first)) done = true;
            if (done) break;
        }
    }
    std::vector<std::string> out;
    std::unique_ptr<marketgen::DayPath> path;
    int interestDate = 0;
    uint32_t opening = 0, closing = 0;
    std::unique_ptr<marketgen::DayVolumes> volumes;
    for (size_t i = slots.size(); i-- > 0;) {
        const Slot& slot = slots[i];
        if (!inRange(slot.time)) continue;
        PathBar bar;
        if (barClass >= 8) {
            bar = DayBar(t.market->id, traded, *t.instrument, slot.date);
        } else {
            if (!path || path->Date() != slot.date)
                path = std::make_unique<marketgen::DayPath>(traded, *t.instrument, slot.date);
            const int to = marketgen::TradingSecondsBefore(traded, slot.minute * 60);
            const int from = marketgen::TradingSecondsBefore(traded, (slot.minute - step) * 60);
            if (interestDate != slot.date) {
                interestDate = slot.date;
                opening = marketgen::DayOpenInterest(t.market->id, traded, *t.instrument, slot.date);
                closing = marketgen::DayOpenInterest(t.market->id, traded, *t.instrument,
                                                     marketgen::NextTradingDay(slot.date));
                volumes = std::make_unique<marketgen::DayVolumes>(t.market->id, traded, *t.instrument, slot.date);
            }
            bar = BarBetween(*path, *volumes, from, to);
            bar.interest = marketgen::InterestAfter(opening, closing, volumes->Before(to),
                                                    volumes->Before(marketgen::TradingSecondsADay(traded)));
        }
        BarValues v{bar.close,
                    bar.open,
                    bar.high,
                    bar.low,
                    bar.volume,
                    bar.interest,
                    float(marketgen::TurnoverOf(traded, bar.volume, bar.close)),
                    bar.settlement != 0 ? bar.settlement : bar.close,
                    float(bar.volume / 4)};
        std::string bytes(2, '\0');
        Append(bytes, slot.time);
        Append(bytes, v);
        out.push_back(bytes);
    }
    if (out.size() > wanted) out.erase(out.begin(), out.end() - long(wanted));
    return out;
}

#pragma pack(push, 1)
struct Tick {
    uint32_t time;
    uint8_t side;
    int32_t price;
    double volume;
    uint32_t openInterest;
};
#pragma pack(pop)
static_assert(sizeof(Tick) == 21);

// The day's ticks: one every five seconds of the sessions, up to the feed's market clock: the quote book's deal and
// volume at each tick's second, so the deal list and the tick chart run into the quotes the feed pushes. They end
// at the quote the feed shows (its last push, or the first it is about to make) as a server's do: the day's high and
// low bound them, the last is its last price, and the volume and open interest end at its figures.
std::vector<std::string> DayTicks(const QuoteSim& sim, const Target& t) {
    LiveFigures live;
    const auto index = uint16_t(t.instrument - t.market->instruments.data());
    const bool shown = sim.DueFiguresOf(t.market->id, index, live);
    const bool fed = shown && live.time != 0 && live.high >= live.low;
    // Even without the feed's figures, the day ends at the market's clock.
    const bool clocked = live.time != 0;
    const marketgen::VarietyDef& variety = t.market->varieties[t.instrument->variety];
    const auto [date, partial] = ShownDayOf(sim, t.market->id, variety, live.time);
    const Day day = Day::Of(date);
    const int now = ClockInDayOrder(live.time, variety);
    marketgen::QuoteBook books(sim.Market());
    std::vector<Tick> ticks;
    const bool night = marketgen::NightSessionHeld(date);
    for (int minute : SessionMinutes(variety)) {
        if (!night && minute > 18 * 60) continue;  // a night not held has no deals
        for (int second = 0; second < 60; second += 5) {
            if (partial && clocked && DayOrder(minute - 1) * 60 + second > now) break;
            const CalendarMinute at = OnCalendar(day, minute - 1);
            const int step = marketgen::TradingSecondsBefore(variety, (minute - 1) * 60 + second);
            const marketgen::Book book = books.AtStep(t.market->id, index, date, step);
            const uint8_t side = uint8_t(1 + (step / 5 & 1));
            ticks.push_back(Tick{uint32_t(second) | uint32_t(at.minute) << 6 | uint32_t(at.hour) << 12 |
                                     uint32_t(at.day.day) << 18 | uint32_t(at.day.month) << 23,
                                 side, book.last, book.volume, book.openInterest});
        }
    }
    if (fed && !ticks.empty()) {
        for (Tick& k : ticks) {
            const int32_t price = k.price;  // packed: no reference to the field
            k.price = std::clamp(price, live.low, live.high);
            const double volume = k.volume;
            k.volume = std::min(volume, live.volume);
        }
        ticks.back().price = live.last;
        ticks.back().volume = live.volume;
        ticks.back().openInterest = live.openInterest;
    }
    std::vector<std::string> out;
    for (const Tick& k : ticks) {
        std::string record;
        Append(record, k);
        out.push_back(record);
    }
    return out;
}

// The day's trend as 44-byte reply records, point 0 before the first minute. With the feed's clock it ends at the
// minute that clock has reached, as a server's does: a point past it would be a later volume that the terminal's
// quote catches up with, taking that point's price for its last. Each point is the quote book at the end of its
// minute, price and volume, so the trend runs into the quotes the feed pushes.
std::vector<std::string> TrendRecords(const QuoteSim& sim, const Target& t, int* lastStep) {
    LiveFigures live;
    const int index = int(t.instrument - t.market->instruments.data());
    sim.DueFiguresOf(t.market->id, uint16_t(index), live);
    const marketgen::VarietyDef& variety = t.market->varieties[t.instrument->variety];
    const auto [date, partial] = ShownDayOf(sim, t.market->id, variety, live.time);
    const int now = ClockInDayOrder(live.time, variety);
    marketgen::QuoteBook books(sim.Market());
    // Each minute's open, high and low are the walk's own within it, so every price lies on the tick grid and the
    // day's high and low bound every minute's.
    marketgen::DayPath path(variety, *t.instrument, date);
    const marketgen::DayVolumes volumes(t.market->id, variety, *t.instrument, date);
    struct Point {
        int32_t price, open, high, low;
        double dayVolume;
        uint32_t interest;
    };
    std::vector<Point> points;
    const std::vector<int> minutes = SessionMinutes(variety);
    int before = 0;
    for (size_t i = 0; i <= minutes.size(); ++i) {
        if (partial && live.time != 0 && i > 0 && DayOrder(minutes[i - 1]) * 60 > now) break;
        const int step = i > 0 ? marketgen::TradingSecondsBefore(variety, minutes[i - 1] * 60) : 0;
        const marketgen::Book book = books.AtStep(t.market->id, index, date, step);
        const PathBar minute = BarBetween(path, volumes, before, step);
        points.push_back({book.last, minute.open, minute.high, minute.low, book.volume, book.openInterest});
        before = step;
        *lastStep = step;
    }
    std::vector<std::string> records;
    // The day's amount and its volume-weighted average price so far, as the live quote counts them (each minute's
    // volume at its price); the average is the server's own, not the minute's price.
    double amount = 0;
    double traded = 0;
    for (const auto& [price, open, high, low, dayVolume, interest] : points) {
        amount += marketgen::TurnoverOf(variety, dayVolume - traded, price);
        traded = dayVolume;
        const int32_t average = dayVolume > 0 ? marketgen::AveragePriceOf(variety, dayVolume, amount) : price;
        std::string r(44, '\0');
        Put32(r, 0, uint32_t(price));
        Put32(r, 4, interest);
        memcpy(&r[8], &dayVolume, 8);
        memcpy(&r[16], &amount, 8);
        Put32(r, 24, uint32_t(open));
        Put32(r, 28, uint32_t(high));
        Put32(r, 32, uint32_t(low));
        const float separate = float(dayVolume / 3);
        memcpy(&r[36], &separate, 4);
        Put32(r, 40, uint32_t(average));
        records.push_back(r);
    }
    return records;
}

}  // namespace

double DayVolumeAt(const marketgen::MarketDef& market, const marketgen::InstrumentDef& instrument, uint32_t time) {
    // As the day's trend counts it: the quote book's volume at that moment of the clock.
    const marketgen::VarietyDef& variety = market.varieties[instrument.variety];
    const int second = int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100);
    return marketgen::DayVolumeBefore(market.id, variety, instrument, 0,
                                      marketgen::TradingSecondsBefore(variety, second));
}

namespace {

// A past day's trend as 36-byte records, point 0 before the first minute; the second minute has no trade. The
// points are that date's quote book at the end of each minute, the path its bars are made of.
std::vector<std::string> HistTrendRecords(const QuoteSim& sim, const Target& t, uint32_t day) {
    const int date = int((day >> 20) * 10000 + (day >> 16 & 0xF) * 100 + (day >> 11 & 0x1F));
    const marketgen::VarietyDef& variety = t.market->varieties[t.instrument->variety];
    const int index = int(t.instrument - t.market->instruments.data());
    marketgen::QuoteBook books(sim.Market());
    std::vector<std::string> records;
    const std::vector<int> minutes = SessionMinutes(variety);
    for (size_t i = 0; i <= minutes.size(); ++i) {
        const int step = i > 0 ? marketgen::TradingSecondsBefore(variety, minutes[i - 1] * 60) : 0;
        const marketgen::Book book = books.AtStep(t.market->id, index, date, step);
        std::string r(36, '\0');
        if (i != 2) {
            const int32_t price = book.last;
            const double volume = book.volume;
            Put32(r, 0, uint32_t(price));
            Put32(r, 4, uint32_t(price));
            Put32(r, 8, book.openInterest);
            memcpy(&r[12], &volume, 8);
            const double amount = marketgen::TurnoverOf(t.market->varieties[t.instrument->variety], volume, price),
                         separate = volume / 2;
            memcpy(&r[20], &amount, 8);
            memcpy(&r[28], &separate, 8);
        }
        records.push_back(r);
    }
    return records;
}

void ServeBars(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 40) return Refuse(sim, client);
    const uint8_t period = uint8_t(b[0]);
    Target t = Find(sim, Get16(b, 1), CodeAt(b, 3));
    if (!t.instrument) return Refuse(sim, client);
    const int barClass = period >= 8 ? 8 : period == 7 ? 7 : period >= 4 ? 4 : 1;
    const uint32_t wanted = Get32(b, 24);
    std::vector<std::string> bars = Bars(sim, t, barClass, Get32(b, 30), Get32(b, 36), wanted);
    std::string head = b.substr(0, 28);
    SendPackets(sim, client, 12, head, {}, bars, 150);
}

void ServeTicks(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 33) return Refuse(sim, client);
    Target t = Find(sim, Get16(b, 0), CodeAt(b, 2));
    if (!t.instrument) return Refuse(sim, client);
    std::vector<std::string> ticks = DayTicks(sim, t);
    const uint32_t held = Get32(b, 23);
    const uint32_t wanted = Get16(b, 27);
    const uint32_t total = uint32_t(ticks.size());
    std::vector<std::string> sent;
    for (uint32_t i = held; i < total && sent.size() < wanted; ++i) sent.push_back(ticks[i]);
    std::string head = b.substr(0, 23);
    head.resize(33, '\0');
    Put32(head, 29, total);
    SendPackets(sim, client, 20, head, {}, sent, 300);
}

void ServeTickDetails(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 27) return Refuse(sim, client);
    Target t = Find(sim, Get16(b, 0), CodeAt(b, 2));
    if (!t.instrument) return Refuse(sim, client);
    std::vector<std::string> ticks = DayTicks(sim, t);
    const size_t count = std::min<size_t>(Get32(b, 23), ticks.size());
    ticks.erase(ticks.begin(), ticks.end() - long(count));
    std::string head = b.substr(0, 23);
    head.resize(27, '\0');
    SendPackets(sim, client, 11, head, {}, ticks, 300);
}

void ServeTrend(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 26) return Refuse(sim, client);
    Target t = Find(sim, Get16(b, 0), CodeAt(b, 2));
    if (!t.instrument) return Refuse(sim, client);
    int updates = 0;
    std::vector<std::string> points = TrendRecords(sim, t, &updates);
    const size_t from = std::min<size_t>(Get16(b, 23), points.size());
    points.erase(points.begin(), points.begin() + long(from));
    std::string head = b.substr(0, 23);
    head.resize(26, '\0');
    std::string firstHead = head;
    firstHead.resize(50, '\0');
    // The previous close of the day the trend shows (a day variety's closed day in the evening).
    LiveFigures live;
    const auto index = uint16_t(t.instrument - t.market->instruments.data());
    sim.DueFiguresOf(t.market->id, index, live);
    marketgen::QuoteBook books(sim.Market());
    const int date = ShownDayOf(sim, t.market->id, t.market->varieties[t.instrument->variety], live.time).date;
    const marketgen::Book opening = books.AtStep(t.market->id, index, date, 0);
    Put32(firstHead, 26, uint32_t(opening.prevClose));
    Put32(firstHead, 30, uint32_t(opening.prevSettlement));
    // The feed quotes a traded contract once a trading second: the count of updates the day's average price was
    // taken over, which the terminal's own average of updates goes on from.
    Put32(firstHead, 46, uint32_t(updates));
    SendPackets(sim, client, 10, head, firstHead, points, 180);
}

void ServeHistoryTrend(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 27) return Refuse(sim, client);
    Target t = Find(sim, Get16(b, 0), CodeAt(b, 2));
    if (!t.instrument) return Refuse(sim, client);
    const uint32_t day = Get32(b, 23);
    std::string head = b.substr(0, 27) + '\0';
    std::string firstHead = head;
    firstHead.resize(48, '\0');
    Put32(firstHead, 28, uint32_t(t.instrument->basePrice));
    SendPackets(sim, client, 31, head, firstHead, HistTrendRecords(sim, t, day), 100);
}

void ServeWeights(QuoteSim& sim, int client, const Frame& request) {
    const std::string& b = request.body;
    if (b.size() < 27) return Refuse(sim, client);
    Target t = Find(sim, Get16(b, 0), CodeAt(b, 6));
    if (!t.instrument) return Refuse(sim, client);
    // Three events, oldest first as the weight file keeps them, in the file's unsigned layout: a bonus of 1 share
    // per 10, a rights issue of 3 per 10 at 80 % of the base price, a cash dividend of 5 % of it per 10 shares.
    std::vector<std::string> records(3);
    Day day = Day::Of(TradingDayNow(sim));
    const uint32_t base = t.instrument->basePrice > 0 ? uint32_t(t.instrument->basePrice) : 10000u;
    for (int i = 2; i >= 0; --i) {
        for (int back = 0; back < 120; ++back) day.BackToTradingDay();
        std::string r(36, '\0');
        Put32(r, 0, Packed(day.year, day.month, day.day, 0, 0));
        if (i == 0) Put32(r, 4, 10000);
        if (i == 1) Put32(r, 8, 30000), Put32(r, 12, base / 10 * 8);
        if (i == 2) Put32(r, 16, base / 20);
        Put32(r, 24, 500000 + uint32_t(i) * 10000);
        Put32(r, 28, 300000 + uint32_t(i) * 10000);
        records[size_t(i)] = r;
    }
    std::string head = b.substr(0, 27);
    SendPackets(sim, client, 18, head, {}, records, 2);
}

}  // namespace

void ServeInfoHistory(QuoteSim& sim) {
    struct Route {
        uint8_t type;
        void (*serve)(QuoteSim&, int, const Frame&);
    };
    static const Route kRoutes[] = {{12, ServeBars},  {20, ServeTicks},        {11, ServeTickDetails},
                                    {10, ServeTrend}, {31, ServeHistoryTrend}, {18, ServeWeights}};
    for (const Route& route : kRoutes)
        sim.OnRequest(Channel::Info, route.type,
                      [serve = route.serve](QuoteSim& s, Channel, int client, const Frame& request) {
                          serve(s, client, request);
                      });
}

}  // namespace quotesim
