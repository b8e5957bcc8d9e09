// Pictures: TGraphic, TBitmap (a GDI bitmap with its own canvas, loaded from .bmp files), TIcon and TPicture.
#pragma once

#include "vcl/canvas.h"
#include "vcl/types.h"

// Sets out what a picture that can be drawn must offer: a size, a test for emptiness, drawing into
// a rectangle and loading from a file. The bitmap class does the GDI work, while the icon and the
// picture each hold a bitmap and hand their calls to it. A picture owns its bitmap and offers it
// as a graphic only while that has a handle.
class TGraphic : public TPersistent {
  public:
    virtual bool Empty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    virtual bool LoadFromFile(const AnsiString& fileName) = 0;
    bool GetTransparent() const { return transparent_; }
    // Takes effect at the next Draw; no OnChange is raised, so the owner must repaint by itself.
    void SetTransparent(bool t) { transparent_ = t; }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    TNotifyEvent OnChange;

  protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
    bool transparent_ = false;
};

class TBitmapCanvas;

class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;

    // Tells whether a GDI bitmap exists, which the size does not: it may read 5 by 0 while the
    // bitmap is empty.
    bool Empty() const override { return !handle_; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void Draw(TCanvas* canvas, const TRect& r) override;
    // Reads a .bmp file through the layer's paths; false, with the bitmap unchanged, when it cannot.
    bool LoadFromFile(const AnsiString& fileName) override;
    // A 24-bit BMP file, written whole into place; false when it cannot be written (the old file stays).
    bool SaveToFile(const AnsiString& fileName);
    void Assign(TPersistent* source) override;
    void SetSize(int width, int height);
    // On a new bitmap SetWidth(5) only records 5 by 0; SetHeight(3) then makes the 5 by 3 bitmap.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // The handle stays owned by the bitmap, and SetSize, SetHandle or Assign may delete it.
    HBITMAP GetHandle() const { return handle_; }
    void SetHandle(HBITMAP bitmap);  // takes ownership
    HBITMAP ReleaseHandle();
    TCanvas* GetCanvas() const;
    TColor GetTransparentColor() const;
    // Setting clDefault goes back to taking the colour from the bottom-left pixel.
    void SetTransparentColor(TColor color) { transparentColor_ = color; }
    // The DC lasts until the next size or handle change, so fetch it again each time instead of
    // keeping it.
    HDC CanvasDc();  // the memory DC the bitmap is selected into (made on demand)

    Property<TGraphic, bool, &TGraphic::GetTransparent, &TGraphic::SetTransparent> Transparent{this};
    Property<TBitmap, TColor, &TBitmap::GetTransparentColor, &TBitmap::SetTransparentColor> TransparentColor{this};
    ReadProperty<TBitmap, TCanvas*, &TBitmap::GetCanvas> Canvas{this};
    ReadProperty<TBitmap, HBITMAP, &TBitmap::GetHandle> Handle{this};

  private:
    void FreeDc();
    HBITMAP handle_ = nullptr;
    int width_ = 0, height_ = 0;
    HDC dc_ = nullptr;
    // Has a meaning only while dc_ is set; it must be selected back before the DC is deleted.
    HGDIOBJ oldBitmap_ = nullptr;
    TBitmapCanvas* canvas_ = nullptr;
    TColor transparentColor_ = clDefault;
};

class TIcon : public TGraphic {
  public:
    bool Empty() const override { return bitmap_.Empty(); }
    int GetWidth() const override { return bitmap_.GetWidth(); }
    int GetHeight() const override { return bitmap_.GetHeight(); }
    void Draw(TCanvas* canvas, const TRect& r) override { bitmap_.Draw(canvas, r); }
    bool LoadFromFile(const AnsiString& fileName) override { return bitmap_.LoadFromFile(fileName); }
    HICON GetHandle() const { return reinterpret_cast<HICON>(bitmap_.GetHandle()); }

  private:
    TBitmap bitmap_;
};

class TPicture : public TPersistent {
  public:
    TPicture();
    ~TPicture() override;
    TBitmap* GetBitmap() const { return bitmap_; }
    // Null for an empty bitmap, so a caller must test the result before drawing.
    TGraphic* GetGraphic() const { return bitmap_->Empty() ? nullptr : bitmap_; }
    bool LoadFromFile(const AnsiString& fileName);
    void Assign(TPersistent* source) override;
    int GetWidth() const { return bitmap_->GetWidth(); }
    int GetHeight() const { return bitmap_->GetHeight(); }

    ReadProperty<TPicture, TBitmap*, &TPicture::GetBitmap> Bitmap{this};
    ReadProperty<TPicture, TGraphic*, &TPicture::GetGraphic> Graphic{this};
    ReadProperty<TPicture, int, &TPicture::GetWidth> Width{this};
    ReadProperty<TPicture, int, &TPicture::GetHeight> Height{this};
    TNotifyEvent OnChange;

  private:
    // Made in the constructor and never exchanged; loading and Assign change its content, so a
    // pointer from GetBitmap holds as long as the picture lives.
    TBitmap* bitmap_;
};
