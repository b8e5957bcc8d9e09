// The simulator's real-time records and the live feed behind the real-time channel.
#include "tools/quotesim/realtime_feed.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>

#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/info_history.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/wmc15_encoder.h"

namespace quotesim {

namespace {

constexpr uint8_t kRealtimeLoginType = 103;
constexpr uint8_t kSubscriptionType = 100;
constexpr size_t kSubscriptionBody = 1030;
constexpr int kRecordsPerFrame = 30;
constexpr int kPushesPerSecond = 10;
constexpr int kSnapshotsPerSecond = 2;
// Room left under the 8192 bytes of a frame's body for one more quote with its base fields and option items.
constexpr size_t kFrameBodyLimit = 7000;

template <typename T>
void Put(std::string& s, size_t at, T v) {
    memcpy(&s[at], &v, sizeof v);
}

void PutCode(std::string& s, size_t at, const std::string& code) {
    memcpy(&s[at], code.data(), code.size() < 20 ? code.size() : 20);
}

int LevelsOf(int kind) {
    switch (kind) {
        case 1:
        case 5:
            return 1;
        case 2:
        case 6:
            return 5;
        case 3:
            return 10;
        case 4:
            return 3;
        default:
            return 0;
    }
}

// Each kind of market sends its quotes in one record kind: futures with five levels and the settlement, foreign
// futures with three, options and spot with one, Shanghai stocks with ten levels, Shenzhen's with five, stock options
// with one, indexes without a book.
int KindOf(const marketgen::MarketDef& m, const marketgen::VarietyDef& v) {
    if (v.kind == marketgen::kVarietyIndex) return 10;
    if (v.kind == marketgen::kVarietyStockOption) return 1;
    if (v.kind >= marketgen::kVarietyFuturesOption && v.kind <= marketgen::kVarietyIndexOption) return 5;
    switch (m.kind) {
        case marketgen::MarketKind::DomesticFutures:
            return 6;
        case marketgen::MarketKind::ForeignFutures:
            return 4;
        case marketgen::MarketKind::Spot:
            return 5;
        default:
            return m.id == 1000 ? 3 : 2;
    }
}

int SecondOf(uint32_t clock) {
    return int(clock / 10000 * 3600 + clock / 100 % 100 * 60 + clock % 100);
}

std::string StockCode(uint16_t marketId, int n) {
    char code[8];
    snprintf(code, sizeof code, marketId == 1000 ? "6%05d" : "00%04d", n + 1);
    return code;
}

}  // namespace

std::string RecordBytes(int kind, const std::string& body) {
    const uint16_t header = uint16_t((kind & 0x3F) | (body.size() << 6));
    std::string out(2, '\0');
    Put(out, 0, header);
    return out + body;
}

std::string QuoteRecordBytes(int kind, const QuoteFields& q) {
    const int n = LevelsOf(kind);
    const bool settlement = kind == 5 || kind == 6;
    const size_t shift = settlement ? 4 : 0;
    std::string b(67 + shift + 16 * size_t(n), '\0');
    Put(b, 0, q.marketId);
    Put(b, 2, q.time);
    Put(b, 6, q.high);
    Put(b, 10, q.low);
    Put(b, 14, q.last);
    if (settlement) Put(b, 18, q.settlement);
    Put(b, 18 + shift, q.totalVolume);
    Put(b, 26 + shift, q.openInterest);
    Put(b, 30 + shift, q.turnover);
    Put(b, 38 + shift, q.currentVolume);
    PutCode(b, 42 + shift, q.code);
    Put(b, 63 + shift, q.average);
    for (int i = 0; i < n; ++i) {
        Put(b, 67 + shift + 8 * size_t(i), q.bids[size_t(i)]);
        Put(b, 67 + shift + 8 * size_t(n + i), q.asks[size_t(i)]);
    }
    return RecordBytes(kind, b);
}

std::string IndexRecordBytes(const QuoteFields& q) {
    std::string b(71, '\0');
    Put(b, 0, q.marketId);
    Put(b, 2, q.time);
    Put(b, 6, q.high);
    Put(b, 10, q.low);
    Put(b, 14, q.last);
    Put(b, 18, q.totalVolume);
    Put(b, 26, q.turnover);
    for (size_t i = 0; i < 3; ++i) Put(b, 40 + 2 * i, q.indexCounts[i]);
    PutCode(b, 50, q.code);
    return RecordBytes(10, b);
}

std::string BaseRecordBytes(uint16_t marketId, const std::string& code, const std::array<int32_t, 8>& fields,
                            double volumeBase) {
    std::string b(71, '\0');
    Put(b, 0, marketId);
    memcpy(&b[2], fields.data(), 32);
    PutCode(b, 34, code);
    Put(b, 55, volumeBase);
    return RecordBytes(11, b);
}

std::string OptionRecordBytes(uint16_t marketId, const std::string& code,
                              const std::vector<std::pair<uint16_t, double>>& items) {
    std::string b(23 + 10 * items.size(), '\0');
    Put(b, 0, marketId);
    PutCode(b, 2, code);
    for (size_t i = 0; i < items.size(); ++i) {
        Put(b, 23 + 10 * i, items[i].first);
        Put(b, 25 + 10 * i, items[i].second);
    }
    return RecordBytes(12, b);
}

std::string MarketTimeBytes(uint16_t marketId, uint32_t date, uint32_t time) {
    std::string b(10, '\0');
    Put(b, 0, marketId);
    Put(b, 2, date);
    Put(b, 6, time);
    return RecordBytes(31, b);
}

std::string MarketStateBytes(uint16_t marketId, uint8_t state, uint32_t date, uint32_t time) {
    std::string b(11, '\0');
    Put(b, 0, marketId);
    b[2] = char(state);
    Put(b, 3, date);
    Put(b, 7, time);
    return RecordBytes(32, b);
}

std::string ServerCommandBytes(uint16_t command) {
    std::string b(74, '\0');
    Put(b, 0, command);
    return RecordBytes(40, b);
}

std::string MessageNoticeBytes() {
    return RecordBytes(30, std::string(86, '\0'));
}

std::string RecordsFrame(const std::string& records, Packing packing, uint8_t magic, uint8_t type) {
    FrameFields f;
    f.magic = magic;
    f.type = type;
    std::string body = records;
    if (packing == Packing::Lzw) {
        body = EncodeWmc15(records);
        f.flags = kCompressedFlag;
    } else if (packing == Packing::Zlib) {
        uLongf size = compressBound(uLong(records.size()));
        body.assign(size, '\0');
        compress(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(records.data()),
                 uLong(records.size()));
        body.resize(size);
        f.flags = kCompressedFlag;
    }
    return FrameBytes(f, body);
}

RealtimeFeed::RealtimeFeed(const marketgen::SyntheticMarket& market, const FeedOptions& options)
    : options_(options), seed_(market.Seed()), source_(market), books_(source_), markets_(market.Markets()) {}

RealtimeFeed::~RealtimeFeed() {
    Stop();
    if (served_) {
        served_->SetLiveSource(nullptr);
        served_->SetDueSource(nullptr);
        served_->SetClockSource(nullptr);
    }
}

void RealtimeFeed::SetPricePath(uint16_t marketId, const std::string& code, const PricePath& path) {
    std::lock_guard lock(mutex_);
    if (path.Empty())
        paths_.erase({marketId, code});
    else
        paths_[{marketId, code}] = path;
}

void RealtimeFeed::WidenMarket(uint16_t marketId, int count) {
    std::lock_guard lock(mutex_);
    for (auto& m : markets_) {
        if (m.id != marketId || m.varieties.empty()) continue;
        const marketgen::VarietyDef& v = m.varieties[0];
        const int32_t spread = v.referencePrice / 10;
        // The new stocks follow the board's own, ahead of the market's indexes and funds, so the board keeps
        // one run of positions.
        int n = 0;
        while (size_t(n) < m.instruments.size() && m.instruments[size_t(n)].variety == 0) ++n;
        for (int i = 0; i < count; ++i, ++n) {
            marketgen::InstrumentDef def;
            def.code = StockCode(marketId, n);
            def.name = def.code;
            def.variety = 0;
            int32_t base = v.referencePrice - spread + int32_t((uint64_t(n) * 7919 + seed_) % uint64_t(2 * spread + 1));
            base -= base % v.tick;
            def.basePrice = base > v.tick ? base : v.tick;
            def.walkSeed = seed_ * 1000003u + uint64_t(marketId) * 65537u + uint64_t(n);
            m.instruments.insert(m.instruments.begin() + n, def);
        }
    }
}

int RealtimeFeed::ShownDateOf(const FeedEntry& e, uint64_t seconds) const {
    if (!Booked(e)) return 0;
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    const auto [date, time] = ClockAt(seconds);
    return books_.DateShown(m->varieties[def->variety], int(date), SecondOf(time));
}

int RealtimeFeed::BookStepOf(const FeedEntry& e, uint64_t seconds) const {
    if (!Booked(e)) return -1;
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    const auto [date, time] = ClockAt(seconds);
    return books_.StepAt(m->varieties[def->variety], int(date), SecondOf(time));
}

bool RealtimeFeed::Booked(const FeedEntry& e) const {
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    const marketgen::MarketDef* source = def ? source_.FindMarket(e.marketId) : nullptr;
    return source && e.index < source->instruments.size() && source->instruments[e.index].code == def->code;
}

const marketgen::InstrumentDef* RealtimeFeed::DefOf(const FeedEntry& e, const marketgen::MarketDef** market) const {
    for (auto& m : markets_) {
        if (m.id != e.marketId) continue;
        if (e.index >= m.instruments.size()) return nullptr;
        *market = &m;
        return &m.instruments[e.index];
    }
    return nullptr;
}

RealtimeFeed::Instrument& RealtimeFeed::InstrumentOf(const FeedEntry& e) {
    auto key = std::make_pair(e.marketId, e.index);
    auto it = instruments_.find(key);
    if (it != instruments_.end()) return it->second;
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    const marketgen::VarietyDef& v = m->varieties[def->variety];
    Instrument fresh{
        marketgen::PriceWalk(def->walkSeed, def->basePrice, v.tick, v.limitPercent), def->basePrice, 0, 0, 0, 0, {}};
    fresh.high = fresh.low = def->basePrice;
    fresh.kind = KindOf(*m, v);
    fresh.futures = m->kind != marketgen::MarketKind::DomesticStock;
    // The day so far, as the served trend has it, is where the live volume goes on from.
    const uint64_t seconds = SecondsAt(serial_);
    const auto [today, clock] = ClockAt(seconds);
    if (Booked(e)) {
        // The day the book shows at the clock, a day variety's closed day in the evening, from its own previous close.
        const marketgen::Book book = books_.At(e.marketId, e.index, int(today), SecondOf(clock));
        fresh.volume = book.volume;
        fresh.lastDeal = book.lastVolume;
        fresh.prevClose = fresh.high = fresh.low = book.prevClose;
        fresh.prevSettlement = book.prevSettlement;
        fresh.prevOpenInterest = fresh.openInterest = book.prevOpenInterest;
        // What traded so far at the prices it traded at, as the served trend adds it up, so the day's average
        // price runs on from the trend's.
        fresh.turnover = books_.TurnoverAt(e.marketId, e.index, int(today), SecondOf(clock));
        fresh.step = BookStepOf(e, seconds);
    } else {
        fresh.volume = DayVolumeAt(*m, *def, ClockAt(e.marketId, seconds).second);
        fresh.turnover = marketgen::TurnoverOf(v, fresh.volume, fresh.prevClose);
    }
    if (fresh.prevSettlement == 0) fresh.prevSettlement = fresh.prevClose;
    fresh.day = ClockAt(e.marketId, seconds).first;
    fresh.shownDate = ShownDateOf(e, seconds);
    return instruments_.emplace(key, std::move(fresh)).first->second;
}

bool RealtimeFeed::Subscribe(int client, const std::string& body) {
    if (body.size() != kSubscriptionBody) return false;
    uint16_t count;
    memcpy(&count, &body[1024], 2);
    if (count > 256) return false;
    std::lock_guard lock(mutex_);
    ClientState& state = clients_[client];
    state.entries.clear();
    state.next = 0;
    // The terminal clears its quotes when a market opens or reloads and then subscribes again, so each
    // subscription starts with the base fields, as a server does.
    state.baseSent.clear();
    state.quoted.clear();
    for (uint16_t i = 0; i < count; ++i) {
        FeedEntry e;
        memcpy(&e.marketId, &body[4 * size_t(i)], 2);
        memcpy(&e.index, &body[4 * size_t(i) + 2], 2);
        // The client numbers its instruments as the code table it downloaded.
        if (served_) e.index = served_->SyntheticPosition(e.marketId, e.index);
        const marketgen::MarketDef* m = nullptr;
        // Entries of instruments the server does not list get nothing, as a real server skips them.
        if (DefOf(e, &m)) state.entries.push_back(e);
    }
    return true;
}

std::vector<FeedEntry> RealtimeFeed::Subscription(int client) const {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    return it == clients_.end() ? std::vector<FeedEntry>{} : it->second.entries;
}

std::pair<uint32_t, uint32_t> MarketClockAt(uint32_t date, uint32_t time, uint64_t seconds) {
    const uint64_t start = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
    const uint64_t total = start + seconds;
    const uint32_t s = uint32_t(total % 86400);
    const std::chrono::year_month_day day{
        std::chrono::sys_days{std::chrono::year_month_day{
            std::chrono::year(int(date / 10000)), std::chrono::month(date / 100 % 100), std::chrono::day(date % 100)}} +
        std::chrono::days(int64_t(total / 86400))};
    const uint32_t movedDate =
        uint32_t(int(day.year()) * 10000 + int(unsigned(day.month())) * 100 + int(unsigned(day.day())));
    return {movedDate, s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60};
}

std::pair<uint32_t, uint32_t> NightMarketClock(uint16_t open, uint16_t close, uint32_t date, uint32_t time) {
    if (close <= 2400 || time / 100 >= open) return {date, time};
    const std::chrono::year_month_day day{
        std::chrono::sys_days{std::chrono::year_month_day{
            std::chrono::year(int(date / 10000)), std::chrono::month(date / 100 % 100), std::chrono::day(date % 100)}} -
        std::chrono::days(1)};
    const uint32_t before =
        uint32_t(int(day.year()) * 10000 + int(unsigned(day.month())) * 100 + int(unsigned(day.day())));
    return {before, time + 240000};
}

std::pair<uint32_t, uint32_t> RealtimeFeed::ClockAt(uint64_t seconds) const {
    return MarketClockAt(options_.date, options_.time, seconds);
}

std::pair<uint32_t, uint32_t> RealtimeFeed::ClockAt(uint16_t marketId, uint64_t seconds) const {
    const auto [date, time] = ClockAt(seconds);
    for (auto& m : markets_)
        if (m.id == marketId) return NightMarketClock(m.open, m.close, date, time);
    return {date, time};
}

bool RealtimeFeed::LogIn(int client, const std::string& body, const QuoteSim& sim) {
    // The login body: a count at 0, the info login's token at 2, the user name from 6.
    uint32_t carried = 0;
    if (body.size() < 6) return false;
    memcpy(&carried, &body[2], 4);
    // The name fills 16 bytes from 6; a token issued to another account is no login.
    std::string name = body.substr(6, 16);
    name.resize(std::min(name.find('\0'), name.size()));
    if (!sim.TokenServes(carried, name)) return false;
    std::lock_guard lock(mutex_);
    ClientState& state = clients_[client];
    state.loggedIn = true;
    return true;
}

uint64_t RealtimeFeed::ElapsedMs() const {
    if (options_.elapsedMs) return options_.elapsedMs();
    // The wall clock's, not the machine's steady one: the market clock is the calendar's, so a step of the wall
    // clock is a step of the market's. One set back before the start stands at the start.
    const auto now = options_.wallNow ? options_.wallNow() : std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - servedSince_).count();
    return ms > 0 ? uint64_t(ms) : 0;
}

