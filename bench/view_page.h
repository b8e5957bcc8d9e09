#pragma once
// A page of one cell in a borderless host window, with view services that name the host as the main window: where
// the view benchmarks open a chart or lay out cells as a page would.
#include "vcl/form.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace bench {

// Runs what the windows posted to themselves.
inline void RunPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class ViewPage {
  public:
    ViewPage(int width, int height) : host(nullptr), services_(&host) {
        host.SetBorderStyle(bsNone);
        host.SetBounds(0, 0, width, height);
        host.Show();
        SetViewServices(&services_);
        page = new TMultiViewMain(&host, 1, nullptr);
        RunPending();
    }
    ~ViewPage() {
        delete page;
        if (opened_) RegisterViewClass(kind_, nullptr);
        SetViewServices(nullptr);
    }
    ViewPage(const ViewPage&) = delete;
    ViewPage& operator=(const ViewPage&) = delete;

    // The view of the attributes' kind in the first cell, its class registered by the caller (and cleared with the
    // page); null when the page made none.
    TMultiViewChild* Open(const VIEW_ATTR_15& attributes) {
        opened_ = true;
        kind_ = attributes.kind;
        return page->CreateView(page->Cells->GetAt(0)->node, attributes, false, 1, false);
    }

    TForm host;
    TMultiViewMain* page = nullptr;

  private:
    // The host as the main window; tools, buttons and links cost nothing, so the measure is the view's alone.
    class HostServices : public ViewServices {
      public:
        explicit HostServices(TForm* host) : host_(host) {}
        HWND MainWindow() override { return host_->GetHandle(); }
        HWND PageHost() override { return host_->GetHandle(); }
        void ShowViewTools(bool, int) override {}
        void ShowLineTools(bool) override {}
        bool LinkContractToOrderPanel(const STKPTR&, int) override { return false; }
        void ReleasePeriodButtons() override {}
        void PressTrendButton(bool) override {}
        bool AutoSavePage() override { return false; }
        void RebuildPageMenu(int) override {}
        bool PreferTrendChart() override { return true; }

      private:
        TForm* host_;
    };

    HostServices services_;
    bool opened_ = false;
    ViewKind kind_{};
};

}  // namespace bench
