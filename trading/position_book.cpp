// The position book: trades applied to the position lines, today's open part of a line, the profits of a line and
// the order of its stop orders.
#include "trading/position_book.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/login_result.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/stop_orders.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_sort.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "win32/win32.h"

namespace {

// In AttachStops a scripted price at or below this counts as not given.
constexpr double kPriceEpsilon = 0.0001;

// The trading-rights byte of the login reply: bit 0x04 is the stop-loss right.
bool HasStopLossRight() {
    return FeatureRightGranted(0, 0x04);
}

bool SameQuoteContract(const InvestorPosition_Lite& a, uint32_t stkptr) {
    // Compares market and index as STKPTR reads them, not the raw 32-bit values.
    const STKPTR x(a.stkptr), y(stkptr);
    return x.market == y.market && x.index == y.index;
}

// Whether the line takes the trade, by side, offset and kind: +1 opens into it, -1 closes from it, 0 neither.
int TradeFitsLine(const InvestorPosition_Lite& line, const Trade_Lite& t) {
    if (line.hedgeFlag != t.hedgeFlag || !SameCodeField(line.code, t.code)) return 0;
    // A long line ('2') is opened by a buy ('0') and a short one ('3') by a sell ('1'). Any other
    // direction takes no trade.
    const char opening = line.direction == '2' ? '0' : line.direction == '3' ? '1' : 0;
    if (!opening) return 0;
    const uint8_t kind = line.positionKind;
    // Kind 1 never takes an opening trade; such a trade goes to a line of kind 0 or 2, or has
    // Update make a new one.
    if (t.direction == opening) return t.offsetFlag == kOffsetOpen && (kind == 0 || kind == 2) ? 1 : 0;
    // A plain close fits kinds 0 and 1 and close-today fits kind 2. The today-first flag fits
    // every kind, so the line that comes first in the store takes it.
    const bool closes = (t.offsetFlag == kOffsetClose && (kind == 0 || kind == 1)) ||
                        (t.offsetFlag == kOffsetCloseToday && kind == 2) || t.offsetFlag == kOffsetCloseTodayFirst;
    return closes ? -1 : 0;
}

// The first line that shares the quote contract, direction and hedge flag; -1 when none.
// Lines without a quote contract are told apart by their codes, or every unmapped contract would share one list.
int FindSiblingLine(const EArray<InvestorPosition_Lite>& positions, const char* code, uint32_t stkptr, char direction,
                    char hedge) {
    const bool mapped = STKPTR(stkptr).market != 255;
    // The position kind is not compared, so lines of different kinds on one contract and side are
    // siblings and share a stop list.
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        if (p.direction == direction && p.hedgeFlag == hedge && SameQuoteContract(p, stkptr) &&
            (mapped || EqualsNoCase(p.code, code)))
            return i;
    }
    return -1;
}

void FormatPrice(double price, char* text, size_t size) {
    snprintf(text, size, "%.3f", price);
    TrimPriceZeros(text);
}

// Reads a number field up to its comma; a field that is no number is 0.
double NumberField(const char* from, const char* end) {
    char field[32];
    // Longer fields are cut to 31 characters so that the copy stays inside the buffer.
    const size_t n = std::min(size_t(end - from), sizeof field - 1);
    memcpy(field, from, n);
    field[n] = 0;
    char* stop = nullptr;
    const double value = strtod(field, &stop);
    // Nothing parsed, an infinity and a NaN all become 0. Leading digits are enough: "3500x" reads
    // as 3500.
    return stop != field && std::isfinite(value) ? value : 0;
}

}  // namespace