uint64_t RealtimeFeed::SecondsAt(uint64_t serial) const {
    if (options_.elapsedMs || wallClock_) return ElapsedMs() / 1000;
    return serial / uint64_t(options_.recordsPerSecond > 0 ? options_.recordsPerSecond : 1);
}

bool RealtimeFeed::LoggedIn(int client) const {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    return it != clients_.end() && it->second.loggedIn;
}

std::string RealtimeFeed::Greeting() const {
    std::string records;
    std::lock_guard lock(mutex_);
    // A client that logs in later finds the clock where the feed has taken it.
    const uint64_t seconds = SecondsAt(serial_);
    for (auto& m : markets_) {
        const auto [date, time] = ClockAt(m.id, seconds);
        records += MarketStateBytes(m.id, 2, date, time);
    }
    return RecordsFrame(records, Packing::Plain);
}

bool RealtimeFeed::Trading(const FeedEntry& e, uint64_t seconds) const {
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    if (!def) return false;
    const uint32_t time = ClockAt(e.marketId, seconds).second;
    const uint32_t at = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
    // A night market's clock counts the small hours and the next day's sessions past 24:00: its night session is
    // written past 24:00 too, its day sessions are not.
    for (const auto& [start, end] : m->varieties[def->variety].sessions) {
        const uint32_t from = start / 100 * 3600 + start % 100 * 60u, to = end / 100 * 3600 + end % 100 * 60u;
        if ((at >= from && at < to) || (at >= 86400 && at - 86400 >= from && at - 86400 < to)) {
            if (start < 1800) return true;
            // No night session is held on the evening before a holiday.
            const auto [date, calendar] = ClockAt(seconds);
            return marketgen::NightSessionHeld(marketgen::TradingDayOf(int(date), SecondOf(calendar)));
        }
    }
    return false;
}

