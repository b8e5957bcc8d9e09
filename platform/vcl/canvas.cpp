// TCanvas over an HDC.
#include "vcl/canvas.h"

#include <vector>

#include "vcl/graphic.h"
#include "win32/gdi_internal.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Draws on a device context with the canvas's own font, pen and brush. Drawing calls fetch the DC
// through GetHandle, which makes one if needed and has RequireTools put the current tools into it.
// The first selection remembers the DC's own objects, and these go back when the DC is exchanged,
// a tool changes or the canvas ends. The handlers set here lead each tool's change to ToolChanged,
// which the next drawing call relies on to select the remade object.
TCanvas::TCanvas() : Font(new TFont), Pen(new TPen), Brush(new TBrush) {
    Font->OnChange = [this](TObject* t) { ToolChanged(t); };
    Pen->OnChange = [this](TObject* t) { ToolChanged(t); };
    Brush->OnChange = [this](TObject* t) { ToolChanged(t); };
}

TCanvas::~TCanvas() {
    // Must come before the deletes: it takes the tools' objects out of the DC while they still
    // exist.
    SetHandle(nullptr);
    delete Font;
    delete Pen;
    delete Brush;
}

HDC TCanvas::GetHandle() const {
    auto* self = const_cast<TCanvas*>(this);
    // CreateHandle is expected to bind a DC; the base one does not, and then the result is null.
    if (!dc_) self->CreateHandle();
    self->RequireTools();
    return dc_;
}

void TCanvas::SetHandle(HDC dc) {
    if (dc_ == dc) return;
    if (dc_ && selected_) {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        SelectObject(dc_, oldFont_);
    }
    // The new DC gets its tools at the next GetHandle, not here.
    selected_ = false;
    dc_ = dc;
}

void TCanvas::RequireTools() {
    if (!dc_) return;
    HGDIOBJ pen = Pen->GetHandle(), brush = Brush->GetHandle(), font = Font->GetHandle();
    // Recorded on the first selection only; doing it again would save the canvas's own tools as
    // the objects to restore.
    if (!selected_) {
        oldPen_ = SelectObject(dc_, pen);
        oldBrush_ = SelectObject(dc_, brush);
        oldFont_ = SelectObject(dc_, font);
        selected_ = true;
    }
    // Indexed by the pen's mode, so the order must follow that enum and the mode must lie in 0 to
    // 15; mode 4 gives R2_COPYPEN.
    static const int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    // At every call, as GDI calls on the handle between two of the canvas's may have changed any of it; only what
    // the DC does not hold already is selected or set.
    VxPutCanvasTools(dc_, {pen, brush, font, kRop2[Pen->GetMode()], ColorToRGB(Font->GetColor()),
                           ColorToRGB(Brush->GetColor()), Brush->GetStyle() == bsClear ? TRANSPARENT : OPAQUE});
}

// A tool's GDI object is remade after a change, so the old one leaves the DC before the tool deletes it.
void TCanvas::ToolChanged(TObject*) {
    if (dc_ && selected_) {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        SelectObject(dc_, oldFont_);
        selected_ = false;
    }
    // Comes after the old objects are back, so a listener that draws gets a fresh selection.
    if (OnChange) OnChange(this);
}

void TCanvas::Refresh() {
    // Clearing selected_ makes RequireTools record the DC's objects again and not just compare
    // them.
    if (dc_ && selected_) {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        SelectObject(dc_, oldFont_);
        selected_ = false;
    }
    RequireTools();
}

void TCanvas::MoveTo(int x, int y) {
    MoveToEx(GetHandle(), x, y, nullptr);
}
void TCanvas::LineTo(int x, int y) {
    ::LineTo(GetHandle(), x, y);
}
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    ::Rectangle(GetHandle(), x1, y1, x2, y2);
}
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    ::RoundRect(GetHandle(), x1, y1, x2, y2, x3, y3);
}
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    ::Ellipse(GetHandle(), x1, y1, x2, y2);
}

void TCanvas::Polygon(const TPoint* points, int count) {
    // Converts the points one by one to POINT; count forms the end pointer, so it must not be
    // negative.
    std::vector<POINT> p(points, points + count);
    ::Polygon(GetHandle(), p.data(), count);
}

void TCanvas::Polyline(const TPoint* points, int count) {
    std::vector<POINT> p(points, points + count);
    ::Polyline(GetHandle(), p.data(), count);
}

void TCanvas::FillRect(const TRect& r) {
    // GDI's FillRect leaves out the right and bottom edges: a rectangle from 0 to 10 fills columns
    // 0 to 9.
    HDC dc = GetHandle();
    ::FillRect(dc, &r, Brush->GetHandle());
}

void TCanvas::FrameRect(const TRect& r) {
    // The frame is drawn with the brush, one unit wide; the pen plays no part.
    HDC dc = GetHandle();
    ::FrameRect(dc, &r, Brush->GetHandle());
}

void TCanvas::DrawFocusRect(const TRect& r) {
    ::DrawFocusRect(GetHandle(), &r);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    ::TextOutA(GetHandle(), x, y, text.c_str(), text.Length());
    // Moves the pen to the end of the text: x 10 and a width of 30 leave it at 40. dc_ can be used
    // directly because GetHandle has just run.
    MoveToEx(dc_, x + TextWidth(text), y, nullptr);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    HDC dc = GetHandle();
    // A clear brush drops the opaque fill, so the rectangle then only clips the text.
    UINT options = ETO_CLIPPED | (Brush->GetStyle() != bsClear ? ETO_OPAQUE : 0);
    ::ExtTextOutA(dc, x, y, options, &r, text.c_str(), static_cast<UINT>(text.Length()), nullptr);
}

TSize TCanvas::TextExtent(const AnsiString& text) {
    TSize s;
    GetTextExtentPoint32A(GetHandle(), text.c_str(), text.Length(), &s);
    return s;
}

int TCanvas::TextWidth(const AnsiString& text) {
    return TextExtent(text).cx;
}

int TCanvas::TextHeight(const AnsiString& text) {
    // Empty text would measure 0 high, so a sample with a tall letter and a descender stands in
    // for the line height.
    TSize s = TextExtent(text.IsEmpty() ? AnsiString("Wg") : text);
    return s.cy;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // The rectangle takes the graphic's own size: 16 by 16 at (10, 20) gives (10, 20, 26, 36).
    graphic->Draw(this, TRect(x, y, x + graphic->GetWidth(), y + graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
    if (!source) return;
    // Rectangles of different sizes scale the picture; copyMode_ is the raster operation.
    StretchBlt(GetHandle(), dest.left, dest.top, dest.Width(), dest.Height(), source->GetHandle(), src.left, src.top,
               src.Width(), src.Height(), static_cast<DWORD>(copyMode_));
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    ::ExtFloodFill(GetHandle(), x, y, ColorToRGB(color), style == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
}

TColor TCanvas::GetPixel(int x, int y) {
    // For a point outside the clipping region GDI gives CLR_INVALID, which is passed on as it is.
    return static_cast<TColor>(::GetPixel(GetHandle(), x, y));
}
void TCanvas::SetPixel(int x, int y, TColor color) {
    ::SetPixel(GetHandle(), x, y, ColorToRGB(color));
}

TPoint TCanvas::GetPenPos() const {
    POINT p{0, 0};
    GetCurrentPositionEx(GetHandle(), &p);
    return TPoint(p);
}
