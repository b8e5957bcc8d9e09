// TXPButton: the push button of the dialogs and the trading area, painted in five faces (normal, default, hot,
// pressed, disabled), either drawn in the Windows XP look, optionally tinted with a face colour, or taken from an
// image list; the caption is drawn over the face or by the form through OnDrawCaption.
#pragma once

#include <functional>
#include <optional>

#include "controls/control_pack.h"
#include "vcl/button.h"

class TCustomImageList;

enum class XPButtonFace { Normal, Default, Hot, Pressed, Disabled };

// The drawn chrome of one face over a background already filled: the shadow and light read from the pixel at
// (0, 0), the border, the face's lines, gradients and corner pixels, with caption() called where the caption goes.
// A tint replaces every colour the face marks as tintable.
void DrawXPButtonChrome(HDC dc, XPButtonFace face, int width, int height, std::optional<COLORREF> tint,
                        const std::function<void(HDC)>& caption);

typedef std::function<void(TObject* Sender, HDC DC, RECT* Rect)> TDrawCaptionEvent;

class TXPButton : public TButton {
  public:
    explicit TXPButton(TComponent* owner);
    ~TXPButton() override;

    void WndProc(TMessage& message) override;
    // The caption over a face; a derived button may draw its own.
    virtual void DrawCaption(HDC dc);

    // The face choice: composed off-screen and copied to dc, or drawn straight on dc without a bitmap.
    void OnPaint(HDC dc);
    void DrawNormal(HDC dc);
    void DrawDefault(HDC dc);
    void DrawHot(HDC dc);
    void DrawPressed(HDC dc);
    void DrawDisabled(HDC dc);
    void DrawImage(HDC dc, int index);

    TCustomImageList* GetImages() const { return images_.List(); }
    void SetImages(TCustomImageList* list);
    TColor GetFaceColor() const { return faceColor_; }
    void SetFaceColor(TColor colour);
    int GetImageNormal() const { return imageNormal_; }
    void SetImageNormal(int index);
    int GetImageHover() const { return imageHover_; }
    void SetImageHover(int index);
    int GetImageDown() const { return imageDown_; }
    void SetImageDown(int index);
    int GetImageDisable() const { return imageDisable_; }
    void SetImageDisable(int index);
    // Tinted when FaceColor is anything but exactly clBtnFace, even a colour equal to the button face.
    bool Tinted() const { return faceColor_ != clBtnFace; }

    Property<TXPButton, TCustomImageList*, &TXPButton::GetImages, &TXPButton::SetImages> Images{this};
    Property<TXPButton, TColor, &TXPButton::GetFaceColor, &TXPButton::SetFaceColor> FaceColor{this};
    Property<TXPButton, int, &TXPButton::GetImageNormal, &TXPButton::SetImageNormal> ImageNormal{this};
    Property<TXPButton, int, &TXPButton::GetImageHover, &TXPButton::SetImageHover> ImageHover{this};
    Property<TXPButton, int, &TXPButton::GetImageDown, &TXPButton::SetImageDown> ImageDown{this};
    Property<TXPButton, int, &TXPButton::GetImageDisable, &TXPButton::SetImageDisable> ImageDisable{this};
    TDrawCaptionEvent OnDrawCaption;

    int HoverFlag() const { return states_.mouse.hover; }
    int PressedFlag() const { return states_.mouse.pressed; }
    int FocusedFlag() const { return states_.focused; }

  protected:
    void Notification(TComponent* component, TOperation operation) override;
    // The focus bookkeeping raises OnEnter and OnExit, once per change.
    void DoEnter() override {}
    void DoExit() override {}

  private:
    void ImageListChange(TObject*) {}
    void DrawFace(HDC dc, bool offScreen);
    void DrawDrawnFace(HDC dc, XPButtonFace face);
    void CheckFocus(HDC dc);

    controlpack::DrawnButton states_;
    int imageNormal_ = 0;
    int imageHover_ = 0;
    int imageDown_ = 0;
    int imageDisable_ = 0;
    controlpack::ImageListBinding images_;
    TColor faceColor_ = clBtnFace;
};
