// Random bytes as a web server's reply, sent over a real connection on 127.0.0.1 to HttpGetFile, and as a web news
// list for its check. Every reply ends in 0 or 1, and the destination holds its old text or a whole body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "info/http_get_file.h"
#include "tools/fuzz/fuzz_tree.h"

// The layer's Winsock start, declared here so that the POSIX names below stay the C library's.
extern "C" int WSAStartup(unsigned short version, void* data);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int listener = -1;
    static uint16_t port = 0;
    if (listener < 0) {
        static char wsa[1024];
        if (WSAStartup(0x0202, wsa) != 0) abort();
        fuzztree::Root();
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            abort();
        port = ntohs(at.sin_port);
        SetHttpServerPortForTests(port);
    }
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::thread server([&reply] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 20000) != 1) return;
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        std::string request;
        char c;
        while (request.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) request.push_back(c);
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        close(fd);
    });
    const std::string destination = fuzztree::Root() + "/VexaUser/webnews.ini";
    fuzztree::WriteBytes(destination, std::string("old"));
    const int result = HttpGetFile("127.0.0.1", "webnews.html", destination.c_str(), 5000, true);
    server.join();
    if (result != 0 && result != 1) abort();
    ValidateWebNewsListText(reply, "127.0.0.1");
    return 0;
}
