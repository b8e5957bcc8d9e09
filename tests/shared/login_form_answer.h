// The program's own login form, answered through the platform's modal-form responder: the frame shows the real form
// and the test leaves it with the result a trader's login would give.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "mainframe/client_right.h"
#include "testing/harness.h"
#include "vcl/form.h"

namespace vxtest {

// Until the suite's default is installed again (InstallDefaultModalFormResponder), each login form shown is answered
// by `answer`, which may look at the form on screen and returns its modal result: 1 logged in, 2 cancelled, 3
// offline browsing. Any other modal form fails the test, as the default does.
inline void AnswerLoginForm(std::function<int(TClientRight& form)> answer) {
    SetModalFormResponder([answer = std::move(answer)](TCustomForm* form) -> TModalResult {
        auto* login = dynamic_cast<TClientRight*>(form);
        if (!login) {
            ADD_FAILURE() << "unexpected modal form: " << form->ClassName();
            return mrCancel;
        }
        return answer(*login);
    });
}

inline void AnswerLoginForm(int result = mrOk) {
    AnswerLoginForm([result](TClientRight&) { return result; });
}

}  // namespace vxtest
