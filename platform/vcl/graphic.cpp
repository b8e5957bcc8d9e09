// Pictures.
#include "vcl/graphic.h"

#include <string>
#include <vector>

#include "vcl/vcl_paths.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Keeps a picture as a GDI bitmap and draws, resizes, loads, saves and copies it. The bitmap sits
// selected in a memory DC made on demand, which its canvas and the drawing code share. FreeDc
// takes it out again and must run before the handle is replaced, given away or deleted. SetSize
// and SetHandle both raise OnChange, which a picture passes on as its own.
class TBitmapCanvas : public TCanvas {
  public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}

  protected:
    void CreateHandle() override { SetHandle(bitmap_->CanvasDc()); }

  private:
    TBitmap* bitmap_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // GDI does not delete a bitmap that is selected into a DC, so the DC goes first. It also still
    // needs the canvas, which is deleted next.
    FreeDc();
    delete canvas_;
    canvas_ = nullptr;
    if (handle_) DeleteObject(handle_);
}

void TBitmap::FreeDc() {
    // The canvas lets go of the DC first, so it does not draw on a deleted one.
    if (canvas_) canvas_->SetHandle(nullptr);
    if (dc_) {
        // Puts back the bitmap the DC was created with, which frees ours for deletion or for
        // another DC.
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
        dc_ = nullptr;
    }
}

HDC TBitmap::CanvasDc() {
    if (!dc_) {
        // An empty bitmap gets a real one here, with each missing side set to 1: a recorded size
        // of 5 by 0 becomes 5 by 1. SetSize raises OnChange, so merely asking for the DC can do so
        // too.
        if (!handle_) SetSize(width_ > 0 ? width_ : 1, height_ > 0 ? height_ : 1);
        dc_ = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(dc_, handle_);
    }
    return dc_;
}

TCanvas* TBitmap::GetCanvas() const {
    // The canvas is made on first request and belongs to the bitmap, hence the cast in a const
    // getter.
    auto* self = const_cast<TBitmap*>(this);
    if (!canvas_) self->canvas_ = new TBitmapCanvas(self);
    return canvas_;
}

void TBitmap::SetHandle(HBITMAP bitmap) {
    FreeDc();
    // Passing the handle already held keeps it and only measures it again.
    if (handle_ && handle_ != bitmap) DeleteObject(handle_);
    handle_ = bitmap;
    width_ = height_ = 0;
    if (handle_) {
        BITMAP bm{};
        if (GetObjectA(handle_, sizeof bm, &bm)) {
            width_ = bm.bmWidth;
            height_ = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        }
    }
    Changed();
}

// The caller becomes the owner and must delete the handle. The bitmap is left empty at 0 by 0, and
// no OnChange is raised.
HBITMAP TBitmap::ReleaseHandle() {
    FreeDc();
    HBITMAP h = handle_;
    handle_ = nullptr;
    width_ = height_ = 0;
    return h;
}

void TBitmap::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // The handle is part of the test, because a size can be recorded while no bitmap exists yet.
    if (handle_ && width == width_ && height == height_) return;
    FreeDc();
    HBITMAP old = handle_;
    handle_ = nullptr;
    if (width > 0 && height > 0) {
        // A 24-bit DIB section, white, as a new VCL bitmap.
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        handle_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ prev = SelectObject(dc, handle_);
        // The old picture is copied from its top left corner over a white ground, so growing adds
        // white and shrinking cuts the right and bottom edges.
        if (old) {
            HDC src = CreateCompatibleDC(nullptr);
            HGDIOBJ prevSrc = SelectObject(src, old);
            RECT all{0, 0, width, height};
            ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCCOPY);
            SelectObject(src, prevSrc);
            DeleteDC(src);
        } else {
            RECT all{0, 0, width, height};
            ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        SelectObject(dc, prev);
        DeleteDC(dc);
    }
    // Only now is the old bitmap both copied and out of its DC.
    if (old) DeleteObject(old);
    // The size is recorded even when one side is 0 and no bitmap was made, so that width and
    // height can be set one after the other.
    width_ = width;
    height_ = height;
    Changed();
}

