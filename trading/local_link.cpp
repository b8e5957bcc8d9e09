// The local link port: datagrams, receive thread, peer handshake and the tables kept from the peer.
#include "trading/local_link.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/text_case.h"
#include "core/window_messages.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/main_frame_handle.h"
#include "win32/systime.h"
#include "win32/user_secrets.h"
#include "win32/winsock.h"
#include "win32/winuser.h"

namespace {

// Runs a small UDP protocol with one companion program on loopback, where each datagram opens with
// a four-byte tag. The receive thread passes datagrams to Dispatch, which takes a peer through
// LOG| and afterwards files its rows or hands its selections to the main frame; AfterReceive then
// checks on a quiet peer or drops it. StoreRow gathers a table row by row and shows it when its
// last row arrives, and readers on other threads copy it under the same lock. What is sent or
// posted goes through LocalLinkSide, so the protocol can run without a socket. Stop joins the
// thread before the socket is closed.
constexpr int kTagSize = 4;
// The least length Dispatch accepts for a row datagram. StoreRow copies a whole row without
// looking at the length, so this check has to come first.
constexpr int kPositionDatagram = kTagSize + int(sizeof(LinkPositionRow));
constexpr int kOrderDatagram = kTagSize + int(sizeof(LinkOrderRow));
constexpr int kBufferBytes = 65536;
// Bounds how long recvfrom may block, so AfterReceive still runs about twice a second when nothing
// arrives.
constexpr int kReceiveTimeoutMs = 500;
constexpr int kStorageStep = 64;

// Reads four bytes unconditionally; the caller must have checked the length, as Dispatch does on
// entry.
bool HasTag(const uint8_t* data, const char* tag) {
    return memcmp(data, tag, kTagSize) == 0;
}

// Copies bytes instead of storing through an int pointer, so any offset works whatever its
// alignment. The number travels in this machine's byte order.
void PutInt(uint8_t* at, int32_t value) {
    memcpy(at, &value, sizeof value);
}

// A code field of the peer's rows, which need not be terminated: up to the field's end.
std::string_view Field(const char* field, size_t width) {
    return std::string_view(field, strnlen(field, width));
}

bool SameCode(std::string_view a, const char* b) {
    return EqualsNoCase(a, std::string_view(b));
}

// Volumes travel as whole numbers; the 0.1 keeps a value held as x.99999 from losing one.
int32_t WholeVolume(double value) {
    const double whole = value + 0.1;
    // Converting a double outside the int range is undefined, so such values become 0. The
    // condition is negated as a whole so that NaN, which fails every comparison, also ends here.
    if (!(whole > -2147483648.0 && whole < 2147483647.0)) return 0;
    return static_cast<int32_t>(whole);
}

}  // namespace

