// Matching on the paper exchange.
#include "tools/simtrader/sim_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/order_codes.h"
#include "tools/marketgen/trading_day.h"
#include "tools/simtrader/sim_records.h"

namespace simtrader {

namespace {

// Runs the paper exchange: takes orders, matches them against the synthetic books second by second
// and turns the results into records for the terminal. Insert checks an order, freezes margin for
// an opening and puts it in working_; MatchSecond walks that list and hands volume to Execute,
// which books the fill into positions, margin, fees and events. working_ holds indexes into
// orders_, so orders may be appended during a day but not removed or reordered. The constructor
// leaves out markets that have no exchange name here.
const char* ExchangeIdOf(uint16_t marketId) {
    switch (marketId) {
        case 2100:
            return "SHFE";
        case 2200:
            return "DCE";
        case 2000:
            return "CZCE";
        case 2300:
            return "CFFEX";
        case 2400:
            return "INE";
        default:
            return nullptr;
    }
}

// A session past midnight has an end above 2400. From 2100 to 2630, both 2130 and 0115 are inside
// and 0230 is outside, as the end itself does not count.
bool Within(int hhmm, uint16_t start, uint16_t end) {
    if (end > 2400) return hhmm >= start || hhmm < end - 2400;
    return hhmm >= start && hhmm < end;
}

}  // namespace

Exchange::Exchange(uint64_t seed, int tradingDate, double funds)
    : market_(seed, tradingDate), books_(market_), funds_(funds) {
    for (const marketgen::MarketDef& m : market_.Markets()) {
        const char* exchange = ExchangeIdOf(m.id);
        if (!exchange) continue;
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            const marketgen::InstrumentDef& def = m.instruments[i];
            const marketgen::VarietyDef& v = m.varieties[def.variety];
            if (v.kind != marketgen::kVarietyFutures && v.kind != marketgen::kVarietyTreasuryFutures) continue;
            Contract c;
            c.code = def.code;
            c.exchange = exchange;
            c.marketId = m.id;
            c.instrument = int(i);
            c.tick = v.tick;
            // A scale or unit of zero falls back to 1; the scale is a divisor in the tick size and
            // the unit multiplies every profit and margin.
            c.scale = v.priceScale > 0 ? v.priceScale : 1;
            c.multiple = v.contractUnit > 0 ? v.contractUnit : 1;
            c.marginRate = m.id == 2300 ? 0.12 : 0.1;
            c.feePerLot = m.id == 2300 ? 25.0 : 2.0;
            // The Shanghai futures exchange keeps today's positions apart from older ones.
            c.closeTodayApart = m.id == 2100;
            c.sessions = v.sessions;
            // The contract's index is its identity in orders, fills and positions, so contracts_
            // may grow but must keep its order.
            byCode_[c.code] = int(contracts_.size());
            contracts_.push_back(c);
        }
    }
}

// Adds copies under new codes until there are count contracts. With 3 real ones and a count of 8,
// the first three copies end in "_1" and the next two in "_2". A copy keeps its original's market
// and instrument, so it is priced from the same book. An empty list stays empty, which also avoids
// dividing by zero.
void Exchange::WidenContracts(int count) {
    const size_t synthetic = contracts_.size();
    for (size_t n = 0; synthetic > 0 && contracts_.size() < size_t(count); ++n) {
        Contract c = contracts_[n % synthetic];
        c.code += "_" + std::to_string(n / synthetic + 1);
        byCode_[c.code] = int(contracts_.size());
        contracts_.push_back(c);
    }
}

int Exchange::Find(const std::string& code) const {
    auto it = byCode_.find(code);
    return it == byCode_.end() ? -1 : it->second;
}

