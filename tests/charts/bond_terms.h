// The terms of the ten-year bond 019547 the facts-box tests show, paid twice a year at 3.5 %.
#pragma once

#include <cstring>

#include "marketdata/bond_records.h"

inline BondInfoRecord& SetTenYearBondTerms(BondInfoRecord& b) {
    strcpy(b.code, "019547");
    b.issueDate = 20150601;
    b.valueDate = 0;
    b.maturityDate = 20251231;
    b.term = 10;
    b.issuePrice = 100;
    b.faceValue = 100;
    b.couponRate = 3.5f;
    b.paymentKind = 2;
    b.couponsPerYear = 2;
    b.daysToMaturity = -1;
    b.accruedInterest = 1.25;
    return b;
}