LocalLinkSide& ProgramLinkSide() {
    class Program : public LocalLinkSide {
      public:
        bool SameUser(uint32_t address, uint16_t port) override { return VxLoopbackPeerIsSameUser(address, port); }
        bool Post(WPARAM what, LPARAM body) override {
            // Returns false when there is no main frame, which tells Dispatch that it still owns
            // the block it wanted to hand over.
            return MainFrameHandle && PostMessageA(MainFrameHandle, WM_LINK_EVENT, what, body);
        }
        void Send(SOCKET s, const void* data, int length, uint16_t port) override {
            if (s == INVALID_SOCKET || !port) return;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            // The port is kept in network order from recvfrom onwards, so it must not go through
            // htons again.
            to.sin_port = port;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(s, static_cast<const char*>(data), length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    };
    static Program side;
    return side;
}

bool CompareLinkOrderRows(const LinkOrderRow& a, const LinkOrderRow& b) {
    return a.orderNumber < b.orderNumber;
}

// Drops the third character: "SR1505" gives "SR" and "505", so "SR505". The buffer is cleared
// first, which both terminates the result and leaves it empty for other markets or lengths.
void LinkShortCode(int marketId, const char* code, char shortCode[8]) {
    memset(shortCode, 0, 8);
    if ((marketId != 2200 && marketId != 2201) || !code || strlen(code) != 6) return;
    shortCode[0] = code[0];
    shortCode[1] = code[1];
    memcpy(shortCode + 2, code + 3, 3);
}

namespace {

// Tries the futures markets in index order, and the first one that knows the code wins.
const NAMEITEM* FindInFuturesMarkets(const char* code) {
    for (unsigned i = 0; i < GetFuturesMarketCount(); ++i)
        if (const NAMEITEM* item = MapTradeCode(code, GetFuturesMarketIndex(i))) return item;
    return nullptr;
}

}  // namespace

const NAMEITEM* FindLinkedContract(const char* code) {
    if (!code || !code[0]) return nullptr;
    if (const NAMEITEM* item = FindInFuturesMarkets(code)) return item;
    if (strlen(code) != 5) return nullptr;
    const char longer[7] = {code[0], code[1], '1', code[2], code[3], code[4], 0};
    return FindInFuturesMarkets(longer);
}

// Fills a fixed layout of 188 bytes, cleared first so that gaps and the code's tail are zero.
// Offsets are part of the protocol: moving one breaks the companion's reading.
void BuildLinkQuote(const char* tradeCode, const QuoteRecord& q, uint8_t d[kLinkQuoteSize]) {
    memset(d, 0, kLinkQuoteSize);
    memcpy(d, "QTE|", kTagSize);
    d[4] = 1;
    d[5] = 3;
    // The code field runs from 8 to 43; copying at most 35 characters leaves its last byte zero as
    // a terminator.
    strncpy(reinterpret_cast<char*>(d + 8), tradeCode, 35);
    PutInt(d + 44, q.prevClose);
    PutInt(d + 48, q.prevSettlement);
    PutInt(d + 52, q.open);
    PutInt(d + 56, q.high);
    PutInt(d + 60, q.low);
    PutInt(d + 64, q.last);
    PutInt(d + 68, q.limitUp);
    PutInt(d + 72, q.limitDown);
    PutInt(d + 76, q.averagePrice);
    PutInt(d + 80, q.averagePrice);
    PutInt(d + 84, WholeVolume(q.totalVolume));
    PutInt(d + 88, int32_t(q.openInterest));
    PutInt(d + 92, int32_t(q.prevOpenInterest));
    // The amount loses its fraction but still travels as an eight-byte double, filling 96 to 103
    // just before the price levels.
    const double amount = static_cast<double>(static_cast<int64_t>(q.amount + 0.1));
    memcpy(d + 96, &amount, sizeof amount);
    // Each level takes eight bytes, price then volume. Bids fill 104 to 143 and asks 144 to 183;
    // for level 4 the bid price is at 136 and the ask price at 176.
    for (int level = 0; level < 5; ++level) {
        PutInt(d + 104 + 8 * level, q.bid[level].price);
        PutInt(d + 108 + 8 * level, WholeVolume(q.bid[level].volume));
        PutInt(d + 144 + 8 * level, q.ask[level].price);
        PutInt(d + 148 + 8 * level, WholeVolume(q.ask[level].volume));
    }
    PutInt(d + 184, -4096);
}

// Null strings leave their fields zero. The code has 32 bytes from 16 and the short code 8 from
// 48, each copied one short to keep a terminator; the price at 58 is unaligned, hence the memcpy,
// and ends the 66 bytes.
void BuildLinkCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price,
                   uint8_t d[kLinkCodeSize]) {
    memset(d, 0, kLinkCodeSize);
    memcpy(d, "COD|", kTagSize);
    if (code) strncpy(reinterpret_cast<char*>(d + 16), code, 31);
    if (shortCode) strncpy(reinterpret_cast<char*>(d + 48), shortCode, 7);
    d[56] = flag;
    d[57] = second;
    memcpy(d + 58, &price, sizeof price);
}

LocalLinkPort::LocalLinkPort(LocalLinkSide& side) : side_(side), socket_(INVALID_SOCKET) {
    // The lock must exist before anything else is called, since even Start enters it by way of
    // Stop.
    InitializeCriticalSection(&lock_);
    processId_ = static_cast<int32_t>(GetCurrentProcessId());
}

LocalLinkPort::~LocalLinkPort() {
    // The thread has to be gone before the lock is deleted, because Dispatch and DropPeer enter
    // it.
    Stop();
    DeleteCriticalSection(&lock_);
}

bool LocalLinkPort::Start() {
    Stop();
    // Winsock is started once per object; after a success the flag skips this on later restarts.
    if (!wsa_) {
        WSADATA data;
        wsa_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!wsa_) return false;
    }
    processId_ = static_cast<int32_t>(GetCurrentProcessId());
    peerPort_ = 0;
    peerProcessId_ = 0;
    const int port = ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Parameter", "Linkport", kLinkDefaultPort);
    if (port <= 0 || port > 65535) return false;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    const int buffers = kBufferBytes, timeout = kReceiveTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&buffers), sizeof buffers);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffers), sizeof buffers);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    // Only programs on this computer may speak to the port.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<USHORT>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        closesocket(s);
        return false;
    }
    // Socket, bound port and cleared stop flag are in place before the thread is created, since
    // Receive uses the socket and the flag straight away.
    socket_ = s;
    boundPort_ = at.sin_port;
    stop_ = false;
    thread_ = CreateThread(nullptr, 0, &LocalLinkPort::ThreadMain, this, 0, nullptr);
    if (!thread_) {
        // Undoes the publishing above, so a failed start looks the same as a link that was never
        // started.
        socket_ = INVALID_SOCKET;
        boundPort_ = 0;
        closesocket(s);
        return false;
    }
    return true;
}

