// The comparators of the trading stores.
#include "trading/trade_sort.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/text_case.h"
#include "core/util_globals.h"
#include "trading/trade_records.h"

namespace {

template <typename T>
const T& Record(const void* p) {
    return *static_cast<const T*>(p);
}

// The order of the leading numbers of two fields by their digits: a longer run of significant digits is the larger
// number, else the first differing digit decides; no value is built, so no length of digits can overflow.
int CompareNumbers(const char* a, const char* b, size_t width) {
    struct Digits {
        bool negative = false;
        size_t from = 0, length = 0;
    };
    auto digits = [width](const char* f) {
        Digits d;
        size_t i = 0;
        while (i < width && (f[i] == ' ' || f[i] == '\t')) ++i;
        if (i < width && (f[i] == '-' || f[i] == '+')) d.negative = f[i++] == '-';
        while (i < width && f[i] == '0') ++i;
        d.from = i;
        while (i < width && f[i] >= '0' && f[i] <= '9') ++i;
        d.length = i - d.from;
        if (d.length == 0) d.negative = false;  // -0 is 0
        return d;
    };
    const Digits x = digits(a), y = digits(b);
    if (x.negative != y.negative) return x.negative ? -1 : 1;
    int order = 0;
    if (x.length != y.length) {
        order = x.length < y.length ? -1 : 1;
    } else {
        for (size_t i = 0; i < x.length && !order; ++i)
            if (a[x.from + i] != b[y.from + i]) order = a[x.from + i] < b[y.from + i] ? -1 : 1;
    }
    return x.negative ? -order : order;
}

// Case-blind order of two fixed-width texts; letters fold as lower case, other bytes compare unsigned.
int CompareNoCase(const char* a, const char* b, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

}  // namespace

int CompareContractsByStock(const void* a, const void* b) {
    // The packed reference as stored: market in the low byte, variety next, the instrument index above.
    const uint32_t x = Record<CContractInfo>(a).stkptr, y = Record<CContractInfo>(b).stkptr;
    for (const auto& [shift, mask] : {std::pair{0, 0xFFu}, std::pair{8, 0xFFu}, std::pair{16, 0xFFFFu}}) {
        const uint32_t u = (x >> shift) & mask, v = (y >> shift) & mask;
        if (u != v) return u < v ? -1 : 1;
    }
    return 0;
}

int CompareOrderNumber(const void* a, const void* b) {
    const CVexaOrderField& x = Record<CVexaOrderField>(a);
    const CVexaOrderField& y = Record<CVexaOrderField>(b);
    return CompareNumbers(x.orderRef, y.orderRef, sizeof x.orderRef);
}

int CompareTradesByTime(const void* a, const void* b) {
    const Trade_Lite& x = Record<Trade_Lite>(a);
    const Trade_Lite& y = Record<Trade_Lite>(b);
    char tx[20] = {}, ty[20] = {};
    memcpy(tx, x.tradeTime, strnlen(x.tradeTime, sizeof x.tradeTime));
    memcpy(ty, y.tradeTime, strnlen(y.tradeTime, sizeof y.tradeTime));
    if (ResortTrade) {
        // The night session opens the trading day: its times sort before the morning's.
        if (TimeTextToMinutes(tx) >= BeginMinute) ShiftFirstDigit(tx, 253);
        if (TimeTextToMinutes(ty) >= BeginMinute) ShiftFirstDigit(ty, 253);
    }
    const int byTime = strcmp(tx, ty);
    if (byTime) return byTime < 0 ? -1 : 1;
    return CompareNumbers(x.tradeId, y.tradeId, sizeof x.tradeId);
}

int ComparePositions(const void* a, const void* b) {
    const InvestorPosition_Lite& x = Record<InvestorPosition_Lite>(a);
    const InvestorPosition_Lite& y = Record<InvestorPosition_Lite>(b);
    if (const int byCode = CompareNoCase(x.code, y.code, sizeof x.code)) return byCode;
    if (x.direction != y.direction) return x.direction < y.direction ? -1 : 1;
    if (x.positionKind != y.positionKind) return x.positionKind < y.positionKind ? -1 : 1;
    return 0;
}

int CompareTransferRecords(const void* a, const void* b) {
    const CVexaTransferDetailField& x = Record<CVexaTransferDetailField>(a);
    const CVexaTransferDetailField& y = Record<CVexaTransferDetailField>(b);
    return CompareNoCase(x.applyTime, y.applyTime, sizeof x.applyTime);
}

int TimeTextToMinutes(const char* text) {
    if (!text || !*text) return 0;
    auto number = [](const char* p) {
        int n = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (n < 100000) n = n * 10 + (*p - '0');
        return n;
    };
    const char* p = text + 1;
    while (*p >= '0' && *p <= '9') ++p;
    return number(text) * 60 + (*p ? number(p + 1) : 0);
}

void ShiftFirstDigit(char* text, uint8_t value) {
    if (text && *text) text[0] = static_cast<char>(static_cast<uint8_t>(text[0]) + value);
}
