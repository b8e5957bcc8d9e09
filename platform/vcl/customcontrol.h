// The painted controls: TGraphicControl (no window; paints on its parent's DC) and TCustomControl (a window
// that paints itself); both paint through their Canvas in Paint().
#pragma once

#include "vcl/canvas.h"
#include "vcl/wincontrol.h"

class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* GetCanvas() const { return canvas_; }
    ReadProperty<TGraphicControl, TCanvas*, &TGraphicControl::GetCanvas> Canvas{this};

  protected:
    void Dispatch(TMessage& message) override;
    virtual void Paint() {}

  private:
    TCanvas* canvas_;
};

class TCustomControl : public TWinControl {
  public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* GetCanvas() const { return canvas_; }
    ReadProperty<TCustomControl, TCanvas*, &TCustomControl::GetCanvas> Canvas{this};

  protected:
    void PaintWindow(HDC dc) override;
    void PaintHandler(TMessage& message) override;
    virtual void Paint() {}

  private:
    TCanvas* canvas_;
};
