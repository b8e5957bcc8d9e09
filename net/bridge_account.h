// The quote-server account used while the account library checks the user: a setting of the shipped cfg files.
#pragma once

// [UserInfo] BridgeUser and BridgePassword of ..\cfg\usersetting.ini (empty when not set).
void ReadBridgeAccount(char* user, int userSize, char* password, int passwordSize);