// Stops for m new contracts at price p: the order script's own, else the contract's automatic defaults for the
// trade's side. True when one was attached; added then holds it for the stop dialog.
bool PositionBook::AttachStops(InvestorPosition_Lite& line, const Trade_Lite& t, const CContractInfo& contract,
                               const ExpressStop& express, StopOrder& added) {
    // Puts the stop on the line and repeats the same values in added, so the dialog shows what was
    // stored.
    auto attach = [&](double stop, double trail, double profit, double reference) {
        AddStopOrder(stores_.positions, line, t.volume, stop, trail, profit, reference, stopExpiredDefault_);
        added = StopOrder{};
        added.volume = t.volume;
        added.stop = stop;
        added.trail = trail;
        added.profit = profit;
        added.reference = reference;
        added.expiry = stopExpiredDefault_;
    };
    const double p = t.price;
    // A script's stop or profit price replaces the contract's defaults altogether. A trail alone
    // does not count, and below it is dropped when there is no stop to trail.
    if (express.stop > kPriceEpsilon || express.profit > kPriceEpsilon) {
        log_.Write(3009, "0|条件单");
        const double stop = express.stop > kPriceEpsilon ? express.stop : 0;
        const double trail = express.stop > kPriceEpsilon && express.trail > kPriceEpsilon ? express.trail : 0;
        const double profit = express.profit > kPriceEpsilon ? express.profit : 0;
        attach(stop, trail, profit, p);
        return true;
    }
    // The right is asked for after the script's values, so it governs the automatic defaults
    // alone.
    if (!HasStopLossRight()) return false;
    const bool buy = t.direction == kDirectionBuy;
    const double tick = contract.priceTick;
    // These are distances in ticks from the trade price, 0 meaning not set, with separate settings
    // for each side.
    const uint32_t s = buy ? contract.buyStopTicks : contract.sellStopTicks;
    const uint32_t q = buy ? contract.buyProfitTicks : contract.sellProfitTicks;
    const uint32_t r = buy ? contract.buyTrailTicks : contract.sellTrailTicks;
    // A buy at 3500 with a tick of 1 and 20 profit ticks aims at 3520, a sell at 3480.
    const double profit = q == 0 ? 0 : buy ? p + q * tick : p - q * tick;
    if (s != 0) {
        log_.Write(3009, "0|自动");
        // The stop lies on the losing side: 10 ticks from 3500 give 3490 for a buy and 3510 for a
        // sell. The trail is passed on as a distance, not as a price.
        const double stop = buy ? p - s * tick : p + s * tick;
        attach(stop, r * tick, profit, p);
        return true;
    }
    if (q != 0) {
        log_.Write(3009, "0|自动");
        // With a profit target alone there is no trail and no reference price, even if trail ticks
        // are set.
        attach(0, 0, profit, 0);
        return true;
    }
    return false;
}

void PositionBook::OpenInto(int index, const Trade_Lite& t, const CContractInfo& contract, const ExpressStop& express) {
    PositionBookHooks& hooks = hooks_;
    InvestorPosition_Lite& line = stores_.positions.GetItems()[index];
    const double n = line.volume, m = t.volume;
    // The averages are weighted by volume, so they must be taken before the volume grows: 2 at
    // 3500 and 1 at 3530 give 3510. The test guards the division. The base averages stay
    // untouched, as CloseFrom mixes them with today's trades itself.
    if (n + m != 0) {
        line.openAvgPrice = (n * line.openAvgPrice + m * t.price) / (n + m);
        line.positionAvgPrice = (n * line.positionAvgPrice + m * t.price) / (n + m);
    }
    line.volume += t.volume;
    line.changedFlag = 1;
    StopOrder added;
    const bool attached = AttachStops(line, t, contract, express, added);
    if (attached) {
        // The stop list is sorted, trimmed and saved only if a stop was added; a larger volume
        // alone leaves the file as it is.
        SortStopOrders(line);
        TrimStopOrders(stores_.positions, line);
        stopFiles_.Save(&line, true);
    }
    // An open dialog is told even without a new stop, since the volume it shows has changed.
    if (hooks.StopDialogOpen()) hooks.StopDialogPositionChanged(&line, attached ? &added : nullptr);
}

// True when the line went.
bool PositionBook::CloseFrom(int index, const Trade_Lite& t) {
    PositionBookHooks& hooks = hooks_;
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    InvestorPosition_Lite& line = positions.GetItems()[index];
    line.volume -= t.volume;
    line.changedFlag = 1;
    // A close of more than the line holds makes the volume negative and is treated like a full
    // close.
    if (line.volume > 0) {
        int32_t today = 0;
        double average = 0;
        if (line.positionKind == 1) {
            // The trades in the store cannot give this line's average after a close, so it is
            // flagged for a new query.
            line.requeryFlag = 1;
        } else if (line.positionKind == 2) {
            SumTradesForPosition(stores_.trades, line.code, line.direction, line.hedgeFlag, 1, line, today, average);
            // Without today's opening trades in the store (emptied by a refresh) there is no average to take.
            if (today > 0) line.openAvgPrice = line.positionAvgPrice = average;
        } else {
            SumTradesForPosition(stores_.trades, line.code, line.direction, line.hedgeFlag, 0, line, today, average);
            const double v = line.volume;
            // Blends the older part at its base average with today's part at the average of its
            // trades. With 5 left, 2 of them from today at 3530 and a base of 3500, this gives (3
            // * 3500 + 2 * 3530) / 5 = 3512. The volume is above 0 in this branch, so the division
            // holds.
            line.openAvgPrice = ((v - today) * line.baseOpenAvgPrice + today * average) / v;
            line.positionAvgPrice = ((v - today) * line.basePositionAvgPrice + today * average) / v;
            // A remainder from before today rests on the base average, which this close may have
            // outdated, hence the query flag.
            if (today < line.volume) line.requeryFlag = 1;
        }
        // The stop file is written only when trimming reports a change.
        if (TrimStopOrders(stores_.positions, line)) stopFiles_.Save(&line, false);
        if (hooks.StopDialogOpen()) hooks.StopDialogPositionChanged(&line, nullptr);
        return false;
    }
    // Counted before the list is released, because the list may be deleted below and the save
    // still needs to know whether there were stops.
    const int stops = CountPositionStopOrders(line);
    if (line.stopList) {
        // True means this line was the last holder and must delete the list; otherwise a sibling
        // still uses it.
        if (line.stopList->Release()) {
            delete line.stopList;
            line.stopList = nullptr;
        } else {
            // The volume may be below 0 by now. It is set to 0 before the shared list is trimmed,
            // as the line still stands in the store at that moment.
            line.volume = 0;
            TrimStopOrders(stores_.positions, line);
        }
    }
    if (hooks.StopDialogOpen()) hooks.StopDialogPositionChanged(&line, nullptr);
    // The dialog and the save both take a pointer to the line, so they come before the deletion;
    // afterwards that slot belongs to another line or to none.
    stopFiles_.Save(&line, stops > 0);
    positions.Delete(index, 1);
    return true;
}

