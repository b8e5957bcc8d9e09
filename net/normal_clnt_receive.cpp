// The info client's receive side: blocking reads during login and downloads, the headers and bodies the shared
// frame cutting hands over, and the reply dispatcher.
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "net/trace_hook.h"
#include "win32/systime.h"
#include "win32/winsock.h"

// Bounds and sorts what the server sends, by two routes that both leave the current header in
// header_. In blocking use, ReadReplyHeader starts the reply clock and must come before
// ReadReplyBody, which takes its length and flags from that header; both read through ReadExactly,
// which asks LimitNextReceive for the time left before each receive. In event-driven use,
// TakeHeader and TakeBody are given bytes already cut into frames, and TakeBody passes the
// unpacked body to DispatchReply, which picks a handler by frame type. Both routes decode into the
// same decompressBuffer_.
void TNormalClnt::SetDownloadLimits(uint32_t replyMs, uint32_t downloadsMs) {
    replyLimitMs_ = replyMs;
    downloadLimitMs_ = downloadsMs;
}

// Sets the next receive's timeout to the smaller of the reply's and the download's remaining time.
// With 6000 ms left for the reply and 1500 ms for the download, the socket gets 1500. The unsigned
// tick differences stay right when GetTickCount wraps.
bool TNormalClnt::LimitNextReceive() {
    const uint32_t now = GetTickCount();
    uint32_t left = replyLimitMs_ - (now - replyStart_);
    if (now - replyStart_ >= replyLimitMs_) left = 0;
    if (downloadClock_) {
        const uint32_t spent = now - downloadStart_;
        const uint32_t downloadLeft = spent >= downloadLimitMs_ ? 0 : downloadLimitMs_ - spent;
        if (downloadLeft < left) left = downloadLeft;
    }
    // Winsock takes a receive timeout of 0 as no timeout at all, so a spent limit must end here
    // and not reach setsockopt.
    if (left == 0) return false;
    const DWORD ms = left;
    // The socket's own limit is what ends a receive that waits; a failure to set it leaves only the checks here.
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    return true;
}

void TNormalClnt::StopTimedOut() {
    // A reply cut off part-way leaves the stream unreadable: the connection ends, and every later read fails.
    timedOut_ = true;
    ESock::Close();
}

// A stream receive may return fewer bytes than asked, so this loops until length is reached. The
// time left is worked out again for each piece, so a slow trickle cannot stretch the limit. False
// also covers an orderly close by the server, where Receive gives 0.
bool TNormalClnt::ReadExactly(char* into, int length) {
    int got = 0;
    while (got < length) {
        if (!LimitNextReceive()) {
            StopTimedOut();
            return false;
        }
        int n = Receive(into + got, length - got, 0);
        if (n <= 0) {
            if (n < 0 && WSAGetLastError() == WSAETIMEDOUT) StopTimedOut();
            return false;
        }
        got += n;
    }
    return true;
}

bool TNormalClnt::ReadReplyHeader() {
    // The clock starts with the header and is not restarted for the body, so one limit covers
    // both.
    replyStart_ = GetTickCount();
    char bytes[kFrameHeaderSize];
    if (!ReadExactly(bytes, kFrameHeaderSize)) return false;
    header_ = ReadFrameHeader(bytes);
    return FrameHeaderAccepted(header_, false);
}

// Returns the unpacked length, where 0 is a valid empty body and -1 a failure. currentBody_ points
// into one of the client's own buffers, so its content lasts only until that buffer is filled
// again.
int TNormalClnt::ReadReplyBody() {
    const int length = header_.bodyLength;
    if (!ReadExactly(receiveBuffer_, length)) return -1;
    if (header_.flags & kFrameCompressed) {
        int decoded = 0;
        if (!decoder_ || decoder_->Decode(receiveBuffer_, length, decompressBuffer_, kDecompressBufferSize, &decoded) !=
                             LCompressLite::kDecoded)
            return -1;
        currentBody_ = decompressBuffer_;
        currentBodyLength_ = decoded;
        return decoded;
    }
    currentBody_ = receiveBuffer_;
    currentBodyLength_ = length;
    return length;
}

bool TNormalClnt::TakeHeader(const char* bytes, bool behindBody) {
    header_ = ReadFrameHeader(bytes);
    if (FrameHeaderAccepted(header_, false)) return true;
    TraceHook(behindBody ? "收到错误的包头 (AnalyzeInfoBody)" : "收到错误的包头 (AnalyzeInfoHead)");
    return false;
}

bool TNormalClnt::TakeBody(const char* body, int length) {
    if (header_.flags & kFrameCompressed) {
        int decoded = 0;
        if (!decoder_ || decoder_->Decode(body, length, decompressBuffer_, kDecompressBufferSize, &decoded) !=
                             LCompressLite::kDecoded) {
            TraceHook("解压失败1 (AnalyzeInfoBody)");
            return false;
        }
        body = decompressBuffer_;
        length = decoded;
    }
    if (DispatchReply(body, length) < 0) return false;
    // A reply may have closed the connection (a failed send of the next request); the stream is gone then.
    return socket_ != INVALID_SOCKET;
}

void TNormalClnt::Rearm() {
    ArmEvents();
}

void TNormalClnt::ResetStream() {
    currentBodyLength_ = 0;
}

int TNormalClnt::DispatchReply(const char* body, int length) {
    if (length <= 0) return 0;
    // packetIndex counts from 0: of three packets, index 0 is first and index 2 is last, while a
    // single packet is both.
    const bool last = header_.packetIndex + 1 == header_.packetCount;
    const bool first = header_.packetIndex == 0;
    switch (header_.type) {
        case kFrameTrend:
            ReplyTrend(body, length, first, last);
            break;
        case kFrameTickDetails:
            ReplyTickDetails(body, length, first, last);
            break;
        case kFrameHistoryBars:
            ReplyBars(body, length, last);
            break;
        case kFrameWeights:
            ReplyWeights(body, length, last);
            break;
        case kFrameTicks:
            ReplyTicks(body, length, last);
            break;
        case kFrameHistoryTrend:
            ReplyHistoryTrend(body, length, first, last);
            break;
        case kFrameNotice:
            ReplyNotice(body, length);
            break;
        case kFramePasswordChange:
            ReplyPasswordChanged();
            break;
        case kFrameSameAccount:
            // The handler's result goes straight back, so a negative one makes TakeBody fail, and
            // the queue's Complete is not reached for this type.
            return ReplySameAccount(body, length);
        case kFrameNameTableUpdate:
            ReplyNameTablePart(body, length, last);
            break;
        case kFrameExtraCodes:
            ReplyExtraCodes(body, length, last);
            break;
        case kFrameBondsInfo:
            ReplyBondsInfo(body, length, last);
            break;
        case kFrameBondValues:
            ReplyBondValues(body, length, last);
            break;
        case kFrameRanking:
            ReplyRanking(body, length, last);
            break;
        case kFrameMessages:
            ReplyMessages(body, length, last);
            break;
        default:
            return -1;
    }
    // The request is completed only after the handler has taken the last packet; earlier packets
    // leave it open.
    if (last) TheRequestQueue.Complete(header_);
    return 0;
}
