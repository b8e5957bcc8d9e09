// Typing into an edit as a user does: a click to focus it, End and Backspaces to empty it, then key by key; the
// editing shortcuts as the control characters a keyboard types, and the clipboard's text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "win32/memoryapi.h"
#include "win32/winuser.h"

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
    ASSERT_TRUE(PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
}

// Ctrl+letter (upper case) with its control character.
inline void PressCtrl(HWND target, char letter) {
    PressKey(target, letter, std::string(1, static_cast<char>(letter - 'A' + 1)), MK_CONTROL);
}

inline void SetClipboardText(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

inline std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(h));
    CloseClipboard();
    return text;
}

}  // namespace vxtest
