// TXPCheckBox: the check box of the dialogs and the trading area, a 13 x 13 box in the Windows XP look with a
// green check mark (or one of eight images of an image list) and the caption to the right of the box.
#pragma once

#include <functional>

#include "controls/control_pack.h"
#include "vcl/button.h"

class TCustomImageList;

enum class XPCheckFace { Normal, Hot, Pressed, Disabled };

// The drawn box of one face with its top-left corner at (1, top), and the check mark when checked; the disabled
// face is a grey frame with the background left inside it.
void DrawXPCheckBox(HDC dc, XPCheckFace face, int height, bool checked);
// The check mark of a box in a control of the given height: green when enabled, grey when not.
void DrawXPCheckMark(HDC dc, int height, bool enabled);

class TXPCheckBox : public TCheckBox {
  public:
    explicit TXPCheckBox(TComponent* owner);
    ~TXPCheckBox() override;

    void WndProc(TMessage& message) override;

    // The face choice, straight on dc.
    void OnPaint(HDC dc);
    void DrawNormal(HDC dc);
    void DrawHot(HDC dc);
    void DrawPressed(HDC dc);
    void DrawDisabled(HDC dc);
    void DrawImage(HDC dc, int index);
    void DrawCheckMarker(HDC dc);
    void DrawCaption(HDC dc);

    TCustomImageList* GetImages() const { return images_.List(); }
    void SetImages(TCustomImageList* list);
    int GetImageNormal() const { return index_[0]; }
    void SetImageNormal(int index) { SetIndex(0, index); }
    int GetImageHover() const { return index_[1]; }
    void SetImageHover(int index) { SetIndex(1, index); }
    int GetImageDown() const { return index_[2]; }
    void SetImageDown(int index) { SetIndex(2, index); }
    int GetImageDisable() const { return index_[3]; }
    void SetImageDisable(int index) { SetIndex(3, index); }
    int GetImageChecked() const { return index_[4]; }
    void SetImageChecked(int index) { SetIndex(4, index); }
    int GetImageCheckedHover() const { return index_[5]; }
    void SetImageCheckedHover(int index) { SetIndex(5, index); }
    int GetImageCheckedDown() const { return index_[6]; }
    void SetImageCheckedDown(int index) { SetIndex(6, index); }
    int GetImageCheckedDisable() const { return index_[7]; }
    void SetImageCheckedDisable(int index) { SetIndex(7, index); }

    Property<TXPCheckBox, TCustomImageList*, &TXPCheckBox::GetImages, &TXPCheckBox::SetImages> Images{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageNormal, &TXPCheckBox::SetImageNormal> ImageNormal{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageHover, &TXPCheckBox::SetImageHover> ImageHover{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageDown, &TXPCheckBox::SetImageDown> ImageDown{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageDisable, &TXPCheckBox::SetImageDisable> ImageDisable{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageChecked, &TXPCheckBox::SetImageChecked> ImageChecked{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageCheckedHover, &TXPCheckBox::SetImageCheckedHover>
        ImageCheckedHover{this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageCheckedDown, &TXPCheckBox::SetImageCheckedDown> ImageCheckedDown{
        this};
    Property<TXPCheckBox, int, &TXPCheckBox::GetImageCheckedDisable, &TXPCheckBox::SetImageCheckedDisable>
        ImageCheckedDisable{this};

    int HoverFlag() const { return states_.mouse.hover; }
    int PressedFlag() const { return states_.mouse.pressed; }
    int FocusedFlag() const { return states_.focused; }

  protected:
    void Notification(TComponent* component, TOperation operation) override;
    // The focus bookkeeping raises OnEnter and OnExit, once per change.
    void DoEnter() override {}
    void DoExit() override {}

  private:
    void SetIndex(int slot, int index);
    void ImageListChange(TObject*) {}
    void DrawFace(HDC dc, XPCheckFace face);

    controlpack::DrawnButton states_;
    // ImageNormal, ImageHover, ImageDown, ImageDisable, then the same four of the checked box.
    int index_[8] = {};
    controlpack::ImageListBinding images_;
};
