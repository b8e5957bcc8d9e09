// Random bytes as what the account library sends the loopback listener, over a real connection from this user on
// 127.0.0.1, and as the answer line the relay hands back. The listener must end with a line or an error within its
// limit, and the answer split within its fields, whatever arrives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mainframe/account_relay.h"
#include "mainframe/loopback_listener.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

// Bounded: the listener reports within its own limit; this one only catches a listener that never does.
template <typename Done>
void WaitFor(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) abort();
        sched_yield();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* block = new LoopbackRequestBlock;  // a listener gone astray can never write into freed memory
    block->ready = 0;
    block->port = 0;
    block->error = 0;
    block->waitLimitMs = 2000;
    if (!StartLoopbackListener(*block)) abort();
    WaitFor([] { return block->port.load() != 0 || block->error.load() != 0; });
    if (block->port.load() != 0) {
        const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(block->port.load()));
        if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (size > 0) send(peer, data, size, MSG_NOSIGNAL);
            // The library's side ends here, so a line without its end fails at once rather than at the limit.
            shutdown(peer, SHUT_WR);
        }
        WaitFor([] { return block->ready.load() != 0 || block->error.load() != 0; });
        close(peer);
    }
    const std::string line(reinterpret_cast<const char*>(data), size);
    AccountAnswer answer;
    ParseAccountAnswer(line.c_str(), answer);
    return 0;
}
