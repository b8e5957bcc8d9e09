// The companion trading program's stand-in: a loopback UDP socket and a thread that records what arrives.
#include "tools/linkpeer/link_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace linkpeer {

LinkPeer::~LinkPeer() {
    Stop();
}

// Stop runs first, so Start may be called again on a running peer, and on one never started it
// changes nothing. Datagrams recorded by an earlier run stay in received_ and keep counting.
bool LinkPeer::Start(uint16_t terminalPort) {
    Stop();
    terminalPort_ = terminalPort;
    // A process id set before Start is kept; only 0 is replaced by this process's own.
    if (!processId_) processId_ = static_cast<int32_t>(getpid());
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    // The address leaves the port at 0, so the kernel picks one and getsockname reads it back for
    // Port().
    if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    port_ = ntohs(at.sin_port);
    // Stop leaves the flag true, so it must be cleared before the thread starts or Receive would
    // return at once.
    stop_ = false;
    thread_ = std::thread([this] { Receive(); });
    return true;
}

void LinkPeer::Stop() {
    stop_ = true;
    // The thread is joined before the socket is closed, because Receive reads fd_ without a lock
    // and could otherwise poll a closed or reused descriptor.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    port_ = 0;
}

void LinkPeer::Receive() {
    char buffer[8192];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms timeout lets the loop look at stop_ again on a silent socket, which bounds how
        // long Stop waits in join.
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) continue;
        std::string datagram(buffer, size_t(n));
        // The answer goes out before the datagram is recorded, so once WaitFor sees a CHK| its
        // ASR| has already been handed to Send.
        if (answerChecks_ && datagram.compare(0, 4, "CHK|") == 0) Send("ASR|");
        std::lock_guard lock(m_);
        received_.push_back(std::move(datagram));
        arrived_.notify_all();
    }
}

void LinkPeer::Send(const std::string& datagram) {
    if (fd_ < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(terminalPort_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// The kernel's choice is read back and the socket closed again so that the caller can bind the
// port; nothing reserves it in between. Returns 0 on failure.
uint16_t LinkPeer::FreePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    close(fd);
    return port;
}

// Takes exactly four bytes of the tag and appends the value in the machine's own byte order, eight
// bytes in all.
std::string LinkPeer::Tagged(const char* tag, int32_t value) {
    std::string datagram(tag, 4);
    datagram.append(reinterpret_cast<const char*>(&value), sizeof value);
    return datagram;
}

namespace {

// Sends one datagram per row, the tag followed by the row's raw bytes. Three rows go out with
// count 3 and index 0, 1 and 2. The numbering overwrites the rows, which are the callers' by-value
// copies.
template <class Row>
void SendTable(LinkPeer& peer, const char* tag, std::vector<Row>& rows) {
    if (rows.empty()) {
        Row row{};
        peer.Send(std::string(tag, 4) + std::string(reinterpret_cast<const char*>(&row), sizeof row));
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].count = static_cast<uint16_t>(rows.size());
        rows[i].index = static_cast<uint16_t>(i);
        peer.Send(std::string(tag, 4) + std::string(reinterpret_cast<const char*>(&rows[i]), sizeof(Row)));
    }
}

}  // namespace

void LinkPeer::SendPositions(std::vector<LinkPositionRow> rows) {
    SendTable(*this, "POS|", rows);
}

void LinkPeer::SendOrders(std::vector<LinkOrderRow> rows) {
    SendTable(*this, "ODR|", rows);
}

void LinkPeer::SendSubscription(const std::vector<std::string>& codes) {
    std::string datagram = "SSB|";
    for (const std::string& code : codes) {
        LinkSubscribeRow row{};
        // The row starts zeroed and its last byte is never written, so a longer code is cut but
        // still ends in a null.
        strncpy(row.code, code.c_str(), sizeof row.code - 1);
        datagram.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    Send(datagram);
}

void LinkPeer::SendCode(const std::string& code, const std::string& shortCode, double price) {
    // Fixed layout in a zeroed buffer: tag at 0, code from 16, short code from 48, price at 58 to
    // 65. The copy limits of 31 and 7 leave a null at 47 and 55.
    std::string datagram(66, '\0');
    memcpy(&datagram[0], "COD|", 4);
    strncpy(&datagram[16], code.c_str(), 31);
    strncpy(&datagram[48], shortCode.c_str(), 7);
    memcpy(&datagram[58], &price, sizeof price);
    Send(datagram);
}

std::vector<std::string> LinkPeer::Received() {
    std::lock_guard lock(m_);
    return received_;
}

// The caller must hold m_. The whole tag is compared with a datagram's first four bytes, so it has
// to be four characters long.
size_t LinkPeer::CountLocked(const char* tag) const {
    size_t n = 0;
    for (const std::string& d : received_)
        if (d.compare(0, 4, tag) == 0) ++n;
    return n;
}

size_t LinkPeer::Count(const char* tag) {
    std::lock_guard lock(m_);
    return CountLocked(tag);
}

// Counts everything recorded so far, not just what arrives during the call. To wait for one more
// datagram, pass the earlier Count plus one.
bool LinkPeer::WaitFor(const char* tag, size_t n, int limitMs) {
    std::unique_lock lock(m_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return CountLocked(tag) >= n; });
}

std::string LinkPeer::Last(const char* tag) {
    std::lock_guard lock(m_);
    for (auto it = received_.rbegin(); it != received_.rend(); ++it)
        if (it->compare(0, 4, tag) == 0) return *it;
    return {};
}

LinkPositionRow LinkPeer::Position(const char* code, char direction, int volume, double averagePrice, int multiple) {
    LinkPositionRow row{};
    strncpy(row.code, code, sizeof row.code - 1);
    row.direction = static_cast<uint8_t>(direction);
    row.volume = volume;
    // Prices travel as whole thousandths. The 0.1 makes up for a product just under a whole
    // number: 1000.9999 becomes 1001.0999 and is cut to 1001, not 1000.
    row.averagePrice = static_cast<int32_t>(averagePrice * 1000 + 0.1);
    row.multiple = multiple;
    return row;
}

LinkOrderRow LinkPeer::Order(const char* code, int orderNumber, char direction, char offset, int volume, double price) {
    // count and index stay 0 here; SendOrders fills them in when the table goes out.
    LinkOrderRow row{};
    strncpy(row.code, code, sizeof row.code - 1);
    row.orderNumber = orderNumber;
    row.direction = static_cast<uint8_t>(direction);
    row.offset = static_cast<uint8_t>(offset);
    row.volume = volume;
    row.limitPrice = static_cast<int32_t>(price * 1000 + 0.1);
    return row;
}

}  // namespace linkpeer
