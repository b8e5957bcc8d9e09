// One minute later on a packed market time, rolling over the hour and the day; a value that is not a valid minute
// time is left unchanged, as the day steps leave it.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"

void NextMinute(PackedDateTime& t);
uint32_t NextMinuteValue(uint32_t time);  // the same on a packed value
