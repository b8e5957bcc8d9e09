// The property dialog of a drawn object.
#include "charts/line_property_dialog.h"

#include <cstdio>

#include "core/packed_date_time.h"
#include "formula/leading_number.h"
#include "marketdata/stkptr.h"
#include "vcl/formbuilder.h"

namespace {

// Shows the first one or two anchors of an object as date, time and price fields, and reads the
// fields back when OK is clicked. The constructor copies the anchors and the colour, builds the
// controls and fills them through ShowAnchor; XPButton2Click runs ReadAnchor on the same copies.
// The object itself is not written here, so the caller must take over points and color after OK.
// Times pass through PackedDateTime and are handled to the minute.
void ShowAnchor(const LinePoint& p, TDateTimePicker* date, TDateTimePicker* time, TXPEdit* edit, int decimals) {
    const PackedDateTime t = PackedDateTime::FromValue(p.time);
    TDateTime day, clock;
    // A packed value that is no valid date, such as month 0, leaves the pickers at the day they
    // already held.
    if (TryEncodeDate(static_cast<WORD>(t.year), static_cast<WORD>(t.month), static_cast<WORD>(t.day), day)) {
        date->Date = day;
        time->Date = day;
    }
    if (TryEncodeTime(static_cast<WORD>(t.hour), static_cast<WORD>(t.minute), 0, 0, clock)) time->Time = clock;
    edit->Text = TLinePropertyDlg::FormatPrice(p.price, decimals).c_str();
}

// Seconds are dropped, and the price is narrowed to float. x, y and flag are left alone, so the
// pixels no longer match until the point is mapped again with ToScreen.
void ReadAnchor(LinePoint* p, TDateTimePicker* date, TDateTimePicker* time, TXPEdit* edit) {
    const AnsiString typed = edit->Text;
    p->price = static_cast<float>(ReadLeadingNumber(typed.c_str()));
    WORD year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(date->Date, year, month, day);
    DecodeTime(time->Time, hour, minute, second, msec);
    p->time = PackedDateTime::Make(year, month, day, hour, minute).Value();
}

}  // namespace

std::string TLinePropertyDlg::FormatPrice(double price, int decimals) {
    char format[16], text[64];
    // The format is itself formatted: with 2 decimals the doubled percent sign yields "%.2f", and
    // 3.14159 is then shown as 3.14.
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    std::snprintf(text, sizeof text, format, price);
    return text;
}

// The object must have at least one anchor, since anchors[0] is read unconditionally. A null
// contract means 4 decimals.
TLinePropertyDlg::TLinePropertyDlg(int, const NAMEITEM* contract, TComponent* owner, const TLine* line) : TForm(owner) {
    Name = "LinePropertyDlg";
    Caption = "自画线属性";
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    Width = 290;
    Height = 226;
    Font->Name = "宋体";
    Font->Height = -12;
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 10, 8, -1, -1, "端点①坐标"},
        {Label2, "Label2", 10, 32, -1, -1, "时间:"},
        {DateTimePicker1, "DateTimePicker1", 48, 28, 110, 21},
        {DateTimePicker2, "DateTimePicker2", 164, 28, 100, 21},
        {Label3, "Label3", 10, 58, -1, -1, "价格:"},
        {Edit1, "Edit1", 48, 54, 216, 21},
        {Bevel1, "Bevel1", 10, 84, 254, 2},
        {Label4, "Label4", 10, 92, -1, -1, "端点②坐标"},
        {Label5, "Label5", 10, 116, -1, -1, "时间:"},
        {DateTimePicker3, "DateTimePicker3", 48, 112, 110, 21},
        {DateTimePicker4, "DateTimePicker4", 164, 112, 100, 21},
        {Label6, "Label6", 10, 142, -1, -1, "价格:"},
        {Edit2, "Edit2", 48, 138, 216, 21},
        {XPButton1, "XPButton1", 30, 168, 70, 25, "颜色"},
        {XPButton2, "XPButton2", 110, 168, 70, 25, "确定"},
        {XPButton3, "XPButton3", 190, 168, 70, 25, "取消"},
        {ColorDialog1, "ColorDialog1"},
    });
    // clang-format on
    for (TDateTimePicker* date : {DateTimePicker1, DateTimePicker3}) {
        date->Kind = dtkDate;
        date->DateFormat = dfShort;
    }
    for (TDateTimePicker* time : {DateTimePicker2, DateTimePicker4}) time->Kind = dtkTime;
    XPButton2->Default = true;
    XPButton2->ModalResult = mrOk;
    XPButton3->Cancel = true;
    XPButton3->ModalResult = mrCancel;
    XPButton1->OnClick = [this](TObject* s) { XPButton1Click(s); };
    XPButton2->OnClick = [this](TObject* s) { XPButton2Click(s); };

    const int decimals = contract ? contract->decimals : 4;
    toolKind = line->toolKind;
    pointCount = 1;
    points[0] = line->anchors[0];
    ShowAnchor(points[0], DateTimePicker1, DateTimePicker2, Edit1, decimals);
    // With a single anchor the second group is hidden, the buttons move up into its place from 168
    // to 92, and pointCount stays 1 so that OK does not read the unfilled controls.
    if (line->anchorCount < 2) {
        for (TControl* c :
             std::initializer_list<TControl*>{Label4, Label5, Label6, Bevel1, DateTimePicker3, DateTimePicker4, Edit2})
            c->Visible = false;
        for (TControl* b : std::initializer_list<TControl*>{XPButton1, XPButton2, XPButton3}) b->Top = 92;
        Height = 158;
    } else {
        pointCount = 2;
        points[1] = line->anchors[1];
        ShowAnchor(points[1], DateTimePicker3, DateTimePicker4, Edit2, decimals);
    }
    color = line->color;
    DoCreate();
}

void TLinePropertyDlg::XPButton1Click(TObject*) {
    ColorDialog1->Color = static_cast<TColor>(color);
    // Cancelling the colour dialog keeps the old colour. The mask keeps the three colour bytes and
    // drops the top one.
    if (ColorDialog1->Execute()) color = static_cast<COLORREF>(ColorDialog1->Color) & 0xFFFFFF;
}

void TLinePropertyDlg::XPButton2Click(TObject*) {
    ReadAnchor(&points[0], DateTimePicker1, DateTimePicker2, Edit1);
    // The hidden second group never received an anchor, so it is read only when there are two
    // points.
    if (pointCount == 2) ReadAnchor(&points[1], DateTimePicker3, DateTimePicker4, Edit2);
}