// Hours wrap at 24, so second 90000 reads 01:00:00.
std::string Exchange::TimeText(int second) {
    char t[16];
    snprintf(t, sizeof t, "%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60);
    return t;
}

bool Exchange::InSession(int contract, int second, std::string& why) const {
    const Contract& c = contracts_[size_t(contract)];
    // Sessions are given as hours times 100 plus minutes: second 33300 becomes 915.
    const int hhmm = second / 3600 * 100 + second / 60 % 60;
    for (auto [start, end] : c.sessions)
        if (Within(hhmm, start, end) && (start < 1800 || marketgen::NightSessionHeld(BookDay()))) return true;
    // Between the day's first open and last close the exchange is on a break; outside it (its night included) there
    // is no trading.
    uint16_t first = 2400, last = 0;
    for (auto [start, end] : c.sessions)
        if (start < 1800 && end <= 2400) {
            first = std::min(first, start);
            last = std::max(last, end);
        }
    // With day sessions between 900 and 1500, a time of 1020 outside any session is a break. If
    // there is no day session, first stays above last and the time counts as outside trading
    // hours.
    why = hhmm >= first && hhmm < last ? "未处于开盘状态" : "不是交易时间";
    return false;
}

// Rebuilds a position's counts, costs and margin from its lots, so it must follow each change to
// them. Hedging holdings pay 80% of the margin rate: 2 lots carried at 3500 with a multiple of 10
// and a rate of 0.1 need 7000, or 5600 when hedging. margin_ is not touched here; the caller
// brings it up to date.
void Exchange::Recount(Position& p) const {
    const Contract& c = contracts_[size_t(p.contract)];
    const double rate = p.hedge == kHedgeHedging ? c.marginRate * 0.8 : c.marginRate;
    p.today = p.yesterday = 0;
    p.openCost = p.carryCost = 0;
    for (const Lot& lot : p.lots) {
        (lot.today ? p.today : p.yesterday) += lot.volume;
        p.openCost += lot.openPrice * lot.volume;
        p.carryCost += lot.carryPrice * lot.volume;
    }
    p.margin = p.carryCost * c.multiple * rate;
}

void Exchange::RecountMargin() {
    margin_ = 0;
    for (const Position& p : positions_) margin_ += p.margin;
}

// There is one position per contract, direction and hedge. The pointer goes into positions_, so it
// holds until the next position is added or removed. Without create, a missing position gives
// null.
Position* Exchange::PositionFor(int contract, char direction, char hedge, bool create) {
    for (Position& p : positions_)
        if (p.contract == contract && p.direction == direction && p.hedge == hedge) return &p;
    if (!create) return nullptr;
    Position p;
    p.contract = contract;
    p.direction = direction;
    p.hedge = hedge;
    positions_.push_back(p);
    return &positions_.back();
}

// What an order may still close: the held part its offset reaches, less what working closes already hold.
int Exchange::Closable(const Order& o) const {
    const char held = o.direction == kDirectionBuy ? kPositionShort : kPositionLong;
    const Contract& c = contracts_[size_t(o.contract)];
    int closable = 0;
    for (const Position& p : positions_)
        if (p.contract == o.contract && p.direction == held && p.hedge == o.hedge)
            closable = !c.closeTodayApart ? p.Volume() : o.offset == kOffsetCloseToday ? p.today : p.yesterday;
    for (size_t i : working_) {
        const Order& w = orders_[i];
        // Several working closes must not promise the same lots. With 5 held and an untouched
        // close of 3 working, 2 remain, so a new close of 3 is refused.
        if (&w != &o && w.contract == o.contract && w.direction == o.direction && w.hedge == o.hedge &&
            w.offset != kOffsetOpen &&
            (!c.closeTodayApart || (w.offset == kOffsetCloseToday) == (o.offset == kOffsetCloseToday)))
            closable -= w.volume - w.traded;
    }
    return closable;
}

// The refused order stays in orders_ with its reason but is not put in working_, so it cannot be
// matched or cancelled. The terminal gets a reply with the text, ended by a zero byte, and then
// the order itself.
void Exchange::Reject(Order& o, const std::string& text, std::vector<Event>& out) {
    o.status = '4';
    o.submit = '4';
    o.note = text;
    std::string t = text;
    t.push_back('\0');
    out.push_back({TradeEventCode::OrderInsertReply, 1, true, t});
    out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(o)});
}

