// The paper exchange's book kept between runs, and its day's end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "core/order_codes.h"
#include "tools/simtrader/sim_exchange.h"

namespace simtrader {

namespace {

// Settles the paper exchange's trading day, rolls it into the next one and keeps the book as
// tab-separated text. Settle marks holdings at the settlement price; EndDay then takes the balance
// as the new funds and clears the day. BookText writes one tagged line per record; LoadBook parses
// them into locals, checks them against each other and replaces the exchange's state last. Doubles
// are written with 17 significant digits, so they read back unchanged. Positions are derived from
// their lots, so Recount and RecountMargin follow a change to lots.
std::string Number(double value) {
    char text[40];
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Empty fields are kept, so a line with n tabs gives n + 1 fields and LoadBook can tell record
// forms apart by their count. An empty line gives one empty field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The whole text must be a number in range; trailing characters fail it, and out is then left
// alone.
bool ToInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -2147483647L || value > 2147483647L) return false;
    out = int(value);
    return true;
}

// strtod also accepts "nan" and "inf", which would spread through every sum, so they are refused.
// Unlike ToInt, this writes out even when it fails.
bool ToDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = strtod(text.c_str(), &end);
    return !text.empty() && !*end && std::isfinite(out);
}

bool ToChar(const std::string& text, char& out) {
    if (text.size() != 1) return false;
    out = text[0];
    return true;
}

}  // namespace

DayFigures Exchange::Figures() const {
    DayFigures d;
    d.deposit = deposits_;
    d.withdrawal = withdrawals_;
    // funds_ already contains the day's deposits and withdrawals, so they are taken back out:
    // 105000 after a deposit of 10000 and a withdrawal of 5000 started at 100000.
    d.start = funds_ - deposits_ + withdrawals_;
    d.fees = fees_;
    d.closeProfit = closeProfit_;
    d.positionProfit = positionProfit_;
    d.end = Balance();
    d.margin = margin_;
    // A statement's figures are the settled ones: what is held counts at the settlement price, already in the end.
    d.available = Balance() - margin_ - frozen_;
    return d;
}

// The floating profit of what is held, at the last price of the second stored by Insert or
// MatchSecond. It counts from each lot's carry price: 2 long lots carried at 3500 with a last
// price of 3510 and a multiple of 10 give 200, and short ones -200.
double Exchange::PositionProfitNow() {
    if (second_ < 0) return 0;
    double profit = 0;
    for (const Position& p : positions_) {
        const Contract& c = contracts_[size_t(p.contract)];
        const int32_t last = BookOf(p.contract, second_).last;
        // Without a last price the holding adds nothing, rather than a profit measured against
        // zero.
        if (last <= 0) continue;
        const double price = PriceOf(p.contract, last), sign = p.direction == kPositionLong ? 1 : -1;
        for (const Lot& lot : p.lots) profit += sign * (price - lot.carryPrice) * lot.volume * c.multiple;
    }
    return profit;
}

LiveFunds Exchange::Funds() {
    LiveFunds f;
    f.staticEquity = funds_;
    f.closeProfit = closeProfit_;
    // positionProfit_ is what Settle booked. Settle also moves the carry prices to the settlement
    // price, so the live part counts from there and nothing is counted twice.
    f.positionProfit = positionProfit_ + PositionProfitNow();
    f.fees = fees_;
    f.equity = f.staticEquity + f.closeProfit + f.positionProfit - f.fees;
    f.margin = margin_;
    f.frozen = frozen_;
    f.available = f.equity - f.margin - f.frozen;
    // Floating profit cannot be withdrawn, while a floating loss has already lowered the available
    // funds. With 50000 available, a profit of 3000 leaves 47000 to withdraw; a loss of 3000
    // leaves the 50000 as it is.
    f.withdrawable = std::max(0.0, f.available - std::max(0.0, f.positionProfit));
    return f;
}

double Exchange::SettlementPrice(int contract) {
    const Contract& c = contracts_[size_t(contract)];
    return PriceOf(contract, books_.Settlement(c.marketId, c.instrument));
}

