/*
 * Opens a loopback connection from a child process under another user id and later tells whether
 * it went through. ConnectAsOtherUser forks the child and returns its pid; OtherUserSent takes
 * that pid, waits for the child and reads its exit status. Codes 3, 4 and 5 mark the step that
 * failed.
 */
#include "other_user_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace peers {

int ConnectAsOtherUser(uint16_t port, const std::string& bytes) {
    if (geteuid() != 0) return -1;
    pid_t pid = fork();
    if (pid != 0) return pid;
    // Only system calls from here on: the parent has threads.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) _exit(4);
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) _exit(5);
    pollfd in{fd, POLLIN, 0};
    // Keeps the socket open for up to ten seconds, so the connection outlives the send; data, a
    // close or the timeout all end in exit code 0.
    poll(&in, 1, 10000);
    _exit(0);
}

bool OtherUserSent(int pid) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            // The second, blocking wait collects the killed child, so no zombie stays behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace peers
