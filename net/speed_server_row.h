// One entry of the quote-server list as the login form, the server dialogs and the speed test hold it.
#pragma once

#include <cstdint>

constexpr int kMaxServerRows = 32;

// One entry of the [RIGHT] server list.
struct SpeedServerRow {
    uint8_t network;
    uint16_t quotePort;
    char quoteAddress[64];
    char name[32];
    char loginAddress[64];
    uint16_t loginPort;
    char relayAddress[64];
    uint16_t relayPort;
    int32_t speed;  // milliseconds; 0 untested, -1 while a test of the row runs
    int32_t tried;  // login form only: attempts in the current series
};
