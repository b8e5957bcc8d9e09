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

// A message posted to the socket window for another area (the re-login's hand-over of new clients): that area
// registers its handler, so the window needs to know nothing of it.
using SocketWindowHandler = void (*)(WPARAM wParam, LPARAM lParam);

class ESockWnd : public EWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sets (or, with null, removes) the handler of one message; it holds for every socket window made later too.
    static void RegisterHandler(UINT message, SocketWindowHandler handler);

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
