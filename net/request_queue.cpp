// The request queue: admission against waiting, in-flight and recent requests, sending, expiry and completion.
#include "net/request_queue.h"

#include <cstring>

#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/stkptr.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "win32/systime.h"
#include "win32/winuser.h"

RequestQueue TheRequestQueue;

int CompletingReplyType(int kind) {
    switch (kind) {
        case kRequestNameTableUpdate:
            return kFrameNameTableUpdate;
        case kRequestHistoryBars:
            return kFrameHistoryBars;
        case kRequestTrend:
            return kFrameTrend;
        case kRequestTickDetails:
            return kFrameTickDetails;
        case kRequestWeights:
            return kFrameWeights;
        case kRequestTicks:
            return kFrameTicks;
        case kRequestMessages:
            return kFrameMessages;
        case kRequestRanking:
            return kFrameRanking;
        case kRequestPasswordChange:
            return kFramePasswordChange;
        case kRequestHistoryTrend:
            return kFrameHistoryTrend;
        case kRequestExtraCodes:
            return kFrameExtraCodes;
        case kRequestBondsInfo:
            return kFrameBondsInfo;
        case kRequestBondValues:
            return kFrameBondValues;
        default:
            return 0;
    }
}

namespace {

void FreeRankingList(RequestRecord& r) {
    if (r.Kind == kRequestRanking && r.Value2 != 0) {
        GuardedFree(reinterpret_cast<void*>(r.Value2));
        r.Value2 = 0;
    }
}

bool SameInstrument(const RequestRecord& a, const RequestRecord& b) {
    return a.Market == b.Market && strncmp(a.Code, b.Code, sizeof a.Code) == 0;
}

// The fields beyond market and code that make two requests of one kind ask for the same data.
bool SameData(const RequestRecord& a, const RequestRecord& b) {
    if (!SameInstrument(a, b)) return false;
    switch (a.Kind) {
        case kRequestHistoryBars:
            return a.Param == b.Param;
        case kRequestTicks:
        case kRequestHistoryTrend:
            return a.Value1 == b.Value1;
        default:
            return true;
    }
}

bool Matches(const RequestRecord& r, const char* code, int market, int kind) {
    return r.Kind == kind && !r.Forgotten && r.Market == market && strncmp(r.Code, code, sizeof r.Code) == 0;
}

TNormalClnt* LiveInfoClient() {
    return dynamic_cast<TNormalClnt*>(GetInfoClient());
}

}  // namespace

void RequestQueue::DropLeadingEmpty() {
    while (oldest_ != nextToSend_ && slots_[oldest_].Kind == kRequestNone) {
        ++oldest_;
        --count_;
    }
}

void RequestQueue::ExpireOld(uint32_t now) {
    while (oldest_ != nextToSend_ && TicksElapsed(slots_[oldest_].Stamp, now, kExpiryMillis)) {
        FreeRankingList(slots_[oldest_]);
        ++oldest_;
        --count_;
    }
}

void RequestQueue::Enqueue(const RequestRecord& request) {
    RequestRecord r = request;
    if (CompletingReplyType(r.Kind) == 0) return;
    DropLeadingEmpty();
    ExpireOld(GetTickCount());
    if (count_ >= kSlots) {
        FreeRankingList(r);
        return;
    }
    if (Admit(r) == 1) {
        // After the ring was full, the history start sits on the slot about to be written.
        if (write_ == historyStart_ && historyStart_ != oldest_) ++historyStart_;
        slots_[write_] = r;
        ++write_;
        ++count_;
        // On a full ring the history is empty and its start stays at the oldest record.
        if (write_ == historyStart_ && historyStart_ != oldest_) ++historyStart_;
    }
    SendWaiting();
}

// Walks the history from the newest record back; the walk of recent-only kinds stops at the first record that is
// no longer recent, since everything behind it is older still.
bool RequestQueue::HistoryRepeat(const RequestRecord& r, uint32_t now, bool anyAge) {
    for (uint8_t i = oldest_; i != historyStart_;) {
        --i;
        const RequestRecord& h = slots_[i];
        if (h.Kind == kRequestNone) continue;
        bool recent = !TicksElapsed(h.Stamp, now, kRepeatMillis);
        if (!anyAge && !recent) return false;
        if (h.Kind == r.Kind && !h.Forgotten && SameData(h, r)) return true;
    }
    return false;
}

int RequestQueue::Admit(const RequestRecord& r) {
    const int kind = r.Kind;
    if (kind != kRequestHistoryBars && kind != kRequestTrend && kind != kRequestTickDetails &&
        kind != kRequestWeights && kind != kRequestTicks && kind != kRequestRanking && kind != kRequestHistoryTrend)
        return 1;

    for (uint8_t i = write_; i != nextToSend_;) {
        --i;
        RequestRecord& w = slots_[i];
        if (w.Kind != kind || w.Forgotten) continue;
        bool sameRequester = w.Requester == r.Requester;
        if (kind == kRequestRanking) {
            if (!sameRequester) continue;
            FreeRankingList(w);
            w = r;
            return 0;
        }
        if (kind == kRequestHistoryBars || kind == kRequestHistoryTrend) {
            if (SameData(w, r)) return 0;
            if (sameRequester) {
                w = r;
                return 0;
            }
            continue;
        }
        if (SameData(w, r)) return 0;
        if (sameRequester) {
            w = r;
            return 0;
        }
    }
    if (kind == kRequestRanking) return 1;

    for (uint8_t i = nextToSend_; i != oldest_;) {
        --i;
        const RequestRecord& f = slots_[i];
        if (f.Kind == kind && !f.Forgotten && SameData(f, r)) return 0;
    }

    const uint32_t now = GetTickCount();
    if (kind == kRequestTrend || kind == kRequestTicks) return HistoryRepeat(r, now, false) ? 0 : 1;
    if (kind == kRequestWeights) return HistoryRepeat(r, now, true) ? 0 : 1;
    return 1;
}

