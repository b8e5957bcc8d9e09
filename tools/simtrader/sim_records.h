// The records the paper-trading library hands over, laid out by its own offsets (little-endian, packed): orders of
// 288 bytes for the FORLINK and WXBXG flavours, packed orders of 244 for the others, packed trades of 136, trades of
// 160 for the FORLINK and WXBXG flavours, positions of 136, contracts of 96, banks of 89, the login record, funds and
// maximum volumes.
#pragma once

#include <cstdint>
#include <string>

namespace simtrader {

struct Field {
    int offset;
    int width;
};

namespace order {
constexpr int kSize = 288;
constexpr Field kExchange{0, 8}, kCode{8, 32}, kRemark{64, 64}, kRef{128, 32}, kDirection{160, 1}, kOffset{161, 1},
    kHedge{162, 1}, kSysId{163, 32}, kSubmit{195, 1}, kStatus{196, 1}, kPriceType{197, 1}, kPrice{200, 8},
    kVolume{208, 4}, kTraded{212, 4}, kRemaining{216, 4}, kInsertTime{228, 9}, kCancelTime{237, 9}, kText246{246, 32};
}  // namespace order
namespace packedorder {  // the default, GNNT and ZHENGDA flavours
constexpr int kSize = 244;
constexpr Field kExchange{0, 8}, kCode{8, 32}, kRemark{64, 64}, kRef{128, 13}, kDirection{141, 1}, kOffset{142, 1},
    kHedge{143, 1}, kSysId{144, 21}, kSubmit{165, 1}, kStatus{166, 1}, kPriceType{167, 1}, kPrice{168, 8},
    kVolume{176, 4}, kTraded{180, 4}, kRemaining{184, 4}, kInsertTime{196, 9}, kCancelTime{205, 9}, kText246{214, 21};
}  // namespace packedorder

// One order layout's fields, so a record is written once for either layout.
struct OrderLayout {
    int size;
    Field exchange, code, remark, ref, direction, offset, hedge, sysId, submit, status, priceType, price, volume,
        traded, remaining, insertTime, cancelTime, text246;
};
constexpr OrderLayout kFullOrder{order::kSize,       order::kExchange,   order::kCode,   order::kRemark,
                                 order::kRef,        order::kDirection,  order::kOffset, order::kHedge,
                                 order::kSysId,      order::kSubmit,     order::kStatus, order::kPriceType,
                                 order::kPrice,      order::kVolume,     order::kTraded, order::kRemaining,
                                 order::kInsertTime, order::kCancelTime, order::kText246};
constexpr OrderLayout kPackedOrder{
    packedorder::kSize,       packedorder::kExchange,   packedorder::kCode,   packedorder::kRemark,
    packedorder::kRef,        packedorder::kDirection,  packedorder::kOffset, packedorder::kHedge,
    packedorder::kSysId,      packedorder::kSubmit,     packedorder::kStatus, packedorder::kPriceType,
    packedorder::kPrice,      packedorder::kVolume,     packedorder::kTraded, packedorder::kRemaining,
    packedorder::kInsertTime, packedorder::kCancelTime, packedorder::kText246};
namespace trade {  // the packed form of the default flavour
constexpr int kSize = 136;
constexpr Field kCode{0, 32}, kRef{32, 13}, kTradeId{45, 21}, kDirection{66, 1}, kSysId{67, 21}, kOffset{88, 1},
    kHedge{89, 1}, kPrice{96, 8}, kVolume{104, 4}, kTime{108, 9}, kCloseProfit{120, 8}, kFee{128, 8};
}  // namespace trade
namespace widetrade {  // FORLINK and WXBXG
constexpr int kSize = 160;
constexpr Field kCode{0, 32}, kRef{32, 32}, kTradeId{64, 32}, kDirection{96, 1}, kSysId{97, 32}, kOffset{129, 1},
    kHedge{130, 1}, kPrice{136, 8}, kVolume{144, 4}, kTime{148, 9};
}  // namespace widetrade
namespace position {
constexpr int kSize = 136;
constexpr Field kCode{0, 32}, kDirection{32, 1}, kHedge{33, 1}, kVolume{36, 4}, kOpenAvg{40, 8}, kPositionAvg{48, 8},
    kPlFactor{56, 8}, kOpenDate{64, 32}, kOpenTradeNo{96, 32}, kMargin{128, 8};
}  // namespace position
namespace contract {
constexpr int kSize = 96;
constexpr Field kCode{0, 32}, kExchange{32, 8}, kMultiple{72, 4}, kTick{80, 8}, kTradable{88, 4};
}  // namespace contract
namespace bank {
constexpr int kSize = 89;
constexpr Field kId{0, 4}, kBranch{4, 5}, kName{9, 48}, kAccount{57, 32};
}  // namespace bank
namespace login {
constexpr int kSize = 292;
constexpr Field kDigitA{0, 1}, kDigitB{1, 1}, kStatement{32, 260};
}  // namespace login
namespace maxvolume {
constexpr int kSize = 40;
constexpr Field kCode{0, 32}, kDirection{32, 1}, kOffset{33, 1}, kHedge{34, 1}, kVolume{36, 4};
}  // namespace maxvolume

// Writers into a record of the kind's size (zero-filled by the caller). Texts are cut to the width; a text that
// fills its width has no terminator.
void PutText(std::string& record, Field f, const std::string& text);
void PutChar(std::string& record, Field f, char c);
void PutInt(std::string& record, Field f, int32_t value);
void PutDouble(std::string& record, Field f, double value);

}  // namespace simtrader
