// The login thread and the re-login thread.
#include "net/login_threads.h"

#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/connection_control.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "win32/handle_table.h"
#include "win32/synch.h"
#include "win32/winuser.h"

namespace {
ConnectionControl* registeredControl = nullptr;
}

ConnectionControl* GetConnectionControl() {
    return registeredControl;
}
void SetConnectionControl(ConnectionControl* control) {
    registeredControl = control;
}

bool LimitedStopThread::StopAndWait(DWORD limitMs) {
    running_ = false;
    if (!thread_) return true;
    if (WaitForSingleObject(thread_, limitMs) != WAIT_OBJECT_0) return false;
    CloseHandle(thread_);
    thread_ = nullptr;
    return true;
}

void LimitedStopThread::WaitForEnd() {
    running_ = false;
    Join();
}

LoginThread::~LoginThread() {
    WaitForEnd();
}

void LoginThread::Run() {
    ConnectionControl* control = GetConnectionControl();
    if (!control || !IsRunning()) return;
    if (control->LoginServer(loginForm_, relogin_) != 0 || !IsRunning()) return;
    if (control->StartRealtimeClient(loginForm_))
        PostMessage(loginForm_, WM_LOGIN_PROGRESS_DONE, 0, 0);
    else
        PostMessage(loginForm_, WM_LOGIN_FAILED, 0, 2);
}

void LoginThread::CloseClients() {
    if (auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient())) info->ESock::Close();
    if (TRealDataClnt* realtime = GetRealClient()) realtime->ESock::Close();
}

void LoginThread::Stop() {
    StopWithin(kThreadStopLimitMs);
}

bool LoginThread::StopWithin(DWORD limitMs) {
    // The flag goes first: a step broken by the close returns at once, and must then find the run stopped rather
    // than go on to the next step.
    running_ = false;
    CloseClients();
    return StopAndWait(limitMs);
}

ReLoginThread::~ReLoginThread() {
    WaitForEnd();
    // Clients never put in place were nobody's connection: closed quietly, not reported as lost.
    DropPendingInfo();
    DropPendingRealtime();
}

void ReLoginThread::DropPendingInfo() {
    mutex_.Enter();
    TNormalClnt* client = pendingInfo_;
    pendingInfo_ = nullptr;
    mutex_.Leave();
    if (!client) return;
    client->ESock::Close();
    delete client;
}

void ReLoginThread::DropPendingRealtime() {
    mutex_.Enter();
    TRealDataClnt* client = pendingRealtime_;
    pendingRealtime_ = nullptr;
    mutex_.Leave();
    if (!client) return;
    client->ESock::Close();
    delete client;
}

bool ReLoginThread::Reconnect() {
    auto* info = new TNormalClnt();
    mutex_.Enter();
    pendingInfo_ = info;
    mutex_.Leave();
    if (!IsRunning()) return false;
    if (info->ConnectAndLogin(nullptr) != 0 || !IsRunning()) {
        DropPendingInfo();
        return false;
    }
    if (info->DownloadNameTableHeads(0) < 0) {
        DropPendingInfo();
        return false;
    }
    // From here on the info client is driven by readiness messages on the main thread.
    info->ArmEvents();

    auto* realtime = new TRealDataClnt();
    mutex_.Enter();
    pendingRealtime_ = realtime;
    mutex_.Leave();
    ConnectionControl* control = GetConnectionControl();
    if (!IsRunning() || !realtime->ConnectAndLogin(control ? control->LoginUser() : "")) {
        DropPendingRealtime();
        return false;
    }

    // A cancel has cleared the flag before it closed the pending clients under this mutex: closed clients are
    // never put in place.
    mutex_.Enter();
    const bool running = IsRunning();
    if (running) {
        SetInfoClient(pendingInfo_);
        SetRealClient(pendingRealtime_);
        pendingInfo_ = nullptr;
        pendingRealtime_ = nullptr;
    }
    mutex_.Leave();
    return running;
}

void ReLoginThread::Run() {
    const bool reconnected = Reconnect();
    if (!MainFrameHandle) return;
    if (reconnected)
        PostMessage(MainFrameHandle, WM_LOGIN_PROGRESS_CONNECTED, 0, 0);
    else
        PostMessage(MainFrameHandle, WM_LOGIN_FAILED, 0, 0);
}

void ReLoginThread::Cancel() {
    CancelWithin(kThreadStopLimitMs);
}

void ReLoginThread::Stop() {
    StopAndWait(kThreadStopLimitMs);
}

bool ReLoginThread::CancelWithin(DWORD limitMs) {
    // As for the login: the run sees itself stopped once a close has broken its blocking call.
    running_ = false;
    mutex_.Enter();
    if (pendingInfo_) pendingInfo_->ESock::Close();
    if (pendingRealtime_) pendingRealtime_->ESock::Close();
    mutex_.Leave();
    return StopAndWait(limitMs);
}
