// The alarm windows' owner: made on first use, hidden on close, deleted with the engine.
#include "info/alarm_windows.h"

#include "core/dialog_hold.h"
#include "core/window_messages.h"
#include "info/alarm_frame.h"
#include "info/alarm_list_form.h"
#include "info/alarm_modify.h"
#include "info/alarm_window.h"
#include "win32/winuser.h"

// Owns the two alarm windows and runs the edit dialog. The constructor registers this object with
// the engine as its views, through which the engine can ask for refreshes. Each window is made
// when first shown and then kept; the refresh calls skip a hidden one, since ShowList and
// ShowTriggered renew its rows anyway.
AlarmWindows::AlarmWindows(TAlarm& alarm, AlarmFrame& frame) : alarm_(alarm), frame_(frame) {
    alarm_.SetViews(this);
}

AlarmWindows::~AlarmWindows() {
    // Detached first, so the engine can't reach the windows while they are deleted.
    alarm_.SetViews(nullptr);
    delete list_;
    delete triggered_;
}

void AlarmWindows::ShowList() {
    // Unowned, as the triggered window: the engine's lifetime, not the frame's, decides when they go.
    if (!list_) list_ = new TAlartfm(nullptr, *this);
    list_->Show();
    list_->FillGrid();
}

void AlarmWindows::ShowTriggered() {
    if (!triggered_)
        triggered_ = new TAlarmWin(*this);
    else
        triggered_->Refresh();
    triggered_->Show();
}

void AlarmWindows::AlarmFired() {
    ShowTriggered();
    if (list_) list_->FillGrid();
}

void AlarmWindows::HideAll() {
    if (list_) list_->Hide();
    if (triggered_) triggered_->Hide();
}

bool AlarmWindows::EditAlarm(TComponent* owner, AlarmData& record, const char* labelText) {
    auto* dialog = new TModifyAlert(owner ? owner : frame_.DialogOwner(), &record);
    dialog->Label5->Caption = labelText ? AnsiString(labelText) : AlarmContractCaption(record.contract);
    bool ok;
    {
        // The hold ends with this block, before the record is copied and the dialog deleted.
        DialogHold hold;
        ok = dialog->ShowModal() == mrOk;
    }
    // After a cancel the caller's record is untouched.
    if (ok) record = dialog->Record;
    delete dialog;
    return ok;
}

bool AlarmWindows::AddNewAlarm(TComponent* owner, const STKPTR& contract, const char* labelText) {
    if (!GetNameItem(contract)) return false;
    AlarmData record = NewAlarmItem(contract);
    if (!EditAlarm(owner, record, labelText)) return false;
    // A negative result means the engine didn't take the item.
    if (alarm_.AddItem(record) < 0) return false;
    RefillListIfShown();
    return true;
}

void AlarmWindows::PostSubscriptionUpdate() {
    // Without a frame window nothing is posted.
    if (HWND window = frame_.FrameWindow()) PostMessageA(window, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

bool AlarmWindows::RefreshTriggeredIfShown() {
    if (!triggered_ || !triggered_->Visible) return false;
    triggered_->Refresh();
    return true;
}

void AlarmWindows::RefillListIfShown() {
    if (list_ && list_->Visible) list_->FillGrid();
}
