// Foreign-futures price conversion read from the shipped settings.
#include "charts/price_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/take_bar_field.h"
#include "win32/profile.h"

namespace {

// A factor or rate that is not a finite number would turn every converted price into "nan" or "inf".
double FiniteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

PriceConversion ReadPriceConversion(const char* code) {
    PriceConversion conversion;
    if (!code || !code[0]) return conversion;
    char entry[128] = {};
    // An absent entry and an empty one both come back as empty text, and both leave found false.
    GetPrivateProfileStringA("PARAM", code, "", entry, sizeof entry, "..\\cfg\\forfur.ini");
    if (!entry[0]) return conversion;
    conversion.found = true;
    char field[32];
    // Each call goes on where the one before stopped, so the calls must keep the order of the
    // fields.
    const char* next = TakeBarField(entry, field, sizeof field);
    const double factor = FiniteOr(strtod(field, nullptr), 1.0);
    next = TakeBarField(next, conversion.firstUnit, sizeof conversion.firstUnit);
    next = TakeBarField(next, conversion.secondUnit, sizeof conversion.secondUnit);
    next = TakeBarField(next, field, sizeof field);
    // A value of 12 becomes 9 and -3 becomes 0; text without a number also gives 0.
    conversion.decimals = static_cast<int>(std::clamp(atol(field), 0L, 9L));
    TakeBarField(next, field, sizeof field);
    double rate = 1.0;
    if (field[0]) {
        char rateText[64] = {};
        // A currency without a rate reads as "1", which leaves the factor unchanged.
        GetPrivateProfileStringA("FOREX", field, "1", rateText, sizeof rateText, "..\\cfg\\forex.ini");
        rate = FiniteOr(strtod(rateText, nullptr), 1.0);
    }
    // Checked once more because two finite numbers can overflow when multiplied: 1e200 times 1e200
    // is infinite and falls back to 1.0.
    conversion.factor = FiniteOr(factor * rate, 1.0);
    return conversion;
}
