// TMonthCalendar: one month as a grid of days (weeks from Monday, the neighbouring months' days greyed), a title
// with the month and its arrows, and today's date below. A click picks a day, the arrows and PageUp/PageDown
// change the month, the arrow keys move by a day or a week, Home/End go to the month's ends.
#pragma once

#include "vcl/customcontrol.h"
#include "vcl/datetime.h"

class TMonthCalendar : public TCustomControl {
  public:
    explicit TMonthCalendar(TComponent* owner);

    TDateTime GetDate() const { return date_; }
    void SetDate(TDateTime value);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

    Property<TMonthCalendar, TDateTime, &TMonthCalendar::GetDate, &TMonthCalendar::SetDate> Date{this};
    Property<TMonthCalendar, bool, &TMonthCalendar::GetAutoSize, &TMonthCalendar::SetAutoSize> AutoSize{this};
    TNotifyEvent OnChange;  // the date changed, by the user or in code

    // Where the parts lie, in client coordinates, for the picker's drop-down and for tests.
    enum THitPart { hpNone, hpPrevMonth, hpNextMonth, hpDay, hpToday };
    THitPart HitTest(int x, int y, TDateTime* day = nullptr) const;
    TRect DayRect(TDateTime day) const;  // empty when the day is not in the grid
    TRect PrevMonthRect() const;
    TRect NextMonthRect() const;
    TRect TodayRect() const;
    // The size the calendar needs with its font.
    TPoint ContentSize() const;

  protected:
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    // A day picked by a click or by the today line (true) or moved to with the keys or the arrows (false).
    virtual void DayPicked(bool byClick);

  private:
    struct Metrics {
        int cellW, cellH, margin, titleH, headerTop, gridTop, todayTop, width, height;
    };
    Metrics Measure() const;
    TDateTime FirstShownDay() const;
    void MoveTo(TDateTime day);
    void AddMonths(int months);
    void AdjustSize();

    TDateTime date_;
    bool autoSize_ = false;
};
