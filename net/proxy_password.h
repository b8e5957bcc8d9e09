// The one way the proxy password is read, so that how it is kept can change in one place.
#pragma once

// The [ProxyServer] password of the user's server list, up to size - 1 characters; it is kept sealed
// (net/stored_password.h).
void ReadProxyPassword(char* out, int size);
