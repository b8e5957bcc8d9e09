// The simulator's listeners, its one serving thread, and the frames it sends on request.
#include "tools/quotesim/quote_sim.h"

#include "tools/quotesim/account_server.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/info_echo.h"
#include "tools/quotesim/info_history.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace quotesim {

namespace {

// Listens on two loopback ports and serves both from one thread, which polls the listeners, the
// clients and a wake pipe, cuts complete frames off each client's bytes and passes them to the
// handler registered for their channel and type. Handlers and other threads answer through the
// Send methods, which write to the socket under the shared mutex. A call that closes a client or
// queues a delayed reply also writes to the pipe, so the thread rebuilds its poll set and timeout.
// Start replaces the whole serving state, so a caller's own handlers and sources must be set after
// it.
constexpr int kChannels = 2;

// Port 0 lets the kernel choose, so the port really bound is read back with getsockname. On
// failure the descriptor is closed, -1 comes back and bound keeps its old value.
int OpenListener(uint16_t port, uint16_t& bound) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        close(fd);
        return -1;
    }
    bound = ntohs(at.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole process.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A client slower than the feed fills its socket: the rest waits until it reads, as a server's send
        // would, within a limit, so a stalled client still ends the send.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 10000) == 1 && (p.revents & POLLOUT)) continue;
            return false;
        }
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string MalformedFrame(Malformed kind) {
    FrameFields f;
    f.type = 10;
    switch (kind) {
        case Malformed::BodyTooLong:
            return FrameBytes(f, std::string(kMaxBody + 1, 'x'));
        case Malformed::BadMagic:
            f.magic = '!';
            return FrameBytes(f, "body");
        case Malformed::IndexNotBelowCount:
            f.packetCount = 2;
            // With two packets the valid indices are 0 and 1, so 2 is the smallest one out of
            // range.
            f.packetIndex = 2;
            return FrameBytes(f, "body");
        case Malformed::MissingCompressedMagic:
            f.flags = kCompressedFlag;
            return FrameBytes(f, "WMC16 not a body");
        case Malformed::UndecodableCode: {
            // Seven width-grow codes take the width to 16 bits, then code 40000 lies beyond the decoder's table.
            std::string body = "WMC15";
            uint64_t bits = 0;
            int filled = 0;
            // Packs codes highest bit first and carries unfinished bytes over from one code to the
            // next, since widths of 9 to 16 bits rarely end on a byte boundary.
            auto put = [&](uint32_t code, int width) {
                for (int b = width - 1; b >= 0; --b) {
                    bits = (bits << 1) | ((code >> b) & 1);
                    if (++filled == 8) {
                        body.push_back(static_cast<char>(bits & 0xFF));
                        bits = 0;
                        filled = 0;
                    }
                }
            };
            put('A', 9);
            for (int w = 9; w < 16; ++w) put(257, w);
            put(40000, 16);
            put(256, 16);
            // The codes take 9 + 84 + 16 + 16 = 125 bits, which leaves 5 in the unfinished byte;
            // three zero bits fill it, giving 16 bytes after the five of the magic.
            if (filled) put(0, 8 - filled);
            f.flags = kCompressedFlag;
            return FrameBytes(f, body);
        }
        case Malformed::HeaderOnly:
            f.bodyLength = 100;
            return HeaderBytes(f);
    }
    return {};
}

// The account a token was issued to, as the info login sent it, and the site's prefix it carried before the typed
// name.
struct TokenAccount {
    std::string name;
    std::string prefix;
};

struct QuoteSim::Impl {
    struct Client {
        int fd;
        Channel channel;
        int number;
        std::string pending;
    };

