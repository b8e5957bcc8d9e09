// A menu bar as the main window holds it: a top-level frame that records what the bar posts, a host panel, and
// the bar on a three-menu main menu with plain-coloured skin images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/menu_bar.h"
#include "testing/harness.h"
#include "vcl/menus.h"

namespace bartest {

// Returns a bitmap filled with one colour; the caller owns it and must delete it. It is made
// compatible with the screen DC because a new memory DC holds a monochrome bitmap, and one made
// compatible with that would lose the colour.
inline HBITMAP SolidBitmap(int w, int h, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    RECT r{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(mem, &r, brush);
    DeleteObject(brush);
    // A bitmap can be selected into only one DC at a time, so it has to leave this one before
    // anybody else can use it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return b;
}

// The top-level frame. It lists the three messages below in the order they arrive and swallows
// them, so SC_CLOSE or SC_MAXIMIZE is recorded but not carried out. Everything else takes the
// normal path.
struct Recorder : EWnd {
    struct Posted {
        UINT message;
        WPARAM wParam;
    };
    std::vector<Posted> posted;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_SYSCOMMAND || m == WM_MENUBAR_COMMAND || m == WM_APP) {
            posted.push_back({m, w});
            return 0;
        }
        return EWnd::WindowProc(m, w, l);
    }
};

constexpr COLORREF kLeft = RGB(200, 0, 0), kRight = RGB(0, 0, 200);
constexpr int kRightWidth = 200, kButton = 20;

struct BarOnFrame {
    Recorder frame;
    EWnd panel;
    TMainMenu* menu = new TMainMenu(nullptr);
    std::unique_ptr<EMenuBar> bar;
    std::vector<HBITMAP> images;
    // Counted by position in the drop-down, not by menu: the first item of any menu adds to
    // clicks[0], the second to clicks[1].
    int clicks[3] = {0, 0, 0};

    explicit BarOnFrame(int w = 600, int h = 30,
                        std::vector<const char*> captions = {"系统(&S)", "页面(&Y)", "特色功能"}) {
        frame.Create(0, WS_POPUP | WS_VISIBLE, 50, 50, w + 40, 200, nullptr);
        panel.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, w, h, frame.hwnd);
        for (size_t i = 0; i < captions.size(); ++i) {
            auto* top = new TMenuItem(menu);
            top->Caption = captions[i];
            for (int k = 0; k < 2; ++k) {
                auto* it = new TMenuItem(menu);
                it->Caption = k == 0 ? "打开(&O)" : "关闭(&C)";
                // The handler holds a pointer to this fixture, which must therefore stay at its
                // address as long as the menu can be clicked.
                it->OnClick = [this, k](TObject*) { ++clicks[k]; };
                top->Add(it);
            }
            menu->GetItems()->Add(top);
        }
        bar = std::make_unique<EMenuBar>(menu);
        // Images and colours are in place before Create makes the window visible, so the first
        // paint already has them.
        bar->leftImage = Keep(SolidBitmap(40, h, kLeft));
        bar->rightImage = Keep(SolidBitmap(kRightWidth, h, kRight));
        bar->minImage = Keep(SolidBitmap(kButton, 16, RGB(0, 200, 0)));
        bar->maxImage = Keep(SolidBitmap(kButton, 16, RGB(0, 220, 0)));
        bar->restoreImage = Keep(SolidBitmap(kButton, 16, RGB(0, 240, 0)));
        bar->closeImage = Keep(SolidBitmap(kButton, 16, RGB(0, 255, 0)));
        bar->menuTextColour = RGB(10, 10, 10);
        bar->highlightTextColour = RGB(255, 0, 255);
        bar->hotBackgroundColour = RGB(215, 253, 198);
        bar->ctrlBorderColour = RGB(0, 120, 0);
        bar->captionTextColour = RGB(255, 0, 0);
        bar->Create(0, WS_CHILD | WS_VISIBLE, 0, 0, w, h, panel.hwnd);
        bar->LayoutItems();
        bar->Resize(w, h);
        vxtest::PumpUntil([&] { return IsWindowVisible(bar->hwnd) != FALSE; });
    }
    // The bar goes first, because it was built on the menu and holds the image handles.
    ~BarOnFrame() {
        bar.reset();
        delete menu;
        for (HBITMAP b : images) DeleteObject(b);
    }
    // Registers the bitmap for deletion and passes the same handle on, so that creating, keeping
    // and assigning fit in one expression.
    HBITMAP Keep(HBITMAP b) {
        images.push_back(b);
        return b;
    }
    TMenuItem* Top(int i) { return menu->GetItems()->GetItem(i); }
};

}  // namespace bartest
