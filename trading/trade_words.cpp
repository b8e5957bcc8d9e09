// The trading vocabulary of the default, FORLINK and WXBXG systems.
#include "trading/trade_words.h"

#include <cstdio>
#include <cstring>

#include "core/order_codes.h"
#include "core/string_helpers.h"
#include "trading/trade_records.h"
#include "trading/trader_api.h"
#include "vcl/strings.h"

// Maps order codes to display words and offset words back to codes. The three flags here choose
// the offset vocabulary for the functions below, while the column titles ask the library for its
// system name at each call. The order panel's way back runs from a word through OffsetWordIndex to
// OffsetFlagOfWordIndex. Functions that return a pointer give literals, the caller's own argument
// or one static buffer, so the caller frees nothing.
int IsForlinkSystem = 0;
int IsWxbxgSystem = 0;
int CloseIsYesterday = 0;

namespace {

bool Same(const char* a, const char* b) {
    return strcmp(a, b) == 0;
}

}  // namespace

const char* HedgeFlagName(char hedgeFlag) {
    if (hedgeFlag == kHedgeArbitrage) return "套利";
    if (hedgeFlag == kHedgeHedging) return "保值";
    // Any flag other than the two above reads as speculation, an unset 0 included.
    return "投机";
}

const char* HedgeFlagShortName(char hedgeFlag) {
    if (hedgeFlag == kHedgeArbitrage) return "  套";
    if (hedgeFlag == kHedgeHedging) return "  保";
    return "投";
}

const char* OffsetFlagName(char offsetFlag) {
    switch (offsetFlag) {
        case kOffsetClose:
            // When plain close stands for closing yesterday's position, this replaces the close
            // word in every system, so it is tested before the system flags.
            if (CloseIsYesterday) return IsForlinkSystem ? "平昨" : "转昨";
            return IsForlinkSystem ? "转让" : IsWxbxgSystem ? "平仓" : "转让";
        case kOffsetCloseToday:
            return IsForlinkSystem || IsWxbxgSystem ? "平今" : "转今";
        case kOffsetCloseYesterday:
            return IsForlinkSystem ? "平昨" : "转昨";
        case kOffsetCloseTodayFirst:
            return "转今优先";
        default:
            // Flags without a case read as open here, force close and assigned close among them.
            // OffsetColumnText has separate words for those and an empty text for unknown flags.
            return IsForlinkSystem || IsWxbxgSystem ? "开仓" : "订立";
    }
}

const char* TradeSystemTerm(const char* word) {
    if (!word) return word;
    // FORLINK is tested first and wins if both flags are set. Words without a rule pass through:
    // "转让" stays as it is under FORLINK, and "转昨" under WXBXG.
    if (IsForlinkSystem) {
        if (Same(word, "订立")) return "开仓";
        if (Same(word, "转今")) return "平今";
        if (Same(word, "转昨")) return "平昨";
    } else if (IsWxbxgSystem) {
        if (Same(word, "订立")) return "开仓";
        if (Same(word, "转今")) return "平今";
        if (Same(word, "转让")) return "平仓";
    }
    return word;
}

int OffsetWordIndex(const char* word) {
    if (!word) word = "";
    // The expected word is translated, not the input. Index 0 is therefore "开仓" under FORLINK and
    // "订立" in the default system, and the other system's word does not match.
    if (Same(word, TradeSystemTerm("订立"))) return 0;
    if (Same(word, TradeSystemTerm("转今"))) return 1;
    if (Same(word, "转让")) return 2;
    if (Same(word, "转今优先")) return 3;
    if (Same(word, TradeSystemTerm("转昨"))) return 4;
    return -1;
}

int FindOffsetItem(const TStrings* items, const char* text) {
    if (!items || !text) return -1;
    for (int i = 0; i < items->GetCount(); ++i)
        if (Same(items->Get(i).c_str(), text)) return i;
    return -1;
}

char OffsetFlagOfWordIndex(int index) {
    // The order must follow the indexes of OffsetWordIndex. Index 4, close yesterday, sends the
    // same flag as plain close at index 2, so a flag cannot be turned back into one index.
    static const char flags[] = {kOffsetOpen, kOffsetCloseToday, kOffsetClose, kOffsetCloseTodayFirst, kOffsetClose};
    return index >= 0 && index < 5 ? flags[index] : 0;
}

const char* OffsetColumnText(char offsetFlag) {
    switch (offsetFlag) {
        case kOffsetOpen:
            return TradeSystemTerm("订立");
        case kOffsetClose:
            // Goes through OffsetFlagName because TradeSystemTerm knows nothing of
            // CloseIsYesterday.
            return OffsetFlagName(kOffsetClose);
        case kOffsetForceClose:
            return "强转";
        case kOffsetCloseToday:
            return TradeSystemTerm("转今");
        case kOffsetCloseYesterday:
            return TradeSystemTerm("转昨");
        case kOffsetCloseTodayFirst:
            return "转今优先";
        case kOffsetAssignedClose:
            return "指定转让";
        default:
            return "";
    }
}

const char* DirectionColumnText(char direction) {
    // The ideographic blank stands after a buy and before a sell, so the two kinds line up apart in the column.
    if (direction == kDirectionBuy) return "买　";
    if (direction == kDirectionSell) return "　卖";
    return "";
}

