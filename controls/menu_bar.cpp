// The menu bar.
#include "controls/menu_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/antialiased.h"
#include "controls/gbk_cut.h"
#include "controls/self_paint.h"
#include "core/colour_blend.h"
#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "vcl/menus.h"
#include "win32/fileapi.h"
#include "win32/profile.h"

// Turns the top-level items of a menu into a painted strip of a window and its mouse messages into
// drop-downs, window commands and moves of the frame. LayoutItems measures the items into rects_,
// CountFitting limits how many are drawn and hit, and ShownItem leads from a rectangle's index
// back to its item, so the items must be laid out again when their visibility or captions change.
// Paint copies a cached background, which ComposeBackground renews when the size differs, and
// draws on top of it. OpenItem numbers a popup with CopyMenuToPopup and finds the chosen item with
// ClickMenuItemById, whose walks must count alike.
int32_t SkinLayout = 0;
int32_t SkinNumber = 0;

namespace {

const char* const kFeatureMenu = "特色功能";

// The path is relative to the current directory and follows the two globals as they are at the
// call. Two 11-character numbers make it 39 characters at the longest, so it fits the buffer.
std::string SkinIniPath() {
    char path[64];
    std::snprintf(path, sizeof path, ".\\skin\\%i\\%i\\skin.ini", SkinLayout, SkinNumber);
    return path;
}

// A missing image counts as 0 by 0, so callers can add and subtract widths without testing each
// handle.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// The positive height asks for the height of the character cell, not of the letters alone. The
// caller deletes the font.
HFONT ItemFont(const EMenuBar& bar) {
    return CreateFontA(bar.itemFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, bar.itemFontFace);
}

std::string CaptionOf(TMenuItem* item, size_t limit) {
    std::string c = item->GetCaption().c_str();
    c.resize(gbk::CutLength(c.data(), c.size(), limit));
    return c;
}

// The previous bitmap goes back at once, because a bitmap can be selected into only one DC at a
// time and the callers use mem for several images in turn.
void DrawImage(HDC dc, HDC mem, HBITMAP image, int x, int y, int w, int h) {
    if (!image) return;
    HGDIOBJ old = SelectObject(mem, image);
    BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
}

}  // namespace

void FillGradientBetween(uint32_t* pixels, int pitch, int rows, int xLeft, int xRight) {
    // The width test keeps span from going negative. With xLeft 9 and xRight 14, span is 3 and
    // columns 10 to 13 take steps 0 to 3. The end columns are only read, so xRight must lie below
    // pitch.
    if (xRight - xLeft < 2 || xLeft < 0) return;
    const int span = xRight - xLeft - 2;
    for (int y = 0; y < rows; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
        const uint32_t cl = row[xLeft], cr = row[xRight];
        for (int x = xLeft + 1; x < xRight; ++x) row[x] = BlendColour(cl, cr, x - xLeft - 1, span);
    }
}

// ---- building and clicking drop-downs ----

int CopyMenuToPopup(HMENU popup, TMenuItem* parent, int id) {
    for (int i = 0; i < parent->GetCount(); ++i) {
        TMenuItem* child = parent->GetItem(i);
        // A hidden child uses up no id. ClickMenuItemById skips by the same test, or the two
        // counts would drift apart.
        if (!child->GetVisible()) continue;
        HMENU sub = nullptr;
        if (child->GetCount() > 0) {
            // The click comes before the children are copied, so a handler that fills or changes
            // the submenu is seen in this popup.
            if (child->OnClick) child->OnClick(child);
            sub = CreatePopupMenu();
            // One count runs through all levels. For A, B with children B1 and B2, then C,
            // starting at 1: A is 1, B1 is 2, B2 is 3, B is 4 and C is 5.
            id = CopyMenuToPopup(sub, child, id);
        }
        std::string text = CaptionOf(child, 127);
        MENUITEMINFOA info{};
        info.cbSize = 48;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING | MIIM_FTYPE;
        info.fType = (child->IsLine() ? MFT_SEPARATOR : 0) | (child->GetBreak() == mbBarBreak ? MFT_MENUBARBREAK : 0) |
                     (child->GetRadioItem() ? MFT_RADIOCHECK : 0);
        info.fState = (child->GetChecked() ? MFS_CHECKED : 0) | (child->GetDefault() ? MFS_DEFAULT : 0) |
                      (child->GetEnabled() ? 0 : 3);
        info.wID = static_cast<UINT>(id);
        info.hSubMenu = sub;
        info.dwItemData = static_cast<ULONG_PTR>(child->Tag);
        info.dwTypeData = text.data();
        info.cch = static_cast<UINT>(text.size());
        // The id names the item to insert before. Ids only grow, so no item here has this one yet
        // and the new item goes to the end.
        InsertMenuItemA(popup, static_cast<UINT>(id), FALSE, &info);
        ++id;
    }
    return id;
}

