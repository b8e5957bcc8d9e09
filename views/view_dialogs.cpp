// The registered dialogs of the views.
#include "views/view_dialogs.h"

#include "core/dialog_hold.h"
#include "core/window_messages.h"
#include "views/view_services.h"
#include "win32/winuser.h"

namespace {
// Holds one registered pointer per dialog, null until set, and runs the display options on behalf
// of a view. The pointers are only stored, never deleted here, so whoever registers a dialog keeps
// it alive or sets null first.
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

bool RunDisplayOptions(TComponent* owner, const STKPTR& contract, int page, uint32_t viewKind) {
    DisplayOptionsDialog* dialog = GetDisplayOptionsDialog();
    if (!dialog) return false;
    bool confirmed;
    {
        // The inner scope ends the hold before the main window is told, so the views apply the
        // options with the dialog over.
        DialogHold hold;
        confirmed = dialog->Run(owner, contract, page, viewKind);
    }
    if (confirmed)
        if (ViewServices* services = GetViewServices())
            if (HWND main = services->MainWindow()) SendMessageA(main, WM_OPTIONS_CHANGED, 0, 0);
    return confirmed;
}