void OrderPriceText(const CVexaOrderField& order, char* text, size_t size) {
    if (!text || size == 0) return;
    // A price of 0 reads as a market order whatever its type, so this comes before the best-price
    // test.
    if (order.price == 0 || order.priceType == kPriceMarket) {
        CopyTextToBuffer("市价", text, size);
    } else if (order.priceType == kPriceBest) {
        CopyTextToBuffer("最优价", text, size);
    } else {
        char price[64];
        snprintf(price, sizeof price, "%.3f", order.price);
        TrimPriceZeros(price);
        CopyTextToBuffer(price, text, size);
    }
}

namespace {

// The order status picks the group and the submit status refines it where a cancel or change
// request may be pending. For example '3' with '1' is unfilled with a cancel requested, while '1'
// with '1' is the partly filled form.
const char* StatusWords(const CVexaOrderField& o) {
    const char submit = o.submitStatus;
    switch (o.orderStatus) {
        case '1':
            switch (submit) {
                case '1':
                    return "部分成交，申请撤单";
                case '2':
                    return "部分成交，申请修改";
                case '5':
                    return "部分成交，拒绝撤单";
                case '6':
                    return "部分成交，拒绝修改";
                default:
                    return "部分成交";
            }
        case '2':
            return "部分成交 (NQ)";
        case '3':
            switch (submit) {
                case '0':
                    return "正在申报";
                case '1':
                    return "未成交，申请撤单";
                case '2':
                    return "未成交，申请修改";
                case '3':
                    return "已申报，未成交";
                case '5':
                    return "未成交，拒绝撤单";
                case '6':
                    return "未成交，拒绝修改";
                default:
                    return "未成交 (Q)";
            }
        case '4':
            // This pair marks a rejected order; IsOrderCancellable tests the same pair.
            return submit == '4' ? "拒绝申报" : "未成交 (NQ)";
        case '0':
            return "已成交";
        case '5':
            // The status alone does not tell whether part was filled before the cancel, so the
            // traded volume decides.
            return o.tradedVolume > 0 ? "部分成交，已撤单" : "未成交，已撤单";
        case 'a':
            return "正在申报";
        case 'p':
            return "等待申报";
        default:
            return "未知";
    }
}

}  // namespace

void OrderStatusText(const CVexaOrderField& order, char* text, size_t size) {
    if (text && size) CopyTextToBuffer(StatusWords(order), text, size);
}

// Rules out filled, cancelled and rejected orders. Other states pass, including those shown as
// unknown.
bool IsOrderCancellable(const CVexaOrderField& order) {
    if (order.orderStatus == '0' || order.orderStatus == '5') return false;
    return !(order.orderStatus == '4' && order.submitStatus == '4');
}

bool IsCloseTodayContract(const char* exchangeId8) {
    if (!TraderApi.ProcessCloseToday || !exchangeId8) return false;
    // The ninth byte ends an exchange name that uses all eight bytes, since the library is handed
    // a C string.
    char exchange[9] = {};
    memcpy(exchange, exchangeId8, strnlen(exchangeId8, 8));
    return TraderApi.ProcessCloseToday(exchange) != 0;
}

void TrimPriceZeros(char* text) {
    if (!text) return;
    size_t n = strlen(text);
    bool cut = false;
    // Whole numbers are handled before the zero loop, which would stop at the point and turn
    // "12.000" into "12.". The length check asks for at least one character before the point.
    if (n >= 5 && Same(text + n - 4, ".000")) {
        text[n - 4] = 0;
        cut = true;
    } else if (n >= 4 && Same(text + n - 3, ".00")) {
        text[n - 3] = 0;
        cut = true;
    }
    if (cut) {
        // A tiny negative price is printed as "-0.000" and would otherwise keep its sign.
        if (Same(text, "-0")) strcpy(text, "0");
        return;
    }
    // Without a point the zeros at the end belong to the number: "100" must not become "1".
    if (!strchr(text, '.')) return;
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
}

void TradeSystemShortName(char name[8]) {
    // Cleared first, so the name is empty if the library lacks the function.
    memset(name, 0, 8);
    if (TraderApi.GetShortNameOfTradeSystem) TraderApi.GetShortNameOfTradeSystem(name);
    // Seven characters fit before the forced zero, just enough for "ZHENGDA", which SystemWord
    // compares whole.
    name[7] = 0;
}

namespace {

// The word of the bound system: GNNT, ZHENGDA, FORLINK, any other.
void SystemWord(char text[16], const char* gnnt, const char* zhengda, const char* forlink, const char* other) {
    char name[8];
    TradeSystemShortName(name);
    // The comparison is exact and case-sensitive; an empty or unknown name takes the last word.
    const char* word = Same(name, "GNNT")      ? gnnt
                       : Same(name, "ZHENGDA") ? zhengda
                       : Same(name, "FORLINK") ? forlink
                                               : other;
    CopyTextToBuffer(word, text, 16);
}

}  // namespace

// FORLINK shares ZHENGDA's word and the default shares GNNT's, here and in the two titles below.
void PositionWord(char text[16]) {
    SystemWord(text, "订货量", "购货量", "购货量", "订货量");
}

void AvailableColumnTitle(char text[16]) {
    SystemWord(text, "可转", "可用", "可用", "可转");
}

void AvgOpenPriceColumnTitle(char text[16]) {
    SystemWord(text, "订货均价", "订立均价", "订立均价", "订货均价");
}

const char* RemoveBlanks(const char* text) {
    static char buffer[32];
    size_t n = 0;
    // Skipped blanks do not count towards the limit: up to 31 other bytes are kept and the rest is
    // cut. Null gives an empty text.
    for (const char* p = text ? text : ""; *p && n < sizeof buffer - 1; ++p)
        if (*p != ' ') buffer[n++] = *p;
    buffer[n] = 0;
    return buffer;
}