int32_t RealtimeFeed::SettledPrice(const FeedEntry& e, uint64_t seconds) const {
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    const marketgen::MarketDef* sourceMarket = source_.FindMarket(e.marketId);
    if (!def || !sourceMarket || e.index >= sourceMarket->instruments.size() ||
        sourceMarket->instruments[e.index].code != def->code || Trading(e, seconds))
        return 0;
    const auto [date, time] = ClockAt(seconds);
    const int second = SecondOf(time);
    if (!books_.DayClosed(e.marketId, int(e.index), int(date), second)) return 0;
    return books_.Settlement(e.marketId, int(e.index), books_.DateShown(m->varieties[def->variety], int(date), second));
}

std::string RealtimeFeed::QuoteOf(ClientState& client, const FeedEntry& e, uint64_t serial) {
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    Instrument& ins = InstrumentOf(e);
    const int32_t tick = m->varieties[def->variety].tick;
    std::string out;
    // A listed instrument's quote is the book's at the calendar second of the feed's clock, as the paper-trading
    // library reads its own clock: the same day's path whenever the feed starts. Instruments a test adds walk a
    // step a record.
    const auto [date, time] = ClockAt(SecondsAt(serial));
    const int second = SecondOf(time);
    const bool booked = Booked(e);
    const marketgen::Book book = booked ? books_.At(e.marketId, e.index, int(date), second) : marketgen::Book{};
    int32_t upper = ins.prevClose + ins.prevClose / 10, lower = ins.prevClose - ins.prevClose / 10;
    if (booked) upper = book.upper, lower = book.lower;
    // The day's change in open interest counts from the day before's close, the served history's.
    const int32_t prevInterest = int32_t(ins.prevOpenInterest);
    const int32_t open = booked ? book.open : ins.prevClose;
    const std::array<int32_t, 8> base = {ins.prevClose, ins.prevSettlement, prevInterest, open, 0, 0, upper, lower};
    if (client.baseSent.insert({e.marketId, e.index}).second)
        out += BaseRecordBytes(e.marketId, def->code, base, 100000.0);
    // Closed: the quote as it stood, no new deal; past the day's close with the settlement the broker settles at.
    const int32_t settled = ins.futures ? SettledPrice(e, SecondsAt(serial)) : 0;
    if (settled) ins.quote.settlement = settled;
    const int step = BookStepOf(e, SecondsAt(serial));
    if (ins.pushed && !Trading(e, SecondsAt(serial)) && (!booked || step == ins.step))
        return out + (ins.kind == 10 ? IndexRecordBytes(ins.quote) : QuoteRecordBytes(ins.kind, ins.quote));
    const int32_t last = booked ? book.last : ins.walk.Next();
    ins.pushed = true;
    ins.step = step;
    ins.high = booked ? book.high : std::max(ins.high, last);
    ins.low = booked ? book.low : std::min(ins.low, last);
    // The book's day counts its own volume by the minute; a quote carries what traded since the last.
    const double traded = booked ? std::max(0.0, book.volume - ins.volume) : double((serial % 7 + 1) * 10);
    ins.volume += traded;
    if (traded > 0) ins.lastDeal = traded;
    const marketgen::VarietyDef& variety = m->varieties[def->variety];
    // A listed contract's turnover is its book's at the moment, so a feed started now shows the same.
    ins.turnover = booked ? books_.TurnoverAt(e.marketId, e.index, int(date), second)
                          : ins.turnover + marketgen::TurnoverOf(variety, traded, last);
    // The served history's at the same moment, so the terminal never reads a difference as missed deals.
    if (booked) ins.openInterest = book.openInterest;
    QuoteFields q;
    q.marketId = e.marketId;
    q.code = def->code;
    q.time = ClockAt(e.marketId, SecondsAt(serial)).second;
    q.high = ins.high;
    q.low = ins.low;
    q.last = last;
    q.totalVolume = ins.volume;
    q.openInterest = ins.openInterest;
    q.turnover = ins.turnover;
    q.currentVolume = float(ins.lastDeal);
    q.average = ins.volume > 0 ? marketgen::AveragePriceOf(variety, ins.volume, ins.turnover) : last;
    // A future's or an option's settlement is out only after its day's close; a spot market's shows the day's
    // average as it goes.
    const bool spot = variety.kind == marketgen::kVarietySpot;
    q.settlement = spot ? q.average : 0;
    // Each contract's book rests its own lots on each side: a listed contract's as its book at the second, an
    // added one's drawn for the record.
    const uint64_t sizes =
        booked ? marketgen::BookSeed(*def, ins.shownDate, step) : def->walkSeed ^ serial * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < 10; ++i) {
        q.bids[i] = {last - tick * int32_t(i + 1), marketgen::BookLevelSize(variety, last, sizes, int(i), false)};
        q.asks[i] = {last + tick * int32_t(i + 1), marketgen::BookLevelSize(variety, last, sizes, int(i), true)};
    }
    if (booked)
        for (size_t i = 0; i < book.bids.size(); ++i) {
            q.bids[i] = {book.bids[i].price, book.bids[i].volume};
            q.asks[i] = {book.asks[i].price, book.asks[i].volume};
        }
    if (auto path = paths_.find({e.marketId, def->code}); path != paths_.end()) {
        // A path's times are the calendar's (a night market's quote time runs past 24:00).
        const PricePath::Quote given = path->second.At(ClockAt(SecondsAt(serial)).second);
        // The book keeps its shape, moved to stand around the path's price.
        const int32_t shift = given.last - q.last;
        for (size_t i = 0; i < 10; ++i) {
            q.bids[i].price += shift;
            q.asks[i].price += shift;
        }
        q.last = given.last;
        q.high = given.high;
        q.low = given.low;
        q.totalVolume = given.totalVolume;
        // The path sums volume x price in the price scale.
        q.turnover = marketgen::TurnoverOf(variety, 1, given.turnover);
        q.currentVolume = float(given.lastVolume);
        q.average =
            given.totalVolume > 0 ? marketgen::AveragePriceOf(variety, given.totalVolume, q.turnover) : given.last;
        q.settlement = spot ? q.average : 0;
    }
    if (settled) q.settlement = settled;
    // What the terminal is shown, a price path's deals included.
    ins.shown = {ins.prevClose, base[3], q.high, q.low, q.last, q.totalVolume, q.turnover, q.openInterest, q.time};
    ins.shown.prevSettlement = ins.prevSettlement;
    ins.shown.prevOpenInterest = ins.prevOpenInterest;
    q.indexCounts = {int16_t(serial % 100), int16_t(serial % 50), int16_t(serial % 25)};
    ins.quote = q;
    out += ins.kind == 10 ? IndexRecordBytes(q) : QuoteRecordBytes(ins.kind, q);
    // Options only, each with the last trading day of its own month.
    if (const int expiry = marketgen::OptionExpiryDate(m->varieties[def->variety], *def); expiry && serial % 50 == 25)
        out += OptionRecordBytes(e.marketId, def->code, {{6, 0.21}, {3008, 0.25}, {3009, 0.5}, {3005, double(expiry)}});
    return out;
}