// The order matters: ERR| goes out while the socket can still send, then the flag and the shutdown
// end the receive, the thread is joined, and only then is the handle closed. On a link that isn't
// running it merely clears the state again.
void LocalLinkPort::Stop() {
    const SOCKET s = socket_;
    if (s != INVALID_SOCKET) {
        if (peerPort_) SendTo("ERR|", kTagSize, peerPort_);
        // Shutting the socket down wakes the thread's receive at once; it ends at its next look at the flag, never
        // inside the table lock.
        stop_ = true;
        shutdown(s, SD_BOTH);
    }
    if (thread_) {
        // Waits without limit, so Stop must not be called from the receive thread or by a holder
        // of the table lock. The program's side posts messages rather than sending them, so the
        // thread doesn't wait for the main frame here.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (s != INVALID_SOCKET) {
        socket_ = INVALID_SOCKET;
        closesocket(s);
    }
    boundPort_ = 0;
    peerPort_ = 0;
    peerProcessId_ = 0;
    lastSign_ = 0;
    EnterCriticalSection(&lock_);
    // Assigning fresh tables resets the storage as well; DropPeer keeps the storage and only hides
    // the rows.
    positions_ = {};
    orders_ = {};
    memset(ssb_, 0, sizeof ssb_);
    ssbCount_ = 0;
    LeaveCriticalSection(&lock_);
}

DWORD WINAPI LocalLinkPort::ThreadMain(LPVOID self) {
    static_cast<LocalLinkPort*>(self)->Receive();
    return 0;
}

void LocalLinkPort::Receive() {
    uint8_t buffer[kLinkMaxDatagram];
    while (!stop_) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int received = recvfrom(socket_, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Looked at again after the blocking call, so that a datagram received while Stop is under
        // way isn't dispatched.
        if (stop_) break;
        if (received >= kTagSize) {
            Dispatch(buffer, received, from.sin_addr.s_addr, from.sin_port);
        } else if (received < 0) {
            const int error = WSAGetLastError();
            // A time-out is the thread's pulse; a datagram over the limit is dropped whole.
            if (error != WSAETIMEDOUT && error != WSAEWOULDBLOCK && error != WSAEMSGSIZE && error != WSAECONNRESET)
                Sleep(10);
        } else {
            Sleep(0);
        }
        // Runs after time-outs and errors too; without that a peer that simply vanished would
        // never be noticed.
        AfterReceive();
    }
}

