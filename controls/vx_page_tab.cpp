// TVXPageTab: the sloped page-tab strip.
#include "controls/vx_page_tab.h"

#include <algorithm>
#include <cstdlib>

#include "win32/wingdi.h"
#include "win32/winuser.h"

// Lays out and paints a strip of sloped tabs between two scroll buttons. The layout has a fixed
// order, each step using the one before: Geometry places the buttons, MeasureTitles fills
// titleWidths_, CalculateTabRects turns the widths into tabRects_ and end_, and PaintTitles draws
// that range. first_ is the first tab shown from its start, the tab before it shows only its
// slope, and end_ is one past the last tab laid out. Setters, mouse and keys change this state and
// repaint at once through Draw, which lends the canvas a window DC when it has none.
COLORREF ShadeColor(COLORREF colour, int percent, bool lighten) {
    percent = std::clamp(percent, 0, 100);
    auto channel = [&](int c) { return lighten ? c + percent * (255 - c) / 100 : c - percent * c / 100; };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

TVXPageTab::TVXPageTab(TComponent* owner) : TCustomControl(owner), titles_(new TStringList) {
    SetBounds(0, 0, 188, 24);
    SetColor(clBackground);
    SetParentFont(false);
    font_->SetName("Tahoma");
    font_->SetSize(9);
    font_->SetStyle(fsBold);
    font_->SetColor(static_cast<TColor>(0xFFFFFF));
    font_->SetCharset(DEFAULT_CHARSET);
}

TVXPageTab::~TVXPageTab() {
    delete titles_;
}

int TVXPageTab::TitleCount() const {
    // The rectangle and width tables hold 128 titles; titles added to the list directly past them are not shown.
    return std::min(titles_->GetCount(), kMaxTitles);
}

void TVXPageTab::WndProc(TMessage& message) {
    TCustomControl::WndProc(message);
    switch (message.Msg) {
        case WM_GETDLGCODE:
            // Set after the base class has run, so this answer stands; without it a dialog would
            // use the arrow keys to move the focus and KeyDown would not see them.
            message.Result = DLGC_WANTARROWS;
            break;
        case WM_KEYDOWN: {
            WORD key = static_cast<WORD>(message.WParam);
            TShiftState shift = 0;
            if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
            if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
            if (key) KeyDown(key, shift);
            break;
        }
        case WM_KEYUP: {
            WORD key = static_cast<WORD>(message.WParam);
            KeyUp(key, 0);
            break;
        }
        case CM_COLORCHANGED:
            Draw(&TVXPageTab::PaintTitles);
            break;
        case CM_FONTCHANGED:
            // A new font changes the text widths, so the rectangles have to be rebuilt before the
            // titles are painted.
            CalculateTitlesWidth();
            Draw(&TVXPageTab::PaintTitles);
            break;
        default:
            break;
    }
}

void TVXPageTab::Draw(void (TVXPageTab::*step)()) {
    TCanvas* canvas = GetCanvas();
    // A canvas that already has a DC is in the middle of a paint, so the step draws there and
    // leaves the DC to whoever set it.
    if (canvas->HandleAllocated()) {
        (this->*step)();
        return;
    }
    if (!HandleAllocated()) return;
    HDC dc = GetDC(handle_);
    if (!dc) return;
    int saved = SaveDC(dc);
    canvas->SetHandle(dc);
    canvas->Font->Assign(font_);
    // The steps read left_, right_ and arrows_, and the control may have been resized since those
    // were last set.
    Geometry();
    (this->*step)();
    // Clearing the handle tells the next Draw that no DC is lent. RestoreDC then puts back the
    // objects that were selected before the step, ahead of the release.
    canvas->SetHandle(nullptr);
    RestoreDC(dc, saved);
    ReleaseDC(handle_, dc);
}

void TVXPageTab::PaintTo(HDC dc) {
    TCanvas* canvas = GetCanvas();
    int saved = SaveDC(dc);
    canvas->SetHandle(dc);
    canvas->Font->Assign(font_);
    Paint();
    canvas->SetHandle(nullptr);
    RestoreDC(dc, saved);
}

void TVXPageTab::Geometry() {
    int fh = font_->GetHeight();
    // A negative font height is the character height itself: -12 gives buttons 12 pixels wide.
    if (fh < 0) {
        charHeight_ = -fh;
    } else {
        // A font given by its cell height: the character height is the cell less its internal leading, so the
        // buttons keep a width instead of collapsing to nothing.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_->GetHandle());
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        DeleteDC(dc);
        charHeight_ = std::max(1, static_cast<int>(tm.tmHeight - tm.tmInternalLeading));
    }
    int w = Width, h = Height, c = charHeight_;
    // Each button is one character height wide and as tall as the strip. At 188 by 24 with a
    // character height of 12, left_ spans 0 to 12 and right_ 176 to 188, and the left arrow has
    // its tip at (4, 12) and its base from (8, 8) to (8, 16).
    left_ = TRect(0, 0, c, h);
    right_ = TRect(w - c, 0, w, h);
    int cy = h >> 1;
    int cx = left_.left + ((left_.right - left_.left) >> 1);
    arrows_[0] = {TPoint(cx - 2, cy), TPoint(cx + 2, cy - 4), TPoint(cx + 2, cy + 4)};
    int rx = w - (c >> 1);
    arrows_[1] = {TPoint(rx + 2, cy), TPoint(rx - 2, cy - 4), TPoint(rx - 2, cy + 4)};
    // Entries 2 and 3 are the pressed arrows: the same triangles moved one pixel outward.
    arrows_[2] = arrows_[0];
    arrows_[3] = arrows_[1];
    for (auto& p : arrows_[2]) p.x -= 1;
    for (auto& p : arrows_[3]) p.x += 1;
}

void TVXPageTab::Paint() {
    GetCanvas()->Pen->SetWidth(1);
    Geometry();
    PaintSpinButtons();
    // Measuring again on each full paint also takes in titles that were changed in the list
    // directly.
    CalculateTitlesWidth();
    PaintTitles();
}

void TVXPageTab::PaintSpinButtons() {
    HDC dc = GetCanvas()->GetHandle();
    // The buttons take their colours as RGB values, unconverted.
    HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(borderColor_));
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(buttonColor_));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, left_.left, left_.top, left_.right, left_.bottom);
    Rectangle(dc, right_.left, right_.top, right_.right, right_.bottom);
    HPEN arrowPen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(arrowColor_));
    HBRUSH arrowBrush = CreateSolidBrush(static_cast<COLORREF>(arrowColor_));
    SelectObject(dc, arrowPen);
    SelectObject(dc, arrowBrush);
    auto polygon = [&](const std::array<TPoint, 3>& a) {
        POINT p[3] = {{a[0].x, a[0].y}, {a[1].x, a[1].y}, {a[2].x, a[2].y}};
        Polygon(dc, p, 3);
    };
    // pressed_ is 0 for the left button and 1 for the right; other values draw both arrows at
    // rest.
    polygon(arrows_[pressed_ == 0 ? 2 : 0]);
    polygon(arrows_[pressed_ == 1 ? 3 : 1]);
    // A pen or brush must be out of the DC before it is deleted. The saved pair is the one from
    // before the first selection, so putting it back frees all four objects.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(arrowPen);
    DeleteObject(arrowBrush);
}