std::vector<std::string> RealtimeFeed::NextFrames(int client, int records, int* quotes) {
    std::lock_guard lock(mutex_);
    if (quotes) *quotes = 0;
    auto it = clients_.find(client);
    if (it == clients_.end() || it->second.entries.empty()) return {};
    return FramesOf(it->second, records, false, quotes);
}

std::vector<std::string> RealtimeFeed::DueFrames(int client, int* quotes) {
    std::lock_guard lock(mutex_);
    if (quotes) *quotes = 0;
    auto it = clients_.find(client);
    if (it == clients_.end() || it->second.entries.empty() || (!options_.elapsedMs && !wallClock_)) return {};
    ClientState& state = it->second;
    const uint64_t ms = ElapsedMs();
    const uint64_t rate = uint64_t(options_.recordsPerSecond > 0 ? options_.recordsPerSecond : 1);
    // A wall clock set back starts the pacing again rather than holding the client's records until it catches up.
    if (!state.pacing || ms < state.pacedSince || (ms - state.pacedSince) * rate / 1000 < state.paced) {
        state.pacing = true;
        state.pacedSince = ms;
        state.paced = 0;
    }
    // The records the rate asks for since the client's first push; what its contracts cannot give now is not
    // owed later, so a quiet spell never ends in a burst.
    const uint64_t target = ms > state.pacedSince ? (ms - state.pacedSince) * rate / 1000 : 0;
    if (target <= state.paced) return {};
    // A wall clock stepped forward, or a long stall, owes no more than ten seconds: the feed goes on from the new
    // moment rather than making every record of the time skipped while it holds the lock.
    state.paced = std::max(state.paced, target - std::min(target, 10 * rate));
    const int wanted = int(std::min<uint64_t>(target - state.paced, uint64_t(std::numeric_limits<int>::max())));
    state.paced = target;
    return FramesOf(state, wanted, true, quotes);
}

