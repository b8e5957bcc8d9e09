// The registered dialogs of the views.
#include "views/view_dialogs.h"

namespace {
AlarmEditor* Alarms = nullptr;
DatePicker* Dates = nullptr;
DisplayOptionsDialog* Options = nullptr;
}  // namespace

AlarmEditor* GetAlarmEditor() {
    return Alarms;
}

void SetAlarmEditor(AlarmEditor* editor) {
    Alarms = editor;
}

DatePicker* GetDatePicker() {
    return Dates;
}

void SetDatePicker(DatePicker* picker) {
    Dates = picker;
}

DisplayOptionsDialog* GetDisplayOptionsDialog() {
    return Options;
}

void SetDisplayOptionsDialog(DisplayOptionsDialog* dialog) {
    Options = dialog;
}
