// Event types of the form framework: method pointers become std::function, bound with Bind(this, &TForm1::X).
#pragma once

#include <cstdint>
#include <functional>

#include "win32/wintypes.h"

class TObject;

typedef std::function<void(TObject* Sender)> TNotifyEvent;

// Shift state bits, as the VCL's set members.
enum TShiftStateFlag : uint16_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
typedef uint16_t TShiftState;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The state a custom-drawn item or button is drawn in (tool bars, list views).
enum TCustomDrawStateFlag : uint16_t {
    cdsSelected = 0x1,
    cdsGrayed = 0x2,
    cdsDisabled = 0x4,
    cdsChecked = 0x8,
    cdsFocused = 0x10,
    cdsDefault = 0x20,
    cdsHot = 0x40,
    cdsMarked = 0x80,
    cdsIndeterminate = 0x100,
};
typedef uint16_t TCustomDrawState;

typedef std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)> TKeyEvent;
typedef std::function<void(TObject* Sender, char& Key)> TKeyPressEvent;
typedef std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> TMouseEvent;
typedef std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)> TMouseMoveEvent;

// Binds a member function to its object, the way a form's handler is wired to a component's event.
template <class C, class R, class... A>
std::function<R(A...)> Bind(C* object, R (C::*method)(A...)) {
    return [object, method](A... args) -> R { return (object->*method)(std::forward<A>(args)...); };
}
