// TControl: what every visual control has (bounds, alignment and anchors, visibility, enabling, colour and font
// with their parent's defaults, caption, hint, cursor, mouse and click events) and the message path each control
// is reached by: WindowProc (WndProc by default) -> Dispatch -> DefaultHandler.
#pragma once

#include <functional>

#include "vcl/component.h"
#include "vcl/events.h"
#include "vcl/gditools.h"
#include "vcl/types.h"

// Declares the state and virtual hooks that windowed and windowless controls share. Position and
// size changes from the inline setters all end in SetBounds, so a derived class has one place to
// react to them. The Property members pair a getter with a setter, which lets callers write an
// assignment and still run the setter's rules. Messages take a separate path, where each stage may
// answer or pass the message on. Derived constructors write the protected fields directly to
// choose other defaults before the control is in use.
class TWinControl;
class TPopupMenu;

// The message travels by reference, so a handler gives its answer by writing Result in the same
// object.
typedef std::function<void(TMessage& Message)> TWndMethod;
// MousePos is in client coordinates, (-1, -1) when the request came from the keyboard.
typedef std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)> TContextPopupEvent;

// Control style bits.
enum TControlStyleFlag : uint32_t {
    // Each value is its own bit, so styles combine with | and are tested with &. A new style has
    // to take an unused power of two, the next being 2048.
    csAcceptsControls = 1,
    csCaptureMouse = 2,
    csClickEvents = 4,
    csFramed = 8,
    csSetCaption = 16,
    csOpaque = 32,
    csDoubleClicks = 64,
    csFixedWidth = 128,
    csFixedHeight = 256,
    csNoStdEvents = 512,
    csReplicatable = 1024,
};
// A plain integer, because or-ing two enumerators yields an integer that C++ will not turn back
// into the enum without a cast.
typedef uint32_t TControlStyle;

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // The message path; WindowProc can be replaced, WndProc and Dispatch overridden.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);
    // An override answers the messages it knows and hands the rest to its base class.
    // TGraphicControl does this for WM_PAINT; leaving out the base call would cut off the later
    // stages.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

    virtual void SetBounds(int left, int top, int width, int height);
    virtual void Invalidate();
    virtual void Repaint();
    void Update();
    // Show and Hide go through the virtual SetVisible, so an override there sees these calls too.
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void BringToFront();
    void SendToBack();
    bool GetShowing() const;
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;
    virtual TRect GetClientRect() const;
    virtual void Click();
    virtual bool HasHandleParent() const;

    int GetLeft() const { return left_; }
    // Changes one edge and passes the other three fields as they are. On a control at 0, 5 sized
    // 80 by 20, SetLeft(10) calls SetBounds(10, 5, 80, 20). Setting several edges this way makes
    // one SetBounds call for each, so use SetBounds itself to change them together.
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    int GetTop() const { return top_; }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    int GetWidth() const { return width_; }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    int GetHeight() const { return height_; }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // Derived from the virtual GetClientRect, so a class that overrides the rectangle gets a
    // matching client width and height without further work.
    virtual int GetClientWidth() const { return GetClientRect().Width(); }
    virtual void SetClientWidth(int v);
    virtual int GetClientHeight() const { return GetClientRect().Height(); }
    virtual void SetClientHeight(int v);
    // Right and bottom lie just past the control: left 10 and width 50 give right 60.
    // SetBoundsRect takes the same form, so a rectangle read here can be written back unchanged.
    TRect GetBoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    void SetBoundsRect(TRect r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    bool GetParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont* GetFont() const { return font_; }
    // Copies the settings into the control's own font object. The font_ pointer stays the same,
    // and the caller keeps the object it passed in.
    void SetFont(TFont* font) { font_->Assign(font); }
    bool GetParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    virtual AnsiString GetText() const;
    virtual void SetText(AnsiString text);
    AnsiString GetHint() const { return hint_; }
    // Takes the string by value and moves it into place, which saves a second copy. Nothing is
    // repainted.
    void SetHint(AnsiString hint) { hint_ = std::move(hint); }
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TControlStyle GetControlStyle() const { return controlStyle_; }
    // Replaces the whole mask. To add one style, or it with GetControlStyle() first, or the
    // default bits are lost.
    void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    bool GetMouseInClient() const { return mouseInClient_; }

    Property<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    Property<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    Property<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    Property<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    Property<TControl, int, &TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{this};
    Property<TControl, int, &TControl::GetClientHeight, &TControl::SetClientHeight> ClientHeight{this};
    ReadProperty<TControl, TRect, &TControl::GetClientRect> ClientRect{this};
    Property<TControl, TRect, &TControl::GetBoundsRect, &TControl::SetBoundsRect> BoundsRect{this};
    // SetParent is virtual, and a call through a member pointer still dispatches virtually, so
    // assigning to Parent reaches a derived class's override.
    Property<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};
    Property<TControl, TAlign, &TControl::GetAlign, &TControl::SetAlign> Align{this};
    Property<TControl, TAnchors, &TControl::GetAnchors, &TControl::SetAnchors> Anchors{this};
    Property<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
    ReadProperty<TControl, bool, &TControl::GetShowing> Showing{this};
    Property<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
    Property<TControl, TColor, &TControl::GetColor, &TControl::SetColor> Color{this};
    Property<TControl, bool, &TControl::GetParentColor, &TControl::SetParentColor> ParentColor{this};
    Property<TControl, TFont*, &TControl::GetFont, &TControl::SetFont> Font{this};
    Property<TControl, bool, &TControl::GetParentFont, &TControl::SetParentFont> ParentFont{this};
    // Caption and Text are two names for one string: both use GetText and SetText, so a write to
    // either shows in the other.
    Property<TControl, AnsiString, &TControl::GetText, &TControl::SetText> Caption{this};
    Property<TControl, AnsiString, &TControl::GetText, &TControl::SetText> Text{this};
    Property<TControl, AnsiString, &TControl::GetHint, &TControl::SetHint> Hint{this};
    Property<TControl, bool, &TControl::GetShowHint, &TControl::SetShowHint> ShowHint{this};
    Property<TControl, TCursor, &TControl::GetCursor, &TControl::SetCursor> Cursor{this};
    Property<TControl, TControlStyle, &TControl::GetControlStyle, &TControl::SetControlStyle> ControlStyle{this};
    Property<TControl, TPopupMenu*, &TControl::GetPopupMenu, &TControl::SetPopupMenu> PopupMenu{this};

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    // Like every std::function it may be empty, and calling it then throws, so test it before the
    // call.
    TContextPopupEvent OnContextPopup;

  protected:
    // C++ lets a derived class reach protected members only through its own type. Friendship is
    // what lets TWinControl touch fields such as parent_ on a child it holds as a plain TControl.
    friend class TWinControl;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void Resize();
    virtual void Changed();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void DoContextPopup(const TPoint& mousePos, bool& handled);
    void RequestAlign();
    void UpdateAnchorRules();
    virtual void VisibleChanging() {}
    void FontChanged();

    // Derived constructors may write the size here directly, as TDateTimePicker does. That avoids
    // calling the virtual SetBounds on a half-built object.
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    // Distances kept by right and bottom anchors: from the control's right (bottom) edge to the parent's.
    int anchorRight_ = 0, anchorBottom_ = 0;
    // No real size is negative, so -1 can be told apart from a recorded parent size of 0.
    int anchorParentWidth_ = -1, anchorParentHeight_ = -1;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    // The two parent flags start out different: a new control has its own colour but follows its
    // parent's font.
    bool parentColor_ = false;
    // Unlike the other pointers here it has no initialiser, so the constructor must set it before
    // anything reads the font.
    TFont* font_;
    bool parentFont_ = true;
    AnsiString text_;
    AnsiString hint_;
    bool showHint_ = false;
    TCursor cursor_ = crDefault;
    // The default leaves out csAcceptsControls; TCustomControl adds that bit in its constructor.
    TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TPopupMenu* popupMenu_ = nullptr;
    bool mouseInClient_ = false;
    bool clicking_ = false;
    bool settingFont_ = false;
};
