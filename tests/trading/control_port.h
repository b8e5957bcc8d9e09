// The paper library's loopback control port as a test in another process drives it: one datagram a command.
#pragma once

#include <string>

namespace tradingtest {

class ControlPort {
  public:
    // Picks a free loopback port and names it to the library (VX_SIMTRADER_CONTROL_PORT) for its next login.
    ControlPort();
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;
    // The library's answer: "ok", "?", a query's text ("journal", "books", "quote CODE"), or empty when no library
    // listens or none came within ten seconds.
    std::string Send(const std::string& command);

  private:
    int socket_;
    unsigned short port_ = 0;
};

}  // namespace tradingtest
