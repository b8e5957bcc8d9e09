// TDateTimePicker: a date (year, month, day) or a time of day (hour, minute, second) edited field by field:
// Left and Right pick the field, Up and Down step it, digits type it, a click picks the field under the
// pointer; OnChange follows every change. A date drops down a month calendar (its arrow, F4 or Alt+Down): a day
// clicked or Enter takes its date, Escape or a click elsewhere leaves the date as it was.
#pragma once

#include "vcl/customcontrol.h"
#include "vcl/datetime.h"

class TMonthCalendar;

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class TDateTimePicker : public TCustomControl {
  public:
    explicit TDateTimePicker(TComponent* owner);

    TDateTime GetDateTime() const { return value_; }
    void SetDateTime(TDateTime value);
    TDateTime GetDate() const;
    void SetDate(TDateTime value);
    TDateTime GetTime() const;
    void SetTime(TDateTime value);
    TDateTimeKind GetKind() const { return kind_; }
    void SetKind(TDateTimeKind kind);
    TDTDateFormat GetDateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat format);
    // The field the keys act on: 0 to 2, left to right.
    int GetField() const { return field_; }
    bool GetDroppedDown() const { return droppedDown_; }
    TMonthCalendar* GetCalendar() const { return calendar_; }  // the drop-down's calendar, once made

    Property<TDateTimePicker, TDateTime, &TDateTimePicker::GetDateTime, &TDateTimePicker::SetDateTime> DateTime{this};
    Property<TDateTimePicker, TDateTime, &TDateTimePicker::GetDate, &TDateTimePicker::SetDate> Date{this};
    Property<TDateTimePicker, TDateTime, &TDateTimePicker::GetTime, &TDateTimePicker::SetTime> Time{this};
    Property<TDateTimePicker, TDateTimeKind, &TDateTimePicker::GetKind, &TDateTimePicker::SetKind> Kind{this};
    Property<TDateTimePicker, TDTDateFormat, &TDateTimePicker::GetDateFormat, &TDateTimePicker::SetDateFormat>
        DateFormat{this};
    ReadProperty<TDateTimePicker, bool, &TDateTimePicker::GetDroppedDown> DroppedDown{this};
    TNotifyEvent OnChange;

    // The text shown for the value: "2024-6-3" or "2024年6月3日" for a date, "9:05:00" for a time.
    AnsiString DisplayText() const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void Paint() override;

  private:
    friend class TDropDownCalendar;
    void DropDown();
    void CloseUp(bool accept);

    struct Field {
        size_t from;
        size_t to;
    };
    std::vector<Field> Fields(const AnsiString& text) const;
    void Step(int delta);
    void TypeDigit(int digit);
    void Change(TDateTime value);
    void FieldValues(int v[3]) const;
    bool FromFields(const int v[3], TDateTime& out) const;

    TDateTime value_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    int field_ = 0;
    int typed_ = 0;       // digits typed into the field so far
    int typedValue_ = 0;  // their value
    TMonthCalendar* calendar_ = nullptr;
    bool droppedDown_ = false;
};
