// The stop dialog's working copy: rows, in-place edits, steps, the save and the trades that change the key.
#include "trading/stop_dialog_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text_case.h"
#include "marketdata/stkptr.h"
#include "trading/position_figures.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"

namespace {

// Keeps an editable copy of one position key's stops, apart from the live list until it is saved.
// Each edit changes a node of the copy, and volume that no node covers is filled up with unpriced
// rows, so the rows together stand for the held volume. Saving takes two calls in order: the check
// drops unpriced rows and sets trailing references, then the save replaces the live list and
// writes it out. Trades that arrive meanwhile are reported to the copy, which trims or refills
// itself and tells the dialog what to redraw.
constexpr double kSet = 0.0001;

// Zero means "not set"; the small threshold keeps rounding remains from counting as a price.
bool IsSet(double price) {
    return price > kSet;
}

}  // namespace

const char* StopDialogNoticeText(int code) {
    switch (code) {
        case kNoticeLongStopAtLast:
            return "止损价必须低于该商品的最新价，请重新设置。  ";
        case kNoticeShortStopAtLast:
            return "止损价必须高于该商品的最新价，请重新设置。  ";
        case kNoticeLongProfitAtLast:
            return "止盈价必须高于该商品的最新价，请重新设置。  ";
        case kNoticeShortProfitAtLast:
            return "止盈价必须低于该商品的最新价，请重新设置。  ";
        case kNoticeTrailWithoutLast:
            return "最新价为 0 时，浮动止损无效。  ";
        case kNoticeTrimmedByTrade:
            return "转让成交导致持仓数量变化，最接近现价的止损止盈已被修改数量或删除。  ";
        case kNoticeStopAdded:
            return "订立成交，已自动添加止损止盈设置。  ";
        default:
            return nullptr;
    }
}

StopDialogList::StopDialogList(TradeArea& area, const InvestorPosition_Lite& position, double tick, int defaultVolume)
    : area_(area), tick_(tick), defaultVolume_(defaultVolume) {
    // Fields are copied one by one into a zeroed record, so the key carries no pointer to the live
    // stop list.
    memset(&key_, 0, sizeof key_);
    memcpy(key_.code, position.code, sizeof key_.code);
    key_.code[sizeof key_.code - 1] = 0;
    key_.direction = position.direction;
    key_.hedgeFlag = position.hedgeFlag;
    key_.stkptr = position.stkptr;
    key_.volume = position.volume;
    if (position.stopList) working_.Assign(*position.stopList);
    if (const NAMEITEM* item = GetNameItem(STKPTR(position.stkptr))) decimals_ = std::min<int>(item->decimals, 8);
}

std::string StopDialogList::Title(bool onlySpeculation) const {
    const char* side = IsLong() ? "买入" : "卖出";
    char text[160];
    if (onlySpeculation)
        snprintf(text, sizeof text, "为 %s （%s）设置止损止盈。", key_.code, side);
    else
        snprintf(text, sizeof text, "为 %s （%s,%s）设置止损止盈。", key_.code, side, HedgeFlagName(key_.hedgeFlag));
    return text;
}

// Code, direction and hedge flag make the key; positionKind is left out, so records that differ
// only in it count together. strnlen bounds a code that fills its field without a terminator.
bool StopDialogList::OfKey(const InvestorPosition_Lite& p) const {
    return p.direction == key_.direction && p.hedgeFlag == key_.hedgeFlag &&
           EqualsNoCase(std::string_view(p.code, strnlen(p.code, sizeof p.code)), key_.code);
}

int StopDialogList::OpenVolume() const {
    const EArray<InvestorPosition_Lite>& positions = area_.Stores().positions;
    // Summed in 64 bits and capped on return, so many large records cannot wrap to a negative
    // volume.
    long long held = 0;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        if (p.volume > 0 && OfKey(p)) held += p.volume;
    }
    return int(std::min<long long>(held, INT32_MAX));
}

InvestorPosition_Lite* StopDialogList::Line() const {
    EArray<InvestorPosition_Lite>& positions = area_.Stores().positions;
    for (int i = 0; i < positions.GetCount(); ++i)
        if (OfKey(positions.GetItems()[i]) && positions.GetItems()[i].volume > 0) return &positions.GetItems()[i];
    return nullptr;
}

double StopDialogList::LastPrice() const {
    PositionQuote quote;
    return ReadPositionQuote(key_.stkptr, quote) && std::isfinite(quote.last) ? quote.last : 0;
}

