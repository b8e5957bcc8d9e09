// The paper broker's statements.
#include "tools/simtrader/sim_statements.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "core/order_codes.h"
#include "tools/simtrader/sim_exchange.h"

namespace simtrader {

namespace {

// Turns one day of the paper account into a Chinese text statement in one of four layouts. The
// DailyStatement that takes funds works out the day's figures from the book and hands them to the
// one that takes DayFigures, which does all the printing. There the totals come from the figures,
// while the rows of trades, closes and holdings come from the book's fills and positions, each
// looking up its contract by index. The book is only read.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 511 bytes is cut, so the account and the name, whose length has no bound here, are
// joined with + outside it. A std::string argument must go in as c_str(), since the arguments are
// variadic.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Takes what stands before the first digit: "rb2410" gives "rb", and a code without digits comes
// back whole, which leaves Month empty. The cast is needed because isdigit is undefined for
// negative char values.
std::string Product(const std::string& code) {
    size_t i = 0;
    while (i < code.size() && !isdigit(static_cast<unsigned char>(code[i]))) ++i;
    return code.substr(0, i);
}

// Cuts by the length of Product, so the two parts always join back to the full code.
std::string Month(const std::string& code) {
    return code.substr(Product(code).size());
}

const char* Side(char direction) {
    return direction == kDirectionBuy ? "买" : "卖";
}

// Every offset other than opening prints as a close, so closing today's lots is not told apart.
const char* OpenClose(char offset) {
    return offset == kOffsetOpen ? "开" : "平";
}

// The day a close's lots were opened; a fill of an older book that did not keep it shows the statement's day.
std::string OpenDay(const Fill& f, const std::string& date) {
    return f.openDay > 0 ? std::to_string(f.openDay) : date;
}

}  // namespace

// Makes up the opening balance from funds and the date, for a caller without settled figures.
// Deposits, withdrawals and position profit keep their zeros.
std::string DailyStatement(int layout, int date, const Exchange& book, const std::string& account,
                           const std::string& name, double funds) {
    DayFigures d;
    // A step per day of the month keeps the curve moving across a range.
    const double drift = (date % 100) * 250.0;
    // For 20240315 the drift is 15 × 250 = 3750, so funds of 1000000 start the day at 1003750.
    d.start = funds + drift;
    d.fees = book.Fees();
    for (const Fill& f : book.Fills()) d.closeProfit += f.closeProfit;
    // The last 250 is one day's step of the drift: without trades the 15th ends at 1004000, which
    // is where the 16th starts.
    d.end = d.start + d.closeProfit - d.fees + 250;
    d.margin = book.Margin();
    d.available = d.end - d.margin;
    return DailyStatement(layout, date, book, account, name, d);
}

// The date is only printed and selects nothing: fills and positions are listed as the book holds
// them now, so the figures passed in must belong to that same day.
std::string DailyStatement(int layout, int date, const Exchange& book, const std::string& account,
                           const std::string& name, const DayFigures& figures) {
    // Filled by position, in an order that differs from DayFigures; members and initialisers have
    // to be moved together.
    struct {
        std::string date;
        double start, end, fees, closeProfit, margin, available, deposit, withdrawal, positionProfit;
    } d{std::to_string(date), figures.start,     figures.end,     figures.fees,       figures.closeProfit,
        figures.margin,       figures.available, figures.deposit, figures.withdrawal, figures.positionProfit};
    // Layout 1 and the last one print a single net movement: 50000 in and 20000 out show as 30000.
    // Layouts 2 and 3 print both amounts.
    const double net = d.deposit - d.withdrawal;
    const auto& contracts = book.Contracts();
    std::string s;
    // Both layouts run through the same sections; floating switches titles, columns and the lines
    // that end a section, so a change to a row must be matched in its heading for each.
    if (layout == 2 || layout == 3) {
        const bool floating = layout == 3;
        const std::string title = floating ? "期货客户帐单_" : "客户帐单_";
        if (floating) s += "交易结算单（浮动）\n";
        s += title + "交易编码  " + account + "\n资产帐号  " + account + "\n资产帐号  客户名称  日期\n";
        s += account + "  " + name + "  " + d.date + "\n";
        s += title + "资金清单\n";
        if (floating) {
            s += Format("上日帐面资金: %.2f  期末权益: %.2f\n期间入金: %.2f  期间出金: %.2f  期间手续费: %.2f\n",
                        d.start, d.end, d.deposit, d.withdrawal, d.fees);
            s += Format("持仓保证金: %.2f  浮动转让盈亏: %.2f  可用资金: %.2f\n----\n", d.margin, d.closeProfit,
                        d.available);
        } else {
            s += "期初结存  入金  出金  手续费  平仓盈亏  期末结存  可用资金  浮动盈亏  保证金\n";
            s += Format("%.2f  %.2f  %.2f  %.2f  %.2f  %.2f  %.2f  %.2f  %.2f\n", d.start, d.deposit, d.withdrawal,
                        d.fees, d.closeProfit, d.end, d.available, d.positionProfit, d.margin);
        }
        s += floating ? "成交记录单\n" : "成交记录\n";
        s += floating ? "成交日期  交易所  品种  成交编号  买卖  投保  成交价  手数  成交金额  开平  手续费\n"
                      : "成交日期  交易所  品种  成交编号  买卖  成交价  手数  成交金额  开平  手续费\n";
        for (const Fill& f : book.Fills()) {
            const Contract& c = contracts[size_t(f.contract)];
            // The turnover is price × lots × contract multiple: 2 lots at 3500 with a multiple of
            // 10 give 70000.
            s += d.date + "  " + c.exchange + "  " + c.code + "  " + f.sysId + "  " + Side(f.direction) +
                 (floating ? "  投" : "") +
                 Format("  %g  %d  %g  %s  %.2f\n", f.price, f.volume, f.price * f.volume * c.multiple,
                        OpenClose(f.offset), f.fee);
        }
        s += floating ? "0\n" : "合计\n";
        s += "转让盈亏单\n";
        s += floating
                 ? "转让日期  交易所  品种  转让编号  买卖  成交价  开仓价  手数  昨结算  转让盈亏\n"
                 : "转让日期  交易所  品种  转让编号  买卖  成交价  开仓价  手数  昨结算  转让盈亏  权利金  开仓日期\n";
        for (const Fill& f : book.Fills()) {
            // Openings have no profit to realise, so this table lists closes alone.
            if (f.offset == kOffsetOpen) continue;
            const Contract& c = contracts[size_t(f.contract)];
            // Layout 2 has two more columns than layout 3: a fixed 0 and the day the lots were
            // opened.
            s += d.date + "  " + c.exchange + "  " + c.code + "  " + f.sysId + "  " + Side(f.direction) +
                 Format("  %g  %g  %d  %g  %.2f", f.price, f.openPrice, f.volume, f.carryPrice, f.closeProfit) +
                 (floating ? "\n" : "  0  " + OpenDay(f, d.date) + "\n");
        }
        s += floating ? "0\n" : "合计\n";
        s += "持仓盈亏单\n";
        s += floating ? "成交编号  品种  买持  买均价  卖持  卖均价  结算价  昨结  持仓盈亏  保证金\n"
                      : "商品  买持  买均价  卖持  卖均价  结算价  昨结算  持仓盈亏  保证金\n";
        for (const Position& p : book.Positions()) {
            // Positions without lots are left out, which also keeps the average below from
            // dividing by zero.
            if (p.Volume() <= 0) continue;
            const Contract& c = contracts[size_t(p.contract)];
            // openCost is price × lots without the multiple, so 2 lots at 3500 and 1 at 3530
            // average 10530 / 3 = 3510.
            const double average = p.openCost / p.Volume();
            const bool buy = p.direction == kPositionLong;
            // Each position fills one side and prints zeros on the other. The settlement price
            // comes before the prior one here, the reverse of the other layouts.
            s += (floating ? "P  " : "") + c.code +
                 Format("  %d  %g  %d  %g  %g  %g  %.2f  %.2f\n", buy ? p.Volume() : 0, buy ? average : 0,
                        buy ? 0 : p.Volume(), buy ? 0 : average, p.settlementPrice, p.priorCarry, p.settledProfit,
                        p.margin);
        }
        s += "合计\n";
        return s;
    }
    // Fields are parted by single spaces, and the code is split into product and month columns.
    if (layout == 1) {
        s += "客户号:" + account + " 客户名称:" + name + "\n";
        s += "日  期:" + d.date + "\n";
        s += Format("上日结存: %.2f 当日结存: %.2f 可用资金: %.2f\n", d.start, d.end, d.available);
        // The equity repeats the closing balance printed above.
        s += Format("出入金: %.2f 客户权益: %.2f 风险度: 0\n", net, d.end);
        s += Format("手续费: %.2f 保证金占用: %.2f 追加保证金: 0.00\n", d.fees, d.margin);
        s += Format("转让盈亏: %.2f 交割保证金: 0.00 追加保证金: 0.00\n", d.closeProfit);
        s += Format("持仓盯市盈亏: %.2f\n", d.positionProfit);
        s += "成交记录\n";
        for (const Fill& f : book.Fills()) {
            const Contract& c = contracts[size_t(f.contract)];
            s += d.date + " " + c.exchange + " " + Product(c.code) + " " + Month(c.code) + " " + Side(f.direction) +
                 Format(" %g %d %s %g %.2f 投 %.2f\n", f.price, f.volume, OpenClose(f.offset),
                        f.price * f.volume * c.multiple, f.fee, f.closeProfit);
        }
        // The count covers openings too: two openings and one close give 3, though the next table
        // has one row.
        s += "共 " + std::to_string(book.Fills().size()) + " 条\n转让明细\n";
        for (const Fill& f : book.Fills()) {
            if (f.offset == kOffsetOpen) continue;
            const Contract& c = contracts[size_t(f.contract)];
            // The string from OpenDay is a temporary that lives until the end of this whole
            // statement, so its c_str() is still valid inside Format.
            s += d.date + " " + c.exchange + " " + Product(c.code) + " " + Month(c.code) + " " + f.sysId + " " +
                 Side(f.direction) +
                 Format(" %g %s %g %d %g %.2f\n", f.price, OpenDay(f, d.date).c_str(), f.openPrice, f.volume,
                        f.carryPrice, f.closeProfit);
        }
        s += "共\n持仓汇总\n交易所 品种 交割期 买持 买均价 卖持 卖均价 昨结 结算价 盈亏 其它 保证金 投保\n";
        for (const Position& p : book.Positions()) {
            if (p.Volume() <= 0) continue;
            const Contract& c = contracts[size_t(p.contract)];
            const double average = p.openCost / p.Volume();
            const bool buy = p.direction == kPositionLong;
            s += c.exchange + " " + Product(c.code) + " " + Month(c.code) +
                 Format(" %d %g %d %g %g %g %.2f 0 %.2f 投\n", buy ? p.Volume() : 0, buy ? average : 0,
                        buy ? 0 : p.Volume(), buy ? 0 : average, p.priorCarry, p.settlementPrice, p.settledProfit,
                        p.margin);
        }
        return s + "共\n";
    }
    // Any layout value other than 1, 2 or 3 ends up here. Table rows start and end with a bar.
    s += "客户号：" + account + "  客户名称：" + name + "\n日期：" + d.date + "\n";
    s += Format("期初结存：  %.2f\n", d.start);
    s += Format("出 入 金：  %.2f  期末结存：  %.2f  可用资金：  %.2f\n", net, d.end, d.available);
    s += Format("手 续 费：  %.2f  保证金占用：  %.2f  基础保证金：  0\n", d.fees, d.margin);
    s += Format("转让盈亏：  %.2f  质押金：  0\n", d.closeProfit);
    s += Format("持仓盯市盈亏：  %.2f\n", d.positionProfit);
    s += "成交记录\n|成交日期|交易所|品种|交割期|买卖|投保|成交价|手数|成交额|开平|手续费|平仓盈亏|成交序号|\n";
    for (const Fill& f : book.Fills()) {
        const Contract& c = contracts[size_t(f.contract)];
        s += "|" + d.date + "|" + c.exchange + "|" + Product(c.code) + "|" + Month(c.code) + "|" + Side(f.direction) +
             Format("|投|%g|%d|%g|%s|%.2f|%.2f|%s|\n", f.price, f.volume, f.price * f.volume * c.multiple,
                    OpenClose(f.offset), f.fee, f.closeProfit, f.sysId.c_str());
    }
    s += "|共|\n转让明细\n|转让日期|交易所|品种|交割期|开仓日期|买卖|手数|开仓价|昨结算|成交价|转让盈亏|\n";
    for (const Fill& f : book.Fills()) {
        if (f.offset == kOffsetOpen) continue;
        const Contract& c = contracts[size_t(f.contract)];
        // Both prices are shown because profit counts from the carry price: lots opened at 3500
        // and last settled at 3520 print 3500, then 3520.
        s += "|" + d.date + "|" + c.exchange + "|" + Product(c.code) + "|" + Month(c.code) + "|" + OpenDay(f, d.date) +
             "|" + Side(f.direction) +
             Format("|%d|%g|%g|%g|%.2f|\n", f.volume, f.openPrice, f.carryPrice, f.price, f.closeProfit);
    }
    s += "|共|\n持仓汇总\n|品种|交割期|买持|买均价|卖持|卖均价|昨结|结算价|持仓盈亏|保证金|投保|\n";
    for (const Position& p : book.Positions()) {
        if (p.Volume() <= 0) continue;
        const Contract& c = contracts[size_t(p.contract)];
        const double average = p.openCost / p.Volume();
        const bool buy = p.direction == kPositionLong;
        // A long of 3 lots averaging 3510 prints |3|3510|0|0|, a short the mirror of it.
        s += "|" + Product(c.code) + "|" + Month(c.code) +
             Format("|%d|%g|%d|%g|%g|%g|%.2f|%.2f|投|\n", buy ? p.Volume() : 0, buy ? average : 0, buy ? 0 : p.Volume(),
                    buy ? 0 : average, p.priorCarry, p.settlementPrice, p.settledProfit, p.margin);
    }
    return s + "|共|\n";
}

}  // namespace simtrader
