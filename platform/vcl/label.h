// TLabel: a caption painted on its parent (no window), transparent or filled with its colour.
#pragma once

#include "vcl/customcontrol.h"

// Declares a label control without a window of its own, which paints its text according to
// alignment, layout, transparency and wrapping. Its text setter and message handler are overridden
// so that a changed text or font can also change the label's size.
class TLabel : public TGraphicControl {
  public:
    explicit TLabel(TComponent* owner);
    void SetText(AnsiString text) override;

    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    Property<TLabel, TAlignment, &TLabel::GetAlignment, &TLabel::SetAlignment> Alignment{this};
    Property<TLabel, TTextLayout, &TLabel::GetLayout, &TLabel::SetLayout> Layout{this};
    Property<TLabel, bool, &TLabel::GetTransparent, &TLabel::SetTransparent> Transparent{this};
    Property<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};
    Property<TLabel, bool, &TLabel::GetWordWrap, &TLabel::SetWordWrap> WordWrap{this};

  protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Returns at once when auto-size is off or wrapping is on, so such a label keeps the bounds it
    // was given.
    void AdjustBounds();

  private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    // On from the start, so the constructor's 65 by 17 lasts only until the text is first set.
    bool autoSize_ = true;
    bool wordWrap_ = false;
};
