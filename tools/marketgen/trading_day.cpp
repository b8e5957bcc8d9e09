#include "tools/marketgen/trading_day.h"

#include <ctime>

namespace marketgen {

int TradingDayOf(int date, int secondOfDay) {
    tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = 12;
    if (secondOfDay >= 18 * 3600) ++t.tm_mday;
    timegm(&t);
    while (t.tm_wday == 0 || t.tm_wday == 6) {
        ++t.tm_mday;
        timegm(&t);
    }
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

}  // namespace marketgen
