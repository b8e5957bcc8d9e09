// The quote-server simulator: the info channel and the real-time channel on 127.0.0.1, answering from the
// synthetic market. Tests start it in-process on ephemeral ports; the quotesim program serves the default ports.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/frame_writer.h"

namespace quotesim {

enum class Channel { Info = 0, Realtime = 1 };

constexpr uint16_t kDefaultInfoPort = 13792;
constexpr uint16_t kDefaultRealtimePort = 13793;

// The broken frames a test can ask for, one kind of header or body fault each.
enum class Malformed {
    BodyTooLong,             // body length 8193, with that many bytes
    BadMagic,                // '!' in place of '&'
    IndexNotBelowCount,      // packet index equal to the packet count
    MissingCompressedMagic,  // compressed flag on a body that does not start with "WMC15"
    UndecodableCode,         // a compressed body whose code lies beyond the decoder's table
    HeaderOnly,              // a header that promises a body, then the connection closes
};

// What an accepted login hands one account besides its markets: the two value arrays the terminal keeps in its
// saved login, and the feature rights (right n, from 1, is mask 1 << ((n - 1) % 8) of byte (n - 1) / 8).
struct AccountGrant {
    std::array<uint32_t, 50> values32{};
    std::array<uint16_t, 50> values16{};
    std::array<uint8_t, 100> featureRights;
    AccountGrant() { featureRights.fill(0xFF); }
};

// How the info server answers logins: accepted with rights to the markets given (every market when none is
// given), sent on to another server for the first logins, or refused with a text. With accounts, a login whose
// name and password are not one of them is refused with kAccountRefusal. An account without a grant of its own
// gets every feature right.
struct LoginPolicy {
    std::string refusal;                          // GBK; non-empty: every login is refused with it
    int redirects = 0;                            // the first this many logins are redirected
    uint32_t redirectAddress = 0;                 // IPv4 in network order; 0: 127.0.0.1
    std::vector<uint16_t> markets;                // market ids granted; empty: all of the synthetic market
    std::map<std::string, std::string> accounts;  // user name to password; empty: every account is accepted
    std::map<std::string, AccountGrant> grants;   // by the user name as the login sends it
    // The account library's own account: the library verifies the typed user at the account server, then logs in
    // here under this name, so the token of such a login serves the user the account server last verified.
    std::string libraryAccount;
    // What the terminal's info login puts before the typed name (its site's prefix); the real-time login carries
    // the typed name alone.
    std::string sitePrefix;

    // Single feature rights (numbered from 1, 1..800) of one account; the others keep what they had.
    void GrantRight(const std::string& user, int right);
    void WithholdRight(const std::string& user, int right);
    const AccountGrant& GrantOf(const std::string& user) const;
};

// The server's refusal of an unknown account or a wrong password (GBK).
extern const char* const kAccountRefusal;

class AccountServer;

struct Options {
    uint16_t infoPort = 0;  // 0: an ephemeral port
    uint16_t realtimePort = 0;
    uint64_t seed = 20260105;
    int tradingDate = 20260105;
    std::string serveDir;  // the shipped settings folder whose system files the program serves
    LoginPolicy login;
    // The account server the account library checks users at; none: a login under the library's account is bound
    // to that account's own name. It must outlive the simulator's serving.
    const AccountServer* library = nullptr;
};

// What the live feed has made of one instrument's day so far, in its price scale: what the server's other answers
// (rankings) must agree with, since the terminal shows these figures beside them.
struct LiveFigures {
    int32_t prevClose = 0, open = 0, high = 0, low = 0, last = 0;
    double volume = 0, turnover = 0;
    uint32_t openInterest = 0;
    uint32_t time = 0;  // market time HHMMSS of the last quote pushed
    // What the day's change counts from: a settled kind's previous settlement, a stock's previous close.
    int32_t prevSettlement = 0;
    uint32_t prevOpenInterest = 0;  // the day before's close, which the day's change in open interest counts from
};

class QuoteSim {
  public:
    using RequestHandler = std::function<void(QuoteSim& sim, Channel channel, int client, const Frame& request)>;
    // The figures of an instrument (market id, position in the market) as the feed pushed them; false for one it has
    // not pushed yet, whose figures then hold no more than the market's clock (time, 0 when the feed keeps none).
    using LiveSource = std::function<bool(uint16_t marketId, uint16_t index, LiveFigures& figures)>;
    // A market's clock as the live feed keeps it (yyyymmdd, HHMMSS, a night market's small hours and next day past
    // 24:00); false when the feed keeps no clock.
    using ClockSource = std::function<bool(uint16_t marketId, uint32_t& date, uint32_t& time)>;

