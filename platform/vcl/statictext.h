// TStaticText: a caption in a window of its own on the layer's "STATIC" window, aligned, optionally framed,
// and with '&' shown as typed unless ShowAccelChar is set.
#pragma once

#include "vcl/wincontrol.h"

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TWinControl {
  public:
    explicit TStaticText(TComponent* owner);

    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStaticBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle s);
    bool GetShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);

    Property<TStaticText, TAlignment, &TStaticText::GetAlignment, &TStaticText::SetAlignment> Alignment{this};
    Property<TStaticText, TStaticBorderStyle, &TStaticText::GetBorderStyle, &TStaticText::SetBorderStyle> BorderStyle{
        this};
    Property<TStaticText, bool, &TStaticText::GetShowAccelChar, &TStaticText::SetShowAccelChar> ShowAccelChar{this};

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool showAccelChar_ = true;
};
