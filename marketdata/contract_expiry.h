// The last trading day of a futures or option contract, from its code and market id alone: the contract month is
// read from the code's digits and each exchange's rule counts days, Fridays or trading days from it.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"

// The expiry date (time 00:00) in out, which is also returned; 0 when no contract month can be read from the code
// or when the calendar leaves no trading day to land on.
PackedDateTime GetContractExpiryDate(PackedDateTime& out, uint16_t marketId, const char* code, bool isOption);
