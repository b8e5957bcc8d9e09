// The frame cutting both quote clients apply to their stream, their receive notification and their close.
#include "net/framed_client.h"

#include <cstring>

#include "core/string_helpers.h"
#include "core/window_messages.h"
#include "net/main_frame_handle.h"
#include "net/trace_hook.h"
#include "win32/systime.h"
#include "win32/winsock.h"
#include "win32/winuser.h"

namespace {

constexpr int kReceiveFill = kFrameHeaderSize + kMaxFrameBody;  // one whole frame at most
// Receives per readiness message: a server that floods the socket must not keep the message queue from turning.
// Data left behind brings the next FD_READ.
constexpr int kReceivesPerEvent = 8;

}  // namespace

void FramedClient::OnReceive(int) {
    for (int reads = 0; reads < kReceivesPerEvent; ++reads) {
        if (receiveLength_ >= kReceiveFill) {
            OnClose(0);
            return;
        }
        const int room = kReceiveFill - receiveLength_;
        const int n = Receive(receiveBuffer_ + receiveLength_, room, 0);
        AfterReceive();
        if (n == 0) {
            OnClose(0);
            return;
        }
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                Rearm();
            else
                OnClose(0);
            return;
        }
        receiveLength_ += n;
        lastReceiveTick_ = GetTickCount();
        BytesArrived();
        if (!MakeFrame()) {
            OnClose(0);
            return;
        }
        // A read that left room emptied the socket, and the read itself asked for the next FD_READ: another
        // read now would only fail with WSAEWOULDBLOCK and re-arm every event, which posts an FD_WRITE for
        // nothing.
        if (n < room) return;
    }
}

void FramedClient::OnClose(int) {
    if (socket_ == INVALID_SOCKET) return;
    if (closeTrace_) TraceHook(closeTrace_);
    ESock::Close();
    headerPending_ = 0;
    receiveLength_ = 0;
    sendLength_ = 0;
    ResetStream();
    if (MainFrameHandle) PostMessage(MainFrameHandle, WM_CONNECTION_LOST, 0, lostNumber_);
}

bool FramedClient::ReceiveStalled(uint32_t now, uint32_t limitMs) const {
    if (socket_ == INVALID_SOCKET || !AwaitingData()) return false;
    return TicksElapsed(lastReceiveTick_, now, limitMs);
}

bool FramedClient::FeedReceived(const char* bytes, int length) {
    if (length > 0) {
        lastReceiveTick_ = GetTickCount();
        BytesArrived();
    }
    while (length > 0) {
        const int room = kReceiveFill - receiveLength_;
        if (room <= 0) return false;
        const int take = length < room ? length : room;
        memcpy(receiveBuffer_ + receiveLength_, bytes, size_t(take));
        receiveLength_ += take;
        bytes += take;
        length -= take;
        if (!MakeFrame()) return false;
    }
    return true;
}

bool FramedClient::MakeFrame() {
    int consumed;
    if (headerPending_) {
        if (receiveLength_ < header_.bodyLength) return true;
        const int n = MakeData(receiveBuffer_, receiveLength_);
        if (n < 0) return false;
        consumed = n;
    } else {
        if (receiveLength_ < kFrameHeaderSize) return true;
        if (!TakeHeader(receiveBuffer_, false)) return false;
        if (receiveLength_ - kFrameHeaderSize < header_.bodyLength) {
            // The header is kept; the buffer keeps only the body that is still coming.
            memmove(receiveBuffer_, receiveBuffer_ + kFrameHeaderSize, size_t(receiveLength_ - kFrameHeaderSize));
            receiveLength_ -= kFrameHeaderSize;
            headerPending_ = 1;
            return true;
        }
        const int n = MakeData(receiveBuffer_ + kFrameHeaderSize, receiveLength_ - kFrameHeaderSize);
        if (n < 0) return false;
        consumed = kFrameHeaderSize + n;
    }
    memmove(receiveBuffer_, receiveBuffer_ + consumed, size_t(receiveLength_ - consumed));
    receiveLength_ -= consumed;
    return true;
}

int FramedClient::MakeData(const char* data, int available) {
    int consumed = 0;
    for (;;) {
        const int length = header_.bodyLength;
        if (!TakeBody(data + consumed, length)) return -1;
        consumed += length;
        if (available - consumed < kFrameHeaderSize) {
            headerPending_ = 0;
            return consumed;
        }
        if (!TakeHeader(data + consumed, true)) return -1;
        consumed += kFrameHeaderSize;
        if (available - consumed < header_.bodyLength) {
            headerPending_ = 1;
            return consumed;
        }
    }
}
