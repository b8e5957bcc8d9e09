// Secrets kept for the user alone: texts sealed under a per-user key, files only the user may read, and the
// check that a loopback peer runs as the same user.
#pragma once

#include <cstdint>
#include <string>

#include "win32/wintypes.h"

// Seals plain under the key in keyFile (a system path), creating the key file readable by the user alone when it
// does not exist yet. The sealed text is printable and starts with "VX1:". False when the key cannot be had.
VX_API bool VxSealText(const char* keyFile, const std::string& plain, std::string& sealed);
// Opens a text sealed by VxSealText; false when the key is missing, not the user's alone, or the text was altered.
VX_API bool VxOpenSealedText(const char* keyFile, const std::string& sealed, std::string& plain);
VX_API bool VxIsSealedText(const std::string& text);
// A key file of this user that is not a whole key (what a power loss leaves: empty or short) is moved aside to
// "<name>.old" and a new key made in its place; true when that happened, so the caller can say that texts sealed
// before must be entered again. A missing key, a whole one or one that is not the user's is left as it is.
VX_API bool VxRenewDamagedKey(const char* keyFile);
// Creates the file (a system path) empty when missing and leaves it readable and writable by the user alone.
VX_API bool VxMakeUserPrivateFile(const char* path);
// True when the connected TCP socket's peer is on 127.0.0.1 and its socket belongs to this process's user.
VX_API bool VxLoopbackPeerIsSameUser(UINT_PTR socket);
// True when a datagram's sender (address and port in network order, as recvfrom gives them) is on 127.0.0.1 and
// its sending port belongs to a UDP socket of this process's user; false when that cannot be told.
VX_API bool VxLoopbackPeerIsSameUser(uint32_t senderAddress, uint16_t senderPort);
