// The info client's receive side: blocking reads during login and downloads, the stream parser that cuts the
// socket's bytes into frames, the close handling, and the reply dispatcher.
#include <cstring>

#include "core/window_messages.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "net/trace_hook.h"
#include "win32/winsock.h"
#include "win32/winuser.h"

namespace {

constexpr int kReceiveFill = kFrameHeaderSize + kMaxFrameBody;  // one whole frame at most

}  // namespace

bool TNormalClnt::ReadExactly(char* into, int length) {
    int got = 0;
    while (got < length) {
        int n = Receive(into + got, length - got, 0);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

bool TNormalClnt::ReadReplyHeader() {
    char bytes[kFrameHeaderSize];
    if (!ReadExactly(bytes, kFrameHeaderSize)) return false;
    replyHeader_ = ReadFrameHeader(bytes);
    return FrameHeaderAccepted(replyHeader_, false);
}

int TNormalClnt::ReadReplyBody() {
    const int length = replyHeader_.bodyLength;
    if (!ReadExactly(receiveBuffer_, length)) return -1;
    if (replyHeader_.flags & kFrameCompressed) {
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

void TNormalClnt::OnReceive(int) {
    for (;;) {
        if (receiveLength_ >= kReceiveFill) {
            OnClose(0);
            return;
        }
        int n = Receive(receiveBuffer_ + receiveLength_, kReceiveFill - receiveLength_, 0);
        if (n == 0) {
            OnClose(0);
            return;
        }
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                ArmEvents();
            else
                OnClose(0);
            return;
        }
        receiveLength_ += n;
        if (!AnalyzeInfoHead()) {
            OnClose(0);
            return;
        }
    }
}

bool TNormalClnt::AnalyzeInfoHead() {
    int consumed;
    if (headerPending_) {
        if (receiveLength_ < replyHeader_.bodyLength) return true;
        int n = AnalyzeInfoBody(receiveBuffer_, receiveLength_);
        if (n < 0) return false;
        consumed = n;
    } else {
        if (receiveLength_ < kFrameHeaderSize) return true;
        replyHeader_ = ReadFrameHeader(receiveBuffer_);
        if (!FrameHeaderAccepted(replyHeader_, false)) {
            TraceHook("收到错误的包头 (AnalyzeInfoHead)");
            return false;
        }
        if (receiveLength_ - kFrameHeaderSize < replyHeader_.bodyLength) {
            memmove(receiveBuffer_, receiveBuffer_ + kFrameHeaderSize, size_t(receiveLength_ - kFrameHeaderSize));
            receiveLength_ -= kFrameHeaderSize;
            headerPending_ = 1;
            return true;
        }
        int n = AnalyzeInfoBody(receiveBuffer_ + kFrameHeaderSize, receiveLength_ - kFrameHeaderSize);
        if (n < 0) return false;
        consumed = kFrameHeaderSize + n;
    }
    memmove(receiveBuffer_, receiveBuffer_ + consumed, size_t(receiveLength_ - consumed));
    receiveLength_ -= consumed;
    return true;
}

int TNormalClnt::AnalyzeInfoBody(const char* data, int available) {
    int consumed = 0;
    for (;;) {
        const int length = replyHeader_.bodyLength;
        const char* body = data + consumed;
        int bodyLength = length;
        if (replyHeader_.flags & kFrameCompressed) {
            int decoded = 0;
            if (!decoder_ || decoder_->Decode(body, length, decompressBuffer_, kDecompressBufferSize, &decoded) !=
                                 LCompressLite::kDecoded) {
                TraceHook("解压失败1 (AnalyzeInfoBody)");
                return -1;
            }
            body = decompressBuffer_;
            bodyLength = decoded;
        }
        if (DispatchReply(body, bodyLength) < 0) return -1;
        // A reply may have closed the connection (a failed send of the next request); the stream is gone then.
        if (socket_ == INVALID_SOCKET) return -1;
        consumed += length;
        if (available - consumed < kFrameHeaderSize) {
            headerPending_ = 0;
            return consumed;
        }
        replyHeader_ = ReadFrameHeader(data + consumed);
        if (!FrameHeaderAccepted(replyHeader_, false)) {
            TraceHook("收到错误的包头 (AnalyzeInfoBody)");
            return -1;
        }
        consumed += kFrameHeaderSize;
        if (available - consumed < replyHeader_.bodyLength) {
            headerPending_ = 1;
            return consumed;
        }
    }
}

void TNormalClnt::OnClose(int) {
    if (socket_ == INVALID_SOCKET) return;
    ESock::Close();
    headerPending_ = 0;
    receiveLength_ = 0;
    sendLength_ = 0;
    currentBodyLength_ = 0;
    if (MainFrameHandle) PostMessage(MainFrameHandle, WM_CONNECTION_LOST, 0, 0);
}

int TNormalClnt::DispatchReply(const char* body, int length) {
    if (length <= 0) return 0;
    const bool last = replyHeader_.packetIndex + 1 == replyHeader_.packetCount;
    const bool first = replyHeader_.packetIndex == 0;
    switch (replyHeader_.type) {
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
    if (last) TheRequestQueue.Complete(replyHeader_);
    return 0;
}
