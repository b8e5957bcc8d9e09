// GDI objects and their handles: surfaces, pens, brushes, fonts, bitmaps and DIB sections, regions, stock
// objects, system colours, and bitmaps loaded from .bmp files.
#include <QBitmap>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegion>
#include <QString>

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/bitmap_header.h"
#include "win32/gdi_internal.h"
#include "win32/layer.h"

namespace {

// Creates GDI objects and device contexts, hands out opaque handles for them, and turns those
// handles back into objects for the drawing code. A creating call builds a GdiObject, passes it to
// VxAddGdiObject and returns the handle; later calls look it up first in a per-thread cache and
// then in a table under one lock. Deleting marks the object as removed, takes it out of the table
// and drops the calling thread's cache entry; shared pointers held elsewhere keep the memory alive
// until they go. The lock is not recursive, so stock objects must be made and handles looked up
// before it is taken. Pixels live in surfaces, which bitmaps and DCs share.
std::mutex gTableMutex;
// Read and changed under gTableMutex. The table's reference is what keeps an object alive between
// calls; the thread caches only add to it.
std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> gObjects;
std::unordered_map<uintptr_t, std::shared_ptr<VxDc>> gDcs;
// Object and DC handles share one counter and are never reused.
std::atomic<uintptr_t> gNextHandle{0x200000};

// The handle's numeric value is the table key. It is never followed as a pointer.
uintptr_t Key(const void* h) {
    return reinterpret_cast<uintptr_t>(h);
}

// The handles a thread looked up last, so that a paint's many lookups of the same DC and objects take neither the
// tables' lock nor their hash. An entry keeps its object alive, so its removed mark can be read; a deleted handle is
// found marked and goes back to the table, which no longer has it. Handles are never reused, so a key that matches
// is the same object.
template <typename T>
class RecentHandles {
  public:
    // Key 0 marks an empty entry whose object is null. Find and FindHere would follow that null
    // for key 0, so their callers turn null handles away first.
    struct Entry {
        uintptr_t key = 0;
        std::shared_ptr<T> object;
    };
    // Handles step by 4, so dropping two bits gives neighbouring handles neighbouring slots:
    // 0x200000 falls in slot 0, 0x200004 in slot 1, and 0x200400 in slot 0 again. A slot holds one
    // handle, and a newer one evicts the older.
    Entry& At(uintptr_t key) { return entries_[(key >> 2) % kSize]; }
    // A removed object counts as a miss. The acquire load pairs with the release store made on
    // deletion, so a thread sees the mark even when another thread deleted the handle.
    std::shared_ptr<T> Find(uintptr_t key) {
        Entry& e = At(key);
        if (e.key == key && !e.object->removed.load(std::memory_order_acquire)) return e.object;
        return nullptr;
    }
    // Same test as Find but without touching the reference count. The pointer lasts only while the
    // entry stays, so a later lookup that lands in the same slot may free the object.
    T* FindHere(uintptr_t key) {
        Entry& e = At(key);
        if (e.key == key && !e.object->removed.load(std::memory_order_acquire)) return e.object.get();
        return nullptr;
    }
    void Keep(uintptr_t key, std::shared_ptr<T> object) {
        Entry& e = At(key);
        e.key = key;
        std::swap(e.object, object);  // the evicted one is let go after the entry is whole
    }
    // Lets go of the entry, if it is the key's, so a deleted object is freed now rather than at its eviction.
    void Drop(uintptr_t key) {
        // The slot may belong to another handle that shares it, and that one has to stay.
        Entry& e = At(key);
        if (e.key != key) return;
        // The key is cleared before the object is released, so a destructor that came back to this
        // cache would find an empty entry and not a half-dropped one.
        e.key = 0;
        std::shared_ptr<T> gone = std::move(e.object);
    }

