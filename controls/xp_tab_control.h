// TXPTabControl: the tab control of the trading panels and settings dialogs, painted in the pack's XP look, that
// records which tab a left press hit before the tab changes, so an OnChanging handler knows the target.
#pragma once

#include "vcl/tabs.h"

class TXPTabControl : public TTabControl {
  public:
    explicit TXPTabControl(TComponent* owner);
    void WndProc(TMessage& message) override;
    // The whole control on dc.
    void OnPaint(HDC dc);

    // The tab being selected while OnChanging runs, by a click or a key; else the tab under the last left press that
    // hit a tab, -1 before any.
    int fGetTabClicking() const { return GetPendingTab() >= 0 ? GetPendingTab() : clicked_ - 1; }
    ReadProperty<TXPTabControl, int, &TXPTabControl::fGetTabClicking> TabClicking{this};

  protected:
    void CreateParams(TCreateParams& params) override { TTabControl::CreateParams(params); }

  private:
    int clicked_ = 0;  // the tab plus one
};