TColor TBitmap::GetTransparentColor() const {
    if (transparentColor_ != clDefault) return transparentColor_;
    if (!handle_ || height_ == 0) return clDefault;
    // The VCL's default: the bottom-left pixel.
    auto* self = const_cast<TBitmap*>(this);
    // GetPixel counts rows from the top, so the bottom row is height_ - 1. The mask keeps the
    // three colour bytes.
    return static_cast<TColor>(::GetPixel(self->CanvasDc(), 0, height_ - 1) & 0xFFFFFF);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (!handle_ || !canvas) return;
    HDC dst = canvas->GetHandle();
    HDC src = CanvasDc();
    if (transparent_) {
        // TransparentBlt also scales, so this branch serves rectangles of any size.
        TransparentBlt(dst, r.left, r.top, r.Width(), r.Height(), src, 0, 0, width_, height_,
                       ColorToRGB(GetTransparentColor()));
    } else if (r.Width() == width_ && r.Height() == height_) {
        BitBlt(dst, r.left, r.top, width_, height_, src, 0, 0, SRCCOPY);
    } else {
        StretchBlt(dst, r.left, r.top, r.Width(), r.Height(), src, 0, 0, width_, height_, SRCCOPY);
    }
}

bool TBitmap::LoadFromFile(const AnsiString& fileName) {
    std::string native = VclNativePath(fileName.c_str());
    // As a DIB section the bitmap keeps the file's own colour format and is not converted to that
    // of the display.
    HANDLE h = LoadImageA(nullptr, native.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!h) return false;
    SetHandle(static_cast<HBITMAP>(h));
    return true;
}

bool TBitmap::SaveToFile(const AnsiString& fileName) {
    if (!handle_ || width_ <= 0 || height_ <= 0) return false;
    // GDI may still hold drawing calls in a batch; they must reach the bitmap before its bits are
    // read.
    GdiFlush();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = height_;  // bottom-up rows, as a BMP file keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows in a BMP are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels
    // and a stride of 16.
    uint32_t stride = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height_);
    HDC dc = CanvasDc();
    HBITMAP scratch = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ selected = SelectObject(dc, scratch);  // the bitmap is read while no DC draws on it
    int lines = GetDIBits(dc, handle_, 0, static_cast<UINT>(height_), bits.data(), &info, DIB_RGB_COLORS);
    SelectObject(dc, selected);
    DeleteObject(scratch);
    if (lines != height_) return false;
#pragma pack(push, 1)
    // Without the packing, size would move to offset 4 and the structure would grow from 14 to 16
    // bytes.
    struct FileHeader {
        uint16_t type;
        uint32_t size;
        uint16_t reserved1;
        uint16_t reserved2;
        uint32_t offBits;
    };
#pragma pack(pop)
    static_assert(sizeof(FileHeader) == 14);
    static_assert(sizeof(BITMAPINFOHEADER) == 40);
    BITMAPINFOHEADER header = info.bmiHeader;
    header.biSizeImage = static_cast<DWORD>(bits.size());
    // The pixels start after both headers, at byte 54. A 5 by 2 bitmap has 2 rows of 16 bytes, so
    // its file is 86 bytes long.
    FileHeader file{0x4D42, static_cast<uint32_t>(14 + 40 + bits.size()), 0, 0, 14 + 40};
    std::string content(reinterpret_cast<const char*>(&file), sizeof file);
    content.append(reinterpret_cast<const char*>(&header), sizeof header);
    content.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    // The data goes to a file beside the target, which is replaced only once everything is written
    // and closed.
    AnsiString temp = fileName + ".tmp~";
    HANDLE out = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
              written == content.size();
    // CloseHandle stands first so that it runs even after a failed write; the other order would
    // leave the file open and the delete below would fail.
    ok = CloseHandle(out) && ok;
    if (ok) ok = MoveFileExA(temp.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

void TBitmap::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TBitmap*>(source);
    if (!other || other == this) return;
    if (other->Empty()) {
        SetHandle(nullptr);
        return;
    }
    // Emptied first, so that SetSize makes a fresh 24-bit bitmap; otherwise it would return early
    // at an equal size or copy the old pixels for nothing.
    SetHandle(nullptr);
    SetSize(other->width_, other->height_);
    BitBlt(CanvasDc(), 0, 0, width_, height_, other->CanvasDc(), 0, 0, SRCCOPY);
    transparent_ = other->transparent_;
    transparentColor_ = other->transparentColor_;
    // The notices from SetHandle and SetSize went out before the pixels and the transparency were
    // in place; this one reports the finished copy.
    Changed();
}

TPicture::TPicture() : bitmap_(new TBitmap) {
    bitmap_->OnChange = [this](TObject*) {
        if (OnChange) OnChange(this);
    };
}

TPicture::~TPicture() {
    delete bitmap_;
}

bool TPicture::LoadFromFile(const AnsiString& fileName) {
    return bitmap_->LoadFromFile(fileName);
}

// Takes the content of a picture or a bitmap, and null empties the picture. A source of another
// type is ignored.
void TPicture::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPicture*>(source))
        bitmap_->Assign(p->bitmap_);
    else if (auto* b = dynamic_cast<TBitmap*>(source))
        bitmap_->Assign(b);
    else if (!source)
        bitmap_->SetHandle(nullptr);
}
