// Day counts, the coupon schedule, the derived fields of a bond record and the yield, duration and convexity
// computations over it.
#include "marketdata/bond_figures.h"

#include <cmath>
#include <cstring>

#include "marketdata/bond_records.h"
#include "win32/systime.h"

namespace {

// Bisections stop long before this; only a price that no yield reaches would otherwise keep them going.
constexpr int kMaxWidening = 2000;

// Splits the number by division, so 20240315 gives 2024, 3 and 15. A negative number is taken as
// 0, whose month 0 then fails ValidMonth in the day counts.
PackedDateTime FromYmd(int32_t n) {
    if (n < 0) n = 0;
    return PackedDateTime::Make(n / 10000, n % 10000 / 100, n % 100);
}

int32_t ToYmd(PackedDateTime t) {
    return static_cast<int32_t>(t.year * 10000 + t.month * 100 + t.day);
}

// Clears the time of day so that comparing Value() with a date from FromYmd, which has no time,
// treats the same day as equal.
PackedDateTime DateOnly(PackedDateTime t) {
    t.hour = 0;
    t.minute = 0;
    return t;
}

bool ValidMonth(PackedDateTime t) {
    return t.month >= 1 && t.month <= 12;
}

// Day of a 365-day year: February always has 28 days.
int DayOfYear365(PackedDateTime t) {
    // Needs a month of at most 12, which callers check first. March 1 is 31 + 28 + 1 = 60, and
    // February 29 is 31 + 29 = 60 as well.
    int days = static_cast<int>(t.day);
    for (uint32_t m = 1; m < t.month; ++m) days += MonthLengths[m - 1];
    return days;
}

// The schedule steps 12 / f months, so more than 12 coupons a year would not step at all: they count as 12.
int CouponsPerYear(const BondInfoRecord& bond) {
    return bond.couponsPerYear > 12 ? 12 : bond.couponsPerYear;
}

// Steps the date by one coupon period; false when it did not move forward (an invalid date, or past the last
// year the packed date can hold).
bool StepCoupon(PackedDateTime& t, int couponsPerYear) {
    PackedDateTime before = t;
    // Two coupons a year make six single-month steps. The divisor must not be 0, so each caller
    // handles a bond without coupons before it gets here.
    for (int i = 0; i < 12 / couponsPerYear; ++i) NextMonth(t);
    return t.Value() > before.Value();
}

// Gives t the wanted day, or the last day of its month when that is shorter.
void TakeDay(PackedDateTime& t, uint32_t day) {
    // Moves the day up, never down. Wanting the 31st in April sets 31 and then steps back to 30.
    if (!ValidMonth(t) || t.day >= day) return;
    t.day = day;
    while (t.day > 1 && !IsValidDay(t)) t.day = t.day - 1;
}

bool HasCode(const BondInfoRecord& bond) {
    return bond.code[0] != '\0';
}

}  // namespace

// From December 31 to January 1 of the next year is 365 + 1 - 365 = 1 day.
int DaysBetween(PackedDateTime from, PackedDateTime to) {
    if (from.Value() >= to.Value()) return 0;
    if (!ValidMonth(from) || !ValidMonth(to)) return 0;
    return 365 * (static_cast<int>(to.year) - static_cast<int>(from.year)) + DayOfYear365(to) - DayOfYear365(from);
}

int DaysBetweenChecked(PackedDateTime from, PackedDateTime to) {
    if (!ValidMonth(from) || !ValidMonth(to)) return -1;
    if (to.year < from.year) return -1;
    if (to.year == from.year && to.month < from.month) return -1;
    if (to.year == from.year && to.month == from.month && to.day < from.day) return -1;
    for (PackedDateTime* t : {&from, &to}) {
        // Has to come before the length check, which allows February 28 days. It also makes this
        // count differ from DaysBetween: February 29 to March 1 is 60 - 59 = 1 day here and 0
        // there.
        if (t->month == 2 && t->day == 29) t->day = 28;
        if (t->day < 1 || static_cast<int>(t->day) > MonthLengths[t->month - 1]) return -1;
    }
    int days = 365 * (static_cast<int>(to.year) - static_cast<int>(from.year)) + DayOfYear365(to) - DayOfYear365(from);
    return static_cast<uint16_t>(days);
}