void LocalLinkPort::AfterReceive() {
    if (!peerPort_) return;
    // Unsigned subtraction stays right when the tick count wraps: a last sign at 0xFFFFFF00 and a
    // present tick of 0x100 give 512 ms.
    const DWORD silent = GetTickCount() - lastSign_;
    if (silent >= kLinkDropAfterMs) {
        DropPeer();
    } else if (silent >= kLinkCheckAfterMs) {
        // Between 3 and 15 seconds of silence a check goes out after each receive, so roughly
        // every half second on a quiet socket. An ASR| from the peer resets the silence.
        SendWithProcessId("CHK|", peerPort_);
    }
}

void LocalLinkPort::SendTo(const void* data, int length, uint16_t port) {
    side_.Send(socket_, data, length, port);
}

void LocalLinkPort::SendWithProcessId(const char* tag, uint16_t port) {
    uint8_t datagram[8];
    memcpy(datagram, tag, kTagSize);
    PutInt(datagram + kTagSize, processId_);
    SendTo(datagram, sizeof datagram, port);
}

// Forgets the port first, so senders on other threads stop at once. Clearing the started flags
// also keeps a half-received table from being completed by a late row.
void LocalLinkPort::DropPeer() {
    if (!peerPort_) return;
    peerPort_ = 0;
    peerProcessId_ = 0;
    lastSign_ = 0;
    EnterCriticalSection(&lock_);
    positions_.count = 0;
    positions_.started = false;
    orders_.count = 0;
    orders_.started = false;
    LeaveCriticalSection(&lock_);
    // The first argument names the event: 0 for changed positions or orders, 1 for a selection
    // whose block travels along, 2 for new SSB| rows.
    side_.Post(0, 0);
}

void LocalLinkPort::Dispatch(const uint8_t* data, int length, uint32_t address, uint16_t port) {
    if (!data || length < kTagSize || length > kLinkMaxDatagram) return;
    // Checked here as well as by the bind, since Dispatch can be driven directly without a socket.
    if (address != htonl(INADDR_LOOPBACK) || port == 0) return;
    if (HasTag(data, "LOG|")) {
        if (length < 8) return;
        int32_t processId;
        memcpy(&processId, data + kTagSize, sizeof processId);
        if (!peerPort_) {
            // The companion runs as this user; a port of anyone else's is not taken as the peer.
            if (!side_.SameUser(address, port)) {
                SendTo("ERR|", kTagSize, port);
                return;
            }
            // The port is set last, because a non-zero port is what tells the other threads that
            // there is a peer.
            lastSign_ = GetTickCount();
            peerProcessId_ = processId;
            peerPort_ = port;
            SendWithProcessId("ACP|", port);
        } else if (port == peerPort_ && processId == peerProcessId_) {
            // A repeated LOG| from the same port and process is acknowledged again, so a peer that
            // missed the first ACP| can simply retry.
            lastSign_ = GetTickCount();
            SendWithProcessId("ACP|", port);
        } else {
            // One peer at a time: another program is turned away and the present peer stays.
            SendTo("ERR|", kTagSize, port);
        }
        return;
    }
    // Everything else only from the peer, and nothing without one.
    if (!peerPort_ || port != peerPort_) return;
    if (HasTag(data, "ASR|")) {
        lastSign_ = GetTickCount();
    } else if (HasTag(data, "POS|")) {
        // Extra bytes after the row are ignored. A shorter datagram is dropped and doesn't count
        // as a sign of life.
        if (length >= kPositionDatagram) StoreRow(positions_, data + kTagSize);
    } else if (HasTag(data, "ODR|")) {
        if (length >= kOrderDatagram) StoreRow(orders_, data + kTagSize);
    } else if (HasTag(data, "SSB|")) {
        // The division drops an incomplete last row, and the cap keeps the copy inside ssb_. Each
        // SSB| replaces the previous table entirely.
        const int rows = std::min((length - kTagSize) / int(sizeof(LinkSubscribeRow)), kLinkSsbRows);
        EnterCriticalSection(&lock_);
        lastSign_ = GetTickCount();
        memset(ssb_, 0, sizeof ssb_);
        memcpy(ssb_, data + kTagSize, size_t(rows) * sizeof(LinkSubscribeRow));
        ssbCount_ = rows;
        LeaveCriticalSection(&lock_);
        side_.Post(2, 0);
    } else if (HasTag(data, "ERR|")) {
        DropPeer();
    } else if (HasTag(data, "COD|")) {
        if (length < kTagSize + kLinkCodeBodySize) return;
        lastSign_ = GetTickCount();
        memcpy(codeBody_, data + kTagSize, kLinkCodeBodySize);
        // The frame gets a copy of its own, so a second COD| never changes the body it reads; it frees the copy.
        void* copy = GuardedAlloc(kLinkCodeBodySize);
        if (!copy) return;
        memcpy(copy, codeBody_, kLinkCodeBodySize);
        // On success the block belongs to the frame; on failure nobody else will free it.
        if (!side_.Post(1, reinterpret_cast<LPARAM>(copy))) GuardedFree(copy);
    }
}

