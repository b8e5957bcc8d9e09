// The stop monitor.
#include "trading/stop_monitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/common_calculator.h"
#include "core/login_result.h"
#include "core/order_codes.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/local_link.h"
#include "trading/order_scripts.h"
#include "trading/position_figures.h"
#include "trading/stop_orders.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_stores.h"
#include "trading/trade_window.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/profile.h"

namespace {

// Watches the stops of held positions against each incoming quote and turns those that are hit
// into closing steps on the order script queue. For each quote it moves trailing stops first, then
// tests loss and profit triggers, logs a firing, queues the closing step, and shrinks or removes
// the node. Positions, their shared stop lists and the queue are live state used by other parts
// too, so available volume is worked out again for each hit. After the stops come the profit
// cells, the condition orders and, last, the running of the queue. A separate routine logs the
// automatic stop defaults of the account.
constexpr double kSet = 0.0001;
constexpr uint8_t kStopRight = 0x04;
constexpr uint8_t kConditionRight = 0x08;

// The whole trailing steps between the reference and the price, counted rather than walked one by one: a reference
// far from the price with a fine step (a stop file's, a gap over the night) would take a turn per step, and where
// one step no longer changes the sum, turn for ever.
double TrailSteps(double reference, double trail, double last, bool isLong) {
    const auto within = [&](double n) {
        return isLong ? reference + n * trail <= last : reference - n * trail >= last;
    };
    double n = std::floor((isLong ? last - reference : reference - last) / trail);
    // A price that moved against the position gives a negative count, so the stop does not
    // retreat.
    if (!std::isfinite(n) || n < 0) return 0;
    // The quotient may round across a step's edge.
    if (n > 0 && !within(n)) n -= 1;
    // From 100 to 100.3 with a trail of 0.1 the quotient comes out just under 3 and floors to 2;
    // this test finds that the third step still fits.
    if (within(n + 1)) n += 1;
    return n;
}

// Maps the invalid marker to 0, so callers have one value to test for a missing price.
int32_t OrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

bool SameInstrument(uint32_t a, uint32_t b) {
    // Market index and instrument index; the variety byte may be stale.
    return (a & 0xFFu) == (b & 0xFFu) && (a >> 16) == (b >> 16);
}

const CContractInfo* ContractOf(const EArray<CContractInfo>& contracts, uint32_t instrument) {
    for (int i = 0; i < contracts.GetCount(); ++i)
        if (SameInstrument(contracts.GetItems()[i].stkptr, instrument)) return &contracts.GetItems()[i];
    return nullptr;
}

// Whether price and the first N−1 recent prices all lie at or beyond the trigger.
bool Confirmed(double price, const int32_t* history, int ticks, double scale, double trigger, bool atOrBelow) {
    auto beyond = [&](double p) { return atOrBelow ? p <= trigger : p >= trigger; };
    if (!beyond(price)) return false;
    // The current price counts as the first tick: a setting of 3 needs two more from the history,
    // 1 or less needs none, and no more than five are read.
    const int needed = std::min(std::max(ticks - 1, 0), 5);
    for (int i = 0; i < needed; ++i) {
        // Too short a history counts as unconfirmed, so the stop waits for more trades.
        if (!history || history[i] == 0) return false;
        // With a trigger of 100 from above and 3 ticks, 99.9 now and 99.8 before do not fire if
        // the price before those was 100.1.
        if (!beyond(history[i] / scale)) return false;
    }
    return true;
}

// The side price of method 1, the last price where the side is empty.
double SidePrice(int32_t side, double last, double scale) {
    return side != 0 ? side / scale : last;
}

}  // namespace

// Rounds down to the tick grid for both directions: 100.07 with a tick of 0.05 gives 100.05. The
// small addition keeps a price already on the grid from slipping a tick; a tick of 0 or less
// leaves the price as it is.
double TriggerTickPrice(double trigger, double tick) {
    if (tick <= 0) return trigger;
    return std::floor(trigger / tick + 0.000001) * tick;
}

