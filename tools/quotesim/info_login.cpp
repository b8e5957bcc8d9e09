// The info server's side of the login: accepted with rights to the markets of the synthetic market the policy
// grants, all user rights, the account's value arrays and feature rights, a token and an expiry date a year after
// the trading date; or redirected, or refused.
#include <cstring>
#include <vector>

#include "tools/quotesim/quote_sim.h"

namespace quotesim {

namespace {

void Append32(std::string& out, uint32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// A 4-byte element count, then the elements' raw bytes in memory order, so T has to be a plain
// number type.
template <typename T, size_t N>
void AppendArray(std::string& out, const std::array<T, N>& values) {
    Append32(out, uint32_t(N));
    out.append(reinterpret_cast<const char*>(values.data()), N * sizeof(T));
}

std::string Accepted(const marketgen::SyntheticMarket& market, const std::vector<uint16_t>& granted,
                     const AccountGrant& grant, uint32_t token) {
    // The fixed part is 31 bytes; those not written below stay zero, including byte 0, which a
    // redirect sets to 1.
    std::string body(31, '\0');
    // Adding 10000 to a YYYYMMDD date moves the year alone: 20250314 becomes 20260314.
    const uint32_t expiry = uint32_t(market.TradingDate() + 10000);
    memcpy(&body[9], &token, 4);
    memcpy(&body[15], &expiry, 4);
    body[19] = 0x1F;  // market rights, user rights, 32-bit values, 16-bit values, feature rights
    std::vector<uint16_t> ids = granted;
    // An empty grant list means every market, not none.
    if (ids.empty())
        for (const auto& m : market.Markets()) ids.push_back(m.id);
    Append32(body, uint32_t(ids.size()));
    for (uint16_t id : ids) {
        body.append(reinterpret_cast<const char*>(&id), 2);
        Append32(body, 0xFFFFFFFFu);
    }
    Append32(body, 16);
    body.append(16, '\xFF');
    AppendArray(body, grant.values32);
    AppendArray(body, grant.values16);
    AppendArray(body, grant.featureRights);
    return body;
}

// Rights count from 1: right 10 is byte 1, mask 0x02. Outside the array it returns false and
// leaves byte and mask unset, so callers must test the result first.
bool RightBit(int right, size_t& byte, uint8_t& mask) {
    if (right < 1 || right > int(sizeof(AccountGrant::featureRights)) * 8) return false;
    byte = size_t(right - 1) / 8;
    mask = uint8_t(1u << ((right - 1) % 8));
    return true;
}

}  // namespace

void LoginPolicy::GrantRight(const std::string& user, int right) {
    size_t byte;
    uint8_t mask;
    // A user without an entry gets a default AccountGrant here, the same values GrantOf reports
    // for one; an out-of-range right adds no entry.
    if (RightBit(right, byte, mask)) grants[user].featureRights[byte] |= mask;
}

void LoginPolicy::WithholdRight(const std::string& user, int right) {
    size_t byte;
    uint8_t mask;
    if (RightBit(right, byte, mask)) grants[user].featureRights[byte] &= uint8_t(~mask);
}

const AccountGrant& LoginPolicy::GrantOf(const std::string& user) const {
    // Static, because the function returns a reference that must outlive the call.
    static const AccountGrant everyRight;
    auto it = grants.find(user);
    return it != grants.end() ? it->second : everyRight;
}

std::string AcceptedLoginReply(const marketgen::SyntheticMarket& market, uint32_t token) {
    return Accepted(market, {}, AccountGrant(), token);
}

const char* const kAccountRefusal = "用户名或密码错误。";

// The first matching case decides: the policy's refusal, the account check, a redirect, then
// acceptance. Type 2 carries a refusal, type 3 both other outcomes.
std::pair<uint8_t, std::string> InfoLoginReply(const marketgen::SyntheticMarket& market, const LoginPolicy& policy,
                                               int login, const std::string& request, uint32_t token) {
    auto field = [&](size_t at, size_t width) {
        // substr throws when its start lies past the end, so a short request yields an empty
        // field.
        if (request.size() < at) return std::string();
        std::string text = request.substr(at, width);
        return text.substr(0, text.find('\0'));
    };
    if (!policy.refusal.empty()) return {2, std::string(3, '\0') + policy.refusal + '\0'};
    if (!policy.accounts.empty()) {
        auto it = policy.accounts.find(field(0, 16));
        if (request.size() < 28 || it == policy.accounts.end() || it->second != field(16, 12))
            return {2, std::string(3, '\0') + kAccountRefusal + '\0'};
    }
    // login counts from 0: with redirects at 2, logins 0 and 1 are redirected and login 2 is
    // accepted.
    if (login < policy.redirects) {
        std::string body(31, '\0');
        body[0] = 1;
        const uint32_t address = policy.redirectAddress != 0 ? policy.redirectAddress : 0x0100007Fu;
        memcpy(&body[1], &address, 4);
        return {3, body};
    }
    return {3, Accepted(market, policy.markets, policy.GrantOf(field(0, 16)), token)};
}

}  // namespace quotesim