void StopDialogList::Rebuild(bool dropUnpriced) {
    if (dropUnpriced) working_.RemoveEmpty(-1);
    // Rows already in the copy count as cover, priced or not. With 10 held, 4 covered and a
    // default volume of 4, the 6 left become rows of 4 and 2.
    int uncovered = OpenVolume() - working_.TotalVolume();
    // A missing default takes the first uncovered volume and keeps it for later rebuilds.
    if (defaultVolume_ == 0) defaultVolume_ = uncovered;
    while (uncovered > 0) {
        int step = Unit == StopRowUnit::OneLot ? 1 : Unit == StopRowUnit::DefaultVolume ? defaultVolume_ : uncovered;
        // A default below one lot would never cover the volume: it takes the rest in one row.
        if (step < 1) step = uncovered;
        step = std::min(step, uncovered);
        // Without this break a failed add would leave uncovered unchanged and the loop would not
        // end.
        if (!working_.AddStop(key_.stkptr, step, 0, 0, 0, 0, area_.StopExpiredDefault)) break;
        uncovered -= step;
    }
}

int StopDialogList::RowCount() const {
    int n = 0;
    for (const StopOrder* s = working_.Head(); s; s = s->next) ++n;
    return n;
}

StopOrder* StopDialogList::Node(int row) const {
    if (row < 0) return nullptr;
    StopOrder* s = working_.Head();
    for (int i = 0; s && i < row; ++i) s = s->next;
    return s;
}

std::string StopDialogList::Price(double value) const {
    char text[64];
    // The small addition lifts values stored just under a rounding edge: 1.005 at two decimals
    // would print as 1.00 and now prints as 1.01.
    snprintf(text, sizeof text, "%.*f", decimals_, value + 0.00001);
    return text;
}

std::string StopDialogList::Cell(int row, int column) const {
    const StopOrder* n = Node(row);
    if (!n) return "";
    char text[64];
    switch (column) {
        case 0:
            snprintf(text, sizeof text, "%u-%02u-%02u %02u:%02u", 2000u + n->setTime.year, unsigned(n->setTime.month),
                     unsigned(n->setTime.day), unsigned(n->setTime.hour), unsigned(n->setTime.minute));
            return text;
        case 1:
            snprintf(text, sizeof text, "%i", n->volume);
            return text;
        case 2:
            return IsSet(n->stop) ? Price(n->stop) : "";
        case 3:
            // A trail shows only beside a stop, since it has nothing to move without one.
            return IsSet(n->stop) && IsSet(n->trail) ? Price(n->trail) : "";
        case 4:
            return IsSet(n->profit) ? Price(n->profit) : "";
        case 5:
            return n->expiry != 0 ? "当日" : "永久";
        default:
            return "";
    }
}

int StopDialogList::VolumeMax(int row) const {
    const StopOrder* n = Node(row);
    const int own = n && (IsSet(n->stop) || IsSet(n->profit)) ? n->volume : 0;
    // A priced row's own volume is already in the priced total, so it is added back. With 10 held,
    // 6 priced and 4 of them in this row, the row may go up to 8.
    return std::max(0, own + OpenVolume() - working_.PricedVolume());
}

void StopDialogList::CommitVolume(int row, const char* text) {
    StopOrder* n = Node(row);
    if (!n) return;
    // Text that is no number gives 0, which is treated like an emptied row.
    n->volume = atoi(text);
    working_.RemoveEmpty(n->volume < 1 ? -1 : row);
    // Volume taken from the row comes back as unpriced rows: 10 held in one row, cut to 3, leaves
    // 7 to fill. The removal and refill can change the row numbers, so callers must look nodes up
    // again.
    Rebuild(false);
}

int StopDialogList::CommitPrice(StopField field, int row, const char* text) {
    StopOrder* n = Node(row);
    if (!n) return kNoticeNone;
    double value = atof(text);
    if (!std::isfinite(value)) value = 0;
    const double last = LastPrice();
    int notice = kNoticeNone;
    switch (field) {
        case StopField::Stop:
            // Clearing the field needs no check, and without a last price there is nothing to
            // compare with.
            if (IsSet(value) && last != 0) {
                if (IsLong() && value >= last) notice = kNoticeLongStopAtLast;
                if (!IsLong() && value <= last) notice = kNoticeShortStopAtLast;
            }
            // A refused value clears the field; the earlier price is not restored.
            n->stop = notice ? 0 : value;
            break;
        case StopField::Trail:
            if (IsSet(value)) {
                if (last != 0)
                    n->reference = last;
                else
                    notice = kNoticeTrailWithoutLast;
            }
            n->trail = notice ? 0 : value;
            break;
        case StopField::Profit:
            if (IsSet(value) && last != 0) {
                if (IsLong() && value <= last) notice = kNoticeLongProfitAtLast;
                if (!IsLong() && value >= last) notice = kNoticeShortProfitAtLast;
            }
            n->profit = notice ? 0 : value;
            break;
    }
    return notice;
}

void StopDialogList::CommitExpiry(int row, bool today) {
    if (StopOrder* n = Node(row)) n->expiry = today ? CurrentTradeDate() : 0;
}