// Runs once a day, before EndDay. It restarts positionProfit_ at zero and leaves the lots carried
// at the settlement price, so a second run would find no profit left to count from the old carry
// prices. Events are pushed for the cancelled orders; closings of ending contracts go into fills_
// alone.
void Exchange::Settle(const std::set<std::string>& ending, std::vector<Event>& out) {
    // Orders still working at the settlement end unfilled, their frozen margin given back.
    for (size_t i : working_) {
        Order& o = orders_[i];
        frozen_ -= o.frozenMargin;
        o.frozenMargin = 0;
        o.status = '5';
        o.cancelTime = "15:00:00";
        out.push_back({TradeEventCode::OrderPush, 0, true, OrderRecord(o)});
    }
    working_.clear();
    frozen_ = 0;
    positionProfit_ = 0;
    for (Position& p : positions_) {
        if (p.Volume() == 0) continue;
        const Contract& c = contracts_[size_t(p.contract)];
        const double settlement = SettlementPrice(p.contract);
        const double sign = p.direction == kPositionLong ? 1 : -1;
        double profit = 0;
        // For example, 3 long lots carried at 4000 and settled at 3980 with a multiple of 10 make
        // -600.
        for (Lot& lot : p.lots) profit += sign * (settlement - lot.carryPrice) * lot.volume * c.multiple;
        if (ending.count(c.code)) {
            // The contract's last trading day: what is held closes at the settlement price.
            Fill f;
            f.id = ++nextFill_;
            f.sysId = "到期平仓";
            f.contract = p.contract;
            f.direction = p.direction == kPositionLong ? kDirectionSell : kDirectionBuy;
            f.offset = kOffsetClose;
            f.hedge = p.hedge;
            f.price = settlement;
            f.volume = p.Volume();
            f.time = "15:00:00";
            f.closeProfit = profit;
            f.todayPart = p.today;
            // The means are read from the position's costs here, before the lots are cleared and
            // Recount brings those costs to zero.
            f.openPrice = p.openCost / p.Volume();
            f.carryPrice = p.carryCost / p.Volume();
            f.openDay = p.lots.front().openDay;
            closeProfit_ += profit;
            fills_.push_back(f);
            p.lots.clear();
            p.settledProfit = 0;
        } else {
            p.settledProfit = profit;
            // The old mean carry price is kept before the lots below take the settlement price.
            p.priorCarry = p.carryCost / p.Volume();
            positionProfit_ += profit;
            for (Lot& lot : p.lots) lot.carryPrice = settlement;
        }
        p.settlementPrice = settlement;
        // Margin is charged on the carry cost, so the new carry prices change it too.
        Recount(p);
    }
    std::erase_if(positions_, [](const Position& p) { return p.Volume() == 0; });
    RecountMargin();
}

void Exchange::EndDay() {
    // The balance has to be read before the next line zeroes the figures of the day. nextRef_ and
    // nextFill_ are not reset, so order and fill numbers run on into the next day.
    funds_ = Balance();
    closeProfit_ = positionProfit_ = fees_ = deposits_ = withdrawals_ = frozen_ = 0;
    orders_.clear();
    working_.clear();
    fills_.clear();
    taken_.clear();
    std::vector<Position> held;
    for (Position p : positions_) {
        // What was opened today counts as older from here on, which decides what a close-today
        // order can reach.
        for (Lot& lot : p.lots) lot.today = false;
        // Lots carried at one price are one lot; their open prices keep their mean.
        std::vector<Lot> merged;
        // Neighbouring lots are joined when carry price, open price and open day all agree, so no
        // price is averaged and the oldest-first order holds. Lots of 2 and 3 opened at 3500 on
        // one day become one of 5; a lot at 3501 between them keeps them apart.
        for (const Lot& lot : p.lots) {
            if (!merged.empty() && merged.back().carryPrice == lot.carryPrice &&
                merged.back().openPrice == lot.openPrice && merged.back().openDay == lot.openDay)
                merged.back().volume += lot.volume;
            else
                merged.push_back(lot);
        }
        p.lots = merged;
        Recount(p);
        if (p.Volume() > 0) held.push_back(p);
    }
    positions_ = held;
    RecountMargin();
}

