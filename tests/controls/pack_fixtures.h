// What the control pack's tests share: a memory surface to draw faces on, and a shown form whose controls are
// grabbed as the user sees them.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "testing/harness.h"
#include "tests/shared/memory_surface.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "win32/wingdi.h"

namespace packtest {

using vxtest::MemorySurface;

// A borderless form on screen; it frees its controls with it. The focus starts on an edit in its corner, so
// the controls under test start without it.
struct ShownForm {
    TForm* form = new TForm(nullptr);
    TEdit* focusSink;
    explicit ShownForm(TColor colour = clBtnFace, int width = 400, int height = 300) {
        form->BorderStyle = bsNone;
        form->Color = colour;
        form->SetBounds(40, 40, width, height);
        focusSink = Add<TEdit>(width - 60, height - 30, 50, 20);
    }
    ~ShownForm() { delete form; }
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(form);
        c->SetBounds(left, top, width, height);
        c->Parent = form;
        return c;
    }
    void Show() {
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
    }
};

// Pumps until the window's pixel at (x, y) shows the colour; returns what it last showed.
inline COLORREF WaitForPixel(HWND hwnd, int x, int y, COLORREF expected) {
    COLORREF last = 0xFFFFFFFF;
    vxtest::PumpUntil([&] {
        auto image = vxtest::GrabWindow(hwnd);
        if (!image.Valid() || x >= image.width || y >= image.height) return false;
        last = image.At(x, y);
        return last == expected;
    });
    return last;
}

}  // namespace packtest
