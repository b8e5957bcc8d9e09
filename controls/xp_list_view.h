// TXPListView: the report list of the trading area and its dialogs: the native list view with full-row
// selection, the pack's flat frame, a header painted as a white band with a blue-grey bottom line and column
// separators, scroll messages a handler may swallow, and a double-click event with the point. The two header
// painters are shared: other list views subclass their own headers and call them.
#pragma once

#include "vcl/listview.h"

typedef std::function<void(int X, int Y)> TXPDblClickEvent;
typedef std::function<void(UINT uSBCode, UINT uPos, HWND hScroll, bool* pbHandled)> TXPListScrollEvent;

class TXPListView : public TListView {
  public:
    explicit TXPListView(TComponent* owner) : TListView(owner) {}
    void WndProc(TMessage& message) override;

    // The header's procedure once subclassed: paints and erases with the painters below, passes the rest on to
    // the procedure it replaced.
    static LRESULT CALLBACK NewHeadCtrlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // A white band with the bottom line in the flat frame colour.
    static void OnHeaderEraseBkgnd(HWND header, HDC dc);
    // Every item's text in its alignment, ending in an ellipsis when too long, and a separator at its right edge.
    static void OnHeaderPaint(HWND header, HDC dc);

    bool ExtendedStylesSet() const { return extendedStylesSet_ != 0; }

    TXPDblClickEvent OnLButtonDblClk;
    TXPListScrollEvent OnVScroll;
    TXPListScrollEvent OnHScroll;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

  private:
    void SubclassHeader();
    uint8_t extendedStylesSet_ = 0;
};
