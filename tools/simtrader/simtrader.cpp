// The paper-trading broker library: the forty exports the trading core binds, interface version 27. Accounts come
// from simtrader.acc beside the library (0600, passwords hashed); orders match on the paper exchange against the
// synthetic market's quotes; every answer is posted to the caller's window from the library's own thread, and each
// record or text posted is a block the caller hands back through TraderDllFree.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/order_codes.h"
#include "tools/simtrader/sim_accounts.h"
#include "tools/simtrader/sim_exchange.h"
#include "tools/simtrader/sim_records.h"
#include "tools/simtrader/sim_statements.h"
#include "win32/systime.h"
#include "win32/winuser.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef SIMTRADER_VERSION
#define SIMTRADER_VERSION 27
#endif

namespace {

using simtrader::Event;

constexpr int kLoginFailed = 0x7FFFFFFC;
constexpr int kInitFailed = 0x7FFFFFFB;

struct State {
    std::mutex lock;  // the exchange, the session and the journal
    std::unique_ptr<simtrader::Exchange> exchange;
    simtrader::Flavour flavour = simtrader::Flavour::Default;
    uint64_t seed = 20260105;
    int tradingDate = 20260105;  // the synthetic market's day
    // The trading day a test holds the broker to (0: the clock's), and the day the account's book is of.
    int dateOverride = 0;
    int bookDay = 0;
    // The account's bank transfers ("date\ttime\tamount", negative out of the account) and its settled days'
    // statements, kept in the account file with the book.
    std::vector<std::string> transfers;
    std::map<int, std::string> statements;
    // The trades of the settled days ("day\tcode\tdirection\toffset\tprice\tvolume\ttime\tcloseProfit\tfee"), for
    // the history queries, and the settled day whose statement the next login shows for confirmation (0: none).
    std::vector<std::string> history;
    int unconfirmedDay = 0;
    // Whether each contract was in session at the last second seen (empty: not yet known).
    std::vector<char> inSession;
    std::string account, name;
    // The session's trading password, handed back through GetInvestor for a login after a dropped session; never
    // journalled, wiped when the session ends.
    std::string password;
    std::string statement;  // the day's statement, written again for every query
    HWND window = nullptr;
    UINT message = 0;
    std::vector<std::string> journal;

    // The posting thread and its queue.
    std::mutex queueLock;
    std::condition_variable wake;
    std::deque<Event> queue;
    std::thread poster;
    bool stopping = false;
    int lastSecond = -1, lastDate = 0;

    // Test controls: exports whose next call is refused, the next push posted twice, the next two swapped.
    std::set<std::string> refuse;
    // The text the next order is refused with, as an exchange or the counter would word it; empty: none.
    std::string orderRefusal;
    // The text the next cancel is refused with (the order left working); empty: none. A late cancel reaches the
    // exchange after the order's rest has filled.
    std::string cancelRefusal;
    bool cancelLate = false;
    int duplicateNext = -1;  // the code whose next push goes twice (0: any push), -1 none
    bool reorderNext = false;
    // The next push held back for this many milliseconds, the pushes after it going first (0: none).
    int delayNext = 0;
    std::vector<std::pair<std::chrono::steady_clock::time_point, Event>> delayed;
    // The time of day the library holds to (-1: the local clock's), so a test trades in session at any hour, and
    // the date it holds with it (0: the local clock's).
    std::atomic<int> heldSecond{-1};
    std::atomic<int> heldDate{0};
    // The next login's record says the day's statement waits for the trader's confirmation (else: confirmed).
    bool unconfirmedNext = false;
    // Daily statements for the settlement report: the layout class the trading system reports (-1: none, the
    // login's statement only), the days answered "未生成", and every statement query failing at the broker.
    int statementClass = -1;
    std::set<int> unpublished;
    bool statementsFail = false;
    double funds = 0;
    bool holding = false;
    Event held;
    // The statement service's login record the next QueryCFMMC answers with (empty: the account has none), and the
    // balance of the paper bank.
    std::string cfmmc;
    double bankBalance = 50000;
    // The loopback control port's thread (VX_SIMTRADER_CONTROL_PORT).
    std::thread control;
    int controlSocket = -1;