// Fields may hold no tab or line break, since LoadBook goes by position and field count. A new
// field belongs at the end of its line, with the new count accepted in LoadBook beside the old
// one. positionProfit_ is not written.
std::string Exchange::BookText() const {
    std::string t = "funds\t" + Number(funds_) + "\t" + Number(deposits_) + "\t" + Number(withdrawals_) + "\t" +
                    Number(closeProfit_) + "\t" + Number(fees_) + "\n";
    t += "next\t" + std::to_string(nextRef_) + "\t" + std::to_string(nextFill_) + "\n";
    // One flag per order saves searching working_ for each order line.
    std::vector<bool> working(orders_.size());
    for (size_t i : working_) working[i] = true;
    for (size_t i = 0; i < orders_.size(); ++i) {
        const Order& o = orders_[i];
        t += "order\t" + std::to_string(o.ref) + "\t" + o.sysId + "\t" + contracts_[size_t(o.contract)].code + "\t" +
             o.direction + "\t" + o.offset + "\t" + o.hedge + "\t" + o.priceType + "\t" + Number(o.price) + "\t" +
             std::to_string(o.volume) + "\t" + std::to_string(o.traded) + "\t" + o.status + "\t" + o.submit + "\t" +
             o.insertTime + "\t" + o.cancelTime + "\t" + (o.rested ? "1" : "0") + "\t" + Number(o.frozenMargin) + "\t" +
             (working[i] ? "1" : "0") + "\t" + o.note + "\n";
    }
    for (const Fill& f : fills_)
        t += "fill\t" + std::to_string(f.id) + "\t" + std::to_string(f.orderRef) + "\t" + f.sysId + "\t" +
             contracts_[size_t(f.contract)].code + "\t" + f.direction + "\t" + f.offset + "\t" + f.hedge + "\t" +
             Number(f.price) + "\t" + std::to_string(f.volume) + "\t" + f.time + "\t" + Number(f.closeProfit) + "\t" +
             Number(f.fee) + "\t" + std::to_string(f.todayPart) + "\t" + Number(f.openPrice) + "\t" +
             Number(f.carryPrice) + "\t" + std::to_string(f.openDay) + "\n";
    for (const Position& p : positions_) {
        if (p.Volume() == 0) continue;
        // The position line and its lot lines share this key; LoadBook joins them by it.
        const std::string key = contracts_[size_t(p.contract)].code + "\t" + p.direction + "\t" + p.hedge;
        t += "position\t" + key + "\t" + std::to_string(p.today) + "\t" + std::to_string(p.yesterday) + "\t" +
             Number(p.openCost) + "\t" + Number(p.margin) + "\n";
        for (const Lot& lot : p.lots)
            t += "lot\t" + key + "\t" + (lot.today ? "1" : "0") + "\t" + std::to_string(lot.volume) + "\t" +
                 Number(lot.openPrice) + "\t" + Number(lot.carryPrice) + "\t" + std::to_string(lot.openDay) + "\n";
    }
    return t;
}

namespace {

// The slack covers rounding in sums of many fills: half a hundredth plus a share of the amount, so
// about 0.006 at one million.
bool Near(double a, double b) {
    return std::fabs(a - b) < 0.005 + 1e-9 * std::fabs(a);
}

// Whether the book's lines agree: the day's fees and closing profit with its fills, each order's traded volume
// with its fills, and each holding's today's lots with the day's opening and closing fills. The reason when not.
std::string Disagreement(double closeProfit, double fees, const std::vector<Order>& orders,
                         const std::vector<Fill>& fills, const std::vector<Position>& positions) {
    double profit = 0, fee = 0;
    std::map<int, int> traded;
    // Per holding (contract, held direction, hedge): opened today, closed of today's lots, closed of lots unknown.
    std::map<std::tuple<int, char, char>, std::array<int, 3>> today;
    for (const Fill& f : fills) {
        profit += f.closeProfit;
        fee += f.fee;
        traded[f.orderRef] += f.volume;
        const bool open = f.offset == kOffsetOpen;
        // An opening buy and a closing sell both belong to the long side; an opening sell and a
        // closing buy to the short side.
        const char held = (f.direction == kDirectionBuy) == open ? kPositionLong : kPositionShort;
        auto& counts = today[{f.contract, held, f.hedge}];
        if (open)
            counts[0] += f.volume;
        else if (f.todayPart < 0)
            counts[2] += f.volume;
        else
            counts[1] += f.todayPart;
    }
    if (!Near(profit, closeProfit)) return "the closing profit on the funds line is not its fills' sum";
    if (!Near(fee, fees)) return "the fees on the funds line are not its fills' sum";
    for (const Order& o : orders) {
        // An order without fills gets a zero entry here, so it must have traded nothing. Checked
        // orders are erased, which leaves the fills whose order is missing for the next loop.
        if (traded[o.ref] != o.traded) return "order " + std::to_string(o.ref) + " traded other than its fills";
        traded.erase(o.ref);
    }
    for (const auto& [ref, volume] : traded)
        if (volume > 0) return "a fill of order " + std::to_string(ref) + ", which the book does not hold";
    for (const Position& p : positions) {
        auto& counts = today[{p.contract, p.direction, p.hedge}];
        // Closes of unknown lots may or may not have taken today's, so the check is a range. With
        // 5 opened, 2 closed of today's and 1 unknown, today's lots must be 2 or 3.
        const int most = counts[0] - counts[1], least = most - counts[2];
        if (p.today < least || p.today > most) return "a position's today's lots disagree with the day's fills";
        // A checked holding is zeroed, so the last loop sees just the holdings without a position.
        counts = {0, 0, 0};
    }
    for (const auto& [key, counts] : today)
        if (counts[0] - counts[1] - counts[2] > 0) return "the day's fills hold lots the positions do not";
    return {};
}

}  // namespace