std::vector<std::string> RealtimeFeed::FramesOf(ClientState& state, int records, bool quoteRecords, int* quotes) {
    std::vector<std::string> frames;
    bool exhausted = false;
    while (records > 0 && !exhausted) {
        const int take = records < kRecordsPerFrame ? records : kRecordsPerFrame;
        records -= take;
        std::string body;
        const uint64_t seconds = SecondsAt(serial_);
        if (state.frames % 10 == 0) {
            std::vector<uint16_t> seen;
            for (auto& e : state.entries) {
                bool known = false;
                for (uint16_t id : seen) known |= id == e.marketId;
                if (known) continue;
                seen.push_back(e.marketId);
                const auto [date, time] = ClockAt(e.marketId, seconds);
                body += MarketTimeBytes(e.marketId, date, time);
            }
        }
        if (options_.messages) {
            const uint32_t available = options_.messages->Available();
            if (available > state.messagesTold) {
                state.messagesTold = available;
                body += MessageNoticeBytes();
            }
        } else if (state.frames % 100 == 99) {
            body += MessageNoticeBytes();
        }
        // The market state again now and then: unchanged, so the terminal only checks it.
        if (state.frames % 100 == 51) {
            const auto [date, time] = ClockAt(state.entries[0].marketId, seconds);
            body += MarketStateBytes(state.entries[0].marketId, 2, date, time);
        }
        for (uint16_t command : state.commands) body += ServerCommandBytes(command);
        state.commands.clear();
        // Counting quote records, a turn that sends none is not counted, and a whole round of the subscription
        // without one ends the push: its contracts have nothing more at this second.
        size_t idle = 0;
        for (int i = 0; i < take;) {
            // A frame's body stays within what a client takes (8192 bytes, packed or not): the rest goes next.
            if (body.size() > kFrameBodyLimit) {
                records += take - i;
                break;
            }
            const bool quoted = Turn(state, body);
            if (quoted && quotes) ++*quotes;
            if (quoted || !quoteRecords) ++i;
            idle = quoted ? 0 : idle + 1;
            if (quoteRecords && idle >= state.entries.size()) {
                exhausted = true;
                break;
            }
        }
        const Packing packing = Packing(state.frames % 3);
        const bool slow = options_.slowNetworkEvery > 0 &&
                          state.frames % uint64_t(options_.slowNetworkEvery) == uint64_t(options_.slowNetworkEvery - 1);
        frames.push_back(RecordsFrame(body, packing, slow ? '#' : '&'));
        ++state.frames;
    }
    return frames;
}

