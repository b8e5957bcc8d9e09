// The real-time client's connection: construction from the log settings, connecting and logging in, the send
// buffer behind heartbeats and subscriptions, the socket notifications, and the market and user rights tests.
#include "net/real_clnt.h"

#include <cstring>

#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/window_messages.h"
#include "marketdata/market_table.h"
#include "net/main_frame_handle.h"
#include "net/trace_hook.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winsock.h"
#include "win32/winuser.h"

namespace {

// Connects the real-time client, logs it in and keeps its outgoing frames moving. ConnectAndLogin
// sends its frame directly and arms the socket events last; afterwards heartbeats and
// subscriptions go through QueueAndSend into sendBuffer_, and FlushPending sends what the socket
// takes. OnSend continues with the remainder. Subscribe also keeps the list it is given, which
// AwaitingData uses to tell whether data is expected. The rights tests at the end read shared
// tables and need no connection.
constexpr char kServerIni[] = ".\\server.ini";
constexpr long kSocketEvents = FD_READ | FD_WRITE | FD_CLOSE;
constexpr int kSubscriptionBody = 1030;
constexpr int kLoginBody = 86;
constexpr int kMarketRightEntries = 96;
constexpr int kMarketIndexLimit = 128;
constexpr int kVarietyIndexLimit = 32;

TRealDataClnt* liveClient = nullptr;

void PutHeader(char* at, uint8_t type, uint16_t bodyLength) {
    FrameHeader h{kFrameMagic, type, 1, 0, bodyLength, 0, 0, 0};
    memcpy(at, &h, sizeof h);
}

}  // namespace

TRealDataClnt::TRealDataClnt() : FramedClient(1, "网络断开 (OnClose)"), decoder_(std::make_unique<LCompressLite>()) {
    LastActiveTick = GetTickCount();
    ConfigureMgr* config = ConfigureMgr::Instance();
    config->CopyToBuffer(logCode_, sizeof logCode_, config->GetString(CFG_SETTING, "Log", "Code", ""));
    testMarket_ = static_cast<int16_t>(config->GetInt(CFG_SETTING, "Log", "TestMarket", 7000));
    config->CopyToBuffer(testCode_, sizeof testCode_, config->GetString(CFG_SETTING, "Log", "TestCode", "GOTZ"));
}

TRealDataClnt::~TRealDataClnt() {
    // Deleting a connected client reports the connection as lost, as a close does.
    OnClose(0);
    delete Subscription;
    Subscription = nullptr;
    if (liveClient == this) liveClient = nullptr;
}

ConnectPath TRealDataClnt::Path() {
    return ConnectPath{*this, receiveBuffer_, receiveLength_, errorText_, 1};
}

int TRealDataClnt::ConnectVia(const char* host, UINT port) {
    return Path().Via(host, port, nullptr);
}

int TRealDataClnt::ConnectThroughProxy(const char* host, UINT port, int kind) {
    return Path().ThroughProxy(host, port, kind);
}

// True means the login frame was sent and the events were armed; the server's answer is not
// awaited here. Every failure closes the socket before returning.
bool TRealDataClnt::ConnectAndLogin(const char* userName, uint32_t loginToken) {
    if (!Create(SOCK_STREAM, 0, AF_INET)) {
        ESock::Close();
        return false;
    }
    char address[64] = {};
    GetPrivateProfileStringA("Server", "dsAddr", "", address, sizeof address, kServerIni);
    const UINT port = GetPrivateProfileIntA("Server", "Port2", kDefaultRealtimePort, kServerIni);
    if (ConnectVia(address, port) != kPathOpen) {
        ESock::Close();
        return false;
    }
    char frame[kRealtimeLoginFrameSize] = {};
    PutHeader(frame, kFrameRealtimeLogin, kLoginBody);
    const uint16_t one = 1;
    memcpy(frame + 10, &one, 2);
    loginToken_ = loginToken;
    memcpy(frame + 12, &loginToken, 4);
    // A name of 16 characters fills its field without a terminator; a null name leaves the field
    // zero.
    if (userName) memcpy(frame + 16, userName, strnlen(userName, 16));
    // This frame does not pass through sendBuffer_, so nothing would send a remainder later; a
    // partial send therefore counts as a failure.
    if (Send(frame, kRealtimeLoginFrameSize, 0) < kRealtimeLoginFrameSize) {
        ESock::Close();
        return false;
    }
    // A re-login's thread logs in here while the main thread dispatches this socket's events from the moment they
    // are armed: the client's own fields are set first.
    LastActiveTick = GetTickCount();
    lastReceiveTick_ = LastActiveTick;
    if (!AsyncSelect(kSocketEvents)) {
        ESock::Close();
        return false;
    }
    TraceHook("已连接 (ConnectAndLogin)");
    return true;
}

// True means the connection still works, though bytes may remain queued. LastActiveTick moves
// forward even when the socket took nothing.
bool TRealDataClnt::FlushPending() {
    int sent = Send(sendBuffer_, sendLength_, 0);
    LastActiveTick = GetTickCount();
    if (sent < 0) return WSAGetLastError() == WSAEWOULDBLOCK;
    memmove(sendBuffer_, sendBuffer_ + sent, size_t(sendLength_ - sent));
    sendLength_ -= sent;
    return true;
}