    // Guards the clients, counters, recorded requests, handlers, delayed replies and the stopping
    // flag. It is not recursive, so nothing that holds it may call a public method that locks it
    // again.
    mutable std::mutex mutex;
    std::condition_variable changed;
    int listeners[kChannels] = {-1, -1};
    uint16_t ports[kChannels] = {0, 0};
    int wake[2] = {-1, -1};
    bool stopping = false;
    std::thread thread;
    std::vector<Client> clients;
    int accepted[kChannels] = {0, 0};
    int refused[kChannels] = {0, 0};
    std::vector<Frame> requests[kChannels];
    std::map<std::pair<int, uint8_t>, RequestHandler> handlers;
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        Channel channel;
        // The client is kept by number and not by descriptor, because the system reuses a
        // descriptor once it is closed and the reply could then reach a later client.
        int number;
        std::string bytes;
    };
    std::vector<Delayed> delayed;
    std::atomic<int> echoDelayMs{0};
    // Guards the three feed callbacks below, apart from the main mutex, so asking for figures does
    // not wait for a send in progress.
    mutable std::mutex liveMutex;
    LiveSource live;
    LiveSource due;
    ClockSource clock;
    // The tokens the info logins were given; a real-time login must carry one of them.
    std::mutex tokenMutex;
    std::map<uint32_t, std::optional<TokenAccount>> tokens;  // the account each was issued to; none: any
    std::mt19937 tokenSource{std::random_device{}()};

    // Milliseconds until the next delayed reply is due, -1 when none waits. Called under the mutex.
    int NextDelay() const {
        if (delayed.empty()) return -1;
        auto due = std::min_element(delayed.begin(), delayed.end(), [](const Delayed& a, const Delayed& b) {
                       return a.due < b.due;
                   })->due;
        // Rounded up, so 0.4 ms left gives a poll of 1 ms. Rounding down would give 0 and make the
        // serving thread spin until the reply is due.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // Sends the delayed replies that are due. Called under the mutex.
    void SendDue() {
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < delayed.size();) {
            if (delayed[i].due > now) {
                ++i;
                continue;
            }
            int fd = FindClient(delayed[i].channel, delayed[i].number);
            if (fd >= 0) SendAll(fd, delayed[i].bytes);
            // The index stays where it is after an erase, since the next entry has moved into this
            // place. The entry goes even when its client has left or the send failed, so a reply
            // is tried once.
            delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // The client's descriptor, by number or the newest; -1 when there is none. Called under the mutex.
    int FindClient(Channel channel, int number) const {
        // Clients are appended as they are accepted, so walking backwards meets the newest first,
        // which is what a negative number asks for.
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
            if (it->channel == channel && (number < 0 || it->number == number)) return it->fd;
        return -1;
    }

    // Called under the mutex. It erases from the client vector, so pointers, indices and iterators
    // into it held by the caller may no longer be valid.
    void DropClient(int fd) {
        for (auto it = clients.begin(); it != clients.end(); ++it)
            if (it->fd == fd) {
                close(fd);
                clients.erase(it);
                return;
            }
    }

    // Cuts whole request frames off the client's bytes; a header no server accepts drops the client.
    void TakeRequests(Client& client, std::vector<std::pair<Client, Frame>>& ready, bool& drop) {
        int ch = static_cast<int>(client.channel);
        // One read may bring several frames or only part of one. The loop takes each complete
        // frame and leaves the rest in pending; with a body length of 100, nothing is cut until
        // the header and all 100 bytes are there.
        while (client.pending.size() >= kHeaderSize) {
            FrameFields f = ParseHeader(client.pending.data());
            if (f.magic != kMagic || f.packetIndex >= f.packetCount || f.bodyLength > kMaxBody) {
                ++refused[ch];
                // The client is only marked here, since the caller still holds a reference to it.
                // Frames cut before the bad header stay recorded and still go to their handlers.
                drop = true;
                return;
            }
            if (client.pending.size() < kHeaderSize + f.bodyLength) return;
            Frame frame{f, client.pending.substr(kHeaderSize, f.bodyLength)};
            client.pending.erase(0, kHeaderSize + f.bodyLength);
            requests[ch].push_back(frame);
            // The copy carries the client's identity without its pending bytes, so the handler can
            // run later even if the client has been erased by then.
            ready.emplace_back(Client{client.fd, client.channel, client.number, {}}, frame);
        }
    }

    void Run(QuoteSim& sim) {
        for (;;) {
            std::vector<pollfd> fds;
            int timeout = -1;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                timeout = NextDelay();
                // The order of this set is relied on below: the wake pipe at 0, the listeners at 1
                // and 2, the clients from 3 on.
                fds.push_back({wake[0], POLLIN, 0});
                for (int ch = 0; ch < kChannels; ++ch) fds.push_back({listeners[ch], POLLIN, 0});
                for (auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
            }
            // The mutex is free while this waits, so other threads can send and close clients.
            // Anything they change about the clients has to be looked up again afterwards.
            if (poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents) {
                char drain[64];
                // The pipe does not block, so reading ends once it is empty. Bytes left inside
                // would make each following poll return at once.
                while (read(wake[0], drain, sizeof drain) > 0) {
                }
            }
            std::vector<std::pair<Client, Frame>> ready;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                SendDue();
                for (int ch = 0; ch < kChannels; ++ch) {
                    if (!(fds[1 + ch].revents & POLLIN)) continue;
                    int fd = accept4(listeners[ch], nullptr, nullptr, SOCK_CLOEXEC);
                    if (fd < 0) continue;
                    int on = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    timeval limit{5, 0};
                    // With this limit a blocked send that moves no bytes fails with EAGAIN after 5
                    // seconds, and SendAll then polls up to 10 seconds more before it gives up.
                    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                    clients.push_back(Client{fd, static_cast<Channel>(ch), accepted[ch]++, {}});
                }
                // Only clients that were in the poll set are read; those accepted just above have
                // no entry in it and wait for the next pass.
                for (size_t i = 1 + kChannels; i < fds.size(); ++i) {
                    if (!fds[i].revents) continue;
                    int fd = fds[i].fd;
                    // Found anew by descriptor, because another thread may have closed the client
                    // during the poll. The pointer is taken after the accepts, whose push_back
                    // could have moved the vector.
                    Client* client = nullptr;
                    for (auto& c : clients)
                        if (c.fd == fd) client = &c;
                    if (!client) continue;
                    char buffer[16384];
                    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                    // Zero bytes means the peer closed the connection, and an error other than the
                    // two above ends it as well.
                    bool drop = n <= 0;
                    if (n > 0) {
                        client->pending.append(buffer, static_cast<size_t>(n));
                        TakeRequests(*client, ready, drop);
                    }
                    if (drop) DropClient(fd);
                }
                changed.notify_all();
            }
            // Handlers run with the mutex released, since they answer through SendReply, which
            // takes it. The handler is copied out first, so OnRequest may replace it meanwhile.
            for (auto& [client, frame] : ready) {
                RequestHandler handler;
                {
                    std::lock_guard lock(mutex);
                    auto it = handlers.find({static_cast<int>(client.channel), frame.fields.type});
                    if (it != handlers.end()) handler = it->second;
                }
                if (handler) handler(sim, client.channel, client.number, frame);
            }
        }
    }

    void Wake() {
        char one = 1;
        // A failed write can be ignored when the pipe is full, since the bytes already in it will
        // end the poll anyway.
        ssize_t ignored = write(wake[1], &one, 1);
        (void)ignored;
    }
};