void RealtimeFeed::RenewIfMovedOn(const FeedEntry& e, uint64_t seconds, bool trading) {
    // A market that opens on a new trading day (a night market at its night open) starts its day's figures
    // again, base fields first.
    // A booked contract's figures are renewed too when the day its book shows moves on, so a feed running through
    // the evening shows what one started then would, also to a client that subscribed before.
    // A clock set back within the day (its wall clock stepped back) starts the figures again from the book too.
    const auto key = std::make_pair(e.marketId, e.index);
    auto found = instruments_.find(key);
    if (found == instruments_.end()) return;
    const Instrument& ins = found->second;
    const bool back = Booked(e) && BookStepOf(e, seconds) < ins.step;
    if (!back && !(trading && ins.day != ClockAt(e.marketId, seconds).first) &&
        ins.shownDate == ShownDateOf(e, seconds))
        return;
    instruments_.erase(found);
    for (auto& [id, other] : clients_) {
        other.baseSent.erase(key);
        other.quoted.erase(key);
    }
}

bool RealtimeFeed::Turn(ClientState& state, std::string& body) {
    const FeedEntry& e = state.entries[state.next % state.entries.size()];
    ++state.next;
    const uint64_t serial = serial_++;
    // Outside its sessions a contract trades nothing: a client gets its quote as it stands once, then no more
    // until its market opens again.
    const bool trading = Trading(e, SecondsAt(serial));
    RenewIfMovedOn(e, SecondsAt(serial), trading);
    const auto key = std::make_pair(e.marketId, e.index);
    // Past the day's close a future is quoted once more, to carry the settlement price.
    const bool first = state.quoted.insert(key).second;
    const bool settles = !trading && InstrumentOf(e).futures && SettledPrice(e, SecondsAt(serial)) != 0;
    const bool settlementTold = settles && !state.settled.insert(key).second;
    // A booked contract last quoted before its session's end is quoted once more, at the session's last trade.
    const bool closing = !trading && InstrumentOf(e).pushed && InstrumentOf(e).step >= 0 &&
                         InstrumentOf(e).step != BookStepOf(e, SecondsAt(serial));
    if (!first && !trading && !closing && (!settles || settlementTold)) return false;
    if (InstrumentOf(e).futures) {
        // A futures instrument past its snapshots of this second lets its turn go by.
        const uint64_t second = SecondsAt(serial);
        auto& [at, count] = state.snapshots[{e.marketId, e.index}];
        if (at != second || count == 0) at = second, count = 0;
        if (count >= kSnapshotsPerSecond) return false;
        ++count;
    }
    body += QuoteOf(state, e, serial);
    return true;
}

