// Price conversion of foreign futures: the contract's entry in ..\cfg\forfur.ini [PARAM] (factor, two unit names,
// decimals and currency key, separated by "|") and the currency's rate in ..\cfg\forex.ini [FOREX].
#pragma once

struct PriceConversion {
    bool found = false;   // the entry exists and is not empty
    double factor = 1.0;  // the entry's factor times the currency rate
    int decimals = 0;     // 0..9
    char firstUnit[32] = {};
    char secondUnit[32] = {};
};

// The entry of a contract code; found false (factor 1.0) without one.
PriceConversion ReadPriceConversion(const char* code);
