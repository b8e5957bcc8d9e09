// The request queue: one process-wide ring of 256 data requests of views and data agents, sent while fewer than 15
// are outstanding, completed in order by the matching reply or expired after 20 seconds, then kept as history so
// that a repeated request for the same data is recognised and suppressed.
#pragma once

#include <cstdint>

#include "net/frame_header.h"

// What a queued request asks the info server for, by the system's own numbers; each kind is sent as the frame type
// of the same name.
enum RequestKind : uint8_t {
    kRequestNone = 0,  // a slot emptied before it was sent
    kRequestMarketInfo = 3,
    kRequestNameTableHeads = 4,
    kRequestNameTableUpdate = 5,
    kRequestHistoryBars = 8,
    kRequestTrend = 9,
    kRequestTickDetails = 10,
    kRequestWeights = 12,
    kRequestTicks = 13,
    kRequestInfoLogin = 15,
    kRequestVersionCheck = 18,
    kRequestVersionText = 19,
    kRequestMessages = 20,
    kRequestRanking = 22,
    kRequestPasswordChange = 25,
    kRequestSystemFile = 26,
    kRequestBlockFiles2 = 27,
    kRequestBlockFiles3 = 28,
    kRequestBlockFiles1 = 29,  // the block bytes to send, never queued
    kRequestHistoryTrend = 30,
    kRequestExtraCodes = 31,
    kRequestFinance = 32,
    kRequestClock = 33,  // also the speed test's echo
    kRequestBondsInfo = 34,
    kRequestBondValues = 35,
};

struct RequestRecord {
    RequestKind Kind;
    int32_t Param;    // kRequestHistoryBars: bar class; kRequestRanking: ranking column
    int16_t SubKind;  // kRequestMessages: message kind; kRequestBondValues: 2
    uint16_t Market;  // market index; kRequestMessages: mode; kRequestRanking: delivery mode of the ranking result
    char Code[24];    // instrument code; kRequestPasswordChange: the new password
    // kRequestHistoryBars: first bar time; kRequestTickDetails: caller's count; kRequestTicks: ticks held;
    // kRequestHistoryTrend: the day
    uint32_t Value1;
    // kRequestHistoryBars: last bar time; kRequestRanking: a guarded-heap STKMS list the record owns, or 0
    uintptr_t Value2;
    uint32_t Value3;  // kRequestNameTableUpdate: name-table head value
    int16_t Word1;
    int16_t Word2;  // kRequestTrend: index of the last trend point held
    // kRequestNameTableUpdate: instrument capacity; kRequestRanking: list entries, or a block id without a list
    uint16_t Count;
    int16_t Word3;
    uint32_t RequestId;  // kRequestRanking: the requester's request id
    char FileName[80];
    uint32_t Requester;      // where the reply is routed, 0 for none
    uint32_t Stamp;          // GetTickCount when sent, replaced by the completion time
    const uint8_t* Content;  // kRequestBlockFiles1: the Count bytes to send (never queued)
    // Asked for a day its market has since left: the reply is taken off the wire but not stored.
    bool Forgotten = false;
};

class RequestQueue {
  public:
    static constexpr int kSlots = 256;
    static constexpr int kMaxInFlight = 15;
    static constexpr uint32_t kExpiryMillis = 20000;
    static constexpr uint32_t kRepeatMillis = 1000;

    void Enqueue(const RequestRecord& r);
    // 1 when r is to be appended; 0 when it is a duplicate or has replaced a waiting record.
    int Admit(const RequestRecord& r);
    void SendWaiting();
    // With the header of the last packet of every reply.
    void Complete(const FrameHeader& h);
    bool IsTickRequestPending(const char* code, int market, uint32_t heldCount);
    bool IsTrendRequestPending(const char* code, int market);
    bool IsDetailRequestPending(const char* code, int market);
    bool IsBarRequestPending(const char* code, int market, int barKind);
    // The delivery mode of the first ranking request in flight, with its requester and request id; -1 when none.
    int FindPendingSort(uint32_t* requester, uint32_t* requestId);
    void Reset();
    // A market whose day was reset has lost its files: what was fetched or asked for it before is no repeat of what
    // its agents ask for now, and a reply still owed to such a request belongs to the day before.
    void ForgetMarket(int market);
    // Whether the reply now arriving, of the given request kind, answers a request its market's reset forgot.
    bool AnswersForgotten(int kind) const;

    // For tests and the latency view: the regions' sizes.
    int InFlight() const { return uint8_t(nextToSend_ - oldest_); }
    int Waiting() const { return uint8_t(write_ - nextToSend_); }
    int Pending() const { return count_; }
    const RequestRecord& Slot(int i) const { return slots_[uint8_t(i)]; }

  private:
    void DropLeadingEmpty();
    void ExpireOld(uint32_t now);
    bool HistoryRepeat(const RequestRecord& r, uint32_t now, bool anyAge);

    RequestRecord slots_[kSlots] = {};
    uint8_t historyStart_ = 0;
    uint8_t oldest_ = 0;
    uint8_t nextToSend_ = 0;
    uint8_t write_ = 0;
    uint32_t count_ = 0;
};

// The GUI thread's, and the login thread's while it runs the info login (the GUI thread waits on it then).
extern RequestQueue TheRequestQueue;

// The reply type that completes a queued request kind; 0 for a kind that is not queued.
int CompletingReplyType(int kind);