// Everything is parsed into locals and the members are assigned after the last check, so on false
// the exchange keeps the state it had and error names the reason. The line types may come in any
// order.
bool Exchange::LoadBook(const std::string& text, std::string& error) {
    double funds = 0, deposits = 0, withdrawals = 0, closeProfit = 0, fees = 0;
    int nextRef = 0, nextFill = 0;
    std::vector<Order> orders;
    std::vector<size_t> working;
    std::vector<Fill> fills;
    std::vector<Position> positions;
    // Lots by the holding they belong to, and whether its position line came before them.
    std::map<std::tuple<int, char, char>, std::vector<Lot>> lots;
    bool sawFunds = false;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = Split(line);
        bool ok = false;
        // A code this market does not list gives -1 and fails the line, so no record carries an
        // invalid contract index.
        auto code = [&](const std::string& c, int& out) { return (out = Find(c)) >= 0; };
        if (f[0] == "funds" && f.size() == 6) {
            ok = ToDouble(f[1], funds) && ToDouble(f[2], deposits) && ToDouble(f[3], withdrawals) &&
                 ToDouble(f[4], closeProfit) && ToDouble(f[5], fees);
            sawFunds = ok;
        } else if (f[0] == "next" && f.size() == 3) {
            ok = ToInt(f[1], nextRef) && ToInt(f[2], nextFill);
        } else if (f[0] == "order" && (f.size() == 18 || f.size() == 19)) {
            // A book written before orders kept the broker's word has no 19th field.
            Order o;
            if (f.size() == 19) o.note = f[18];
            o.sysId = f[2];
            o.insertTime = f[13];
            o.cancelTime = f[14];
            o.rested = f[15] == "1";
            ok = ToInt(f[1], o.ref) && code(f[3], o.contract) && ToChar(f[4], o.direction) && ToChar(f[5], o.offset) &&
                 ToChar(f[6], o.hedge) && ToChar(f[7], o.priceType) && ToDouble(f[8], o.price) &&
                 ToInt(f[9], o.volume) && ToInt(f[10], o.traded) && ToChar(f[11], o.status) &&
                 ToChar(f[12], o.submit) && ToDouble(f[16], o.frozenMargin);
            // The index is taken before the push, when the size is the place the order is about to
            // get.
            if (ok && f[17] == "1") working.push_back(orders.size());
            orders.push_back(o);
        } else if (f[0] == "fill" && (f.size() == 13 || f.size() == 16 || f.size() == 17)) {
            // A fill of an older book does not say which lots it closed.
            Fill x;
            x.sysId = f[3];
            x.time = f[10];
            ok = ToInt(f[1], x.id) && ToInt(f[2], x.orderRef) && code(f[4], x.contract) && ToChar(f[5], x.direction) &&
                 ToChar(f[6], x.offset) && ToChar(f[7], x.hedge) && ToDouble(f[8], x.price) && ToInt(f[9], x.volume) &&
                 ToDouble(f[11], x.closeProfit) && ToDouble(f[12], x.fee) && x.volume > 0;
            if (f.size() >= 16)
                ok = ok && ToInt(f[13], x.todayPart) && ToDouble(f[14], x.openPrice) && ToDouble(f[15], x.carryPrice) &&
                     x.todayPart >= 0 && x.todayPart <= x.volume &&
                     (f.size() == 16 || (ToInt(f[16], x.openDay) && x.openDay >= 0));
            else
                x.todayPart = x.offset == kOffsetOpen ? 0 : -1, x.openPrice = x.carryPrice = x.price;
            fills.push_back(x);
        } else if (f[0] == "position" && f.size() == 8) {
            Position p;
            // The margin must be a valid number but is not kept; Recount derives it again from the
            // lots.
            double margin = 0;
            ok = code(f[1], p.contract) && ToChar(f[2], p.direction) && ToChar(f[3], p.hedge) && ToInt(f[4], p.today) &&
                 ToInt(f[5], p.yesterday) && ToDouble(f[6], p.openCost) && ToDouble(f[7], margin) && p.today >= 0 &&
                 p.yesterday >= 0;
            positions.push_back(p);
        } else if (f[0] == "lot" && (f.size() == 8 || f.size() == 9)) {
            int contract = 0;
            char direction = 0, hedge = 0;
            Lot lot;
            // The flag must be "0" or "1"; other text fails the line instead of passing as an
            // older lot.
            lot.today = f[4] == "1";
            ok = code(f[1], contract) && ToChar(f[2], direction) && ToChar(f[3], hedge) && (f[4] == "0" || lot.today) &&
                 ToInt(f[5], lot.volume) && ToDouble(f[6], lot.openPrice) && ToDouble(f[7], lot.carryPrice) &&
                 lot.volume > 0 && (f.size() == 8 || (ToInt(f[8], lot.openDay) && lot.openDay >= 0));
            lots[{contract, direction, hedge}].push_back(lot);
        }
        if (!ok) {
            error = "line " + std::to_string(number) + " of the book is not one it writes: " + line.substr(0, 60);
            return false;
        }
    }
    if (!sawFunds) {
        error = "the book has no funds line";
        return false;
    }
    for (Position& p : positions) {
        auto it = lots.find({p.contract, p.direction, p.hedge});
        if (it == lots.end()) {
            // A book from before lots: today's and the older volume at the position's mean price.
            const double average = p.Volume() > 0 ? p.openCost / p.Volume() : 0;
            // Older lots go in before today's to keep the oldest first. With 2 older and 1 of
            // today and an open cost of 10500, both lots get 3500 as open and carry price.
            if (p.yesterday > 0) p.lots.push_back({false, p.yesterday, average, average});
            if (p.today > 0) p.lots.push_back({true, p.today, average, average});
        } else {
            p.lots = std::move(it->second);
            lots.erase(it);
        }
        // Recount overwrites both counts with the sums of the lots, so the written ones are saved
        // first for the comparison.
        const int today = p.today, yesterday = p.yesterday;
        Recount(p);
        if (p.today != today || p.yesterday != yesterday) {
            error = "a position's lots do not add up to it: " + contracts_[size_t(p.contract)].code;
            return false;
        }
    }
    // Matched lots were erased above, so what remains has no position line.
    if (!lots.empty()) {
        error =
            "lots of a position the book does not hold: " + contracts_[size_t(std::get<0>(lots.begin()->first))].code;
        return false;
    }
    std::erase_if(positions, [](const Position& p) { return p.Volume() == 0; });
    if (std::string why = Disagreement(closeProfit, fees, orders, fills, positions); !why.empty()) {
        error = why;
        return false;
    }
    funds_ = funds;
    deposits_ = deposits;
    withdrawals_ = withdrawals;
    closeProfit_ = closeProfit;
    positionProfit_ = 0;
    fees_ = fees;
    nextRef_ = nextRef;
    nextFill_ = nextFill;
    orders_ = std::move(orders);
    working_ = std::move(working);
    fills_ = std::move(fills);
    positions_ = std::move(positions);
    // Frozen margin is not a figure of its own in the book; it is summed again from the working
    // orders. Both this and RecountMargin need the new orders and positions in place.
    frozen_ = 0;
    RecountMargin();
    for (size_t i : working_) frozen_ += orders_[i].frozenMargin;
    taken_.clear();
    return true;
}

}  // namespace simtrader
