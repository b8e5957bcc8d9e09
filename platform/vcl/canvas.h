// TCanvas: VCL drawing over any HDC (a paint DC, a memory DC, a control's DC), so VCL painting and GDI share one
// device context. The canvas selects its pen, brush and font into the DC while bound and restores the DC's own
// objects when it lets go.
#pragma once

#include "vcl/gditools.h"
#include "vcl/types.h"
// TextOut is a Win32 macro name; with it always defined, every unit sees the same member name.
#include "win32/wingdi.h"

class TGraphic;

enum TFillStyle { fsSurface, fsBorder };

class TCanvas : public TPersistent {
  public:
    TCanvas();
    ~TCanvas() override;

    HDC GetHandle() const;
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Fills with the brush from (x, y): over the colour (fsSurface) or up to it (fsBorder).
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    void Polygon(const TPoint* points, int count);
    void Polyline(const TPoint* points, int count);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    void TextOut(int x, int y, const AnsiString& text);
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    TSize TextExtent(const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    void Refresh();  // reselects the tools after GDI calls changed the DC
    void Lock() {}
    void Unlock() {}

    TPoint GetPenPos() const;
    void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }
    int GetCopyMode() const { return copyMode_; }
    void SetCopyMode(int mode) { copyMode_ = mode; }

    Property<TCanvas, HDC, &TCanvas::GetHandle, &TCanvas::SetHandle> Handle{this};
    Property<TCanvas, TPoint, &TCanvas::GetPenPos, &TCanvas::SetPenPos> PenPos{this};
    Property<TCanvas, int, &TCanvas::GetCopyMode, &TCanvas::SetCopyMode> CopyMode{this};
    TFont* const Font;
    TPen* const Pen;
    TBrush* const Brush;
    TNotifyEvent OnChange;

    // `Canvas->Pixels[x][y]`.
    class PixelRow {
      public:
        class Cell {
          public:
            Cell(TCanvas* c, int x, int y) : c_(c), x_(x), y_(y) {}
            operator TColor() const { return c_->GetPixel(x_, y_); }
            Cell& operator=(TColor color) {
                c_->SetPixel(x_, y_, color);
                return *this;
            }

          private:
            TCanvas* c_;
            int x_, y_;
        };
        PixelRow(TCanvas* c, int x) : c_(c), x_(x) {}
        Cell operator[](int y) const { return Cell(c_, x_, y); }

      private:
        TCanvas* c_;
        int x_;
    };
    class PixelsProperty {
      public:
        explicit PixelsProperty(TCanvas* c) : c_(c) {}
        PixelRow operator[](int x) const { return PixelRow(c_, x); }

      private:
        TCanvas* c_;
    };
    PixelsProperty Pixels{this};

  protected:
    // A canvas without a DC makes one here (a control's or a bitmap's canvas); the base has none to make.
    virtual void CreateHandle() {}
    void RequireTools();

  private:
    void ToolChanged(TObject* tool);
    HDC dc_ = nullptr;
    bool selected_ = false;
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
    int copyMode_ = 0x00CC0020;  // SRCCOPY
};
