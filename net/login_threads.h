// The worker threads of a login: LoginThread runs the login form's login through the connection control, and
// ReLoginThread builds new clients aside after a lost connection and hands them to the main thread, which swaps
// them in. Both report by posted messages only; the sockets they block on are closed from the main thread to end
// them early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/login_result.h"
#include "core/my_mutex.h"
#include "core/my_thread.h"
#include "win32/wintypes.h"

class TNormalClnt;
class TRealDataClnt;

// How long the main thread waits for a thread whose sockets it has closed; closing ends a blocking call at once,
// so only a thread stuck elsewhere is not waited for longer.
constexpr DWORD kThreadStopLimitMs = 10000;

// A worker whose stop waits a limited time.
class LimitedStopThread : public MyThread {
  protected:
    // Clears the running flag and waits at most limitMs; true when the thread has ended (its handle is then
    // closed), false when it still runs (a later stop or the destructor waits again).
    bool StopAndWait(DWORD limitMs);
    // For the destructor: a thread that outlived its stop is waited for, since it still uses this object.
    void WaitForEnd();
};

// Held while a login thread puts a live client in place or takes one down, and while the main thread closes the
// live clients to break that thread's calls, so a close never meets a client being deleted.
MyMutex& LiveClientsMutex();

class LoginThread : public LimitedStopThread {
  public:
    LoginThread(HWND loginForm, bool relogin) : loginForm_(loginForm), relogin_(relogin) {}
    ~LoginThread() override;

    void Run() override;
    // Closes the live clients' sockets and those a re-login builds aside, which breaks the thread's blocking network
    // calls.
    static void CloseClients();
    // Closes the clients, then waits for the thread (at most kThreadStopLimitMs).
    void Stop() override;
    bool StopWithin(DWORD limitMs);
    // Waits for a thread that has reported (at most limitMs) without closing anything; true when it ended.
    bool JoinWithin(DWORD limitMs) { return StopAndWait(limitMs); }

  private:
    // A heap copy of the info client's text when one of its replies ran out of time, else null.
    static char* TimedOutText();

    HWND loginForm_;
    bool relogin_;
};

// What a re-login built, posted to the socket window (WM_RELOGIN_HANDOVER, whose handler the re-login registers). The
// live clients, the login's rights and the markets' state and clock are the main thread's: only there are the clients
// put in place, the grant and the name-table heads applied. A cancel on the main thread before that marks it, and the
// clients are then closed quietly.
struct ReLoginHandover {
    TNormalClnt* info = nullptr;
    TRealDataClnt* realtime = nullptr;
    LoginResult granted{};
    std::string nameTableHeads;
    bool cancelled = false;  // main thread only
};
// The socket window's handling of WM_RELOGIN_HANDOVER: puts the clients in place (or drops a cancelled hand-over)
// and tells the main frame; takes the posted block.
void TakeReLoginHandover(LPARAM block);

class ReLoginThread : public LimitedStopThread {
  public:
    // Made on the main thread, which owns the socket window the clients are handed to.
    ReLoginThread();
    ~ReLoginThread() override;

    void Run() override;
    // Closes the pending clients under the thread's mutex and marks a hand-over not yet taken as cancelled, then
    // waits for the thread (at most kThreadStopLimitMs). Called on the main thread. After the swap there is
    // nothing pending, and the clients in use stay open.
    void Cancel();
    bool CancelWithin(DWORD limitMs);
    // Waits for the thread at most kThreadStopLimitMs, without closing anything.
    void Stop() override;

  private:
    // The run's steps; false on failure, with the failed client closed and deleted.
    bool Reconnect();
    // Posts the pending clients and the heads to the socket window unless a cancel came first; true when posted.
    bool HandOver(std::string heads);
    void DropPendingInfo();
    void DropPendingRealtime();

    MyMutex mutex_;
    TNormalClnt* pendingInfo_ = nullptr;
    TRealDataClnt* pendingRealtime_ = nullptr;
    HWND socketWindow_ = nullptr;
    // Set under the mutex when the run hands its clients over; Cancel marks it on the main thread.
    std::shared_ptr<ReLoginHandover> handover_;
};
