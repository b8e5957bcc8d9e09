// TSpeedButton: a flat button without a window, painted on its parent, with an optional glyph, grouping
// (GroupIndex, Down, AllowAllUp) and the flat look that shows its edge only under the pointer.
#pragma once

#include "vcl/customcontrol.h"

class TBitmap;

class TSpeedButton : public TGraphicControl {
  public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;
    void Click() override;

    bool GetDown() const { return down_; }
    void SetDown(bool v);
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool GetAllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    TBitmap* GetGlyph() const { return glyph_; }
    void SetGlyph(TBitmap* b);

    Property<TSpeedButton, bool, &TSpeedButton::GetDown, &TSpeedButton::SetDown> Down{this};
    Property<TSpeedButton, int, &TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex> GroupIndex{this};
    Property<TSpeedButton, bool, &TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp> AllowAllUp{this};
    Property<TSpeedButton, bool, &TSpeedButton::GetFlat, &TSpeedButton::SetFlat> Flat{this};
    Property<TSpeedButton, TBitmap*, &TSpeedButton::GetGlyph, &TSpeedButton::SetGlyph> Glyph{this};

  protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  private:
    bool down_ = false, pressed_ = false, flat_ = false, hot_ = false, allowAllUp_ = false;
    int groupIndex_ = 0;
    TBitmap* glyph_;
};
