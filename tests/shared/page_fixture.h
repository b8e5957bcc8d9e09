// A page in a host form standing in for the main window: the services the views ask of it (recorded), a skin with
// distinct border colours, and helpers that read the split tree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "vcl/form.h"
#include "tests/shared/quiet_view.h"
#include "views/mv_child.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "tests/shared/view_services_fake.h"
#include "views/view_services.h"
#include "win32/win32.h"

extern int32_t SkinLayout;
extern int32_t SkinNumber;

namespace vxtest {

constexpr COLORREF kActiveBorder = RGB(255, 0, 0);
constexpr COLORREF kBorder = RGB(0, 0, 255);
constexpr COLORREF kInnerBorder = RGB(0, 255, 0);
constexpr COLORREF kBackground = RGB(0, 0, 0);

// The main window: counts the subscription updates posted to it and the changed options it is told of.
class HostForm : public TForm {
  public:
    HostForm() : TForm(nullptr) { SetBorderStyle(bsNone); }
    int subscriptionUpdates = 0;
    int optionsChanged = 0;

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_UPDATE_SUBSCRIPTION) ++subscriptionUpdates;
        if (m.Msg == WM_OPTIONS_CHANGED) ++optionsChanged;
        TForm::WndProc(m);
    }
};

class PageTest : public ::testing::Test {
  protected:
    PageTest() : services(&host) {
        savedLayout = SkinLayout;
        savedSkin = SkinNumber;
        savedBackground = ColorScheme.colors[0];
        SkinLayout = 1;
        SkinNumber = 1;
        ColorScheme.colors[0] = static_cast<int32_t>(kBackground);
        tree.WriteFile("vexa/program/skin/1/1/skin.ini",
                       "[Color]\r\nActiveSubWndBorder=" + std::to_string(kActiveBorder) + "\r\nSubWndBorder=" +
                           std::to_string(kBorder) + "\r\nSubWndBorderInner=" + std::to_string(kInnerBorder) + "\r\n");
        SetViewServices(&services);
    }
    ~PageTest() override {
        delete page;
        delete TranspWnd;
        SetViewServices(nullptr);
        SkinLayout = savedLayout;
        SkinNumber = savedSkin;
        ColorScheme.colors[0] = savedBackground;
    }
    // A new page (one blank cell) filling a host of that client size, every cell shown.
    void MakePage(int width, int height) {
        host.SetBounds(0, 0, width, height);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        Settle();
    }
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] {
            for (int i = 0; i < page->Cells->GetCount(); ++i)
                if (!page->Cells->GetAt(i)->shown) return false;
            return true;
        }));
        Drain();
    }
    // Waits until everything queued before now has been handled.
    void Drain() { vxtest::Drain(host.GetHandle()); }
    // Injected input is queued as it is sent, so a marker posted after the release is handled after it.
    void EndDrag(int x, int y) {
        MouseUp(Page(), x, y);
        Drain();
        ASSERT_EQ(page->Dragging, 0);
    }
    TMultiViewChild* Cell(int i) const { return page->Cells->GetAt(i); }
    HWND Page() const { return page->GetHandle(); }
    static RECT Placed(TMultiViewChild* cell) {
        RECT r;
        GetWindowRect(cell->GetHandle(), &r);
        POINT origin{r.left, r.top};
        ScreenToClient(GetParent(cell->GetHandle()), &origin);
        return RECT{origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
    }
    // x, y, width, height of a cell window in the page.
    static std::vector<int> Box(TMultiViewChild* cell) {
        RECT r = Placed(cell);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    static std::vector<int> NodeBox(const PageNode* n) { return {n->X, n->Y, n->Width, n->Height}; }
    // Clicks the command box button at x of a cell's box.
    void ClickBox(TMultiViewChild* cell, int x) { Click(cell->cmdBox->hwnd, x, 5); }

    RuntimeTree tree;
    HostForm host;
    RecordingViewServices services;
    TMultiViewMain* page = nullptr;
    int32_t savedLayout, savedSkin, savedBackground;
};

}  // namespace vxtest

namespace vxtest {

// A view that records what reaches it: its first showing, keys, the simulated step keys and the box's messages.
class ProbeView : public QuietView<TChildView> {
  public:
    ProbeView(TMultiViewMain* page, ViewKind kind) : QuietView<TChildView>(page, nullptr, nullptr, nullptr, nullptr) {
        attr.kind = kind;
    }
    ~ProbeView() override {
        delete history;
        delete data;
    }
    void OnViewShown() override { ++shownCalls; }
    void SimulatedKeyDown(WORD key) override { steps.push_back(key); }
    int shownCalls = 0;
    std::vector<WORD> steps;
    std::vector<UINT> keys;
    std::vector<std::pair<UINT, LPARAM>> boxMessages;

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_KEYDOWN) keys.push_back(static_cast<UINT>(m.WParam));
        if (m.Msg == WM_TOGGLE_INFO_PANEL || m.Msg == WM_INDEX_MENU) boxMessages.push_back({m.Msg, m.LParam});
        TChildView::WndProc(m);
    }
};

}  // namespace vxtest
