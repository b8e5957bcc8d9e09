// TNormalClnt: the info client, which logs in to the info server and downloads history, name tables, blocks and
// files; here its buffers and the way it reaches the server.
#pragma once

#include <memory>

#include "net/connect_path.h"
#include "net/esock.h"
#include "net/frame_header.h"
#include "net/lcompress_lite.h"

struct LoginResult;
struct RequestRecord;

// The 46-byte login body: account, password, the build number and the client tag.
void BuildLoginBody(uint8_t* body);

class TNormalClnt : public ESock {
  public:
    TNormalClnt();
    ~TNormalClnt() override;

    // Opens the path to the server (direct, proxy or relay); a ConnectResult. The socket must have been created.
    int ConnectVia(const char* host, UINT port, ULONG* address = nullptr);
    int ConnectThroughProxy(const char* host, UINT port, int kind);

    // The text of the last failure, for the login form.
    const char* ErrorText() const { return errorText_; }

    // Blocking login on a worker thread: 0 logged in, 1 no socket, 2 failed, 3 refused, 4 proxy or relay refused.
    int ConnectAndLogin(HWND progressWindow);
    // The Login code after at most three redirects (5 when still redirected), or a connection code.
    int LoginWithRedirects(HWND progressWindow, LoginResult& result);
    // 0 accepted, 2 failure, 3 refused, 5 redirected (the target in the result's server address).
    int Login(LoginResult& result);

    // Builds the record's frame and sends the send buffer: -1 refused or failed, 0 when the socket would block
    // (the frame waits for OnSend), else the bytes sent. A ranking request's list is freed and Value2 cleared.
    int SendRequest(RequestRecord& r);
    bool SendHeartbeat();
    // Switches to readiness messages; on failure the connection is closed.
    bool ArmEvents();

    // Blocking reads of one reply: the header (checked), then its body, decoded when compressed; the body
    // length, or -1.
    bool ReadReplyHeader();
    int ReadReplyBody();
    const char* CurrentBody() const { return currentBody_; }
    int CurrentBodyLength() const { return currentBodyLength_; }
    const FrameHeader& ReplyHeader() const { return replyHeader_; }

    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnOutOfBand(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    // Closes an open connection, resets the parser and tells the main frame the connection is lost.
    void OnClose(int error) override;

    uint16_t RequestCounter() const { return requestCounter_; }
    int PendingSendBytes() const { return sendLength_; }
    int BufferedBytes() const { return receiveLength_; }

  protected:
    ConnectPath Path();
    // Sends what the send buffer holds and keeps the rest; false on a failure other than a would-block.
    bool FlushSendBuffer();
    bool AppendFrame(uint8_t type, uint16_t sequence, const void* body, int length);
    bool ReadExactly(char* into, int length);
    void SaveLoginResult(const LoginResult& result);
    // False when the stream is broken.
    bool AnalyzeInfoHead();
    // The bytes consumed, or -1.
    int AnalyzeInfoBody(const char* data, int available);
    // 0 when handled; -1 for a reply that breaks the connection.
    int DispatchReply(const char* body, int length);
    void ReplyWeights(const char* body, int length, bool last);

    bool asyncMode_ = false;
    FrameHeader replyHeader_ = {};
    int32_t headerPending_ = 0;
    uint16_t requestCounter_ = 0;

    char receiveBuffer_[kReceiveBufferSize] = {};
    int receiveLength_ = 0;
    char sendBuffer_[kSendBufferSize] = {};
    int sendLength_ = 0;
    char decompressBuffer_[kDecompressBufferSize] = {};
    std::unique_ptr<LCompressLite> decoder_;
    const char* currentBody_ = nullptr;
    int32_t currentBodyLength_ = 0;
    char errorText_[kErrorTextSize] = {};
};
