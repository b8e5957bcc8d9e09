// TLinePropertyDlg (自画线属性): the bar dates and times, the prices and the colour of a placed object's first two
// anchors, edited on copies the chart takes back after OK.
#pragma once

#include <string>

#include "charts/line_object.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "vcl/datetimepicker.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/label.h"

struct NAMEITEM;

class TLinePropertyDlg : public TForm {
  public:
    TLinePropertyDlg(int flag, const NAMEITEM* contract, TComponent* owner, const TLine* line);

    void XPButton1Click(TObject* sender);
    void XPButton2Click(TObject* sender);
    // The price with the given decimals ("%.Nf").
    static std::string FormatPrice(double price, int decimals);

    TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    TBevel* Bevel1;
    TDateTimePicker *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4;
    TXPEdit *Edit1, *Edit2;
    TXPButton *XPButton1, *XPButton2, *XPButton3;
    TColorDialog* ColorDialog1;

    uint16_t toolKind = 0;
    int pointCount = 1;
    LinePoint points[2];
    COLORREF color = 0;
};
