// Day counts, the coupon schedule, derived fields, yields, duration and convexity of bond records.
#include "marketdata/bond_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "marketdata/bond_records.h"
#include "testing/harness.h"

namespace {

// D and Day give a calendar date in the two forms the tested functions take: yields and schedules
// read a PackedDateTime, ComputeBondDerivedFields a SYSTEMTIME. Both leave the time of day at
// zero.
PackedDateTime D(int y, int m, int d) {
    return PackedDateTime::Make(y, m, d);
}

// Zeroing the whole record first leaves the derived fields at 0, so a test that needs
// daysToMaturity sets it itself. The code must be filled in, since the schedule functions answer 0
// for a record with an empty one. The rate is in percent: 3 means 3 a year on the face value of
// 100.
BondInfoRecord Bond(uint8_t kind, int32_t valueDate, int32_t maturity, float rate, uint8_t perYear) {
    BondInfoRecord b;
    memset(&b, 0, sizeof b);
    b.marketId = 1001;
    strcpy(b.code, "101901");
    b.valueDate = valueDate;
    b.maturityDate = maturity;
    b.faceValue = 100;
    b.couponRate = rate;
    b.paymentKind = kind;
    b.couponsPerYear = perYear;
    return b;
}

SYSTEMTIME Day(int y, int m, int d) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    return t;
}

// The two functions differ on bad input: for a reversed or impossible pair of dates DaysBetween
// gives 0 and DaysBetweenChecked gives -1, so only the checked form tells an error from an equal
// date. With 365-day years, 2020-01-01 to 2024-01-01 is 4 * 365 = 1460, although two leap days lie
// between.
TEST(BondDays, CountedInYearsOf365Days) {
    struct Case {
        PackedDateTime from, to;
        int days, checked;
    };
    for (auto c : std::vector<Case>{{D(2023, 1, 31), D(2023, 3, 1), 29, 29},
                                    {D(2023, 12, 31), D(2024, 1, 1), 1, 1},
                                    {D(2024, 2, 28), D(2024, 3, 1), 1, 1},  // no leap day
                                    {D(2024, 2, 29), D(2024, 3, 1), 0, 1},  // checked: the 29th is the 28th
                                    {D(2024, 3, 1), D(2024, 2, 29), 0, -1},
                                    {D(2024, 3, 1), D(2024, 3, 1), 0, 0},
                                    {D(2024, 4, 30), D(2024, 5, 1), 1, 1},
                                    {D(2024, 4, 31), D(2024, 5, 1), 0, -1},
                                    {D(2020, 1, 1), D(2024, 1, 1), 1460, 1460},
                                    {D(2024, 0, 1), D(2024, 5, 1), 0, -1},
                                    {D(2024, 1, 1), D(2024, 14, 1), 0, -1}}) {
        EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << c.from.Value() << "-" << c.to.Value();
        EXPECT_EQ(DaysBetweenChecked(c.from, c.to), c.checked) << c.from.Value() << "-" << c.to.Value();
    }
    // Only the ordering looks at the time.
    EXPECT_EQ(DaysBetween(PackedDateTime::Make(2024, 3, 1, 10), PackedDateTime::Make(2024, 3, 1, 9)), 0);
    // 2024 has 366 calendar days, yet the result is 365. This form has a third convention:
    // reversed dates give 0, while an impossible date such as 04-31, or a zero date, gives -1.
    EXPECT_EQ(DaysBetweenYmd(20240101, 20250101), 365);
    EXPECT_EQ(DaysBetweenYmd(20250101, 20240101), 0);
    EXPECT_EQ(DaysBetweenYmd(20240101, 20240431), -1);
    EXPECT_EQ(DaysBetweenYmd(0, 20240101), -1);
}