int DaysBetweenYmd(int32_t from, int32_t to) {
    PackedDateTime a = FromYmd(from), b = FromYmd(to);
    // Equal or reversed dates leave here with 0, so a -1 from the checked count can then only mean
    // an invalid date.
    if (a.Value() >= b.Value()) return 0;
    return static_cast<int16_t>(DaysBetweenChecked(a, b));
}

// Walks from the value date one coupon period at a time and keeps the last date strictly before
// the given one. With a value date of 20230315 and two coupons a year, 20240315 gives 20230915,
// not itself. On the value date the result is the value date; before it, or for a record without a
// code, it is 0.
int32_t BondLastCoupon(const BondInfoRecord& bond, PackedDateTime date, bool asDate) {
    if (!HasCode(bond)) return 0;
    date = DateOnly(date);
    PackedDateTime valueDate = FromYmd(bond.valueDate);
    int f = CouponsPerYear(bond);
    if (f == 0) return asDate ? bond.valueDate : DaysBetween(valueDate, date);
    if (date.Value() < valueDate.Value()) return 0;
    PackedDateTime last = valueDate, current = valueDate;
    while (current.Value() < date.Value()) {
        last = current;
        // Without this exit a date that no longer moves forward would keep the loop running
        // forever.
        if (!StepCoupon(current, f)) return 0;
    }
    // Days clamped on the way through a short month come back.
    TakeDay(last, valueDate.day);
    return asDate ? ToYmd(last) : DaysBetweenYmd(ToYmd(last), ToYmd(date));
}

// Steps one period on from lastCoupon, which callers take from BondLastCoupon. The given date
// matters only for the day count, not for which coupon is found.
int32_t BondNextCoupon(int32_t lastCoupon, const BondInfoRecord& bond, PackedDateTime date, bool asDate) {
    if (!HasCode(bond)) return 0;
    date = DateOnly(date);
    int f = CouponsPerYear(bond);
    if (f == 0) return asDate ? bond.maturityDate : DaysBetween(date, FromYmd(bond.maturityDate));
    PackedDateTime last = FromYmd(lastCoupon), next = last;
    StepCoupon(next, f);
    // Restores the day lost in short months: January 31 with one coupon a year passes through
    // February and must come out as January 31 again.
    TakeDay(next, last.day);
    return asDate ? ToYmd(next) : DaysBetweenYmd(ToYmd(date), ToYmd(next));
}

int BondCouponCount(const BondInfoRecord& bond, int32_t lastCoupon) {
    int f = CouponsPerYear(bond);
    PackedDateTime current = FromYmd(lastCoupon), maturity = FromYmd(bond.maturityDate);
    if (f == 0 || !IsValidDay(current)) return 0;
    int n = 0;
    while (current.Value() < maturity.Value()) {
        if (!StepCoupon(current, f)) break;
        ++n;
    }
    // The last step may land beyond maturity and is then not counted. From 20230315 with two
    // coupons a year and maturity 20240601, the steps reach 20230915, 20240315 and 20240915, so 3
    // becomes 2. A single step stays 1 even when it overshoots.
    if (n >= 2 && current.Value() > maturity.Value()) --n;
    return n;
}