    // Blocks handed out and not yet given back; frees of anything else are counted.
    std::mutex blocksLock;
    std::set<void*> blocks;
    int badFrees = 0;
};

State& S() {
    static State* state = new State;
    return *state;
}

std::string LibraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

int SecondOfDay() {
    const int held = S().heldSecond;
    if (held >= 0) return held;
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

int DateToday() {
    const int held = S().heldDate;
    if (held > 0) return held;
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

int TradingDay() {
    const int held = S().dateOverride;
    return held > 0 ? held : simtrader::TradingDayOf(DateToday(), SecondOfDay());
}

const char* const kExchangeIds[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};

void Journal(const std::string& call) {
    S().journal.push_back(call);
}

std::string Text(const char* s) {
    return s ? s : "(null)";
}

void* Block(const std::string& bytes) {
    void* b = malloc(bytes.size() ? bytes.size() : 1);
    memcpy(b, bytes.data(), bytes.size());
    std::lock_guard g(S().blocksLock);
    S().blocks.insert(b);
    return b;
}

void Post(const Event& e) {
    State& s = S();
    LPARAM lp = e.value;
    if (e.hasRecord) lp = reinterpret_cast<LPARAM>(Block(e.record));
    if (!PostMessageA(s.window, s.message, TradeEventParam(e.code, unsigned(e.status)), lp) && lp) {
        std::lock_guard g(s.blocksLock);
        s.blocks.erase(reinterpret_cast<void*>(lp));
        free(reinterpret_cast<void*>(lp));
    }
}

void Queue(std::vector<Event> events) {
    State& s = S();
    {
        std::lock_guard g(s.queueLock);
        for (auto& e : events) s.queue.push_back(std::move(e));
    }
    s.wake.notify_one();
}

Event TextEvent(TradeEventCode code, int status, const std::string& text) {
    std::string t = text;
    t.push_back('\0');
    return {code, status, true, t};
}

Event IntEvent(TradeEventCode code, int status, intptr_t value = 0) {
    return {code, status, false, {}, value};
}

// A push goes out as the test controls say: twice, or after the push that follows it.
void PostPush(const Event& e) {
    State& s = S();
    const bool push = e.code == TradeEventCode::OrderPush || e.code == TradeEventCode::TradePush;
    if (push && s.holding) {
        Post(e);
        Post(s.held);
        s.holding = false;
        return;
    }
    if (push && s.delayNext > 0) {
        s.delayed.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(s.delayNext), e);
        s.delayNext = 0;
        return;
    }
    if (push && s.reorderNext) {
        s.reorderNext = false;
        s.holding = true;
        s.held = e;
        return;
    }
    Post(e);
    if (push && (s.duplicateNext == 0 || s.duplicateNext == int(e.code))) {
        s.duplicateNext = -1;
        Post(e);
    }
}

std::string AccountsFile() {
    return LibraryFolder() + "/simtrader.acc";
}

// The account's book into its file; a failure is journalled and the book stays in memory.
void SaveBook(const std::string& hash = {}) {
    State& s = S();
    if (!s.exchange || s.account.empty()) return;
    char bank[64];
    snprintf(bank, sizeof bank, "%.17g", s.bankBalance);
    std::string book = "day\t" + std::to_string(s.bookDay) + "\nbank\t" + bank + "\n";
    for (const auto& t : s.transfers) book += "transfer\t" + t + "\n";
    for (const auto& [day, text] : s.statements)
        book += "statement\t" + std::to_string(day) + "\t" + simtrader::Escape(text) + "\n";
    for (const auto& h : s.history) book += "history\t" + h + "\n";
    if (s.unconfirmedDay) book += "unconfirmed\t" + std::to_string(s.unconfirmedDay) + "\n";
    book += s.exchange->BookText();
    std::string error;
    if (!simtrader::WriteAccount(AccountsFile(), s.account, hash, book, error)) Journal("book|" + error);
}

// The synthetic market a trading day's contracts come from: beside the quote simulator on the wall clock (run.sh)
// the day's own, so its contracts are those the quotes name; a held date or a test's market day stands otherwise.
int MarketDayOf(int day) {
    const char* marketDay = getenv("VX_SIM_MARKET_DAY");
    return marketDay && strcmp(marketDay, "clock") == 0 && S().dateOverride == 0 ? day : S().tradingDate;
}

// The account's book from its file into a new exchange of its own day's market; false with the reason when it
// cannot be read.
bool LoadBook(const simtrader::AccountLine& a, std::string& error) {
    State& s = S();
    const std::string text = simtrader::AccountBook(AccountsFile(), a.id);
    int day = TradingDay(), unconfirmed = 0;
    double bank = 50000;
    std::vector<std::string> transfers, history;
    std::map<int, std::string> statements;
    std::string rest;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        const std::string kind = line.substr(0, tab), value = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (kind == "day")
            day = atoi(value.c_str());
        else if (kind == "bank")
            bank = atof(value.c_str());
        else if (kind == "transfer")
            transfers.push_back(value);
        else if (kind == "statement")
            statements[atoi(value.c_str())] = simtrader::Unescape(value.substr(std::min(value.size(), size_t(9))));
        else if (kind == "history")
            history.push_back(value);
        else if (kind == "unconfirmed")
            unconfirmed = atoi(value.c_str());
        else
            rest += line + "\n";
    }
    if (day < 19700101 || day > 99991231) {
        error = "the book's day is not a date";
        return false;
    }
    auto exchange = std::make_unique<simtrader::Exchange>(s.seed, MarketDayOf(day), a.funds);
    if (!rest.empty() && !exchange->LoadBook(rest, error)) return false;
    s.exchange = std::move(exchange);
    s.bookDay = day;
    s.exchange->SetBookDay(day);
    s.bankBalance = bank;
    s.transfers = transfers;
    s.statements = statements;
    s.history = history;
    s.unconfirmedDay = unconfirmed;
    s.inSession.clear();
    return true;
}

// The statement layout of the account's trading system.
int StatementLayout() {
    return S().statementClass > 0 ? S().statementClass : 0;
}

// The settled day's trades for the history queries.
void KeepHistory(int day) {
    State& s = S();
    const auto& contracts = s.exchange->Contracts();
    for (const auto& f : s.exchange->Fills()) {
        char line[256];
        snprintf(line, sizeof line, "%d\t%s\t%c\t%c\t%.17g\t%d\t%s\t%.17g\t%.17g", day,
                 contracts[size_t(f.contract)].code.c_str(), f.direction, f.offset, f.price, f.volume, f.time.c_str(),
                 f.closeProfit, f.fee);
        s.history.push_back(line);
    }
}

// At 18:00 of the book's trading day and of each day the account held something since: the working orders ended
// (told in out), the day settled at its settlement prices, its statement and trades kept, and the book carried to
// the next day; the caller saves the book, in one rewrite of the file. Days the account neither traded nor held
// anything are passed over.
bool SettleIfDayEnded(std::vector<Event>& out) {
    State& s = S();
    const int today = TradingDay();
    if (!s.exchange || s.bookDay >= today) return false;
    for (bool first = true; s.bookDay < today; first = false) {
        const int day = s.bookDay;
        if (!first && s.exchange->Positions().empty()) {
            s.bookDay = today;
            s.exchange->SetBookDay(today);
            break;
        }
        int next = simtrader::TradingDayOf(day, 18 * 3600);
        if (next <= day || next > today) next = today;
        // A new day's market may list other contracts: those held that it no longer lists end with this day.
        std::unique_ptr<simtrader::Exchange> moved;
        std::set<std::string> ending;
        if (MarketDayOf(next) != s.exchange->TradingDate()) {
            moved = std::make_unique<simtrader::Exchange>(s.seed, MarketDayOf(next), 0);
            for (const auto& p : s.exchange->Positions()) {
                const std::string& code = s.exchange->Contracts()[size_t(p.contract)].code;
                if (moved->Find(code) < 0) ending.insert(code);
            }
        }
        s.exchange->Settle(ending, out);
        s.statements[day] =
            simtrader::DailyStatement(StatementLayout(), day, *s.exchange, s.account, s.name, s.exchange->Figures());
        KeepHistory(day);
        Journal("Settle|" + std::to_string(day));
        // A broker's counter asks for a settled day's statement to be confirmed at the next login.
        s.unconfirmedDay = day;
        s.exchange->EndDay();
        // The carried book moves to the next day's market.
        if (moved) {
            std::string error;
            if (moved->LoadBook(s.exchange->BookText(), error)) {
                moved->SetFlavour(s.flavour);
                s.exchange = std::move(moved);
            } else {
                Journal("book|" + error);
            }
            s.inSession.clear();
        }
        s.bookDay = next;
        s.exchange->SetBookDay(next);
    }
    return true;
}

// The exchanges' opening and closing since the last second seen: an exchange opens when any of its contracts starts
// a session (the end of a break included, so orders kept for that contract go out then), and closes when its last
// contract in session stops. The first second seen only sets the states.
void TellSessions(int second, std::vector<Event>& out) {
    State& s = S();
    const auto& contracts = s.exchange->Contracts();
    std::vector<char> now(contracts.size());
    std::string why;
    for (size_t c = 0; c < contracts.size(); ++c) now[c] = s.exchange->InSession(int(c), second, why);
    if (s.inSession.size() == now.size()) {
        for (int i = 0; i < 5; ++i) {
            bool opened = false, wasOpen = false, isOpen = false;
            for (size_t c = 0; c < contracts.size(); ++c) {
                if (contracts[c].exchange != kExchangeIds[i]) continue;
                opened |= now[c] && !s.inSession[c];
                wasOpen |= s.inSession[c] != 0;
                isOpen |= now[c] != 0;
            }
            if (opened || (wasOpen && !isOpen)) {
                out.push_back(IntEvent(TradeEventCode::SessionState, 0, MAKELONG(opened ? 1 : 2, i)));
                Journal(std::string("ExchangeState|") + kExchangeIds[i] + (opened ? "|open" : "|closed"));
            }
        }
    }
    s.inSession = now;
}

// Each second: the day's end, the exchanges opening and closing by their sessions, and the working orders matched.
// Called with the lock held.
void Tick(int second, std::vector<Event>& out) {
    State& s = S();
    if (!s.exchange) return;
    if (SettleIfDayEnded(out)) SaveBook();
    TellSessions(second, out);
    s.exchange->SetSecond(second);
    if (s.exchange->WorkingCount() > 0) {
        const size_t before = out.size();
        s.exchange->MatchSecond(second, out);
        if (out.size() != before) SaveBook();
    }
}

// Posts what is queued and, each new second, keeps the broker's day.
void PosterLoop() {
    State& s = S();
    std::unique_lock lock(s.queueLock);
    while (!s.stopping) {
        while (!s.queue.empty() && !s.stopping) {
            Event e = std::move(s.queue.front());
            s.queue.pop_front();
            PostPush(e);
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto it = s.delayed.begin(); it != s.delayed.end();)
            if (it->first <= now) {
                Post(it->second);
                it = s.delayed.erase(it);
            } else {
                ++it;
            }
        s.wake.wait_for(lock, std::chrono::milliseconds(s.delayed.empty() ? 100 : 10));
        if (s.stopping) break;
        const int second = SecondOfDay(), date = DateToday();
        if (second != s.lastSecond || date != s.lastDate) {
            s.lastSecond = second;
            s.lastDate = date;
            std::vector<Event> out;
            {
                lock.unlock();
                std::lock_guard g(s.lock);
                Tick(second, out);
                lock.lock();
            }
            for (auto& e : out) s.queue.push_back(std::move(e));
        }
    }
}

void StopPoster() {
    State& s = S();
    {
        std::lock_guard g(s.queueLock);
        s.stopping = true;
        s.queue.clear();
        s.holding = false;
        s.delayed.clear();
    }
    s.wake.notify_one();
    if (s.poster.joinable()) s.poster.join();
    if (s.control.joinable()) s.control.join();
    if (s.controlSocket >= 0) close(s.controlSocket);
    s.controlSocket = -1;
}

// Whether a test asked that this call be refused; the refusal is used up.
bool Refused(const char* call) {
    if (!S().refuse.erase(call)) return false;
    Journal(std::string(call) + "|refused");
    return true;
}

std::string WriteFile(const std::string& name, const std::string& content) {
    std::string path = LibraryFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

simtrader::Exchange* Ex() {
    return S().exchange.get();
}

// An account query answered as a text file, as statements are: the settlement-info event with the file's path.
void QueueTextAnswer(const std::string& name, const std::string& content) {
    Queue({TextEvent(TradeEventCode::SettlementInfo, 0, WriteFile(name + "_" + S().account + ".txt", content))});
}

std::vector<Event> ListEvents(TradeEventCode code, const std::vector<std::string>& records) {
    std::vector<Event> out;
    for (const auto& r : records) out.push_back({code, 0, true, r});
    out.push_back(IntEvent(code, 0));
    return out;
}

}  // namespace

SIM_EXPORT int SimControl(const char* command);

namespace {

// What a test in another process reads back: the journal, the books, a contract's quote or its day's settlement
// price. False for other commands.
bool Query(const std::string& command, std::string& answer) {
    State& s = S();
    std::istringstream in(command);
    std::string verb, arg;
    in >> verb >> arg;
    std::lock_guard g(s.lock);
    char line[512];
    if (verb == "journal") {
        for (const auto& l : s.journal) answer += l + "\n";
        return true;
    }
    if (verb == "books") {
        if (!Ex()) return true;
        const auto& contracts = Ex()->Contracts();
        Ex()->SetSecond(SecondOfDay());
        const simtrader::LiveFunds f = Ex()->Funds();
        snprintf(line, sizeof line, "funds|%.2f|%.2f|%.2f|%.2f|%.2f\n", Ex()->Balance(), Ex()->Margin(), Ex()->Fees(),
                 f.available, f.positionProfit);
        answer += line;
        for (const auto& o : Ex()->Orders()) {
            snprintf(line, sizeof line, "order|%d|%s|%c|%c|%c|%g|%d|%d|%c|%c\n", o.ref,
                     contracts[size_t(o.contract)].code.c_str(), o.direction, o.offset, o.hedge, o.price, o.volume,
                     o.traded, o.status, o.submit);
            answer += line;
        }
        for (const auto& f : Ex()->Fills()) {
            snprintf(line, sizeof line, "trade|%d|%d|%s|%c|%c|%c|%g|%d|%.2f\n", f.id, f.orderRef,
                     contracts[size_t(f.contract)].code.c_str(), f.direction, f.offset, f.hedge, f.price, f.volume,
                     f.fee);
            answer += line;
        }
        for (const auto& p : Ex()->Positions()) {
            snprintf(line, sizeof line, "position|%s|%c|%c|%d|%d|%.2f\n", contracts[size_t(p.contract)].code.c_str(),
                     p.direction, p.hedge, p.today, p.yesterday, p.margin);
            answer += line;
        }
        return true;
    }
    if (verb == "settlement") {
        const int c = Ex() ? Ex()->Find(arg) : -1;
        if (c < 0) return false;
        snprintf(line, sizeof line, "%g", Ex()->SettlementPrice(c));
        answer = line;
        return true;
    }
    if (verb == "quote") {
        const int c = Ex() ? Ex()->Find(arg) : -1;
        if (c < 0) return false;
        const marketgen::Book book = Ex()->BookOf(c, SecondOfDay());
        snprintf(line, sizeof line, "%g|%g|%g|%g", Ex()->PriceOf(c, book.bids[0].price),
                 Ex()->PriceOf(c, book.asks[0].price), Ex()->PriceOf(c, book.upper), Ex()->PriceOf(c, book.lower));
        answer = line;
        return true;
    }
    return false;
}

// Commands from a test in another process: one datagram each on 127.0.0.1, answered "ok" or "?", or a query's
// answer.
void ControlLoop(int socket) {
    char buffer[2048];
    std::string answer;
    for (;;) {
        {
            std::lock_guard g(S().queueLock);
            if (S().stopping) return;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(socket, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0) continue;
        buffer[n] = 0;
        answer.clear();
        if (!Query(buffer, answer)) answer = SimControl(buffer) == 0 ? "ok" : "?";
        // One datagram: an answer past its limit is cut, which no test's books come near.
        sendto(socket, answer.data(), std::min<size_t>(answer.size(), 65000), 0, reinterpret_cast<sockaddr*>(&from),
               fromLength);
    }
}

void StartControlPort() {
    const char* port = getenv("VX_SIMTRADER_CONTROL_PORT");
    if (!port || !*port) return;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    S().controlSocket = fd;
    S().control = std::thread(ControlLoop, fd);
}

std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(char(strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

}  // namespace

// Test controls: unseen by the trading core. 0 when the command is known.
//   drop | linkloss | linkback | exchange open|close N | refuse EXPORT | duplicate [CODE] | reorder | raw CODE HEX
//   delay MS (the next push held back that long) | clock [YYYYMMDD]HHMMSS|local (the library's time of day, and
//   date, held there) | fills push|report|both | flavour default|gnnt|forlink|wxbxg|zhengda | keepbook on|off (the
//   book is always kept now; accepted for older callers) | date YYYYMMDD|clock (the trading day held, or the clock's)
//   refuseorder TEXT (the next OrderInsert refused with TEXT, the rest of the line)
//   partial N (the next accepted order fills N lots at most, the rest working) | numbers on|off (exchange order
//   numbers given or withheld) | refusecancel TEXT (the next cancel refused with TEXT) | latecancel (the next cancel
//   comes after the order's rest filled, and is refused so)
//   cfmmc COMPANY USER KEYID PASSWORD | unconfirmed (the next login asks for the day's statement to be confirmed)
//   statements 0-3|off (made-up statements of that layout for the days the book has none, or none)
SIM_EXPORT int SimControl(const char* command) {
    State& s = S();
    std::istringstream in(command ? command : "");
    std::string verb, arg;
    in >> verb >> arg;
    if (verb == "drop") {
        Queue({IntEvent(TradeEventCode::SessionState, 0, 0)});
    } else if (verb == "linkloss" || verb == "linkback") {
        // A link restored reports a state above 0, the mark the terminal refreshes its lists on; 0 is only the
        // first state of a session.
        Queue({IntEvent(TradeEventCode::ConnectionState, 0, verb == "linkloss" ? -1 : 1)});
    } else if (verb == "exchange" && (arg == "open" || arg == "close")) {
        int index = 0;
        in >> index;
        Queue({IntEvent(TradeEventCode::SessionState, 0, MAKELONG(arg == "open" ? 1 : 2, index))});
    } else if (verb == "refuse" && !arg.empty()) {
        std::lock_guard g(s.lock);
        s.refuse.insert(arg);
    } else if (verb == "duplicate") {
        std::lock_guard g(s.queueLock);
        s.duplicateNext = arg.empty() ? 0 : atoi(arg.c_str());
    } else if (verb == "delay" && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos &&
               arg.size() <= 6) {
        std::lock_guard g(s.queueLock);
        s.delayNext = atoi(arg.c_str());
    } else if (verb == "clock" && arg == "local") {
        s.heldSecond = -1;
        s.heldDate = 0;
    } else if (verb == "clock" && (arg.size() == 6 || arg.size() == 14) &&
               arg.find_first_not_of("0123456789") == std::string::npos) {
        const std::string time = arg.substr(arg.size() - 6);
        const int hours = atoi(time.substr(0, 2).c_str()), minutes = atoi(time.substr(2, 2).c_str()),
                  seconds = atoi(time.substr(4, 2).c_str());
        if (hours > 23 || minutes > 59 || seconds > 59) return 1;
        int date = 0;
        if (arg.size() == 14) {
            date = atoi(arg.substr(0, 8).c_str());
            if (date / 100 % 100 < 1 || date / 100 % 100 > 12 || date % 100 < 1 || date % 100 > 31) return 1;
        }
        // The date first: a tick between the two stores sees the old day at the new time at worst.
        if (date) s.heldDate = date;
        s.heldSecond = hours * 3600 + minutes * 60 + seconds;
    } else if (verb == "reorder") {
        std::lock_guard g(s.queueLock);
        s.reorderNext = true;
    } else if (verb == "raw" && !arg.empty()) {
        std::string hex;
        in >> hex;
        Queue({Event{TradeEventCode(atoi(arg.c_str())), 0, true, Unhex(hex)}});
    } else if (verb == "refuseorder" && !arg.empty()) {
        const std::string line = command;
        std::lock_guard g(s.lock);
        s.orderRefusal = line.substr(line.find(arg));
    } else if (verb == "statements" && !arg.empty() && arg.find_first_not_of("0123") == std::string::npos) {
        std::lock_guard g(s.lock);
        s.statementClass = atoi(arg.c_str());
    } else if (verb == "statements" && arg == "off") {
        std::lock_guard g(s.lock);
        s.statementClass = -1;
    } else if (verb == "unpublished" && arg.size() == 8 && arg.find_first_not_of("0123456789") == std::string::npos) {
        std::lock_guard g(s.lock);
        s.unpublished.insert(atoi(arg.c_str()));
    } else if (verb == "statementsfail" && (arg == "on" || arg == "off")) {
        std::lock_guard g(s.lock);
        s.statementsFail = arg == "on";
    } else if (verb == "cfmmc") {
        // cfmmc COMPANY USER KEYID PASSWORD: the login record of the next statement-service answers.
        std::string user, key, password;
        in >> user >> key >> password;
        std::string record(52, '\0');
        memcpy(record.data(), arg.data(), std::min<size_t>(arg.size(), 10));
        memcpy(record.data() + 11, user.data(), std::min<size_t>(user.size(), 12));
        const int32_t keyId = atoi(key.c_str());
        memcpy(record.data() + 24, &keyId, 4);
        memcpy(record.data() + 28, password.data(), std::min<size_t>(password.size(), 23));
        std::lock_guard g(s.lock);
        s.cfmmc = record;
    } else if (verb == "partial" && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
        std::lock_guard g(s.lock);
        if (!Ex()) return 1;
        Ex()->CapNextOrder(atoi(arg.c_str()));
    } else if (verb == "numbers" && (arg == "on" || arg == "off")) {
        std::lock_guard g(s.lock);
        if (!Ex()) return 1;
        Ex()->WithholdOrderNumbers(arg == "off");
    } else if (verb == "refusecancel" && !arg.empty()) {
        const std::string line = command;
        std::lock_guard g(s.lock);
        s.cancelRefusal = line.substr(line.find(arg));
    } else if (verb == "latecancel") {
        std::lock_guard g(s.lock);
        s.cancelLate = true;
    } else if (verb == "unconfirmed" && arg.empty()) {
        std::lock_guard g(s.lock);
        s.unconfirmedNext = true;
    } else if (verb == "keepbook" && (arg == "on" || arg == "off")) {
    } else if (verb == "date" && arg == "clock") {
        std::lock_guard g(s.lock);
        s.dateOverride = 0;
    } else if (verb == "date" && arg.size() == 8 && arg.find_first_not_of("0123456789") == std::string::npos) {
        std::lock_guard g(s.lock);
        s.tradingDate = s.dateOverride = atoi(arg.c_str());
    } else if (verb == "fills" && (arg == "push" || arg == "report" || arg == "both")) {
        std::lock_guard g(s.lock);
        if (Ex())
            Ex()->SetFillTelling(arg == "push"     ? simtrader::FillTelling::TradePush
                                 : arg == "report" ? simtrader::FillTelling::FillReport
                                                   : simtrader::FillTelling::Both);
    } else if (verb == "flavour") {
        static const char* const names[] = {"default", "gnnt", "forlink", "wxbxg", "zhengda"};
        for (int i = 0; i < 5; ++i)
            if (arg == names[i]) {
                std::lock_guard g(s.lock);
                s.flavour = simtrader::Flavour(i);
                if (Ex()) Ex()->SetFlavour(s.flavour);
                return 0;
            }
        return 1;
    } else {
        return 1;
    }
    return 0;
}
SIM_EXPORT void SimSetMarket(uint64_t seed, int tradingDate) {
    std::lock_guard g(S().lock);
    S().seed = seed;
    S().tradingDate = tradingDate;
}
SIM_EXPORT void SimSetFlavour(int flavour) {
    if (flavour < 0 || flavour > int(simtrader::Flavour::Zhengda)) return;
    std::lock_guard g(S().lock);
    S().flavour = simtrader::Flavour(flavour);
    if (Ex()) Ex()->SetFlavour(S().flavour);
}
SIM_EXPORT int SimJournal(char* buffer, int size) {
    std::lock_guard g(S().lock);
    std::string all;
    for (const auto& line : S().journal) all += line + "\n";
    if (buffer && size > 0) {
        snprintf(buffer, size_t(size), "%s", all.c_str());
    }
    return int(all.size());
}
SIM_EXPORT void SimFreeCounts(int* badFrees, int* outstanding) {
    std::lock_guard g(S().blocksLock);
    if (badFrees) *badFrees = S().badFrees;
    if (outstanding) *outstanding = int(S().blocks.size());
}

SIM_EXPORT int CheckUserSendHttpReq() {
    return 0;
}
SIM_EXPORT int GetTraderDllVersion() {
    return SIMTRADER_VERSION;
}
SIM_EXPORT int GetNameOfTradeSystem(char* name) {
    if (name) snprintf(name, 256, "%s", "衡舟模拟交易");
    return 0;
}
SIM_EXPORT int GetShortNameOfTradeSystem(char* name) {
    static const char* const names[] = {"SIM", "GNNT", "FORLINK", "WXBXG", "ZHENGDA"};
    std::lock_guard g(S().lock);
    if (name) snprintf(name, 8, "%s", names[int(S().flavour) % 5]);
    return S().statementClass > 0 ? S().statementClass : 0;
}
SIM_EXPORT unsigned GetServerCount() {
    return 1;
}

namespace {
int ServerName(int index, char* buffer, int size) {
    if (!buffer || size <= 0) return 1;
    snprintf(buffer, size_t(size), "%s", index == 0 ? "模拟交易主站" : "");
    return 0;
}

int StartSession(HWND window, UINT message, int server, const char* account, const char* password,
                 const char* password2, const char* consignPath) {
    State& s = S();
    // The posting thread takes the lock to match; it is stopped before the lock is held.
    StopPoster();
    std::lock_guard g(s.lock);
    Journal("TradeInitialize|" + std::to_string(server) + "|" + Text(account) + "|***|" +
            (password2 && *password2 ? "***" : "") + "|" + Text(consignPath));
    if (Refused("TradeInitialize") || !account || !password) return kInitFailed;
    if (sodium_init() < 0) return kInitFailed;
    simtrader::AccountLine a;
    if (!simtrader::FindAccount(AccountsFile(), account, a) ||
        crypto_pwhash_str_verify(a.hash.c_str(), password, strlen(password)) != 0)
        return kLoginFailed;
    // A book the broker cannot read or whose lines disagree refuses the login, saying so, and is left in its file
    // as it is.
    std::string error;
    s.account.clear();
    s.exchange.reset();
    if (!LoadBook(a, error)) {
        Journal("book|" + error);
        s.stopping = false;
        s.window = window;
        s.message = message;
        s.poster = std::thread(PosterLoop);
        // The text padded to the login record's size, for a reader that copies that much.
        Event refusal = TextEvent(TradeEventCode::LoginComplete, 1,
                                  "登录失败：帐户 " + a.id +
                                      " 的帐目已损坏（模拟交易帐户文件 simtrader.acc 中的记录无法读出或互相不符），"
                                      "文件已原样保留，请修复或恢复该文件后再登录。");
        refusal.record.resize(std::max(refusal.record.size(), size_t(simtrader::login::kSize)), '\0');
        Queue({refusal});
        return 0;
    }
    s.stopping = false;
    s.account = a.id;
    s.name = a.name;
    s.password = password;
    s.window = window;
    s.message = message;
    s.funds = a.funds;
    s.exchange->SetFlavour(s.flavour);
    // What a settlement at the login ends the terminal has not seen: nothing of it is told.
    std::vector<Event> ended;
    SettleIfDayEnded(ended);
    std::vector<Event> none;
    TellSessions(SecondOfDay(), none);
    // The login shows the last settled day's statement, as a broker's counter does.
    // The statement waiting for its confirmation, or the last settled day's.
    const auto waiting = s.statements.find(s.unconfirmedDay);
    s.statement = waiting != s.statements.end() ? waiting->second
                  : s.statements.empty()
                      ? "交易结算单\r\n客户号: " + a.id + "\r\n交易日: " + std::to_string(s.bookDay) +
                            "\r\n期初权益: " + std::to_string(int64_t(s.exchange->Figures().start)) + "\r\n"
                      : s.statements.rbegin()->second;
    // Each settled statement is asked to be confirmed once, at the first login after it. The terminal then asks
    // for it after the notices and shows it there, so the login's own page says it is coming instead of showing it
    // a first time.
    const bool confirm = s.unconfirmedNext || s.unconfirmedDay;
    std::string shown = s.statement;
    if (confirm) {
        const int day = waiting != s.statements.end() ? waiting->first
                        : s.statements.empty()        ? s.bookDay
                                                      : s.statements.rbegin()->first;
        shown = "客户号: " + a.id + "\r\n交易日: " + std::to_string(s.bookDay) + "\r\n" + std::to_string(day) +
                " 的结算单待确认：系统通知之后显示，请阅后确认。\r\n";
    }
    std::string statement = WriteFile("statement_" + a.id + ".txt", shown);
    std::string login(simtrader::login::kSize, '\0');
    simtrader::PutChar(login, simtrader::login::kDigitA, '1');
    simtrader::PutChar(login, simtrader::login::kDigitB, confirm ? '0' : '1');
    s.unconfirmedNext = false;
    s.unconfirmedDay = 0;
    SaveBook();
    simtrader::PutText(login, {32, 259}, statement);
    s.poster = std::thread(PosterLoop);
    StartControlPort();
    Queue({IntEvent(TradeEventCode::ServerIndex, server), IntEvent(TradeEventCode::ConnectionState, 0),
           Event{TradeEventCode::LoginComplete, 0, true, login}});
    return 0;
}

int EndSession() {
    StopPoster();
    std::lock_guard g(S().lock);
    sodium_memzero(S().password.data(), S().password.size());
    S().password.clear();
    Journal("TradeFinalize");
    return 0;
}
}  // namespace

#ifdef SIMTRADER_ALT_NAMES
SIM_EXPORT int GetTradeServerName(int index, char* buffer, int size) {
    return ServerName(index, buffer, size);
}
SIM_EXPORT int Initialize(HWND w, UINT m, int server, const char* a, const char* p, const char* p2, const char* c) {
    return StartSession(w, m, server, a, p, p2, c);
}
SIM_EXPORT int Finalize() {
    return EndSession();
}
#else
SIM_EXPORT int GetServerName(int index, char* buffer, int size) {
    return ServerName(index, buffer, size);
}
SIM_EXPORT int TradeInitialize(HWND w, UINT m, int server, const char* a, const char* p, const char* p2,
                               const char* c) {
    return StartSession(w, m, server, a, p, p2, c);
}
SIM_EXPORT int TradeFinalize() {
    return EndSession();
}
#endif

SIM_EXPORT void TraderDllFree(void* record) {
    State& s = S();
    std::lock_guard g(s.blocksLock);
    if (!record || !s.blocks.erase(record)) {
        ++s.badFrees;
        return;
    }
    free(record);
}
SIM_EXPORT int GetTradeDate(char* date) {
    std::lock_guard g(S().lock);
    if (date) snprintf(date, 9, "%d", S().exchange ? S().bookDay : TradingDay());
    return 0;
}
SIM_EXPORT int GetInvestor(char* name, char* id, void* password) {
    std::lock_guard g(S().lock);
    if (name) snprintf(name, 64, "%s", S().name.c_str());
    if (id) snprintf(id, 16, "%s", S().account.c_str());
    if (password) snprintf(static_cast<char*>(password), 64, "%s", S().password.c_str());
    return 0;
}
SIM_EXPORT int QueryMoneyHistory(const char* from, const char* to) {
    std::lock_guard g(S().lock);
    Journal("QueryMoneyHistory|" + Text(from) + "|" + Text(to));
    if (Refused("QueryMoneyHistory")) return 99;
    if (!Ex()) return 1;
    // The transfers whose day falls in the range (either end open when not given).
    const int first = from && *from ? atoi(from) : 0, last = to && *to ? atoi(to) : 99999999;
    double in = 0, out = 0;
    for (const auto& t : S().transfers) {
        const int day = atoi(t.c_str());
        const size_t tab = t.rfind('\t');
        const double amount = tab == std::string::npos ? 0 : atof(t.c_str() + tab + 1);
        if (day < first || day > last) continue;
        (amount > 0 ? in : out) += std::abs(amount);
    }
    char text[256];
    snprintf(text, sizeof text, "出入金查询 %s - %s\r\n期初资金: %.2f\r\n入金: %.2f\r\n出金: %.2f\r\n",
             Text(from).c_str(), Text(to).c_str(), Ex()->Figures().start, in, out);
    QueueTextAnswer("money", text);
    return 0;
}
SIM_EXPORT int QuerySettlementInfo(const char* date, int period, int forConfirmation) {
    std::lock_guard g(S().lock);
    Journal("QuerySettlementInfo|" + Text(date) + "|" + std::to_string(period) + "|" + std::to_string(forConfirmation));
    if (Refused("QuerySettlementInfo")) return 99;
    if (!Ex()) return 1;
    State& s = S();
    const std::string day = Text(date);
    const auto settled = s.statements.find(atoi(day.c_str()));
    if (period == 1 && !forConfirmation && settled != s.statements.end() && !s.statementsFail) {
        Queue({TextEvent(TradeEventCode::SettlementInfo, 0, WriteFile("settle_" + day + ".txt", settled->second))});
        return 0;
    }
    // A past day the book never settled has no statement; the day in progress answers with the login's statement.
    if (period == 1 && !forConfirmation && day.size() == 8 && s.statementClass < 0 && atoi(day.c_str()) < s.bookDay) {
        Queue({TextEvent(TradeEventCode::SettlementInfo, 0, day + "结算单未生成")});
        return 0;
    }
    if (s.statementClass >= 0 && period == 1 && !forConfirmation && day.size() == 8) {
        if (s.statementsFail) {
            Queue({TextEvent(TradeEventCode::SettlementInfo, 1, "结算单查询失败：结算系统忙")});
        } else if (s.unpublished.count(atoi(day.c_str()))) {
            Queue({TextEvent(TradeEventCode::SettlementInfo, 0, day + "结算单未生成")});
        } else {
            const std::string path = WriteFile(
                "settle_" + day + ".txt",
                simtrader::DailyStatement(s.statementClass, atoi(day.c_str()), *Ex(), s.account, s.name, s.funds));
            Queue({TextEvent(TradeEventCode::SettlementInfo, 0, path)});
        }
        return 0;
    }
    // The caller deletes the file it was handed: each answer writes it again.
    Queue(
        {TextEvent(TradeEventCode::SettlementInfo, 0, WriteFile("statement_" + S().account + ".txt", S().statement))});
    return 0;
}
SIM_EXPORT int SettlementInfoConfirm() {
    std::lock_guard g(S().lock);
    Journal("SettlementInfoConfirm");
    if (Refused("SettlementInfoConfirm")) return 99;
    if (!Ex()) return 1;
    if (S().unconfirmedDay) {
        S().unconfirmedDay = 0;
        SaveBook();
    }
    Queue({IntEvent(TradeEventCode::SettlementConfirmed, 0)});
    return 0;
}
SIM_EXPORT int QueryContract() {
    std::lock_guard g(S().lock);
    Journal("QueryContract");
    if (Refused("QueryContract")) return 99;
    if (!Ex()) return 1;
    std::vector<std::string> records;
    for (const auto& c : Ex()->Contracts()) records.push_back(Ex()->ContractRecord(c));
    Queue(ListEvents(TradeEventCode::Instrument, records));
    return 0;
}
SIM_EXPORT int QueryMaxOrderVolume(const char* code, const char* exchange, double price, char direction, char offset,
                                   char hedge) {
    std::lock_guard g(S().lock);
    Journal("QueryMaxOrderVolume|" + Text(code) + "|" + Text(exchange) + "|" + std::to_string(price) + "|" + direction +
            "|" + offset + "|" + hedge);
    if (Refused("QueryMaxOrderVolume")) return 99;
    if (!Ex() || !code) return 1;
    const int c = Ex()->Find(code);
    if (c < 0) return 2;
    const auto& contract = Ex()->Contracts()[size_t(c)];
    const double per = (price > 0 ? price : 1) * contract.multiple * contract.marginRate + contract.feePerLot;
    std::string r(simtrader::maxvolume::kSize, '\0');
    simtrader::PutText(r, simtrader::maxvolume::kCode, code);
    simtrader::PutChar(r, simtrader::maxvolume::kDirection, direction);
    simtrader::PutChar(r, simtrader::maxvolume::kOffset, offset);
    simtrader::PutChar(r, simtrader::maxvolume::kHedge, hedge);
    simtrader::PutInt(r, simtrader::maxvolume::kVolume, int32_t(Ex()->Available() / per));
    Queue({Event{TradeEventCode::MaxVolumeReply, 0, true, r}});
    return 0;
}
SIM_EXPORT int OrderInsert(const char* code, const char* exchange, double price, int volume, char direction,
                           char offset, char hedge, char priceType, char* orderRef, char* message) {
    std::lock_guard g(S().lock);
    char p[64];
    snprintf(p, sizeof p, "%g", price);
    Journal("OrderInsert|" + Text(code) + "|" + Text(exchange) + "|" + p + "|" + std::to_string(volume) + "|" +
            direction + "|" + offset + "|" + hedge + "|" + priceType);
    if (Refused("OrderInsert")) return 99;
    if (message) message[0] = 0;
    if (!S().orderRefusal.empty()) {
        if (message) snprintf(message, 1024, "%s", S().orderRefusal.c_str());
        S().orderRefusal.clear();
        Journal("OrderInsert|refused");
        return 1;
    }
    if (!Ex()) {
        if (message) snprintf(message, 1024, "%s", "未登录");
        return 1;
    }
    std::string ref, text;
    std::vector<Event> out;
    const int result = Ex()->Insert(Text(code), exchange ? exchange : "", price, volume, direction, offset, hedge,
                                    priceType, SecondOfDay(), ref, text, out);
    if (result != 0) {
        if (message) snprintf(message, 1024, "%s", text.c_str());
        return result;
    }
    if (orderRef) snprintf(orderRef, 13, "%s", ref.c_str());
    Queue(std::move(out));
    SaveBook();
    return 0;
}
SIM_EXPORT int OrderAction(void* order, const char* reason) {
    std::lock_guard g(S().lock);
    if (!Ex() || !order) return 1;
    char ref[33] = {};
    memcpy(ref, static_cast<const char*>(order) + simtrader::order::kRef.offset, 32);
    Journal("OrderAction|" + std::string(ref) + "|" + Text(reason));
    if (Refused("OrderAction")) return 99;
    // The refusal record: the order reference's 32 bytes, then the text.
    auto refusal = [&ref](const std::string& text) {
        std::string r(ref, 32);
        r += text;
        r.push_back('\0');
        return Event{TradeEventCode::OrderActionReply, 1, true, r};
    };
    State& s = S();
    if (!s.cancelRefusal.empty()) {
        Queue({refusal(s.cancelRefusal)});
        s.cancelRefusal.clear();
        return 0;
    }
    std::vector<Event> out;
    if (s.cancelLate) {
        s.cancelLate = false;
        // The refusal is told before the fill it lost to.
        if (Ex()->FillRest(ref, SecondOfDay(), out) == 0) {
            out.insert(out.begin(), refusal("不允许撤销全部成交状态的委托单"));
            Queue(std::move(out));
            SaveBook();
            return 0;
        }
    }
    if (Ex()->Cancel(ref, SecondOfDay(), out) != 0) {
        Queue({refusal("撤单失败：委托已不可撤")});
        return 0;
    }
    Queue(std::move(out));
    SaveBook();
    return 0;
}
namespace {
// A history line's fields: day, code, direction, offset, price, volume, time, close profit, fee.
struct PastTrade {
    int day = 0;
    std::string code, time;
    char direction = kDirectionBuy, offset = kOffsetOpen;
    double price = 0, closeProfit = 0, fee = 0;
    int volume = 0;
};

// The trades of the settled days in the range and, when the book's day is in it, the day's own so far.
std::vector<PastTrade> TradesBetween(const char* from, const char* to) {
    State& s = S();
    const int first = from && *from ? atoi(from) : 0, last = to && *to ? atoi(to) : 99999999;
    std::vector<PastTrade> trades;
    for (const auto& line : s.history) {
        PastTrade t;
        char code[32] = {}, time[16] = {};
        if (sscanf(line.c_str(), "%d\t%31[^\t]\t%c\t%c\t%lf\t%d\t%15[^\t]\t%lf\t%lf", &t.day, code, &t.direction,
                   &t.offset, &t.price, &t.volume, time, &t.closeProfit, &t.fee) != 9)
            continue;
        t.code = code;
        t.time = time;
        if (t.day >= first && t.day <= last) trades.push_back(t);
    }
    if (s.bookDay >= first && s.bookDay <= last)
        for (const auto& f : Ex()->Fills())
            trades.push_back({s.bookDay, Ex()->Contracts()[size_t(f.contract)].code, f.time, f.direction, f.offset,
                              f.price, f.closeProfit, f.fee, f.volume});
    return trades;
}
}  // namespace

SIM_EXPORT int QueryTradeStatistics(const char* from, const char* to) {
    std::lock_guard g(S().lock);
    Journal("QueryTradeStatistics|" + Text(from) + "|" + Text(to));
    if (Refused("QueryTradeStatistics")) return 99;
    if (!Ex()) return 1;
    int count = 0, lots = 0;
    double fees = 0, profit = 0;
    for (const auto& t : TradesBetween(from, to)) {
        ++count;
        lots += t.volume;
        fees += t.fee;
        profit += t.closeProfit;
    }
    char text[512];
    snprintf(text, sizeof text,
             "交易统计 %s - %s\r\n成交笔数: %d\r\n成交手数: %d\r\n平仓盈亏: %.2f\r\n手续费: %.2f\r\n",
             Text(from).c_str(), Text(to).c_str(), count, lots, profit, fees);
    QueueTextAnswer("statistics", text);
    return 0;
}
SIM_EXPORT int QueryTradingAccount(const char* date, int ownRefresh) {
    std::lock_guard g(S().lock);
    Journal("QueryTradingAccount|" + Text(date) + "|" + std::to_string(ownRefresh));
    if (Refused("QueryTradingAccount")) return 99;
    if (!Ex()) return 1;
    Ex()->SetSecond(SecondOfDay());
    const simtrader::LiveFunds f = Ex()->Funds();
    // Each figure adds up from the lines above it: what is held counts at the last price.
    char text[640];
    snprintf(text, sizeof text,
             "静态权益: %.2f\r\n平仓盈亏: %.2f\r\n持仓盈亏: %.2f\r\n手续费: %.2f\r\n动态权益: %.2f\r\n"
             "占用保证金: %.2f\r\n冻结保证金: %.2f\r\n可用资金: %.2f\r\n可取资金: %.2f\r\n",
             f.staticEquity, f.closeProfit, f.positionProfit, f.fees, f.equity, f.margin, f.frozen, f.available,
             f.withdrawable);
    std::string path = WriteFile("funds_" + S().account + ".txt", text);
    std::string r = path;
    r.push_back('\0');
    r.append(reinterpret_cast<const char*>(&f.available), 8);
    r.append(reinterpret_cast<const char*>(&f.withdrawable), 8);
    r += "0.00%";
    r.push_back('\0');
    Queue({Event{TradeEventCode::Funds, 0, true, r}});
    return 0;
}
SIM_EXPORT int QueryInvestorPosition(int inLogin) {
    std::lock_guard g(S().lock);
    Journal("QueryInvestorPosition|" + std::to_string(inLogin));
    if (Refused("QueryInvestorPosition")) return 99;
    if (!Ex()) return 1;
    std::vector<std::string> records;
    for (const auto& p : Ex()->Positions())
        if (p.Volume() > 0) records.push_back(Ex()->PositionRecord(p));
    Queue(ListEvents(TradeEventCode::PositionsReply, records));
    return 0;
}
SIM_EXPORT int QuerySinglePosition(void* position, char direction, char hedge, int one) {
    std::lock_guard g(S().lock);
    if (!Ex() || !position) return 1;
    char code[33] = {};
    memcpy(code, position, 32);
    Journal("QuerySinglePosition|" + std::string(code) + "|" + direction + "|" + hedge + "|" + std::to_string(one));
    for (const auto& p : Ex()->Positions())
        if (Ex()->Contracts()[size_t(p.contract)].code == code && p.direction == direction && p.hedge == hedge) {
            Queue({Event{TradeEventCode::TradingAccountReply, 0, true, Ex()->PositionRecord(p)}});
            return 0;
        }
    Queue({IntEvent(TradeEventCode::TradingAccountReply, 0)});
    return 0;
}
SIM_EXPORT int QueryTrade(const char* from, const char* to, int inLogin) {
    std::lock_guard g(S().lock);
    Journal("QueryTrade|" + Text(from) + "|" + Text(to) + "|" + std::to_string(inLogin));
    if (Refused("QueryTrade")) return 99;
    if (!Ex()) return 1;
    const bool today = (!from || !*from) && (!to || !*to);
    if (!today) {
        // Past trades are a text of their own, a line each.
        const std::vector<PastTrade> trades = TradesBetween(from, to);
        std::string text = "历史成交 " + Text(from) + " - " + Text(to) + "\r\n";
        text += "成交笔数: " + std::to_string(trades.size()) + "\r\n";
        for (const auto& t : trades) {
            char line[256];
            snprintf(line, sizeof line, "%d %s %s %s %s %g %d %.2f %.2f\r\n", t.day, t.time.c_str(), t.code.c_str(),
                     t.direction == kDirectionBuy ? "买" : "卖", t.offset == kOffsetOpen ? "开" : "平", t.price,
                     t.volume, t.closeProfit, t.fee);
            text += line;
        }
        QueueTextAnswer("history", text);
        return 0;
    }
    std::vector<std::string> records;
    for (const auto& f : Ex()->Fills()) records.push_back(Ex()->TradeRecord(f));
    Queue(ListEvents(TradeEventCode::TradesReply, records));
    return 0;
}
#ifndef SIMTRADER_MISSING_EXPORT
SIM_EXPORT int QueryOrder(int inLogin) {
    std::lock_guard g(S().lock);
    Journal("QueryOrder|" + std::to_string(inLogin));
    if (Refused("QueryOrder")) return 99;
    if (!Ex()) return 1;
    std::vector<std::string> records;
    for (const auto& o : Ex()->Orders()) records.push_back(Ex()->OrderRecord(o));
    Queue(ListEvents(TradeEventCode::OrdersReply, records));
    return 0;
}
#endif
SIM_EXPORT int QuerySingleOrder(const char*) {
    return 1;
}
SIM_EXPORT int ChangePassword(int kind, const char* current, const char* fresh) {
    std::lock_guard g(S().lock);
    Journal("ChangePassword|" + std::to_string(kind) + "|***|***");
    if (Refused("ChangePassword")) return 99;
    if (!Ex()) return 1;
    if (kind != 0) {
        // The paper account has no funds password of its own to keep.
        Queue({IntEvent(TradeEventCode::PasswordChanged, 0, kind)});
        return 0;
    }
    simtrader::AccountLine a;
    if (!current || !fresh || !*fresh || !simtrader::FindAccount(AccountsFile(), S().account, a) ||
        crypto_pwhash_str_verify(a.hash.c_str(), current, strlen(current)) != 0) {
        Queue({TextEvent(TradeEventCode::PasswordChanged, 1, "原交易密码错误")});
        return 0;
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, fresh, strlen(fresh), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        Queue({TextEvent(TradeEventCode::PasswordChanged, 1, "修改交易密码失败：内存不足")});
        return 0;
    }
    SaveBook(hash);
    simtrader::AccountLine saved;
    if (!simtrader::FindAccount(AccountsFile(), S().account, saved) || saved.hash != hash) {
        Queue({TextEvent(TradeEventCode::PasswordChanged, 1, "修改交易密码失败：帐户文件无法写入")});
        return 0;
    }
    // A dropped session logs in again with the password it now has.
    sodium_memzero(S().password.data(), S().password.size());
    S().password = fresh;
    Queue({IntEvent(TradeEventCode::PasswordChanged, 0, kind)});
    return 0;
}
SIM_EXPORT int IOfundChangePassword(const char*, const char*) {
    std::lock_guard g(S().lock);
    Journal("IOfundChangePassword|***|***");
    if (Refused("IOfundChangePassword")) return 99;
    if (!Ex()) return 1;
    Queue({IntEvent(TradeEventCode::IOFundPasswordChanged, 0, 0)});
    return 0;
}
SIM_EXPORT int IOfundPwdValidate(const char*) {
    std::lock_guard g(S().lock);
    Journal("IOfundPwdValidate|***");
    if (!Ex()) return 1;
    Queue({TextEvent(TradeEventCode::IOFundPasswordChecked, 1, "模拟账户没有出入金平台")});
    return 0;
}
SIM_EXPORT int ProcessCloseToday(const char* exchange) {
    return exchange && strcmp(exchange, "SHFE") == 0 ? 1 : 0;
}
SIM_EXPORT int QueryInvestorPositionDetail() {
    std::lock_guard g(S().lock);
    Journal("QueryInvestorPositionDetail");
    if (Refused("QueryInvestorPositionDetail")) return 99;
    if (!Ex()) return 1;
    std::vector<std::string> records;
    for (const auto& p : Ex()->Positions())
        if (p.Volume() > 0) records.push_back(Ex()->PositionRecord(p));
    Queue(ListEvents(TradeEventCode::PositionDetailReply, records));
    return 0;
}
SIM_EXPORT int QueryBrokerNotice() {
    std::lock_guard g(S().lock);
    Journal("QueryBrokerNotice");
    if (Refused("QueryBrokerNotice")) return 99;
    if (!Ex()) return 1;
    WriteFile("BrokerNote.txt", "模拟交易：成交按行情报价撮合，仅供练习。\r\n");
    Queue({IntEvent(TradeEventCode::BrokerNotice, 0),
           Event{TradeEventCode::AccountFlag, 0, true, std::string("1\0", 2)}});
    return 0;
}
SIM_EXPORT int GetExchangeID(int index, char* id) {
    static const char* const ids[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
    if (!id) return 1;
    snprintf(id, 8, "%s", index >= 0 && index < 5 ? ids[index] : "");
    return 0;
}

#ifndef SIMTRADER_NO_BANK
namespace {
std::string BankRecord() {
    std::string r(simtrader::bank::kSize, '\0');
    simtrader::PutText(r, simtrader::bank::kId, "1");
    simtrader::PutText(r, simtrader::bank::kBranch, "0001");
    simtrader::PutText(r, simtrader::bank::kName, "模拟银行");
    return r;
}
int BankAnswer(const char* call, const std::vector<Event>& events) {
    std::lock_guard g(S().lock);
    Journal(std::string(call) + "|***");
    if (!Ex()) return 1;
    Queue(events);
    return 0;
}
}  // namespace
SIM_EXPORT int QueryBank() {
    return BankAnswer("QueryBank", ListEvents(TradeEventCode::BankList, {BankRecord()}));
}
SIM_EXPORT int QueryBankAccount(void* bank) {
    // The paper bank binds one account to its one bank; any other bank asked for has none.
    std::string r = BankRecord();
    if (bank && memcmp(bank, r.data(), 4) != 0)
        return BankAnswer("QueryBankAccount", {IntEvent(TradeEventCode::BankAccount, 0)});
    simtrader::PutText(r, simtrader::bank::kAccount, "6222000000000001");
    return BankAnswer("QueryBankAccount", ListEvents(TradeEventCode::BankAccount, {r}));
}
SIM_EXPORT int QueryBankBalance(void*, const char* account, const char*, const char*) {
    // The balance record: the bank balance as a double at 16.
    std::string r(24, '\0');
    double balance = 0;
    {
        std::lock_guard g(S().lock);
        balance = S().bankBalance;
    }
    memcpy(r.data() + 16, &balance, 8);
    return BankAnswer(("QueryBankBalance|" + Text(account)).c_str(), {Event{TradeEventCode::BankBalance, 0, true, r}});
}
SIM_EXPORT int QueryBankTransferDetail(void*, const char* account) {
    std::string path;
    {
        std::lock_guard g(S().lock);
        std::string text = "转帐记录\r\n";
        if (S().transfers.empty()) text += "无\r\n";
        for (const auto& t : S().transfers) {
            char date[16] = {}, time[16] = {};
            double amount = 0;
            if (sscanf(t.c_str(), "%15[^\t]\t%15[^\t]\t%lf", date, time, &amount) != 3) continue;
            char line[128];
            snprintf(line, sizeof line, "%s %s %s %.2f\r\n", date, time, amount > 0 ? "银行转期货" : "期货转银行",
                     std::abs(amount));
            text += line;
        }
        path = WriteFile("transfers_" + S().account + ".txt", text);
    }
    return BankAnswer(("QueryBankTransferDetail|" + Text(account)).c_str(),
                      {TextEvent(TradeEventCode::TransferDetails, 0, path)});
}
SIM_EXPORT int QueryFutureToBankLimit(void*, const char*) {
    // The floor of a withdrawal during trading hours, in yuan.
    const int32_t floor = 100;
    return BankAnswer("QueryFutureToBankLimit",
                      {Event{TradeEventCode::LoginSequenceDone, 0, true,
                             std::string(reinterpret_cast<const char*>(&floor), sizeof floor)}});
}
// A transfer moves the amount between the paper bank and the account's funds; the funds password must be given.
int PaperTransfer(const char* call, TradeEventCode code, const char* account, const char* fundsPassword,
                  double amount) {
    {
        std::lock_guard g(S().lock);
        char text[96];
        snprintf(text, sizeof text, "%s|%s|%.2f", call, Text(account).c_str(), amount);
        Journal(text);
        if (Refused(call)) return 99;
        if (!Ex()) return 1;
        const bool toFutures = code == TradeEventCode::BankToFutureResult;
        std::string refusal;
        if (!fundsPassword || !*fundsPassword)
            refusal = "资金密码错误";
        else if (!(amount > 0) || (toFutures ? S().bankBalance : Ex()->Funds().withdrawable) < amount)
            refusal = "余额不足";
        if (!refusal.empty()) {
            Queue({TextEvent(code, 1, refusal)});
            return 0;
        }
        S().bankBalance += toFutures ? -amount : amount;
        Ex()->AdjustFunds(toFutures ? amount : -amount);
        const int second = SecondOfDay();
        snprintf(text, sizeof text, "%d\t%02d:%02d:%02d\t%.2f", S().bookDay, second / 3600, second / 60 % 60,
                 second % 60, toFutures ? amount : -amount);
        S().transfers.push_back(text);
        SaveBook();
    }
    Queue({IntEvent(code, 0)});
    return 0;
}
SIM_EXPORT int TransferBankToFuture(void*, const char* account, const char* fundsPassword, const char*, double amount) {
    return PaperTransfer("TransferBankToFuture", TradeEventCode::BankToFutureResult, account, fundsPassword, amount);
}
SIM_EXPORT int TransferFutureToBank(void*, const char* account, const char* fundsPassword, const char*, double amount) {
    return PaperTransfer("TransferFutureToBank", TradeEventCode::FutureToBankResult, account, fundsPassword, amount);
}
#endif
SIM_EXPORT int QueryCFMMC() {
    std::lock_guard g(S().lock);
    Journal("QueryCFMMC");
    if (Refused("QueryCFMMC")) return 99;
    if (!Ex()) return 1;
    if (S().cfmmc.empty())
        Queue({TextEvent(TradeEventCode::CfmmcReply, 1, "模拟账户没有监控中心查询")});
    else
        Queue({Event{TradeEventCode::CfmmcReply, 0, true, S().cfmmc}});
    return 0;
}