// Repeats the numbering of CopyMenuToPopup without a popup, so the menu must not change between
// the two. Counting has to start at 1 or above, since 0 is the answer for "found and clicked".
int ClickMenuItemById(TMenuItem* parent, int id, int counter) {
    for (int i = 0; i < parent->GetCount(); ++i) {
        TMenuItem* child = parent->GetItem(i);
        if (!child->GetVisible()) continue;
        if (child->GetCount() > 0) {
            // The descendants are counted before their parent, as in the copy. A 0 from below ends
            // the search on every level, so no second item is clicked.
            counter = ClickMenuItemById(child, id, counter);
            if (counter == 0) return 0;
        }
        if (id == counter) {
            if (child->OnClick) child->OnClick(child);
            return 0;
        }
        ++counter;
    }
    return counter;
}

// ---- EMenuBar ----

EMenuBar::EMenuBar(TMainMenu* menu) : menu_(menu) {
    AssertGuiThread();
    ConfigureMgr* cfg = ConfigureMgr::Instance();
    SkinLayout = cfg->GetInt(CFG_DEFUI, "UI", "Layout", 1);
    SkinNumber = cfg->GetInt(CFG_DEFUI, "UI", "Skin", 1);
    // The test reads the path built from the two values just stored, so it must come after them.
    // When that skin has no skin.ini, both fall back to 0.
    if (GetFileAttributesA(SkinIniPath().c_str()) == INVALID_FILE_ATTRIBUTES) SkinLayout = SkinNumber = 0;
    std::strcpy(itemFontFace, "宋体");
    itemFontHeight = 12;
    std::strcpy(captionFontFace, "隶书");
    captionFontHeight = 14;
}

EMenuBar::~EMenuBar() {
    rects_.clear();
    // Of the bitmaps only the cache is deleted here; the skin's image handles are left alone.
    if (cache_) DeleteObject(cache_);
    cache_ = nullptr;
}

TMenuItem* EMenuBar::ShownItem(int position) const {
    if (!menu_) return nullptr;
    TMenuItem* items = menu_->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        TMenuItem* it = items->GetItem(i);
        // The same items are passed over as in LayoutItems, so position matches an index into
        // rects_. With File, a hidden item and Edit, position 1 is Edit. A negative position finds
        // nothing.
        if (!it->GetVisible() || it->GetCaption().IsEmpty()) continue;
        if (position-- == 0) return it;
    }
    return nullptr;
}

void EMenuBar::SetCaption(const char* text) {
    // At most 63 bytes are kept, leaving room for the terminator, and a double-byte character is
    // not split. Null text gives an empty caption.
    size_t n = text ? gbk::CutLength(text, std::strlen(text), sizeof caption_ - 1) : 0;
    std::memcpy(caption_, text ? text : "", n);
    caption_[n] = 0;
    if (hwnd) Redraw();
}

int EMenuBar::CountFitting(int w) const {
    // The right edges grow from item to item, so the count is also the length of the run that fits
    // from the left. With w 800 and a right image 200 wide, items ending before 600 count.
    int right = BitmapSize(rightImage).cx;
    return static_cast<int>(
        std::count_if(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.right < w - right; }));
}

void EMenuBar::LayoutItems() {
    // The indexes may mean other items after this, so the highlight is dropped first.
    hotItem_ = -1;
    int margin = GetPrivateProfileIntA("UI", "MenuBarMargin", 0, SkinIniPath().c_str());
    rects_.clear();
    HDC dc = ::GetDC(nullptr);
    HFONT font = ItemFont(*this);
    HGDIOBJ old = SelectObject(dc, font);
    int x = margin;
    TMenuItem* items = menu_ ? menu_->GetItems() : nullptr;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        TMenuItem* it = items->GetItem(i);
        if (!it->GetVisible()) continue;
        std::string caption = CaptionOf(it, 255);
        if (caption.empty()) continue;
        RECT m{0, 0, 0, 0};
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &m, DT_CALCRECT);
        // Each item is its text plus 24 pixels and starts where the last one ended: from x 10, a
        // text 30 wide gives 10 to 64 and the next item starts at 64.
        rects_.push_back(RECT{x, 2, x + m.right - m.left + 24, height - 2});
        x = rects_.back().right;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    fittingItems_ = CountFitting(width);
}