std::string StopDialogList::Step(StopField field, const char* text, bool up) const {
    // Without a tick there is no grid to step on.
    if (!(tick_ > 0) || !std::isfinite(tick_)) return text;
    double v = atof(text);
    if (!std::isfinite(v)) v = 0;
    if (field != StopField::Trail && v < 0.01) {
        // An empty price starts at the last price.
        const double last = LastPrice();
        // Starts one tick off the last price so that the step below lands on it: last 100, tick
        // 0.5, up gives 99.5 and then 100.
        v = last == 0 ? 0 : up ? last - tick_ : last + tick_;
    }
    // Cuts the result to a whole number of ticks: 3.3 up by 0.5 is 3.8, or 7.6 ticks, and becomes
    // 3.5. The small addition stops a quotient such as 6.9999999 from losing a tick.
    v = std::trunc((up ? v + tick_ : v - tick_) / tick_ + 0.000001) * tick_;
    return Price(v);
}

std::string StopDialogList::CheckForSave() {
    working_.RemoveEmpty(-1);
    const double last = LastPrice();
    // With no last price the copy passes unchecked and its trailing references stay as they were.
    if (last == 0) return "";
    bool wrong = false;
    for (StopOrder* n = working_.Head(); n; n = n->next) {
        if (IsLong()) {
            if (IsSet(n->stop) && n->stop >= last)
                wrong = true;
            else if (IsSet(n->profit) && n->profit <= last)
                wrong = true;
        } else {
            if (IsSet(n->stop) && n->stop <= last)
                wrong = true;
            else if (IsSet(n->profit) && n->profit >= last)
                wrong = true;
        }
        if (IsSet(n->trail)) {
            // Every trail with a stop restarts from the current last price, even when the check
            // goes on to report an error; a trail without a stop is cleared.
            if (IsSet(n->stop))
                n->reference = last;
            else
                n->trail = 0;
        }
    }
    if (!wrong) return "";
    return IsLong() ? "止损止盈设置有误：\n\n止损价必须低于该商品的最新价，止盈价必须高于该商品的最新价。  "
                    : "止损止盈设置有误：\n\n止损价必须高于该商品的最新价，止盈价必须低于该商品的最新价。  ";
}

bool StopDialogList::Save() {
    InvestorPosition_Lite* line = Line();
    if (!line) return false;
    // A line without a list gets one shared by its records; its stand-in node is replaced at once.
    if (!line->stopList && (!AddStopOrder(area_.Stores().positions, *line, 1, 1.0, 0, 0, 0, 0) || !line->stopList))
        return false;
    line->stopList->Assign(working_);
    // Release and AddRef together leave an empty, usable copy, as in DeleteAll.
    working_.Release();
    working_.AddRef();
    area_.WriteTradeLog(3009, "1|");
    SortStopOrders(*line);
    TrimStopOrders(area_.Stores().positions, *line);
    // Written last, so that the file holds the list after sorting and trimming.
    area_.Stops().Save(line, true);
    return true;
}

void StopDialogList::DeleteAll() {
    working_.Release();
    working_.AddRef();
    Rebuild(false);
}

StopKeyChange StopDialogList::OnPositionChanged(const InvestorPosition_Lite& position, const StopOrder* added) {
    if (!OfKey(position)) return StopKeyChange::OtherKey;
    const int open = OpenVolume();
    // Trimming comes first because priced nodes beyond the held volume must go before any rows are
    // made again.
    if (working_.TrimToPosition(area_.Stores().positions, key_)) {
        if (!working_.Head() || open <= 0) return StopKeyChange::Close;
        Rebuild(true);
        return StopKeyChange::RebuiltTrimmed;
    }
    if (open <= 0) return StopKeyChange::Close;
    // Reached when trimming reported no cut. With 5 priced and 5 unpriced rows, a fall from 10
    // held to 7 leaves 5 priced and 2 unpriced.
    if (working_.TotalVolume() > open) {
        // Unpriced rows for volume no longer held go with the rest of the rebuild.
        Rebuild(true);
        return StopKeyChange::Rebuilt;
    }
    // The opening trade has already raised the held volume, so its stop covers the new part: 10
    // covered of 12 held plus a stop for 2 leaves nothing to fill.
    if (added && added->volume >= 1) {
        working_.AddStop(key_.stkptr, added->volume, added->stop, added->trail, added->profit, added->reference,
                         added->expiry);
        working_.Sort(key_.direction);
        working_.TrimToPosition(area_.Stores().positions, key_);
        Rebuild(false);
        return StopKeyChange::StopAdded;
    }
    return StopKeyChange::VolumeChanged;
}

std::string StopDialogLogText(char event, const InvestorPosition_Lite& key) {
    char text[96];
    // The precision of 31 bounds the code's length in the log line.
    snprintf(text, sizeof text, "%c|手动修改|%.31s|%c|%c", event, key.code, key.direction, key.hedgeFlag);
    return text;
}