  private:
    static constexpr size_t kSize = 256;
    Entry entries_[kSize];
};

// One cache per thread, so entries need no lock. The cost is that an object deleted by one thread
// can stay in memory until another thread's entry is evicted or looked up again.
thread_local RecentHandles<GdiObject> tRecentObjects;
thread_local RecentHandles<VxDc> tRecentDcs;

// Cache first, then the table. The lock covers only the table read, and the object found is copied
// out before Keep runs, so an evicted object is destroyed outside the lock. If another thread
// deletes the object in between, the cached entry still carries the removed mark and the next
// lookup rejects it.
template <typename T>
std::shared_ptr<T> FindInTable(const std::unordered_map<uintptr_t, std::shared_ptr<T>>& table, RecentHandles<T>& recent,
                               uintptr_t key) {
    if (auto kept = recent.Find(key)) return kept;
    std::shared_ptr<T> found;
    {
        std::lock_guard lock(gTableMutex);
        auto it = table.find(key);
        if (it != table.end()) found = it->second;
    }
    // A miss also clears a stale entry for this key, which frees an object that another thread
    // deleted.
    if (found)
        recent.Keep(key, found);
    else
        recent.Drop(key);
    return found;
}

// The cache entry holds what it returns.
template <typename T>
T* FindHere(const std::unordered_map<uintptr_t, std::shared_ptr<T>>& table, RecentHandles<T>& recent, uintptr_t key) {
    // On a cache miss the temporary shared pointer below dies on return, but Keep has already
    // stored a second reference in the slot. An unknown handle gives null.
    if (T* kept = recent.FindHere(key)) return kept;
    return FindInTable(table, recent, key).get();
}

// Indexed by the Win32 stock numbers up to DC_PEN, which is 19. Slots that MakeStock does not fill
// stay null.
HGDIOBJ gStock[20] = {};
std::once_flag gStockOnce;

// Splits the Win32 style word into its parts. For example 0x10201 gives pen style 1 (PS_DASH), the
// geometric flag, and end cap 0x200 (PS_ENDCAP_FLAT).
std::shared_ptr<GdiObject> MakePen(int style, int width, COLORREF color) {
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Pen;
    o->penStyle = style & PS_STYLE_MASK;
    o->penGeometric = (style & PS_GEOMETRIC) != 0;
    o->penEndCap = style & 0xF00;
    // A width of 0 or less becomes 1, so drawing code can count on a positive width.
    o->penWidth = std::max(width, 1);
    // Keeps the three colour bytes and clears the top one, so colours compare equal whatever flag
    // byte the caller left there.
    o->color = color & 0xFFFFFF;
    return o;
}

// The hatch is stored for every style but has meaning only for BS_HATCHED.
std::shared_ptr<GdiObject> MakeBrush(int style, COLORREF color, int hatch) {
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Brush;
    o->brushStyle = style;
    o->color = color & 0xFFFFFF;
    o->hatch = hatch;
    return o;
}

// Runs once, inside Stock's call_once. It must not call Stock itself, which would wait on the call
// already running, and it takes the table lock through VxAddGdiObject, so no caller may hold that
// lock.
void MakeStock() {
    auto stock = [](int index, std::shared_ptr<GdiObject> o) {
        // The flag is set before the handle exists, so DeleteObject can never meet a stock object
        // without it.
        o->stock = true;
        gStock[index] = VxAddGdiObject(std::move(o));
    };
    stock(WHITE_BRUSH, MakeBrush(BS_SOLID, 0xFFFFFF, 0));
    stock(LTGRAY_BRUSH, MakeBrush(BS_SOLID, 0xC0C0C0, 0));
    stock(GRAY_BRUSH, MakeBrush(BS_SOLID, 0x808080, 0));
    stock(DKGRAY_BRUSH, MakeBrush(BS_SOLID, 0x404040, 0));
    stock(BLACK_BRUSH, MakeBrush(BS_SOLID, 0, 0));
    stock(NULL_BRUSH, MakeBrush(BS_NULL, 0, 0));
    stock(WHITE_PEN, MakePen(PS_SOLID, 1, 0xFFFFFF));
    stock(BLACK_PEN, MakePen(PS_SOLID, 1, 0));
    stock(NULL_PEN, MakePen(PS_NULL, 1, 0));
    // Each of these fonts starts as the default one. The three fixed-pitch ones then get another
    // face and pitch, but keep the default's height and weight.
    for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        auto f = std::make_shared<GdiObject>();
        f->kind = GdiKind::Font;
        f->logFont = VxDefaultLogFont();
        if (index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT) {
            f->logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            strcpy(f->logFont.lfFaceName, "Courier New");
        }
        stock(index, f);
    }
    auto bmp = std::make_shared<GdiObject>();
    bmp->kind = GdiKind::Bitmap;
    bmp->surface = VxMakeSurface(1, 1, 4, false);
    stock(DEFAULT_PALETTE, bmp);  // the 1x1 bitmap a new memory DC holds
    // Only the initial colour is stored here. VxBrushColor answers with the DC's own dcBrushColor
    // when it is given a DC.
    stock(DC_BRUSH, MakeBrush(BS_SOLID, 0xFFFFFF, 0));
    stock(DC_PEN, MakePen(PS_SOLID, 1, 0));
}

// The first call builds the whole set, and threads arriving meanwhile wait for it to finish. The
// index is not checked here, so it must lie within gStock.
HGDIOBJ Stock(int index) {
    std::call_once(gStockOnce, MakeStock);
    return gStock[index];
}

// The surface is shared, not copied: a DC holding the same pointer keeps the pixels alive after
// the bitmap object is gone.
std::shared_ptr<GdiObject> MakeBitmapObject(std::shared_ptr<VxSurface> surface, bool dib, int bits) {
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Bitmap;
    o->surface = std::move(surface);
    o->dib = dib;
    o->dibBits = bits;
    return o;
}

}  // namespace

