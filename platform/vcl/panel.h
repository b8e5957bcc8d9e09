// Containers that paint themselves: TPanel (bevels and a centred caption) and TGroupBox (a frame with a
// caption).
#pragma once

#include "vcl/customcontrol.h"

// Declares two self-painting containers. Both override the same three methods: Paint draws the
// frame and text, AdjustClientRect takes the frame off the space for children, and Dispatch
// watches for caption changes. The bevel fields feed both Paint and AdjustClientRect, so those two
// have to agree on the thickness.
class TPanel : public TCustomControl {
  public:
    explicit TPanel(TComponent* owner);
    TBevelCut GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

    // Each Property keeps a pointer to this object, so `panel->BevelWidth = 2` ends in
    // SetBevelWidth with its realign and repaint.
    Property<TPanel, TBevelCut, &TPanel::GetBevelOuter, &TPanel::SetBevelOuter> BevelOuter{this};
    Property<TPanel, TBevelCut, &TPanel::GetBevelInner, &TPanel::SetBevelInner> BevelInner{this};
    Property<TPanel, int, &TPanel::GetBevelWidth, &TPanel::SetBevelWidth> BevelWidth{this};
    Property<TPanel, TAlignment, &TPanel::GetAlignment, &TPanel::SetAlignment> Alignment{this};
    Property<TPanel, TBorderStyle, &TPanel::GetBorderStyle, &TPanel::SetBorderStyle> BorderStyle{this};

  protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    void Dispatch(TMessage& message) override;

  private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    // Pixels for each bevel that is not bvNone; the defaults give a single raised frame one pixel
    // thick.
    int bevelWidth_ = 1;
    TAlignment alignment_ = taCenter;
    TBorderStyle borderStyle_ = bsNone;
};

class TGroupBox : public TCustomControl {
  public:
    explicit TGroupBox(TComponent* owner);

  protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    void Dispatch(TMessage& message) override;
};
