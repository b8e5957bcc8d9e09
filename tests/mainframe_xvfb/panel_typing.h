// Typing into the order panels' edits as a trader does: a click at the edit's centre (many are too narrow for the
// shared typing's click), End and Backspaces to empty it, Ctrl+A to select what is left, then the text key by key.
// A panel's price edit puts its word back the moment it is emptied, so that word is typed over.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "vcl/edit.h"
#include "win32/winuser.h"

namespace vxtest {

inline void TypeIntoPanelEdit(TCustomEdit* edit, const std::string& text) {
    Click(edit->Handle, edit->Width / 2, edit->Height / 2);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; })) << "the edit took no focus";
    PressKey(edit->Handle, VK_END);
    for (size_t n = EditText(edit).size(); n > 0; --n) PressKey(edit->Handle, VK_BACK, "\b");
    PressCtrl(edit->Handle, 'A');
    for (char c : text) PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    ASSERT_TRUE(PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
}

}  // namespace vxtest
