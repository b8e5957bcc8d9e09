// The account check and the password change through the account library: directly, or, when a proxy or the relay
// is configured, through the loopback listener and the program's own connection path.
#pragma once

#include "mainframe/account_library.h"

enum class AccountCall { Verify, ModifyPassword };

struct AccountRequest {
    AccountCall call = AccountCall::Verify;
    const char* user = "";
    const char* password = "";
    const char* newPassword = "";  // the password change only
    // The relay of the chosen server: the login form's row, or [Server] GC / GCPort for the password change.
    const char* relayAddress = "";
    UINT relayPort = 0;
};

struct AccountAnswer {
    int code = 0;  // below 0 refused, 0 accepted, above 0 accepted with a notice in text
    char text[kAccountTextSize] = {};
};

// Runs the request through the library entry. True with the server's or the library's answer; false after a relay
// failure, whose message (caption "错误") has been shown. The entry must be bound.
bool RunAccountRequest(HMODULE library, const AccountRequest& request, AccountAnswer& answer);

// Splits a "skipped|code|text" answer line.
void ParseAccountAnswer(const char* line, AccountAnswer& answer);