void EMenuBar::Resize(int w, int h) {
    // Only the vertical edges depend on the window's size. WM_SIZE calls this before the base has
    // seen the message, hence the sizes come as arguments and not from the width and height
    // fields.
    for (RECT& r : rects_) {
        r.top = 2;
        r.bottom = h - 2;
    }
    fittingItems_ = CountFitting(w);
}

void EMenuBar::ComposeBackground(HDC dc, int w, int h) {
    // The bitmap only grows, so shrinking the window reuses it. ForgetBackground zeroes the
    // capacity, which leads here and has the old bitmap deleted.
    if (!cache_ || capacityW_ < w || capacityH_ < h) {
        if (cache_) DeleteObject(cache_);
        capacityW_ = std::max(capacityW_, w);
        capacityH_ = std::max(capacityH_, h);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = capacityW_;
        // A negative height puts row 0 at the top, the order in which FillGradientBetween walks
        // the rows.
        info.bmiHeader.biHeight = -capacityH_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        cache_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &cacheBits_, nullptr, 0);
        // The cached size stays as it was on failure, so the next paint at this size tries again;
        // until then Paint leaves the background out.
        if (!cache_) {
            cacheBits_ = nullptr;
            capacityW_ = capacityH_ = 0;
            return;
        }
    }
    SIZE left = BitmapSize(leftImage), right = BitmapSize(rightImage);
    HDC mem = CreateCompatibleDC(dc);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, cache_);
    DrawImage(mem, src, leftImage, 0, 0, left.cx, left.cy);
    DrawImage(mem, src, rightImage, w - right.cx, 0, right.cx, right.cy);
    // GDI may still hold the two copies in its batch. The gradient reads its end colours straight
    // from the memory, so they must have arrived there.
    GdiFlush();
    // With a left image 100 wide, a right one 200 wide and w 800, the columns 100 to 599 are
    // filled from the colours at 99 and 600. Rows of 32-bit pixels need no padding, so the
    // capacity width is the pitch.
    if (leftImage && cacheBits_)
        FillGradientBetween(static_cast<uint32_t*>(cacheBits_), capacityW_, std::min<int>(left.cy, capacityH_),
                            left.cx - 1, w - right.cx);
    // The cache must leave this DC before Paint can select it into its own.
    SelectObject(mem, old);
    DeleteDC(src);
    DeleteDC(mem);
    cachedW_ = w;
    cachedH_ = h;
    ++compositions_;
}

