// The two server list files: the program copy with the servers, the chosen server and the options, and the user's
// copy with the user's login and proxy keys.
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
    int32_t speed;  // milliseconds; -1 while a test of the row runs
    int32_t tried;  // login form only: attempts in the current series
};

constexpr const char* kProgramServerIni = ".\\SERVER.INI";

// Moves the personal keys of an older program copy into the user copy once per program-copy Version.
void MigratePersonalKeys();

// Reads [RIGHT] up to the first entry without an address or a name, at most kMaxServerRows; returns the count.
int ReadServerList(SpeedServerRow* rows);
void ReadServerSpeeds(SpeedServerRow* rows, int count);
// Empties [RIGHT] and writes the rows in order.
bool WriteServerList(const SpeedServerRow* rows, int count);
// Writes the speed of every row whose test ended (speed 0 or more).
void WriteServerSpeeds(const SpeedServerRow* rows, int count);
