// The facts box of a chart's side panel (the "资" page): the terms of a bond or treasury future, or the terms and
// figures of an option, one labelled row each.
#pragma once

#include <string>
#include <vector>

#include "marketdata/stkptr.h"

struct FactRow {
    std::string label, value;
    // The value's font: true the panel's value font (figures), false its label font (words).
    bool figureFont = true;
};

// The rows of a bond or treasury future; none without a bond record. factor multiplies the money amounts.
std::vector<FactRow> BondFactRows(const STKPTR& contract, double factor);
// The rows of an option; none without its option record. today is the local date the days left count from.
std::vector<FactRow> OptionFactRows(const STKPTR& contract, double factor, int year, int month, int day);
