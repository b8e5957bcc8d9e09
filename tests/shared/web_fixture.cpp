// The fixture's one call that needs the system's Winsock names, kept out of the tests that use POSIX sockets.
#include "tests/shared/web_fixture.h"

#include "win32/winsock.h"

namespace webtest {

void StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

}  // namespace webtest
