// TDatePickerDlg ("选择日期"): a month calendar with OK and Cancel, which opens on today; the trend chart's history
// recall on a chosen day asks it through the views' date picker.
#pragma once

#include "vcl/form.h"

class DatePicker;
class TButton;
class TMonthCalendar;

class TDatePickerDlg : public TForm {
  public:
    explicit TDatePickerDlg(TComponent* owner);

    // Sizes the form round the calendar and puts the calendar on today.
    void FormShow(TObject* Sender);

    TMonthCalendar* MonthCalendar1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
};

// The one date picker the main window gives the views: the dialog shown modally, the calendar's date on OK.
DatePicker& DatePickerDialog();
