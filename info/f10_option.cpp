// F10Info.ini read through the configuration store: the user's copy first, then the shipped one.
#include "info/f10_option.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/config_manager.h"
#include "core/whole_number.h"

// Keeps the F10 market map and the chosen server address behind one mutex, and asks the
// configuration store for the account whenever it is needed. Load gathers the ini entries in local
// variables and takes the lock only to merge them, so readers neither wait for the reading nor see
// a half-merged map. Until a Load has found a server for its network, Address returns an empty
// string.
bool F10Option::Load(int network) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    std::map<uint16_t, uint16_t> read;
    for (const std::string& key : settings->GetKeyNames(CFG_F10INFO, "MktMap", "")) {
        int32_t market = 0, f10Market = 0;
        const std::string value = settings->GetString(CFG_F10INFO, "MktMap", key, "");
        // A line that is not two numbers in range is passed over; 0 maps a market to nothing.
        if (!ParseWholeNumber(key.c_str(), 0, 65535, market) || !ParseWholeNumber(value.c_str(), 0, 65535, f10Market) ||
            f10Market == 0)
            continue;
        read[static_cast<uint16_t>(market)] = static_cast<uint16_t>(f10Market);
    }
    std::vector<std::string> candidates;
    for (int i = 0;; ++i) {
        char key[24];
        snprintf(key, sizeof key, "Address%d", i);
        std::string address = settings->GetString(CFG_F10INFO, "Server", key, "");
        // The numbering must have no gaps: with Address0 and Address2 present, only Address0 is
        // read.
        if (address.empty()) break;
        // address_ has 20 bytes, one of them for the terminator.
        if (address.size() > 19) address.resize(19);
        snprintf(key, sizeof key, "Network%d", i);
        // A server without a Network entry counts as network 1.
        if (settings->GetInt(CFG_F10INFO, "Server", key, 1) == network) candidates.push_back(address);
    }
    std::lock_guard lock(mutex_);
    for (const auto& [market, f10Market] : read) marketMap_[market] = f10Market;
    if (!candidates.empty()) {
        const std::string& chosen = candidates[static_cast<size_t>(rand()) % candidates.size()];
        snprintf(address_, sizeof address_, "%s", chosen.c_str());
    }
    return true;
}

bool F10Option::F10MarketOf(uint16_t marketId, uint16_t& f10Market) const {
    std::lock_guard lock(mutex_);
    auto it = marketMap_.find(marketId);
    if (it == marketMap_.end()) return false;
    f10Market = it->second;
    return true;
}

std::string F10Option::Address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

std::string F10Option::User() const {
    return ConfigureMgr::Instance()->GetString(CFG_F10INFO, "Server", "User", "");
}

std::string F10Option::License() const {
    return ConfigureMgr::Instance()->GetString(CFG_F10INFO, "Server", "License", "");
}

void F10Option::Clear() {
    std::lock_guard lock(mutex_);
    marketMap_.clear();
    address_[0] = '\0';
}

F10Option& TheF10Option() {
    // Never deleted, so it can still be used while static objects are being destroyed at exit.
    static F10Option* option = new F10Option;
    return *option;
}

void LoadF10Config(int network) {
    TheF10Option().Load(network);
}
