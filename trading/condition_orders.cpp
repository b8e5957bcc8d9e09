// The condition-order records, their files and their texts.
#include "trading/condition_orders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/order_codes.h"
#include "trading/trade_words.h"
#include "vcl/sysutils.h"

namespace {

// Reads and checks stored condition orders, maintains the contents of the file of fired ones, and
// words an order for display. The file functions work on bytes in memory and return new bytes or
// records, so opening and writing files is left to the caller. The text functions depend on
// triggerKind, which also decides whether the trigger field is a price or a clock time. Prices in
// these texts go through Decimals, so that an odd precision cannot reach the format.
constexpr double kSet = 0.0001;
// Used for the dealed file's magic as well, so both magics must keep the same length.
constexpr size_t kMagicSize = sizeof kConditionFileMagic;
constexpr size_t kDealedStored = 112;  // the order's part of a Dealed.dat record

// Why a stored record cannot be a condition order, or null when it can.
const char* Unusable(const ConditionOrder& o) {
    const int kind = o.triggerKind;
    // Kind -1 is accepted: it is an order without a trigger, which the texts call 预埋.
    if (kind != 0 && kind != 1 && kind != 2 && kind != 3 && kind != -1) return "触发方式";
    if (o.priceSource > 2) return "价格来源";
    if (o.priceKind != 1 && o.priceKind != 2 && o.priceKind != 3 && o.priceKind != 5 && o.priceKind != 6)
        return "下单价格方式";
    if (o.volume < 1) return "数量";
    return nullptr;
}

int Decimals(int decimals) {
    // A precision of 12 becomes 9 and one of -1 becomes 0.
    return std::clamp(decimals, 0, 9);
}

}  // namespace

CTime32 ConditionTriggerTime(const ConditionOrder& order) {
    CTime32 t;
    // The time lies in the first bytes of the trigger field and is copied out bytewise, not
    // converted from the number. It has meaning only for trigger kind 3.
    memcpy(static_cast<void*>(&t), &order.trigger, sizeof t);
    return t;
}

void SetConditionTriggerTime(ConditionOrder& order, const CTime32& time) {
    // Cleared first, so that no bytes of an earlier price remain beside the time.
    order.trigger = 0;
    memcpy(&order.trigger, &time, sizeof time);
}

unsigned ConditionTriggerHhmmss(const ConditionOrder& order) {
    const CTime32 t = ConditionTriggerTime(order);
    // 09:05:30 gives 90530, so times of one day compare in clock order as plain numbers.
    return unsigned(t.hour) * 10000 + unsigned(t.minute) * 100 + unsigned(t.second);
}

bool ConditionPriceTrigger(const ConditionOrder& order) {
    return order.triggerKind == 0 || order.triggerKind == 1;
}

bool HasConditionMagic(const std::string& bytes) {
    // The size is tested first, so a file shorter than the magic is refused without reading past
    // its end.
    return bytes.size() >= kMagicSize && memcmp(bytes.data(), kConditionFileMagic, kMagicSize) == 0;
}

bool HasDealedMagic(const std::string& bytes) {
    return bytes.size() >= kMagicSize && memcmp(bytes.data(), kDealedFileMagic, kMagicSize) == 0;
}

ConditionReadResult ReadConditionRecords(const char* data, size_t size) {
    ConditionReadResult r;
    // Only whole records are read: a remainder at the end is ignored, and null data gives an empty
    // result.
    for (size_t at = 0; data && at + kConditionRecordSize <= size; at += kConditionRecordSize) {
        ConditionOrder o;
        memset(&o, 0, sizeof o);
        memcpy(&o, data + at, kConditionRecordSize);
        // Closes the code before it is used as text, since a damaged record may lack the zero. The
        // message below prints it with %s.
        o.code[sizeof o.code - 1] = 0;
        if (const char* field = Unusable(o)) {
            // A bad record is reported and passed over; reading goes on with the next one, so one
            // damaged entry does not cost the rest.
            r.skipped.push_back(Format("2|条件单%s的%s无效，未读入", o.code, field).Str());
            continue;
        }
        r.records.push_back(o);
    }
    return r;
}

DealedView ReadDealed(const std::string& bytes) {
    DealedView v;
    if (!HasDealedMagic(bytes)) return v;
    v.magic = true;
    v.total = int((bytes.size() - kMagicSize) / kConditionRecordSize);
    // Records are appended at the end, so the last kDealedShown are the newest; with fewer than
    // that in the file, first is 0 and all are shown.
    const int first = std::max(v.total - kDealedShown, 0);
    for (int i = first; i < v.total; ++i) {
        ConditionOrder o;
        memset(&o, 0, sizeof o);
        memcpy(&o, bytes.data() + kMagicSize + size_t(i) * kConditionRecordSize, kConditionRecordSize);
        o.code[sizeof o.code - 1] = 0;
        v.shown.push_back(o);
    }
    // Trimming has its own threshold, so the file need not be rewritten for each record beyond
    // those shown. The trimmed bytes are the magic followed by exactly the records in shown.
    if (v.total > kDealedTrimAbove) {
        v.trim = true;
        v.trimmed.assign(kDealedFileMagic, kMagicSize);
        v.trimmed.append(bytes, kMagicSize + size_t(first) * kConditionRecordSize,
                         size_t(v.total - first) * kConditionRecordSize);
    }
    return v;
}