void ComputeBondDerivedFields(BondInfoRecord& bond, const SYSTEMTIME& day, bool couponFields) {
    int32_t today = day.wYear * 10000 + day.wMonth * 100 + day.wDay;
    PackedDateTime todayPacked = FromYmd(today);
    double face = bond.faceValue, rate = bond.couponRate;
    // Reads accruedDays at the moment of the call, so that field must be set first. A face of 100
    // at 3 percent over 73 days gives 100 * 3 * 0.01 * 73 / 365 = 0.6.
    auto accrued = [&] { return rate == 0 ? 0.0 : face * rate * 0.01 * bond.accruedDays / 365; };

    if (bond.paymentKind == kBondPeriodic && couponFields) {
        // Written into the record before the schedule is computed, so the schedule functions and
        // later yield calls see one coupon a year instead of none.
        if (bond.couponsPerYear == 0) bond.couponsPerYear = 1;
        bond.lastCoupon = BondLastCoupon(bond, todayPacked, true);
        bond.nextCoupon = BondNextCoupon(bond.lastCoupon, bond, todayPacked, true);
        bond.daysToMaturity = DaysBetweenYmd(today, bond.maturityDate);
        // BondLastCoupon answers 0 for a day before the value date, when no interest has started
        // to accrue.
        if (bond.lastCoupon < bond.valueDate) {
            bond.lastCoupon = 0;
            bond.accruedDays = 0;
            bond.accruedInterest = 0;
        } else {
            // Interest stops accruing at maturity, even if the record is computed on a later day.
            bond.accruedDays = DaysBetweenYmd(bond.lastCoupon, today < bond.maturityDate ? today : bond.maturityDate);
            bond.accruedInterest = accrued();
        }
        if (bond.nextCoupon > bond.maturityDate) {
            bond.nextCoupon = 0;
            bond.couponCount = 0;
            bond.daysToNextCoupon = 0;
            bond.parPrice = 0;
        } else {
            bond.daysToNextCoupon = DaysBetweenYmd(today, bond.nextCoupon);
            // The par price discounts every coupon still to come, not only the next one.
            bond.couponCount = BondCouponCount(bond, bond.lastCoupon);
            // The yield passed in is the coupon rate itself as a fraction, 0.03 for 3 percent.
            bond.parPrice =
                CouponBondPrice(face, rate, rate * 0.01, bond.daysToNextCoupon, CouponsPerYear(bond), bond.couponCount);
        }
    } else if (bond.paymentKind == kBondAtMaturity && couponFields) {
        // The whole term counts as one coupon period, from the value date to maturity. A date of 0
        // leaves the fields that depend on it as they were.
        if (bond.valueDate != 0) {
            bond.lastCoupon = bond.valueDate;
            bond.accruedDays = DaysBetweenYmd(bond.valueDate, today);
        }
        if (bond.maturityDate != 0) {
            bond.nextCoupon = bond.maturityDate;
            bond.daysToNextCoupon = bond.daysToMaturity = DaysBetweenYmd(today, bond.maturityDate);
        }
        bond.couponCount = 1;
        bond.accruedInterest = accrued();
        bond.parPrice = 0;
    } else {
        // Taken by discount bonds, and by every kind when couponFields is false. The days to
        // maturity are still computed, because MakeNotionalBond relies on them.
        bond.lastCoupon = bond.nextCoupon = 0;
        bond.accruedDays = bond.daysToNextCoupon = bond.couponCount = 0;
        bond.daysToMaturity = bond.maturityDate != 0 ? DaysBetweenYmd(today, bond.maturityDate) : 0;
        bond.accruedInterest = 0;
        bond.parPrice = 0;
    }
    memset(bond.reserved, 0, sizeof bond.reserved);
}