// ---- surfaces ----

void VxSurfaceBytes::operator()(uint8_t* bytes) const {
    // munmap needs the length and delete[] does not fit mapped pages, so the deleter carries both
    // the size and the way the bytes were obtained.
    if (mapped)
        munmap(bytes, size);
    else
        delete[] bytes;
}

// The order matters: the painter draws on the image, and the image is a view of the bytes. Both go
// here, and storage, being a member, is freed after this body.
VxSurface::~VxSurface() {
    VxEndSurfacePainter(*this);
    delete image;
}

// Gives null when the memory cannot be had, so callers must test the result. A side of 0 or less
// becomes 1, and any bpp other than 3 becomes 4.
std::shared_ptr<VxSurface> VxMakeSurface(int width, int height, int bpp, bool bottomUp) {
    auto s = std::make_shared<VxSurface>();
    s->width = std::max(width, 1);
    s->height = std::max(height, 1);
    s->bpp = bpp == 3 ? 3 : 4;
    // Rounds a row up to whole 32-bit words. A width of 5 at 3 bytes is 120 bits, (120 + 31) / 32
    // is 4 words, so the stride is 16 bytes for 15 bytes of pixels.
    s->stride = ((s->width * s->bpp * 8 + 31) / 32) * 4;
    s->bottomUp = bottomUp;
    // Widened before multiplying, since a large surface could pass the range of int.
    size_t bytes = static_cast<size_t>(s->stride) * s->height;
    constexpr size_t kMappedFrom = 128 * 1024;
    // A surface of 256 by 128 at 4 bytes is exactly 131072 bytes and is already mapped; smaller
    // ones come from the heap and must be cleared by hand.
    if (bytes >= kMappedFrom) {
        // Fresh pages read as zeros.
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return nullptr;
        s->storage = std::unique_ptr<uint8_t[], VxSurfaceBytes>(static_cast<uint8_t*>(pages), {bytes, true});
    } else {
        s->storage = std::unique_ptr<uint8_t[], VxSurfaceBytes>(new (std::nothrow) uint8_t[bytes], {bytes, false});
        if (!s->storage) return nullptr;
        memset(s->storage.get(), 0, bytes);
    }
    s->bits = s->storage.get();
    if (s->bpp == 4) {
        // Win32 leaves the fourth byte 0; Qt shows RGB32 as opaque whatever it holds.
        s->image = new QImage(s->bits, s->width, s->height, s->stride, QImage::Format_RGB32);
    } else {
        // The image neither owns nor copies the bytes. It takes memory order, so on a bottom-up
        // surface its row 0 is the picture's last row.
        s->image = new QImage(s->bits, s->width, s->height, s->stride, QImage::Format_BGR888);
    }
    return s;
}

// May be called at any time, also when no painter is open. Clearing painterDc with it keeps the
// surface from naming a DC that no longer paints on it.
void VxEndSurfacePainter(VxSurface& s) {
    if (!s.painter) return;
    s.painter->end();
    delete s.painter;
    s.painter = nullptr;
    s.painterDc = nullptr;
}

GdiObject::~GdiObject() = default;
VxDc::~VxDc() = default;

// ---- handle tables ----

HGDIOBJ VxAddGdiObject(std::shared_ptr<GdiObject> object) {
    // Handles start at 0x200000, well above the small numbers that VxBrushColor reads as system
    // colours, so the two cannot be confused.
    auto h = reinterpret_cast<HGDIOBJ>(gNextHandle.fetch_add(4));
    // The creating thread usually uses the handle next, so it is cached at once. Doing this before
    // the lock also keeps the release of an evicted object out of it.
    tRecentObjects.Keep(Key(h), object);
    std::lock_guard lock(gTableMutex);
    gObjects[Key(h)] = std::move(object);
    return h;
}

std::shared_ptr<GdiObject> VxFindGdiObject(HGDIOBJ handle) {
    if (!handle) return nullptr;
    return FindInTable(gObjects, tRecentObjects, Key(handle));
}

GdiObject* VxGdiObjectHere(HGDIOBJ handle) {
    if (!handle) return nullptr;
    return FindHere(gObjects, tRecentObjects, Key(handle));
}

// A handle of another kind gives null, the same as an unknown one, so callers need only one test
// before they use the fields of that kind.
std::shared_ptr<GdiObject> VxFindGdiObject(HGDIOBJ handle, GdiKind kind) {
    auto o = VxFindGdiObject(handle);
    return o && o->kind == kind ? o : nullptr;
}

