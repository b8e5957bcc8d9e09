// The keyboard's NumLock state as the X server keeps it. Kept apart from the widget code: the X headers' macros
// (KeyPress, FocusIn, None …) clash with Qt's names.
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

// False when there is no X display to ask (offscreen, or another window system).
bool VxReadX11NumLock(bool& on) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != u"xcb") return false;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (mask == 0) return false;
    on = (state.locked_mods & mask) != 0;
    return true;
}