std::string RealtimeFeed::CommandFrame(uint16_t command) {
    return RecordsFrame(ServerCommandBytes(command), Packing::Plain);
}

void RealtimeFeed::PushCommand(uint16_t command) {
    std::lock_guard lock(mutex_);
    for (auto& [client, state] : clients_) state.commands.push_back(command);
}

bool RealtimeFeed::LiveFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const {
    std::lock_guard lock(mutex_);
    auto it = instruments_.find({marketId, index});
    if (it == instruments_.end() || !it->second.pushed) {
        // Not pushed yet: only the market's clock, so what the server serves of the day ends at the moment.
        figures = LiveFigures{};
        if (wallClock_ || options_.elapsedMs) figures.time = ClockAt(marketId, SecondsAt(serial_)).second;
        return false;
    }
    figures = it->second.shown;
    return true;
}

bool RealtimeFeed::DueFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) {
    std::lock_guard lock(mutex_);
    const FeedEntry e{marketId, index};
    const marketgen::MarketDef* m = nullptr;
    const marketgen::InstrumentDef* def = DefOf(e, &m);
    if (!def) return false;
    // Figures of a day the clock has left are not what the feed shows now: the history asked with them would be
    // the new day's, ended at the old day's quote.
    RenewIfMovedOn(e, SecondsAt(serial_), Trading(e, SecondsAt(serial_)));
    Instrument& ins = InstrumentOf(e);
    if (ins.pushed) {
        figures = ins.shown;
        return true;
    }
    // The first push's figures, as QuoteOf will make them: the book's quote of the clock's second for a future, the
    // walk's next step (on a copy, so the push still takes it) for the others, a test's path over both.
    const uint64_t seconds = SecondsAt(serial_);
    const bool booked = Booked(e);
    const marketgen::Book book =
        booked ? books_.At(marketId, index, int(ClockAt(seconds).first), SecondOf(ClockAt(seconds).second))
               : marketgen::Book{};
    marketgen::PriceWalk walk = ins.walk;
    const int32_t last = booked ? book.last : walk.Next();
    figures = LiveFigures{};
    figures.prevClose = figures.open = ins.prevClose;
    figures.prevSettlement = ins.prevSettlement;
    if (booked) figures.open = book.open;
    figures.high = booked ? book.high : std::max(ins.high, last);
    figures.low = booked ? book.low : std::min(ins.low, last);
    figures.last = last;
    figures.volume = booked ? std::max(ins.volume, book.volume) : ins.volume;
    figures.turnover = ins.turnover;
    figures.openInterest = booked ? book.openInterest : ins.openInterest;
    figures.prevOpenInterest = ins.prevOpenInterest;
    figures.time = ClockAt(marketId, seconds).second;
    if (auto path = paths_.find({marketId, def->code}); path != paths_.end()) {
        const PricePath::Quote given = path->second.At(ClockAt(seconds).second);
        figures.last = given.last;
        figures.high = given.high;
        figures.low = given.low;
        figures.volume = given.totalVolume;
        figures.turnover = marketgen::TurnoverOf(m->varieties[def->variety], 1, given.turnover);
    }
    return true;
}

