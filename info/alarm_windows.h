// The price alarms' windows: the list window (TAlartfm), the triggered-alarm window (TAlarmWin) and the edit
// dialog, made on first use and hidden when closed; the add-alarm entry of the boards and charts.
#pragma once

#include "info/alarm_engine.h"
#include "views/view_dialogs.h"

class AlarmFrame;
class TAlartfm;
class TAlarmWin;
class TComponent;

class AlarmWindows : public AlarmViews, public AlarmEditor {
  public:
    AlarmWindows(TAlarm& alarm, AlarmFrame& frame);
    ~AlarmWindows() override;
    AlarmWindows(const AlarmWindows&) = delete;
    AlarmWindows& operator=(const AlarmWindows&) = delete;

    // The list window made on first use, shown and filled ("预警设置").
    void ShowList();
    // The triggered-alarm window made on first use or refreshed, then shown ("预警列表", a trigger's post).
    void ShowTriggered();
    // A trigger's WM_ALARM_FIRED: the triggered window up, a made list window refilled.
    void AlarmFired();
    // Both windows hidden (the frame's close).
    void HideAll();

    // The edit dialog over the record, modal, the dialog flags held; true on OK with the record read back.
    bool EditAlarm(TComponent* owner, AlarmData& record, const char* labelText);
    // A new item of the contract: the edit dialog, then the engine; true when the engine took it.
    bool EngineExists() override { return true; }
    bool AddNewAlarm(TComponent* owner, const STKPTR& contract, const char* labelText) override;
    void PostSubscriptionUpdate();

    bool RefreshTriggeredIfShown() override;
    void RefillListIfShown() override;

    TAlarm& Engine() { return alarm_; }
    AlarmFrame& Frame() { return frame_; }
    TAlartfm* ListForm() const { return list_; }
    TAlarmWin* TriggeredForm() const { return triggered_; }

  private:
    TAlarm& alarm_;
    AlarmFrame& frame_;
    TAlartfm* list_ = nullptr;
    TAlarmWin* triggered_ = nullptr;
};
