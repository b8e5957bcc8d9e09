// The echo reply of the info channel.
#include "tools/quotesim/info_echo.h"

#include "tools/quotesim/quote_sim.h"

namespace quotesim {

namespace {
constexpr uint8_t kEchoType = 122;
constexpr size_t kEchoStamp = 16;
constexpr size_t kEchoBody = 32;
}  // namespace

void ServeEcho(QuoteSim& sim) {
    sim.OnRequest(Channel::Info, kEchoType, [](QuoteSim& s, Channel channel, int client, const Frame& request) {
        // A request shorter than 16 bytes is taken as it is, since substr from 0 cannot throw.
        std::string body = request.body.substr(0, kEchoStamp);
        // Zeros fill the rest, so a 5-byte request is answered with its 5 bytes and 27 zeros.
        body.resize(kEchoBody, '\0');
        // Read at each request, not once at installation.
        const int delay = s.EchoDelay();
        if (delay > 0)
            s.SendReplyAfter(channel, kEchoType, body, client, delay);
        else
            s.SendReply(channel, kEchoType, body, false, client);
    });
}

}  // namespace quotesim