// Adds up the volume that waiting closing steps will take from this position, so that two stops do
// not both count on the same lots. Steps marked followed, opening steps and steps of another
// direction, hedge flag or code are passed over.
int StopMonitor::ClaimedVolume(const InvestorPosition_Lite& p) const {
    const char closing = p.direction == kPositionLong ? kDirectionSell : kDirectionBuy;
    const EArray<OrderScript>& queue = scripts_.Queue();
    int claimed = 0;
    for (int i = 0; i < queue.GetCount(); ++i) {
        const OrderScript& s = queue.GetItems()[i];
        if (s.followed || s.offsetFlag == kOffsetOpen || s.direction != closing || s.hedgeFlag != p.hedgeFlag) continue;
        // Close-today steps count only against records of kind 2, and other closes only against
        // the rest, matching the flag ClosingStep sets.
        if ((s.offsetFlag == kOffsetCloseToday) != (p.positionKind == 2)) continue;
        if (strncmp(s.code, p.code, sizeof s.code) != 0) continue;
        claimed += std::max(0, s.volume);
    }
    return claimed;
}

void StopMonitor::CheckStopOrders(const STKPTR& instrument, const QuoteRecord& quote) {
    const TMarketData* market = instrument.market < MarketCount ? GetMarket(instrument.market) : nullptr;
    if (!market || !market->extraCodes) return;
    LocalLinkSendQuote(STKPTR(instrument.ToInt()), quote);
    AutoOrders& scripts = scripts_;
    // Must be read before the stops and condition orders below add steps; it decides at the end
    // whether the queue is started or carried on.
    const bool queueWasEmpty = scripts.Queue().GetCount() == 0;
    const NAMEITEM* item = instrument.index < market->instrumentCount && market->nameTable
                               ? &market->nameTable[instrument.index]
                               : nullptr;
    // Quote prices are integers; without a divisor for the instrument they are taken as
    // thousandths.
    const double scale = item && item->divisor ? double(item->divisor) : 1000.0;
    const bool armed = session_.AutoOrdersArmed;
    const bool stopRight = FeatureRightGranted(0, kStopRight);
    const bool conditionRight = FeatureRightGranted(0, kConditionRight);

    // Without a last price there is nothing to test, and a trailing stop would take 0 as its
    // price.
    if (armed && stopRight && OrZero(quote.last) != 0) {
        const RecentTrades* history = market->recentTrades && instrument.index < market->instrumentCount
                                          ? &market->recentTrades[instrument.index]
                                          : nullptr;
        const uint32_t key = instrument.ToInt();
        const CContractInfo* contract = nullptr;
        EArray<InvestorPosition_Lite>& positions = stores_.positions;
        // Records of kind 1 wait for the second pass, so the closing steps of all other kinds are
        // queued ahead of theirs.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < positions.GetCount(); ++i) {
                const InvestorPosition_Lite& p = positions.GetItems()[i];
                if ((p.positionKind == 1) != (pass == 1)) continue;
                if (!SameInstrument(p.stkptr, key) || !p.stopList || !p.stopList->Head() || p.volume <= 0) continue;
                if (p.direction != kPositionLong && p.direction != kPositionShort) continue;
                // Saving the stop dialog replaces the whole list with its copy, so a node fired
                // here meanwhile could come back.
                if (scripts.StopDialogHolds(p)) continue;
                // Looked up once, at the first position that needs it. Without a contract there is
                // no price tick for a closing step, so the pass ends.
                if (!contract) contract = ContractOf(stores_.contracts, key);
                if (!contract) break;
                WatchPosition(i, *contract, quote, history, scale);
            }
        }
    }

    // Outside the armed test: profits follow the quote even when automatic orders are off.
    RefreshProfitCells(instrument, quote, scale);

    if (armed && conditionRight) scripts.CheckConditionOrders(instrument, quote);

    if (armed && (stopRight || conditionRight) && scripts.Queue().GetCount() > 0) {
        if (queueWasEmpty)
            scripts.StartOrderScript();
        else
            scripts.RunOrderScript();
    }
}

