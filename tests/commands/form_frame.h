// A plain form standing for the main window where a command needs a frame: its window owns the dialogs and stands for
// the trading area; the page, views and menus are absent.
#pragma once

#include "commands/command_frame.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "vcl/form.h"

namespace commandtest {

class FormFrame : public CommandFrame, public vxtest::TradeFrameStandIn {
  public:
    TForm* form = new TForm(nullptr);
    ~FormFrame() override { delete form; }
    HWND Handle() const override { return form->GetHandle(); }
    TComponent* DialogOwner() override { return form; }
    ShellPage* Page() override { return nullptr; }
    TMultiViewMain* PageView() override { return nullptr; }
    bool TickFirst() const override { return false; }
    void ToggleFullScreen() override {}
    void RebuildUserBlockMenu() override {}
    void ToggleTradeArea() override {}
    void ClickKeyboardOrderPanel() override {}
    void CyclePage() override {}
    void ExitProgram() override {}
    void ShowAlarmList() override {}
    void RunQuoteCycling() override {}
    void RunTradingProgram(int) override {}
    void SetCommandText(const char*, bool, const char*) override {}
    HWND AreaWindow() const override { return form->GetHandle(); }
};

}  // namespace commandtest