double CouponBondPrice(double face, double couponRate, double yield, int daysToNextCoupon, int couponsPerYear,
                       int couponCount) {
    if (couponRate < 0.0001 || couponsPerYear <= 0) return 0;
    double f = couponsPerYear, d = daysToNextCoupon, r = couponRate;
    double v = 1 + yield / f;
    // The first coupon counts for the d days still to run, r * d / 365. The exponent f * d / 365
    // is that time in coupon periods, matching the yield per period in v.
    double price = r * d / 365 / pow(v, f * d / 365);
    // Set before the loop because with two coupons the loop does not run, and the final payment
    // must still fall one period after the first. With five yearly coupons and d = 73, t runs 0.2,
    // 1.2, 2.2, 3.2 and the final exponent is 4.2.
    double t = d / 365;
    for (int k = 1; k <= couponCount - 2; ++k) {
        t = (d + k * 365 / f) / 365;
        price += r / f / pow(v, f * t);
    }
    price += (r / f + face) / pow(v, f * t + 1);
    return price;
}

double BondYieldAt(const BondInfoRecord& bond, double price, PackedDateTime date) {
    if (price < 0.00001) return 0;
    date = DateOnly(date);
    double face = bond.faceValue, rate = bond.couponRate;
    // Discount and at-maturity bonds are priced from this stored count, so the date argument does
    // not affect them. The record must have been derived for the day that is wanted.
    int days = bond.daysToMaturity;
    switch (bond.paymentKind) {
        case kBondDiscount:
            // Zero days are treated as one, which avoids dividing by 0. A face of 100 at a price
            // of 98 with 73 days left gives (100 / 98) ^ 5 - 1, about 0.106.
            return pow(face / price, days == 0 ? 365.0 : 365.0 / days) - 1;
        case kBondAtMaturity:
            if (rate == 0) return 0;
            if (days == 0) return pow(face / price, 365.0) - 1;
            return pow((days / 365.0 * rate + face) / price, 365.0 / days) - 1;
        case kBondPeriodic:
            break;
        default:
            return 0;
    }
    // A periodic bond without coupons has no schedule to price along.
    int f = CouponsPerYear(bond);
    if (rate == 0 || f == 0) return 0;
    int32_t last = BondLastCoupon(bond, date, true);
    if (last == 0) return 0;
    int n = BondCouponCount(bond, last);
    int d = BondNextCoupon(last, bond, date, false);
    if (n == 0) return 0;
    // With one payment left the yield has a closed form, so no search is needed.
    if (n == 1) {
        if (d == 0) return pow(face / price, 365.0) - 1;
        return pow((d / 365.0 * rate + face) / price, 365.0 / d) - 1;
    }
    auto priceAt = [&](double y) { return CouponBondPrice(face, rate, y, d, f, n); };
    // The price falls as the yield rises, so both bounds start at the coupon rate and move apart
    // until they enclose the price. For 3 percent the upper bound goes 0.03, 0.06, 0.12 and the
    // lower one 0.03, 0.015 and so on, giving up below 0.000001.
    double upper = rate * 0.01, lower = upper;
    for (int i = 0; i < kMaxWidening && priceAt(upper) > price; ++i) upper *= 2;
    while (priceAt(lower) < price) {
        lower /= 2;
        if (lower < 0.000001) break;
    }
    double mid = (upper + lower) / 2, previous = 0;
    for (int k = 1;; ++k) {
        double p = priceAt(mid);
        // Ends when two successive midpoints differ by less than 0.000001, or after 100 halvings
        // at the latest.
        if (fabs(mid - previous) < 0.000001 || k > 100) return mid;
        previous = mid;
        if (p < price)
            upper = mid;
        else
            lower = mid;
        mid = (upper + lower) / 2;
    }
}

double BondYieldToMaturity(const BondInfoRecord& bond, double price) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return BondYieldAt(bond, price, PackedDateTime::Make(now.wYear, now.wMonth, now.wDay));
}

double NotionalBondPrice(double face, double coupon, double yield) {
    double v = 1 + yield;
    return coupon / v + coupon / pow(v, 2) + coupon / pow(v, 3) + coupon / pow(v, 4) + (coupon + face) / pow(v, 5);
}

