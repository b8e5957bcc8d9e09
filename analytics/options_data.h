// OptionsData: the fixed 144-byte record of one indexed option (sides, strike, ratio, style, dates and the
// figures the server pushes). Callers of the field update address its fields by byte offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/packed_date_time.h"

// A text in a 16-byte slot of the record. Texts up to 15 bytes sit in the slot; a longer one is kept in a
// process-wide table and the slot holds its number, so no text is ever cut.
#pragma pack(push, 1)
class OptionText {
  public:
    std::string Get() const;
    void Set(const std::string& text);
    void Clear();
    bool Empty() const { return bytes_[0] == 0; }

  private:
    char bytes_[16];
};
#pragma pack(pop)
static_assert(sizeof(OptionText) == 16);

enum OptionKind : int32_t { kFuturesOption = 110, kStockOption = 111, kIndexOption = 112 };
enum ExerciseStyle : int32_t { kEuropean = 0, kAmerican = 1, kBermudan = 2 };

// Laid out at its natural alignment except the three dates, which sit at odd offsets; so the numbers can be read
// through references like any other field.
struct alignas(8) OptionsData {
    uint16_t ruleMarketId;      // exchange whose code and expiry rules apply
    OptionText codeHead;        // first part of the option's code
    OptionText productLetters;  // leading letters of the code head
    OptionText sidePrefix;      // code head, "-", side letter
    uint8_t reserved1[2];
    int32_t callPut;       // negative call, positive put, 0 not set
    int32_t kind;          // OptionKind
    uint8_t expiryPushed;  // 1 once the server delivered the expiry date
    PackedDateTime expiryDate __attribute__((packed));
    PackedDateTime exerciseStart __attribute__((packed));  // 0 for American style: exercise possible from the start
    PackedDateTime exerciseEnd __attribute__((packed));
    uint8_t reserved2[3];
    int32_t exerciseRatio;  // units of the underlying per option
    int32_t strike;         // in the price scale of the option's own name-table entry
    int32_t exerciseStyle;  // ExerciseStyle
    double historicalVolatility;
    double impliedVolatility;
    double delta;
    double gamma;
    double rho;
    double theta;
    double vega;

    // Three empty texts and every other field 0.
    static OptionsData Blank();
};
static_assert(sizeof(OptionsData) == 144);
static_assert(offsetof(OptionsData, codeHead) == 2);
static_assert(offsetof(OptionsData, callPut) == 52);
static_assert(offsetof(OptionsData, expiryPushed) == 60);
static_assert(offsetof(OptionsData, expiryDate) == 61);
static_assert(offsetof(OptionsData, exerciseEnd) == 69);
static_assert(offsetof(OptionsData, exerciseRatio) == 76);
static_assert(offsetof(OptionsData, exerciseStyle) == 84);
static_assert(offsetof(OptionsData, historicalVolatility) == 88);
static_assert(offsetof(OptionsData, delta) == 104);
static_assert(offsetof(OptionsData, vega) == 136);

// Field offsets the real-time client and the boards write through the field update.
constexpr int kOptionsFieldExpiryPushed = 60;
constexpr int kOptionsFieldExerciseStyle = 84;
constexpr int kOptionsFieldHistoricalVolatility = 88;
constexpr int kOptionsFieldImpliedVolatility = 96;
constexpr int kOptionsFieldDelta = 104;
constexpr int kOptionsFieldGamma = 112;
constexpr int kOptionsFieldRho = 120;
constexpr int kOptionsFieldTheta = 128;
constexpr int kOptionsFieldVega = 136;
