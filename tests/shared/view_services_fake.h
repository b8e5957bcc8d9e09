// The main window's side of the views, as their tests stand it in: the window is the test's host, what the views
// tell it is recorded, what they ask is answered from a field.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/form.h"
#include "views/view_services.h"

namespace vxtest {

class RecordingViewServices : public ViewServices {
  public:
    explicit RecordingViewServices(TForm* host) : host_(host) {}
    // A window of the test's own as the main window (a chart that takes the notices itself).
    explicit RecordingViewServices(HWND window) : window_(window) {}

    HWND MainWindow() override { return host_ ? host_->GetHandle() : window_; }
    HWND PageHost() override { return MainWindow(); }
    // Each as group * 2 + 1 when shown, group * 2 when hidden.
    void ShowViewTools(bool show, int group) override { tools.push_back(group * 2 + (show ? 1 : 0)); }
    void ShowLineTools(bool candlestick) override { lineTools.push_back(candlestick); }
    bool LinkContractToOrderPanel(const STKPTR& contract, int notify) override {
        linkedContracts.push_back(contract.ToInt());
        links.push_back(notify);
        return true;
    }
    void ReleasePeriodButtons() override { ++periodReleases; }
    void PressTrendButton(bool tick) override { trendPresses.push_back(tick); }
    bool AutoSavePage() override { return autoSave; }
    void RebuildPageMenu(int selected) override { pageMenuRebuilds.push_back(selected); }
    bool PreferTrendChart() override { return trendFirst; }

    bool autoSave = false;   // 自动保存页面
    bool trendFirst = true;  // 走势图优先
    std::vector<int> tools;
    std::vector<bool> lineTools;
    std::vector<uint32_t> linkedContracts;
    std::vector<int> links;  // the notify argument of each link
    int periodReleases = 0;
    std::vector<bool> trendPresses;
    std::vector<int> pageMenuRebuilds;

  private:
    TForm* host_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace vxtest
