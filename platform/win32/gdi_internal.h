// GDI's inner model, shared by the GDI units and the window backend: surfaces (the pixels of a bitmap or a
// window's backing image), GDI objects with their handles, and device contexts with their saved states.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win32/wingdi.h"
#include "win32/winuser.h"

class QImage;
class QPainter;
class QRegion;
class QFont;

// A surface's pixel bytes: large ones are mapped pages of their own, so a window's image let go returns to the system
// at once instead of staying in the allocator's heap (which also raises its mapping threshold to the largest block
// freed, so later images came out of the heap and kept it high).
struct VxSurfaceBytes {
    size_t size = 0;
    bool mapped = false;
    void operator()(uint8_t* bytes) const;
};

// Pixels laid out as Win32 lays them out: blue, green, red (and a fourth byte at 32 bits) per pixel, rows padded
// to 4 bytes, bottom-up for DIB sections with a positive height. Every DC draws straight into these bytes, so a
// program that writes them directly and GDI always see the same image.
struct VxSurface {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bpp = 4;  // bytes per pixel: 3 or 4
    bool bottomUp = false;
    std::unique_ptr<uint8_t[], VxSurfaceBytes> storage;
    QImage* image = nullptr;      // a view of bits, in memory row order
    QPainter* painter = nullptr;  // open while a DC paints with Qt on this surface
    HDC painterDc = nullptr;
    ~VxSurface();
    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
    uint8_t* Pixel(int x, int y) const { return Row(y) + x * bpp; }
};

// A surface of the given size; bpp 3 or 4; zero-filled (black).
std::shared_ptr<VxSurface> VxMakeSurface(int width, int height, int bpp, bool bottomUp);
// Ends the Qt painter open on the surface, if any.
void VxEndSurfacePainter(VxSurface& s);

enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

struct GdiObject {
    GdiKind kind;
    bool stock = false;
    // pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    bool penGeometric = false;
    int penEndCap = PS_ENDCAP_ROUND;
    // pen and brush
    COLORREF color = 0;
    // brush
    int brushStyle = BS_SOLID;
    int hatch = 0;
    int sysColorIndex = -1;
    // font
    LOGFONTA logFont{};
    // bitmap
    std::shared_ptr<VxSurface> surface;
    bool dib = false;
    int dibBits = 32;
    HDC selectedInto = nullptr;
    // region
    std::shared_ptr<QRegion> region;
    // Set when the handle is deleted: a thread's cache of recent handles may still hold the object.
    std::atomic<bool> removed{false};
    ~GdiObject();
};

std::shared_ptr<GdiObject> VxFindGdiObject(HGDIOBJ handle);
std::shared_ptr<GdiObject> VxFindGdiObject(HGDIOBJ handle, GdiKind kind);
// The object without a shared copy: the thread's cache of recent handles keeps it alive until the thread's next
// object lookup, so only a call that looks up no other object while it uses it may take it.
GdiObject* VxGdiObjectHere(HGDIOBJ handle);
HGDIOBJ VxAddGdiObject(std::shared_ptr<GdiObject> object);

enum class DcKind { Memory, Client, Window, Paint, Screen };

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = 0;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int charExtra = 0;
    POINT position{0, 0};
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    std::shared_ptr<QRegion> clip;  // in device coordinates; none means unclipped
};

struct VxDc {
    HDC handle = nullptr;
    DcKind kind = DcKind::Memory;
    HWND hwnd = nullptr;
    std::shared_ptr<VxSurface> surface;
    POINT origin{0, 0};                   // device (0, 0) on the surface
    std::shared_ptr<QRegion> systemClip;  // surface coordinates; none means the whole surface
    DcState state;
    std::vector<DcState> saved;
    // Cached effective clip in surface coordinates: rectangles, rebuilt when the state changes.
    bool clipValid = false;
    std::vector<RECT> clipRects;
    RECT clipBounds{};
    bool screenTaken = false;  // a screen DC's snapshot is in its surface
    // A window DC taken outside a paint (GetDC, GetWindowDC) keeps what its drawing touched, surface coordinates, so
    // that ReleaseDC hands only that to the screen.
    bool trackDrawn = false;
    std::vector<RECT> drawn;
    // Set when the DC is deleted or released: a thread's cache of recent handles may still hold it.
    std::atomic<bool> removed{false};
    ~VxDc();
};

