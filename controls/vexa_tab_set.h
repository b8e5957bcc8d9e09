// TVexaTabSet: the block-tab row of the quote board, report and chart windows. It keeps the tab set's tabs,
// selection and start margin; every tab is 6 pixels per text byte plus 24 wide, the tabs scroll by whole tabs
// behind two arrow cells at the right end, the tab under the pointer is tracked as the hot one, and the form draws
// everything through OnDrawBackGround and OnDrawItem.
#pragma once

#include "vcl/tabs.h"

typedef std::function<void(TObject* Sender, HDC DC, RECT* Rect)> TTabSetDrawBackGroundEvent;
typedef std::function<void(TObject* Sender, HDC DC, RECT& Rect, AnsiString Text, bool Selected, bool Hot)>
    TTabSetDrawItemEvent;
typedef std::function<void(TObject* Sender, int Index, int Offset)> TTabSetLButtonDownEvent;

class TVexaTabSet : public TTabSet {
  public:
    static constexpr int kLeftArrow = -2, kRightArrow = -3;

    explicit TVexaTabSet(TComponent* owner) : TTabSet(owner) {}
    void WndProc(TMessage& message) override;

    // The rectangle of a shown tab; false for a tab before the first item, past the last or not fitting.
    bool GetItemRect(int index, RECT* rect) const;
    // The tab at a client point with the distance from the point to its right edge; -2 and -3 for the arrow
    // cells, -1 for none.
    int ItemAtPosI(int x, int y, int* offset = nullptr) const;
    // 6 pixels per text byte (a GBK character: 12) plus 24.
    int ItemWidth(int index) const;
    // Lays out (arrows, first item) and paints through the events on dc.
    void OnPaint(HDC dc);

    int HotItem() const { return hotItem_; }
    int FirstItem() const { return firstItem_; }
    bool ArrowsShown() const { return arrows_ != 0; }

    TTabSetDrawBackGroundEvent OnDrawBackGround;
    TTabSetDrawItemEvent OnDrawItem;
    TTabSetLButtonDownEvent OnLButtonDown;

  private:
    void OnMouseMove(WPARAM keys, int x, int y);
    void OnMouseLeave();
    void OnLButtonDownI(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void ScrollByArrow(int x, int y);
    int UsableWidth() const;
    // The rectangle a hot item repaints: a tab one pixel wider to the left, or an arrow cell.
    bool HotRect(int item, RECT* rect) const;

    int tracking_ = 0;
    int hotItem_ = -1;
    int arrows_ = 0;
    int firstItem_ = 0;
};
