// The main window's services for the quote boards, registered by the main window.
#include "views/board_services.h"

namespace {
QuoteBoardServices* registered = nullptr;
}

QuoteBoardServices* GetQuoteBoardServices() {
    return registered;
}

void SetQuoteBoardServices(QuoteBoardServices* services) {
    registered = services;
}
