// The F10 configuration: which markets have F10 pages (the F10 server's own market ids) and the F10 server chosen
// for the quote network of the login, from F10Info.ini.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class F10Option {
  public:
    F10Option() = default;

    // Merges [MktMap] (entries of earlier logins stay) and picks an address of the network from [Server]; with
    // none on that network the previous address stays. Always true.
    bool Load(int network);

    // The F10 server's market id for a market id; false when the market has no F10 pages.
    bool F10MarketOf(uint16_t marketId, uint16_t& f10Market) const;
    std::string Address() const;
    // The account the F10 server expects ([Server] User, License); never logged.
    std::string User() const;
    std::string License() const;

    void Clear();

  private:
    mutable std::mutex mutex_;
    std::map<uint16_t, uint16_t> marketMap_;
    char address_[20] = {};
};

F10Option& TheF10Option();

// The login's call, with the network number of the chosen quote server.
void LoadF10Config(int network);