namespace {

// A trailing stop follows the price by whole trailing steps, starting from the first price it sees; true when it
// moved.
bool MoveTrailingStop(StopOrder& node, double last, bool isLong) {
    if (node.stop <= kSet || node.trail <= kSet) return false;
    bool moved = false;
    if (node.reference <= kSet) {
        node.reference = last;
        // Taking the first reference counts as a move, so that the caller saves it.
        moved = true;
    }
    const double steps = TrailSteps(node.reference, node.trail, last, isLong);
    if (steps >= 1) {
        const double by = (isLong ? steps : -steps) * node.trail;
        node.reference += by;
        node.stop += by;
        moved = true;
    }
    return moved;
}

struct StopHits {
    bool loss = false;
    bool profit = false;
};

// The node's loss and profit triggers against the last or the side price, confirmed over the recent trades; a loss
// hit leaves the profit untested.
StopHits TestTriggers(const StopOrder& node, const QuoteRecord& quote, const RecentTrades* history, double last,
                      double scale, bool isLong) {
    StopHits hits;
    auto priceAndHistory = [&](bool side, double& price) {
        // A long is closed by selling, so its side price is the bid; a short's is the ask. The
        // history comes from the same side, so that like is compared with like.
        price = side ? SidePrice(isLong ? quote.bid[0].price : quote.ask[0].price, last, scale) : last;
        return !history ? nullptr : side ? (isLong ? history->bid : history->ask) : history->price;
    };
    double price = 0;
    if (node.stop > kSet) {
        const int32_t* h = priceAndHistory(TradingOptions.StopTriggerMethodL == 1, price);
        // A long loses at or below its stop and a short at or above; the profit test below turns
        // the comparison round.
        hits.loss = Confirmed(price, h, TradingOptions.StopTrigger, scale, node.stop, isLong);
    }
    if (!hits.loss && node.profit > kSet) {
        const int32_t* h = priceAndHistory(TradingOptions.StopTriggerMethodP == 1, price);
        hits.profit = Confirmed(price, h, TradingOptions.StopTriggerP, scale, node.profit, !isLong);
    }
    return hits;
}

// The firing's log line, and the notes when a single node finds less than its volume available.
void LogFiring(TradeLog& log, const InvestorPosition_Lite& position, const StopOrder& node, bool lossHit, int count,
               int available) {
    // A lone node is logged with its full volume, and the notes below tell of any shortfall; among
    // several nodes the volume that can be closed is logged.
    const int logged = count != 1 ? std::min(node.volume, available) : node.volume;
    const CTime32 t = node.setTime;
    char text[320];
    snprintf(text, sizeof text, "%c|%s|%s|%c|%c|%i|%i|%.3f|%.3f|%.3f|%u-%02u-%02u %02u:%02u:%02u", lossHit ? '7' : '8',
             "自动", position.code, position.direction, position.hedgeFlag, int(position.positionKind), logged,
             lossHit ? node.stop : 0.0, lossHit ? node.trail : 0.0, lossHit ? 0.0 : node.profit,
             unsigned(t.year) + 2000, unsigned(t.month), unsigned(t.day), unsigned(t.hour), unsigned(t.minute),
             unsigned(t.second));
    log.Write(3009, text);
    // With several nodes the caller fires only when some volume is available, so these notes
    // concern the lone node.
    if (count != 1) return;
    if (available < 1) {
        log.Write(0, "1|可用数量为0，未能转让");
    } else if (available < node.volume) {
        snprintf(
            text, sizeof text,
            lossHit ? "1|可用数量（%i）小于止损数量，以可用数量下单" : "1|可用数量（%i）小于止盈数量，以可用数量下单",
            available);
        log.Write(0, text);
    }
}

// The closing step of a fired node, priced as the stop or profit setting says.
OrderScript ClosingStep(const InvestorPosition_Lite& position, const StopOrder& node, const CContractInfo& contract,
                        bool lossHit, int available) {
    const bool isLong = position.direction == kPositionLong;
    OrderScript s;
    memset(&s, 0, sizeof s);
    memcpy(s.code, position.code, sizeof s.code);
    s.code[sizeof s.code - 1] = 0;
    const char* part = position.positionKind == 1 ? ",昨仓" : position.positionKind == 2 ? ",今仓" : "";
    // The offset in ticks is set separately for sells and buys. The description shows it for every
    // setting, but only the default case below prices with it.
    const int ticks = isLong ? TradingOptions.PriceOffsetSSell : TradingOptions.PriceOffsetS;
    const int setting = lossHit ? TradingOptions.StopLPrice : TradingOptions.StopPPrice;
    if (lossHit)
        snprintf(s.description, sizeof s.description, "对 %s(%s%s) 执行止损（止损触发: %.3f，浮动: %.3f，方式: %d,%d）",
                 s.code, isLong ? "买" : "卖", part, node.stop, node.trail, setting, ticks);
    else
        snprintf(s.description, sizeof s.description, "对 %s(%s%s) 执行止盈（止盈触发: %.3f，方式: %d,%d）", s.code,
                 isLong ? "买" : "卖", part, node.profit, setting, ticks);
    s.direction = isLong ? kDirectionSell : kDirectionBuy;
    // Kind 2 needs the close-today flag, which ClaimedVolume relies on to find this step again.
    s.offsetFlag = position.positionKind == 2 ? kOffsetCloseToday : kOffsetClose;
    s.hedgeFlag = position.hedgeFlag;
    s.kind = 1;
    // A node for 5 with 3 available closes 3; the caller decides what becomes of the other 2.
    s.volume = std::min(node.volume, available);
    switch (setting) {
        case 1:
            s.priceMode = 3;
            s.waitSeconds = -1;
            break;
        case 2:
            s.priceMode = isLong ? 6 : 5;
            s.waitSeconds = -1;
            break;
        case 3:
            s.priceMode = 2;
            s.waitSeconds = -1;
            // The order's price is the trigger itself, brought onto the contract's tick grid, and
            // not the current quote.
            s.priceValue = TriggerTickPrice(lossHit ? node.stop : node.profit, contract.priceTick);
            break;
        default:
            s.priceMode = 1;
            // The value is a distance, not a price: 2 ticks of 0.2 give 0.4. waitSeconds stays 0
            // from the memset.
            s.priceValue = ticks * contract.priceTick;
            break;
    }
    return s;
}

}  // namespace