// The frame is copied, so callers may pass a local array. A buffer without room for it means the
// connection is closed rather than a frame dropped. After false, OnClose has already run.
bool TRealDataClnt::QueueAndSend(const void* frame, int length) {
    if (sendLength_ + length > kSendBufferSize) {
        OnClose(0);
        return false;
    }
    memcpy(sendBuffer_ + sendLength_, frame, size_t(length));
    sendLength_ += length;
    if (!FlushPending()) {
        OnClose(0);
        return false;
    }
    AsyncSelect(kSocketEvents);
    return true;
}

bool TRealDataClnt::SendHeartbeat() {
    char frame[kFrameHeaderSize];
    PutHeader(frame, kFrameHeartbeat, 0);
    return QueueAndSend(frame, kFrameHeaderSize);
}

// Takes ownership of list on every path, including the early refusal, which deletes it and keeps
// the previous list. A null list sends an empty subscription. The room test comes first so that
// the old list is replaced only when the frame fits the buffer.
int TRealDataClnt::Subscribe(EArray<STKMS>* list, uint16_t freshCount) {
    if (sendLength_ + kSubscriptionFrameSize > kSendBufferSize) {
        delete list;
        OnClose(0);
        return -1;
    }
    char frame[kSubscriptionFrameSize] = {};
    PutHeader(frame, kFrameSubscription, kSubscriptionBody);
    char* body = frame + kFrameHeaderSize;
    // The body has room for 256 entries; a longer list is cut rather than written past the frame.
    int count = list ? list->GetCount() : 0;
    if (count > kMaxSubscription) count = kMaxSubscription;
    if (count > 0) memcpy(body, list->GetItems(), size_t(count) * sizeof(STKMS));
    // The ids are converted in the frame's copy only; the kept list still holds the market
    // indexes.
    ConvertMarketIds(this, body, count);
    const uint16_t entries = uint16_t(count);
    // 256 entries of four bytes fill offsets 0 to 1023, so the count follows at 1024 and
    // freshCount at 1026, wherever the list ends.
    memcpy(body + 1024, &entries, 2);
    memcpy(body + 1026, &freshCount, 2);
    // The list is the client's from here on, whether or not the send succeeds.
    delete Subscription;
    Subscription = list;
    return QueueAndSend(frame, kSubscriptionFrameSize) ? 0 : -1;
}

// Each four-byte entry has its market index read from the first byte and its first two bytes
// replaced by the id; the other two stay. Run it once per buffer, since a second pass would take
// part of an id for an index.
void ConvertMarketIds(TRealDataClnt*, void* entries, int count) {
    auto* bytes = static_cast<uint8_t*>(entries);
    for (int i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(GetMarketCode(bytes[4 * i]));
        memcpy(bytes + 4 * i, &id, 2);
    }
}

// A non-empty subscription counts as data owed, even when the base class expects nothing.
bool TRealDataClnt::AwaitingData() const {
    return FramedClient::AwaitingData() || (Subscription && Subscription->GetCount() > 0);
}

void TRealDataClnt::AfterReceive() {
    LastActiveTick = GetTickCount();
}

void TRealDataClnt::Rearm() {
    AsyncSelect(kSocketEvents);
}

void TRealDataClnt::OnSend(int) {
    if (sendLength_ == 0) return;
    if (!FlushPending()) {
        OnClose(0);
        return;
    }
    // Selecting the events again asks for another write notice, so a partly sent buffer goes on
    // draining; once it is empty, the test at the top ends the cycle.
    AsyncSelect(kSocketEvents);
}

// Rights are read from the highest bit down: variety 0 tests 0x80000000 and variety 3 tests
// 0x10000000. The bound of 32 also keeps the shift defined. The first entry with the market's id
// decides, and a market without an entry has no right.
bool HasMarketRight(int marketIndex, int varietyIndex) {
    if (marketIndex < 0 || marketIndex >= kMarketIndexLimit || varietyIndex < 0 || varietyIndex >= kVarietyIndexLimit)
        return false;
    const uint16_t id = uint16_t(GetMarketCode(marketIndex));
    for (int i = 0; i < kMarketRightEntries; ++i)
        if (MarketRightTable[i].marketId == id)
            return (MarketRightTable[i].rights & (0x80000000u >> varietyIndex)) != 0;
    return false;
}

// Rights are numbered from 1, highest bit first: n = 10 tests 0x40 in byte 1, and n = 128 tests
// the lowest bit of byte 15.
bool HasUserRight(int n) {
    if (n < 1 || n > 128) return false;
    return (UserRightBits[(n - 1) / 8] & (0x80 >> ((n - 1) % 8))) != 0;
}

TRealDataClnt* GetRealClient() {
    return liveClient;
}
// Stores the pointer without owning it; a client that is destroyed while registered clears it
// itself.
void SetRealClient(TRealDataClnt* client) {
    liveClient = client;
}
