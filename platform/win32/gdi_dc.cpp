// Device contexts: memory DCs, window and paint DCs on a window's backing image, the selected objects and
// attributes, saved states, coordinate origins and clipping.
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "win32/gdi_internal.h"
#include "win32/layer.h"
#include "win32/window_internal.h"

namespace {

// Swapped edges are put in order first: left 10 and right 4 become x 4 and width 6.
QRect ToQRect(RECT r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// QRect::right() is the last pixel inside, while a RECT's right edge is one past it. Adding the
// width gives 10 for a rectangle 10 wide at 0, where right() would give 9.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Logical to device coordinates (the space clip regions are kept in).
POINT ToDevice(const VxDc& dc, int x, int y) {
    // With windowOrg.x 100 and viewportOrg.x 10, logical 120 becomes device 30. The DC's own
    // origin is not added here; VxDcClip adds it when it moves a clip onto the surface.
    return POINT{x - dc.state.windowOrg.x + dc.state.viewportOrg.x, y - dc.state.windowOrg.y + dc.state.viewportOrg.y};
}

// Builds the DC for a window, or for the screen when hwnd is null. A handle that is no window
// gives nullptr, but a real window without a surface still gets a working DC on a 1 by 1
// placeholder, so callers can measure and select as usual.
HDC MakeWindowDc(HWND hwnd, DcKind kind) {
    auto dc = std::make_shared<VxDc>();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->surface = hwnd ? VxWindowSurface(hwnd) : nullptr;
    if (!dc->surface) {
        if (hwnd && !IsWindow(hwnd)) return nullptr;
        dc->surface = VxMakeSurface(1, 1, 4, false);  // a window without a widget paints nowhere
        // Whatever kind was asked for, a null window means the screen. This is what lets
        // VxPrepareScreenDc later swap the placeholder for a snapshot.
        if (!hwnd) dc->kind = DcKind::Screen;
    } else {
        // ReleaseDC uses the tracked pieces to decide what to show. A paint DC goes without them
        // because EndPaint shows its system clip instead.
        dc->trackDrawn = kind == DcKind::Client || kind == DcKind::Window;
        if (kind != DcKind::Window) {
            // The surface covers the whole window, so a client or paint DC is shifted to the
            // client corner and fenced in by systemClip. A DcKind::Window DC gets no such fence
            // and can reach the frame.
            RECT client = VxClientInWindow(hwnd);
            dc->origin = POINT{client.left, client.top};
            dc->systemClip = std::make_shared<QRegion>(ToQRect(client));
        }
    }
    return VxAddDc(dc);
}

}  // namespace

// ---- effective clip and painter ----

void VxInvalidateDcClip(VxDc& dc) {
    dc.clipValid = false;
    // A live painter still carries the old clip. Ending it makes the next VxDcPainter call build
    // one with the new clip; a painter that belongs to another DC is left alone.
    if (dc.surface && dc.surface->painterDc == dc.handle) VxEndSurfacePainter(*dc.surface);
}

// Returns the visible rectangles in surface coordinates: the surface bounds cut by the system clip
// and then by the selected clip. The result is cached until clipValid is cleared, so code that
// changes one of these inputs must clear it. The reference points into the DC, and the next
// rebuild overwrites its contents.
const std::vector<RECT>& VxDcClip(VxDc& dc) {
    if (dc.clipValid) return dc.clipRects;
    dc.clipRects.clear();
    QRegion region(QRect(0, 0, dc.surface ? dc.surface->width : 0, dc.surface ? dc.surface->height : 0));
    if (dc.systemClip) region &= *dc.systemClip;
    // The selected clip is kept in device coordinates, so it has to move by origin first.
    // Otherwise a client area's clip would be measured from the window's corner.
    if (dc.state.clip) region &= dc.state.clip->translated(dc.origin.x, dc.origin.y);
    for (const QRect& r : region) dc.clipRects.push_back(ToRect(r));
    dc.clipBounds = region.isEmpty() ? RECT{0, 0, 0, 0} : ToRect(region.boundingRect());
    dc.clipValid = true;
    return dc.clipRects;
}

// Records a changed area, given in surface coordinates, for ReleaseDC. It is cut to the bounding
// box of the clip, not to its single rectangles, so it may cover more than was really touched but
// not less.
void VxNoteDrawnArea(VxDc& dc, RECT area) {
    VxDcClip(dc);
    const RECT& b = dc.clipBounds;
    area.left = std::max(area.left, b.left);
    area.top = std::max(area.top, b.top);
    area.right = std::min(area.right, b.right);
    area.bottom = std::min(area.bottom, b.bottom);
    if (area.left >= area.right || area.top >= area.bottom) return;
    auto within = [](const RECT& in, const RECT& out) {
        return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
    };
    // Just the latest piece is compared, which is cheap and catches repeated drawing in one place.
    // Other overlaps do no harm, as ReleaseDC joins the pieces into one region.
    if (!dc.drawn.empty() && within(area, dc.drawn.back())) return;
    dc.drawn.push_back(area);
    // Many small pieces (a chart's lines) are shown as the box around them.
    constexpr size_t kPiecesKept = 64;
    // The 65th piece folds the list into a single box, and counting goes on from one.
    if (dc.drawn.size() > kPiecesKept) {
        RECT all = dc.drawn.front();
        for (const RECT& r : dc.drawn) {
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
        dc.drawn.assign(1, all);
    }
}

// Gives the painter for the DC's surface, or nullptr without an image. A surface has one painter
// at a time, marked with its DC in painterDc, because Qt allows a single active painter on an
// image. The same DC gets its painter back as it is, while another DC's is ended first. The
// surface keeps the pointer, so callers must not delete it.
QPainter* VxDcPainter(VxDc& dc) {
    if (!dc.surface || !dc.surface->image) return nullptr;
    VxSurface& s = *dc.surface;
    // What a painter draws is not followed: it may touch anything within the clip.
    if (dc.trackDrawn) VxNoteDrawnArea(dc, RECT{0, 0, s.width, s.height});
    if (s.painter && s.painterDc == dc.handle) return s.painter;
    VxEndSurfacePainter(s);
    s.painter = new QPainter(s.image);
    s.painterDc = dc.handle;
    // Maps y to height - y for images stored bottom row first: at height 100, row 0 spans 0 to 1
    // and lands on 99 to 100. It is set before the clip because Qt reads a clip region through the
    // current transform, so the clip is flipped along with the drawing.
    if (s.bottomUp) s.painter->setTransform(QTransform(1, 0, 0, -1, 0, s.height));
    const auto& rects = VxDcClip(dc);
    QRegion clip;
    for (const RECT& r : rects) clip += ToQRect(r);
    s.painter->setClipRegion(clip);
    return s.painter;
}

// ---- creation ----

HDC CreateCompatibleDC(HDC) {
    // The DC passed in has no influence. SelectObject later attaches a bitmap's surface, which it
    // allows for this kind alone.
    auto dc = std::make_shared<VxDc>();
    dc->kind = DcKind::Memory;
    return VxAddDc(dc);
}

BOOL DeleteDC(HDC dc) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    VxRemoveDc(dc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    return MakeWindowDc(hwnd, DcKind::Client);
}

HDC GetWindowDC(HWND hwnd) {
    return MakeWindowDc(hwnd, DcKind::Window);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    const DWORD kDcxWindow = 0x1;
    HDC dc = MakeWindowDc(hwnd, (flags & kDcxWindow) ? DcKind::Window : DcKind::Client);
    // A handle that is not a region makes ExtSelectClipRgn fail, and the DC is still returned,
    // without the extra clip.
    if (dc && clip) ExtSelectClipRgn(dc, clip, RGN_AND);
    return dc;
}

// Puts a snapshot of the screen behind a screen DC the first time it is needed, so DCs taken just
// for measuring do not pay for one.
void VxPrepareScreenDc(VxDc& dc) {
    if (dc.kind != DcKind::Screen || dc.screenTaken) return;
    // Set before the attempt, so a failed snapshot is not tried again and the DC keeps its
    // placeholder.
    dc.screenTaken = true;
    if (auto shot = VxScreenSnapshot()) {
        // The painter must end while dc.surface is still the old one; VxInvalidateDcClip below
        // looks at the new surface.
        if (dc.surface) VxEndSurfacePainter(*dc.surface);
        dc.surface = shot;
        VxInvalidateDcClip(dc);
    }
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
    // Only the display is a device here; printing goes through the printer object.
    auto named = [](LPCSTR s, const char* want) { return s && strncasecmp(s, want, strlen(want)) == 0; };
    // The names are compared as prefixes without regard to case, so a null driver with the device
    // "\\.\DISPLAY1" is accepted too.
    if (!named(driver, "DISPLAY") && !(!driver && named(device, "\\\\.\\DISPLAY"))) return nullptr;
    return MakeWindowDc(nullptr, DcKind::Screen);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    auto d = VxFindDc(dc);
    // Memory DCs are turned away here and go through DeleteDC.
    if (!d || d->kind == DcKind::Memory) return 0;
    // The handle is gone after this, but d still holds the object, so its drawn pieces can be read
    // below.
    VxRemoveDc(dc);
    if (!hwnd) return 1;
    VxLetGoOfHiddenImage(hwnd);
    // Without a usable record of pieces for this window, it is shown with no region to narrow it.
    if (!d->trackDrawn || d->hwnd != hwnd) {
        VxShowPainted(hwnd);
        return 1;
    }
    // Only what the DC's drawing changed goes to the screen: nothing for a DC taken only to measure or to make a
    // compatible one.
    if (d->drawn.empty()) return 1;
    QRegion drawn;
    for (const RECT& r : d->drawn) drawn += ToQRect(r);
    VxShowPainted(hwnd, &drawn);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    auto d = VxFindDc(dc);
    return d ? d->hwnd : nullptr;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    bool erase = false;
    // The update region and the erase flag are fetched before the DC is made, since both shape
    // what follows: the clip and rcPaint first, then the erase message.
    auto update = VxTakeUpdateRegion(hwnd, &erase);
    HDC dc = MakeWindowDc(hwnd, DcKind::Paint);
    if (!dc) return nullptr;
    auto d = VxFindDc(dc);
    RECT client = VxClientInWindow(hwnd);
    // The system clip shrinks from the client area to its update region, and to nothing when there
    // is no update region. A DC on the placeholder surface has no system clip, so rcPaint stays
    // empty.
    if (d->systemClip) {
        *d->systemClip &= update ? *update : QRegion();
        // Clearing the flag is enough, as this new DC has not yet been given a painter that could
        // hold the old clip.
        d->clipValid = false;
        // The clip is in surface coordinates but rcPaint is in client ones: with the client area
        // starting at 8, a clip from 20 gives rcPaint.left 12.
        QRect b = d->systemClip->boundingRect().translated(-client.left, -client.top);
        if (!d->systemClip->isEmpty()) ps->rcPaint = ToRect(b);
    }
    ps->hdc = dc;
    // fErase tells the window the background still needs erasing: WM_ERASEBKGND answered 0.
    ps->fErase = FALSE;
    // Sent last, so that a handler drawing into the DC is already confined to the update region.
    if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // Only the update region was painted, so only it goes to the screen.
    QRegion painted;
    bool clipped = false;
    if (ps && ps->hdc) {
        if (auto d = VxFindDc(ps->hdc); d && d->hwnd == hwnd && d->systemClip) {
            // Copied before VxRemoveDc, because the region lives in the DC.
            painted = *d->systemClip;
            clipped = true;
        }
        VxRemoveDc(ps->hdc);
    }
    // If the DC or its system clip cannot be found, a null region is passed and the showing is not
    // narrowed.
    VxShowPainted(hwnd, clipped ? &painted : nullptr);
    return TRUE;
}

// ---- selection ----

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    // A tool's selection is the hot path of every paint: no shared copies. A bitmap's looks up further DCs and
    // objects, which may take these two's cache entries, so it holds copies of its own.
    VxDc* d = VxDcHere(dc);
    // Both pointers come from lookups whose hold can end with a further lookup, so the pen, brush
    // and font cases make no other call before they are done.
    GdiObject* o = VxGdiObjectHere(object);
    if (!d || !o) return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
        case GdiKind::Pen:
            old = d->state.pen;
            d->state.pen = object;
            break;
        case GdiKind::Brush:
            old = d->state.brush;
            d->state.brush = object;
            break;
        case GdiKind::Font:
            old = d->state.font;
            d->state.font = object;
            break;
        case GdiKind::Bitmap: {
            const auto dcKept = VxFindDc(dc);
            const auto objectKept = VxFindGdiObject(object);
            if (!dcKept || !objectKept) return nullptr;
            d = dcKept.get();
            o = objectKept.get();
            // A window's DC must stay on the window's own surface, so bitmaps go into memory DCs
            // only.
            if (d->kind != DcKind::Memory) return nullptr;
            // A bitmap can sit in one DC at a time. The recorded DC blocks the selection only
            // while it still exists, and stock bitmaps, which record no DC, are exempt.
            if (o->selectedInto && o->selectedInto != dc && VxFindDc(o->selectedInto) && !o->stock) return nullptr;
            old = d->state.bitmap;
            // The old bitmap is released for use elsewhere, but only if this DC is the one it
            // records.
            if (auto prev = VxFindGdiObject(old, GdiKind::Bitmap); prev && prev->selectedInto == dc)
                prev->selectedInto = nullptr;
            // The painter draws on the old surface and has to end before d->surface changes, since
            // VxInvalidateDcClip would no longer find it afterwards.
            if (d->surface && d->surface->painterDc == dc) VxEndSurfacePainter(*d->surface);
            d->state.bitmap = object;
            if (!o->stock) o->selectedInto = dc;
            // The DC shares the bitmap's surface, so drawing goes straight into the bitmap. The
            // new size makes the cached clip stale.
            d->surface = o->surface;
            d->clipValid = false;
            break;
        }
        case GdiKind::Region:
            // A region is copied into the DC rather than kept selected, so the answer is the
            // clip's type and not a previous object.
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    auto d = VxFindDc(dc);
    if (!d) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return d->state.pen;
        case OBJ_BRUSH:
            return d->state.brush;
        case OBJ_FONT:
            return d->state.font;
        case OBJ_BITMAP:
            return d->state.bitmap;
        default:
            return nullptr;
    }
}

