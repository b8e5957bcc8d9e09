// Base prices: the price changes, change percentages and amplitudes are measured from; the previous settlement for
// futures-like instruments, the previous close for the rest, each falling back to the other when it is 0.
#pragma once

#include <cstdint>

#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

bool UsesSettlementPrice(const NAMEITEM* item);
int32_t GetBasePrice(const NAMEITEM* item);
int32_t GetBasePriceOf(const STKPTR& p);
int32_t GetBarBasePrice(const BarRecord& bar, const NAMEITEM* item);