// A canvas's tools and text settings put into a DC, each selected or set only where the DC holds another: the DC
// ends as seven calls of SelectObject, SetROP2, SetTextColor, SetBkColor and SetBkMode would leave it, with one
// lookup when nothing changed. Nothing for an unknown DC.
struct VxCanvasTools {
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ font;
    int rop2;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
};
void VxPutCanvasTools(HDC dc, const VxCanvasTools& tools);

std::shared_ptr<VxDc> VxFindDc(HDC dc);
// The DC without a shared copy, kept alive as VxGdiObjectHere's object is: until the thread's next DC lookup.
VxDc* VxDcHere(HDC dc);
HDC VxAddDc(std::shared_ptr<VxDc> dc);
void VxRemoveDc(HDC dc);
// Builds (if stale) and returns the DC's effective clip, surface coordinates.
const std::vector<RECT>& VxDcClip(VxDc& dc);
void VxInvalidateDcClip(VxDc& dc);
// Logical to surface coordinates.
inline POINT VxToSurface(const VxDc& dc, int x, int y) {
    return POINT{x - dc.state.windowOrg.x + dc.state.viewportOrg.x + dc.origin.x,
                 y - dc.state.windowOrg.y + dc.state.viewportOrg.y + dc.origin.y};
}
// Notes an area (surface coordinates) a window DC's drawing may have changed; the clip bounds it.
void VxNoteDrawnArea(VxDc& dc, RECT area);
inline void VxNoteDrawn(VxDc& dc, const RECT& area) {
    if (dc.trackDrawn) VxNoteDrawnArea(dc, area);
}
// Opens (or reuses) a Qt painter on the DC's surface with the DC's clip set, device transform ready; null when the
// DC has no surface. The painter stays open until the surface changes hands.
QPainter* VxDcPainter(VxDc& dc);

// Colours and brushes.
COLORREF VxSysColor(int index);
// The colour a brush fills with (a solid colour), or CLR_INVALID for a hollow brush. Accepts a system colour
// index + 1 in place of a brush, as window classes do.
COLORREF VxBrushColor(HBRUSH brush, const VxDc* dc);

// Fonts: the system's default face and size.
const LOGFONTA& VxDefaultLogFont();

// Fills a rectangle of surface coordinates within the DC clip with a colour and a mix mode.
void VxFillSurfaceRect(VxDc& dc, RECT r, COLORREF color, int rop2);

// Window backing images (widget backend).
std::shared_ptr<VxSurface> VxWindowSurface(HWND hwnd);
// A window out of sight lets its backing image go (a DC taken on it while hidden made one again).
void VxLetGoOfHiddenImage(HWND hwnd);
// The window's image where its visible child windows are drawn in, for reading the area (window coordinates) as the
// screen shows it; the backing image itself when no child shows.
std::shared_ptr<VxSurface> VxWindowSurfaceShown(HWND hwnd, RECT area);
// The screen as the user sees it, screen-sized: the display server's pixels or, without one, the visible
// top-level windows composed in their stacking order.
std::shared_ptr<VxSurface> VxScreenSnapshot();
// A screen DC takes its snapshot when first read, so DCs taken only to measure text cost nothing.
void VxPrepareScreenDc(VxDc& dc);
// The client rectangle inside the window rectangle (window coordinates).
RECT VxClientInWindow(HWND hwnd);
// The update region the next WM_PAINT paints (window coordinates), taken by BeginPaint; empty when valid.
std::shared_ptr<QRegion> VxTakeUpdateRegion(HWND hwnd, bool* erase);
// Shows what was painted into the backing image: the area (window coordinates), or the whole window without one,
// reaches the screen at the next frame tick.
void VxShowPainted(HWND hwnd, const QRegion* area = nullptr);