double NotionalBondYield(double price) {
    if (price < 0.00001) return 0;
    // At a yield of 0.03 the notional bond is worth exactly its face of 100, so a lower price
    // widens the upper bound and a higher one the lower bound.
    double mid = 0.03, upper = 0.03, lower = 0.03;
    for (int i = 0; i < kMaxWidening && NotionalBondPrice(100, 3, upper) > price; ++i) upper *= 2;
    while (NotionalBondPrice(100, 3, lower) < price) {
        lower /= 2;
        if (lower < 0.0001) break;
    }
    double previous = 0;
    for (int k = 1;; ++k) {
        if (NotionalBondPrice(100, 3, mid) < price)
            upper = mid;
        else
            lower = mid;
        mid = (upper + lower) / 2;
        if (k > 100 || fabs(mid - previous) < 0.000001) return mid;
        previous = mid;
    }
}

double TreasuryFutureYield(const BondInfoRecord&, double price) {
    return NotionalBondYield(price);
}

// Lists the payments as present values pv at times t in years, then takes weighted averages over
// them. Use the two figures only when the result is true, since several false returns leave them
// untouched.
bool BondDurationConvexity(const BondInfoRecord& bond, double price, bool treasuryFuture, double& duration,
                           double& convexity) {
    if (price < 0.00001) return false;
    if (bond.couponRate == 0) {
        duration = convexity = 0;
        return false;
    }
    constexpr int kMaxFlows = 120;
    double pv[kMaxFlows], t[kMaxFlows];
    int flows = 0;
    double y;
    if (treasuryFuture) {
        y = NotionalBondYield(price);
        if (y < 0.00001) return false;
        for (int k = 1; k <= 5; ++k, ++flows) {
            t[flows] = k;
            pv[flows] = (k < 5 ? 3.0 : 103.0) / pow(1 + y, k);
        }
    } else {
        SYSTEMTIME now;
        GetLocalTime(&now);
        PackedDateTime today = PackedDateTime::Make(now.wYear, now.wMonth, now.wDay);
        y = BondYieldAt(bond, price, today);
        if (y < 0.00001) return false;
        int32_t last = BondLastCoupon(bond, today, true);
        if (last == 0) return false;
        int f = CouponsPerYear(bond);
        int n = f > 0 ? BondCouponCount(bond, last) : 1;
        // Keeps the arrays in bounds: the first coupon, n - 2 middle ones and the final payment
        // make n entries, at most 120.
        if (n > kMaxFlows) n = kMaxFlows;
        double d = BondNextCoupon(last, bond, today, false);
        double rate = bond.couponRate, face = bond.faceValue;
        t[0] = d / 365;
        pv[0] = rate * d / 365 / pow(1 + y, t[0]);
        flows = 1;
        double offset = d;
        for (int k = 1; k <= n - 2; ++k, ++flows) {
            offset += 365.0 / f;
            t[flows] = offset / 365;
            pv[flows] = rate / f / pow(1 + y, t[flows]);
        }
        if (f > 0) {
            t[flows] = t[flows - 1] + 1.0 / f;
            pv[flows] = (rate / f + face) / pow(1 + y, t[flows]);
            ++flows;
        }
    }
    double sum = 0, weighted = 0, curved = 0;
    duration = 0;
    for (int i = 0; i < flows; ++i) {
        // Stops at negligible flows, but looks one ahead: on a coupon day d can be 0, which makes
        // the first value 0 while the later ones still count.
        if (!(pv[i] > 0.00001 || (i + 1 < flows && pv[i + 1] > 0.00001))) break;
        sum += pv[i];
        // Dividing by 1 + y makes this the modified duration. A single flow at 5 years and a yield
        // of 0.03 would give 5 / 1.03, about 4.85, and a convexity of 30 / 1.0609, about 28.3.
        weighted += pv[i] * t[i] / (1 + y);
        curved += pv[i] * t[i] * (t[i] + 1) / pow(1 + y, 2);
    }
    if (sum == 0) return false;
    duration = weighted / sum;
    convexity = curved / sum;
    return true;
}