// Results 1 to 3 mean no order was made and message says why. 0 means an order exists and ref
// names it, even when a later check rejected it; that shows in the events.
int Exchange::Insert(const std::string& code, const std::string& exchange, double price, int volume, char direction,
                     char offset, char hedge, char priceType, int second, std::string& ref, std::string& message,
                     std::vector<Event>& out) {
    second_ = second;
    const int contract = Find(code);
    if (contract < 0 || (!exchange.empty() && exchange != contracts_[size_t(contract)].exchange)) {
        message = "合约代码错误";
        return 1;
    }
    if (volume < 1) {
        message = "委托数量必须大于0";
        return 2;
    }
    if (!InSession(contract, second, message)) return 3;
    const Contract& c = contracts_[size_t(contract)];
    Order o;
    o.ref = ++nextRef_;
    o.contract = contract;
    o.direction = direction;
    o.offset = offset;
    o.hedge = hedge;
    // A price of zero makes a market order, whatever price type was passed.
    o.priceType = price == 0 ? kPriceMarket : priceType;
    o.price = price;
    o.volume = volume;
    o.insertTime = TimeText(second);
    char sys[32];
    // The number is padded with blanks on the left to 12 characters: order 7 gets six blanks and
    // 100007.
    snprintf(sys, sizeof sys, "%12d", 100000 + o.ref);
    if (!withholdNumbers_) o.sysId = sys;
    ref = std::to_string(o.ref);
    orders_.push_back(o);
    // The reference is taken after the push, which may move the stored orders.
    Order& placed = orders_.back();
    const marketgen::Book book = BookOf(contract, second);
    const double upper = PriceOf(contract, book.upper), lower = PriceOf(contract, book.lower);
    // Prices at the limits themselves pass; the small slack absorbs rounding.
    if (placed.priceType != kPriceMarket && (price > upper + 1e-9 || price < lower - 1e-9)) {
        Reject(placed, "委托价格超出涨跌停板范围", out);
        return 0;
    }
    const double tick = double(c.tick) / c.scale;
    // The price must be a whole number of ticks: with a tick of 2, 3501 gives 1750.5 and is
    // rejected.
    if (placed.priceType != kPriceMarket && std::fabs(price / tick - std::round(price / tick)) > 1e-6) {
        Reject(placed, "委托价格不是最小变动价位的整数倍", out);
        return 0;
    }
    // A market order has no price of its own to reserve margin on, so a buy uses the upper limit
    // and a sell the lower.
    const double reference = placed.priceType == kPriceMarket
                                 ? PriceOf(contract, direction == kDirectionBuy ? book.upper : book.lower)
                                 : price;
    if (offset == kOffsetOpen) {
        const double rate = hedge == kHedgeHedging ? c.marginRate * 0.8 : c.marginRate;
        // Two lots at 3500 with a multiple of 10 and a rate of 0.1 need 7000. The fee must fit
        // into the available funds as well but is not frozen.
        const double need = reference * c.multiple * volume * rate;
        if (need + c.feePerLot * volume > Available() + 1e-9) {
            Reject(placed, "可用资金不足", out);
            return 0;
        }
        placed.frozenMargin = need;
        frozen_ += need;
    } else if (Closable(placed) < volume) {
        Reject(placed, "平仓手数超过可平数量", out);
        return 0;
    }
    placed.submit = '3';
    // The cap applies to one order. A rejected order returns before this point, so the cap waits
    // for the next accepted one.
    placed.fillCap = nextCap_;
    nextCap_ = -1;
    working_.push_back(orders_.size() - 1);
    out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(placed)});
    // This matches every working order for the second, not just the new one.
    if (matchOnInsert_) MatchSecond(second, out);
    return 0;
}

// Finds working orders alone, so an order already filled, rejected or cancelled gives 1. Its
// remaining frozen margin goes back before the field is cleared.
int Exchange::Cancel(const std::string& ref, int second, std::vector<Event>& out) {
    for (auto it = working_.begin(); it != working_.end(); ++it) {
        Order& o = orders_[*it];
        if (std::to_string(o.ref) != ref) continue;
        frozen_ -= o.frozenMargin;
        o.frozenMargin = 0;
        o.status = '5';
        o.cancelTime = TimeText(second);
        // Erasing ends the use of the iterator; o refers into orders_ and stays valid for the
        // event.
        working_.erase(it);
        out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(o)});
        return 0;
    }
    return 1;
}

// Fills what is left of an order at its own limit price, without looking at the book or the
// order's cap. Market orders are passed over because they have no such price.
int Exchange::FillRest(const std::string& ref, int second, std::vector<Event>& out) {
    for (auto it = working_.begin(); it != working_.end(); ++it) {
        Order& o = orders_[*it];
        if (std::to_string(o.ref) != ref || o.priceType == kPriceMarket) continue;
        working_.erase(it);
        Execute(o, o.price, o.volume - o.traded, second, out);
        return 0;
    }
    return 1;
}

