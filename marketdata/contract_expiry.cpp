// Exchange rules of the last trading day, run on the trading calendar of the contract's market.
#include "marketdata/contract_expiry.h"

#include <cstring>

#include "core/date_time_parts.h"
#include "core/workday_mgr.h"
#include "core/text_case.h"
#include "marketdata/market_table.h"
#include "win32/systime.h"

namespace {

// The day steps one rule may take: a year. A real calendar needs a few dozen; a calendar that lists every day as a
// holiday would otherwise keep the search going for ever.
constexpr int kStepBudget = 366;

enum class Rule { None, DayOfMonth, BackFromMonth, NthTradingDay, NthFriday, NthTradingDayBefore };

struct RuleChoice {
    Rule rule = Rule::None;
    int monthsBack = 0;
    int count = 0;
};

class ExpirySearch {
  public:
    ExpirySearch(uint8_t market, DateTimeParts date) : market_(market), date_(date) {}

    const DateTimeParts& Date() const { return date_; }
    bool Exhausted() const { return steps_ > kStepBudget; }

    bool Trading() const { return WorkdayMgr().IsTradingDay(market_, date_); }
    bool Forward() {
        date_.NextDay();
        return ++steps_ <= kStepBudget;
    }
    bool Back() {
        date_.PrevDay();
        return ++steps_ <= kStepBudget;
    }
    void MonthsBack(int n) {
        for (int i = 0; i < n; ++i) date_.PrevMonth();
    }
    void SetDay(int day) { date_.day = day; }

    // Forward, stopping on the first trading day (the date itself when it trades).
    bool ForwardToTradingDay() {
        while (!Trading())
            if (!Forward()) return false;
        return true;
    }
    // From the day before the current date, forward until n trading days were counted.
    bool CountTradingDaysForward(int n) {
        if (!Back()) return false;
        for (int counted = 0; counted < n;) {
            if (!Forward()) return false;
            if (Trading()) ++counted;
        }
        return true;
    }

  private:
    uint8_t market_;
    DateTimeParts date_;
    int steps_ = 0;
};

bool PrefixIs(const char* code, const char* prefix) {
    char head[3] = {code[0], code[0] ? code[1] : '\0', '\0'};
    return EqualsNoCase(head, prefix);
}

RuleChoice ChooseRule(uint16_t marketId, const char* code, bool isOption) {
    switch (marketId) {
        case 2000:
        case 2001:
            if (isOption) return {Rule::BackFromMonth, 0, 5};
            if (PrefixIs(code, "FU")) return {Rule::BackFromMonth, 0, 1};
            return {Rule::DayOfMonth, 0, 15};
        case 2100:
        case 2101:
            if (isOption) return {Rule::NthTradingDayBefore, 1, 15};
            return {Rule::NthTradingDay, 0, 10};
        case 2200:
        case 2201:
            if (isOption) return {Rule::BackFromMonth, 1, 1};
            if (PrefixIs(code, "TC")) return {Rule::NthTradingDay, 0, 5};
            return {Rule::NthTradingDay, 0, 10};
        case 2300:
        case 2301:
            if (isOption) return {Rule::NthFriday, 0, PrefixIs(code, "IO") || PrefixIs(code, "HO") ? 3 : 0};
            if (PrefixIs(code, "IF") || PrefixIs(code, "IH")) return {Rule::NthFriday, 0, 3};
            if (PrefixIs(code, "TF")) return {Rule::NthFriday, 0, 2};
            return {Rule::NthFriday, 0, 0};
        default:
            return {};
    }
}

// Up to two decimal digits, stopping at the first other character.
int ReadPair(const char* p) {
    int value = 0;
    for (int i = 0; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A year written with its last digit alone (czce's SR707 is July 2027): the year ending in it from five years back
// to four ahead, so a decade's turn keeps next year's contracts ahead (SR003 in 2029 is March 2030).
int YearOfDigit(char digit) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    int year = now.wYear / 10 * 10 + (digit - '0');
    if (year < now.wYear - 5) year += 10;
    if (year > now.wYear + 4) year -= 10;
    return year;
}

// The first day of the contract month; false when the code names none.
bool ContractMonth(const char* code, DateTimeParts& first) {
    size_t length = strlen(code);
    size_t digit = 0;
    while (digit < length && !IsDigit(code[digit])) ++digit;
    if (digit == length || digit >= 3) return false;
    size_t run = 0;
    while (IsDigit(code[digit + run])) ++run;
    if (run == 3) {
        first = DateTimeParts(YearOfDigit(code[digit]), ReadPair(code + digit + 1), 1);
        return true;
    }
    int year = ReadPair(code + digit);
    // A text ending inside the year leaves an empty month.
    int month = digit + 2 <= length ? ReadPair(code + digit + 2) : 0;
    first = DateTimeParts(2000 + year, month, 1);
    return true;
}

bool RunRule(const RuleChoice& choice, ExpirySearch& search) {
    switch (choice.rule) {
        case Rule::None:
            return true;
        case Rule::DayOfMonth:
            search.SetDay(choice.count);
            return search.ForwardToTradingDay();
        case Rule::BackFromMonth:
            search.MonthsBack(choice.monthsBack);
            for (int i = 0; i < choice.count; ++i) {
                if (!search.Back()) return false;
                while (!search.Trading())
                    if (!search.Back()) return false;
            }
            return true;
        case Rule::NthTradingDay:
            return search.CountTradingDaysForward(choice.count);
        case Rule::NthFriday: {
            if (!search.Back()) return false;
            for (int fridays = 0; fridays < choice.count;) {
                if (!search.Forward()) return false;
                if (search.Date().DayOfWeek() == 5) ++fridays;
            }
            return search.ForwardToTradingDay();
        }
        case Rule::NthTradingDayBefore:
            search.MonthsBack(choice.monthsBack);
            return search.CountTradingDaysForward(choice.count);
    }
    return false;
}

}  // namespace

PackedDateTime GetContractExpiryDate(PackedDateTime& out, uint16_t marketId, const char* code, bool isOption) {
    out = PackedDateTime::FromValue(0);
    DateTimeParts first;
    if (!code || !ContractMonth(code, first)) return out;
    // A month beyond the packed field's four bits would come out as another, valid-looking month.
    if (first.month > 15) return out;
    if (!first.IsValid()) {
        out = first.ToPacked();
        return out;
    }
    ExpirySearch search(FindMarketByCode(marketId), first);
    if (!RunRule(ChooseRule(marketId, code, isOption), search)) return out;
    out = search.Date().ToPacked();
    return out;
}