int SaveDC(HDC dc) {
    auto d = VxFindDc(dc);
    if (!d) return 0;
    DcState copy = d->state;
    // Copying the state copies just the pointer to the clip; the saved level gets a region of its
    // own.
    if (copy.clip) copy.clip = std::make_shared<QRegion>(*copy.clip);
    d->saved.push_back(copy);
    // Levels count from 1, and RestoreDC takes the same numbers.
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    int count = static_cast<int>(d->saved.size());
    // With three levels saved, -1 gives index 2, the latest, and 1 gives index 0, the first. Zero
    // gives -1 and fails the check below.
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count) return FALSE;
    DcState state = d->saved[index];
    // The restored level goes along with those saved after it, so going back to level 1 of 3
    // leaves none.
    d->saved.resize(index);
    HGDIOBJ bitmap = state.bitmap;
    // The current bitmap stays in the state for now, so that SelectObject below sees the real
    // previous one, releases it and switches the surface. Writing the saved handle straight in
    // would leave the DC on the wrong surface.
    state.bitmap = d->state.bitmap;
    d->state = state;
    if (bitmap && bitmap != d->state.bitmap && d->kind == DcKind::Memory) SelectObject(dc, bitmap);
    // Needed even when the bitmap did not change, because the saved clip may differ.
    VxInvalidateDcClip(*d);
    return TRUE;
}

