// TToolBar and TToolButton: a row of buttons with images from an image list, laid out left to right, painted by
// the bar (or by the form through the custom-draw events).
#pragma once

#include "vcl/customcontrol.h"

// Declares a bar that owns the layout and shared look, and buttons that keep their own state and
// paint themselves. A button finds its bar through its parent and asks it to lay out the row again
// when its style, wrap or parent changes. In return it reads the bar's images, flat look and
// caption setting while painting, and raises the bar's button events. The bar itself paints only
// the background.
class TCustomImageList;
class TToolBar;

// Only tbsCheck changes Down on a click. tbsSeparator and tbsDivider are gaps of fixed width that
// ignore presses; the divider also draws a line.
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// Has no window of its own, being a TGraphicControl, and works without a tool bar as parent: it
// then has no images, captions or custom drawing.
class TToolButton : public TGraphicControl {
  public:
    explicit TToolButton(TComponent* owner);
    void Click() override;
    void SetParent(TWinControl* parent) override;
    TToolBar* ToolBar() const;

    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    TToolButtonStyle GetStyle() const { return style_; }
    void SetStyle(TToolButtonStyle s);
    bool GetDown() const { return down_; }
    void SetDown(bool v);
    bool GetGrouped() const { return grouped_; }
    // Only stores the flag. Other buttons are released the next time a grouped button goes down,
    // not here.
    void SetGrouped(bool v) { grouped_ = v; }
    bool GetWrap() const { return wrap_; }
    void SetWrap(bool v);
    bool GetHot() const { return hot_; }
    bool GetPressed() const { return pressed_; }

    Property<TToolButton, int, &TToolButton::GetImageIndex, &TToolButton::SetImageIndex> ImageIndex{this};
    Property<TToolButton, TToolButtonStyle, &TToolButton::GetStyle, &TToolButton::SetStyle> Style{this};
    Property<TToolButton, bool, &TToolButton::GetDown, &TToolButton::SetDown> Down{this};
    Property<TToolButton, bool, &TToolButton::GetGrouped, &TToolButton::SetGrouped> Grouped{this};
    // The next button starts a new row.
    Property<TToolButton, bool, &TToolButton::GetWrap, &TToolButton::SetWrap> Wrap{this};

  protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  private:
    // A negative index means no image.
    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    // down_ is the lasting state of a check button, while pressed_ holds only from mouse down to
    // mouse up. Either one draws the button sunken.
    bool down_ = false, grouped_ = false, hot_ = false, pressed_ = false, wrap_ = false;
};

// DefaultDraw arrives as true; a handler that has filled the background itself sets it to false.
typedef std::function<void(TToolBar* Sender, const TRect& ARect, bool& DefaultDraw)> TToolBarCustomDrawEvent;
// State combines flags for pressed, down, hot and disabled, so test single bits instead of
// comparing the whole value.
typedef std::function<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)>
    TToolBarCustomDrawButtonEvent;

// The advanced custom-draw events: the bar's cdPrePaint draws over its erased background before the buttons; a
// button's cdPrePaint comes before its default painting (DefaultDraw false skips it and its cdPostPaint). A
// button's event draws on the bar's Canvas in bar coordinates.
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
typedef std::function<void(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>
    TToolBarAdvancedCustomDrawEvent;
typedef std::function<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                           bool& DefaultDraw)>
    TToolBarAdvancedCustomDrawButtonEvent;

// Positions its buttons itself: bounds set on a button from outside last only until the next
// ArrangeButtons.
class TToolBar : public TCustomControl {
  public:
    explicit TToolBar(TComponent* owner);
    void ArrangeButtons();
    int GetButtonCount() const;
    // Searches the child controls on each call, so a loop over all Buttons takes quadratic time.
    TToolButton* GetButton(int index) const;

    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* list);
    int GetButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int w);
    int GetButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int h);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    bool GetShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v);

    ReadProperty<TToolBar, int, &TToolBar::GetButtonCount> ButtonCount{this};
    IndexedReadProperty<TToolBar, int, TToolButton*, &TToolBar::GetButton> Buttons{this};
    Property<TToolBar, TCustomImageList*, &TToolBar::GetImages, &TToolBar::SetImages> Images{this};
    Property<TToolBar, int, &TToolBar::GetButtonWidth, &TToolBar::SetButtonWidth> ButtonWidth{this};
    Property<TToolBar, int, &TToolBar::GetButtonHeight, &TToolBar::SetButtonHeight> ButtonHeight{this};
    Property<TToolBar, bool, &TToolBar::GetFlat, &TToolBar::SetFlat> Flat{this};
    Property<TToolBar, bool, &TToolBar::GetShowCaptions, &TToolBar::SetShowCaptions> ShowCaptions{this};

    TToolBarCustomDrawEvent OnCustomDraw;
    TToolBarCustomDrawButtonEvent OnCustomDrawButton;
    TToolBarAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TToolBarAdvancedCustomDrawButtonEvent OnAdvancedCustomDrawButton;

  protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void AlignControls(TControl* control, TRect& rect) override;

  private:
    // Not owned: the bar never deletes the list, and drops the pointer when the list reports its
    // removal.
    TCustomImageList* images_ = nullptr;
    int buttonWidth_ = 23, buttonHeight_ = 22;
    // arranging_ is true only while ArrangeButtons runs, to keep it from re-entering.
    bool flat_ = true, showCaptions_ = false, arranging_ = false;
};
