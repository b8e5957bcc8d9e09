// The info server's echo: the reply to a clock request carries the client's own time back, for its speed test.
#pragma once

namespace quotesim {

class QuoteSim;

// Answers type 122 on the info channel with a type 122 reply of 32 bytes that starts with the first 16 bytes of the
// request, after the simulator's echo delay.
void ServeEcho(QuoteSim& sim);

}  // namespace quotesim
