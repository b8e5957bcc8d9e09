// The account library stand-in: each call sends one request line to the account server and reads its one-line
// "x|code|text" reply. Requests: "V|user|password|flag" and "M|user|password|new password|flag".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Builds one request line per exported call, exchanges it over a fresh TCP connection and turns
// the reply into a return code plus a message. The exported functions clear the caller's text and
// check the fields, then Call runs Exchange for the network part and Answer for the parsing. No
// connection or other state is kept between calls. Failures found on this side return -1 with a
// reason in the text, while a well-formed reply passes the server's own code through.
#define ACCT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Callers that pass a text buffer must give it at least 512 bytes: longer messages are cut to 511
// bytes and the terminator.
constexpr int kTextSize = 512;
constexpr int kWaitMs = 10000;

void SetText(char* out, const char* text) {
    if (out) snprintf(out, kTextSize, "%s", text);
}

bool Clean(const char* field) {
    // A '|' inside a field would shift the fields after it, and a line break would end the request
    // early.
    return field && !strpbrk(field, "|\r\n");
}

bool WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    int r;
    do r = poll(&p, 1, kWaitMs);
    while (r < 0 && errno == EINTR);
    // POLLHUP alone still counts as ready, so a reply sent just before the server closed can be
    // read.
    return r > 0 && !(p.revents & (POLLERR | POLLNVAL));
}

// Sends the line and reads the reply line; false with a reason in text.
bool Exchange(const char* host, int port, const std::string& line, std::string& reply, char* text) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (!host || inet_pton(AF_INET, host, &to.sin_addr) != 1 || port <= 0 || port > 65535) {
        SetText(text, "账户服务器地址不正确。");
        return false;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        SetText(text, "网络初始化失败。");
        return false;
    }
    // The socket is non-blocking, so EINPROGRESS is the normal start; writability then marks the
    // end of the attempt and SO_ERROR tells whether it succeeded.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || errno == EINPROGRESS;
    if (ok && WaitFor(fd, POLLOUT)) {
        int error = 0;
        socklen_t length = sizeof error;
        ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    } else {
        ok = false;
    }
    if (!ok) {
        close(fd);
        SetText(text, "无法连接账户服务器。");
        return false;
    }
    size_t sent = 0;
    while (sent < line.size()) {
        if (!WaitFor(fd, POLLOUT)) break;
        // MSG_NOSIGNAL makes a closed peer a failed send instead of a SIGPIPE that could end the
        // host process.
        ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    reply.clear();
    // A request sent only in part skips this loop, leaving reply empty for the check below.
    // Otherwise reading goes on until a line end or at least 512 bytes.
    while (sent == line.size() && (reply.empty() || reply.back() != '\n') && reply.size() < kTextSize) {
        if (!WaitFor(fd, POLLIN)) break;
        char buffer[kTextSize];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (reply.empty() || reply.back() != '\n') {
        SetText(text, "账户服务器没有回应。");
        return false;
    }
    return true;
}

// "x|code|text\n": the code is returned and the text copied.
int Answer(const std::string& reply, char* text) {
    // For "x|0|ok\r\n" the separators are at 1 and 3, giving code 0 and message "ok".
    size_t first = reply.find('|');
    size_t second = first == std::string::npos ? std::string::npos : reply.find('|', first + 1);
    if (second == std::string::npos) {
        SetText(text, "账户服务器回应不正确。");
        return -1;
    }
    int code = atoi(reply.substr(first + 1, second - first - 1).c_str());
    std::string message = reply.substr(second + 1);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    SetText(text, message.c_str());
    return code;
}

int Call(char* text, const std::string& line, const char* host, int port) {
    std::string reply;
    if (!Exchange(host, port, line, reply, text)) return -1;
    return Answer(reply, text);
}

}  // namespace

ACCT_EXPORT int BIVerifyAccount(char* text, const char* user, const char* password, const char* host, int port,
                                int flag) {
    SetText(text, "");
    // Clean comes first because it rejects null, which strlen must not receive.
    if (!Clean(user) || !Clean(password) || strlen(user) > 31 || strlen(password) > 31) {
        SetText(text, "用户名或密码不正确。");
        return -1;
    }
    return Call(text, std::string("V|") + user + "|" + password + "|" + std::to_string(flag) + "\n", host, port);
}

ACCT_EXPORT int BIModifyAccountPW(char* text, const char* user, const char* password, const char* newPassword,
                                  const char* host, int port, int flag) {
    SetText(text, "");
    if (!Clean(user) || !Clean(password) || !Clean(newPassword) || strlen(user) > 31 || strlen(password) > 31 ||
        strlen(newPassword) > 31) {
        SetText(text, "用户名或密码不正确。");
        return -1;
    }
    return Call(text, std::string("M|") + user + "|" + password + "|" + newPassword + "|" + std::to_string(flag) + "\n",
                host, port);
}
