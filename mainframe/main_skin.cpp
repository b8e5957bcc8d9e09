// Loading a skin, the two toolbar layouts, the status background and the skinned toolbar.
#include "mainframe/main_skin.h"

#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/skin_menu.h"
#include "controls/tab_set_colours.h"
#include "core/gui_thread.h"
#include "vcl/extctrls.h"
#include "vcl/panel.h"
#include "win32/profile.h"
#include "win32/winuser.h"

// The path is relative to the current directory: layout 0 and skin 3 give .\skin\0\3\. The buffer
// has room for any two int values.
std::string SkinFolder() {
    char path[48];
    std::snprintf(path, sizeof path, ".\\skin\\%i\\%i\\", SkinLayout, SkinNumber);
    return path;
}

std::string SkinIniPath() {
    return SkinFolder() + "skin.ini";
}

namespace {

// The zero sizes load the picture at its own size. The caller owns the result, which is null when
// the file is missing or unreadable.
HBITMAP LoadSkinBitmap(const char* file) {
    return static_cast<HBITMAP>(
        LoadImageA(nullptr, (SkinFolder() + file).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// The old bitmap goes even if the new file does not load, so a slot ends up null rather than
// showing a picture of the previous skin.
void Replace(HBITMAP& slot, const char* file) {
    if (slot) DeleteObject(slot);
    slot = LoadSkinBitmap(file);
}

// A null bitmap measures 0 by 0, which lets callers do their sums without checking for a missing
// picture.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

int Int(const char* section, const char* key, int def, const std::string& ini) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, def, ini.c_str()));
}

// The value is used as a COLORREF, with red in the low byte, so a default of 255 is pure red.
COLORREF Colour(const char* key, COLORREF def, const std::string& ini) {
    return static_cast<COLORREF>(GetPrivateProfileIntA("Color", key, static_cast<int>(def), ini.c_str()));
}

void ReadString(const char* section, const char* key, const char* def, char (&out)[32], const std::string& ini) {
    GetPrivateProfileStringA(section, key, def, out, sizeof out, ini.c_str());
    out[31] = 0;
}

// A size key: zero (and, unlike a size, a negative value) keeps the current one.
template <class Apply>
void SizeKey(const char* key, int def, const std::string& ini, Apply apply) {
    // A missing key takes the default, so a default of 0 means "leave as is", while one of 28 is
    // applied even when skin.ini says nothing.
    int v = Int("UI", key, def, ini);
    if (v > 0) apply(v);
}

bool ShowsViewTools(ViewKind kind) {
    return kind == ViewKind::KLine || kind == ViewKind::Trend || kind == ViewKind::QuoteBoard ||
           kind == ViewKind::OptionTBoard;
}

HBITMAP NewDib(int w, int h, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top-down, so bits starts at the top row and pixel (x,
    // y) lies at index y * w + x.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    return b;
}

}  // namespace

// Frees only the two bitmaps this class holds; those LoadSkin put into the menu bar's slots are
// not deleted here.
MainSkin::~MainSkin() {
    if (toolBarImages) DeleteObject(toolBarImages);
    if (statusBackground_) DeleteObject(statusBackground_);
}

// Reads pictures first, then colours, then sizes, and repaints at the end, so the new drawing
// finds the new values in place. Parts that are null are skipped, but the colours are read
// regardless. It must run on the GUI thread.
void MainSkin::LoadSkin(MainSkinParts& p) {
    AssertGuiThread();
    std::string ini = SkinIniPath();
    if (EMenuBar* bar = p.MenuBar) {
        Replace(bar->leftImage, "lefttop.bmp");
        Replace(bar->rightImage, "righttop.bmp");
        Replace(bar->minImage, "minnormal.bmp");
        Replace(bar->maxImage, "maxnormal.bmp");
        Replace(bar->restoreImage, "restorenormal.bmp");
        Replace(bar->closeImage, "closenormal.bmp");
    }
    // A single strip with the button images side by side; toolBarImageWidth, read further down,
    // tells where each one starts.
    Replace(toolBarImages, "toolbar.bmp");
    if (EMenuBar* bar = p.MenuBar) {
        bar->menuTextColour = Colour("MenuText", 0, ini);
        bar->highlightTextColour = Colour("HighLightText", 0, ini);
        bar->ctrlBorderColour = Colour("CtrlBorder", 0, ini);
        bar->hotBackgroundColour = Colour("HotBackground", 13041111, ini);
        bar->captionTextColour = Colour("CaptionText", 255, ini);
        ReadString("Font", "Name", "宋体", bar->itemFontFace, ini);
        bar->itemFontHeight = Int("Font", "Size", 12, ini);
        ReadString("CaptionFont", "Name", "隶书", bar->captionFontFace, ini);
        bar->captionFontHeight = Int("CaptionFont", "Size", 14, ini);
        bar->captionFontStyle = Int("CaptionFont", "Style", 0, ini);
    }
    // The panel takes the height of lefttop.bmp, so it shrinks to 0 when that picture is missing.
    // This has to follow the loading of the menu bar's images.
    if (p.Panel9) p.Panel9->Height = p.MenuBar ? BitmapSize(p.MenuBar->leftImage).cy : 0;

    TabSetColor = Colour("TabSet", 0, ini);
    TabSetLightColor = Colour("TabSetLight", 0xFFFFFF, ini);
    TabSetCaptionColor = Colour("TabSetCaption", 0xFFFFFF, ini);
    TabSetColColor = Colour("TabSetCol", 0xFFFFFF, ini);
    TabSetHotColor = Colour("TabSetHot", 0xFFFFFF, ini);
    TabSetHotLightColor = Colour("TabSetHotLight", 0, ini);
    TabSetHotCaptionColor = Colour("TabSetHotCaption", 0, ini);
    MenuDarkColor = Colour("MenuDark", 8937485, ini);
    MenuLightColor = Colour("MenuLight", 13680799, ini);

    if (side_.PageWindowExists())
        side_.SetPageBorders(Colour("ActiveSubWndBorder", 0, ini), Colour("SubWndBorder", 0, ini),
                             Colour("SubWndBorderInner", 0, ini));

    ToolBarTop = Colour("ToolBarTop", 0xFFFFFF, ini);
    ToolBarBottom = Colour("ToolBarBottom", 0xFFFFFF, ini);
    // The colour that ToolBar1AdvancedCustomDrawButton leaves out when it copies an image from the
    // strip.
    ToolBarMask = Colour("ToolBarMask", 0xFFFFFF, ini);
    PageBarTop = Colour("PageBarTop", 0xFFFFFF, ini);
    PageBarBottom = Colour("PageBarBottom", 0xFFFFFF, ini);
    PageBarSelectedTop = Colour("PageBarSelectedTop", 0xFFFFFF, ini);
    PageBarSelectedBottom = Colour("PageBarSelectedBottom", 0xFFFFFF, ini);
    PageBarNormalTop = Colour("PageBarNormalTop", 0xFFFFFF, ini);
    PageBarNormalBottom = Colour("PageBarNormalBottom", 0xFFFFFF, ini);
    PageBarText = Colour("PageBarText", 0, ini);
    PageBarHotText = Colour("PageBarHotText", 0, ini);
    StatusCol = Colour("StatusCol", 0, ini);
    StatusText = Colour("StatusText", 0, ini);
    StatusTextRed = Colour("StatusTextRed", 0, ini);
    StatusTextGreen = Colour("StatusTextGreen", 0, ini);
    StatusTextYellow = Colour("StatusTextYellow", 0, ini);
    Splitter = Colour("Splitter", 0xFFFFFF, ini);
    // This key and CtrlBorder are read a second time with the same defaults as for the menu bar,
    // so the toolbar's highlight matches the menu's. A changed default has to be changed in both
    // places.
    HotBackground = Colour("HotBackground", 13041111, ini);
    CtrlBorder = Colour("CtrlBorder", 0, ini);
    WindowBorderOuter = Colour("WindowBorderOuter", 0, ini);
    WindowBorderMiddle = Colour("WindowBorderMiddle", 0xFFFFFF, ini);
    WindowBorderInner = Colour("WindowBorderInner", 0xFFFFFF, ini);

    // SWP_FRAMECHANGED makes Windows work out and redraw the frame, which brings in the new border
    // colours. A hidden frame is skipped, because SWP_SHOWWINDOW would make it appear.
    if (p.frame && IsWindowVisible(p.frame))
        SetWindowPos(p.frame, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW |
                         SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    if (p.Splitter1) p.Splitter1->Color = static_cast<TColor>(Splitter);
    if (p.Splitter2) p.Splitter2->Color = static_cast<TColor>(Splitter);

    // The left panel gets the same width as the toolbar, as ApplyLayout also arranges for the left
    // layout.
    SizeKey("ToolBarWidth", 0, ini, [&](int v) {
        if (p.ToolBar1) p.ToolBar1->Width = v;
        if (p.PageLeftPanel) p.PageLeftPanel->Width = v;
    });
    SizeKey("ToolBarHeight", 0, ini, [&](int v) {
        if (p.ToolBar1) p.ToolBar1->Height = v;
    });
    SizeKey("ToolBarButtonWidth", 28, ini, [&](int v) {
        if (p.ToolBar1) p.ToolBar1->ButtonWidth = v;
    });
    SizeKey("ToolBarButtonHeight", 22, ini, [&](int v) {
        if (p.ToolBar1) p.ToolBar1->ButtonHeight = v;
    });
    SizeKey("ToolBarImageWidth", 16, ini, [&](int v) { toolBarImageWidth = v; });
    SizeKey("ToolBarImageHeight", 16, ini, [&](int v) { toolBarImageHeight = v; });
    // The panel and the buttons inside it get the same width, and below the same height.
    SizeKey("PageBarWidth", 0, ini, [&](int v) {
        if (p.PagePanel) p.PagePanel->Width = v;
        if (p.PageBar) p.PageBar->ButtonWidth = v;
    });
    SizeKey("PageBarHeight", 0, ini, [&](int v) {
        if (p.PagePanel) p.PagePanel->Height = v;
        if (p.PageBar) p.PageBar->ButtonHeight = v;
    });

    // Dropped in any case, because StatusBarResize keeps an existing background of the right width
    // and would otherwise go on showing the old skin's picture.
    if (statusBackground_) DeleteObject(statusBackground_);
    statusBackground_ = nullptr;
    int statusHeight = Int("UI", "StatusBarHeight", 0, ini);
    if (statusHeight > 0 && p.StatusBar && statusHeight != p.StatusBar->Height)
        p.StatusBar->Height = statusHeight;  // its OnResize rebuilds the background
    else
        StatusBarResize(p);

    // The casts give the list one common element type; null parts are passed over.
    for (TControl* c :
         {static_cast<TControl*>(p.Panel2), static_cast<TControl*>(p.Panel1), static_cast<TControl*>(p.Panel5),
          static_cast<TControl*>(p.Panel6), static_cast<TControl*>(p.ToolBar1)})
        if (c) c->Invalidate();
    if (side_.PageWindowExists()) side_.InvalidatePageWindow();
    if (p.MenuBar) {
        p.MenuBar->ForgetBackground();
        if (p.MenuBar->hwnd) InvalidateRect(p.MenuBar->hwnd, nullptr, FALSE);
    }
}

// Layout 0 puts the toolbar on the left and the page buttons on top; layout 1 swaps the two. Any
// other number leaves the alignment as it is, but the menu items and view tools are still
// arranged.
void MainSkin::ApplyLayout(MainSkinParts& p) {
    if (SkinLayout == 0 || SkinLayout == 1) {
        bool left = SkinLayout == 0;
        // Wrapping after each listed button turns the toolbar into a column; without it the
        // buttons run in a row.
        for (TToolButton* b : p.wrapList)
            if (b) b->Wrap = left;
        if (p.ToolButton2) p.ToolButton2->Visible = left;
        if (p.ToolButton3) p.ToolButton3->Visible = left;
        if (p.ToolBar1) p.ToolBar1->Align = left ? alLeft : alTop;
        if (left) {
            if (p.PagePanel) {
                // Alignment is switched off while the size changes, so the panel is not held to
                // its old edge meanwhile. The 26 pixels are its height here and its width in the
                // other layout.
                p.PagePanel->Align = alNone;
                p.PagePanel->Height = 26;
                p.PagePanel->Align = alTop;
            }
        } else {
            if (p.PageLeftPanel) p.PageLeftPanel->Align = alNone;
            if (p.PagePanel) {
                p.PagePanel->Align = alNone;
                p.PagePanel->Width = 26;
                p.PagePanel->Align = alLeft;
            }
            // Moves the left panel just past the page panel, so that it starts at that panel's
            // width, 26 unless alignment changed it.
            if (p.PageLeftPanel && p.PagePanel) p.PageLeftPanel->Left = p.PagePanel->Width;
        }
        if (p.PageBar) {
            p.PageBar->Align = alNone;
            // The page buttons wrap in the opposite case to the toolbar's, since the page bar is
            // the column when the toolbar is the row.
            for (TToolButton* b : p.pageButtons)
                if (b) b->Wrap = !left;
            p.PageBar->ButtonWidth = left ? 80 : 26;
            p.PageBar->ButtonHeight = left ? 26 : 82;
        }
        if (left && p.PageLeftPanel) {
            // Width is copied before the alignment is set, so the panel docks at its final width.
            if (p.ToolBar1) p.PageLeftPanel->Width = p.ToolBar1->Width;
            p.PageLeftPanel->Align = alLeft;
        }
        // Done last, so the bar fills its panel after the panel's size and edge are settled.
        if (p.PageBar) p.PageBar->Align = alClient;
    }
    if (p.MenuBar) p.MenuBar->LayoutItems();
    // The view tools appear only when a page window exists and its active view is one of the four
    // kinds ShowsViewTools accepts. The existence test comes first, so ActiveViewKind is not asked
    // without a window.
    side_.ShowViewTools(side_.PageWindowExists() && ShowsViewTools(side_.ActiveViewKind()), 2);
}

// Composes the bar from a left and a right picture with a gradient between them. It overwrites
// statusBackground_ without deleting it, so callers must have released the old bitmap and set it
// to null.
void MainSkin::BuildStatusBackground(int w, int h) {
    HBITMAP left = LoadSkinBitmap("leftbottom.bmp"), right = LoadSkinBitmap("rightbottom.bmp");
    SIZE ls = BitmapSize(left), rs = BitmapSize(right);
    void* bits = nullptr;
    // A bitmap section cannot have a zero side, so a bar without width or height still gets one
    // pixel.
    statusBackground_ = NewDib(std::max(w, 1), std::max(h, 1), &bits);
    if (statusBackground_) {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen), src = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(mem, statusBackground_);
        if (left) {
            HGDIOBJ o = SelectObject(src, left);
            BitBlt(mem, 0, 0, ls.cx, ls.cy, src, 0, 0, SRCCOPY);
            SelectObject(src, o);
        }
        if (right) {
            HGDIOBJ o = SelectObject(src, right);
            // Aligned to the right edge: in a bar 1000 wide, a picture 120 wide starts at 880.
            BitBlt(mem, w - rs.cx, 0, rs.cx, rs.cy, src, 0, 0, SRCCOPY);
            SelectObject(src, o);
        }
        // GDI may still hold the copies in its batch; they must reach the bitmap before its pixels
        // are used directly through bits.
        GdiFlush();
        // The gradient lies between the last column of the left picture and the first of the right
        // one: with widths 100 and 120 in a bar of 1000, columns 99 and 880. The row count is
        // capped at h so that a tall picture does not lead past the buffer.
        if (left && bits)
            FillGradientBetween(static_cast<uint32_t*>(bits), std::max(w, 1), std::min<int>(ls.cy, h), ls.cx - 1,
                                w - rs.cx);
        // The bitmap must leave the DC before the DC is deleted, so that it can later be deleted
        // or selected elsewhere.
        SelectObject(mem, old);
        DeleteDC(src);
        DeleteDC(mem);
        ++statusBuilds_;
    }
    if (left) DeleteObject(left);
    if (right) DeleteObject(right);
}

// Rebuilds the background only when it is missing or its width differs from the bar's. A change of
// height alone keeps the old one, unless it was dropped beforehand as LoadSkin does.
void MainSkin::StatusBarResize(MainSkinParts& p) {
    if (!p.StatusBar) return;
    int sw = p.StatusBar->Width;
    if (statusBackground_ && BitmapSize(statusBackground_).cx != sw) {
        DeleteObject(statusBackground_);
        statusBackground_ = nullptr;
    }
    if (!statusBackground_) BuildStatusBackground(sw, p.StatusBar->Height);
    // From 804 pixels on the panel has a fixed width; below that it takes what Panel5 and Panel6
    // leave. A bar of 700 with panels of 60 and 58 gives 582.
    if (p.Panel2)
        p.Panel2->Width = sw >= 804 ? 686 : sw - (p.Panel6 ? p.Panel6->Width : 0) - (p.Panel5 ? p.Panel5->Width : 0);
}

void MainSkin::PaintToolBarBackground(HDC dc, const RECT& r) const {
    int rows = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        // Dividing by rows - 1 makes the last row exactly the bottom colour; a single row uses the
        // top colour and avoids a division by zero.
        double t = rows > 1 ? static_cast<double>(y - r.top) / (rows - 1) : 0.0;
        // Blends one colour byte, with shift 0, 8 or 16 picking red, green or blue. From 200 to
        // 100 over 5 rows, the third row has t = 0.5 and gives 150.
        auto channel = [&](int shift) {
            int top = (ToolBarTop >> shift) & 0xFF, bottom = (ToolBarBottom >> shift) & 0xFF;
            return static_cast<COLORREF>((top - static_cast<int>((top - bottom) * t)) & 0xFF) << shift;
        };
        ScopedPen pen(dc, PS_SOLID, 1, channel(0) | channel(8) | channel(16));
        MoveToEx(dc, r.left, y, nullptr);
        // LineTo leaves out its end point, so column r.right stays unpainted, as a RECT's right
        // edge should.
        LineTo(dc, r.right, y);
    }
}