QuoteSim::QuoteSim() : impl_(std::make_unique<Impl>()) {}

QuoteSim::~QuoteSim() {
    Stop();
}

bool QuoteSim::Start(const Options& options) {
    Stop();
    impl_ = std::make_unique<Impl>();
    market_ = std::make_unique<marketgen::SyntheticMarket>(options.seed, options.tradingDate);
    // The new run starts with the synthetic numbering again, but the renewal setting is kept from
    // before.
    downloads_ = 0;
    edition_ = 0;
    const uint16_t wanted[kChannels] = {options.infoPort, options.realtimePort};
    for (int ch = 0; ch < kChannels; ++ch) {
        impl_->listeners[ch] = OpenListener(wanted[ch], impl_->ports[ch]);
        if (impl_->listeners[ch] < 0) {
            Stop();
            return false;
        }
    }
    if (pipe2(impl_->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Stop();
        return false;
    }
    // Logins are numbered across the run, so a redirect policy sends the first ones elsewhere.
    impl_->handlers[{static_cast<int>(Channel::Info), 3}] =
        [policy = options.login, library = options.library, logins = std::make_shared<int>(0)](
            QuoteSim& sim, Channel channel, int client, const Frame& request) {
            // The token is the account's alone: the name fills bytes 0-15 of the request. Under the account library's
            // own name it is the user the library verified, whose name the terminal's real-time login carries.
            std::string account = request.body.substr(0, 16);
            // Without a zero byte find returns npos, and min then keeps the full length; "tester"
            // followed by zeros is cut to 6 characters.
            account.resize(std::min(account.find('\0'), account.size()));
            std::string prefix = policy.sitePrefix;
            if (library && !policy.libraryAccount.empty() && account == policy.libraryAccount) {
                account = library->LastVerified().substr(0, 15);
                // TokenServes puts the stored prefix before the typed name, so one left here would
                // keep the verified name from matching.
                prefix.clear();
            }
            // The token is issued before the policy decides, so a refused or redirected login uses
            // one up too. The login counter is shared by pointer because the serving thread copies
            // the handler for each request, and separate counters would not advance together.
            auto [type, body] =
                InfoLoginReply(sim.Market(), policy, (*logins)++, request.body, sim.IssueLoginToken(account, prefix));
            sim.SendReply(channel, type, body, false, client);
        };
    ServeInfoHistory(*this);
    ServeDownloads(*this, std::make_shared<DownloadCatalog>());
    ServeNotices(*this);
    ServeEcho(*this);
    // Started last, as the thread reads the listeners, the pipe and the handlers at once; the
    // login handler above is stored without the mutex for the same reason.
    impl_->thread = std::thread([this] { impl_->Run(*this); });
    return true;
}

void QuoteSim::SetCodeTableRenewal(bool renew) {
    renewal_ = renew;
}

int QuoteSim::CountStartUpDownload() {
    // Counting comes before the renewal test, so downloads made while it was off count too: turned
    // on after the first, it takes effect at the second. Once 1, the edition stays until the next
    // Start.
    if (++downloads_ >= 2 && renewal_) edition_ = 1;
    return edition_;
}

int QuoteSim::CodeTableEdition() const {
    return edition_;
}

// In a market of 5 instruments under edition 1, position 1 is served as 3, and 3 leads back to 1.
// Edition 0, an unknown market or a position past the end returns the index unchanged.
uint16_t QuoteSim::ServedPosition(uint16_t marketId, uint16_t index) const {
    const marketgen::MarketDef* m = market_ && edition_ ? market_->FindMarket(marketId) : nullptr;
    // Reversal is its own inverse.
    return m && index < m->instruments.size() ? uint16_t(m->instruments.size() - 1 - index) : index;
}

uint16_t QuoteSim::SyntheticPosition(uint16_t marketId, uint16_t served) const {
    return ServedPosition(marketId, served);
}

namespace {

// Draws until the value is neither 0 nor already in the map. The caller holds the token mutex,
// which covers both the map and the generator.
uint32_t NewToken(std::map<uint32_t, std::optional<TokenAccount>>& tokens, std::mt19937& source,
                  std::optional<TokenAccount> account) {
    uint32_t token = 0;
    while (token == 0 || tokens.count(token)) token = uint32_t(source());
    tokens.emplace(token, std::move(account));
    return token;
}

}  // namespace

uint32_t QuoteSim::IssueLoginToken(const std::string& account, const std::string& prefix) {
    std::lock_guard lock(impl_->tokenMutex);
    return NewToken(impl_->tokens, impl_->tokenSource, TokenAccount{account, prefix});
}

uint32_t QuoteSim::IssueLoginToken() {
    std::lock_guard lock(impl_->tokenMutex);
    return NewToken(impl_->tokens, impl_->tokenSource, std::nullopt);
}

bool QuoteSim::TokenServes(uint32_t token, const std::string& account) const {
    std::lock_guard lock(impl_->tokenMutex);
    auto it = impl_->tokens.find(token);
    if (it == impl_->tokens.end()) return false;
    if (!it->second) return true;
    const TokenAccount& issued = *it->second;
    // Rebuilds the name as the info login sent it: prefix "s_" and typed "tester" must equal
    // "s_tester", cut to 15 bytes. An empty name is served only by a token issued for any account.
    return !account.empty() && (issued.prefix + account).substr(0, 15) == issued.name;
}

bool QuoteSim::TokenIssued(uint32_t token) const {
    std::lock_guard lock(impl_->tokenMutex);
    return impl_->tokens.count(token) != 0;
}

// The flag is set first, then the pipe ends the poll, and the thread is joined with the mutex free
// because it needs it to see the flag. Descriptors are closed only after the join. A handler must
// not call this, as the thread cannot join itself.
void QuoteSim::Stop() {
    if (!impl_) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (impl_->wake[1] >= 0) impl_->Wake();
    if (impl_->thread.joinable()) impl_->thread.join();
    std::lock_guard lock(impl_->mutex);
    for (auto& c : impl_->clients) close(c.fd);
    impl_->clients.clear();
    for (int ch = 0; ch < kChannels; ++ch) {
        if (impl_->listeners[ch] >= 0) close(impl_->listeners[ch]);
        impl_->listeners[ch] = -1;
    }
    for (int& fd : impl_->wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

uint16_t QuoteSim::Port(Channel channel) const {
    return impl_->ports[static_cast<int>(channel)];
}

void QuoteSim::OnRequest(Channel channel, uint8_t type, RequestHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[{static_cast<int>(channel), type}] = std::move(handler);
}

bool QuoteSim::WaitForClients(Channel channel, int count, int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    // Counts clients ever accepted, including those gone since. A handler should not wait here,
    // because the serving thread it would block is the one that raises the count.
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return impl_->accepted[static_cast<int>(channel)] >= count; });
}

bool QuoteSim::WaitForRequests(Channel channel, size_t count, int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    // A request is counted when it is cut off the stream, before its handler runs, so a return of
    // true does not mean the reply has been sent.
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return impl_->requests[static_cast<int>(channel)].size() >= count; });
}