void StopMonitor::WatchPosition(int index, const CContractInfo& contract, const QuoteRecord& quote,
                                const RecentTrades* history, double scale) {
    InvestorPosition_Lite* position = &stores_.positions.GetItems()[index];
    const bool isLong = position->direction == kPositionLong;
    const double last = OrZero(quote.last) / scale;
    StopOrderPointer& list = *position->stopList;
    for (StopOrder* node = list.Head(); node;) {
        // Taken before the node can be removed below, after which its next pointer must not be
        // read.
        StopOrder* next = node->next;
        const bool moved = MoveTrailingStop(*node, last, isLong);
        const StopHits hits = TestTriggers(*node, quote, history, last, scale, isLong);
        bool fired = false;
        if (hits.loss || hits.profit) {
            const int count = list.Count();
            // Counted afresh for each node, because a step queued for an earlier node already
            // claims volume. With 10 held, 2 frozen and 3 claimed, 5 are left.
            const int available = position->volume - position->frozenVolume - ClaimedVolume(*position);
            // With nothing available, one of several nodes stays and is tested again at the next
            // quote, while a lone node fires, is logged and goes without an order.
            if (available > 0 || count == 1) {
                fired = true;
                static const RecentTrades kNone{};
                LogQuoteSnapshot(log_, contract, quote, history ? *history : kNone);
                LogFiring(log_, *position, *node, hits.loss, count, available);
                // A step that cannot be stored is lost with its node, as a sent one would be.
                if (available > 0) scripts_.Queue().Add(ClosingStep(*position, *node, contract, hits.loss, available));
                // Among several nodes, one for 5 with 3 available queues 3 and stays with 2. A
                // lone node is removed even when only part of it could be closed.
                if (count == 1 || available >= node->volume)
                    list.Remove(node);
                else
                    node->volume -= available;
            }
        }
        // Columns and file are written only after a change, so a quote that moves nothing costs no
        // file write.
        if (fired || moved) {
            lists_.UpdatePositionStopColumns(*position, -1);
            stopFiles_.Save(position, true);
        }
        node = next;
    }
}

