// Tab controls, page controls and tab sets.
#include "vcl/tabs.h"

#include <algorithm>
#include <map>
#include <string>

#include "win32/wingdi.h"

namespace {

// Tab texts are measured once per font: tab geometry is asked for on every pointer move while hot tracking.
int TextWidth(HWND hwnd, TFont* font, const AnsiString& text) {
    // Allocated once and never deleted, so no destructor runs at exit while a control might still
    // measure text.
    static auto* cache = new std::map<std::pair<HFONT, std::string>, int>;
    HFONT handle = font->GetHandle();
    auto key = std::make_pair(handle, std::string(text.c_str()));
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, handle);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &size);
    // The old font goes back into the DC before the release, so the caller's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // Emptied as a whole once it outgrows the limit; the tabs in use are measured again at the
    // next request.
    if (cache->size() > 4096) cache->clear();
    (*cache)[key] = size.cx;
    return size.cx;
}

// A font height may be negative in GDI, where the sign tells character height from cell height;
// just the size matters for the layout.
int FontPixels(TFont* font) {
    int h = font->GetHeight();
    return h < 0 ? -h : h;
}

// Side of the square scroll buttons. Layout, hit testing and painting of both controls use it, so
// the drawn buttons and the clickable areas move together.
constexpr int kArrowWidth = 16;

void DrawArrowButton(HDC dc, RECT r, bool left, bool enabled) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Builds the triangle from four columns of 1, 3, 5 and 7 pixels. The tip is the first column:
    // at cx - 2 growing rightwards for left, at cx + 1 growing leftwards for right.
    for (int i = 0; i < 4; ++i) {
        int x = left ? cx - 2 + i : cx + 1 - i;
        for (int y = cy - i; y <= cy + i; ++y) SetPixelV(dc, x, y, c);
    }
}

}  // namespace

// ---- the tab strip ----

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner), tabs_(new TStringList) {
    width_ = 289;
    height_ = 193;
    tabStop_ = true;
    // Any edit of the list, also one made directly by its user, goes through TabsChanged, which
    // brings the index, scroll position and layout back in line.
    tabs_->OnChange = [this](TObject*) { TabsChanged(); };
}

TCustomTabControl::~TCustomTabControl() {
    // Detached first, so nothing the list does while it is deleted can call into a control that is
    // being destroyed.
    tabs_->OnChange = nullptr;
    delete tabs_;
}

// tabs_ remains the list created in the constructor, which the destructor deletes; the list passed
// in is not taken over.
void TCustomTabControl::SetTabs(TStrings* tabs) {
    tabs_->Assign(tabs);
}

// Restores the index rules after the list changed: tabIndex_ is below the count, or -1 for an
// empty list, and firstTab_ names an existing tab or is 0. OnChanging and OnChange stay silent.
void TCustomTabControl::TabsChanged() {
    int count = tabs_->GetCount();
    if (tabIndex_ >= count) tabIndex_ = count - 1;
    // The first tab added to an empty strip becomes the selected one, quietly, as the native control does.
    if (tabIndex_ < 0 && count > 0) tabIndex_ = 0;
    firstTab_ = std::clamp(firstTab_, 0, std::max(count - 1, 0));
    // The old number may now belong to another tab or to none; the next mouse move sets it again.
    hotTab_ = -1;
    // Going from no tabs to some, or back, moves the top of the display rectangle, so the children
    // have to be laid out again.
    Realign();
    Invalidate();
}

// Sets the selection without OnChanging or OnChange; SelectTab is the way that asks and reports.
// -1 clears the selection, and an index out of range is ignored.
void TCustomTabControl::SetTabIndex(int index) {
    if (index < -1 || index >= tabs_->GetCount() || index == tabIndex_) return;
    tabIndex_ = index;
    if (index >= 0 && index < firstTab_) firstTab_ = index;
    while (HandleAllocated() && index >= 0 && TabRect(index).Width() == 0 && firstTab_ < index) ++firstTab_;
    Invalidate();
}

int TCustomTabControl::GetTabHeight() const {
    return FontPixels(font_) + 8;
}

