// The drawing tools of a canvas: TFont, TPen and TBrush, each a GDI object made on demand from its properties
// and remade after a change (OnChange tells the canvas or control that holds it).
#pragma once

#include "vcl/color.h"
#include "vcl/events.h"
#include "vcl/object.h"
#include "vcl/property.h"
#include "win32/wintypes.h"

// Declares tools that are plain values with a GDI handle built from them. The base class holds the
// one handle and the OnChange hook, while each derived class keeps its values and knows how to
// build its handle. The Property members route reads and assignments through the getters and
// setters, so assigning to Color runs SetColor with its change check. Font styles are bits to be
// combined; pen and brush styles are single choices.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
typedef uint8_t TFontStyles;
// TPen::GetHandle uses these values as table indexes, so an entry added or moved here needs the
// same change there.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
// The values from bsHorizontal on index the hatch table in TBrush::GetHandle; keep both in the
// same order.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// One tool: a lazily made GDI handle, freed when a property changes or the tool goes.
class TGraphicsObject : public TPersistent {
  public:
    // Frees the handle without raising OnChange, so no DC may still have it selected by then.
    ~TGraphicsObject() override;
    // Raised after the new value is stored, so a handler reads the new state.
    TNotifyEvent OnChange;

  protected:
    // For properties that are built into the handle; others raise OnChange directly and so spare
    // the rebuild.
    void Changed();
    void FreeHandle();
    HGDIOBJ handle_ = nullptr;
};

class TFont : public TGraphicsObject {
  public:
    TFont();
    void Assign(TPersistent* source) override;
    HFONT GetHandle();
    AnsiString GetName() const { return name_; }
    void SetName(AnsiString name);
    int GetHeight() const { return height_; }
    void SetHeight(int height);
    int GetSize() const;  // points at PixelsPerInch (96 on the screen, the resolution on a printer)
    int GetPixelsPerInch() const { return pixelsPerInch_; }
    // Changes only how points and height convert, not the height or the handle, so set it before
    // SetSize. At 600 per inch, 9 points give a height of -75. Zero or less falls back to 96.
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi > 0 ? ppi : 96; }
    void SetSize(int points);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    int GetCharset() const { return charset_; }
    void SetCharset(int charset);

    Property<TFont, AnsiString, &TFont::GetName, &TFont::SetName> Name{this};
    Property<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
    Property<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
    Property<TFont, TColor, &TFont::GetColor, &TFont::SetColor> Color{this};
    Property<TFont, TFontStyles, &TFont::GetStyle, &TFont::SetStyle> Style{this};
    Property<TFont, int, &TFont::GetCharset, &TFont::SetCharset> Charset{this};

  private:
    AnsiString name_;
    // 9 points at 96 pixels per inch.
    int height_ = -12;
    int pixelsPerInch_ = 96;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    int charset_ = 1;  // DEFAULT_CHARSET
};

class TPen : public TGraphicsObject {
  public:
    void Assign(TPersistent* source) override;
    HPEN GetHandle();
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    int GetWidth() const { return width_; }
    void SetWidth(int width);
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode GetMode() const { return mode_; }
    // The mode never reaches the GDI pen; whoever draws must apply it to the DC.
    void SetMode(TPenMode mode);

    Property<TPen, TColor, &TPen::GetColor, &TPen::SetColor> Color{this};
    Property<TPen, int, &TPen::GetWidth, &TPen::SetWidth> Width{this};
    Property<TPen, TPenStyle, &TPen::GetStyle, &TPen::SetStyle> Style{this};
    Property<TPen, TPenMode, &TPen::GetMode, &TPen::SetMode> Mode{this};

  private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
  public:
    void Assign(TPersistent* source) override;
    HBRUSH GetHandle();
    TColor GetColor() const { return color_; }
    // Also turns a clear brush solid, so set bsClear after the colour, not before.
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle style);

    Property<TBrush, TColor, &TBrush::GetColor, &TBrush::SetColor> Color{this};
    Property<TBrush, TBrushStyle, &TBrush::GetStyle, &TBrush::SetStyle> Style{this};

  private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};
