// Bond figures from a bond record and a price: day counts of 365-day years, the coupon schedule, the derived
// fields of the record, yield to maturity, the treasury future's yield through its notional bond, and modified
// duration and convexity. Yields are annual fractions; prices are decimal numbers.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"
#include "win32/wintypes.h"

struct BondInfoRecord;

// Days counted with 365-day years (February 29 counts as March 1); 0 when from is not below to.
int DaysBetween(PackedDateTime from, PackedDateTime to);
// The same with February 29 taken as the 28th; -1 for an invalid date or a reversed order.
int DaysBetweenChecked(PackedDateTime from, PackedDateTime to);
// Of two yyyymmdd numbers: 0 when from is not earlier, -1 for an invalid date.
int DaysBetweenYmd(int32_t from, int32_t to);

// The last coupon date before date as yyyymmdd (asDate) or the days since it; 0 when there is none.
int32_t BondLastCoupon(const BondInfoRecord& bond, PackedDateTime date, bool asDate);
// The coupon date after the last one as yyyymmdd (asDate) or the days from date to it.
int32_t BondNextCoupon(int32_t lastCoupon, const BondInfoRecord& bond, PackedDateTime date, bool asDate);
// The coupons still to come after the last coupon date, up to maturity.
int BondCouponCount(const BondInfoRecord& bond, int32_t lastCoupon);
// Fills the derived fields for the day; the coupon fields only with couponFields set.
void ComputeBondDerivedFields(BondInfoRecord& bond, const SYSTEMTIME& day, bool couponFields);

double BondYieldAt(const BondInfoRecord& bond, double price, PackedDateTime date);
double BondYieldToMaturity(const BondInfoRecord& bond, double price);
double CouponBondPrice(double face, double couponRate, double yield, int daysToNextCoupon, int couponsPerYear,
                       int couponCount);
// The treasury future's notional bond: five yearly coupons of the coupon rate, then the face.
double NotionalBondPrice(double face, double coupon, double yield);
double NotionalBondYield(double price);
double TreasuryFutureYield(const BondInfoRecord& bond, double price);
// True when both figures were computed; treasuryFuture prices the notional bond instead of the record's.
bool BondDurationConvexity(const BondInfoRecord& bond, double price, bool treasuryFuture, double& duration,
                           double& convexity);