void MainSkin::ToolBar1AdvancedCustomDraw(TToolBar* bar, const TRect& rect, TCustomDrawStage stage, bool&) {
    // Painting only in the first stage keeps the gradient beneath the buttons.
    if (stage != cdPrePaint || !bar) return;
    PaintToolBarBackground(bar->Canvas->Handle, rect);
}

void MainSkin::ToolBar1AdvancedCustomDrawButton(TToolBar* bar, TToolButton* button, TCustomDrawState state,
                                                TCustomDrawStage stage, bool& defaultDraw) {
    if (stage != cdPrePaint || !bar || !button) return;
    // Set before the width test, so a button that sticks out past the bar's right edge is not
    // drawn at all, instead of being drawn by the control in its own style.
    defaultDraw = false;
    if (button->Left + button->Width > bar->Width) return;
    HDC dc = bar->Canvas->Handle;
    RECT r{button->Left, button->Top, button->Left + button->Width, button->Top + button->Height};
    POINT cursor{};
    GetCursorPos(&cursor);
    if (bar->HandleAllocated()) ScreenToClient(bar->Handle, &cursor);
    // The pointer is tested as well as the state, so the button beneath it is highlighted even
    // when the control does not report it as hot.
    if ((state & (cdsSelected | cdsChecked | cdsHot)) || PtInRect(&r, cursor)) {
        const ScopedBrush brush(dc, HotBackground);
        const ScopedPen pen(dc, PS_SOLID, 1, CtrlBorder);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
    }
    if (!toolBarImages) return;
    // Centres the image in the button: 16 pixels in a width of 28 start at 6. Vertically the added
    // 1 puts an odd spare pixel above the image, so 16 in a height of 23 start at 4.
    int x = (r.left + r.right - toolBarImageWidth) >> 1, y = (r.top + r.bottom - toolBarImageHeight + 1) >> 1;
    // A pressed button's image moves one pixel right and down, which makes it look pushed in.
    if (state & cdsSelected) {
        ++x;
        ++y;
    }
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, toolBarImages);
    // Each image starts at its index times the image width, so index 3 at 16 pixels begins at
    // column 48.
    TransparentBlt(dc, x, y, toolBarImageWidth, toolBarImageHeight, mem, toolBarImageWidth * button->ImageIndex, 0,
                   toolBarImageWidth, toolBarImageHeight, ToolBarMask);
    // The strip is selected out again because a bitmap can be in only one DC at a time and
    // LoadSkin must be able to delete it.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void MainSkin::PageLeftPanelDraw(HDC dc, const RECT& rect) {
    // Uses the toolbar gradient's top colour, so the panel matches the start of the toolbar.
    FillSolid(dc, rect, ToolBarTop);
}

// Keeps the menu bar's window the size of Panel9, whose height LoadSkin takes from the skin.
// Nothing happens until that window exists.
void MainSkin::Panel9Resize(MainSkinParts& p) {
    if (!p.MenuBar || !p.MenuBar->hwnd || !p.Panel9) return;
    SetWindowPos(p.MenuBar->hwnd, nullptr, 0, 0, p.Panel9->Width, p.Panel9->Height, 0x756);
}