void RequestQueue::ForgetMarket(int market) {
    for (uint8_t i = historyStart_; i != oldest_; ++i) {
        RequestRecord& h = slots_[i];
        if (h.Market == market && (h.Kind == kRequestTrend || h.Kind == kRequestTicks || h.Kind == kRequestWeights))
            h.Kind = kRequestNone;
    }
    // Waiting and in-flight requests stay in their places, since replies complete them in order; each names the
    // points or ticks held of a file that is gone, or brings the day before's deals, so its reply would be laid over
    // the new day's.
    for (uint8_t i = oldest_; i != write_; ++i) {
        RequestRecord& r = slots_[i];
        if (r.Market == market && (r.Kind == kRequestTrend || r.Kind == kRequestTicks || r.Kind == kRequestTickDetails))
            r.Forgotten = true;
    }
}

bool RequestQueue::AnswersForgotten(int kind) const {
    for (uint8_t i = oldest_; i != nextToSend_; ++i) {
        const RequestRecord& r = slots_[i];
        if (r.Kind == kRequestNone) continue;
        return r.Kind == kind && r.Forgotten;
    }
    return false;
}

void RequestQueue::SendWaiting() {
    int inFlight = InFlight();
    if (inFlight >= kMaxInFlight) return;
    const uint32_t now = GetTickCount();
    for (int room = kMaxInFlight - inFlight; room > 0 && nextToSend_ != write_; --room) {
        RequestRecord& r = slots_[nextToSend_];
        r.Stamp = now;
        // The send may close the client, which may come back here; the record moves first so it is sent once.
        ++nextToSend_;
        if (TNormalClnt* client = LiveInfoClient()) {
            if (client->SendRequest(r) < 0) client->OnClose(0);
        }
        FreeRankingList(r);
    }
}

void RequestQueue::Complete(const FrameHeader& h) {
    DropLeadingEmpty();
    if (oldest_ != nextToSend_) {
        RequestRecord& r = slots_[oldest_];
        int completing = CompletingReplyType(r.Kind);
        if (completing == 0) return;
        if (h.type == kFrameNotice && r.Kind == kRequestHistoryTrend && MainFrameHandle) {
            if (const NAMEITEM* item = FindInstrument(r.Code, r.Market)) {
                // Trend views stop waiting for that day; sent, so the block lives on the stack.
                struct {
                    STKPTR stock;
                    uint32_t day;
                } refusal{STKPTR(item), r.Value1};
                SendMessage(MainFrameHandle, WM_SERVER_PUSH, WPARAM(0x1F0000), reinterpret_cast<LPARAM>(&refusal));
            }
        }
        if (h.type == kFrameNotice || h.type == completing) {
            r.Stamp = GetTickCount();
            ++oldest_;
            --count_;
        }
    }
    SendWaiting();
}

// The walks over waiting and in-flight records are bounded by the count: on a full ring write meets oldest.
bool RequestQueue::IsTickRequestPending(const char* code, int market, uint32_t heldCount) {
    uint8_t i = write_;
    for (uint32_t n = 0; n < count_; ++n) {
        --i;
        if (Matches(slots_[i], code, market, kRequestTicks) && slots_[i].Value1 == heldCount) return true;
    }
    RequestRecord probe{};
    probe.Kind = kRequestTicks;
    probe.Market = uint16_t(market);
    strncpy(probe.Code, code, sizeof probe.Code - 1);
    probe.Value1 = heldCount;
    return HistoryRepeat(probe, GetTickCount(), false);
}

bool RequestQueue::IsTrendRequestPending(const char* code, int market) {
    uint8_t i = write_;
    for (uint32_t n = 0; n < count_; ++n) {
        --i;
        if (Matches(slots_[i], code, market, kRequestTrend)) return true;
    }
    RequestRecord probe{};
    probe.Kind = kRequestTrend;
    probe.Market = uint16_t(market);
    strncpy(probe.Code, code, sizeof probe.Code - 1);
    return HistoryRepeat(probe, GetTickCount(), false);
}

bool RequestQueue::IsDetailRequestPending(const char* code, int market) {
    uint8_t i = write_;
    for (uint32_t n = 0; n < count_; ++n) {
        --i;
        if (Matches(slots_[i], code, market, kRequestTickDetails)) return true;
    }
    return false;
}

bool RequestQueue::IsBarRequestPending(const char* code, int market, int barKind) {
    uint8_t i = write_;
    for (uint32_t n = 0; n < count_; ++n) {
        --i;
        if (Matches(slots_[i], code, market, kRequestHistoryBars) && slots_[i].Param == barKind) return true;
    }
    return false;
}

int RequestQueue::FindPendingSort(uint32_t* requester, uint32_t* requestId) {
    for (uint8_t i = oldest_; i != nextToSend_; ++i) {
        const RequestRecord& r = slots_[i];
        if (r.Kind != kRequestRanking) continue;
        if (requester) *requester = r.Requester;
        if (requestId) *requestId = r.RequestId;
        return r.Market;
    }
    return -1;
}

void RequestQueue::Reset() {
    // Waiting ranking requests still own their lists; they are never sent now, so they are released here.
    for (uint8_t i = nextToSend_; i != write_; ++i) FreeRankingList(slots_[i]);
    historyStart_ = oldest_ = nextToSend_ = write_ = 0;
    count_ = 0;
}
