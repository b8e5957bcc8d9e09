// Reading one market-year section of holiday.ini or exwkday.ini.
#include "core/xday_info.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/split_quoted.h"
#include "win32/profile.h"

namespace {

// The leading decimal number of a token, 0 when it has none; clamped so a long digit run cannot overflow.
int32_t LeadingNumber(const std::string& token) {
    long value = strtol(token.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void CXDayInfo::Load(const std::string& file, const std::string& section) {
    char value[1024];
    for (int month = 1; month <= 12; ++month) {
        char key[16];
        snprintf(key, sizeof key, "%02d", month);
        value[0] = '\0';
        GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, file.c_str());
        if (value[0] == '\0') continue;
        std::vector<std::string> tokens;
        SplitQuoted(value, ",", tokens);
        for (const std::string& token : tokens) {
            int32_t day = LeadingNumber(token);
            char dayKey[32];
            snprintf(dayKey, sizeof dayKey, "%02d%02d", month, day);
            days_[dayKey] = day;
        }
    }
}

bool CXDayInfo::HasDay(const DateTimeParts& date) const {
    char key[32];
    snprintf(key, sizeof key, "%02d%02d", date.month, date.day);
    auto it = days_.find(key);
    return it != days_.end() && it->second == date.day;
}
