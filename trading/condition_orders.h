// Condition orders: orders kept in the terminal until a price, the opening of their exchange or a time of day
// triggers them (or the trader sends them by hand), saved per investor in DEALLIST.SET ("VXDL30" and 128-byte
// records); the fired ones are kept in Dealed.dat ("VXDD13" and 128-byte records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ctime32.h"
#include "win32/wintypes.h"

inline constexpr char kConditionFileMagic[6] = {'V', 'X', 'D', 'L', '3', '0'};
inline constexpr char kDealedFileMagic[6] = {'V', 'X', 'D', 'D', '1', '3'};
inline constexpr size_t kConditionRecordSize = 128;
inline constexpr uint8_t kConditionPaused = 0x01;
inline constexpr uint8_t kConditionByHand = 0x02;  // Dealed.dat only
inline constexpr int kDealedShown = 100;
inline constexpr int kDealedTrimAbove = 150;

// One condition order. The first 128 bytes are the stored record.
struct ConditionOrder {
    char code[32];
    char direction;   // '0' buy, '1' sell
    char offsetFlag;  // '0' open, '1' close, '3' close today, '6' close today first
    char hedgeFlag;
    uint8_t priceSource;  // 0 last, 1 bid 1, 2 ask 1
    uint8_t consecutive;  // 1 to 6
    int8_t triggerKind;   // 0 ≥, 1 ≤, 2 at the open, 3 time of day, -1 parked
    uint8_t priceKind;    // 1 counter, 2 fixed, 3 queue, 5 upper limit, 6 lower limit
    uint8_t pad39;
    int32_t volume;
    int32_t adjustTicks;
    int32_t seconds;  // wait before the automatic cancel; 0 or -1 none
    int32_t pad52;
    double trigger;  // kinds 0 and 1; kind 3 keeps a CTime32 in its first 4 bytes
    double orderPrice;
    double stopPrice;
    double profitPrice;
    double trailStop;
    int32_t expiry;  // trading date YYYYMMDD, 0 none
    int32_t pad100;
    uint8_t reenter;
    uint8_t state;  // kConditionPaused, kConditionByHand
    uint8_t pad106[6];
    SYSTEMTIME created;  // in Dealed.dat: the firing time
    // Not stored.
    uint32_t stkptr;  // the quote contract
    uint32_t id;      // the order's identity while the terminal runs, never reused
};
static_assert(offsetof(ConditionOrder, volume) == 40 && offsetof(ConditionOrder, trigger) == 56);
static_assert(offsetof(ConditionOrder, expiry) == 96 && offsetof(ConditionOrder, reenter) == 104);
static_assert(offsetof(ConditionOrder, created) == 112 && offsetof(ConditionOrder, stkptr) == kConditionRecordSize);

CTime32 ConditionTriggerTime(const ConditionOrder& order);
void SetConditionTriggerTime(ConditionOrder& order, const CTime32& time);
// The trigger time as HHMMSS.
unsigned ConditionTriggerHhmmss(const ConditionOrder& order);
bool ConditionPriceTrigger(const ConditionOrder& order);

bool HasConditionMagic(const std::string& bytes);
bool HasDealedMagic(const std::string& bytes);

// The records after DEALLIST.SET's magic (a trailing part of a record ignored): each record's code is cut to its
// field, and a record whose trigger kind, price source, price kind or volume lies outside its set is left out with
// a trade-log text telling why.
struct ConditionReadResult {
    std::vector<ConditionOrder> records;
    std::vector<std::string> skipped;
};
ConditionReadResult ReadConditionRecords(const char* data, size_t size);

// Dealed.dat: the fired orders, oldest first. Its view shows the last 100; a file of more than 150 is to be cut to
// those 100. A torn tail is cut to whole records.
struct DealedView {
    bool magic = false;
    int total = 0;
    std::vector<ConditionOrder> shown;  // oldest first; created = the firing time
    bool trim = false;
    std::string trimmed;  // the whole file after the cut
};
DealedView ReadDealed(const std::string& bytes);
// The file's bytes with one more record: a file without the magic starts anew, a torn tail is cut first.
std::string AppendDealed(const std::string& bytes, const ConditionOrder& fired);

// The texts of the condition-order page and of the script step, with the instrument's decimals.
std::string ConditionSourceWord(const ConditionOrder& order);
std::string ConditionText(const ConditionOrder& order, int decimals);
std::string ConditionPriceText(const ConditionOrder& order, int decimals);
std::string ConditionVolumeText(const ConditionOrder& order);
std::string ConditionStopsText(const ConditionOrder& order, int decimals);
std::string ConditionCancelText(const ConditionOrder& order);
std::string ConditionReenterText(const ConditionOrder& order);
std::string ConditionExpiryText(const ConditionOrder& order);
std::string ConditionStepDescription(const ConditionOrder& order, int decimals);
// The offset word of the lists ("订立", the close word, "转今", "转今优先").
const char* ConditionOffsetWord(char offset);