// The answers are the same for screen, window and memory DCs; the handle is not looked at.
int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case HORZRES:
            return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES:
            return GetSystemMetrics(SM_CYSCREEN);
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

// ---- attributes ----

#define VX_DC_SETTER(Name, Type, field) \
    Type Name(HDC dc, Type value) {     \
        VxDc* d = VxDcHere(dc);         \
        if (!d) return 0;               \
        Type old = d->state.field;      \
        d->state.field = value;         \
        return old;                     \
    }
// An unknown DC reads as 0, which for a colour is the same as black.
#define VX_DC_GETTER(Name, Type, field) \
    Type Name(HDC dc) {                 \
        VxDc* d = VxDcHere(dc);         \
        return d ? d->state.field : 0;  \
    }

COLORREF SetTextColor(HDC dc, COLORREF color) {
    VxDc* d = VxDcHere(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->state.textColor;
    // Only the low 24 bits are stored: 0xFF112233 is kept and later read back as 0x112233.
    d->state.textColor = color & 0xFFFFFF;
    return old;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    VxDc* d = VxDcHere(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->state.bkColor;
    d->state.bkColor = color & 0xFFFFFF;
    return old;
}
VX_DC_GETTER(GetTextColor, COLORREF, textColor)
VX_DC_GETTER(GetBkColor, COLORREF, bkColor)
void VxPutCanvasTools(HDC dc, const VxCanvasTools& tools) {
    // Brings a DC's tools in line with the given set, calling a setter only where a value differs.
    // Repeated drawing with the same tools costs one lookup.
    bool pen, brush, font, rop2, textColor, bkColor, bkMode;
    {
        // The DC is read before any setter runs: each setter's own lookup may end this one's hold on it.
        const VxDc* d = VxDcHere(dc);
        if (!d) return;
        const DcState& s = d->state;
        pen = s.pen != tools.pen;
        brush = s.brush != tools.brush;
        font = s.font != tools.font;
        rop2 = s.rop2 != tools.rop2;
        // Masked like SetTextColor masks it; otherwise a colour with a high byte would look
        // changed on each call.
        textColor = s.textColor != (tools.textColor & 0xFFFFFF);
        bkColor = s.bkColor != (tools.bkColor & 0xFFFFFF);
        bkMode = s.bkMode != tools.bkMode;
    }
    if (pen) SelectObject(dc, tools.pen);
    if (brush) SelectObject(dc, tools.brush);
    if (font) SelectObject(dc, tools.font);
    if (rop2) SetROP2(dc, tools.rop2);
    if (textColor) SetTextColor(dc, tools.textColor);
    if (bkColor) SetBkColor(dc, tools.bkColor);
    if (bkMode) SetBkMode(dc, tools.bkMode);
}

// The setters made by the macro return the previous value, or 0 for an unknown DC, and do not
// touch the clip or a live painter.
VX_DC_SETTER(SetBkMode, int, bkMode)
VX_DC_GETTER(GetBkMode, int, bkMode)
VX_DC_SETTER(SetTextAlign, UINT, textAlign)
VX_DC_GETTER(GetTextAlign, UINT, textAlign)
VX_DC_SETTER(SetROP2, int, rop2)
VX_DC_GETTER(GetROP2, int, rop2)
VX_DC_SETTER(SetPolyFillMode, int, polyFillMode)
VX_DC_SETTER(SetStretchBltMode, int, stretchMode)
VX_DC_SETTER(SetTextCharacterExtra, int, charExtra)
VX_DC_SETTER(SetDCBrushColor, COLORREF, dcBrushColor)
VX_DC_SETTER(SetDCPenColor, COLORREF, dcPenColor)

BOOL SetBrushOrgEx(HDC dc, int, int, LPPOINT previous) {
    if (previous) *previous = POINT{0, 0};
    return VxFindDc(dc) ? TRUE : FALSE;
}

namespace {

// Serves both origins through a pointer to the member. The cached clip stays valid, because it is
// kept in device coordinates and does not move with the logical origin.
BOOL SetOrigin(HDC dc, POINT DcState::*field, int x, int y, bool relative, LPPOINT previous) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    POINT& p = d->state.*field;
    if (previous) *previous = p;
    // A relative move of 3, -2 from 10, 5 gives 13, 3; an absolute one simply replaces the point.
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetOrigin(dc, &DcState::viewportOrg, x, y, false, previous);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return SetOrigin(dc, &DcState::viewportOrg, dx, dy, true, previous);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetOrigin(dc, &DcState::windowOrg, x, y, false, previous);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
    auto d = VxFindDc(dc);
    if (!d || !origin) return FALSE;
    *origin = d->state.viewportOrg;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) {
    auto d = VxFindDc(dc);
    if (!d || !origin) return FALSE;
    *origin = d->state.windowOrg;
    return TRUE;
}
BOOL GetCurrentPositionEx(HDC dc, LPPOINT point) {
    auto d = VxFindDc(dc);
    if (!d || !point) return FALSE;
    *point = d->state.position;
    return TRUE;
}

// ---- clipping ----

namespace {

// Refreshes the cached clip as a side effect, which GetClipBox relies on. The type describes the
// effective clip, so a window covered by its system clip can be NULLREGION without a selected
// clip.
int ClipType(VxDc& d) {
    const auto& rects = VxDcClip(d);
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The current clip in device coordinates, the whole device when none is set.
QRegion CurrentClip(const VxDc& d) {
    if (d.state.clip) return *d.state.clip;
    // The surface's corner lies at minus origin in device coordinates: with origin 8, 30 the
    // region starts at -8, -30, and VxDcClip's shift brings it back to 0, 0.
    return QRegion(
        QRect(-d.origin.x, -d.origin.y, d.surface ? d.surface->width : 0, d.surface ? d.surface->height : 0));
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = VxFindDc(dc);
    if (!d) return ERROR;
    POINT a = ToDevice(*d, left, top), b = ToDevice(*d, right, bottom);
    // The corners were converted with the origins in force now, so moving an origin later leaves
    // this clip where it is.
    d->state.clip = std::make_shared<QRegion>(CurrentClip(*d) & ToQRect(RECT{a.x, a.y, b.x, b.y}));
    VxInvalidateDcClip(*d);
    return ClipType(*d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = VxFindDc(dc);
    if (!d) return ERROR;
    POINT a = ToDevice(*d, left, top), b = ToDevice(*d, right, bottom);
    // With no clip selected, the rectangle is cut out of the whole surface. A hole in the middle
    // leaves several rectangles, hence COMPLEXREGION.
    d->state.clip = std::make_shared<QRegion>(CurrentClip(*d) - ToQRect(RECT{a.x, a.y, b.x, b.y}));
    VxInvalidateDcClip(*d);
    return ClipType(*d);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    auto d = VxFindDc(dc);
    if (!d) return ERROR;
    auto r = VxFindGdiObject(region, GdiKind::Region);
    if (!r) {
        // RGN_COPY without a region removes the selected clip; the other modes need one to combine
        // with. The system clip stays in force either way.
        if (mode != RGN_COPY) return ERROR;
        d->state.clip.reset();
    } else {
        // The region is taken as device coordinates, with no origin applied to it.
        QRegion current = CurrentClip(*d);
        QRegion result;
        switch (mode) {
            case RGN_AND:
                result = current & *r->region;
                break;
            case RGN_OR:
                result = current | *r->region;
                break;
            case RGN_XOR:
                result = current ^ *r->region;
                break;
            case RGN_DIFF:
                result = current - *r->region;
                break;
            case RGN_COPY:
                result = *r->region;
                break;
            default:
                // Leaves before the state is touched, so an unknown mode keeps the old clip.
                return ERROR;
        }
        // The DC holds its own copy, so the caller may change or delete the region afterwards.
        d->state.clip = std::make_shared<QRegion>(result);
    }
    VxInvalidateDcClip(*d);
    return ClipType(*d);
}

int SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int GetClipBox(HDC dc, LPRECT rect) {
    auto d = VxFindDc(dc);
    if (!d || !rect) return ERROR;
    // Must come before clipBounds is read, since this call brings the bounds up to date.
    int type = ClipType(*d);
    RECT b = d->clipBounds;
    // Surface to logical coordinates.
    int dx = -d->origin.x - d->state.viewportOrg.x + d->state.windowOrg.x;
    // Undoes both the origin shift and ToDevice: with origin 30, viewport origin 5 and window
    // origin 0, surface 40 becomes logical 5.
    int dy = -d->origin.y - d->state.viewportOrg.y + d->state.windowOrg.y;
    *rect = type == NULLREGION ? RECT{0, 0, 0, 0} : RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    return type;
}

int GetClipRgn(HDC dc, HRGN region) {
    auto d = VxFindDc(dc);
    auto r = VxFindGdiObject(region, GdiKind::Region);
    if (!d || !r) return -1;
    // Tells "no clip selected" (0, region untouched) from a failed lookup (-1). The system clip is
    // not reported.
    if (!d->state.clip) return 0;
    *r->region = *d->state.clip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    // The clip rectangles are in surface coordinates, so the point is converted to them first.
    // Right and bottom edges count as outside.
    POINT p = VxToSurface(*d, x, y);
    for (const RECT& r : VxDcClip(*d))
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return TRUE;
    return FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    VxDc* d = VxDcHere(dc);
    if (!d || !rect) return FALSE;
    POINT a = VxToSurface(*d, rect->left, rect->top), b = VxToSurface(*d, rect->right, rect->bottom);
    // One shared pixel is enough, but touching edges are not: a rectangle ending at 10 and a clip
    // starting at 10 compare 10 < 10. Empty rectangles and ones with swapped edges are therefore
    // not visible.
    for (const RECT& r : VxDcClip(*d))
        if (std::max(a.x, r.left) < std::min(b.x, r.right) && std::max(a.y, r.top) < std::min(b.y, r.bottom))
            return TRUE;
    return FALSE;
}