HDC VxAddDc(std::shared_ptr<VxDc> dc) {
    auto h = reinterpret_cast<HDC>(gNextHandle.fetch_add(4));
    dc->handle = h;
    // Stock may build the stock set and so take the table lock. These calls therefore come before
    // the lock below; moved after it, the first DC made would deadlock.
    dc->state.pen = Stock(BLACK_PEN);
    dc->state.brush = Stock(WHITE_BRUSH);
    dc->state.font = Stock(SYSTEM_FONT);
    // A memory DC given no surface gets the stock 1x1 bitmap, whose single pixel is shared by
    // every DC still holding it. Selecting a real bitmap is what gives the DC its own pixels.
    if (dc->kind == DcKind::Memory && !dc->surface) {
        dc->state.bitmap = Stock(DEFAULT_PALETTE);
        dc->surface = VxFindGdiObject(dc->state.bitmap)->surface;
    }
    tRecentDcs.Keep(Key(h), dc);
    std::lock_guard lock(gTableMutex);
    gDcs[Key(h)] = std::move(dc);
    return h;
}

std::shared_ptr<VxDc> VxFindDc(HDC dc) {
    if (!dc) return nullptr;
    return FindInTable(gDcs, tRecentDcs, Key(dc));
}

VxDc* VxDcHere(HDC dc) {
    if (!dc) return nullptr;
    return FindHere(gDcs, tRecentDcs, Key(dc));
}

// An unknown or already removed handle is ignored. Otherwise the DC leaves the table first, and
// the ties it left on its surface and bitmap are undone afterwards.
void VxRemoveDc(HDC dc) {
    std::shared_ptr<VxDc> d;
    {
        std::lock_guard lock(gTableMutex);
        auto it = gDcs.find(Key(dc));
        if (it == gDcs.end()) return;
        // This reference keeps the DC alive for the cleanup below, after the table and the
        // thread's cache have let it go.
        d = it->second;
        d->removed.store(true, std::memory_order_release);
        gDcs.erase(it);
    }
    tRecentDcs.Drop(Key(dc));
    // The surface may be shared with other DCs, so the painter is ended only if this DC opened it.
    if (d->surface && d->surface->painterDc == dc) VxEndSurfacePainter(*d->surface);
    // This lookup takes the table lock, so it must stay outside the block above. Once selectedInto
    // is cleared, DeleteObject accepts the bitmap; the comparison spares one that has since gone
    // into another DC.
    if (auto b = VxFindGdiObject(d->state.bitmap, GdiKind::Bitmap); b && b->selectedInto == dc)
        b->selectedInto = nullptr;
}

// ---- colours ----

COLORREF VxSysColor(int index) {
    // Values are COLORREFs, with blue in the high byte and red in the low one: COLOR_HIGHLIGHT,
    // 0xC56A31, is red 0x31, green 0x6A, blue 0xC5. An unknown index gives black.
    switch (index) {
        case COLOR_SCROLLBAR:
            return 0xC8D0D4;
        case COLOR_BACKGROUND:
            return 0x984E00;
        case COLOR_ACTIVECAPTION:
            return 0xE35400;
        case COLOR_INACTIVECAPTION:
            return 0xDF967A;
        case COLOR_MENU:
            return 0xFFFFFF;
        case COLOR_WINDOW:
            return 0xFFFFFF;
        case COLOR_WINDOWFRAME:
            return 0x000000;
        case COLOR_MENUTEXT:
            return 0x000000;
        case COLOR_WINDOWTEXT:
            return 0x000000;
        case COLOR_CAPTIONTEXT:
            return 0xFFFFFF;
        case COLOR_ACTIVEBORDER:
            return 0xC8D0D4;
        case COLOR_INACTIVEBORDER:
            return 0xC8D0D4;
        case COLOR_APPWORKSPACE:
            return 0x808080;
        case COLOR_HIGHLIGHT:
            return 0xC56A31;
        case COLOR_HIGHLIGHTTEXT:
            return 0xFFFFFF;
        case COLOR_BTNFACE:
            return 0xD8E9EC;
        case COLOR_BTNSHADOW:
            return 0x99A8AC;
        case COLOR_GRAYTEXT:
            return 0x99A8AC;
        case COLOR_BTNTEXT:
            return 0x000000;
        case COLOR_INACTIVECAPTIONTEXT:
            return 0xF8E4D8;
        case COLOR_BTNHIGHLIGHT:
            return 0xFFFFFF;
        case COLOR_3DDKSHADOW:
            return 0x646F71;
        case COLOR_3DLIGHT:
            return 0xE2EFF1;
        case COLOR_INFOTEXT:
            return 0x000000;
        case COLOR_INFOBK:
            return 0xE1FFFF;
        case COLOR_HOTLIGHT:
            return 0x800000;
        case COLOR_GRADIENTACTIVECAPTION:
            return 0xFF953D;
        case COLOR_GRADIENTINACTIVECAPTION:
            return 0xF7E8D7;
        case COLOR_MENUHILIGHT:
            return 0xC56A31;
        case COLOR_MENUBAR:
            return 0xD8E9EC;
        default:
            return 0;
    }
}

