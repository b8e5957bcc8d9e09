// EToolTip: the owner-drawn hint box, a hidden child window moved, sized and shown at a point with a text of one
// or more lines ("\r\n" between lines). It never keeps the focus and hides as soon as the mouse moves over it.
#pragma once

#include "core/ewnd.h"

class EToolTip : public EWnd {
  public:
    explicit EToolTip(HWND parent);
    ~EToolTip() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Stores and measures the text; the size the window needs. Null or empty: {0, 0}, the stored text kept.
    SIZE SetText(const char* text);
    // point in the parent's client coordinates; an empty text hides. A new parent moves the window to it.
    int Show(POINT point, const char* text, HWND newParent);
    void Hide();

    // Paints the face for a client size: light yellow, black frame, the lines from (3, 3).
    void Paint(HDC dc, int width, int height) const;

    const char* Text() const { return text_; }

  private:
    HFONT font_ = nullptr;
    int32_t multiLine_ = 0;
    int32_t lineHeight_ = 0;
    char text_[1024] = {};
};
