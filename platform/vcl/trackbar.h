// TTrackBar: a thumb on a channel between Min and Max, with tick marks every Frequency; dragged, stepped by
// LineSize with the arrow keys and by PageSize with page keys or clicks on the channel, reporting OnChange and
// telling its parent by WM_HSCROLL / WM_VSCROLL as the native control does.
#pragma once

#include "vcl/customcontrol.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

class TTrackBar : public TCustomControl {
  public:
    explicit TTrackBar(TComponent* owner);

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int v);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int v) { lineSize_ = v; }
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v) { pageSize_ = v; }
    TTrackBarOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation o);
    TTickStyle GetTickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle s);
    TTickMark GetTickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark m);
    // The thumb's rectangle in client coordinates.
    TRect ThumbRect() const;
    TRect ChannelRect() const;

    Property<TTrackBar, int, &TTrackBar::GetMin, &TTrackBar::SetMin> Min{this};
    Property<TTrackBar, int, &TTrackBar::GetMax, &TTrackBar::SetMax> Max{this};
    Property<TTrackBar, int, &TTrackBar::GetPosition, &TTrackBar::SetPosition> Position{this};
    Property<TTrackBar, int, &TTrackBar::GetFrequency, &TTrackBar::SetFrequency> Frequency{this};
    Property<TTrackBar, int, &TTrackBar::GetLineSize, &TTrackBar::SetLineSize> LineSize{this};
    Property<TTrackBar, int, &TTrackBar::GetPageSize, &TTrackBar::SetPageSize> PageSize{this};
    Property<TTrackBar, TTrackBarOrientation, &TTrackBar::GetOrientation, &TTrackBar::SetOrientation> Orientation{this};
    Property<TTrackBar, TTickStyle, &TTrackBar::GetTickStyle, &TTrackBar::SetTickStyle> TickStyle{this};
    Property<TTrackBar, TTickMark, &TTrackBar::GetTickMarks, &TTrackBar::SetTickMarks> TickMarks{this};

    TNotifyEvent OnChange;

  protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;

  private:
    // Moves the thumb as the user does: the parent hears the scroll code.
    void UserMove(int position, int code);
    int PositionAt(int along) const;
    int ValueToPixel(int v) const;

    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, lineSize_ = 1, pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickStyle tickStyle_ = tsAuto;
    TTickMark tickMarks_ = tmBottomRight;
    bool dragging_ = false;
    int grab_ = 0;
};