DWORD GetSysColor(int index) {
    return VxSysColor(index);
}

// One brush per index, made on first use and returned from then on. It is marked stock, so a
// program that deletes it gets TRUE while the handle stays valid for the others that hold it.
HBRUSH GetSysColorBrush(int index) {
    static std::mutex m;
    static std::unordered_map<int, HBRUSH> brushes;
    // Held while VxAddGdiObject takes the table lock, so the order is this lock first and then the
    // table's.
    std::lock_guard lock(m);
    auto& b = brushes[index];
    if (!b) {
        auto o = MakeBrush(BS_SOLID, VxSysColor(index), 0);
        o->stock = true;
        o->sysColorIndex = index;
        b = reinterpret_cast<HBRUSH>(VxAddGdiObject(o));
    }
    return b;
}

COLORREF VxBrushColor(HBRUSH brush, const VxDc* dc) {
    auto v = reinterpret_cast<uintptr_t>(brush);
    // Values 1 to 31 are a system colour index plus one, not handles: 6 means index 5,
    // COLOR_WINDOW, and so white. This comes before the lookup because no object has such a
    // handle.
    if (v > 0 && v <= 31) return VxSysColor(static_cast<int>(v) - 1);
    auto o = VxFindGdiObject(brush, GdiKind::Brush);
    if (!o || o->brushStyle == BS_NULL) return CLR_INVALID;
    // The stock DC brush has no fixed colour, so the DC's setting wins. Without a DC the colour
    // stored in the object, white, is returned.
    if (dc && brush == Stock(DC_BRUSH)) return dc->state.dcBrushColor;
    return o->color;
}

// ---- objects ----

