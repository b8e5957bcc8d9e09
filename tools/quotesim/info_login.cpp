// The info server's side of the login: every login is accepted with rights to every market of the synthetic
// market, all user rights, a token and an expiry date a year after the trading date.
#include <cstring>

#include "tools/quotesim/quote_sim.h"

namespace quotesim {

namespace {

void Append32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

std::string AcceptedLoginReply(const marketgen::SyntheticMarket& market) {
    std::string body(31, '\0');
    const uint32_t token = 0x5EED0000u ^ uint32_t(market.Seed());
    const uint32_t expiry = uint32_t(market.TradingDate() + 10000);
    memcpy(&body[9], &token, 4);
    memcpy(&body[15], &expiry, 4);
    body[19] = 0x3;  // market rights, user rights
    Append32(body, uint32_t(market.Markets().size()));
    for (const auto& m : market.Markets()) {
        body.append(reinterpret_cast<const char*>(&m.id), 2);
        Append32(body, 0xFFFFFFFFu);
    }
    Append32(body, 16);
    body.append(16, '\xFF');
    return body;
}

}  // namespace quotesim