// Two coupons a year from 2020-03-15 fall on 03-15 and 09-15. The last argument selects the
// result: true returns the coupon date, false the days between it and the given day. From
// 2024-03-15 to 05-10 is 16 + 30 + 10 = 56 days, and on to 09-15 is 21 + 30 + 31 + 31 + 15 = 128.
TEST(BondSchedule, CouponDatesBeforeAndOnACouponDay) {
    BondInfoRecord b = Bond(kBondPeriodic, 20200315, 20300315, 3, 2);
    EXPECT_EQ(BondLastCoupon(b, D(2024, 5, 10), true), 20240315);
    EXPECT_EQ(BondLastCoupon(b, D(2024, 5, 10), false), 56);
    EXPECT_EQ(BondNextCoupon(20240315, b, D(2024, 5, 10), true), 20240915);
    EXPECT_EQ(BondNextCoupon(20240315, b, D(2024, 5, 10), false), 128);
    EXPECT_EQ(BondLastCoupon(b, D(2024, 3, 15), true), 20230915);  // on the coupon day, the one before
    EXPECT_EQ(BondLastCoupon(b, PackedDateTime::Make(2024, 3, 15, 14, 30), true), 20230915);
    // The value date is the floor of the schedule: on that day there is no earlier coupon, so it
    // is returned itself, and one day before it the answer is 0.
    EXPECT_EQ(BondLastCoupon(b, D(2020, 3, 15), true), 20200315);
    EXPECT_EQ(BondLastCoupon(b, D(2020, 3, 14), true), 0);

    // Days clamped in short months stay clamped along the schedule; the last coupon date gets its day back.
    BondInfoRecord endOfMonth = Bond(kBondPeriodic, 20200131, 20300131, 3, 2);
    EXPECT_EQ(BondLastCoupon(endOfMonth, D(2020, 7, 29), true), 20200131);  // 07-29 is a coupon day
    EXPECT_EQ(BondLastCoupon(endOfMonth, D(2024, 3, 15), true), 20240131);
    EXPECT_EQ(BondNextCoupon(20240131, endOfMonth, D(2024, 3, 15), true), 20240731);

    BondInfoRecord none = b;
    none.code[0] = '\0';
    EXPECT_EQ(BondLastCoupon(none, D(2024, 5, 10), true), 0);
    EXPECT_EQ(BondNextCoupon(20240315, none, D(2024, 5, 10), true), 0);
}

TEST(BondSchedule, CouponsPerYearOutsideOneToTwelve) {
    // Starting after 2024-03-15, monthly coupons run from 2024-04-15 to 2025-01-15, the maturity
    // included, which makes 10.
    BondInfoRecord monthly = Bond(kBondPeriodic, 20240115, 20250115, 3, 12);
    BondInfoRecord tooMany = Bond(kBondPeriodic, 20240115, 20250115, 3, 24);  // counts as 12
    for (const BondInfoRecord& b : {monthly, tooMany}) {
        EXPECT_EQ(BondLastCoupon(b, D(2024, 3, 20), true), 20240315);
        EXPECT_EQ(BondNextCoupon(20240315, b, D(2024, 3, 20), true), 20240415);
        EXPECT_EQ(BondCouponCount(b, 20240315), 10);
    }
    EXPECT_GT(BondYieldAt(tooMany, 99, D(2024, 3, 20)), 0);

    // With no coupons per year the bare schedule functions treat the bond's whole life as one
    // period, from value date to maturity, and the yield is 0. ComputeBondDerivedFields differs:
    // it turns the 0 into 1 before it uses the schedule.
    BondInfoRecord none = Bond(kBondPeriodic, 20240115, 20250115, 3, 0);
    EXPECT_EQ(BondLastCoupon(none, D(2024, 3, 20), true), 20240115);
    EXPECT_EQ(BondNextCoupon(20240115, none, D(2024, 3, 20), true), 20250115);
    EXPECT_EQ(BondYieldAt(none, 99, D(2024, 3, 20)), 0);
}

