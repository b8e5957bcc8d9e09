// The dialogs the views open and the main frame provides (price alarms, the date picker, display options), so
// boards, charts and the T-board share one of each. None set: the views go on without the dialog.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"
#include "marketdata/stkptr.h"

class TComponent;

// The price-alarm engine (TAlarm) and its editing dialog (TModifyAlert).
class AlarmEditor {
  public:
    virtual ~AlarmEditor() = default;
    virtual bool EngineExists() = 0;
    // Shows the dialog for a new alarm of the contract with its label text (null: the contract's own caption); true
    // when the user confirmed and the engine took the alarm (a full list takes none). The caller posts the
    // subscription update.
    virtual bool AddNewAlarm(TComponent* owner, const STKPTR& contract, const char* labelText) = 0;
};

// The modal date picker (TDatePickerDlg): true with the month calendar's date on OK.
class DatePicker {
  public:
    virtual ~DatePicker() = default;
    virtual bool PickDate(TComponent* owner, DateTimeParts& date) = 0;
};

// The modal display-options dialog (TQuoteOptionDlg) on its chart page for a view of the kind; true on OK.
class DisplayOptionsDialog {
  public:
    virtual ~DisplayOptionsDialog() = default;
    virtual bool Run(TComponent* owner, const STKPTR& contract, int page, uint32_t viewKind) = 0;
};

// The display-options dialog for a view, held as a modal dialog with the hot keys off; on OK every view applies the
// stored options, told through the main window. False when there is no dialog or the user cancelled.
bool RunDisplayOptions(TComponent* owner, const STKPTR& contract, int page, uint32_t viewKind);

AlarmEditor* GetAlarmEditor();
void SetAlarmEditor(AlarmEditor* editor);
DatePicker* GetDatePicker();
void SetDatePicker(DatePicker* picker);
DisplayOptionsDialog* GetDisplayOptionsDialog();
void SetDisplayOptionsDialog(DisplayOptionsDialog* dialog);
