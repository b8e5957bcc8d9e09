// The two server list files: the program copy with the servers, the chosen server and the options, and the user's
// copy with the user's login and proxy keys.
#pragma once

#include "net/speed_server_row.h"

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