TEST(BondSchedule, DerivedFieldsByPaymentKind) {
    BondInfoRecord periodic = Bond(kBondPeriodic, 20200315, 20250315, 3.5f, 2);
    // Filled with a non-zero pattern so that the check on its first and last byte proves the
    // function clears it.
    memset(periodic.reserved, 0xAB, sizeof periodic.reserved);
    ComputeBondDerivedFields(periodic, Day(2024, 5, 10), true);
    // The unary plus hands gtest a temporary instead of a reference to the record's field, which
    // matters for packed fields, and it widens uint8_t to int so that a failure prints a number.
    EXPECT_EQ(+periodic.lastCoupon, 20240315);
    EXPECT_EQ(+periodic.nextCoupon, 20240915);
    EXPECT_EQ(+periodic.daysToMaturity, 309);
    EXPECT_EQ(+periodic.accruedDays, 56);
    EXPECT_DOUBLE_EQ(+periodic.accruedInterest, 100 * 3.5 * 0.01 * 56 / 365);
    EXPECT_EQ(+periodic.daysToNextCoupon, 128);
    EXPECT_EQ(+periodic.couponCount, 2);  // 2024-09-15 and 2025-03-15 to come
    // The coupon rate goes in as percent (3.5) but the yield as a fraction (0.035). The other
    // arguments are the face value, the days to the next coupon, the coupons per year and the
    // coupons to come.
    EXPECT_DOUBLE_EQ(+periodic.parPrice, CouponBondPrice(100, 3.5, 0.035, 128, 2, 2));
    EXPECT_EQ(periodic.reserved[0] | periodic.reserved[15], 0);

    // The next coupon would fall after maturity.
    BondInfoRecord ending = Bond(kBondPeriodic, 20200315, 20240801, 3.5f, 2);
    // Coupon dates step from the value date, so 2024-09-15 follows 2024-03-15 and lies past the
    // maturity of 2024-08-01. Everything that depends on a next coupon becomes 0, while the last
    // coupon stays.
    ComputeBondDerivedFields(ending, Day(2024, 5, 10), true);
    EXPECT_EQ(+ending.lastCoupon, 20240315);
    EXPECT_EQ(+ending.nextCoupon, 0);
    EXPECT_EQ(+ending.daysToNextCoupon, 0);
    EXPECT_EQ(+ending.couponCount, 0);
    EXPECT_EQ(+ending.parPrice, 0);

    BondInfoRecord noCoupons = Bond(kBondPeriodic, 20200315, 20250315, 3.5f, 0);
    ComputeBondDerivedFields(noCoupons, Day(2024, 5, 10), true);
    EXPECT_EQ(+noCoupons.couponsPerYear, 1);
    EXPECT_EQ(+noCoupons.lastCoupon, 20240315);  // yearly

    // Interest runs from the value date: 2023-05-10 to 2024-05-10 counts as 365 days despite the
    // leap day, so 100 * 2% * 365 / 365 = 2.0. Maturity serves as the single next coupon.
    BondInfoRecord atMaturity = Bond(kBondAtMaturity, 20230510, 20250510, 2, 0);
    ComputeBondDerivedFields(atMaturity, Day(2024, 5, 10), true);
    EXPECT_EQ(+atMaturity.lastCoupon, 20230510);
    EXPECT_EQ(+atMaturity.accruedDays, 365);
    EXPECT_EQ(+atMaturity.nextCoupon, 20250510);
    EXPECT_EQ(+atMaturity.daysToNextCoupon, 365);
    EXPECT_EQ(+atMaturity.daysToMaturity, 365);
    EXPECT_EQ(+atMaturity.couponCount, 1);
    EXPECT_DOUBLE_EQ(+atMaturity.accruedInterest, 2.0);

    // A discount bond, or coupon fields not asked for: the day count alone.
    for (BondInfoRecord b : {Bond(kBondDiscount, 20230510, 20250510, 0, 0), periodic}) {
        // The copy of periodic still carries the results computed above, so the zeros show that
        // the call clears old coupon fields and does not merely skip them.
        ComputeBondDerivedFields(b, Day(2024, 5, 10), false);
        EXPECT_EQ(b.lastCoupon | b.nextCoupon | b.accruedDays | b.daysToNextCoupon | b.couponCount, 0);
        EXPECT_EQ(+b.accruedInterest, 0);
        EXPECT_EQ(+b.parPrice, 0);
    }
    BondInfoRecord discount = Bond(kBondDiscount, 20230510, 20250510, 0, 0);
    ComputeBondDerivedFields(discount, Day(2024, 5, 10), true);
    EXPECT_EQ(+discount.daysToMaturity, 365);
}

