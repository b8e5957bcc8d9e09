// The price alarms in the main frame: the engine made after the login with its windows, its steps in the quote
// fan-out and the one-second timer, and its end at the frame's close (which saves ALARM.SET).
#include "info/alarm_engine.h"
#include "info/alarm_frame.h"
#include "info/alarm_windows.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"
#include "views/view_dialogs.h"

void TMFrame::CreateAlarms() {
    if (Alarm) return;
    if (!alarmSide_) alarmSide_ = MakeAlarmSide(*this);
    Alarm = std::make_unique<TAlarm>(alarmSide_.get());
    AlarmForms = std::make_unique<AlarmWindows>(*Alarm, *alarmSide_);
    SetAlarmEditor(AlarmForms.get());
    // The alarm switch "预警开关(&O)" decides whether quotes are evaluated at all.
    Shell->QuoteFanOut.Add(QuoteStage::Alarms, [this](const QuoteUpdate& q) {
        if (Alarm && q.quote && O1->Checked) Alarm->CheckQuote(q.instrument, q.quote);
    });
    Shell->Timer1Steps.Add(TimerStage::Alarms, [this](uint32_t) {
        if (Alarm) Alarm->OnTimer();
    });
}

void TMFrame::CloseAlarmWindows() {
    if (AlarmForms) AlarmForms->HideAll();
}

void TMFrame::DestroyAlarms() {
    if (!Alarm) return;
    Shell->QuoteFanOut.Remove(QuoteStage::Alarms);
    Shell->Timer1Steps.Remove(TimerStage::Alarms);
    if (GetAlarmEditor() == AlarmForms.get()) SetAlarmEditor(nullptr);
    AlarmForms.reset();
    Alarm.reset();
}

void TMFrame::AlarmFired() {
    if (AlarmForms) AlarmForms->AlarmFired();
}
