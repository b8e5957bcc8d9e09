// Typing into an edit as a user does: a click to focus it, End and Backspaces to empty it, then key by key.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "testing/harness.h"
#include "vcl/edit.h"

namespace vxtest {

inline std::string EditText(TCustomEdit* edit) {
    return AnsiString(edit->Text).c_str();
}

// The click lands past the icon some edits show at their left.
inline void TypeInto(TCustomEdit* edit, const std::string& text) {
    Click(edit->Handle, 60, 13);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
    PressKey(edit->Handle, VK_END);
    for (size_t n = EditText(edit).size(); n > 0; --n) PressKey(edit->Handle, VK_BACK, "\b");
    for (char c : text) PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    ASSERT_TRUE(PumpUntil([&] { return EditText(edit) == text; }, 5000)) << EditText(edit);
}

}  // namespace vxtest
