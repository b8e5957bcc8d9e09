// The paper-trading library lays its records out by its own offsets; the terminal reads them through its structs.
// Each field of each record must sit at the same offset with the same width on both sides.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "tools/simtrader/sim_exchange.h"
#include "tools/simtrader/sim_records.h"
#include "trading/trade_records.h"

namespace {

namespace sim = simtrader;

// Expands to two comma-separated initializers, so one use fills both the offset and the width of a
// Row. Parentheses around the body would turn the comma into an operator and leave just the width.
// A field renamed or removed in the terminal's struct stops the build here instead of failing at
// run time.
#define TERMINAL(type, field) offsetof(type, field), sizeof(type::field)

// An aggregate filled by position: the name, the library's Field, then the pair from TERMINAL. The
// members must keep this order, because offset and width share a type and swapping them would
// still compile.
struct Row {
    // Goes into the failure message. Both checks stand in a loop and report the same source line
    // for whichever row fails, so this text is what tells the rows apart.
    const char* name;
    sim::Field library;
    size_t offset, width;
};

// Compares numbers: where a field starts, how wide it is, how long the record is. A 4-byte integer
// on one side and a 4-byte float on the other would pass, so a change of type at the same width
// has to be matched by hand. A field without a row is not compared either; a new field that both
// sides use needs its row here.
TEST(RecordLayout, EveryFieldSitsWhereTheTerminalReadsIt) {
    // The prefix before the dot names the library's namespace, the rest the terminal's member.
    // order and packedorder use the same constant names against two different structs, and
    // kRemaining meets remainingAfterFill in one and value216 in the other. trade and widetrade
    // are paired likewise, except that widetrade has no closeProfit or fee row. The loop treats
    // rows independently, so their order affects just the order of the failure messages.
    const Row rows[] = {
        {"order.exchangeId", sim::order::kExchange, TERMINAL(CVexaOrderField, exchangeId)},
        {"order.code", sim::order::kCode, TERMINAL(CVexaOrderField, code)},
        {"order.remark", sim::order::kRemark, TERMINAL(CVexaOrderField, remark)},
        {"order.orderRef", sim::order::kRef, TERMINAL(CVexaOrderField, orderRef)},
        {"order.direction", sim::order::kDirection, TERMINAL(CVexaOrderField, direction)},
        {"order.offsetFlag", sim::order::kOffset, TERMINAL(CVexaOrderField, offsetFlag)},
        {"order.hedgeFlag", sim::order::kHedge, TERMINAL(CVexaOrderField, hedgeFlag)},
        {"order.orderSysId", sim::order::kSysId, TERMINAL(CVexaOrderField, orderSysId)},
        {"order.submitStatus", sim::order::kSubmit, TERMINAL(CVexaOrderField, submitStatus)},
        {"order.orderStatus", sim::order::kStatus, TERMINAL(CVexaOrderField, orderStatus)},
        {"order.priceType", sim::order::kPriceType, TERMINAL(CVexaOrderField, priceType)},
        {"order.price", sim::order::kPrice, TERMINAL(CVexaOrderField, price)},
        {"order.volume", sim::order::kVolume, TERMINAL(CVexaOrderField, volume)},
        {"order.tradedVolume", sim::order::kTraded, TERMINAL(CVexaOrderField, tradedVolume)},
        {"order.remainingAfterFill", sim::order::kRemaining, TERMINAL(CVexaOrderField, remainingAfterFill)},
        {"order.insertTime", sim::order::kInsertTime, TERMINAL(CVexaOrderField, insertTime)},
        {"order.cancelTime", sim::order::kCancelTime, TERMINAL(CVexaOrderField, cancelTime)},
        {"order.text246", sim::order::kText246, TERMINAL(CVexaOrderField, text246)},
        {"packedorder.exchangeId", sim::packedorder::kExchange, TERMINAL(PackedOrderRecord, exchangeId)},
        {"packedorder.code", sim::packedorder::kCode, TERMINAL(PackedOrderRecord, code)},
        {"packedorder.remark", sim::packedorder::kRemark, TERMINAL(PackedOrderRecord, remark)},
        {"packedorder.orderRef", sim::packedorder::kRef, TERMINAL(PackedOrderRecord, orderRef)},
        {"packedorder.direction", sim::packedorder::kDirection, TERMINAL(PackedOrderRecord, direction)},
        {"packedorder.offsetFlag", sim::packedorder::kOffset, TERMINAL(PackedOrderRecord, offsetFlag)},
        {"packedorder.hedgeFlag", sim::packedorder::kHedge, TERMINAL(PackedOrderRecord, hedgeFlag)},
        {"packedorder.orderSysId", sim::packedorder::kSysId, TERMINAL(PackedOrderRecord, orderSysId)},
        {"packedorder.submitStatus", sim::packedorder::kSubmit, TERMINAL(PackedOrderRecord, submitStatus)},
        {"packedorder.orderStatus", sim::packedorder::kStatus, TERMINAL(PackedOrderRecord, orderStatus)},
        {"packedorder.priceType", sim::packedorder::kPriceType, TERMINAL(PackedOrderRecord, priceType)},
        {"packedorder.price", sim::packedorder::kPrice, TERMINAL(PackedOrderRecord, price)},
        {"packedorder.volume", sim::packedorder::kVolume, TERMINAL(PackedOrderRecord, volume)},
        {"packedorder.tradedVolume", sim::packedorder::kTraded, TERMINAL(PackedOrderRecord, tradedVolume)},
        {"packedorder.value216", sim::packedorder::kRemaining, TERMINAL(PackedOrderRecord, value216)},
        {"packedorder.insertTime", sim::packedorder::kInsertTime, TERMINAL(PackedOrderRecord, insertTime)},
        {"packedorder.cancelTime", sim::packedorder::kCancelTime, TERMINAL(PackedOrderRecord, cancelTime)},
        {"packedorder.text246", sim::packedorder::kText246, TERMINAL(PackedOrderRecord, text246)},
        {"trade.code", sim::trade::kCode, TERMINAL(PackedTradeRecord, code)},
        {"trade.orderRef", sim::trade::kRef, TERMINAL(PackedTradeRecord, orderRef)},
        {"trade.tradeId", sim::trade::kTradeId, TERMINAL(PackedTradeRecord, tradeId)},
        {"trade.direction", sim::trade::kDirection, TERMINAL(PackedTradeRecord, direction)},
        {"trade.orderSysId", sim::trade::kSysId, TERMINAL(PackedTradeRecord, orderSysId)},
        {"trade.offsetFlag", sim::trade::kOffset, TERMINAL(PackedTradeRecord, offsetFlag)},
        {"trade.hedgeFlag", sim::trade::kHedge, TERMINAL(PackedTradeRecord, hedgeFlag)},
        {"trade.price", sim::trade::kPrice, TERMINAL(PackedTradeRecord, price)},
        {"trade.volume", sim::trade::kVolume, TERMINAL(PackedTradeRecord, volume)},
        {"trade.tradeTime", sim::trade::kTime, TERMINAL(PackedTradeRecord, tradeTime)},
        {"trade.closeProfit", sim::trade::kCloseProfit, TERMINAL(PackedTradeRecord, closeProfit)},
        {"trade.fee", sim::trade::kFee, TERMINAL(PackedTradeRecord, fee)},
        {"widetrade.code", sim::widetrade::kCode, TERMINAL(TradeLibTradeRecord, code)},
        {"widetrade.orderRef", sim::widetrade::kRef, TERMINAL(TradeLibTradeRecord, orderRef)},
        {"widetrade.tradeId", sim::widetrade::kTradeId, TERMINAL(TradeLibTradeRecord, tradeId)},
        {"widetrade.direction", sim::widetrade::kDirection, TERMINAL(TradeLibTradeRecord, direction)},
        {"widetrade.orderSysId", sim::widetrade::kSysId, TERMINAL(TradeLibTradeRecord, orderSysId)},
        {"widetrade.offsetFlag", sim::widetrade::kOffset, TERMINAL(TradeLibTradeRecord, offsetFlag)},
        {"widetrade.hedgeFlag", sim::widetrade::kHedge, TERMINAL(TradeLibTradeRecord, hedgeFlag)},
        {"widetrade.price", sim::widetrade::kPrice, TERMINAL(TradeLibTradeRecord, price)},
        {"widetrade.volume", sim::widetrade::kVolume, TERMINAL(TradeLibTradeRecord, volume)},
        {"widetrade.tradeTime", sim::widetrade::kTime, TERMINAL(TradeLibTradeRecord, tradeTime)},
        {"position.code", sim::position::kCode, TERMINAL(TradeLibPositionRecord, code)},
        {"position.direction", sim::position::kDirection, TERMINAL(TradeLibPositionRecord, direction)},
        {"position.hedgeFlag", sim::position::kHedge, TERMINAL(TradeLibPositionRecord, hedgeFlag)},
        {"position.volume", sim::position::kVolume, TERMINAL(TradeLibPositionRecord, volume)},
        {"position.openAvgPrice", sim::position::kOpenAvg, TERMINAL(TradeLibPositionRecord, openAvgPrice)},
        {"position.positionAvgPrice", sim::position::kPositionAvg, TERMINAL(TradeLibPositionRecord, positionAvgPrice)},
        {"position.plFactor", sim::position::kPlFactor, TERMINAL(TradeLibPositionRecord, plFactor)},
        {"position.openDate", sim::position::kOpenDate, TERMINAL(TradeLibPositionRecord, openDate)},
        {"position.openTradeNo", sim::position::kOpenTradeNo, TERMINAL(TradeLibPositionRecord, openTradeNo)},
        {"position.margin", sim::position::kMargin, TERMINAL(TradeLibPositionRecord, margin)},
        {"contract.code", sim::contract::kCode, TERMINAL(CVexaInstrumentField, code)},
        {"contract.exchangeId", sim::contract::kExchange, TERMINAL(CVexaInstrumentField, exchangeId)},
        {"contract.contractMultiple", sim::contract::kMultiple, TERMINAL(CVexaInstrumentField, contractMultiple)},
        {"contract.priceTick", sim::contract::kTick, TERMINAL(CVexaInstrumentField, priceTick)},
        {"contract.tradable", sim::contract::kTradable, TERMINAL(CVexaInstrumentField, tradable)},
        {"bank.bankId", sim::bank::kId, TERMINAL(CVexaTransferBankField, bankId)},
        {"bank.branch", sim::bank::kBranch, TERMINAL(CVexaTransferBankField, branch)},
        {"bank.bankName", sim::bank::kName, TERMINAL(CVexaTransferBankField, bankName)},
        {"bank.bankAccount", sim::bank::kAccount, TERMINAL(CVexaTransferBankField, bankAccount)},
        {"login.confirmDigitA", sim::login::kDigitA, TERMINAL(LoginCompleteRecord, confirmDigitA)},
        {"login.confirmDigitB", sim::login::kDigitB, TERMINAL(LoginCompleteRecord, confirmDigitB)},
        {"maxvolume.code", sim::maxvolume::kCode, TERMINAL(MaxVolumeRecord, code)},
        {"maxvolume.direction", sim::maxvolume::kDirection, TERMINAL(MaxVolumeRecord, direction)},
        {"maxvolume.offsetFlag", sim::maxvolume::kOffset, TERMINAL(MaxVolumeRecord, offsetFlag)},
        {"maxvolume.hedgeFlag", sim::maxvolume::kHedge, TERMINAL(MaxVolumeRecord, hedgeFlag)},
        {"maxvolume.volume", sim::maxvolume::kVolume, TERMINAL(MaxVolumeRecord, volume)},
    };
    // EXPECT rather than ASSERT keeps the loop going, so one run lists every row that disagrees.
    // In a packed record, a field widened from 4 to 8 bytes fails its width at the right offset,
    // while the fields behind it keep their width and miss their offset by 4; the row that fails
    // on width is the place to start.
    for (const Row& r : rows) {
        // The cast gives both operands one unsigned type whatever integer type Field uses. A
        // negative library offset would become a huge number and fail.
        EXPECT_EQ(size_t(r.library.offset), r.offset) << r.name;
        // Offsets alone can hide a wrong width in the last field of a record or in one followed by
        // padding. With a char[3] at 0 and an aligned int at 4, the array can grow to char[4]
        // without moving the int.
        EXPECT_EQ(size_t(r.library.width), r.width) << r.name;
    }
    // The field rows cannot see bytes after the last field, so the whole length is compared as
    // well. It matters wherever records stand one after another: if one side counts 2 bytes more,
    // record 1 starts 2 bytes off and record 10 starts 20 bytes off, though the offsets within a
    // record agree.
    EXPECT_EQ(size_t(sim::order::kSize), sizeof(CVexaOrderField));
    EXPECT_EQ(size_t(sim::packedorder::kSize), sizeof(PackedOrderRecord));
    EXPECT_EQ(size_t(sim::trade::kSize), sizeof(PackedTradeRecord));
    EXPECT_EQ(size_t(sim::widetrade::kSize), sizeof(TradeLibTradeRecord));
    EXPECT_EQ(size_t(sim::position::kSize), sizeof(TradeLibPositionRecord));
    // Five members of the instrument struct have rows; whatever else it holds is tied to the
    // library's layout by this total.
    EXPECT_EQ(size_t(sim::contract::kSize), sizeof(CVexaInstrumentField));
    EXPECT_EQ(size_t(sim::bank::kSize), sizeof(CVexaTransferBankField));
    EXPECT_EQ(size_t(sim::maxvolume::kSize), sizeof(MaxVolumeRecord));
}

}  // namespace
