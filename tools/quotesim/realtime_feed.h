// The real-time channel of the simulator: the record encoders (every record kind the terminal applies), frames of
// records plain, LZW- or zlib-packed, and the live feed that pushes a synthetic market to each subscribed client at
// the rate the caller sets, the same bytes for the same seed.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/price_path.h"
#include "tools/quotesim/quote_sim.h"

namespace quotesim {

class QuoteSim;

struct BookLevel {
    int32_t price = 0;
    uint32_t volume = 0;
};

// The fields of a quote record; which of them a kind carries is the kind's layout.
struct QuoteFields {
    uint16_t marketId = 0;
    std::string code;
    uint32_t time = 0;  // HHMMSS
    int32_t high = 0, low = 0, last = 0;
    double totalVolume = 0;
    uint32_t openInterest = 0;
    double turnover = 0;
    float currentVolume = 0;
    int32_t average = 0;
    int32_t settlement = 0;  // kinds 5 and 6
    std::array<BookLevel, 10> bids{}, asks{};
    std::array<int16_t, 3> indexCounts{};  // kind 10
};

// A record with its 2-byte header (kind, body length).
std::string RecordBytes(int kind, const std::string& body);
// Kinds 1 to 6 with their book depth, kind 10 without a book.
std::string QuoteRecordBytes(int kind, const QuoteFields& q);
std::string IndexRecordBytes(const QuoteFields& q);
// Kind 11: previous close, previous settlement, previous open interest, open, a spare, settlement, upper and lower
// limit, and the volume base.
std::string BaseRecordBytes(uint16_t marketId, const std::string& code, const std::array<int32_t, 8>& fields,
                            double volumeBase);
std::string OptionRecordBytes(uint16_t marketId, const std::string& code,
                              const std::vector<std::pair<uint16_t, double>>& items);
std::string MarketTimeBytes(uint16_t marketId, uint32_t date, uint32_t time);
std::string MarketStateBytes(uint16_t marketId, uint8_t state, uint32_t date, uint32_t time);
std::string ServerCommandBytes(uint16_t command);
std::string MessageNoticeBytes();

enum class Packing { Plain, Lzw, Zlib };
// One frame of records (type 8 unless given); '#' marks the server's slow-network notice.
std::string RecordsFrame(const std::string& records, Packing packing, uint8_t magic = '&', uint8_t type = 8);

// The prices follow the synthetic market's seed: a future's quote is the market's quote book at the feed's second of
// the day, the one a paper order fills against.
class MessageSchedule;

struct FeedOptions {
    int recordsPerSecond = 200;
    // The market clock the feed starts from (China time); it advances one second per second of feed.
    uint32_t date = 20260105;
    uint32_t time = 93000;
    // Every n-th frame carries the slow-network magic; 0 never.
    int slowNetworkEvery = 0;
    // false: no thread pushes; the records go out only when the caller pushes them, so a test moves the market
    // clock record by record.
    bool timed = true;
    // The market clock's source, milliseconds since the start, for a test that injects its clock. Unset: a served
    // timed feed follows the wall clock; a feed whose caller pushes counts its records at recordsPerSecond.
    std::function<uint64_t()> elapsedMs;
    // The wall clock a served timed feed follows (unset: the system's); a step of it (an NTP correction, a test's
    // faked clock) moves the market clock with it, as a simulator started at the new time would stand.
    std::function<std::chrono::system_clock::time_point()> wallNow;
    // With a schedule, a client is told of new messages when the schedule holds more than it was last told of;
    // without, every hundredth frame tells.
    std::shared_ptr<const MessageSchedule> messages;
};

// The market clock that many seconds after a start: past midnight the time starts again and the date moves on
// (month and year ends included), so a night session crosses midnight. Dates yyyymmdd, times HHMMSS.
std::pair<uint32_t, uint32_t> MarketClockAt(uint32_t date, uint32_t time, uint64_t seconds);
// A market's own clock at a calendar date and time: a market whose day closes past midnight (open and close HHMM,
// close above 2400) counts every hour before its open on the trading day begun the evening before, as 24 to 47.
std::pair<uint32_t, uint32_t> NightMarketClock(uint16_t open, uint16_t close, uint32_t date, uint32_t time);

// One subscribed instrument, as the client sent it.
struct FeedEntry {
    uint16_t marketId;
    uint16_t index;  // position in the market's instrument list
};

class RealtimeFeed {
  public:
    RealtimeFeed(const marketgen::SyntheticMarket& market, const FeedOptions& options);
    ~RealtimeFeed();
    RealtimeFeed(const RealtimeFeed&) = delete;
    RealtimeFeed& operator=(const RealtimeFeed&) = delete;

