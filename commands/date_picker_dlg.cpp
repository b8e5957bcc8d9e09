// The date picker dialog: its layout round the calendar and the date it hands back.
#include "commands/date_picker_dlg.h"

#include "vcl/button.h"
#include "vcl/datetime.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/monthcalendar.h"
#include "views/view_dialogs.h"
#include "win32/winuser.h"

namespace {

// Holds no state of its own: each PickDate builds a dialog, runs it and deletes it, so one shared
// instance is enough.
class ModalDatePicker : public DatePicker {
  public:
    // The caller's date is written only on OK; after any other answer it keeps its old value.
    bool PickDate(TComponent* owner, DateTimeParts& date) override {
        auto* dialog = new TDatePickerDlg(owner);
        const bool ok = dialog->ShowModal() == mrOk;
        if (ok) {
            WORD year = 0, month = 0, day = 0;
            // The calendar belongs to the dialog, so its date must be read before the delete
            // below.
            DecodeDate(dialog->MonthCalendar1->Date, year, month, day);
            date = DateTimeParts(year, month, day);
        }
        delete dialog;
        return ok;
    }
};

}  // namespace

TDatePickerDlg::TDatePickerDlg(TComponent* owner) : TForm(owner) {
    // The 200 by 200 size is provisional; FormShow replaces it once the calendar can be measured.
    SetUpDialog(this, {"DatePickerDlg", "选择日期", 200, 200, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {MonthCalendar1, "MonthCalendar1", 0, 0, -1, -1},
        {Button1, "Button1", 0, 0, 75, 24, "确定"},
        {Button2, "Button2", 0, 0, 75, 24, "取消"},
    });
    // clang-format on
    MonthCalendar1->Align = alTop;
    MonthCalendar1->AutoSize = true;
    SetAnswerButtons(Button1, Button2);
    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

void TDatePickerDlg::FormShow(TObject*) {
    const int border = GetSystemMetrics(SM_CXBORDER);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The calendar's own size: aligned to the top it takes the form's width, which this sets.
    const TPoint calendar = MonthCalendar1->ContentSize();
    const int calendarWidth = calendar.x, calendarHeight = calendar.y;
    // For a 220 by 160 calendar, border 1, caption 23 and buttons of 75 by 24, the form becomes
    // 226 wide and 160 + 24 + 1 + 23 + 18 = 226 high.
    Width = calendarWidth + 2 * border + 4;
    Height = calendarHeight + Button1->Height + border + caption + 18;
    Button1->Top = calendarHeight + 7;
    Button2->Top = calendarHeight + 7;
    // Counted from the right edge, so Width must be set first. At width 226 the buttons start at
    // 59 and 139, leaving 5 pixels between them.
    Button1->Left = Width - Button2->Width - Button1->Width - 17;
    Button2->Left = Width - Button2->Width - 12;
    MonthCalendar1->Date = Date();
}

DatePicker& DatePickerDialog() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static ModalDatePicker picker;
    return picker;
}
