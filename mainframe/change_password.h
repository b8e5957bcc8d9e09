// Changing the login password: the checks of the password dialog's fields, and the shell's routine behind the
// main menu's password command, which asks for the passwords and has the account library (directly, or through
// the loopback relay over the program's own connection path) or the info client change it.
#pragma once

#include <functional>
#include <string>

#include "win32/wintypes.h"

enum class PasswordEntryCheck { Accepted, WrongCurrent, Mismatch, TooShort, TooLong };

constexpr int kMinNewPasswordBytes = 6;
constexpr int kMaxNewPasswordBytes = 11;

// The dialog's checks in order. The current password is compared with the stored one only without the account
// library (the library checks it itself); two different new passwords are refused before their length.
PasswordEntryCheck CheckPasswordEntry(bool libraryLoaded, const char* stored, const char* current,
                                      const char* newPassword, const char* confirm);
// The warning of a refused entry (empty for Accepted).
const char* PasswordEntryText(PasswordEntryCheck check);

// The dialog: shown modally for the user with the stored password; true when it closed with OK, with the current
// and the new password as typed.
using AskPasswordChange =
    std::function<bool(const char* user, const char* stored, std::string& current, std::string& newPassword)>;

// The password command for the logged-in user. Refuses while neither client is connected; otherwise asks, and on
// OK (with the info client still there) makes the change and shows its outcome. The hot-key and modal flags are
// set while the dialog is shown and restored after.
void ChangeLoginPassword(HWND owner, const char* user, const char* storedPassword, const AskPasswordChange& ask);