// True when a line was made.
bool PositionBook::OpenNewLine(const Trade_Lite& t, const CContractInfo& contract, bool separatesToday,
                               const ExpressStop& express) {
    PositionBookHooks& hooks = hooks_;
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    TradeLibPositionRecord record;
    // Only the code is known from a trade; the other fields start at zero and the ones that matter
    // are set on the line afterwards.
    memset(&record, 0, sizeof record);
    memcpy(record.code, t.code, sizeof record.code);
    InvestorPosition_Lite line = MakePositionLite(record);
    line.direction = t.direction == kDirectionBuy ? kPositionLong : kPositionShort;
    line.hedgeFlag = t.hedgeFlag;
    line.positionKind = separatesToday ? 2 : 0;
    line.volume = t.volume;
    // One trade makes up the whole line, so all four averages equal its price, the base ones
    // included.
    line.openAvgPrice = line.positionAvgPrice = line.baseOpenAvgPrice = line.basePositionAvgPrice = t.price;
    line.changedFlag = 1;
    const int sibling = FindSiblingLine(positions, line.code, line.stkptr, line.direction, line.hedgeFlag);
    bool shared = false;
    if (sibling >= 0 && positions.GetItems()[sibling].stopList) {
        line.stopList = positions.GetItems()[sibling].stopList;
        // Each line that shares a list holds its own count, which CloseFrom gives back when the
        // line goes.
        line.stopList->AddRef();
        shared = true;
    }
    StopOrder attachedStop;
    const bool attached = AttachStops(line, t, contract, express, attachedStop);
    const int index = AddPosition(positions, line);
    if (index < 0) {
        // The line never reached the store, so its hold on the stop list is given back here; the
        // list is deleted if no sibling has it.
        if (line.stopList && line.stopList->Release()) delete line.stopList;
        return false;
    }
    // Stops attached to a new line are saved as on a line that grows, or a restart would lose them.
    if (shared || attached) {
        // Works on the stored copy, since the save and the dialog receive its address. This has to
        // happen before the sort below, which makes index stale.
        InvestorPosition_Lite& added = positions.GetItems()[index];
        SortStopOrders(added);
        TrimStopOrders(stores_.positions, added);
        stopFiles_.Save(&added, true);
        if (hooks.StopDialogOpen()) hooks.StopDialogPositionChanged(&added, attached ? &attachedStop : nullptr);
    }
    qsort(positions.GetItems(), size_t(positions.GetCount()), sizeof(InvestorPosition_Lite), ComparePositions);
    return true;
}

void PositionBook::ShowRow(int index, const CContractInfo& contract) {
    InvestorPosition_Lite& line = stores_.positions.GetItems()[index];
    PositionRowTexts row;
    // Texts not filled in below stay empty, so a line without volume shows blank prices and
    // profits.
    memset(&row, 0, sizeof row);
    snprintf(row.volume, sizeof row.volume, "%d", line.volume);
    // Frozen volume is part of the position but cannot be closed, so 5 held with 2 frozen shows 3.
    snprintf(row.closable, sizeof row.closable, "%d", line.volume - line.frozenVolume);
    if (line.volume > 0) {
        FormatPrice(line.openAvgPrice, row.openAvgPrice, sizeof row.openAvgPrice);
        if (line.positionAvgPrice != 0)
            FormatPrice(line.positionAvgPrice, row.positionAvgPrice, sizeof row.positionAvgPrice);
        PositionQuote quote;
        const bool quoted = ReadPositionQuote(line.stkptr, quote);
        // Without a quote a null is passed, and the profit texts are left to PositionProfitTexts.
        PositionProfitTexts(line, quoted ? &quote : nullptr, contract.contractMultiple, ReadTaxRate(), accountCalcFlag_,
                            row.floatingProfit, row.positionProfit);
    }
    lists_.ShowBookRow(index, row);
}

