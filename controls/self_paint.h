// The self-painted control's prologue: WM_PAINT paints the client through paint (on the DC a caller hands in
// wParam, else between BeginPaint and EndPaint), and WM_ERASEBKGND erases nothing, since the paint covers the
// whole client.
#pragma once

#include "vcl/native_controls.h"
#include "vcl/types.h"
#include "win32/winuser.h"

// True, with the result set, when the message was one of the two and is answered; with painting false (no paint
// handler set) or no window yet, WM_PAINT is left to the control underneath.
template <typename Paint>
bool HandleSelfPaint(HWND window, TMessage& message, bool painting, Paint&& paint) {
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return true;
    }
    if (message.Msg != WM_PAINT || !painting || !window) return false;
    vcl_native::PaintClient(window, message.WParam, paint);
    message.Result = 0;
    return true;
}

// The same for a window procedure of our own (the EWnd family), which answers with its result.
template <typename Paint>
bool HandleSelfPaint(HWND window, UINT msg, WPARAM wParam, LRESULT& result, Paint&& paint) {
    TMessage message{};
    message.Msg = msg;
    message.WParam = wParam;
    if (!HandleSelfPaint(window, message, true, paint)) return false;
    result = message.Result;
    return true;
}

// The same for a window procedure whose paint takes the client's width and height; the result to answer with.
template <typename Paint>
LRESULT AnswerSelfPaint(HWND window, UINT msg, WPARAM wParam, Paint&& paint) {
    LRESULT result = 0;
    HandleSelfPaint(window, msg, wParam, result, [&](HDC dc) {
        RECT client;
        GetClientRect(window, &client);
        paint(dc, client.right, client.bottom);
    });
    return result;
}
