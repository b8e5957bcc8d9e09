// The one way the login and proxy passwords are read and stored: sealed under the user's key in the user's copy
// of the server list, never in the clear.
#pragma once

// Reads a protected key of an INI file into out (up to size - 1 characters). A plaintext value left by an older
// copy is returned once and rewritten sealed. False (and out empty) when a sealed value cannot be opened.
bool ReadProtectedValue(const char* iniFile, const char* section, const char* key, char* out, int size);
// Writes the value sealed; an empty value is written empty. False when nothing could be sealed or written.
bool WriteProtectedValue(const char* iniFile, const char* section, const char* key, const char* value);

// The user's copy of the server list ("%sSERVER.INI" in the user folder), made private to the user first.
void UserServerIniPath(char* out, int size);

// The login password: the current session's when one was set, else the remembered one.
void ReadLoginPassword(char* out, int size);
// Keeps the password for this session and stores it only when the user asked to remember it.
bool StoreLoginPassword(const char* password, bool remember);
void ClearSessionLoginPassword();

bool WriteProxyPassword(const char* password);