int QuoteSim::AcceptedClients(Channel channel) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted[static_cast<int>(channel)];
}

std::vector<Frame> QuoteSim::Requests(Channel channel) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests[static_cast<int>(channel)];
}

int QuoteSim::RefusedRequests(Channel channel) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->refused[static_cast<int>(channel)];
}

bool QuoteSim::SendBytes(Channel channel, const std::string& bytes, int client) {
    std::lock_guard lock(impl_->mutex);
    int fd = impl_->FindClient(channel, client);
    return fd >= 0 && SendAll(fd, bytes);
}

bool QuoteSim::SendReply(Channel channel, uint8_t type, const std::string& data, bool compress, int client) {
    std::vector<std::string> frames = ReplyFrames(type, data, compress);
    if (frames.empty()) return false;
    std::string all;
    // The frames are joined and sent under one lock, so frames from another thread cannot fall
    // between the packets of this reply.
    for (auto& f : frames) all += f;
    return SendBytes(channel, all, client);
}

bool QuoteSim::SendMalformed(Channel channel, Malformed kind, int client) {
    std::lock_guard lock(impl_->mutex);
    int fd = impl_->FindClient(channel, client);
    if (fd < 0 || !SendAll(fd, MalformedFrame(kind))) return false;
    if (kind == Malformed::HeaderOnly) {
        // Closing after the bare header leaves the client waiting for a body that never comes; the
        // wake takes the closed descriptor out of the poll set.
        impl_->DropClient(fd);
        impl_->Wake();
    }
    return true;
}

