// GDI objects made for one paint and selected into its DC for the life of the object: the object selected before
// comes back and the made one is deleted, on every way out of the painter.
#pragma once

#include <vector>

#include "win32/wingdi.h"
#include "win32/wintypes.h"

class ScopedGdiSelection {
  public:
    ScopedGdiSelection(HDC dc, HGDIOBJ made) : dc_(dc), made_(made), previous_(SelectObject(dc, made)) {}
    ~ScopedGdiSelection() {
        SelectObject(dc_, previous_);
        DeleteObject(made_);
    }
    ScopedGdiSelection(const ScopedGdiSelection&) = delete;
    ScopedGdiSelection& operator=(const ScopedGdiSelection&) = delete;

  protected:
    HGDIOBJ Made() const { return made_; }

  private:
    HDC dc_;
    HGDIOBJ made_;
    HGDIOBJ previous_;
};

class ScopedPen : public ScopedGdiSelection {
  public:
    ScopedPen(HDC dc, int style, int width, COLORREF colour)
        : ScopedGdiSelection(dc, CreatePen(style, width, colour)) {}
};

// A solid brush.
class ScopedBrush : public ScopedGdiSelection {
  public:
    ScopedBrush(HDC dc, COLORREF colour) : ScopedGdiSelection(dc, CreateSolidBrush(colour)) {}
    HBRUSH Handle() const { return static_cast<HBRUSH>(Made()); }
};

// Takes a font the caller made.
class ScopedFont : public ScopedGdiSelection {
  public:
    ScopedFont(HDC dc, HFONT made) : ScopedGdiSelection(dc, made) {}
    HFONT Handle() const { return static_cast<HFONT>(Made()); }
};

// A rectangle filled, or framed one pixel wide, in a solid colour.
inline void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
inline void FrameSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// The union of some rectangles as the DC's clip region until the object goes, when the DC is unclipped again.
class ScopedClip {
  public:
    ScopedClip(HDC dc, const std::vector<RECT>& rects) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)) {
        for (const RECT& r : rects) {
            HRGN piece = CreateRectRgnIndirect(&r);
            CombineRgn(region_, region_, piece, RGN_OR);
            DeleteObject(piece);
        }
        SelectClipRgn(dc_, region_);
    }
    ~ScopedClip() {
        SelectClipRgn(dc_, nullptr);
        DeleteObject(region_);
    }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

  private:
    HDC dc_;
    HRGN region_;
};