// Gives the tab's place in the strip, or an empty rectangle when it is scrolled off, does not fit
// or there is no window; callers read a zero width as hidden. With a client width of 200 and three
// tabs of 80, the total of 242 exceeds 198, so room drops to 164: the tabs lie at 2..82 and
// 82..162, and the third is hidden.
TRect TCustomTabControl::TabRect(int index) const {
    int count = tabs_->GetCount();
    if (index < firstTab_ || index >= count || !HandleAllocated()) return TRect();
    int w = GetClientRect().Width();
    int room = w - 2;
    int x = 2, total = 2;
    std::vector<int> widths(count);
    for (int i = 0; i < count; ++i) {
        widths[i] = TextWidth(GetHandle(), font_, tabs_->Get(i)) + 12;
        total += widths[i];
    }
    // Tabs that do not all fit scroll behind two arrow buttons at the strip's right end.
    if (total > room) room = w - 2 * kArrowWidth - 4;
    for (int i = firstTab_; i < index; ++i) x += widths[i];
    // The first tab in view is returned even when it is wider than the room. So one tab can always
    // be seen, and the scrolling in SetTabIndex reaches its target.
    if (x + widths[index] > room && index > firstTab_) return TRect();
    return TRect(x, 2, x + widths[index], 2 + GetTabHeight());
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const {
    for (int i = firstTab_; i < tabs_->GetCount(); ++i) {
        TRect r = TabRect(i);
        // Tabs after the first hidden one start still further right, so the search can end here.
        if (r.Width() == 0) break;
        if (r.Contains(x, y)) return i;
    }
    return -1;
}

TRect TCustomTabControl::GetDisplayRect() const {
    TRect client = TCustomControl::GetClientRect();
    int top = tabs_->GetCount() ? 2 + GetTabHeight() : 0;
    // The maxima keep width and height from going negative in a control smaller than its borders
    // and strip.
    return TRect(4, top + 4, std::max<int>(client.right - 4, 4), std::max<int>(client.bottom - 4, top + 4));
}

void TCustomTabControl::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    // The rectangle from the base class is replaced, not narrowed: aligned children get exactly
    // the display area.
    rect = GetDisplayRect();
}

bool TCustomTabControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    if (OnChange) OnChange(this);
}

// The path for mouse and keyboard: ask OnChanging, switch, then report through Change. While the
// handler runs, tabIndex_ is still the old tab and pendingTab_ holds the wanted one. Indexes out
// of range return false, so callers may pass tabIndex_ - 1 or + 1 unchecked.
bool TCustomTabControl::SelectTab(int index) {
    if (index < 0 || index >= tabs_->GetCount() || index == tabIndex_) return false;
    pendingTab_ = index;
    const bool allowed = CanChange();
    pendingTab_ = -1;
    if (!allowed) return false;
    SetTabIndex(index);
    Change();
    return true;
}

void TCustomTabControl::InvalidateTab(int index) {
    if (!HandleAllocated() || index < 0) return;
    TRect r = TabRect(index);
    if (r.Width() == 0) return;
    // The active tab is painted two pixels beyond its rectangle, and that margin has to be
    // repainted too.
    InflateRect(&r, 2, 2);
    InvalidateRect(GetHandle(), &r, FALSE);
}

void TCustomTabControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN: {
            int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            int w = TCustomControl::GetClientRect().Width();
            TRect strip(0, 2, w, 2 + GetTabHeight());
            // A hidden last tab means there is more to the right. Scrolled to the end this is
            // false, but the buttons still work through firstTab_ > 0, so that one can go back.
            bool arrows = tabs_->GetCount() && TabRect(tabs_->GetCount() - 1).Width() == 0;
            if ((arrows || firstTab_ > 0) && strip.Contains(x, y) && x >= w - 2 * kArrowWidth - 2) {
                // Must match the button positions in Paint. With a client width of 200 the left
                // button covers 166..181 and the right one starts at 182.
                if (x < w - kArrowWidth - 2)
                    firstTab_ = std::max(firstTab_ - 1, 0);
                else if (arrows)
                    ++firstTab_;
                Invalidate();
            } else if (int i = IndexOfTabAt(x, y); i >= 0) {
                if (CanFocus() && !Focused()) SetFocus();
                SelectTab(i);
            }
            break;
        }
        case WM_MOUSEMOVE:
            if (hotTrack_) {
                int i = IndexOfTabAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
                // Repaints just the tab left and the tab entered, and nothing while the pointer
                // stays on the same one.
                if (i != hotTab_) {
                    InvalidateTab(hotTab_);
                    InvalidateTab(i);
                    hotTab_ = i;
                }
            }
            break;
        case WM_MOUSELEAVE:
            if (hotTab_ >= 0) {
                InvalidateTab(hotTab_);
                hotTab_ = -1;
            }
            break;
        case WM_GETDLGCODE:
            // Asks the dialog handling to send the arrow keys here instead of using them to move
            // the focus.
            message.Result = DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN:
            switch (message.WParam) {
                case VK_LEFT:
                case VK_UP:
                    // At the first tab this passes -1, which SelectTab turns down; the keys do not
                    // wrap round.
                    SelectTab(tabIndex_ - 1);
                    return;
                case VK_RIGHT:
                case VK_DOWN:
                    SelectTab(tabIndex_ + 1);
                    return;
                case VK_HOME:
                    SelectTab(0);
                    return;
                case VK_END:
                    SelectTab(tabs_->GetCount() - 1);
                    return;
                default:
                    break;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The base class handles the focus change before the tab is invalidated, because Paint
            // draws the focus rectangle by what Focused() says.
            TCustomControl::Dispatch(message);
            InvalidateTab(tabIndex_);
            return;
        case WM_ERASEBKGND:
            // Reports the background as erased. Paint fills the whole client area itself, and a
            // separate erase would flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

// Draws from back to front: the frame of the display area, the inactive tabs, then the active tab
// over its neighbours and the frame's upper edge, and the scroll buttons last. Changing this order
// would let the neighbours cut into the active tab.
void TCustomTabControl::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    TRect client = TCustomControl::GetClientRect();
    HBRUSH face = CreateSolidBrush(ColorToRGB(color_));
    FillRect(dc, &client, face);
    int count = tabs_->GetCount();
    int top = count ? 2 + GetTabHeight() : 0;
    RECT frame{0, top, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    DeleteObject(face);
    if (!count) return;
    HGDIOBJ oldFont = SelectObject(dc, font_->GetHandle());
    SetBkMode(dc, TRANSPARENT);
    auto caption = [&](int i, RECT r, bool active) {
        bool hot = hotTrack_ && i == hotTab_ && !active;
        SetTextColor(dc, !enabled_ ? GetSysColor(COLOR_GRAYTEXT)
                         : hot     ? GetSysColor(COLOR_HOTLIGHT)
                                   : ColorToRGB(font_->GetColor()));
        AnsiString text = tabs_->Get(i);
        DrawTextA(dc, text.c_str(), text.Length(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (active && Focused()) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    };
    for (int i = firstTab_; i < count; ++i) {
        if (i == tabIndex_) continue;
        TRect r = TabRect(i);
        if (r.Width() == 0) break;
        RECT e = r;
        // One pixel longer, so the side edges run into the frame below.
        e.bottom += 1;
        DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        caption(i, r, false);
    }
    TRect a = TabRect(tabIndex_);
    if (a.Width() > 0) {
        // The active tab stands out of the row and opens into the display area.
        RECT r{a.left - 2, a.top - 2, a.right + 2, a.bottom + 2};
        HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
        // Reaches two pixels below the tab and so wipes out the frame's raised upper edge there,
        // which makes tab and page look like one surface.
        FillRect(dc, &r, b);
        DeleteObject(b);
        r.bottom -= 1;
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        caption(tabIndex_, RECT{a.left, a.top - 1, a.right, a.bottom}, true);
    }
    if (firstTab_ > 0 || TabRect(count - 1).Width() == 0) {
        int w = client.right, y = 2 + (GetTabHeight() - kArrowWidth) / 2;
        DrawArrowButton(dc, RECT{w - 2 * kArrowWidth - 2, y, w - kArrowWidth - 2, y + kArrowWidth}, true,
                        firstTab_ > 0);
        DrawArrowButton(dc, RECT{w - kArrowWidth - 2, y, w - 2, y + kArrowWidth}, false,
                        TabRect(count - 1).Width() == 0);
    }
    // The font belongs to font_, so the DC gets its earlier one back.
    SelectObject(dc, oldFont);
}

// ---- pages ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    controlStyle_ |= csAcceptsControls;
    // A sheet starts hidden; ShowActive of its page control decides when it is seen.
    visible_ = false;
}

TTabSheet::~TTabSheet() {
    // Leaves the page list while still a valid object, so pages_ keeps no pointer to a destroyed
    // sheet.
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    // Set before InsertPage, since the PagesChanged call in there asks for GetTabIndex, which is
    // -1 for a sheet without a page control.
    pageControl_ = pc;
    if (pc) pc->InsertPage(this);
}

// Counts sheets with hidden tabs too, unlike GetTabIndex. With A, B and C where B's tab is hidden,
// C has page index 2 but tab index 1.
int TTabSheet::GetPageIndex() const {
    if (!pageControl_) return -1;
    for (int i = 0; i < pageControl_->GetPageCount(); ++i)
        if (pageControl_->GetPage(i) == this) return i;
    return -1;
}

void TTabSheet::SetPageIndex(int index) {
    if (pageControl_) pageControl_->MovePage(this, index);
}

void TTabSheet::SetTabVisible(bool v) {
    if (tabVisible_ == v) return;
    tabVisible_ = v;
    if (pageControl_) pageControl_->PagesChanged();
}

// Translates the page into a position in tabs_, which PagesChanged fills from the visible tabs in
// the same order. A hidden tab has no position and gives -1.
int TTabSheet::GetTabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (int i = 0; i < pageControl_->GetPageCount(); ++i) {
        TTabSheet* p = pageControl_->GetPage(i);
        if (p == this) return n;
        if (p->tabVisible_) ++n;
    }
    return -1;
}

void TTabSheet::SetText(AnsiString text) {
    TWinControl::SetText(std::move(text));
    // The strip holds copies of the captions, so a new text needs the list rebuilt.
    if (pageControl_) pageControl_->PagesChanged();
}

TPageControl::~TPageControl() {
    // Sheets may outlive the control; with the pointer cleared, their destructor does not call
    // RemovePage on it.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

TTabSheet* TPageControl::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->SetParent(this);
    // The first sheet with a visible tab becomes active on its own, without an event.
    if (!active_ && page->tabVisible_) active_ = page;
    PagesChanged();
}

void TPageControl::RemovePage(TTabSheet* page) {
    std::erase(pages_, page);
    // Cleared before PagesChanged, so the sheet no longer counts itself as part of this control.
    page->pageControl_ = nullptr;
    if (active_ == page) {
        active_ = nullptr;
        for (TTabSheet* p : pages_)
            if (p->tabVisible_) {
                active_ = p;
                break;
            }
    }
    PagesChanged();
}

// index is the position after the sheet was taken out: moving A to 2 in A, B, C gives B, C, A.
// Values out of range go to the nearest end.
void TPageControl::MovePage(TTabSheet* page, int index) {
    std::erase(pages_, page);
    index = std::clamp(index, 0, GetPageCount());
    pages_.insert(pages_.begin() + index, page);
    PagesChanged();
}

// Rebuilds the strip from the pages after any change of order, caption or visibility. pages_ and
// active_ are the source; tabs_ and tabIndex_ are derived from them here.
void TPageControl::PagesChanged() {
    auto onChange = tabs_->OnChange;
    // With the handler in place, Clear would run TabsChanged on a half-built list and upset the
    // selection and scroll position. It is put back afterwards and TabsChanged is called once by
    // hand.
    tabs_->OnChange = nullptr;
    tabs_->Clear();
    for (TTabSheet* p : pages_)
        if (p->tabVisible_) tabs_->Add(p->GetText());
    tabs_->OnChange = onChange;
    if (active_ && !active_->tabVisible_) active_ = nullptr;
    // Taken from the page again, because tabs added, removed or moved before it shift its number.
    tabIndex_ = active_ ? active_->GetTabIndex() : -1;
    TabsChanged();
    ShowActive();
}

void TPageControl::ShowActive() {
    TRect r = GetDisplayRect();
    for (TTabSheet* p : pages_) {
        // The bounds are set before the page is shown, so it appears in place. Other pages keep
        // old bounds until their turn.
        if (p == active_) p->SetBounds(r.left, r.top, r.Width(), r.Height());
        p->SetVisible(p == active_);
    }
}

int TPageControl::GetActivePageIndex() const {
    return active_ ? active_->GetPageIndex() : -1;
}

// Switches without OnChanging or OnChange. A sheet of another control is ignored; null leaves no
// page shown. A sheet whose tab is hidden can be active as well, and the strip then has no
// selected tab.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) return;
    active_ = page;
    tabIndex_ = page ? page->GetTabIndex() : -1;
    ShowActive();
    Invalidate();
}