void StopMonitor::RefreshProfitCells(const STKPTR& instrument, const QuoteRecord& quote, double scale) {
    TradeLists& lists = lists_;
    if (!lists.PositionPageShown) return;
    const uint32_t key = instrument.ToInt();
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    double taxRate = 0;
    bool taxRead = false;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        if (!SameInstrument(p.stkptr, key) || p.volume <= 0) continue;
        const CContractInfo* contract = ContractOf(stores_.contracts, key);
        if (!contract) return;
        const int32_t last = OrZero(quote.last), prevClose = OrZero(quote.prevClose);
        // With neither a last price nor a previous close no profit can be worked out, so the cells
        // are blanked instead of keeping old figures.
        if (last == 0 && prevClose == 0) {
            lists.ShowProfitCells(i, "", "");
            continue;
        }
        PositionQuote q;
        // Before the first trade the previous close stands in for the last price.
        q.last = (last != 0 ? last : prevClose) / scale;
        q.prevClose = prevClose / scale;
        q.prevSettlement = OrZero(quote.prevSettlement) / scale;
        q.settlement = OrZero(quote.settlement) / scale;
        // The rate is read when the first row needs it and reused for the others, so quotes for
        // instruments that are not held cause no read.
        if (!taxRead) {
            taxRate = ReadTaxRate();
            taxRead = true;
        }
        char floating[32], held[32];
        PositionProfitTexts(p, &q, contract->contractMultiple, taxRate, accountCalcFlag_, floating, held);
        lists.ShowProfitCells(i, floating, held);
    }
}

void LogQuoteSnapshot(TradeLog& log, const CContractInfo& contract, const QuoteRecord& q, const RecentTrades& h) {
    auto v = [](int32_t x) { return OrZero(x) * 0.001; };
    char text[640];
    int n = snprintf(text, sizeof text, "%s|%.3f|%.3f|%d|%.3f|%d", contract.code, v(q.last), v(q.bid[0].price),
                     int(q.bid[0].volume), v(q.ask[0].price), int(q.ask[0].volume));
    // snprintf returns the length it wanted, which may pass the buffer; the test stops the loop
    // before the remaining size would wrap round.
    for (int i = 0; i < 5 && n > 0 && size_t(n) < sizeof text; ++i)
        n += snprintf(text + n, sizeof text - size_t(n), "|%.3f|%.3f|%.3f", v(h.price[i]), v(h.bid[i]), v(h.ask[i]));
    log.Write(3003, text);
}

void StopMonitor::LogAutoStopDefault(const char* key, bool sell, unsigned loss, unsigned profit, unsigned floating) {
    char text[160];
    snprintf(text, sizeof text, "%s|%c|%u|%u|%u", key, sell ? '3' : '2', loss, profit, floating);
    log_.Write(3018, text);
}

void StopMonitor::LoadAutoStopDefaults() {
    // Contracts that share a setting key fall together here, so each key is logged once per side,
    // in sorted order.
    std::set<std::string> keys;
    const EArray<CContractInfo>& contracts = stores_.contracts;
    // The setting is read once: a renewed code table can hold tens of thousands of contracts.
    const bool twice = SelectContractTwice();
    for (int i = 0; i < contracts.GetCount(); ++i) keys.insert(ContractSettingKey(contracts.GetItems()[i], twice));
    char name[64] = {}, account[16] = {};
    if (!TraderApi.GetInvestor) return;
    TraderApi.GetInvestor(name, account, nullptr);
    // Without an account there is no settings file to read, and the closing empty line is not
    // logged either.
    if (!account[0]) return;
    account[sizeof account - 1] = 0;
    const std::string file = InvestorConsignFile(UserPath, account);
    // Each section is read whole once, not once a contract.
    const std::map<std::string, std::string> buy = ReadSettingsSection("AutoBuyStop", file);
    const std::map<std::string, std::string> sell = ReadSettingsSection("AutoSellStop", file);
    for (const std::string& key : keys) {
        for (bool isSell : {false, true}) {
            const auto& section = isSell ? sell : buy;
            // The lookup uses the lowered key, while the log line keeps the key as
            // ContractSettingKey gave it.
            auto found = section.find(LowerSettingKey(key));
            if (found == section.end()) continue;
            unsigned loss = 0, profit = 0, floating = 0;
            // One number is enough, and missing ones stay 0: "5" means a loss of 5 with no profit
            // or floating value.
            if (sscanf(found->second.c_str(), "%u,%u,%u", &loss, &profit, &floating) < 1) continue;
            // A floating value needs a loss to move, as a trail needs a stop: "0,10,3" is logged
            // as 0, 10 and 0.
            if (loss == 0) floating = 0;
            if (loss > 0 || profit > 0 || floating > 0) LogAutoStopDefault(key.c_str(), isSell, loss, profit, floating);
        }
    }
    // An empty entry follows the last default, and is written even when no default was found.
    log_.Write(3018, "");
}
