// TScrollBar: a scroll bar window painted by the framework, with Position in [Min, Max - PageSize + 1], arrow
// steps (SmallChange), page steps (LargeChange), a draggable thumb, and OnScroll / OnChange.
#pragma once

#include "vcl/wincontrol.h"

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
    int Length() const;
    int ArrowSize() const;
    TRect ThumbRect() const;
    int position_ = 0, min_ = 0, max_ = 100, pageSize_ = 0;
    TScrollBarKind kind_ = sbHorizontal;
    bool dragging_ = false;
    int dragOffset_ = 0;
};