void TPageControl::SetActivePageIndex(int index) {
    // An index out of range becomes null in GetPage, so -1 hides all pages.
    SetActivePage(GetPage(index));
}

void TPageControl::SelectNextPage(bool forward) {
    int count = tabs_->GetCount();
    if (count < 2) return;
    // Adding count - 1 is a step back that stays positive for the modulo: with three tabs, back
    // from 0 is (0 + 2) % 3 = 2. It goes through SelectTab, so OnChanging may refuse.
    SelectTab(((tabIndex_ < 0 ? 0 : tabIndex_) + (forward ? 1 : count - 1)) % count);
}

// Runs after SelectTab has set tabIndex_, and finds the page for it. The page is shown before the
// base class fires OnChange, so a handler already sees the new active page.
void TPageControl::Change() {
    active_ = nullptr;
    for (TTabSheet* p : pages_)
        if (p->GetTabIndex() == tabIndex_ && tabIndex_ >= 0) active_ = p;
    ShowActive();
    TCustomTabControl::Change();
}

void TPageControl::Resize() {
    // The active page fills the display rectangle, which has just changed.
    ShowActive();
    TCustomTabControl::Resize();
}

// ---- the tab set ----

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner), tabs_(new TStringList) {
    width_ = 185;
    height_ = 21;
    // Unlike the tab strip above, a first tab added here is not selected: tabIndex_ is only
    // lowered when it lies past the end.
    tabs_->OnChange = [this](TObject*) {
        if (tabIndex_ >= tabs_->GetCount()) tabIndex_ = tabs_->GetCount() - 1;
        Invalidate();
    };
}

