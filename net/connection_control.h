// What the login threads ask of the main frame's connection control: the two login steps it runs on the login
// thread's behalf and the user name of the re-login. The main frame implements it and registers it.
#pragma once

#include "win32/wintypes.h"

class TNormalClnt;
class TRealDataClnt;

class ConnectionControl {
  public:
    virtual ~ConnectionControl() = default;
    // 0 on success, else the failing step's code (already reported to the login window).
    virtual int LoginServer(HWND loginWindow, bool relogin) = 0;
    // 1 on success, 0 on failure.
    virtual int StartRealtimeClient(HWND loginForm) = 0;
    // The user name the real-time login sends (16 bytes at most).
    virtual const char* LoginUser() = 0;
    // The clients a re-login's steps build aside until the main thread puts them in place (null when none): a
    // cancel closes them too. Read and changed under LiveClientsMutex.
    virtual TNormalClnt* PendingInfoClient() { return nullptr; }
    virtual TRealDataClnt* PendingRealtimeClient() { return nullptr; }
};

ConnectionControl* GetConnectionControl();
void SetConnectionControl(ConnectionControl* control);
