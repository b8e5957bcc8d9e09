// The records the broker library hands over with its events, byte for byte as it lays them out, and the trading
// core's own working copies of trades and positions. Library records are packed and little-endian; their sizes and
// offsets are fixed by the library's interface, so each is asserted here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/order_codes.h"

#pragma pack(push, 1)

// One order (order replies and pushes); also the form of today's orders and of the local pending orders.
struct CVexaOrderField {
    char exchangeId[8];
    char code[32];
    char text40[8];  // carried from the library
    char text48[16];
    char remark[64];
    char orderRef[32];
    char direction;   // kDirectionBuy, kDirectionSell
    char offsetFlag;  // kOffsetOpen, kOffsetClose, kOffsetCloseToday …
    char hedgeFlag;
    char orderSysId[32];
    char submitStatus;
    char orderStatus;  // 'p': a local pending order
    char priceType;    // kPriceMarket, kPriceLimit, kPriceBest
    char pad198[2];
    double price;
    int32_t volume;
    int32_t tradedVolume;
    int32_t remainingAfterFill;  // in a fill report: the volume still open after it; 0 in every stored order
    uint32_t queuedSinceTick;
    int32_t value224;  // carried from the library
    char insertTime[9];
    char cancelTime[9];
    char text246[32];
    char text278[9];
    char unused287;
};
static_assert(sizeof(CVexaOrderField) == 288);
static_assert(offsetof(CVexaOrderField, orderRef) == 128 && offsetof(CVexaOrderField, orderSysId) == 163);
static_assert(offsetof(CVexaOrderField, price) == 200 && offsetof(CVexaOrderField, insertTime) == 228);
static_assert(offsetof(CVexaOrderField, text278) == 278);

// One order as the systems other than FORLINK and WXBXG hand it over; the dispatcher copies it into a zeroed
// CVexaOrderField.
#pragma pack(push, 1)
struct PackedOrderRecord {
    char exchangeId[8];
    char code[32];
    char text40[8];
    char text48[16];
    char remark[64];
    char orderRef[13];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    char orderSysId[21];
    char submitStatus;
    char orderStatus;
    char priceType;
    double price;
    int32_t volume;
    int32_t tradedVolume;
    int32_t value216;
    int32_t value220;
    int32_t value224;
    char insertTime[9];
    char cancelTime[9];
    char text246[21];
    char text278[9];  // read to its zero, at most the field
};
#pragma pack(pop)
static_assert(offsetof(PackedOrderRecord, orderRef) == 128 && offsetof(PackedOrderRecord, price) == 168);
static_assert(offsetof(PackedOrderRecord, insertTime) == 196 && offsetof(PackedOrderRecord, text278) == 235);
static_assert(sizeof(PackedOrderRecord) == 244);

// One trade as the FORLINK and WXBXG systems hand it over, and the form every trade is read in.
struct TradeLibTradeRecord {
    char code[32];
    char orderRef[32];
    char tradeId[32];
    char direction;
    char orderSysId[32];
    char offsetFlag;
    char hedgeFlag;
    char pad131[5];
    double price;
    int32_t volume;
    char tradeTime[9];
    char pad157[3];
};
static_assert(sizeof(TradeLibTradeRecord) == 160);
static_assert(offsetof(TradeLibTradeRecord, offsetFlag) == 129 && offsetof(TradeLibTradeRecord, price) == 136);
static_assert(offsetof(TradeLibTradeRecord, tradeTime) == 148);

// One trade as the other systems hand it over; the dispatcher copies it into a zeroed TradeLibTradeRecord.
struct PackedTradeRecord {
    char code[32];
    char orderRef[13];
    char tradeId[21];
    char direction;
    char orderSysId[21];
    char offsetFlag;
    char hedgeFlag;
    char pad90[6];
    double price;
    int32_t volume;
    char tradeTime[9];
    char pad117[3];
    double closeProfit;  // GNNT only
    double fee;          // GNNT only
};
static_assert(sizeof(PackedTradeRecord) == 136);
static_assert(offsetof(PackedTradeRecord, offsetFlag) == 88 && offsetof(PackedTradeRecord, price) == 96);
static_assert(offsetof(PackedTradeRecord, tradeTime) == 108 && offsetof(PackedTradeRecord, fee) == 128);

