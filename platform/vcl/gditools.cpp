// The drawing tools of a canvas.
#include "vcl/gditools.h"

#include <cstring>

#include "win32/wingdi.h"

// Keeps the GDI handle of a font, pen or brush in step with its properties. GetHandle builds the
// handle on first use; a setter given a new value stores it and calls Changed, which drops the
// handle so that the next GetHandle builds another. The font's colour and the pen's mode are no
// part of the GDI object, so they raise OnChange and keep the handle. The tool owns its handle: a
// caller must neither delete it nor keep it across a change.
TGraphicsObject::~TGraphicsObject() {
    FreeHandle();
}

void TGraphicsObject::FreeHandle() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
}

// The holder hears of the change while the old object still exists, so a canvas can take it out of its DC
// before it is deleted.
void TGraphicsObject::Changed() {
    HGDIOBJ old = handle_;
    // Cleared before OnChange, so a handler that calls GetHandle gets an object made from the new
    // values and not the one about to be deleted.
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

// ---- TFont ----

TFont::TFont() : name_("宋体") {}

void TFont::Assign(TPersistent* source) {
    auto* f = dynamic_cast<TFont*>(source);
    // A source of another type, or the font itself, changes nothing and raises no OnChange.
    if (!f || f == this) return;
    name_ = f->name_;
    height_ = f->height_;
    color_ = f->color_;
    style_ = f->style_;
    charset_ = f->charset_;
    Changed();
}

HFONT TFont::GetHandle() {
    if (!handle_) {
        LOGFONTA lf{};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? 700 : 400;
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = static_cast<BYTE>(charset_);
        // One byte less than the field is copied into a zeroed structure, so a long name is cut
        // but stays terminated.
        strncpy(lf.lfFaceName, name_.c_str(), sizeof lf.lfFaceName - 1);
        handle_ = CreateFontIndirectA(&lf);
    }
    return static_cast<HFONT>(handle_);
}

void TFont::SetName(AnsiString name) {
    if (name_ == name) return;
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int height) {
    if (height_ == height) return;
    height_ = height;
    Changed();
}

int TFont::GetSize() const {
    // Takes the height without its sign and rounds to the nearest point: -12 at 96 per inch gives
    // (864 + 48) / 96 = 9.
    return ((height_ < 0 ? -height_ : height_) * 72 + pixelsPerInch_ / 2) / pixelsPerInch_;
}

void TFont::SetSize(int points) {
    // The minus sign asks GDI for character height, not cell height. 9 points at 96 per inch give
    // -(864 + 36) / 72 = -12, which GetSize reads back as 9.
    SetHeight(-(points * pixelsPerInch_ + 36) / 72);
}

void TFont::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    if (OnChange) OnChange(this);  // the colour is no part of the GDI font
}

void TFont::SetStyle(TFontStyles style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset_ == charset) return;
    charset_ = charset;
    Changed();
}

// ---- TPen ----

void TPen::Assign(TPersistent* source) {
    auto* p = dynamic_cast<TPen*>(source);
    if (!p || p == this) return;
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
}

HPEN TPen::GetHandle() {
    if (!handle_) {
        // Indexed by TPenStyle, so the order must match that enum; psClear becomes PS_NULL, which
        // draws nothing.
        static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(kStyles[style_], width_, ColorToRGB(color_));
    }
    return static_cast<HPEN>(handle_);
}

void TPen::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    Changed();
}

void TPen::SetWidth(int width) {
    if (width_ == width) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}

void TPen::SetMode(TPenMode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    if (OnChange) OnChange(this);
}

// ---- TBrush ----

void TBrush::Assign(TPersistent* source) {
    auto* b = dynamic_cast<TBrush*>(source);
    if (!b || b == this) return;
    color_ = b->color_;
    style_ = b->style_;
    Changed();
}

HBRUSH TBrush::GetHandle() {
    if (!handle_) {
        if (style_ == bsClear) {
            // A null brush leaves the background as it is, so the colour is not used here.
            LOGBRUSH lb{BS_NULL, 0, 0};
            handle_ = CreateBrushIndirect(&lb);
        } else if (style_ == bsSolid) {
            handle_ = CreateSolidBrush(ColorToRGB(color_));
        } else {
            // Indexed by TBrushStyle. The first two entries only fill the places of bsSolid and
            // bsClear, which are handled above.
            static const int kHatch[] = {0,        0,           HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL,
                                         HS_CROSS, HS_DIAGCROSS};
            handle_ = CreateHatchBrush(kHatch[style_], ColorToRGB(color_));
        }
    }
    return static_cast<HBRUSH>(handle_);
}

void TBrush::SetColor(TColor color) {
    // A clear brush goes on even when the colour is the same: clear and white, set to white, must
    // still become solid.
    if (color_ == color && style_ != bsClear) return;
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;  // as the VCL does: giving a clear brush a colour makes it solid
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}