TEST(BondYield, ByPaymentKind) {
    BondInfoRecord discount = Bond(kBondDiscount, 20230510, 20250510, 0, 0);
    // For this kind the yield takes its days from the record, not from the date passed in: the
    // dates are 365 days apart, but the expected exponent is 365 / 180. A caller has to fill
    // daysToMaturity first.
    discount.daysToMaturity = 180;
    EXPECT_DOUBLE_EQ(BondYieldAt(discount, 98, D(2024, 5, 10)), pow(100.0 / 98, 365.0 / 180) - 1);
    // Zero days count as one, which keeps the exponent at 365 instead of dividing by zero.
    discount.daysToMaturity = 0;
    EXPECT_DOUBLE_EQ(BondYieldAt(discount, 99.99, D(2024, 5, 10)), pow(100 / 99.99, 365.0) - 1);

    BondInfoRecord atMaturity = Bond(kBondAtMaturity, 20230510, 20250510, 2, 0);
    atMaturity.daysToMaturity = 365;
    EXPECT_NEAR(BondYieldAt(atMaturity, 100, D(2024, 5, 10)), 0.02, 1e-12);

    // One coupon to come: simple compounding to it.
    BondInfoRecord last = Bond(kBondPeriodic, 20200315, 20250315, 3, 1);
    // From 2024-09-15 to 2025-03-15 is 181 days, and just that share of the coupon is counted: 181
    // / 365 * 3 = 1.488, not the full 3.
    EXPECT_DOUBLE_EQ(BondYieldAt(last, 100, D(2024, 9, 15)), pow((181 / 365.0 * 3 + 100) / 100, 365.0 / 181) - 1);

    // Several coupons: the yield at which the coupon bond's price is the price.
    BondInfoRecord periodic = Bond(kBondPeriodic, 20200315, 20300315, 3.5f, 2);
    double y = BondYieldAt(periodic, 97, D(2024, 5, 10));
    int n = BondCouponCount(periodic, 20240315);
    // Feeding the yield back into the price checks the search without a fixed yield to compare
    // with. A price of 97, under the face value, must give more than the 3.5 percent coupon.
    EXPECT_NEAR(CouponBondPrice(100, 3.5, y, 128, 2, n), 97, 0.001);
    EXPECT_GT(y, 0.035);

    BondInfoRecord zeroRate = Bond(kBondPeriodic, 20200315, 20300315, 0, 2);
    // A yield of 0 doubles as "no result": for a zero rate, a price close to zero, a date before
    // the value date and an unknown payment kind.
    EXPECT_EQ(BondYieldAt(zeroRate, 97, D(2024, 5, 10)), 0);
    EXPECT_EQ(BondYieldAt(periodic, 0.000009, D(2024, 5, 10)), 0);
    EXPECT_EQ(BondYieldAt(periodic, 97, D(2020, 3, 1)), 0);  // before the value date: no last coupon
    BondInfoRecord other = periodic;
    other.paymentKind = 7;
    EXPECT_EQ(BondYieldAt(other, 97, D(2024, 5, 10)), 0);
}

TEST(BondYield, NotionalBondOfTheTreasuryFuture) {
    EXPECT_NEAR(NotionalBondPrice(100, 3, 0.025), 102.3229, 0.0001);
    EXPECT_NEAR(NotionalBondYield(NotionalBondPrice(100, 3, 0.025)), 0.025, 0.000001);
    EXPECT_NEAR(NotionalBondYield(NotionalBondPrice(100, 3, 0.05)), 0.05, 0.000001);
    // At par the yield equals the coupon, and the comparison is exact, unlike the round trips
    // above.
    EXPECT_EQ(NotionalBondYield(100), 0.03);
    EXPECT_EQ(NotionalBondYield(0.000009), 0);
    // A record without dates or rate is enough, because the result is that of the 3 percent
    // notional bond.
    BondInfoRecord any = Bond(kBondPeriodic, 0, 0, 0, 0);
    EXPECT_EQ(TreasuryFutureYield(any, 100), 0.03);
}

TEST(BondDuration, NotionalBondAtPar) {
    BondInfoRecord future = Bond(kBondPeriodic, 0, 0, 3, 1);
    double duration = -1, convexity = -1;
    ASSERT_TRUE(BondDurationConvexity(future, 100, true, duration, convexity));
    EXPECT_NEAR(duration, 4.5797, 0.0001);
    EXPECT_NEAR(convexity, 26.152, 0.001);

    // Starting from -1 separates the two failures: a price near zero leaves the outputs alone, a
    // zero rate sets both to 0. The return value has to be checked before either is used.
    duration = convexity = -1;
    EXPECT_FALSE(BondDurationConvexity(future, 0.000001, true, duration, convexity));
    EXPECT_EQ(duration, -1);  // left as it was
    BondInfoRecord zeroRate = Bond(kBondPeriodic, 0, 0, 0, 1);
    EXPECT_FALSE(BondDurationConvexity(zeroRate, 100, true, duration, convexity));
    EXPECT_EQ(duration, 0);
    EXPECT_EQ(convexity, 0);
}

TEST(BondDuration, CouponBondOnTodaysDate) {
    // The day after a coupon of a yearly 3 percent bond with five coupons to come: nearly the notional bond.
    vxtest::TestClock clock(2024, 6, 2, 10);
    BondInfoRecord bond = Bond(kBondPeriodic, 20200601, 20290601, 3, 1);
    EXPECT_NEAR(BondYieldToMaturity(bond, 100), 0.03, 0.0001);
    double duration = 0, convexity = 0;
    ASSERT_TRUE(BondDurationConvexity(bond, 100, false, duration, convexity));
    // Looser than for the notional bond, since one day of the first coupon period has already
    // passed.
    EXPECT_NEAR(duration, 4.5797, 0.01);
    EXPECT_NEAR(convexity, 26.152, 0.1);
    // A bond not yet started has no last coupon to count from.
    BondInfoRecord fresh = Bond(kBondPeriodic, 20240701, 20290701, 3, 1);
    EXPECT_FALSE(BondDurationConvexity(fresh, 100, false, duration, convexity));
}

}  // namespace
