// Typing and clicking into the formula forms as a user does, through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "platform/testing/harness.h"
#include "vcl/edit.h"
#include "vcl/wincontrol.h"
#include "win32/winuser.h"

namespace forminput {

inline void ClickOn(TWinControl* control, const std::function<bool()>& done) {
    vxtest::Click(control->Handle, control->Width / 2, control->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil(done));
}

// The key that types an ASCII character on a US layout, and whether it needs Shift.
inline int KeyOf(char c, bool* shift) {
    *shift = false;
    if (c >= 'a' && c <= 'z') return std::toupper(static_cast<unsigned char>(c));
    if (c >= 'A' && c <= 'Z') {
        *shift = true;
        return c;
    }
    if (c >= '0' && c <= '9') return c;
    switch (c) {
        case ' ':
            return VK_SPACE;
        case '.':
            return VK_OEM_PERIOD;
        case ',':
            return VK_OEM_COMMA;
        case '-':
            return VK_OEM_MINUS;
        case ';':
            return VK_OEM_1;
        case '\r':
            return VK_RETURN;
        default:
            *shift = true;
            return VK_OEM_7;
    }
}

// Types text into the focused window: ASCII key by key, other bytes (GBK) committed as input-method text.
inline void TypeText(HWND hwnd, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && i + 1 < text.size()) {
            vxtest::CommitText(hwnd, text.substr(i, 2));
            i += 2;
            continue;
        }
        bool shift = false;
        const int key = KeyOf(static_cast<char>(c), &shift);
        vxtest::PressKey(hwnd, key, std::string(1, static_cast<char>(c)), shift ? MK_SHIFT : 0);
        ++i;
    }
}

// Focuses the edit by a click, empties it by keys and types text.
inline void TypeInto(TCustomEdit* edit, const std::string& text) {
    vxtest::Click(edit->Handle, 3, 3);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    vxtest::PressKey(edit->Handle, VK_END);
    for (int n = AnsiString(edit->Text).Length(); n > 0; --n) vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    TypeText(edit->Handle, text);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(edit->Text) == text.c_str(); }))
        << AnsiString(edit->Text).c_str();
}

}  // namespace forminput
