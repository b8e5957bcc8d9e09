// TScrollBar: a scroll bar window drawn as the window scroll bars are, with Position in [Min, Max - PageSize + 1],
// arrow steps (SmallChange) and page steps (LargeChange) that repeat while held, a draggable thumb, OnScroll and
// OnChange.
#pragma once

#include "vcl/wincontrol.h"
#include "win32/scrollbar_parts.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
typedef std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)> TScrollEvent;

class TScrollBar : public TWinControl {
  public:
    explicit TScrollBar(TComponent* owner);
    void SetParams(int position, int min, int max);

    int GetPosition() const { return position_; }
    void SetPosition(int p) { SetParams(p, min_, max_); }
    int GetMin() const { return min_; }
    void SetMin(int v) { SetParams(position_, v, max_); }
    int GetMax() const { return max_; }
    void SetMax(int v) { SetParams(position_, min_, v); }
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v);
    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(TScrollBarKind k);

    Property<TScrollBar, int, &TScrollBar::GetPosition, &TScrollBar::SetPosition> Position{this};
    Property<TScrollBar, int, &TScrollBar::GetMin, &TScrollBar::SetMin> Min{this};
    Property<TScrollBar, int, &TScrollBar::GetMax, &TScrollBar::SetMax> Max{this};
    Property<TScrollBar, int, &TScrollBar::GetPageSize, &TScrollBar::SetPageSize> PageSize{this};
    Property<TScrollBar, TScrollBarKind, &TScrollBar::GetKind, &TScrollBar::SetKind> Kind{this};
    int SmallChange = 1;
    int LargeChange = 1;
    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

  protected:
    void Dispatch(TMessage& message) override;
    void PaintWindow(HDC dc) override;

  private:
    void Scroll(TScrollCode code, int pos);
    void StepPressed();
    VxScrollBarLook Look() const;
    RECT BarRect() const;
    TRect ThumbRect() const;
    int position_ = 0, min_ = 0, max_ = 100, pageSize_ = 0;
    TScrollBarKind kind_ = sbHorizontal;
    bool dragging_ = false;
    int dragOffset_ = 0;
    int trackPos_ = 0;
    int pressed_ = kScrollNone;  // the part held with the left button
    bool pressedOver_ = true;
    bool repeating_ = false;
};