// One position line (positions reply, position detail reply).
struct TradeLibPositionRecord {
    char code[32];
    char direction;  // kPositionLong, kPositionShort
    char hedgeFlag;
    uint8_t priceForm;  // 1 totals, 2 a total difference to the price at 56, else per unit
    char pad35;
    int32_t volume;
    double openAvgPrice;
    double positionAvgPrice;
    double plFactor;
    char openDate[32];
    char openTradeNo[32];
    double margin;  // GNNT only
};
static_assert(sizeof(TradeLibPositionRecord) == 136);
static_assert(offsetof(TradeLibPositionRecord, volume) == 36 && offsetof(TradeLibPositionRecord, plFactor) == 56);
static_assert(offsetof(TradeLibPositionRecord, openTradeNo) == 96 && offsetof(TradeLibPositionRecord, margin) == 128);

// One bank of the bank-futures transfer.
struct CVexaTransferBankField {
    char bankId[4];
    char branch[5];
    char bankName[48];
    char bankAccount[32];  // 'X' once its query was sent
};
static_assert(sizeof(CVexaTransferBankField) == 89);
static_assert(offsetof(CVexaTransferBankField, bankName) == 9 && offsetof(CVexaTransferBankField, bankAccount) == 57);

// One funds transfer of the funds in/out platform.
struct CVexaTransferDetailField {
    char serial[16];
    char inOut[8];
    char kind[8];
    char amount[32];
    char payment[8];
    char state[8];
    char applicant[32];
    char applyTime[20];
    char remark[32];
};
static_assert(sizeof(CVexaTransferDetailField) == 164);
static_assert(offsetof(CVexaTransferDetailField, applicant) == 80 && offsetof(CVexaTransferDetailField, remark) == 132);

// One contract of the contracts reply (event 8).
struct CVexaInstrumentField {
    char code[32];
    char exchangeId[8];
    char carried40[32];
    int32_t contractMultiple;
    char pad76[4];
    double priceTick;
    int32_t tradable;  // 0: the record is ignored
    char pad92[4];
};
static_assert(sizeof(CVexaInstrumentField) == 96);
static_assert(offsetof(CVexaInstrumentField, contractMultiple) == 72 && offsetof(CVexaInstrumentField, tradable) == 88);

// One tradable contract with the account's defaults (TradeContractTable, Contract.dat).
struct CContractInfo {
    char code[32];
    char exchangeId[8];
    int32_t contractMultiple;
    int32_t DefVol;
    int32_t DefCloseVol;
    int32_t DefaultHeage;
    double priceTick;
    uint32_t buyStopTicks;
    uint32_t sellStopTicks;
    uint32_t buyProfitTicks;
    uint32_t sellProfitTicks;
    uint32_t buyTrailTicks;
    uint32_t sellTrailTicks;
    uint32_t stkptr;  // STKPTR::ToInt of the quote contract
    uint32_t unused92;
};
static_assert(sizeof(CContractInfo) == 96);
static_assert(offsetof(CContractInfo, priceTick) == 56 && offsetof(CContractInfo, stkptr) == 88);

// The login-complete record (event 9).
struct LoginCompleteRecord {
    char confirmDigitA;
    char confirmDigitB;
    char pad2[30];
    char statementPath[260];
};
static_assert(offsetof(LoginCompleteRecord, statementPath) == 32);

// The maximum-volume reply (event 15).
struct MaxVolumeRecord {
    char code[32];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    char pad35;
    int32_t volume;
};
static_assert(sizeof(MaxVolumeRecord) == 40 && offsetof(MaxVolumeRecord, volume) == 36);

#pragma pack(pop)

// The trading core's copy of one of today's trades.
struct Trade_Lite {
    char code[32];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    char orderRef[32];
    char orderSysId[32];
    char tradeId[32];
    char tradeTime[9];
    double price;
    int32_t volume;
    double closeProfit;
    double fee;
};

class StopOrderPointer;

// The quote contract no futures market maps: market 255, variety 255, instrument 0xFFFF.
constexpr uint32_t kInvalidStkPtr = 0xFFFFFFFFu;

// The trading core's copy of one position line.
struct InvestorPosition_Lite {
    char code[32];  // the last byte is always 0
    char direction;
    char hedgeFlag;
    uint8_t positionKind;  // 0 mixed, 1 yesterday's, 2 today's
    uint8_t requeryFlag;
    int32_t volume;
    int32_t frozenVolume;
    int32_t reservedVolume;
    double openAvgPrice;
    double positionAvgPrice;
    double baseOpenAvgPrice;
    double basePositionAvgPrice;
    StopOrderPointer* stopList;
    uint32_t stkptr;  // STKPTR::ToInt, kInvalidStkPtr when no quote contract matches
    double margin;
    uint8_t changedFlag;
    char openDate[32];
    char openTradeNo[32];
    double plFactor;
};

// One product group of the sorted tradable-contract table.
struct ContractNameList {
    char group[32];
    int32_t first;
    int32_t last;
};
