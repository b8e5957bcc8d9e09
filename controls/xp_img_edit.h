// TXPImgEdit: a one-line text field whose whole face is a picture from an image list, one per state (normal,
// hover, disabled, editing), with the text drawn over it at an offset, an optional password character and its
// own selection colours. The native multi-line edit keeps the caret, the keys, the selection and the clipboard;
// it never paints.
#pragma once

#include "controls/control_pack.h"
#include "vcl/edit.h"

class TCustomImageList;

class TXPImgEdit : public TMemo {
  public:
    explicit TXPImgEdit(TComponent* owner);
    ~TXPImgEdit() override;
    void WndProc(TMessage& message) override;

    // The face choice, straight on dc; nothing at all without an image list.
    void OnPaint(HDC dc);
    void DrawNormal(HDC dc);
    void DrawHot(HDC dc);
    void DrawDisabled(HDC dc);
    void DrawEditting(HDC dc);
    void DrawImage(HDC dc, int index);
    void DrawCaption(HDC dc);

    TCustomImageList* GetImages() const { return images_.List(); }
    void SetImages(TCustomImageList* list);
    int GetImageNormal() const { return index_[0]; }
    void SetImageNormal(int v) { Store(index_[0], v); }
    int GetImageHover() const { return index_[1]; }
    void SetImageHover(int v) { Store(index_[1], v); }
    int GetImageDisable() const { return index_[2]; }
    void SetImageDisable(int v) { Store(index_[2], v); }
    int GetImageEditting() const { return index_[3]; }
    void SetImageEditting(int v) { Store(index_[3], v); }
    int GetClientRectLeft() const { return clientLeft_; }
    void SetClientRectLeft(int v) { Store(clientLeft_, v); }
    int GetClientRectTop() const { return clientTop_; }
    void SetClientRectTop(int v) { Store(clientTop_, v); }
    // Only the drawn text is masked; copying and cutting are refused while it is set.
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    TColor GetHighlightTextColor() const { return highlightText_; }
    void SetHighlightTextColor(TColor c);
    TColor GetHighlightBKColor() const { return highlightBk_; }
    void SetHighlightBKColor(TColor c);

    Property<TXPImgEdit, TCustomImageList*, &TXPImgEdit::GetImages, &TXPImgEdit::SetImages> Images{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetImageNormal, &TXPImgEdit::SetImageNormal> ImageNormal{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetImageHover, &TXPImgEdit::SetImageHover> ImageHover{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetImageDisable, &TXPImgEdit::SetImageDisable> ImageDisable{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetImageEditting, &TXPImgEdit::SetImageEditting> ImageEditting{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetClientRectLeft, &TXPImgEdit::SetClientRectLeft> ClientRectLeft{this};
    Property<TXPImgEdit, int, &TXPImgEdit::GetClientRectTop, &TXPImgEdit::SetClientRectTop> ClientRectTop{this};
    Property<TXPImgEdit, char, &TXPImgEdit::GetPasswordChar, &TXPImgEdit::SetPasswordChar> PasswordChar{this};
    Property<TXPImgEdit, TColor, &TXPImgEdit::GetHighlightTextColor, &TXPImgEdit::SetHighlightTextColor>
        HighlightTextColor{this};
    Property<TXPImgEdit, TColor, &TXPImgEdit::GetHighlightBKColor, &TXPImgEdit::SetHighlightBKColor> HighlightBKColor{
        this};

    int HoverFlag() const { return hover_; }
    int EdittingFlag() const { return editing_; }

  protected:
    void CreateParams(TCreateParams& params) override;
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The focus bookkeeping raises OnEnter and OnExit, once per change.
    void DoEnter() override {}
    void DoExit() override {}

  private:
    void OnFocusChange(int focused);
    void ImageListChange(TObject*) {}
    void Store(int& field, int value);

    int hover_ = 0;
    int editing_ = 0;
    int index_[4] = {};  // ImageNormal, ImageHover, ImageDisable, ImageEditting
    int clientLeft_ = 0;
    int clientTop_ = 0;
    char passwordChar_ = 0;
    TColor highlightText_ = clHighlightText;
    TColor highlightBk_ = clHighlight;
    controlpack::ImageListBinding images_;
};