void RealtimeFeed::Serve(QuoteSim& sim) {
    // The rankings the info channel answers are of the prices this feed pushes.
    served_ = &sim;
    sim.SetLiveSource([this](uint16_t marketId, uint16_t index, LiveFigures& figures) {
        return LiveFiguresOf(marketId, index, figures);
    });
    sim.SetDueSource([this](uint16_t marketId, uint16_t index, LiveFigures& figures) {
        return DueFiguresOf(marketId, index, figures);
    });
    sim.SetClockSource([this](uint16_t marketId, uint32_t& date, uint32_t& time) {
        std::lock_guard lock(mutex_);
        // A feed whose caller pushes record by record keeps no clock of its own between pushes.
        if (!wallClock_ && !options_.elapsedMs) return false;
        std::tie(date, time) = ClockAt(marketId, SecondsAt(serial_));
        return true;
    });
    sim.OnRequest(Channel::Realtime, kRealtimeLoginType,
                  [this](QuoteSim& s, Channel channel, int client, const Frame& f) {
                      if (LogIn(client, f.body, s))
                          s.SendBytes(channel, Greeting(), client);
                      else
                          s.CloseClient(channel, client);
                  });
    // A client that never logged in gets nothing pushed, whatever it subscribes.
    sim.OnRequest(Channel::Realtime, kSubscriptionType, [this](QuoteSim&, Channel, int client, const Frame& f) {
        if (LoggedIn(client)) Subscribe(client, f.body);
    });
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        // A served feed keeps time with the wall clock from here, however many clients it pushes to, or none.
        if (options_.timed && !wallClock_) {
            // The seconds already counted, taken before the wall clock is the source: read after, they would be
            // the time since the machine started.
            const uint64_t counted = SecondsAt(serial_);
            servedSince_ = (options_.wallNow ? options_.wallNow() : std::chrono::system_clock::now()) -
                           std::chrono::milliseconds(counted * 1000);
            wallClock_ = true;
        }
    }
    if (!options_.timed) return;
    pusher_ = std::thread([this, &sim] {
        constexpr uint64_t kPushEvery = 1000 / kPushesPerSecond;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // On the tenths of the feed's clock; a late wake-up sends what the clock owes by then.
                const auto wait = std::chrono::milliseconds(kPushEvery - ElapsedMs() % kPushEvery);
                wake_.wait_for(lock, wait, [this] { return stopping_; });
                if (stopping_) return;
            }
            PushDue(sim);
        }
    });
}

int RealtimeFeed::Push(QuoteSim& sim, int records) {
    return Deliver(sim, records, false);
}

int RealtimeFeed::PushDue(QuoteSim& sim) {
    return Deliver(sim, 0, true);
}

int RealtimeFeed::Deliver(QuoteSim& sim, int records, bool due) {
    std::vector<int> subscribed;
    {
        std::lock_guard lock(mutex_);
        for (auto& [client, state] : clients_)
            if (!state.entries.empty()) subscribed.push_back(client);
    }
    int reached = 0;
    for (int client : subscribed) {
        std::string bytes;
        int quotes = 0;
        for (auto& frame : due ? DueFrames(client, &quotes) : NextFrames(client, records, &quotes)) bytes += frame;
        if (bytes.empty()) continue;
        if (sim.SendBytes(Channel::Realtime, bytes, client)) {
            sent_ += uint64_t(quotes);
            ++reached;
        } else {
            // The client has gone; a reconnect comes back as a new client.
            std::lock_guard lock(mutex_);
            clients_.erase(client);
        }
    }
    return reached;
}

void RealtimeFeed::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (pusher_.joinable()) pusher_.join();
}

}  // namespace quotesim
