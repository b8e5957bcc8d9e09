// TraderApiTable: the broker library's forty functions, bound by export name from the chosen seat's library. Every
// trading call goes through it; a slot left null means the feature it serves is not offered.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct CVexaOrderField;
struct CVexaTransferBankField;
struct InvestorPosition_Lite;

// The interface version the library must report.
constexpr int TRADER_DLL_VERSION = 27;
constexpr int kTraderApiSlots = 40;

// TradeInitialize's results other than 0.
constexpr int kTradeInitMissingFile = 0x7FFFFFFA;
constexpr int kTradeInitFailed = 0x7FFFFFFB;
constexpr int kTradeInitLoginFailed = 0x7FFFFFFC;
constexpr int kTradeInitInternal = 0x7FFFFFFD;
constexpr int kTradeInitNoMemory = 0x7FFFFFFE;

struct TraderApiTable {
    int (*CheckUserSendHttpReq)();
    int (*GetTraderDllVersion)();
    int (*GetNameOfTradeSystem)(char* name256);
    int (*GetShortNameOfTradeSystem)(char* name8);
    unsigned (*GetServerCount)();
    int (*GetServerName)(int index, char* buffer, int size);
    int (*TradeInitialize)(HWND window, UINT message, int server, const char* account, const char* password,
                           const char* password2, const char* consignPath);
    int (*TradeFinalize)();
    void (*TraderDllFree)(void* record);
    int (*GetTradeDate)(char* yyyymmdd);
    int (*GetInvestor)(char* name, char* id16, void* reserved);
    int (*QueryMoneyHistory)(const char* from, const char* to);
    int (*QuerySettlementInfo)(const char* date, int period, int forConfirmation);
    int (*SettlementInfoConfirm)();
    int (*QueryContract)();
    int (*QueryMaxOrderVolume)(const char* code, const char* exchange, double price, char direction, char offset,
                               char hedge);
    int (*OrderInsert)(const char* code, const char* exchange, double price, int volume, char direction, char offset,
                       char hedge, char priceType, char* orderRef, char* message1024);
    int (*OrderAction)(CVexaOrderField* order, const char* reason);
    int (*QueryTradeStatistics)(const char* from, const char* to);
    int (*QueryTradingAccount)(const char* date, int ownRefresh);
    int (*QueryInvestorPosition)(int inLogin);
    int (*QuerySinglePosition)(InvestorPosition_Lite* position, char direction, char hedge, int one);
    int (*QueryTrade)(const char* from, const char* to, int inLogin);
    int (*QueryOrder)(int inLogin);
    int (*QuerySingleOrder)(const char* orderRef);
    int (*ChangePassword)(int kind, const char* oldPassword, const char* newPassword);
    int (*IOfundChangePassword)(const char* oldPassword, const char* newPassword);
    int (*IOfundPwdValidate)(const char* password);
    int (*ProcessCloseToday)(const char* exchange);
    int (*QueryInvestorPositionDetail)();
    int (*QueryBrokerNotice)();
    int (*GetExchangeID)(int index, char* id8);
    int (*QueryBank)();
    int (*QueryBankAccount)(CVexaTransferBankField* bank);
    int (*QueryBankBalance)(CVexaTransferBankField* bank, const char* account, const char* fundsPassword,
                            const char* bankPassword);
    int (*QueryBankTransferDetail)(CVexaTransferBankField* bank, const char* account);
    int (*QueryFutureToBankLimit)(CVexaTransferBankField* bank, const char* branch);
    int (*TransferBankToFuture)(CVexaTransferBankField* bank, const char* account, const char* fundsPassword,
                                const char* bankPassword, double amount);
    int (*TransferFutureToBank)(CVexaTransferBankField* bank, const char* account, const char* fundsPassword,
                                const char* bankPassword, double amount);
    int (*QueryCFMMC)();
};
static_assert(sizeof(TraderApiTable) == kTraderApiSlots * sizeof(void*));

// Null while no library is bound. Main thread only.
extern TraderApiTable TraderApi;

// The export name of a slot, its alternate (or null) and whether the library must have it.
struct TraderApiSlot {
    const char* name;
    const char* alternate;
    bool required;
};
const TraderApiSlot& TraderApiSlotAt(int slot);
void* TraderApiSlotValue(int slot);

// Binds the library of the seat index: 1 when it is bound and reports version 27, else 0. kcore.dll or the library
// missing: 0, silently, the table as it was. A required export missing or another version: slots 1 to 39 null and
// the error box owned by owner. The events a library bound before left queued to owner's window go back to it unread
// before another library is bound.
int TradeDllBinding(HWND owner, int seatIndex);

// Whether an event's LParam is a record or text the library allocated (handed back with TraderDllFree).
bool TradeEventCarriesRecord(WPARAM wParam, LPARAM lParam);