template <class Row>
void LocalLinkPort::StoreRow(Table<Row>& table, const uint8_t* body) {
    Row row;
    // The body starts four bytes into the receive buffer and may be unaligned for Row, so it is
    // copied out before any field is read.
    memcpy(&row, body, sizeof row);
    bool changed = false;
    EnterCriticalSection(&lock_);
    lastSign_ = GetTickCount();
    // A count of 0 is the peer's way of saying that the table is empty; it needs no further rows.
    if (row.count == 0) {
        table.count = 0;
        table.started = false;
        changed = true;
    } else {
        if (row.index == 0) {
            // Readers go by count, so from the first row until the last they see an empty table,
            // not a mixture of old and new rows.
            table.count = 0;
            table.started = true;
            table.announced = row.count;
            // Storage grows in steps of 64 and isn't shrunk here: 65 announced rows give (65 + 63)
            // / 64 * 64 = 128.
            if (row.count > table.rows.size())
                table.rows.resize((size_t(row.count) + kStorageStep - 1) / kStorageStep * kStorageStep);
            // Cleared so that a row lost on the way reads as zeros instead of as a row of the
            // previous table.
            memset(static_cast<void*>(table.rows.data()), 0, size_t(row.count) * sizeof(Row));
        }
        // Rows belong to the table that began with its first row and keep its count; any other row (a stray or
        // one past the storage) would change the rows shown under the charts, and is ignored.
        if (table.started && row.count == table.announced && row.index < table.rows.size()) {
            table.rows[row.index] = row;
            // The last index completes the table.
            if (row.index + 1 == row.count && row.count <= table.rows.size()) {
                table.count = row.count;
                table.started = false;
                if constexpr (std::is_same_v<Row, LinkOrderRow>)
                    std::stable_sort(table.rows.begin(), table.rows.begin() + table.count, CompareLinkOrderRows);
                changed = true;
            }
        }
    }
    LeaveCriticalSection(&lock_);
    // Posted after the lock is released, and only when a table was emptied or completed, so a
    // table of many rows causes one message.
    if (changed) side_.Post(0, 0);
}

void LocalLinkPort::SendCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price) {
    // Read once, so the test and the send use the same port even if the thread drops the peer in
    // between.
    const uint16_t port = peerPort_;
    if (!port) return;
    uint8_t datagram[kLinkCodeSize];
    BuildLinkCode(code, shortCode, flag, second, price, datagram);
    SendTo(datagram, sizeof datagram, port);
}