    // Adds stocks to a stock market past the synthetic ones (codes numbered on), so that a test can subscribe a
    // full list; the terminal's name table must list the same instruments.
    void WidenMarket(uint16_t marketId, int count);
    const std::vector<marketgen::MarketDef>& Markets() const { return markets_; }

    // The contract's quotes follow the path from now on (its last, high, low, volumes and a book around the last),
    // whatever the seeded walk would give; an empty path gives the contract back to the walk.
    void SetPricePath(uint16_t marketId, const std::string& code, const PricePath& path);

    // Takes a client's subscription frame body (1030 bytes); false for a body that is not one.
    bool Subscribe(int client, const std::string& body);
    std::vector<FeedEntry> Subscription(int client) const;
    // What a client gets after its login: each market's state and clock.
    std::string Greeting() const;
    // The next frames for one client: records of its subscribed instruments round robin, each kind of quote in
    // turn, base fields first for each instrument, option items, clock and notices between; packing rotates. With
    // quotes, how many quote records the frames hold (a contract outside its session, or past its snapshots of the
    // second, lets its turn go by).
    std::vector<std::string> NextFrames(int client, int records, int* quotes = nullptr);
    // The frames the rate owes a client by the feed's clock: recordsPerSecond quote records a second from its first
    // push, or all its contracts give at the moment when that is fewer (one quote outside the sessions, two
    // snapshots a second of a future). Nothing without a clock (a served timed feed or one injected).
    std::vector<std::string> DueFrames(int client, int* quotes = nullptr);
    // The frame with command 12230 (forced restart) or any other.
    static std::string CommandFrame(uint16_t command);
    // Sends a command to every subscribed client with their next frames.
    void PushCommand(uint16_t command);

    // Serves the real-time channel of sim: a login that carries the token the info login issued gets the greeting
    // (any other is closed, as a server does), a logged-in client's subscription is taken, and a thread pushes
    // recordsPerSecond quote records a second to every subscribed client until Stop (with timed set).
    void Serve(QuoteSim& sim);
    // Sends the next frames of that many records to every subscribed client; the clients it reached.
    int Push(QuoteSim& sim, int records);
    // Sends every subscribed client its due frames; the clients it reached. The served feed's thread calls it ten
    // times a second.
    int PushDue(QuoteSim& sim);
    void Stop();
    // Quote records that reached a client's socket.
    uint64_t RecordsSent() const { return sent_.load(); }

