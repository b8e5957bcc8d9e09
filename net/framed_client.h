// FramedClient: what the info client and the real-time client share on their socket: the receive and send buffers,
// frames cut from the received bytes however they arrive, a receive notification, and the close that tells the
// main frame the connection is lost.
#pragma once

#include <cstdint>

#include "net/esock.h"
#include "net/frame_header.h"

class FramedClient : public ESock {
  public:
    // Receives until the socket would block, cutting frames as the bytes come; a broken stream, a closed peer or a
    // buffer full without a whole frame closes the connection.
    void OnReceive(int error) override;
    // Closes an open connection, resets the stream and posts WM_CONNECTION_LOST (0, the client's own number) to the
    // main frame.
    void OnClose(int error) override;

    // Bytes that arrived on the stream, handled as one receive: false when they broke it or filled the buffer
    // without a whole frame (the caller closes then). For callers that hold the bytes themselves.
    bool FeedReceived(const char* bytes, int length);
    // The stream parser over the receive buffer: false for a broken stream or a body the client refused.
    bool MakeFrame();
    // The bodies and the headers behind them in data, the current header's body first; the bytes consumed, or -1.
    int MakeData(const char* data, int available);

    // The server owes the client bytes: part of a frame has come, or what the client asked for has not begun to.
    virtual bool AwaitingData() const { return headerPending_ != 0 || receiveLength_ > 0; }
    // No byte for limitMs (wrap-safe) while bytes are owed: the stream has stalled, though the socket is open.
    bool ReceiveStalled(uint32_t now, uint32_t limitMs) const;
    // GetTickCount when the last bytes arrived, or when the connection was opened.
    uint32_t LastReceiveTick() const { return lastReceiveTick_; }

    int PendingSendBytes() const { return sendLength_; }
    int BufferedBytes() const { return receiveLength_; }
    bool HeaderPending() const { return headerPending_ != 0; }

  protected:
    // lostNumber: WM_CONNECTION_LOST's LParam for this client; closeTrace: a trace text for each close, or null.
    FramedClient(LPARAM lostNumber, const char* closeTrace) : lostNumber_(lostNumber), closeTrace_(closeTrace) {}

    // Checks the header at bytes and makes it current; false for a broken stream. behindBody: the header follows a
    // body of the same receive (the trace names the step that met it).
    virtual bool TakeHeader(const char* bytes, bool behindBody) = 0;
    // One whole body of the current header, as it came off the wire; false breaks the stream.
    virtual bool TakeBody(const char* body, int length) = 0;
    // The socket asked for readiness messages again after a receive that would block.
    virtual void Rearm() = 0;
    // After every receive call, whatever it returned.
    virtual void AfterReceive() {}
    // Bytes came off the socket (or were fed in).
    virtual void BytesArrived() {}
    // At a close, what the client keeps of the stream besides the buffers.
    virtual void ResetStream() {}

    FrameHeader header_ = {};
    int32_t headerPending_ = 0;
    char receiveBuffer_[kReceiveBufferSize] = {};
    int receiveLength_ = 0;
    char sendBuffer_[kSendBufferSize] = {};
    int sendLength_ = 0;
    uint32_t lastReceiveTick_ = 0;

  private:
    LPARAM lostNumber_;
    const char* closeTrace_;
};