void LocalLinkPort::SendQuote(const STKPTR& contract, const QuoteRecord& quote) {
    const uint16_t port = peerPort_;
    if (!port || contract.market >= MarketCount) return;
    const TMarketData* market = GetMarket(contract.market);
    if (!market || !market->extraCodes || contract.index >= market->instrumentCount) return;
    char tradeCode[22] = {};
    // One byte less than the zeroed buffer is copied, so a code that fills its field still ends in
    // a zero.
    memcpy(tradeCode, market->extraCodes[contract.index], 21);
    if (!tradeCode[0]) return;
    uint8_t datagram[kLinkQuoteSize];
    BuildLinkQuote(tradeCode, quote, datagram);
    SendTo(datagram, sizeof datagram, port);
}

void LocalLinkPort::GetSsb(LinkSubscribeRow* rows, int* count) {
    EnterCriticalSection(&lock_);
    // Copies all kLinkSsbRows rows whatever the count is, so the caller's array must have room for
    // that many.
    if (rows) memcpy(rows, ssb_, sizeof ssb_);
    if (count) *count = ssbCount_;
    LeaveCriticalSection(&lock_);
}

void LocalLinkPort::SelectRows(const char* code, const char* secondCode, LinkPositionRow* positions, int positionLimit,
                               LinkOrderRow* orders, int orderLimit) {
    if (!code) code = "";
    // An empty second code is left out; otherwise it would match rows whose code field is blank.
    const bool second = secondCode && secondCode[0];
    auto matches = [&](const char* field) {
        const std::string_view own = Field(field, 32);
        return SameCode(own, code) || (second && SameCode(own, secondCode));
    };
    EnterCriticalSection(&lock_);
    int taken = 0;
    // A null array skips its table, and the limit stops the copy before the caller's array
    // overflows.
    for (int i = 0; positions && i < positions_.count && taken < positionLimit; ++i)
        if (matches(positions_.rows[i].code)) positions[taken++] = positions_.rows[i];
    taken = 0;
    for (int i = 0; orders && i < orders_.count && taken < orderLimit; ++i)
        if (matches(orders_.rows[i].code)) orders[taken++] = orders_.rows[i];
    LeaveCriticalSection(&lock_);
}

int LocalLinkPort::PositionCount() {
    EnterCriticalSection(&lock_);
    const int count = positions_.count;
    LeaveCriticalSection(&lock_);
    return count;
}

int LocalLinkPort::PositionCapacity() {
    EnterCriticalSection(&lock_);
    const int capacity = int(positions_.rows.size());
    LeaveCriticalSection(&lock_);
    return capacity;
}

int LocalLinkPort::OrderCount() {
    EnterCriticalSection(&lock_);
    const int count = orders_.count;
    LeaveCriticalSection(&lock_);
    return count;
}

int LocalLinkPort::OrderCapacity() {
    EnterCriticalSection(&lock_);
    const int capacity = int(orders_.rows.size());
    LeaveCriticalSection(&lock_);
    return capacity;
}

int LocalLinkPort::SsbCount() {
    EnterCriticalSection(&lock_);
    const int count = ssbCount_;
    LeaveCriticalSection(&lock_);
    return count;
}

LocalLinkPort& TheLocalLink() {
    // The side is created while the link's argument is evaluated, so it is destroyed after the
    // link, whose destructor may still send ERR| through it.
    static LocalLinkPort link(ProgramLinkSide());
    return link;
}

bool LocalLinkStart() {
    return TheLocalLink().Start();
}

void LocalLinkStop() {
    TheLocalLink().Stop();
}

void LocalLinkSendCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price) {
    TheLocalLink().SendCode(code, shortCode, flag, second, price);
}

void LocalLinkSendQuote(const STKPTR& contract, const QuoteRecord& quote) {
    TheLocalLink().SendQuote(contract, quote);
}

void LocalLinkGetSsb(LinkSubscribeRow* rows, int* count) {
    TheLocalLink().GetSsb(rows, count);
}

void LocalLinkSelectRows(const char* code, const char* secondCode, LinkPositionRow* positions, int positionLimit,
                         LinkOrderRow* orders, int orderLimit) {
    TheLocalLink().SelectRows(code, secondCode, positions, positionLimit, orders, orderLimit);
}
