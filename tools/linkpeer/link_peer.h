// A stand-in for the companion trading program at the other end of the local link port: it binds a loopback port
// of its own, announces itself with LOG|, answers CHK| with ASR|, sends POS|, ODR|, SSB| and COD| as a test scripts
// them and records every datagram that arrives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/link_rows.h"

namespace linkpeer {

class LinkPeer {
  public:
    LinkPeer() = default;
    ~LinkPeer();
    LinkPeer(const LinkPeer&) = delete;
    LinkPeer& operator=(const LinkPeer&) = delete;

    // Binds 127.0.0.1 at a free port and starts recording; the terminal is reached at terminalPort.
    bool Start(uint16_t terminalPort);
    void Stop();
    uint16_t Port() const { return port_; }
    int32_t ProcessId() const { return processId_; }
    void SetProcessId(int32_t id) { processId_ = id; }
    // Whether CHK| is answered with ASR| (a silent peer lets the terminal drop it).
    void AnswerChecks(bool on) { answerChecks_ = on; }

    void Send(const std::string& datagram);
    void SendLog() { Send(Tagged("LOG|", processId_)); }
    void SendError() { Send("ERR|"); }
    // A whole table, its rows numbered with their count and index; no rows sends the count-0 row that empties it.
    void SendPositions(std::vector<LinkPositionRow> rows);
    void SendOrders(std::vector<LinkOrderRow> rows);
    void SendSubscription(const std::vector<std::string>& codes);
    void SendCode(const std::string& code, const std::string& shortCode = "", double price = 0);

    // Every datagram received so far, in order.
    std::vector<std::string> Received();
    // How many datagrams with the tag arrived so far.
    size_t Count(const char* tag);
    // Waits (bounded) until at least n datagrams with the tag arrived; false when time ran out.
    bool WaitFor(const char* tag, size_t n, int limitMs = 60000);
    // The last datagram with the tag ("" when none).
    std::string Last(const char* tag);

    // A loopback UDP port that was free a moment ago (for the terminal's side).
    static uint16_t FreePort();
    static std::string Tagged(const char* tag, int32_t value);
    static LinkPositionRow Position(const char* code, char direction, int volume, double averagePrice, int multiple);
    static LinkOrderRow Order(const char* code, int orderNumber, char direction, char offset, int volume, double price);

  private:
    void Receive();
    size_t CountLocked(const char* tag) const;

    int fd_ = -1;
    uint16_t port_ = 0;
    uint16_t terminalPort_ = 0;
    int32_t processId_ = 0;
    std::atomic<bool> answerChecks_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::condition_variable arrived_;
    std::vector<std::string> received_;
};

}  // namespace linkpeer