void EMenuBar::Paint(HDC dc, int w, int h) {
    if (w != cachedW_ || h != cachedH_) ComposeBackground(dc, w, h);
    HDC mem = CreateCompatibleDC(dc);
    if (cache_) {
        HGDIOBJ old = SelectObject(mem, cache_);
        BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    SIZE minS = BitmapSize(minImage), maxS = BitmapSize(maxImage), closeS = BitmapSize(closeImage);
    SIZE restoreS = BitmapSize(restoreImage);
    bool maximized = FrameMaximized();
    // The buttons are set from the right edge: with w 800 and three images 20 wide, close starts
    // at 778, maximize at 758 and minimize at 738. LeftButtonDown uses the same sums, so change
    // both together.
    DrawImage(dc, mem, minImage, w - 2 - closeS.cx - maxS.cx - minS.cx, (h - minS.cy) / 2, minS.cx, minS.cy);
    if (maximized)
        DrawImage(dc, mem, restoreImage, w - 2 - closeS.cx - maxS.cx, (h - restoreS.cy) / 2, maxS.cx, maxS.cy);
    else
        DrawImage(dc, mem, maxImage, w - 2 - closeS.cx - maxS.cx, (h - maxS.cy) / 2, maxS.cx, maxS.cy);
    DrawImage(dc, mem, closeImage, w - 2 - closeS.cx, (h - closeS.cy) / 2, closeS.cx, closeS.cy);
    DeleteDC(mem);

    SetBkMode(dc, TRANSPARENT);
    HFONT font = ItemFont(*this);
    HGDIOBJ oldFont = SelectObject(dc, font);
    int shown = std::min<int>(fittingItems_, static_cast<int>(rects_.size()));
    for (int i = 0; i < shown; ++i) {
        TMenuItem* it = ShownItem(i);
        // The menu may show fewer items now than when it was laid out.
        if (!it) break;
        RECT r = rects_[i];
        std::string caption = CaptionOf(it, 127);
        if (i == hotItem_) {
            HBRUSH brush = CreateSolidBrush(hotBackgroundColour);
            HPEN pen = CreatePen(PS_SOLID, 1, ctrlBorderColour);
            HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
            RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
            SelectObject(dc, ob);
            SelectObject(dc, op);
            DeleteObject(brush);
            DeleteObject(pen);
        }
        // The feature menu keeps its highlight colour even while it is the hot item.
        SetTextColor(dc, caption == kFeatureMenu ? highlightTextColour
                         : i == hotItem_         ? ctrlBorderColour
                                                 : menuTextColour);
        RECT t = r;
        t.top += 1;
        // In a tall bar the text is centred in the upper part of its item. With h 41 the item runs
        // from 2 to 39, t from 3 to 39, and 36 * 7 / 9 = 28 moves its bottom to 31.
        if (t.bottom - t.top >= 32) t.bottom = t.top + (t.bottom - t.top) * 7 / 9;
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);

    if (caption_[0]) {
        HFONT cf = CreateFontA(captionFontHeight, 0, 0, 0, (captionFontStyle & 1) ? FW_BOLD : FW_NORMAL,
                               (captionFontStyle & 2) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, captionFontFace);
        HGDIOBJ of = SelectObject(dc, cf);
        SIZE text{};
        int length = static_cast<int>(std::strlen(caption_));
        GetTextExtentPoint32A(dc, caption_, length, &text);
        // The caption is centred between the last shown item and the right image. If no item fits,
        // the first one already reaches that image, so no room is left and the caption is not
        // drawn.
        int lastRight = shown > 0 ? rects_[shown - 1].right : rects_.empty() ? 0 : rects_[0].right;
        int free = w - BitmapSize(rightImage).cx - lastRight;
        if (free >= text.cx) {
            SetTextColor(dc, captionTextColour);
            TextOutAntialiased(dc, lastRight + (free - text.cx) / 2, (h - text.cy) / 2, caption_, length);
        }
        SelectObject(dc, of);
        DeleteObject(cf);
    }
}

// ---- input ----

HWND EMenuBar::MainFrame() const {
    // The frame is the parent of the bar's parent; null while either is missing, which callers
    // must expect.
    HWND parent = hwnd ? GetParent(hwnd) : nullptr;
    return parent ? GetParent(parent) : nullptr;
}

bool EMenuBar::FrameMaximized() const {
    HWND frame = MainFrame();
    return frame && IsZoomed(frame);
}

void EMenuBar::PostToFrame(UINT message, WPARAM wParam) {
    // Posted, not sent: the bar's own handler returns before the frame acts, which matters when
    // the command closes the window.
    if (HWND frame = MainFrame()) PostMessageA(frame, message, wParam, 0);
}

int EMenuBar::HitTest(int x, int y) const {
    POINT p{x, y};
    // Items that Paint leaves out cannot be hit either. PtInRect excludes the right edge, so the x
    // shared by two neighbours belongs to the right one.
    int n = std::min<int>(fittingItems_, static_cast<int>(rects_.size()));
    for (int i = 0; i < n; ++i)
        if (PtInRect(&rects_[i], p)) return i;
    return -1;
}

void EMenuBar::InvalidateItem(int index) {
    // Callers pass -1 for "no item" without a test.
    if (index >= 0 && index < static_cast<int>(rects_.size())) InvalidateRect(hwnd, &rects_[index], FALSE);
}

void EMenuBar::OpenItem(int index) {
    hotItem_ = index;
    Redraw();
    TMenuItem* item = ShownItem(index);
    // A disabled menu of the bar neither runs nor drops down, as a window's own menu bar does.
    if (!item || !item->GetEnabled()) {
        hotItem_ = -1;
        Redraw();
        return;
    }
    // The handler runs before the popup is built, so it can still fill in the children.
    if (item->OnClick) item->OnClick(item);
    HMENU popup = CreatePopupMenu();
    CopyMenuToPopup(popup, item, 1);
    // A menu whose click did its work and left nothing to show (a web link clears its items) drops nothing down:
    // an empty drop-down has no row to choose and would be tracked until something else closed it.
    if (GetMenuItemCount(popup) <= 0) {
        DestroyMenu(popup);
        if (!IsWindow(hwnd)) return;
        hotItem_ = -1;
        Redraw();
        return;
    }
    POINT p{rects_[index].left, rects_[index].bottom};
    ClientToScreen(hwnd, &p);
    // TPM_RETURNCMD returns the chosen id instead of sending a command, and 0 when nothing was
    // chosen, which is why the ids start at 1. Messages are dispatched meanwhile, so the window
    // may be gone afterwards.
    int command = TrackPopupMenu(popup, TPM_RETURNCMD, p.x, p.y, 0, hwnd, nullptr);
    DestroyMenu(popup);
    if (!IsWindow(hwnd)) return;
    hotItem_ = -1;
    Redraw();
    // The search walks the menu items, not the popup, so the popup can be destroyed before. The
    // click comes last because its handler may do anything to the bar.
    if (command >= 1) ClickMenuItemById(item, command, 1);
}

LRESULT EMenuBar::LeftButtonDown(int x, int y) {
    int w = width, r = BitmapSize(rightImage).cx;
    int minW = BitmapSize(minImage).cx, maxW = BitmapSize(maxImage).cx, closeW = BitmapSize(closeImage).cx;
    // With w 800 and r 200 this part starts at 606. The window buttons are tested first and win
    // where zones overlap; then 683 to 755 posts 0 and 606 to 678 posts 1. A press that meets none
    // of them is still used up.
    if (x >= w - r + 6) {
        if (x >= w - 2 - closeW) {
            if (y < 16) PostToFrame(WM_SYSCOMMAND, SC_CLOSE);
        } else if (x >= w - 2 - maxW - closeW) {
            if (y < 16) PostToFrame(WM_SYSCOMMAND, FrameMaximized() ? SC_RESTORE : SC_MAXIMIZE);
        } else if (x >= w - 2 - minW - maxW - closeW) {
            if (y < 16) PostToFrame(WM_SYSCOMMAND, SC_MINIMIZE);
        } else if (x >= w - r + 83 && x < w - r + 156) {
            PostToFrame(WM_MENUBAR_COMMAND, 0);
        } else if (x < w - r + 79) {
            PostToFrame(WM_MENUBAR_COMMAND, 1);
        }
        return 0;
    }
    int hit = HitTest(x, y);
    if (hit >= 0) {
        OpenItem(hit);
        return 0;
    }
    // A press on an empty part starts a drag. Capture keeps the moves coming when the mouse leaves
    // the bar, and the stored point is what WM_MOUSEMOVE measures from.
    SetCapture(hwnd);
    pressX_ = x;
    pressY_ = y;
    return 0;
}

LRESULT EMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The signed form matters during a drag, when the captured mouse can be left of or above the
    // bar.
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
        case WM_ERASEBKGND:
            return AnswerSelfPaint(hwnd, message, wParam, [this](HDC dc, int w, int h) { Paint(dc, w, h); });
        case WM_MOUSEMOVE: {
            // A leave notice is given once per request, so the flag is cleared on WM_MOUSELEAVE
            // and the next move asks again.
            if (!leaveTracking_) {
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, HOVER_DEFAULT};
                TrackMouseEvent(&t);
                leaveTracking_ = 1;
            }
            int hit = HitTest(x, y);
            if (hit != hotItem_) {
                InvalidateItem(hotItem_);
                InvalidateItem(hit);
                hotItem_ = hit;
                UpdateWindow(hwnd);
            }
            HWND frame = MainFrame();
            // Capture tells a drag begun on the bar from a button pressed elsewhere. Pressed at x
            // 50 and now at 53, the frame moves 3 to the right; the bar moves along, so the same
            // screen point reads 50 again.
            if ((wParam & MK_LBUTTON) && GetCapture() == hwnd && frame && !IsZoomed(frame)) {
                RECT r;
                GetWindowRect(frame, &r);
                SetWindowPos(frame, nullptr, r.left + x - pressX_, r.top + y - pressY_, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            leaveTracking_ = 0;
            if (hotItem_ >= 0) {
                InvalidateItem(hotItem_);
                hotItem_ = -1;
                UpdateWindow(hwnd);
            }
            return 0;
        case WM_LBUTTONDOWN:
            return LeftButtonDown(x, y);
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_LBUTTONDBLCLK:
            // The left corner closes the window, as the icon of a title bar does, and is tested
            // before the items. Elsewhere only a spot off the items toggles the size.
            if (x >= 1 && x < 20 && y >= 1 && y < height)
                PostToFrame(WM_SYSCOMMAND, SC_CLOSE);
            else if (x < width - BitmapSize(rightImage).cx + 7 && HitTest(x, y) < 0)
                PostToFrame(WM_SYSCOMMAND, FrameMaximized() ? SC_RESTORE : SC_MAXIMIZE);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return 0;
        case WM_SIZE:
            Resize(LOWORD(lParam), HIWORD(lParam));
            break;
        default:
            break;
    }
    return EWnd::WindowProc(message, wParam, lParam);
}
