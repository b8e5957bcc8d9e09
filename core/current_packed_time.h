// The current time in the base zone of the time-zone conversion: set from the system clock at start-up, from the
// server at login, and after every market-time record the real-time client receives. No date until then.
#pragma once

#include "core/packed_date_time.h"

// The GUI thread's: advanced by the main frame's clock and read by what it drives.
extern PackedDateTime CurrentPackedTime;
