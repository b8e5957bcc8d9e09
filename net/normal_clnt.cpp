// The info client's construction and its connection paths.
#include "net/normal_clnt.h"

TNormalClnt::TNormalClnt() : FramedClient(0, nullptr), decoder_(std::make_unique<LCompressLite>()) {}

TNormalClnt::~TNormalClnt() {
    // A connection still open is reported as lost.
    OnClose(0);
}

ConnectPath TNormalClnt::Path() {
    return ConnectPath{*this, receiveBuffer_, receiveLength_, errorText_, kServerUnreachable};
}

int TNormalClnt::ConnectVia(const char* host, UINT port, ULONG* address) {
    return Path().Via(host, port, address);
}

int TNormalClnt::ConnectThroughProxy(const char* host, UINT port, int kind) {
    return Path().ThroughProxy(host, port, kind);
}
