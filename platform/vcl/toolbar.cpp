// Tool bars.
#include "vcl/toolbar.h"

#include "vcl/imagelist.h"
#include "win32/wingdi.h"

// ---- TToolButton ----

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    width_ = 23;
    height_ = 22;
    // Assigned rather than or-ed, so the base class's flags are dropped. Capturing the mouse lets
    // MouseUp arrive even for a release outside the button, where the press has to end without a
    // click.
    controlStyle_ = csCaptureMouse | csDoubleClicks;
}

// Null when the button has no parent or sits on something other than a tool bar, so callers test
// the result.
TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(parent_);
}

void TToolButton::SetParent(TWinControl* parent) {
    TGraphicControl::SetParent(parent);
    // Runs after the base call because ToolBar() reads parent_, which has to name the new parent
    // by then.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetImageIndex(int i) {
    imageIndex_ = i;
    Invalidate();
}

void TToolButton::SetWrap(bool v) {
    wrap_ = v;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    // The style decides the width the bar gives the button, so the whole row is laid out again,
    // not just this button repainted.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

// A grouped check button releases the others of its group (the adjacent grouped check buttons).
void TToolButton::SetDown(bool v) {
    if (down_ == v) return;
    down_ = v;
    // Only pressing affects other buttons: SetDown(false) skips this block, so a group can end up
    // with none down. The loop looks at all of the parent's controls, wherever they sit.
    if (v && grouped_ && parent_) {
        for (int i = 0; i < parent_->GetControlCount(); ++i)
            if (auto* other = dynamic_cast<TToolButton*>(parent_->GetControl(i));
                other && other != this && other->grouped_ && other->style_ == tbsCheck && other->down_) {
                other->down_ = false;
                other->Invalidate();
            }
    }
    Invalidate();
}

void TToolButton::Click() {
    // The state changes before the base Click, so a click handler already sees the new Down. A
    // grouped button asks for true each time, and clicking one that is down therefore leaves it
    // down.
    if (style_ == tbsCheck) SetDown(grouped_ ? true : !down_);
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && enabled_ && style_ != tbsSeparator && style_ != tbsDivider) {
        pressed_ = true;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The flag is saved and cleared before the base call and Click, so handlers run by either find
    // the button no longer pressed.
    bool was = pressed_;
    pressed_ = false;
    Invalidate();
    TGraphicControl::MouseUp(button, shift, x, y);
    // A click needs both a press that began on this button and a release inside it; dragging off
    // before releasing cancels it. Nothing touches the object after Click.
    if (button == mbLeft && was && GetClientRect().Contains(x, y)) Click();
}

void TToolButton::Dispatch(TMessage& message) {
    if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
        hot_ = message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TGraphicControl::Dispatch(message);
}

void TToolButton::Paint() {
    TToolBar* bar = ToolBar();
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    if (style_ == tbsSeparator || style_ == tbsDivider) {
        if (style_ == tbsDivider) {
            // Only the left edge of this rectangle is drawn, giving an etched line in the middle
            // of the gap: a button 8 wide and 22 high gets it at x 3 to 5, y 2 to 20.
            RECT line{width_ / 2 - 1, 2, width_ / 2 + 1, height_ - 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        }
        // Gaps leave before the custom-draw code, so no button event is raised for them.
        return;
    }
    TCustomDrawState state =
        (pressed_ ? cdsSelected : 0) | (down_ ? cdsChecked : 0) | (hot_ ? cdsHot : 0) | (enabled_ ? 0 : cdsDisabled);
    auto advanced = [&](TCustomDrawStage stage) {
        bool defaultDraw = true;
        if (!bar || !bar->OnAdvancedCustomDrawButton) return defaultDraw;
        int saved = SaveDC(dc);
        // Moves the origin so that the handler can draw in bar coordinates: for a button at (46,
        // 2) the origin shifts by (-46, -2), and the bar's point (46, 2) falls on the button's own
        // corner.
        OffsetViewportOrgEx(dc, -left_, -top_, nullptr);
        TCanvas* barCanvas = bar->GetCanvas();
        barCanvas->SetHandle(dc);
        barCanvas->Font->Assign(bar->GetFont());
        bar->OnAdvancedCustomDrawButton(bar, this, state, stage, defaultDraw);
        // The bar's canvas only borrows this DC, so it is detached before RestoreDC undoes the
        // shifted origin.
        barCanvas->SetHandle(nullptr);
        RestoreDC(dc, saved);
        return defaultDraw;
    };
    if (!advanced(cdPrePaint)) return;
    if (bar && bar->OnCustomDrawButton) {
        bool defaultDraw = true;
        bar->OnCustomDrawButton(bar, this, state, defaultDraw);
        // Leaving here skips cdPostPaint as well as the default drawing.
        if (!defaultDraw) return;
    }
    RECT r{0, 0, width_, height_};
    bool sunken = pressed_ || down_;
    // On a flat bar the border appears only while the button is hot, pressed or down. A button
    // without a bar is treated as flat.
    if (sunken || hot_ || (bar && !bar->GetFlat()))
        DrawEdge(dc, &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    TCustomImageList* images = bar ? bar->GetImages() : nullptr;
    int shift = sunken ? 1 : 0;
    int textTop = 0;
    if (images && imageIndex_ >= 0) {
        int x = (width_ - images->GetWidth()) / 2 + shift;
        // With captions the image stays 3 pixels from the top to leave room for text below it;
        // otherwise it is centred. A 16-pixel image in a 22-pixel button gets y = 3, or 4 when
        // sunken.
        int y = (bar && bar->GetShowCaptions() ? 3 : (height_ - images->GetHeight()) / 2) + shift;
        images->Draw(c, x, y, imageIndex_, enabled_);
        textTop = y + images->GetHeight();
    }
    if (bar && bar->GetShowCaptions() && !text_.IsEmpty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(enabled_ ? font_->GetColor() : clGrayText));
        RECT t{shift, textTop + shift, width_ + shift, height_ + shift};
        DrawTextA(dc, text_.c_str(), text_.Length(), &t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    advanced(cdPostPaint);
}

// ---- TToolBar ----

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
    align_ = alTop;
    height_ = 29;
    width_ = 150;
    controlStyle_ |= csAcceptsControls;
}

int TToolBar::GetButtonCount() const {
    int n = 0;
    for (TControl* c : controls_)
        if (dynamic_cast<TToolButton*>(c)) ++n;
    return n;
}

// The index counts tool buttons only, separators included. It is decremented just for those, as
// the test for b comes first: with an edit box, A and B on the bar, index 1 gives B. A negative or
// too large index gives null.
TToolButton* TToolBar::GetButton(int index) const {
    for (TControl* c : controls_)
        if (auto* b = dynamic_cast<TToolButton*>(c); b && index-- == 0) return b;
    return nullptr;
}

void TToolBar::SetImages(TCustomImageList* list) {
    images_ = list;
    // Asks the list to report its destruction; Notification then clears images_, so Paint is not
    // left with a dangling pointer.
    if (list) list->FreeNotification(this);
    Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_) {
        images_ = nullptr;
        Invalidate();
    }
}

void TToolBar::SetButtonWidth(int w) {
    buttonWidth_ = w;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int h) {
    buttonHeight_ = h;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TToolBar::SetShowCaptions(bool v) {
    showCaptions_ = v;
    Invalidate();
}

// Buttons sit left to right in the order they were added; separators are 8 pixels wide; a wrapped button ends
// its row.
void TToolBar::ArrangeButtons() {
    // AlignControls also calls this method, so the flag stops a layout set off by SetBounds below
    // from nesting inside this one.
    if (arranging_) return;
    arranging_ = true;
    int x = 0, y = 2;
    // Walks a copy of the list, so a change to controls_ during SetBounds cannot invalidate the
    // loop.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        auto* b = dynamic_cast<TToolButton*>(c);
        // A hidden button takes no space, and its Wrap has no effect either.
        if (!b || !b->GetVisible()) continue;
        bool gap = b->GetStyle() == tbsSeparator || b->GetStyle() == tbsDivider;
        int w = gap ? 8 : buttonWidth_;
        // With the default sizes a button, a separator and a button land at x = 0, 23 and 31. If
        // the last one wraps, the next row starts at x = 0, y = 24.
        b->SetBounds(x, y, w, buttonHeight_);
        x += w;
        if (b->GetWrap()) {
            x = 0;
            y += buttonHeight_;
        }
    }
    arranging_ = false;
}

void TToolBar::AlignControls(TControl* control, TRect& rect) {
    TCustomControl::AlignControls(control, rect);
    ArrangeButtons();
}

// The background is erased first (the custom-draw event may take that over); the advanced event's cdPrePaint
// then draws over it, before the buttons.
void TToolBar::Paint() {
    TCanvas* c = GetCanvas();
    bool erase = true;
    if (OnCustomDraw) OnCustomDraw(this, GetClientRect(), erase);
    if (erase) {
        c->Brush->SetColor(color_);
        c->FillRect(GetClientRect());
    }
    // This event fires even when OnCustomDraw has turned the fill off. Its defaultDraw is not read
    // afterwards, so setting it to false suppresses nothing.
    if (OnAdvancedCustomDraw) {
        bool defaultDraw = true;
        OnAdvancedCustomDraw(this, GetClientRect(), cdPrePaint, defaultDraw);
    }
}
