// The paper broker's daily settlement statements: one day of its book printed in one of the four layouts the
// trading systems use (0 bar table, 1 spaced, 2 customer, 3 floating customer).
#pragma once

#include <string>

#include "tools/simtrader/sim_exchange.h"

namespace simtrader {

// The statement of a day: the book's trades, closes and holdings, and the account's funds; the day's equity
// moves with the date so a run of days draws a curve.
std::string DailyStatement(int layout, int date, const Exchange& book, const std::string& account,
                           const std::string& name, double funds);
// The statement of a day the broker settled: the book's trades and holdings at the day's end, and its figures.
std::string DailyStatement(int layout, int date, const Exchange& book, const std::string& account,
                           const std::string& name, const DayFigures& figures);

}  // namespace simtrader
