// The main window's services to the views.
#include "views/view_services.h"

namespace {
ViewServices* gServices = nullptr;
}

ViewServices* GetViewServices() {
    return gServices;
}

void SetViewServices(ViewServices* services) {
    gServices = services;
}