TTabSet::~TTabSet() {
    tabs_->OnChange = nullptr;
    delete tabs_;
}

void TTabSet::SetTabs(TStrings* tabs) {
    tabs_->Assign(tabs);
}

void TTabSet::SetTabIndex(int index) {
    if (index < -1 || index >= tabs_->GetCount() || index == tabIndex_) return;
    // The change is offered to OnChange first, whoever makes it.
    bool allow = true;
    // The handler sees the new index while tabIndex_ is still the old one. Clearing the selection
    // with -1 is not offered and cannot be refused.
    if (OnChange && index >= 0) OnChange(this, index, allow);
    if (!allow) return;
    tabIndex_ = index;
    if (index >= 0 && index < firstIndex_) firstIndex_ = index;
    while (HandleAllocated() && index >= 0 && ItemRect(index).Width() == 0 && firstIndex_ < index) ++firstIndex_;
    Invalidate();
    // Comes last, so a click handler reads the new index; it runs for changes made by code as well
    // as by mouse.
    Click();
}

void TTabSet::SetStartMargin(int v) {
    startMargin_ = std::max(v, 0);
    Invalidate();
}

void TTabSet::SetEndMargin(int v) {
    endMargin_ = std::max(v, 0);
    Invalidate();
}

void TTabSet::SetSelectedColor(TColor c) {
    selectedColor_ = c;
    Invalidate();
}

void TTabSet::SetUnselectedColor(TColor c) {
    unselectedColor_ = c;
    Invalidate();
}

void TTabSet::SetFirstIndex(int v) {
    // Callers may pass one too few or too many, as the arrow buttons do; an empty list gives 0.
    firstIndex_ = std::clamp(v, 0, std::max(tabs_->GetCount() - 1, 0));
    Invalidate();
}

int TTabSet::TabWidth(int index) const {
    if (!HandleAllocated()) return 0;
    return TextWidth(GetHandle(), font_, tabs_->Get(index)) + 16;
}

// Empty means hidden, as in TabRect. With a width of 185, no margins and three tabs of 70, the
// total of 210 does not fit, so the buttons take 32 and room is 153: two tabs end at 70 and 140,
// the third is hidden.
TRect TTabSet::ItemRect(int index) const {
    if (index < firstIndex_ || index >= tabs_->GetCount()) return TRect();
    int total = startMargin_;
    for (int i = 0; i < tabs_->GetCount(); ++i) total += TabWidth(i);
    int room = width_ - endMargin_;
    // A scrolled set keeps the space for the buttons even if the rest would fit, since the left
    // one is needed to go back.
    if (total > room || firstIndex_ > 0) room = width_ - 2 * kArrowWidth - endMargin_;
    int x = startMargin_;
    for (int i = firstIndex_; i < index; ++i) x += TabWidth(i);
    int w = TabWidth(index);
    if (x + w > room) return TRect();
    return TRect(x, 0, x + w, height_);
}

