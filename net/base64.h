// Base64 (RFC 4648 alphabet, '=' padding) as the proxy authorization header carries it.
#pragma once

// Writes the zero-terminated base64 form of text, with "\r\n" after every 72 characters; returns its length, or
// -1 (and an empty text when outSize > 0) when it does not fit into outSize bytes.
int Base64Encode(const char* text, char* out, int outSize);
