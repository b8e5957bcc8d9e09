// TRealDataClnt: the client of the real-time channel, which logs in with the info login's token, keeps the
// subscription list and heartbeats, and applies the pushed quote records to the market table.
#pragma once

#include <cstdint>
#include <memory>

#include "core/earray.h"
#include "marketdata/stkptr.h"
#include "net/connect_path.h"
#include "net/frame_header.h"
#include "net/framed_client.h"
#include "net/lcompress_lite.h"

constexpr int kRealtimeLoginFrameSize = 96;
constexpr int kSubscriptionFrameSize = 1040;
constexpr int kMaxSubscription = 256;
constexpr UINT kDefaultRealtimePort = 13793;
// Quiet time after which the main frame's timer sends a heartbeat.
constexpr DWORD kHeartbeatIdleMs = 10000;
// A live subscription that brings no byte for three heartbeat intervals has stalled.
constexpr DWORD kRealtimeStallMs = 3 * kHeartbeatIdleMs;

class TRealDataClnt : public FramedClient {
  public:
    TRealDataClnt();
    ~TRealDataClnt() override;

    int ConnectVia(const char* host, UINT port);
    int ConnectThroughProxy(const char* host, UINT port, int kind);
    // Blocking: connects to [Server] "dsAddr":"Port2" of .\server.ini and sends the login frame with the 16-byte
    // user name and the info login's token; true when connected, logged in and armed for readiness messages.
    bool ConnectAndLogin(const char* userName, uint32_t loginToken);

    bool SendHeartbeat();
    // Takes ownership of list (at most 256 entries of market index and instrument index; the caller cuts it) and
    // sends it with the number of entries at its start that are new; 0 sent or waiting to be sent, -1 closed.
    int Subscribe(EArray<STKMS>* list, uint16_t freshCount);

    void OnSend(int error) override;
    void OnOutOfBand(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}

    // A live subscription owes the client a stream of records, as does a frame begun.
    bool AwaitingData() const override;

    // The records of a body handed to their handlers: a negative value when the connection ends (a kick notice).
    int ParseRecords(const char* body, int length);

    const char* ErrorText() const { return errorText_; }
    // [Log] "Code", "TestMarket" and "TestCode" of Setting.ini, read at construction.
    const char* LogCode() const { return logCode_; }
    int16_t TestMarket() const { return testMarket_; }
    const char* TestCode() const { return testCode_; }

    // The list last passed to Subscribe, owned here; null before the first subscription.
    EArray<STKMS>* Subscription = nullptr;
    // GetTickCount after every send and receive and after the login.
    uint32_t LastActiveTick = 0;
    // 1 after a frame with the slow-network magic, 0 after a normal one.
    int32_t SlowNetwork = 0;

  private:
    ConnectPath Path();
    // Appends a frame behind the pending bytes and sends what is pending; false when it did not fit or the send
    // failed (the connection is closed then).
    bool QueueAndSend(const void* frame, int length);
    bool FlushPending();
    // A header with the slow-network magic sets SlowNetwork and may ask the info server for its notice.
    bool TakeHeader(const char* bytes, bool behindBody) override;
    // The body decoded when compressed, then its records parsed.
    bool TakeBody(const char* body, int length) override;
    void Rearm() override;
    void AfterReceive() override;
    void SlowNetworkNotice(const char* noticeText, const char* requestText);
    // The body decoded into the decompression buffer by the remembered decoder first; -1 when neither takes it.
    int Decompress(const char* body, int length);

    char logCode_[21] = {};
    int16_t testMarket_ = 7000;
    char testCode_[21] = {};
    char decompressBuffer_[kDecompressBufferSize] = {};
    std::unique_ptr<LCompressLite> decoder_;
    uint32_t lastSlowNoticeTick_ = 0;
    char errorText_[kErrorTextSize] = {};
    // The token this connection logged in with: a same-account notice carrying it is for this login.
    uint32_t loginToken_ = 0;
};

// Writes the market id of each entry's market index over its first u16, for the first count 4-byte entries.
void ConvertMarketIds(TRealDataClnt* client, void* entries, int count);

// Whether the login granted the variety of that market; false out of range or for a market not in the table.
bool HasMarketRight(int marketIndex, int varietyIndex);
// Whether the login granted user right n (1 to 128).
bool HasUserRight(int n);

// The live real-time client, or null. The main frame owns it; registering does not take ownership.
TRealDataClnt* GetRealClient();
void SetRealClient(TRealDataClnt* client);