int TTabSet::ItemAtPos(const TPoint& p) const {
    for (int i = firstIndex_; i < tabs_->GetCount(); ++i) {
        TRect r = ItemRect(i);
        if (r.Width() == 0) break;
        if (r.Contains(p.x, p.y)) return i;
    }
    return -1;
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // The same test as in Paint, so clicks go to the buttons exactly when they are drawn.
        bool arrows = firstIndex_ > 0 || (tabs_->GetCount() && ItemRect(tabs_->GetCount() - 1).Width() == 0);
        if (arrows && x >= width_ - 2 * kArrowWidth) {
            if (x < width_ - kArrowWidth)
                SetFirstIndex(firstIndex_ - 1);
            else if (ItemRect(tabs_->GetCount() - 1).Width() == 0)
                SetFirstIndex(firstIndex_ + 1);
        } else if (int i = ItemAtPos(TPoint(x, y)); i >= 0) {
            SetTabIndex(i);
        }
    }
    // Runs for every button and place, after the selection, so an inherited mouse handler finds
    // the new tab index.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TTabSet::Dispatch(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return;
    }
    TCustomControl::Dispatch(message);
}

void TTabSet::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    RECT all{0, 0, width_, height_};
    HBRUSH back = CreateSolidBrush(ColorToRGB(color_));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // The line the tabs hang from; the selected tab breaks through it.
    HPEN dark = CreatePen(PS_SOLID, 1, ColorToRGB(clBlack));
    HGDIOBJ oldPen = SelectObject(dc, dark);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, width_, 0);
    HGDIOBJ oldFont = SelectObject(dc, font_->GetHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(font_->GetColor()));
    for (int i = firstIndex_; i < tabs_->GetCount(); ++i) {
        TRect r = ItemRect(i);
        if (r.Width() == 0) break;
        bool selected = i == tabIndex_;
        // A trapezoid with its wide side at the top, drawn in by four pixels at each side towards
        // the bottom, so the tab seems to hang from the line.
        POINT pts[4] = {{r.left, 0}, {r.left + 4, r.bottom - 2}, {r.right - 4, r.bottom - 2}, {r.right, 0}};
        HBRUSH fill = CreateSolidBrush(ColorToRGB(selected ? selectedColor_ : unselectedColor_));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        Polygon(dc, pts, 4);
        // A brush has to be out of the DC before it can be deleted; the pens below follow the same
        // rule.
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
        if (selected) {
            HPEN face = CreatePen(PS_SOLID, 1, ColorToRGB(selectedColor_));
            SelectObject(dc, face);
            // Paints over the black line in the tab's own colour, from one pixel inside the left
            // corner. LineTo leaves out its end point, so the right corner stays black.
            MoveToEx(dc, r.left + 1, 0, nullptr);
            LineTo(dc, r.right, 0);
            SelectObject(dc, dark);
            DeleteObject(face);
        }
        AnsiString text = tabs_->Get(i);
        RECT tr{r.left, 0, r.right, r.bottom - 2};
        DrawTextA(dc, text.c_str(), text.Length(), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (firstIndex_ > 0 || (tabs_->GetCount() && ItemRect(tabs_->GetCount() - 1).Width() == 0)) {
        int y = (height_ - kArrowWidth) / 2;
        DrawArrowButton(dc, RECT{width_ - 2 * kArrowWidth, y, width_ - kArrowWidth, y + kArrowWidth}, true,
                        firstIndex_ > 0);
        DrawArrowButton(dc, RECT{width_ - kArrowWidth, y, width_, y + kArrowWidth}, false,
                        ItemRect(tabs_->GetCount() - 1).Width() == 0);
    }
    SelectObject(dc, oldFont);
    // The earlier pen goes back first, because dark must not be deleted while selected.
    SelectObject(dc, oldPen);
    DeleteObject(dark);
}