    QuoteSim();
    ~QuoteSim();
    QuoteSim(const QuoteSim&) = delete;
    QuoteSim& operator=(const QuoteSim&) = delete;

    // Binds both channels on 127.0.0.1 and starts serving; false when a port cannot be bound.
    bool Start(const Options& options = {});
    void Stop();
    uint16_t Port(Channel channel) const;
    const marketgen::SyntheticMarket& Market() const { return *market_; }

    // Requests of one frame type go to the handler, on the simulator's thread.
    void OnRequest(Channel channel, uint8_t type, RequestHandler handler);

    // Waits (bounded) until the channel has accepted that many clients in all, or received that many requests.
    bool WaitForClients(Channel channel, int count, int timeoutMs);
    bool WaitForRequests(Channel channel, size_t count, int timeoutMs);
    int AcceptedClients(Channel channel) const;
    std::vector<Frame> Requests(Channel channel) const;
    // The requests a client sent with a header no server would accept; the client is dropped.
    int RefusedRequests(Channel channel) const;

    // Sending goes to one client (by its number, in order of acceptance from 0) or, with -1, to the newest one.
    bool SendReply(Channel channel, uint8_t type, const std::string& data, bool compress, int client = -1);
    bool SendBytes(Channel channel, const std::string& bytes, int client = -1);
    bool SendMalformed(Channel channel, Malformed kind, int client = -1);
    // The reply goes out after the delay, without holding up the other clients; a client gone by then gets none.
    void SendReplyAfter(Channel channel, uint8_t type, const std::string& data, int client, int delayMs);
    // The live feed that serves the real-time channel tells its figures here; none: answers come from the seed alone.
    void SetLiveSource(LiveSource source);
    bool LiveFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const;
    bool HasLiveSource() const;
    // The feed's market clocks, which the login's market heads carry; none: each market at 10:00 of the trading day.
    void SetClockSource(ClockSource source);
    bool MarketClockOf(uint16_t marketId, uint32_t& date, uint32_t& time) const;
    // What the feed shows of an instrument at the moment: its last push, or before its first the figures that push
    // will show, so a reply answered before the feed reaches the instrument agrees with it. Without such a source,
    // the live figures.
    void SetDueSource(LiveSource source);
    bool DueFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const;
    // A random token for one login (never 0, never given before in this run), remembered with the account it was
    // issued to, so that only a real-time login of that account carrying it is served; an info login gets one each.
    // The account is as the info login sent it: the prefix, then the typed name, the whole cut to 15 bytes.
    uint32_t IssueLoginToken(const std::string& account, const std::string& prefix = {});
    // Tests that log in to the real-time channel alone take one here, for any account.
    uint32_t IssueLoginToken();
    bool TokenIssued(uint32_t token) const;
    // The token was issued to the account the real-time login names (or to any).
    bool TokenServes(uint32_t token, const std::string& account) const;
    // How long the info channel waits before it answers an echo request (type 122); 0 answers at once.
    void SetEchoDelay(int ms);
    int EchoDelay() const;
    void CloseClients(Channel channel);
    // Closes one client's connection (by its number); the others keep theirs.
    void CloseClient(Channel channel, int client);

    // A renewed code table, as a server that renumbered its instruments overnight: with renewal set, the second
    // start-up download (asking for the name-table heads) and those after it find every market's instruments listed
    // in reverse order under the next table version. The first download of a run gets the synthetic numbering.
    void SetCodeTableRenewal(bool renew);
    // Called by the heads reply of each start-up download; the edition of the code table it lists (0 or 1).
    int CountStartUpDownload();
    int CodeTableEdition() const;
    // An instrument's position in the table listed now, from its position in the synthetic market, and back;
    // positions past the synthetic market's instruments stay as they are.
    uint16_t ServedPosition(uint16_t marketId, uint16_t index) const;
    uint16_t SyntheticPosition(uint16_t marketId, uint16_t served) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<marketgen::SyntheticMarket> market_;
    std::atomic<bool> renewal_{false};
    std::atomic<int> downloads_{0};
    std::atomic<int> edition_{0};
};

// The body of an accepted info login (type 3) with every right and that token, as the simulator sends it to an
// account without a grant of its own.
std::string AcceptedLoginReply(const marketgen::SyntheticMarket& market, uint32_t token);
// The reply type and body the policy gives the login with that number (0 for the first of a run) and that request
// body (the name in bytes 0-15, the password in 16-27); an accepted login carries the token.
std::pair<uint8_t, std::string> InfoLoginReply(const marketgen::SyntheticMarket& market, const LoginPolicy& policy,
                                               int login, const std::string& request, uint32_t token);

// The raw bytes of a malformed frame of that kind (without the connection close of HeaderOnly).
std::string MalformedFrame(Malformed kind);

}  // namespace quotesim