void TVXPageTab::CalculateTitlesWidth() {
    Geometry();
    MeasureTitles(0, TitleCount());
    CalculateTabRects();
}

void TVXPageTab::MeasureTitles(int from, int to) {
    // Remembers how many leading titles have a valid width, which is where AddTitle resumes.
    measured_ = to;
    TCanvas* canvas = GetCanvas();
    if (canvas->HandleAllocated()) {
        canvas->Font->Assign(font_);
        for (int i = from; i < to; ++i) titleWidths_[static_cast<size_t>(i)] = canvas->TextWidth(titles_->Get(i));
        return;
    }
    // Without a canvas DC a memory DC with the same font does the measuring, so titles can be
    // added before the window exists.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_->GetHandle());
    for (int i = from; i < to; ++i) {
        AnsiString t = titles_->Get(i);
        SIZE s{};
        GetTextExtentPoint32A(dc, t.c_str(), t.Length(), &s);
        titleWidths_[static_cast<size_t>(i)] = s.cx;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

void TVXPageTab::CalculateTabRects() {
    int n = TitleCount();
    int s = slope_, h = Height;
    // Assumes that every title fits; the loop lowers this when it meets the right button.
    end_ = n;
    for (int i = std::max(first_ - 1, 0); i < n; ++i) {
        TRect r;
        if (i == first_ - 1) {
            // The tab before first_ gets a rectangle one slope wide beside the left button, enough
            // to be clicked, and the first whole tab starts where it ends.
            r = TRect(left_.right, 0, left_.right + s, h);
        } else {
            int l = i == first_ ? left_.right + s : tabRects_[static_cast<size_t>(i - 1)].right;
            // The width is the text plus four slopes and 8 pixels. With a slope of 5, left_ ending
            // at 12 and a text of 40, the first tab runs from 17 to 85.
            r = TRect(l, 0, l + titleWidths_[static_cast<size_t>(i)] + 4 * s + 8, h);
        }
        // The tab that reaches the right button is cut one slope before it and ends the layout.
        // Rectangles from end_ on keep older values and must not be read.
        if (r.right > right_.left - s) {
            r.right = right_.left - s;
            tabRects_[static_cast<size_t>(i)] = r;
            end_ = i + 1;
            return;
        }
        tabRects_[static_cast<size_t>(i)] = r;
    }
}

void TVXPageTab::PaintTitles() {
    TCanvas* canvas = GetCanvas();
    int s = slope_, ch = CharHeight();
    TBrushStyle savedStyle = canvas->Brush->GetStyle();
    canvas->Brush->SetStyle(bsSolid);
    canvas->Brush->SetColor(color_);
    // Clears the space between the buttons, so tabs from an earlier scroll position do not remain.
    canvas->FillRect(TRect(left_.right, left_.top, right_.left, right_.bottom));
    canvas->Font->Assign(font_);
    for (int i = std::max(first_ - 1, 0); i < end_; ++i) {
        // Neighbouring tabs overlap by their slopes, each drawn over the one before it; the active
        // tab is left out here and drawn last, to lie on top of both neighbours.
        if (i == active_) continue;
        canvas->Pen->SetColor(borderColor_);
        canvas->Brush->SetStyle(bsSolid);
        canvas->Brush->SetColor(buttonColor_);
        const TRect& r = tabRects_[static_cast<size_t>(i)];
        if (i >= first_) {
            // The shape is wider than its rectangle at the top and narrower at the bottom: for 17
            // to 85 with a slope of 5, the top edge runs from 12 to 90 and the bottom from 22 to
            // 80.
            TPoint p[4] = {TPoint(r.left - s, r.top), TPoint(r.right + s, r.top), TPoint(r.right - s, r.bottom),
                           TPoint(r.left + s, r.bottom)};
            canvas->Polygon(p, 4);
            // A clear brush keeps the text from painting a background box over the tab.
            canvas->Brush->SetStyle(bsClear);
            canvas->TextRect(r, r.left + 2 * s + 4, r.top + ((r.bottom - r.top - ch) >> 1), titles_->Get(i));
        } else if (s != 0) {
            // This triangle is what remains of the tab scrolled out to the left: the end of its
            // right slope. With a slope of 0 nothing of it would show.
            TPoint p[3] = {TPoint(left_.right, left_.top), TPoint(left_.right + 2 * s, left_.top),
                           TPoint(left_.right, left_.bottom)};
            canvas->Polygon(p, 3);
        }
    }
    canvas->Brush->SetStyle(savedStyle);
    if (first_ - 1 <= active_ && active_ < end_) PaintActiveTitle();
}

void TVXPageTab::PaintActiveTitle() {
    // Setters reach this directly through Draw, and active_ is 0 even in an empty strip, so the
    // range is checked before the tables are read.
    if (active_ < first_ - 1 || active_ >= end_ || active_ < 0 || active_ >= TitleCount()) return;
    TCanvas* canvas = GetCanvas();
    int s = slope_, ch = CharHeight();
    canvas->Pen->SetColor(activeButtonColor_);
    canvas->Brush->SetStyle(bsSolid);
    canvas->Brush->SetColor(activeButtonColor_);
    if (active_ == first_ - 1) {
        if (s != 0) {
            TPoint p[3] = {TPoint(left_.right, left_.top), TPoint(left_.right + 2 * s, left_.top),
                           TPoint(left_.right, left_.bottom)};
            canvas->Polygon(p, 3);
        }
        return;
    }
    const TRect& r = tabRects_[static_cast<size_t>(active_)];
    TPoint p[4] = {TPoint(r.left - s, r.top), TPoint(r.right + s, r.top), TPoint(r.right - s, r.bottom),
                   TPoint(r.left + s, r.bottom)};
    canvas->Polygon(p, 4);
    if (s == 0 && r.bottom > r.top) {
        // Flat tabs: the active one lightens from its middle row toward both edges, by up to 40 percent.
        COLORREF base = ColorToRGB(buttonColor_);
        // For a tab 24 pixels high mid is 12: row 12 is lightened by 0 percent and row 1 by 11 *
        // 80 / 24 = 36.
        int mid = (r.top + r.bottom) / 2, span = r.bottom - r.top;
        auto row = [&](int y) {
            canvas->Pen->SetColor(static_cast<TColor>(ShadeColor(base, std::abs(y - mid) * 80 / span, true)));
            canvas->MoveTo(r.left, y);
            canvas->LineTo(r.right, y);
        };
        for (int y = mid; y >= r.top + 1; --y) row(y);
        for (int y = mid; y <= r.bottom - 1; ++y) row(y);
    }
    TBrushStyle savedStyle = canvas->Brush->GetStyle();
    // Changes the canvas's font only; font_ keeps the ordinary colour, and PaintTitles assigns it
    // to the canvas again.
    canvas->Font->SetColor(activeFontColor_);
    canvas->Brush->SetStyle(bsClear);
    // In an uncut tab, centring gives the same left inset as the other tabs have, two slopes plus
    // 4, so a title does not shift when its tab becomes active.
    canvas->TextRect(r, r.left + ((r.right - r.left - titleWidths_[static_cast<size_t>(active_)]) >> 1),
                     r.top + ((r.bottom - r.top - ch) >> 1), titles_->Get(active_));
    canvas->Brush->SetStyle(savedStyle);
}

void TVXPageTab::BringActiveIntoView() {
    int s = slope_;
    // Walks left from the active tab, taking off widths until the next one would pass the left
    // button. With left_ ending at 12, right_ starting at 176, a slope of 5 and tabs 60 wide, x
    // goes from 166 to 106, 46 and -14: for active tab 3 the walk stops at 1 and first_ becomes 2.
    int x = right_.left - 2 * s;
    int j = active_;
    for (; j >= 0; --j) {
        // Each tab takes its whole laid-out width (text, four slopes and the 8-pixel margin); counting less would
        // leave the active tab cut off or not laid out at all.
        x -= titleWidths_[static_cast<size_t>(j)] + 4 * s + 8;
        if (x < left_.right) break;
    }
    // If not even the active tab fits, j + 1 would lie past it; the minimum keeps it as the first
    // tab, cut at the right.
    first_ = std::min(j + 1, active_);
}

bool TVXPageTab::TitlesRemainRight(int extra) const {
    // An empty strip (or one not laid out yet) has no last tab to read.
    if (end_ < 1 || end_ > TitleCount()) return false;
    const size_t last = static_cast<size_t>(end_ - 1);
    // Adds the text width to the left edge instead of reading the right edge, because that one may
    // have been cut at the button and would hide the overflow.
    return right_.left < tabRects_[last].left + titleWidths_[last] + extra;
}

void TVXPageTab::AddTitle(const char* title) {
    if (!title || titles_->GetCount() >= kMaxTitles) return;
    titles_->Add(title);
    // The titles held were measured in the current font when it was set; only those added since need measuring
    // (re-measuring every title on each add made filling a strip quadratic).
    Geometry();
    // Starting no later than the last title makes sure the new one is measured even if titles were
    // removed directly; titles added directly lie past measured_ and are covered too.
    MeasureTitles(std::min(measured_, TitleCount() - 1), TitleCount());
    CalculateTabRects();
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::ClearTitle() {
    titles_->Clear();
    // first_ has to be reset before the layout, which starts from it. OnTitleChange is not raised
    // for this change.
    first_ = end_ = active_ = 0;
    CalculateTitlesWidth();
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::SetTitles(TStrings* titles) {
    if (!titles) return;
    titles_->Clear();
    int n = std::min(titles->GetCount(), kMaxTitles);
    for (int i = 0; i < n; ++i) titles_->AddObject(titles->Get(i), titles->GetObject(i));
    first_ = end_ = active_ = 0;
    CalculateTitlesWidth();
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::SetActiveTabItem(int index) {
    // The active index again, or one out of range, changes nothing and raises no event.
    if (index == active_ || index < 0 || index >= TitleCount()) return;
    active_ = index;
    // The tests below need a current end_, and BringActiveIntoView needs current widths.
    CalculateTitlesWidth();
    if (active_ < first_)
        first_ = active_;
    else if (active_ >= end_)
        BringActiveIntoView();
    // Runs before the relayout and repaint, so those show what the handler changes; after a click
    // on a tab the handler runs last instead.
    if (OnTitleChange) OnTitleChange(this, active_);
    CalculateTabRects();
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::SetFontColor(TColor colour) {
    font_->SetColor(colour);
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::SetActiveFontColor(TColor c) {
    if (c == activeFontColor_) return;
    activeFontColor_ = c;
    // The test starts at first_, not one before it, since a tab reduced to its slope shows no
    // text.
    if (first_ <= active_ && active_ < end_) Draw(&TVXPageTab::PaintActiveTitle);
}

void TVXPageTab::SetBorderColor(TColor c) {
    if (c == borderColor_) return;
    borderColor_ = c;
    // The border colour is used by both buttons and tabs, so the whole control is repainted.
    Draw(&TVXPageTab::Paint);
}

void TVXPageTab::SetArrowColor(TColor c) {
    if (c == arrowColor_) return;
    arrowColor_ = c;
    Draw(&TVXPageTab::PaintSpinButtons);
}

void TVXPageTab::SetButtonColor(TColor c) {
    if (c == buttonColor_) return;
    buttonColor_ = c;
    Draw(&TVXPageTab::Paint);
}

void TVXPageTab::SetActiveButtonColor(TColor c) {
    if (c == activeButtonColor_) return;
    activeButtonColor_ = c;
    if (first_ - 1 <= active_ && active_ < end_) Draw(&TVXPageTab::PaintActiveTitle);
}

void TVXPageTab::SetSlope(int s) {
    if (s == slope_) return;
    slope_ = s;
    Draw(&TVXPageTab::PaintTitles);
}

void TVXPageTab::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        Geometry();
        POINT pt{x, y};
        RECT l = left_, r = right_;
        if (PtInRect(&l, pt)) {
            pressed_ = 0;
            Draw(&TVXPageTab::PaintSpinButtons);
            // The button is drawn pressed even when there is nothing left to scroll; a press moves
            // the strip by one tab at most.
            if (first_ >= 1) {
                --first_;
                CalculateTabRects();
                Draw(&TVXPageTab::PaintTitles);
            }
        } else if (PtInRect(&r, pt)) {
            pressed_ = 1;
            Draw(&TVXPageTab::PaintSpinButtons);
            if (TitlesRemainRight(9 * slope_)) {
                ++first_;
                CalculateTabRects();
                Draw(&TVXPageTab::PaintTitles);
            }
        } else {
            for (int i = std::max(first_ - 1, 0); i < end_; ++i) {
                RECT t = tabRects_[static_cast<size_t>(i)];
                // Hits are tested on the upright rectangles, not on the slopes. A click on the
                // active tab does nothing and raises no event.
                if (i == active_ || !PtInRect(&t, pt)) continue;
                active_ = i;
                // A tab showing only its slope becomes the first whole one; a last tab that runs
                // past the right end is scrolled into view.
                if (i == first_ - 1)
                    first_ = i;
                else if (i == end_ - 1 && TitlesRemainRight(5 * slope_))
                    BringActiveIntoView();
                CalculateTabRects();
                Draw(&TVXPageTab::PaintTitles);
                if (OnTitleChange) OnTitleChange(this, active_);
                break;
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TVXPageTab::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // 0xFF matches neither button, so both arrows return to rest wherever the mouse is released.
    pressed_ = 0xFF;
    Draw(&TVXPageTab::PaintSpinButtons);
    TCustomControl::MouseUp(button, shift, x, y);
}

void TVXPageTab::KeyDown(WORD& key, TShiftState) {
    // The arrow keys scroll the strip and leave active_ alone, so the active tab may move out of
    // view.
    if (key == VK_LEFT) {
        if (first_ > 0) --first_;
    } else if (key == VK_RIGHT) {
        if (TitlesRemainRight(5 * slope_)) ++first_;
    } else {
        return;
    }
    CalculateTabRects();
    Draw(&TVXPageTab::PaintTitles);
}
