// TProgressBar: a bar filled from the left in the highlight colour for Position between Min and Max; StepIt
// moves it by Step and starts again from Min past Max, as the native control does.
#pragma once

#include "vcl/customcontrol.h"

class TProgressBar : public TCustomControl {
  public:
    explicit TProgressBar(TComponent* owner);

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    int GetStep() const { return step_; }
    void SetStep(int v) { step_ = v; }
    void StepIt();

    Property<TProgressBar, int, &TProgressBar::GetMin, &TProgressBar::SetMin> Min{this};
    Property<TProgressBar, int, &TProgressBar::GetMax, &TProgressBar::SetMax> Max{this};
    Property<TProgressBar, int, &TProgressBar::GetPosition, &TProgressBar::SetPosition> Position{this};
    Property<TProgressBar, int, &TProgressBar::GetStep, &TProgressBar::SetStep> Step{this};

  protected:
    void Paint() override;

  private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};
