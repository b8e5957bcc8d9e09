// ESockWnd: the hidden window that receives every socket's readiness messages, queues them and calls the
// notification operations of the socket they name, on the main thread.
#pragma once

#include "core/earray.h"
#include "core/ewnd.h"
#include "core/window_messages.h"

struct SocketEvent {
    UINT message;
    WPARAM wParam;  // the socket
    LPARAM lParam;  // event in the low word, Winsock error in the high word
};

class ESockWnd : public EWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates the one socket window unless it exists; tells the user when it cannot be created.
    static void CreateShared();
    // Deletes the socket window and clears the pointer (at the main frame's close).
    static void DeleteShared();
    static ESockWnd* Shared();

    static void QueueEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static void DrainQueue();
    static void DispatchEvent(WPARAM socket, LPARAM lParam);
    static int QueuedEventCount();
};
