// Random bytes as the server list (SERVER.INI) in the program folder and as the user's copy: the servers, their
// speeds, the personal keys moved to the user copy, and the protected passwords read from it. A damaged list must
// give at most its rows, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mainframe/server_list.h"
#include "net/proxy_password.h"
#include "net/stored_password.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string root = fuzztree::Root();
    const std::string program = root + "/vexa/program/SERVER.INI", user = root + "/VexaUser/SERVER.INI";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzztree::WriteBytes((data[0] & 1) ? user : program, bytes);
    SpeedServerRow rows[kMaxServerRows];
    const int count = ReadServerList(rows);
    ReadServerSpeeds(rows, count);
    MigratePersonalKeys();
    char password[64];
    ReadLoginPassword(password, sizeof password);
    ReadProxyPassword(password, sizeof password);
    std::remove(program.c_str());
    std::remove(user.c_str());
    return 0;
}
