// A client that runs as another user, for the listener's peer check. Plain types only, so the tests that use it
// can include the system's Winsock names.
#pragma once

#include <cstdint>
#include <string>

namespace peers {

// Forks a child that drops to the user "nobody", connects to 127.0.0.1:port, sends the bytes and waits (bounded)
// for the connection to close. Returns the child's pid, or -1 when this process cannot change user.
int ConnectAsOtherUser(uint16_t port, const std::string& bytes);
// Waits (bounded) for the child; true when it connected and sent everything.
bool OtherUserSent(int pid);

}  // namespace peers
