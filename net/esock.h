// ESock: one Winsock TCP socket of a network client, used with blocking calls while a worker thread connects and
// logs in, then driven by readiness messages to the socket window on the main thread.
#pragma once

#include <atomic>

#include "core/my_mutex.h"
#include "win32/winsock.h"

class ESock {
  public:
    ESock();
    ESock(const ESock&) = delete;
    ESock& operator=(const ESock&) = delete;

    virtual bool Accept(ESock& target, sockaddr* address, int* addressLength);
    virtual void Close();
    virtual int Receive(void* buffer, int length, int flags);
    virtual int Send(const void* buffer, int length, int flags);
    virtual void OnReceive(int error) = 0;
    virtual void OnSend(int error) = 0;
    virtual void OnOutOfBand(int error) = 0;
    virtual void OnAccept(int error) = 0;
    virtual void OnConnect(int error) = 0;
    virtual void OnClose(int error) = 0;
    virtual ~ESock();

    bool Create(int type = SOCK_STREAM, int protocol = 0, int family = AF_INET);
    // Blocking; a host name is looked up up to three times. The resolved address (network order) goes to address.
    bool Connect(const char* host, UINT port, ULONG* address = nullptr);
    bool AsyncSelect(long events);
    static ESock* FindBySocket(SOCKET s);

    SOCKET GetSocket() const { return socket_; }

  protected:
    // Another thread may close the socket to break a blocking call, so the handle is read and written atomically.
    std::atomic<SOCKET> socket_{INVALID_SOCKET};
};

// Guards the socket window pointer, the socket table and the socket event queue; re-entrant for its holder.
extern MyMutex NetworkMutex;

constexpr int kMaxSockets = 64;
// The registered sockets in order of creation, without holes.
struct SocketTableState {
    ESock* items[kMaxSockets];
    int32_t count;
};
// Any thread, under NetworkMutex: sockets are made on workers and notified on the GUI thread.
extern SocketTableState SocketTable;
