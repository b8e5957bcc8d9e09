// The codes of the trading events a broker library posts to the main window: the low word of the message's WPARAM,
// the status in its high word. The terminal reads them and the paper broker writes them from this one table.
#pragma once

#include <cstdint>

enum class TradeEventCode : uint16_t {
    ConnectionState = 2,
    ServerIndex = 3,
    SettlementInfo = 4,
    SettlementConfirmed = 5,
    OrderInsertReply = 6,
    OrderActionReply = 7,
    Instrument = 8,
    LoginComplete = 9,
    Funds = 10,
    PositionDetailReply = 11,
    TradesReply = 12,
    OrdersReply = 13,
    PasswordChanged = 14,
    MaxVolumeReply = 15,
    TradingAccountReply = 16,
    PositionsReply = 17,
    OrderPush = 21,
    TradePush = 22,
    BankList = 23,
    BankBalance = 24,
    TransferDetails = 25,
    BankToFutureResult = 26,
    FutureToBankResult = 27,
    BrokerNotice = 28,
    SystemMessage = 29,
    SessionState = 30,
    CfmmcReply = 35,
    LoginSequenceDone = 36,  // carries the withdrawal floor
    BankAccount = 37,
    BankRecordUpdate = 38,
    IOFundPasswordChanged = 39,
    IOFundPasswordChecked = 40,
    AccountFlag = 41,
};

// Every code above, for whoever must tell a known code from a stray one.
inline constexpr TradeEventCode kTradeEventCodes[] = {
    TradeEventCode::ConnectionState,
    TradeEventCode::ServerIndex,
    TradeEventCode::SettlementInfo,
    TradeEventCode::SettlementConfirmed,
    TradeEventCode::OrderInsertReply,
    TradeEventCode::OrderActionReply,
    TradeEventCode::Instrument,
    TradeEventCode::LoginComplete,
    TradeEventCode::Funds,
    TradeEventCode::PositionDetailReply,
    TradeEventCode::TradesReply,
    TradeEventCode::OrdersReply,
    TradeEventCode::PasswordChanged,
    TradeEventCode::MaxVolumeReply,
    TradeEventCode::TradingAccountReply,
    TradeEventCode::PositionsReply,
    TradeEventCode::OrderPush,
    TradeEventCode::TradePush,
    TradeEventCode::BankList,
    TradeEventCode::BankBalance,
    TradeEventCode::TransferDetails,
    TradeEventCode::BankToFutureResult,
    TradeEventCode::FutureToBankResult,
    TradeEventCode::BrokerNotice,
    TradeEventCode::SystemMessage,
    TradeEventCode::SessionState,
    TradeEventCode::CfmmcReply,
    TradeEventCode::LoginSequenceDone,
    TradeEventCode::BankAccount,
    TradeEventCode::BankRecordUpdate,
    TradeEventCode::IOFundPasswordChanged,
    TradeEventCode::IOFundPasswordChecked,
    TradeEventCode::AccountFlag,
};

// The WPARAM of an event: the code in the low word, the status in the high.
constexpr uintptr_t TradeEventParam(TradeEventCode code, unsigned status = 0) {
    return uintptr_t(uint32_t(uint16_t(code)) | uint32_t(uint16_t(status)) << 16);
}
