/*
 * Checks a password entry and carries out the change of the login password. ChangeLoginPassword
 * gets the passwords from the ask callback and then takes one of two routes: with the account
 * library loaded it binds the library's entry, runs a request and shows the answer, otherwise the
 * info client sends the new password. The entry checks are not repeated after the callback
 * returns, so the callback has to apply CheckPasswordEntry before it reports OK.
 */
#include "mainframe/change_password.h"

#include <cstring>

#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "mainframe/account_library.h"
#include "mainframe/account_relay.h"
#include "mainframe/server_list.h"
#include "mainframe/shell_state.h"
#include "marketdata/info_client.h"
#include "net/normal_clnt.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// The library path takes at most 31 characters of each password, the info client's request 15 of the new one.
std::string Truncated(const std::string& text, size_t limit) {
    // The limit counts bytes: with 31, a text of 40 bytes comes back as its first 31 and one of 11
    // bytes unchanged.
    return text.size() > limit ? text.substr(0, limit) : text;
}

// The sign of the code picks the box; for 0 the answer's text is ignored and a fixed message is
// shown.
void ShowAnswer(HWND owner, const AccountAnswer& answer) {
    if (answer.code < 0)
        MessageBoxA(owner, answer.text, "修改密码失败", MB_OK | MB_ICONSTOP | MB_TOPMOST);
    else if (answer.code > 0)
        MessageBoxA(owner, answer.text, "修改密码成功", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    else
        MessageBoxA(owner, "修改密码成功，下次登录请使用新密码。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

void ChangeThroughLibrary(HWND owner, HMODULE library, const char* user, const std::string& current,
                          const std::string& newPassword) {
    char refusal[kAccountTextSize];
    // RunAccountRequest needs the entry bound, so a failed binding ends the change here with the
    // reason in refusal.
    if (!BindModifyAccountPW(library, refusal, sizeof refusal)) {
        MessageBoxA(owner, refusal, "错误", MB_OK | MB_ICONSTOP | MB_TOPMOST);
        return;
    }
    // The request holds plain pointers, so these strings must live until RunAccountRequest has
    // returned.
    const std::string currentTaken = Truncated(current, 31), newTaken = Truncated(newPassword, 31);
    char relay[16] = {};
    // 16 bytes hold the longest dotted IPv4 address, 15 characters, and its terminator. Without
    // the keys the address stays empty and the port 0, as in a fresh request.
    GetPrivateProfileStringA("Server", "GC", "", relay, sizeof relay, kProgramServerIni);
    AccountRequest request;
    request.call = AccountCall::ModifyPassword;
    request.user = user;
    request.password = currentTaken.c_str();
    request.newPassword = newTaken.c_str();
    request.relayAddress = relay;
    request.relayPort = GetPrivateProfileIntA("Server", "GCPort", 0, kProgramServerIni);
    AccountAnswer answer;
    // A relay failure has shown its own message.
    if (RunAccountRequest(library, request, answer)) ShowAnswer(owner, answer);
}

}  // namespace

PasswordEntryCheck CheckPasswordEntry(bool libraryLoaded, const char* stored, const char* current,
                                      const char* newPassword, const char* confirm) {
    if (!libraryLoaded && strcmp(current, stored) != 0) return PasswordEntryCheck::WrongCurrent;
    if (strcmp(newPassword, confirm) != 0) return PasswordEntryCheck::Mismatch;
    const size_t length = strlen(newPassword);
    // Lengths are in bytes: 5 is too short, 6 to 11 pass, 12 is too long.
    if (length < size_t(kMinNewPasswordBytes)) return PasswordEntryCheck::TooShort;
    if (length > size_t(kMaxNewPasswordBytes)) return PasswordEntryCheck::TooLong;
    return PasswordEntryCheck::Accepted;
}

const char* PasswordEntryText(PasswordEntryCheck check) {
    switch (check) {
        case PasswordEntryCheck::WrongCurrent:
            return "输入的“当前密码”不正确，请重新输入。  ";
        case PasswordEntryCheck::Mismatch:
            return "两次输入的“新密码”不相同，请重新输入。  ";
        case PasswordEntryCheck::TooShort:
            return "输入的“新密码”太短，请重新输入。  ";
        case PasswordEntryCheck::TooLong:
            return "输入的“新密码”太长，请重新输入。  ";
        default:
            return "";
    }
}

void ChangeLoginPassword(HWND owner, const char* user, const char* storedPassword, const AskPasswordChange& ask) {
    if (GetConnectionState() == 0) {
        MessageBoxA(owner, "登录成功后才能修改密码。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    std::string current, newPassword;
    bool ok;
    {
        // The hold ends with this block, before any message about the outcome is shown.
        DialogHold hold;
        // An empty callback counts as a cancelled dialog; calling it would throw.
        ok = ask && ask(user, storedPassword, current, newPassword);
    }
    // Looked up after the dialog, because the client can go away while the modal loop runs. The
    // library route needs it too.
    auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient());
    if (!ok || !info) return;

    if (HMODULE library = LoadedAccountLibrary()) {
        ChangeThroughLibrary(owner, library, user, current, newPassword);
        return;
    }
    info->RequestPasswordChange(Truncated(newPassword, 15).c_str());
}