void QuoteSim::SendReplyAfter(Channel channel, uint8_t type, const std::string& data, int client, int delayMs) {
    std::string all;
    for (auto& f : ReplyFrames(type, data, false)) all += f;
    std::lock_guard lock(impl_->mutex);
    impl_->delayed.push_back(
        {std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), channel, client, std::move(all)});
    // The thread may be in a poll without a timeout or with a longer one; waking it makes it work
    // out the wait again with this reply included.
    impl_->Wake();
}

void QuoteSim::SetLiveSource(LiveSource source) {
    std::lock_guard lock(impl_->liveMutex);
    impl_->live = std::move(source);
}

bool QuoteSim::HasLiveSource() const {
    std::lock_guard lock(impl_->liveMutex);
    return bool(impl_->live);
}

bool QuoteSim::LiveFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const {
    LiveSource source;
    {
        std::lock_guard lock(impl_->liveMutex);
        source = impl_->live;
    }
    // The source is called on a copy with the mutex released, so it may take its own locks or call
    // back into the simulator. An unset source gives false.
    return source && source(marketId, index, figures);
}

void QuoteSim::SetClockSource(ClockSource source) {
    std::lock_guard lock(impl_->liveMutex);
    impl_->clock = std::move(source);
}

bool QuoteSim::MarketClockOf(uint16_t marketId, uint32_t& date, uint32_t& time) const {
    ClockSource source;
    {
        std::lock_guard lock(impl_->liveMutex);
        source = impl_->clock;
    }
    return source && source(marketId, date, time);
}

void QuoteSim::SetDueSource(LiveSource source) {
    std::lock_guard lock(impl_->liveMutex);
    impl_->due = std::move(source);
}

bool QuoteSim::DueFiguresOf(uint16_t marketId, uint16_t index, LiveFigures& figures) const {
    LiveSource source;
    {
        std::lock_guard lock(impl_->liveMutex);
        source = impl_->due;
    }
    // The live figures stand in only when no due source is set; a due source that answers false is
    // not followed by a second try.
    return source ? source(marketId, index, figures) : LiveFiguresOf(marketId, index, figures);
}

void QuoteSim::SetEchoDelay(int ms) {
    impl_->echoDelayMs = ms;
}

int QuoteSim::EchoDelay() const {
    return impl_->echoDelayMs;
}

void QuoteSim::CloseClient(Channel channel, int client) {
    std::lock_guard lock(impl_->mutex);
    // FindClient takes a negative number as the newest client, which must not be closed by
    // accident here.
    if (client < 0) return;
    int fd = impl_->FindClient(channel, client);
    if (fd >= 0) impl_->DropClient(fd);
    impl_->Wake();
}

void QuoteSim::CloseClients(Channel channel) {
    std::lock_guard lock(impl_->mutex);
    // Goes from the back because DropClient erases as it goes; the indices still to be visited do
    // not shift.
    for (size_t i = impl_->clients.size(); i-- > 0;)
        if (impl_->clients[i].channel == channel) impl_->DropClient(impl_->clients[i].fd);
    impl_->Wake();
}

}  // namespace quotesim