// Books one fill in full, but leaves working_ to the caller: FillRest removes the order
// beforehand, and MatchSecond builds the list anew.
void Exchange::Execute(Order& o, double price, int volume, int second, std::vector<Event>& out) {
    const Contract& c = contracts_[size_t(o.contract)];
    simtrader::Fill f;
    f.id = ++nextFill_;
    f.orderRef = o.ref;
    f.sysId = o.sysId;
    f.contract = o.contract;
    f.direction = o.direction;
    f.offset = o.offset;
    f.hedge = o.hedge;
    f.price = price;
    f.volume = volume;
    f.time = TimeText(second);
    // Closing today's lots costs double where they are kept apart: 2 lots at 2.0 each cost 8.
    f.fee = c.feePerLot * volume * (c.closeTodayApart && o.offset == kOffsetCloseToday ? 2 : 1);
    if (o.offset == kOffsetOpen) {
        Position* p =
            PositionFor(o.contract, o.direction == kDirectionBuy ? kPositionLong : kPositionShort, o.hedge, true);
        // A new lot is carried at its trade price, so its profit counts from there until the first
        // settlement.
        p->lots.push_back({true, volume, price, price, BookDay()});
        // The position's old margin comes out of the total before Recount replaces it, and the new
        // one goes in after.
        margin_ -= p->margin;
        Recount(*p);
        margin_ += p->margin;
        // Releases the filled share of what is still frozen. Of 5 lots with 5000 frozen, a fill of
        // 2 frees 2000, and the last 3 then free the other 3000. This needs o.traded as it was
        // before this fill, so it must come before the update below.
        const double release = o.volume > 0 ? o.frozenMargin * volume / (o.volume - o.traded) : 0;
        o.frozenMargin -= release;
        frozen_ -= release;
    } else if (Position* p = PositionFor(o.contract, o.direction == kDirectionBuy ? kPositionShort : kPositionLong,
                                         o.hedge, false)) {
        // Lot by lot, oldest first: a close of today's takes today's lots (first, where the exchange keeps them
        // apart: only), any other close the older lots first.
        const bool todayFirst = o.offset == kOffsetCloseToday;
        int left = volume;
        double open = 0, carry = 0;
        for (int pass = 0; pass < 2 && left > 0; ++pass) {
            // The first pass takes today's lots for a close-today order and the older lots
            // otherwise; the second pass takes the other kind.
            const bool takeToday = (pass == 0) == todayFirst;
            if (c.closeTodayApart && pass == 1) break;
            for (Lot& lot : p->lots) {
                if (lot.today != takeToday || lot.volume == 0 || left == 0) continue;
                const int take = std::min(left, lot.volume);
                const double gain = (p->direction == kPositionLong ? price - lot.carryPrice : lot.carryPrice - price);
                f.closeProfit += gain * take * c.multiple;
                // The fill carries the open day of the first lot it took.
                if (f.openDay == 0) f.openDay = lot.openDay;
                open += lot.openPrice * take;
                carry += lot.carryPrice * take;
                if (lot.today) f.todayPart += take;
                lot.volume -= take;
                left -= take;
            }
        }
        // The means are over what was really taken from lots, so the costs are divided by that and
        // not when nothing was taken.
        const int closed = volume - left;
        if (closed > 0) {
            f.openPrice = open / closed;
            f.carryPrice = carry / closed;
        }
        // Emptied lots are removed after the passes, since erasing inside them would break the
        // loop over the lots.
        std::erase_if(p->lots, [](const Lot& lot) { return lot.volume == 0; });
        margin_ -= p->margin;
        Recount(*p);
        margin_ += p->margin;
    }
    closeProfit_ += f.closeProfit;
    fees_ += f.fee;
    // The order is brought up to date before the events, as both of its records below read the
    // traded volume and status.
    o.traded += volume;
    o.status = o.traded >= o.volume ? '0' : '1';
    fills_.push_back(f);
    // FillReport leaves out the trade record and TradePush the fill report; with any other setting
    // both are sent. The order's new state follows in each case.
    if (telling_ != FillTelling::FillReport) out.push_back({TradeEventCode::TradePush, 0, true, TradeRecord(f)});
    if (telling_ != FillTelling::TradePush) out.push_back({TradeEventCode::OrderPush, 0, true, FillReportRecord(o, f)});
    out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(o)});
}

