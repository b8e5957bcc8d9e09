// The main window's services to the views.
#include "views/view_services.h"

#include "win32/win32.h"

namespace {
// Keeps one pointer to the main window's services, which is never deleted here; while it is null,
// posted messages are dropped.
ViewServices* gServices = nullptr;
}

ViewServices* GetViewServices() {
    return gServices;
}

void SetViewServices(ViewServices* services) {
    gServices = services;
}

void PostToMainFrame(UINT message, WPARAM w) {
    if (gServices)
        if (HWND frame = gServices->MainWindow()) PostMessageA(frame, message, w, 0);
}
