// The paper exchange's book kept between runs, and its day's end.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/simtrader/sim_exchange.h"

namespace simtrader {

namespace {

std::string Number(double value) {
    char text[40];
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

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

bool ToInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -2147483647L || value > 2147483647L) return false;
    out = int(value);
    return true;
}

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
    d.start = funds_ - deposits_ + withdrawals_;
    d.fees = fees_;
    d.closeProfit = closeProfit_;
    d.end = Balance();
    d.margin = margin_;
    d.available = Available();
    return d;
}

void Exchange::EndDay() {
    funds_ = Balance();
    closeProfit_ = fees_ = deposits_ = withdrawals_ = frozen_ = 0;
    orders_.clear();
    working_.clear();
    fills_.clear();
    taken_.clear();
    std::vector<Position> held;
    for (Position p : positions_) {
        p.yesterday += p.today;
        p.today = 0;
        if (p.Volume() > 0) held.push_back(p);
    }
    positions_ = held;
}

std::string Exchange::BookText() const {
    std::string t = "funds\t" + Number(funds_) + "\t" + Number(deposits_) + "\t" + Number(withdrawals_) + "\t" +
                    Number(closeProfit_) + "\t" + Number(fees_) + "\n";
    t += "next\t" + std::to_string(nextRef_) + "\t" + std::to_string(nextFill_) + "\n";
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
             Number(f.fee) + "\n";
    for (const Position& p : positions_)
        if (p.Volume() > 0)
            t += "position\t" + contracts_[size_t(p.contract)].code + "\t" + p.direction + "\t" + p.hedge + "\t" +
                 std::to_string(p.today) + "\t" + std::to_string(p.yesterday) + "\t" + Number(p.openCost) + "\t" +
                 Number(p.margin) + "\n";
    return t;
}

bool Exchange::LoadBook(const std::string& text, std::string& error) {
    double funds = 0, deposits = 0, withdrawals = 0, closeProfit = 0, fees = 0;
    int nextRef = 0, nextFill = 0;
    std::vector<Order> orders;
    std::vector<size_t> working;
    std::vector<Fill> fills;
    std::vector<Position> positions;
    bool sawFunds = false;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = Split(line);
        bool ok = false;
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
            if (ok && f[17] == "1") working.push_back(orders.size());
            orders.push_back(o);
        } else if (f[0] == "fill" && f.size() == 13) {
            Fill x;
            x.sysId = f[3];
            x.time = f[10];
            ok = ToInt(f[1], x.id) && ToInt(f[2], x.orderRef) && code(f[4], x.contract) && ToChar(f[5], x.direction) &&
                 ToChar(f[6], x.offset) && ToChar(f[7], x.hedge) && ToDouble(f[8], x.price) && ToInt(f[9], x.volume) &&
                 ToDouble(f[11], x.closeProfit) && ToDouble(f[12], x.fee);
            fills.push_back(x);
        } else if (f[0] == "position" && f.size() == 8) {
            Position p;
            ok = code(f[1], p.contract) && ToChar(f[2], p.direction) && ToChar(f[3], p.hedge) && ToInt(f[4], p.today) &&
                 ToInt(f[5], p.yesterday) && ToDouble(f[6], p.openCost) && ToDouble(f[7], p.margin) && p.today >= 0 &&
                 p.yesterday >= 0;
            positions.push_back(p);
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
    funds_ = funds;
    deposits_ = deposits;
    withdrawals_ = withdrawals;
    closeProfit_ = closeProfit;
    fees_ = fees;
    nextRef_ = nextRef;
    nextFill_ = nextFill;
    orders_ = std::move(orders);
    working_ = std::move(working);
    fills_ = std::move(fills);
    positions_ = std::move(positions);
    margin_ = frozen_ = 0;
    for (const Position& p : positions_) margin_ += p.margin;
    for (size_t i : working_) frozen_ += orders_[i].frozenMargin;
    taken_.clear();
    return true;
}

}  // namespace simtrader