void Exchange::MatchSecond(int second, std::vector<Event>& out) {
    second_ = second;
    std::vector<size_t> still;
    for (size_t index : working_) {
        Order& o = orders_[index];
        const marketgen::Book book = BookOf(o.contract, second);
        const bool buy = o.direction == kDirectionBuy;
        const auto& levels = buy ? book.asks : book.bids;
        auto& [at, taken] = taken_[o.contract];
        // taken counts the best level's volume used up in this second, also across calls for the
        // same second. With 10 on offer and 6 taken by an earlier order, the next one finds 4. A
        // new second starts from zero.
        if (at != second) {
            at = second;
            taken = 0;
        }
        // A capped order that reached its bound waits, working, for its cancel.
        const int bound = o.fillCap >= 0 ? std::min(o.volume, o.fillCap) : o.volume;
        if (o.traded >= bound) {
            o.rested = true;
            still.push_back(index);
            continue;
        }
        if (o.priceType == kPriceMarket) {
            // Market orders sweep five levels; what they leave is cancelled.
            for (size_t l = 0; l < levels.size() && o.traded < bound; ++l) {
                // The volumes are unsigned, so the comparison comes first; a plain difference
                // could wrap to a huge number.
                const uint32_t room =
                    l == 0 ? (levels[0].volume > taken ? levels[0].volume - taken : 0) : levels[l].volume;
                const int take = std::min<int>(bound - o.traded, int(room));
                if (take > 0) Execute(o, PriceOf(o.contract, levels[l].price), take, second, out);
                if (l == 0) taken += uint32_t(std::max(take, 0));
            }
            if (o.traded < o.volume) {
                frozen_ -= o.frozenMargin;
                o.frozenMargin = 0;
                o.status = '5';
                o.cancelTime = TimeText(second);
                out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(o)});
            }
            // The market order is left out of still, so it does not work on into the next second.
            continue;
        }
        const double best = PriceOf(o.contract, levels[0].price);
        const bool reached = buy ? best <= o.price + 1e-9 : best >= o.price - 1e-9;
        const uint32_t room = levels[0].volume > taken ? levels[0].volume - taken : 0;
        if (reached && room > 0) {
            const int take = std::min<int>(bound - o.traded, int(room));
            // The volume is marked as taken so that later orders in working_ find less.
            taken += uint32_t(take);
            // An order that meets its price on arrival gets the book's price, one that has rested
            // gets its own. A buy at 3510 against an ask of 3505 fills at 3505 at first, but at
            // 3510 once it has rested.
            Execute(o, o.rested ? o.price : best, take, second, out);
        } else {
            o.rested = true;
        }
        if (o.traded < o.volume) {
            o.rested = true;
            still.push_back(index);
        }
    }
    // The list is replaced after the loop, because changing working_ while walking it would break
    // the iteration.
    working_ = still;
}

const OrderLayout& Exchange::OrderLayoutOf() const {
    // FORLINK and WXBXG hand over the full order; the terminal reads every other system's orders packed.
    return flavour_ == Flavour::Forlink || flavour_ == Flavour::Wxbxg ? kFullOrder : kPackedOrder;
}

std::string Exchange::OrderRecord(const Order& o) const {
    const Contract& c = contracts_[size_t(o.contract)];
    const OrderLayout& l = OrderLayoutOf();
    // The record starts as zero bytes at the layout's full size, and each field is put at the
    // offset the layout gives, so one body serves both layouts.
    std::string r(size_t(l.size), '\0');
    PutText(r, l.exchange, c.exchange);
    PutText(r, l.code, c.code);
    PutText(r, l.ref, std::to_string(o.ref));
    PutChar(r, l.direction, o.direction);
    PutChar(r, l.offset, o.offset);
    PutChar(r, l.hedge, o.hedge);
    PutText(r, l.sysId, o.sysId);
    PutChar(r, l.submit, o.submit);
    PutChar(r, l.status, o.status);
    PutChar(r, l.priceType, o.priceType);
    PutDouble(r, l.price, o.price);
    PutInt(r, l.volume, o.volume);
    PutInt(r, l.traded, o.traded);
    PutText(r, l.insertTime, o.insertTime);
    PutText(r, l.cancelTime, o.cancelTime);
    PutText(r, l.remark, o.note);
    return r;
}