  private:
    struct Instrument {
        marketgen::PriceWalk walk;
        int32_t prevClose;
        double volume = 0;
        double turnover = 0;
        uint32_t openInterest = 0, prevOpenInterest = 0;
        // What the last record pushed showed, for the server's other answers.
        LiveFigures shown;
        // The day's range so far: it opens at the previous close and widens as the price walks.
        int32_t high = 0, low = 0;
        // The record kind the instrument's quotes always come in, so its book keeps one depth and stays ordered.
        int kind = 2;
        // Futures markets send a snapshot at most every half second, of the quote book's quote at their second.
        bool futures = false;
        bool pushed = false;
        // The quote last pushed, which stands while the market is outside its sessions.
        QuoteFields quote{};
        // The market's date of the trading day the figures are of.
        uint32_t day = 0;
        // What the day's change counts from for a settled kind: the day before's settlement price.
        int32_t prevSettlement = 0;
        // The trading date a booked contract's book showed when the figures were made (0 for others).
        int shownDate = 0;
        // The trading seconds of that day the last push showed (a booked contract's; before its first, those when
        // the figures were made), so the quote that stands through a break or after the close is the session's
        // last, not the second before it, and a clock set back is seen.
        int step = -1;
        // The size of the last deal, which a quote that brings none still carries.
        double lastDeal = 0;
    };
    struct ClientState {
        bool loggedIn = false;
        // Base fields go to each client once per instrument and subscription, so a client that connects later or
        // subscribes again gets them too.
        std::set<std::pair<uint16_t, uint16_t>> baseSent;
        // Instruments quoted since the subscription: outside their sessions they get nothing more.
        std::set<std::pair<uint16_t, uint16_t>> quoted;
        // Futures told the day's settlement price since the subscription: once, after the day's last session.
        std::set<std::pair<uint16_t, uint16_t>> settled;
        std::vector<FeedEntry> entries;
        size_t next = 0;
        uint64_t frames = 0;
        uint32_t messagesTold = 0;
        std::vector<uint16_t> commands;
        // Per futures instrument: the feed second of its last snapshots and how many it had in it.
        std::map<std::pair<uint16_t, uint16_t>, std::pair<uint64_t, int>> snapshots;
        // The rate's pacing: the clock's milliseconds at the first due push and the records counted since.
        bool pacing = false;
        uint64_t pacedSince = 0, paced = 0;
    };
    // That many turns of the subscription, or with quoteRecords that many quote records, in frames. Under mutex_.
    std::vector<std::string> FramesOf(ClientState& state, int records, bool quoteRecords, int* quotes);
    // Forgets a contract's figures (and that any client was sent its base fields) once the clock has moved on to
    // another day than the one they are of. Under mutex_.
    void RenewIfMovedOn(const FeedEntry& e, uint64_t seconds, bool trading);
    // The client's next subscribed contract takes its turn; whether it added a quote record to the body.
    bool Turn(ClientState& state, std::string& body);
    int Deliver(QuoteSim& sim, int records, bool due);
    // Milliseconds of the feed's clock: the injected one, or the wall clock since it was served.
    uint64_t ElapsedMs() const;
    Instrument& InstrumentOf(const FeedEntry& entry);
    // A listed instrument of the synthetic market, whose quotes are its quote book's.
    bool Booked(const FeedEntry& e) const;
    // The trading seconds a booked contract's book has traded at that feed second; -1 for any other.
    int BookStepOf(const FeedEntry& e, uint64_t seconds) const;
    // The trading date a booked contract's book shows at that feed second; 0 for any other.
    int ShownDateOf(const FeedEntry& e, uint64_t seconds) const;
    const marketgen::InstrumentDef* DefOf(const FeedEntry& entry, const marketgen::MarketDef** market) const;
    std::string QuoteOf(ClientState& client, const FeedEntry& entry, uint64_t serial);
    // Whether the instrument's variety is within one of its sessions at the feed's second.
    bool Trading(const FeedEntry& entry, uint64_t seconds) const;
    // The settlement price the paper broker settles at of the day the contract shows, once that day's last session
    // is over; 0 before then (a night contract's new day from 18:00 too) and for anything else.
    int32_t SettledPrice(const FeedEntry& entry, uint64_t seconds) const;
    std::pair<uint32_t, uint32_t> ClockAt(uint64_t seconds) const;
    // The clock as that market's records carry it.
    std::pair<uint32_t, uint32_t> ClockAt(uint16_t marketId, uint64_t seconds) const;
    bool LiveFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const;
    bool DueFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures);
    bool LogIn(int client, const std::string& body, const QuoteSim& sim);
    // Seconds of market clock since the start, for the record with that serial number. Under mutex_.
    uint64_t SecondsAt(uint64_t serial) const;
    bool LoggedIn(int client) const;

    FeedOptions options_;
    uint64_t seed_;
    // The market the feed was made from, and the quotes by second the paper-trading library fills against.
    marketgen::SyntheticMarket source_;
    // Days are walked once and kept, also for the const answers.
    mutable marketgen::QuoteBook books_;
    std::vector<marketgen::MarketDef> markets_;
    std::map<std::pair<uint16_t, uint16_t>, Instrument> instruments_;
    std::map<std::pair<uint16_t, std::string>, PricePath> paths_;
    mutable std::mutex mutex_;
    std::map<int, ClientState> clients_;
    uint64_t serial_ = 0;
    std::atomic<uint64_t> sent_{0};

    // The simulator whose rankings read this feed, told to stop when the feed goes.
    QuoteSim* served_ = nullptr;
    bool wallClock_ = false;
    std::chrono::system_clock::time_point servedSince_;

    std::thread pusher_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace quotesim
