// Shared types of the control classes: rectangles and points, the message record, alignment and anchors,
// cursors, modal results, and the framework's CM_/CN_ notification messages.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Adds constructors and no data to POINT, so a TPoint passes wherever a POINT is wanted, and the
// converting constructor takes a POINT filled in by a system call straight back.
struct TPoint : POINT {
    TPoint() : POINT{0, 0} {}
    TPoint(int x, int y) : POINT{x, y} {}
    TPoint(const POINT& p) : POINT(p) {}
};

// Edges are half-open, as in Win32: right and bottom lie one past the last pixel, so a rectangle
// from 0 to 16 is 16 wide and covers columns 0 to 15.
struct TRect : RECT {
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    TRect(const RECT& r) : RECT(r) {}
    // Not clamped: a rectangle with left 10 and right 4 has width -6, so code that subtracts from
    // a width limits the result itself.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Two rectangles sharing an edge do not both claim a point on it, and an empty one contains
    // nothing. (0, 0, 16, 12) holds (15, 11) but not (16, 11).
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The VCL's capitalised field names.
    int Left() const { return left; }
    int Top() const { return top; }
    int Right() const { return right; }
    int Bottom() const { return bottom; }
};
struct TSize : SIZE {
    TSize() : SIZE{0, 0} {}
    TSize(int cx, int cy) : SIZE{cx, cy} {}
};

// Takes four edges, not an origin and a size: Rect(10, 10, 30, 20) is 20 wide and 10 high.
inline TRect Rect(int l, int t, int r, int b) {
    return TRect(l, t, r, b);
}
inline TPoint Point(int x, int y) {
    return TPoint(x, y);
}

// Handlers receive this by reference and answer by writing Result; one that returns without
// calling its base class ends the handling there.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// Each kind is a single bit, so a TAnchors holds a set of them: akLeft | akRight is 5. The |
// yields an int, which converts back to TAnchors but not to TAnchorKind.
enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
typedef uint8_t TAnchors;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
typedef TBorderStyle TFormBorderStyle;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The built-in cursors below count down from zero with gaps (-5, -16 and -17 have no name here),
// so the range cannot be walked as a sequence.
typedef int16_t TCursor;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

typedef int TModalResult;
// Zero stands for no result yet. The values 1 to 7 equal Win32's IDOK to IDNO, so a MessageBox
// answer in that range can be used as a modal result unchanged.
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;

// Notifications among the framework's controls.
constexpr UINT CM_BASE = 0xB000;
// The offsets have gaps and must stay distinct, since handlers tell the notifications apart by
// number alone. The highest here, CM_BASE + 55, is 0xB037, well below CN_BASE.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;

// Notifications a parent reflects back to the control they concern (CN_ = the message + 0xBC00).
constexpr UINT CN_BASE = 0xBC00;
// Subtracting CN_BASE gives back the window message: CN_COMMAND is 0xBD11, and 0x0111 is
// WM_COMMAND.
constexpr UINT CN_CHARTOITEM = CN_BASE + 0x002F;
constexpr UINT CN_COMMAND = CN_BASE + 0x0111;
constexpr UINT CN_COMPAREITEM = CN_BASE + 0x0039;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + 0x0135;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + 0x0136;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + 0x0133;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + 0x0134;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + 0x0132;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + 0x0137;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + 0x0138;
constexpr UINT CN_DELETEITEM = CN_BASE + 0x002D;
constexpr UINT CN_DRAWITEM = CN_BASE + 0x002B;
constexpr UINT CN_HSCROLL = CN_BASE + 0x0114;
constexpr UINT CN_MEASUREITEM = CN_BASE + 0x002C;
constexpr UINT CN_NOTIFY = CN_BASE + 0x004E;
constexpr UINT CN_VSCROLL = CN_BASE + 0x0115;
// Keyboard messages follow the same arithmetic: WM_KEYDOWN, 0x0100, becomes 0xBD00.
constexpr UINT CN_KEYDOWN = CN_BASE + 0x0100;
constexpr UINT CN_KEYUP = CN_BASE + 0x0101;
constexpr UINT CN_CHAR = CN_BASE + 0x0102;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + 0x0104;
constexpr UINT CN_SYSCHAR = CN_BASE + 0x0106;