std::string Exchange::FillReportRecord(const Order& o, const Fill& f) const {
    const OrderLayout& l = OrderLayoutOf();
    std::string r = OrderRecord(o);
    // The order's record is turned into a report of this one fill. For an order of 5 filled by 2
    // and then by 1, the second report says traded 1 and remaining 2, which relies on Execute
    // having raised o.traded already.
    PutInt(r, l.volume, 0);
    PutInt(r, l.traded, f.volume);
    PutInt(r, l.remaining, o.volume - o.traded);
    PutDouble(r, l.price, f.price);
    PutText(r, l.insertTime, f.time);
    PutText(r, l.text246, std::to_string(f.id));
    return r;
}

std::string Exchange::TradeRecord(const Fill& f) const {
    const Contract& c = contracts_[size_t(f.contract)];
    // The choice of flavours must match OrderLayoutOf, so that orders and trades reach a terminal
    // in the same family of layouts.
    if (flavour_ == Flavour::Forlink || flavour_ == Flavour::Wxbxg) {
        std::string r(widetrade::kSize, '\0');
        PutText(r, widetrade::kCode, c.code);
        PutText(r, widetrade::kRef, std::to_string(f.orderRef));
        PutText(r, widetrade::kTradeId, std::to_string(f.id));
        PutChar(r, widetrade::kDirection, f.direction);
        PutText(r, widetrade::kSysId, f.sysId);
        PutChar(r, widetrade::kOffset, f.offset);
        PutChar(r, widetrade::kHedge, f.hedge);
        PutDouble(r, widetrade::kPrice, f.price);
        PutInt(r, widetrade::kVolume, f.volume);
        PutText(r, widetrade::kTime, f.time);
        return r;
    }
    std::string r(trade::kSize, '\0');
    PutText(r, trade::kCode, c.code);
    PutText(r, trade::kRef, std::to_string(f.orderRef));
    PutText(r, trade::kTradeId, std::to_string(f.id));
    PutChar(r, trade::kDirection, f.direction);
    PutText(r, trade::kSysId, f.sysId);
    PutChar(r, trade::kOffset, f.offset);
    PutChar(r, trade::kHedge, f.hedge);
    PutDouble(r, trade::kPrice, f.price);
    PutInt(r, trade::kVolume, f.volume);
    PutText(r, trade::kTime, f.time);
    // The closing profit and the fee are filled in for this flavour alone; for the others the
    // bytes stay zero.
    if (flavour_ == Flavour::Gnnt) {
        PutDouble(r, trade::kCloseProfit, f.closeProfit);
        PutDouble(r, trade::kFee, f.fee);
    }
    return r;
}

std::string Exchange::PositionRecord(const Position& p) const {
    const Contract& c = contracts_[size_t(p.contract)];
    std::string r(position::kSize, '\0');
    PutText(r, position::kCode, c.code);
    PutChar(r, position::kDirection, p.direction);
    PutChar(r, position::kHedge, p.hedge);
    PutInt(r, position::kVolume, p.Volume());
    // The open price's mean, and the mean price today's floating profit counts from.
    PutDouble(r, position::kOpenAvg, p.Volume() > 0 ? p.openCost / p.Volume() : 0);
    // The carry price equals the open price for a lot opened today and the last settlement price
    // after Settle. An empty position gives 0 instead of a division by zero.
    PutDouble(r, position::kPositionAvg, p.Volume() > 0 ? p.carryCost / p.Volume() : 0);
    PutDouble(r, position::kPlFactor, c.multiple);
    PutDouble(r, position::kMargin, p.margin);
    return r;
}

std::string Exchange::ContractRecord(const Contract& c) const {
    std::string r(contract::kSize, '\0');
    PutText(r, contract::kCode, c.code);
    PutText(r, contract::kExchange, c.exchange);
    PutInt(r, contract::kMultiple, c.multiple);
    // The tick is stored as a scaled number: 2 with a scale of 10 means 0.2. The conversion to
    // double keeps the fraction.
    PutDouble(r, contract::kTick, double(c.tick) / c.scale);
    PutInt(r, contract::kTradable, 1);
    return r;
}

}  // namespace simtrader