PositionBook::PositionBook(TradeStores& stores, TradeLog& log, StopFiles& stopFiles, TradeLists& lists,
                           TradeFrame& frame, PositionBookHooks& hooks, const int& stopExpiredDefault,
                           const char& accountCalcFlag)
    : stores_(stores),
      log_(log),
      stopFiles_(stopFiles),
      lists_(lists),
      frame_(frame),
      hooks_(hooks),
      stopExpiredDefault_(stopExpiredDefault),
      accountCalcFlag_(accountCalcFlag) {}

// Looks for the first line that takes the trade, then opens into it, closes from it or makes a new
// one, and finally refreshes the view as far as needed.
void PositionBook::Update(const Trade_Lite& trade) {
    TradeStores& stores = stores_;
    Trade_Lite t = trade;
    // The trade is copied so that its code can be terminated without touching the caller's record.
    t.code[sizeof t.code - 1] = 0;
    const CContractInfo* found = FindTradeContract(stores.contracts, t.code);
    // A trade in an unknown contract leaves the book unchanged.
    if (!found) return;
    // Copied by value, so later changes to the contract store cannot reach it while the trade is
    // applied.
    const CContractInfo contract = *found;
    const bool separatesToday = IsCloseTodayContract(contract.exchangeId);
    const ExpressStop express = ReadExpressStop(t.orderRef);

    EArray<InvestorPosition_Lite>& positions = stores.positions;
    int index = -1, fit = 0;
    // Stops at the first fit, so one trade changes one line even if several would take it.
    for (int i = 0; i < positions.GetCount() && !fit; ++i) {
        fit = TradeFitsLine(positions.GetItems()[i], t);
        if (fit) index = i;
    }
    bool linesChanged = false;
    if (fit > 0) {
        OpenInto(index, t, contract, express);
    } else if (fit < 0) {
        linesChanged = CloseFrom(index, t);
    } else if (t.offsetFlag == kOffsetOpen && (t.direction == kDirectionBuy || t.direction == kDirectionSell)) {
        linesChanged = OpenNewLine(t, contract, separatesToday, express);
    } else {
        // A closing trade without a matching line is ignored rather than creating a negative
        // position.
        return;
    }
    if (linesChanged) {
        // An added or removed line shifts the rows and may change which contracts need quotes, so
        // the whole list and the subscription are renewed.
        lists_.RebuildPositions();
        frame_.UpdateSubscription(true);
    } else if (index >= 0) {
        // index is still valid here because neither OpenInto nor a partial close moves lines. It
        // is -1 when a new line could not be stored, and then there is no row to redraw.
        ShowRow(index, contract);
    }
}

ExpressStop ParseExpressStop(const char* value) {
    ExpressStop e;
    if (!value) return e;
    // The value has the form stop,trail,profit: "3490,5,3550" gives 3490, 5 and 3550. With fewer
    // than two commas, as in "3490,5", nothing is taken and the default is returned.
    const char* first = strchr(value, ',');
    const char* second = first ? strchr(first + 1, ',') : nullptr;
    if (!second) return e;
    e.stop = NumberField(value, first);
    e.trail = NumberField(first + 1, second);
    // The last field runs to the end of the text; a further comma ends the number there.
    e.profit = NumberField(second + 1, second + 1 + strlen(second + 1));
    return e;
}

ExpressStop ReadExpressStop(const char* orderRef32) {
    char key[33] = {};
    // The order reference may fill its 32 bytes without a terminator; the zeroed 33rd byte of key
    // supplies one.
    memcpy(key, orderRef32, strnlen(orderRef32, 32));
    const std::string folder = AccountFolder();
    if (!key[0] || folder.empty()) return {};
    char value[128] = {};
    // A missing entry or file gives the empty default, which parses as no stops. A longer value is
    // cut to 127 characters.
    GetPrivateProfileStringA("Order", key, "", value, sizeof value, (folder + "scriptorder.ini").c_str());
    return ParseExpressStop(value);
}
