// The login thread and the re-login thread.
#include "net/login_threads.h"

#include <cstring>
#include <utility>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "net/esock_wnd.h"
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
        PostMessage(loginForm_, WM_LOGIN_FAILED, reinterpret_cast<WPARAM>(TimedOutText()), 2);
}

char* LoginThread::TimedOutText() {
    // A download of the market build that ran out of time is named on the form; other failures carry no text.
    MyLock lock(LiveClientsMutex(), 1);
    auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient());
    if (ConnectionControl* control = GetConnectionControl(); !info && control) info = control->PendingInfoClient();
    if (!info || !info->TimedOut()) return nullptr;
    const size_t length = strlen(info->ErrorText());
    auto* copy = static_cast<char*>(GuardedAlloc(length + 1));
    if (copy) memcpy(copy, info->ErrorText(), length + 1);
    return copy;
}

MyMutex& LiveClientsMutex() {
    static MyMutex mutex;
    return mutex;
}

void LoginThread::CloseClients() {
    MyLock lock(LiveClientsMutex(), 1);
    if (auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient())) info->ESock::Close();
    if (TRealDataClnt* realtime = GetRealClient()) realtime->ESock::Close();
    if (ConnectionControl* control = GetConnectionControl()) {
        if (TNormalClnt* info = control->PendingInfoClient()) info->ESock::Close();
        if (TRealDataClnt* realtime = control->PendingRealtimeClient()) realtime->ESock::Close();
    }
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

ReLoginThread::ReLoginThread() {
    ESockWnd::RegisterHandler(WM_RELOGIN_HANDOVER, [](WPARAM, LPARAM block) { TakeReLoginHandover(block); });
    ESockWnd* socketWindow = ESockWnd::Shared();
    socketWindow_ = socketWindow ? socketWindow->hwnd : nullptr;
}

ReLoginThread::~ReLoginThread() {
    WaitForEnd();
    // Clients never put in place were nobody's connection: closed quietly, not reported as lost.
    DropPendingInfo();
    DropPendingRealtime();
}

void ReLoginThread::DropPendingInfo() {
    TNormalClnt* client = nullptr;
    {
        MyLock lock(mutex_, 1);
        std::swap(client, pendingInfo_);
    }
    if (!client) return;
    client->ESock::Close();
    delete client;
}

void ReLoginThread::DropPendingRealtime() {
    TRealDataClnt* client = nullptr;
    {
        MyLock lock(mutex_, 1);
        std::swap(client, pendingRealtime_);
    }
    if (!client) return;
    client->ESock::Close();
    delete client;
}

void TakeReLoginHandover(LPARAM block) {
    auto* posted = reinterpret_cast<std::shared_ptr<ReLoginHandover>*>(block);
    if (!posted) return;
    std::shared_ptr<ReLoginHandover> handover = std::move(*posted);
    delete posted;
    if (handover->cancelled) {
        // Cancelled after it was posted: these clients were never anybody's connection.
        if (handover->info) handover->info->ESock::Close();
        if (handover->realtime) handover->realtime->ESock::Close();
        delete handover->info;
        delete handover->realtime;
        return;
    }
    TNormalClnt* info = handover->info;
    SetInfoClient(info);
    SetRealClient(handover->realtime);
    handover->info = nullptr;
    handover->realtime = nullptr;
    ApplyLoginResult(handover->granted);
    info->ApplyNameTableHeads(handover->nameTableHeads, 0);
    // From here on the info client is driven by readiness messages on the main thread.
    info->ArmEvents();
    if (MainFrameHandle) PostMessage(MainFrameHandle, WM_LOGIN_PROGRESS_CONNECTED, 0, 0);
}

bool ReLoginThread::Reconnect() {
    auto* info = new TNormalClnt();
    {
        MyLock lock(mutex_, 1);
        pendingInfo_ = info;
    }
    if (!IsRunning()) return false;
    if (info->ConnectAndLogin(nullptr) != 0 || !IsRunning()) {
        DropPendingInfo();
        return false;
    }
    // The heads are only received here: the markets' state and clock are set when the clients are put in place.
    std::string heads;
    if (info->FetchNameTableHeads(heads) < 0) {
        DropPendingInfo();
        return false;
    }

    auto* realtime = new TRealDataClnt();
    {
        MyLock lock(mutex_, 1);
        pendingRealtime_ = realtime;
    }
    ConnectionControl* control = GetConnectionControl();
    // The token is the new login's: the one the screens hold is only replaced once the clients are put in place.
    if (!IsRunning() || !realtime->ConnectAndLogin(control ? control->LoginUser() : "", info->Granted().token)) {
        DropPendingRealtime();
        return false;
    }

    // A cancel has cleared the flag before it closed the pending clients under this mutex: closed clients are
    // never handed over. The live pointers are the main thread's, so the clients go to it by a posted message.
    bool running = HandOver(std::move(heads));
    if (!running) {
        DropPendingInfo();
        DropPendingRealtime();
    }
    return running;
}

bool ReLoginThread::HandOver(std::string heads) {
    MyLock lock(mutex_, 1);
    if (!IsRunning() || !socketWindow_ || !pendingInfo_) return false;
    auto handover = std::make_shared<ReLoginHandover>();
    handover->info = pendingInfo_;
    handover->realtime = pendingRealtime_;
    handover->granted = pendingInfo_->Granted();
    handover->nameTableHeads = std::move(heads);
    auto* posted = new std::shared_ptr<ReLoginHandover>(handover);
    if (!PostMessage(socketWindow_, WM_RELOGIN_HANDOVER, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        return false;
    }
    handover_ = handover;
    pendingInfo_ = nullptr;
    pendingRealtime_ = nullptr;
    return true;
}

void ReLoginThread::Run() {
    // Success is told by the main thread once it has put the clients in place.
    if (!Reconnect() && MainFrameHandle) PostMessage(MainFrameHandle, WM_LOGIN_FAILED, 0, 0);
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
    {
        MyLock lock(mutex_, 1);
        if (pendingInfo_) pendingInfo_->ESock::Close();
        if (pendingRealtime_) pendingRealtime_->ESock::Close();
        // Still queued for the main thread (this one): it will not be put in place.
        if (handover_ && (handover_->info || handover_->realtime)) handover_->cancelled = true;
    }
    return StopAndWait(limitMs);
}
