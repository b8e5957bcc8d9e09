// The program's own login form, answered at once as logged in through the platform's modal-form responder, so a
// benchmark measures the frame past its login; any other modal form is cancelled.
#pragma once

#include "mainframe/client_right.h"
#include "vcl/form.h"

namespace bench {

inline void PassLoginForm() {
    SetModalFormResponder(
        [](TCustomForm* form) -> TModalResult { return dynamic_cast<TClientRight*>(form) ? mrOk : mrCancel; });
}

inline void StopAnsweringForms() {
    SetModalFormResponder(nullptr);
}

}  // namespace bench
