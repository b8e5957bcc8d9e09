// The bond records a market object keeps per instrument: the reference data of BondsInfo.dat with the figures
// derived from it, and the conversion factors of BondValue.dat. A record with an empty code holds no bond.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/market_data.h"

#pragma pack(push, 1)
struct BondInfoRecord {
    int16_t marketId;
    char code[21];
    uint8_t unread[64];
    int32_t issueDate;     // yyyymmdd
    int32_t valueDate;     // yyyymmdd: interest starts
    int32_t maturityDate;  // yyyymmdd
    float term;            // years
    float issuePrice;
    float faceValue;
    float couponRate;  // percent per year
    uint8_t paymentKind;
    uint8_t couponsPerYear;
    // Derived when the record is loaded.
    int32_t lastCoupon;  // yyyymmdd
    int32_t nextCoupon;  // yyyymmdd
    int32_t daysToMaturity;
    int32_t accruedDays;
    int32_t daysToNextCoupon;
    int32_t couponCount;
    double accruedInterest;
    uint8_t reserved[16];
    double parPrice;
};

struct BondValueRecord {
    int16_t marketId;
    char code[21];
    uint8_t unread[20];
    int32_t conversionFactors[4];  // into TF03, TF06, TF09 and TF12, x 1,000,000; 0 or less: none
};
#pragma pack(pop)
static_assert(sizeof(BondInfoRecord) == kBondInfoRecordSize);
static_assert(sizeof(BondValueRecord) == kBondValueRecordSize);

// The part of a BondInfoRecord that BondsInfo.dat holds.
constexpr int kBondInfoFileRecordSize = 117;
static_assert(offsetof(BondInfoRecord, lastCoupon) == kBondInfoFileRecordSize);

// Payment kinds.
constexpr uint8_t kBondDiscount = 0;
constexpr uint8_t kBondAtMaturity = 1;
constexpr uint8_t kBondPeriodic = 2;