std::string AppendDealed(const std::string& bytes, const ConditionOrder& fired) {
    std::string out;
    if (HasDealedMagic(bytes)) {
        // An incomplete record at the end is cut off, so the new one starts on a record boundary;
        // otherwise it and those after it would be read shifted.
        const size_t whole = (bytes.size() - kMagicSize) / kConditionRecordSize * kConditionRecordSize;
        out.assign(bytes, 0, kMagicSize + whole);
    } else {
        // Without the magic the old bytes are dropped and a new file image is begun.
        out.assign(kDealedFileMagic, kMagicSize);
    }
    char record[kConditionRecordSize] = {};
    memcpy(record, &fired, kDealedStored);
    // The creation stamp follows directly after the stored part of the order; what is left of the
    // record stays zero.
    memcpy(record + kDealedStored, &fired.created, sizeof fired.created);
    out.append(record, sizeof record);
    return out;
}

std::string ConditionSourceWord(const ConditionOrder& o) {
    // Source 0 and unknown values alike are worded as the last price.
    return o.priceSource == 1 ? "买一价" : o.priceSource == 2 ? "卖一价" : "最新价";
}

const char* ConditionOffsetWord(char offset) {
    switch (offset) {
        case kOffsetOpen:
            return TradeSystemTerm("订立");
        case kOffsetClose:
            return OffsetFlagName(kOffsetClose);
        case kOffsetCloseYesterday:
            return TradeSystemTerm("转昨");
        case kOffsetCloseTodayFirst:
            return "转今优先";
        default:
            return TradeSystemTerm("转今");
    }
}

std::string ConditionText(const ConditionOrder& o, int decimals) {
    // The length is bounded by the field, so a code without a closing zero is not read beyond it.
    const std::string code(o.code, strnlen(o.code, sizeof o.code));
    switch (o.triggerKind) {
        case 0:
        case 1: {
            // The run of ticks is mentioned only from two upwards, since a single one is the
            // ordinary case.
            const std::string run = o.consecutive > 1 ? Format(" 连续%i笔 ", int(o.consecutive)).Str() : std::string();
            return Format("%s %s%s%s %.*f", code.c_str(), ConditionSourceWord(o).c_str(), run.c_str(),
                          o.triggerKind == 0 ? ">=" : "<=", Decimals(decimals), o.trigger)
                .Str();
        }
        case 2:
            return code + " 开盘时";
        case 3: {
            const CTime32 t = ConditionTriggerTime(o);
            return Format("%s 时间到达 %02u:%02u:%02u", code.c_str(), unsigned(t.hour), unsigned(t.minute),
                          unsigned(t.second))
                .Str();
        }
        default:
            return code + " 预埋";
    }
}

std::string ConditionPriceText(const ConditionOrder& o, int decimals) {
    switch (o.priceKind) {
        case 2:
            return Format("%.*f", Decimals(decimals), o.orderPrice).Str();
        case 3:
            return "挂单价";
        case 5:
            return "涨停价";
        case 6:
            return "跌停价";
        // Opponent price, with the direction worded by side: a buy adjusted by 2 ticks reads "对手价
        // 向上调整2个价位".
        default:
            if (o.adjustTicks == 0) return "对手价";
            return Format("%s %s调整%i个价位", "对手价", o.direction == kDirectionBuy ? "向上" : "向下",
                          int(o.adjustTicks))
                .Str();
    }
}

std::string ConditionVolumeText(const ConditionOrder& o) {
    return Format("%s%s %i手", o.direction == kDirectionBuy ? "买" : "卖", ConditionOffsetWord(o.offsetFlag),
                  int(o.volume))
        .Str();
}

std::string ConditionStopsText(const ConditionOrder& o, int decimals) {
    // The trailing value does not count on its own: the text appears when a stop or a profit price
    // is set. A stop of 3500 and a profit of 3600 at one decimal give "3500.0 / 0.0 / 3600.0".
    if (o.stopPrice <= kSet && o.profitPrice <= kSet) return "";
    const int n = Decimals(decimals);
    return Format("%.*f / %.*f / %.*f", n, o.stopPrice, n, o.trailStop, n, o.profitPrice).Str();
}

std::string ConditionCancelText(const ConditionOrder& o) {
    return o.seconds >= 1 ? Format("%i秒", int(o.seconds)).Str() : std::string();
}

std::string ConditionReenterText(const ConditionOrder& o) {
    // Re-entering goes with the cancel time, so without at least one second the column stays empty
    // instead of showing ×.
    if (o.seconds < 1) return "";
    return o.reenter ? "√" : "×";
}

std::string ConditionExpiryText(const ConditionOrder& o) {
    return o.expiry != 0 ? "当日" : "永久";
}

std::string ConditionStepDescription(const ConditionOrder& o, int decimals) {
    const int n = Decimals(decimals);
    const std::string code(o.code, strnlen(o.code, sizeof o.code));
    std::string text;
    switch (o.triggerKind) {
        case 0:
        case 1:
            text = Format("条件单: %s(%s) %s %.*f", code.c_str(), ConditionSourceWord(o).c_str(),
                          o.triggerKind == 0 ? ">=" : "<=", n, o.trigger)
                       .Str();
            break;
        case 2:
            text = "条件单: " + code + "(开盘时)";
            break;
        case 3: {
            const CTime32 t = ConditionTriggerTime(o);
            text = Format("条件单: %s(%02u:%02u:%02u)", code.c_str(), unsigned(t.hour), unsigned(t.minute),
                          unsigned(t.second))
                       .Str();
            break;
        }
        default:
            text = "条件单: " + code + "(预埋)";
            break;
    }
    // The same test as in ConditionStopsText, so both texts mention the stops for the same orders.
    if (o.stopPrice > kSet || o.profitPrice > kSet)
        text += Format(", 止损 %.*f 浮动 %.*f 止盈 %.*f", n, o.stopPrice, n, o.trailStop, n, o.profitPrice).Str();
    return text;
}