HGDIOBJ GetStockObject(int index) {
    // Index 9 lies within the range but has no stock object. The range test also guards Stock,
    // which indexes its array unchecked.
    if (index < 0 || index > DC_PEN || index == 9) return nullptr;
    return Stock(index);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    return reinterpret_cast<HPEN>(VxAddGdiObject(MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    // Only the x part of the width counts; y is not read.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
    if (!brush) return nullptr;
    auto o = MakePen(static_cast<int>(style), static_cast<int>(width), brush->lbColor);
    // A pen made from a hollow brush draws no line, whatever line style was asked for.
    if (brush->lbStyle == BS_NULL) o->penStyle = PS_NULL;
    return reinterpret_cast<HPEN>(VxAddGdiObject(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return reinterpret_cast<HBRUSH>(VxAddGdiObject(MakeBrush(BS_SOLID, color, 0)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    // Hollow and hatched brushes keep their style, and any other style becomes a solid brush of
    // lbColor.
    int style = brush->lbStyle == BS_NULL || brush->lbStyle == BS_HATCHED ? static_cast<int>(brush->lbStyle) : BS_SOLID;
    return reinterpret_cast<HBRUSH>(VxAddGdiObject(MakeBrush(style, brush->lbColor, static_cast<int>(brush->lbHatch))));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    return reinterpret_cast<HBRUSH>(VxAddGdiObject(MakeBrush(BS_HATCHED, color, hatch)));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Font;
    o->logFont = *font;
    // The caller's face name may fill all 32 bytes. Ending it here lets later code read it as a
    // string.
    o->logFont.lfFaceName[31] = 0;
    return reinterpret_cast<HFONT>(VxAddGdiObject(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most 31 characters. The structure starts zeroed, so the name is terminated even
    // when cut, and a null name leaves it empty.
    if (faceName) strncpy(lf.lfFaceName, faceName, sizeof lf.lfFaceName - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // One bad side resets both, so 100 by 0 gives a 1x1 bitmap and not a failure.
    if (width <= 0 || height <= 0) width = height = 1;
    // A bitmap is the display driver's memory: a test may have it refused as an allocation.
    auto s = VxFaultHit(VxFault::Allocation) ? nullptr : VxMakeSurface(width, height, 4, false);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(VxAddGdiObject(MakeBitmapObject(s, false, 32)));
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits) {
    HBITMAP b = CreateCompatibleBitmap(nullptr, width, height);
    if (!b || !bits) return b;
    auto s = VxFindGdiObject(b)->surface;
    // Device-dependent rows are top-down and padded to 2 bytes; monochrome bitmaps become black and white.
    const auto* src = static_cast<const uint8_t*>(bits);
    // Source rows are rounded up to 16 bits, unlike the surface's own 32-bit stride, so the two
    // are stepped separately. A monochrome row of 17 pixels takes (17 + 15) / 16 = 2 words, or 4
    // bytes.
    int rowBytes = ((s->width * static_cast<int>(bitCount) + 15) / 16) * 2;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            uint8_t* p = s->Pixel(x, y);
            const uint8_t* r = src + static_cast<ptrdiff_t>(y) * rowBytes;
            if (bitCount == 1) {
                // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 5 of byte 1.
                uint8_t v = (r[x / 8] >> (7 - x % 8)) & 1 ? 0xFF : 0;
                p[0] = p[1] = p[2] = v;
            } else if (bitCount == 32) {
                // Three bytes are copied, so the fourth byte of the surface's pixel stays 0.
                memcpy(p, r + x * 4, 3);
            } else if (bitCount == 24) {
                memcpy(p, r + x * 3, 3);
            }
        }
    return b;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    // Cleared first, so every failure below leaves the caller with null and not an old pointer.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    const auto& h = info->bmiHeader;
    // The lower bound on the height also keeps the negation below from overflowing, as it would
    // for the smallest int.
    if (h.biWidth <= 0 || h.biHeight == 0 || (h.biBitCount != 24 && h.biBitCount != 32) ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biWidth > 65535 || h.biHeight > 65535 ||
        h.biHeight < -65535) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The sign of the height gives the row order: 480 makes 480 rows stored bottom-up, and -480
    // makes 480 rows stored top-down.
    auto s = VxMakeSurface(h.biWidth, h.biHeight > 0 ? h.biHeight : -h.biHeight, h.biBitCount / 8, h.biHeight > 0);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The program gets the surface's own memory, not a copy. It stays valid only as long as
    // something holds the surface.
    if (bits) *bits = s->bits;
    return reinterpret_cast<HBITMAP>(VxAddGdiObject(MakeBitmapObject(s, true, h.biBitCount)));
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size) {
    auto o = VxFindGdiObject(bitmap, GdiKind::Bitmap);
    if (!o || !size) return FALSE;
    // No size in physical units is kept, so a known bitmap reports 0 by 0.
    size->cx = size->cy = 0;
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto o = VxFindGdiObject(object);
    if (!o) return FALSE;
    // Reports success but keeps the object, since stock handles are shared by the whole program.
    if (o->stock) return TRUE;
    // A bitmap selected into a DC stays until the DC lets it go, as Win32 refuses to delete it.
    if (o->kind == GdiKind::Bitmap && o->selectedInto && VxFindDc(o->selectedInto)) return FALSE;
    {
        std::lock_guard lock(gTableMutex);
        // Marked and erased under one lock. A thread that finds the mark in its cache goes on to
        // the table, and has to wait there until the entry is gone.
        o->removed.store(true, std::memory_order_release);
        gObjects.erase(Key(object));
    }
    tRecentObjects.Drop(Key(object));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    // DCs and objects draw from one handle counter, so a value is never both, and the order of the
    // two lookups does not change the answer.
    if (auto dc = VxFindDc(reinterpret_cast<HDC>(object))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    auto o = VxFindGdiObject(object);
    if (!o) return 0;
    switch (o->kind) {
        case GdiKind::Pen:
            return OBJ_PEN;
        case GdiKind::Brush:
            return OBJ_BRUSH;
        case GdiKind::Font:
            return OBJ_FONT;
        case GdiKind::Bitmap:
            return OBJ_BITMAP;
        case GdiKind::Region:
            return OBJ_REGION;
    }
    return 0;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    auto o = VxFindGdiObject(object);
    if (!o) return 0;
    // Follows the GetObject convention: without a buffer it returns the size needed, with one too
    // small it returns 0 and writes nothing, and otherwise it returns the bytes written.
    auto put = [&](const void* data, int n) {
        if (!out) return n;
        if (size < n) return 0;
        memcpy(out, data, n);
        return n;
    };
    switch (o->kind) {
        case GdiKind::Pen: {
            LOGPEN p{static_cast<UINT>(o->penStyle), POINT{o->penWidth, 0}, o->color};
            return put(&p, sizeof p);
        }
        case GdiKind::Brush: {
            LOGBRUSH b{static_cast<UINT>(o->brushStyle), o->color, static_cast<ULONG_PTR>(o->hatch)};
            return put(&b, sizeof b);
        }
        case GdiKind::Font:
            return put(&o->logFont, sizeof o->logFont);
        case GdiKind::Bitmap: {
            const auto& s = *o->surface;
            DIBSECTION ds{};
            ds.dsBm.bmWidth = s.width;
            ds.dsBm.bmHeight = s.height;
            ds.dsBm.bmWidthBytes = s.stride;
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = static_cast<WORD>(s.bpp * 8);
            ds.dsBm.bmBits = o->dib ? s.bits : nullptr;
            // The longer DIBSECTION is given only for a DIB section and a buffer that can hold it.
            // A smaller buffer, or a size query passing 0, gets the plain BITMAP part.
            if (o->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
                ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
                ds.dsBmih.biWidth = s.width;
                // Puts back the sign that CreateDIBSection turned into bottomUp, so the caller
                // reads the row order it asked for.
                ds.dsBmih.biHeight = s.bottomUp ? s.height : -s.height;
                ds.dsBmih.biPlanes = 1;
                ds.dsBmih.biBitCount = static_cast<WORD>(s.bpp * 8);
                ds.dsBmih.biSizeImage = static_cast<DWORD>(s.stride * s.height);
                return put(&ds, sizeof ds);
            }
            return put(&ds.dsBm, sizeof ds.dsBm);
        }
        case GdiKind::Region:
            return 0;
    }
    return 0;
}

// ---- regions ----

namespace {

// The region is copied into an object of its own, so later changes through the handle do not reach
// the caller's region.
HRGN AddRegion(const QRegion& r) {
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Region;
    o->region = std::make_shared<QRegion>(r);
    return reinterpret_cast<HRGN>(VxAddGdiObject(o));
}

int RegionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes edges in either order and leaves right and bottom outside, as Win32 does: 10 to 20 is a
// width of 10, covering 10 to 19, and 20 to 10 gives the same.
QRect ToQRect(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return AddRegion(QRegion(ToQRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return AddRegion(QRegion(ToQRect(left, top, right, bottom), QRegion::Ellipse));
}

// Draws the shape into a one-bit mask at (0, 0), makes a region of the mask and moves it to the
// rectangle's corner.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
    QRect r = ToQRect(left, top, right, bottom);
    // A rectangle without area still needs an image of at least one pixel for the painter to open
    // on.
    QImage mask(std::max(r.width(), 1), std::max(r.height(), 1), QImage::Format_Mono);
    mask.fill(0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    // w and h are the full width and height of the corner ellipse, while Qt takes radii, so w = 10
    // becomes 5.
    p.drawRoundedRect(QRect(0, 0, r.width(), r.height()), w / 2.0, h / 2.0);
    // The painter has to let go of the mask before it is read as a bitmap.
    p.end();
    QRegion region(QBitmap::fromImage(mask));
    return AddRegion(region.translated(r.topLeft()));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Too few points give a valid handle to an empty region and not null.
    if (!points || count < 3) return AddRegion(QRegion());
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    return AddRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    auto d = VxFindGdiObject(dst, GdiKind::Region);
    auto ra = VxFindGdiObject(a, GdiKind::Region);
    // A copy does not use b, which may then be null; letting ra stand in for it gets past the
    // check below.
    auto rb = mode == RGN_COPY ? ra : VxFindGdiObject(b, GdiKind::Region);
    if (!d || !ra || !rb) return ERROR;
    // Built apart from the destination and written only at the end, so dst may be one of the
    // sources, and an unknown mode leaves it unchanged.
    QRegion result;
    switch (mode) {
        case RGN_AND:
            result = *ra->region & *rb->region;
            break;
        case RGN_OR:
            result = *ra->region | *rb->region;
            break;
        case RGN_XOR:
            result = *ra->region ^ *rb->region;
            break;
        case RGN_DIFF:
            result = *ra->region - *rb->region;
            break;
        case RGN_COPY:
            result = *ra->region;
            break;
        default:
            return ERROR;
    }
    *d->region = result;
    return RegionType(result);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto o = VxFindGdiObject(region, GdiKind::Region);
    if (!o) return ERROR;
    o->region->translate(dx, dy);
    return RegionType(*o->region);
}

int GetRgnBox(HRGN region, LPRECT rect) {
    auto o = VxFindGdiObject(region, GdiKind::Region);
    if (!o || !rect) return ERROR;
    // QRect's right() is the last column inside, so the edge is worked out as left plus width:
    // columns 10 to 19 give 10 + 10 = 20, the outside edge Win32 expects.
    QRect b = o->region->boundingRect();
    *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    if (o->region->isEmpty()) *rect = RECT{0, 0, 0, 0};
    return RegionType(*o->region);
}

// Replaces the shape behind the existing handle, so whoever holds the handle sees the new
// rectangle.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto o = VxFindGdiObject(region, GdiKind::Region);
    if (!o) return FALSE;
    *o->region = QRegion(ToQRect(left, top, right, bottom));
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto o = VxFindGdiObject(region, GdiKind::Region);
    return o && o->region->contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* r) {
    auto o = VxFindGdiObject(region, GdiKind::Region);
    // Edges in reverse order are put right before the test. A null rectangle or an unknown region
    // gives FALSE.
    return o && r && o->region->intersects(ToQRect(r->left, r->top, r->right, r->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = VxFindGdiObject(a, GdiKind::Region);
    auto rb = VxFindGdiObject(b, GdiKind::Region);
    return ra && rb && *ra->region == *rb->region ? TRUE : FALSE;
}

// ---- bitmaps from files ----

namespace {

// Limits each side, and so the memory one picture can ask for: 8192 by 8192 at 4 bytes is
// 268435456 bytes.
constexpr int64_t kMaxPictureSide = 8192;

// Reads byte by byte, so the data needs no alignment. Each byte is widened before the shift, since
// the top one moved by 24 could run into the sign bit of an int.
uint32_t LittleU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t LittleU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

// Decides from the first bytes alone whether the stated picture can be inside the file, before
// anything is allocated for it.
bool VxBitmapHeaderFits(const uint8_t* head, size_t headLength, uint64_t fileSize) {
    constexpr size_t kFileHeader = 14;
    // 26 bytes is the shortest form, the file header plus the core header, and reaches just past
    // the bit count at offset 24.
    if (!head || headLength < kFileHeader + 12 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t pixelsAt = LittleU32(head + 10);
    const uint32_t infoSize = LittleU32(head + 14);
    int64_t width, height;
    uint32_t bits, compression = 0;
    if (infoSize == 12) {
        // The old core header: 16-bit sides.
        width = LittleU16(head + 18);
        height = int16_t(LittleU16(head + 20));
        bits = LittleU16(head + 24);
    } else {
        // The longer header is read up to offset 33, and 54 bytes must be present before that is
        // done.
        if (infoSize < 40 || headLength < kFileHeader + 40) return false;
        width = int32_t(LittleU32(head + 18));
        height = int32_t(LittleU32(head + 22));
        bits = LittleU16(head + 28);
        compression = LittleU32(head + 30);
    }
    // The sides are 64-bit here, so even the smallest 32-bit height can be negated.
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    // pixelsAt is checked against the file size here so that the subtraction at the end cannot
    // wrap below zero.
    if (bits == 0 || bits > 32 || pixelsAt > fileSize) return false;
    // Run-length pictures state no row size; their sides are all that can be held against the limit.
    constexpr uint32_t kRle8 = 1, kRle4 = 2;
    if (compression == kRle8 || compression == kRle4) return true;
    // A picture of 100 by 50 at 24 bits has rows of (2400 + 31) / 32 * 4 = 300 bytes and needs
    // 15000, so with its pixels at offset 54 the file must be at least 15054 bytes long.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    return stride * uint64_t(height) <= fileSize - pixelsAt;
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT flags) {
    // A resource number passed in place of a name is not a readable pointer, so it is turned away
    // before the name is used as a string.
    if (type != IMAGE_BITMAP || !name || IS_INTRESOURCE(name) || !(flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::string path = VxResolvePath(name);
    std::u16string wide = VxGbkToUtf16(path);
    {
        // A header that states more picture than the file holds would have the reader allocate it all.
        QFile file(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
        if (!file.open(QIODevice::ReadOnly)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        uint8_t head[54] = {};
        // A short file fills only part of the buffer. The count read goes to the check, which
        // refuses fields beyond it.
        const qint64 got = file.read(reinterpret_cast<char*>(head), qint64(sizeof head));
        if (got <= 0 || !VxBitmapHeaderFits(head, size_t(got), uint64_t(file.size()))) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    QImageReader reader(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())), "bmp");
    QImage img = reader.read();
    if (img.isNull()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    bool dib = (flags & LR_CREATEDIBSECTION) != 0;
    // Three bytes per pixel are kept only for a DIB section made from a 24-bit picture. Everything
    // else, palette pictures included, is widened to four.
    int bpp = dib && img.depth() == 24 ? 3 : 4;
    auto s = VxMakeSurface(img.width(), img.height(), bpp, dib);
    if (!s) return nullptr;
    // One source format serves every kind of picture, so the loop below needs no case for depth or
    // palette.
    QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < s->height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < s->width; ++x) {
            // Rows are counted from the top of the picture, and Pixel turns that into the
            // bottom-up place when the surface is a DIB section.
            uint8_t* p = s->Pixel(x, y);
            // The source value holds red, green and blue from high to low, and the surface stores
            // blue first: 0xFF112233 becomes the bytes 33, 22, 11. The alpha byte is not carried
            // over.
            p[0] = static_cast<uint8_t>(src[x]);
            p[1] = static_cast<uint8_t>(src[x] >> 8);
            p[2] = static_cast<uint8_t>(src[x] >> 16);
        }
    }
    return VxAddGdiObject(MakeBitmapObject(s, dib, bpp * 8));
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR) {
    // Both arguments are ignored and the call ends in null with this error set, so a caller has to
    // be ready to go on without the bitmap.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}
