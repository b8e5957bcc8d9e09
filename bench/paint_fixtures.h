#pragma once
// What the painting benchmarks paint on: a memory DC with a bitmap of its own, and a borderless dialog form in the
// dialogs' font that owns the controls measured.
#include "vcl/form.h"
#include "win32/win32.h"

namespace bench {

struct MemDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    MemDc(int w, int h) : bitmap(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bitmap)) {}
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemDc(const MemDc&) = delete;
    MemDc& operator=(const MemDc&) = delete;
};

inline TForm* DialogForm(int width, int height) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, width, height);
    form->Font->Name = "宋体";
    form->Font->Height = -12;
    return form;
}

}  // namespace bench
