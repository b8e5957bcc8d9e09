// TNormalClnt: the info client, which logs in to the info server and downloads history, name tables, blocks and
// files; here its buffers and the way it reaches the server.
#pragma once

#include <memory>

#include "net/connect_path.h"
#include "net/esock.h"
#include "net/frame_header.h"
#include "net/lcompress_lite.h"

class TNormalClnt : public ESock {
  public:
    TNormalClnt();
    ~TNormalClnt() override;

    // Opens the path to the server (direct, proxy or relay); a ConnectResult. The socket must have been created.
    int ConnectVia(const char* host, UINT port, ULONG* address = nullptr);
    int ConnectThroughProxy(const char* host, UINT port, int kind);

    // The text of the last failure, for the login form.
    const char* ErrorText() const { return errorText_; }

    void OnReceive(int) override {}
    void OnSend(int) override {}
    void OnOutOfBand(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int) override {}

  protected:
    ConnectPath Path();

    char receiveBuffer_[kReceiveBufferSize] = {};
    int receiveLength_ = 0;
    char sendBuffer_[kSendBufferSize] = {};
    int sendLength_ = 0;
    char decompressBuffer_[kDecompressBufferSize] = {};
    std::unique_ptr<LCompressLite> decoder_;
    char errorText_[kErrorTextSize] = {};
};
