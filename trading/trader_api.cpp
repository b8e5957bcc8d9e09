// Binding the broker library by its export names.
#include "trading/trader_api.h"

#include <cstring>
#include <string>

#include "core/window_messages.h"
#include "marketdata/safe_name.h"
#include "trading/trade_event_codes.h"
#include "trading/trader_seats.h"
#include "win32/process.h"
#include "win32/winuser.h"

// Fills the table of broker functions by looking up export names in the library of the chosen
// seat. TradeDllBinding drives it: it loads the modules, hands queued events back to the library
// bound before, writes the slots one after another and then checks completeness and version. The
// table is treated as a plain array of pointers, so slot numbers, the name list and the struct's
// member order must agree. A refused library leaves null slots behind, and callers test a slot
// before using a feature that may be absent.
TraderApiTable TraderApi = {};

namespace {

// The row order is the member order of TraderApiTable: row 5 fills GetServerName, row 8
// TraderDllFree. The static_assert in the header compares sizes only, so two swapped rows would
// still compile and send calls to the wrong function with the wrong arguments.
constexpr TraderApiSlot kSlots[kTraderApiSlots] = {
    {"CheckUserSendHttpReq", nullptr, false},
    {"GetTraderDllVersion", nullptr, true},
    {"GetNameOfTradeSystem", nullptr, true},
    {"GetShortNameOfTradeSystem", nullptr, true},
    {"GetServerCount", nullptr, true},
    {"GetServerName", "GetTradeServerName", true},
    {"TradeInitialize", "Initialize", true},
    {"TradeFinalize", "Finalize", true},
    {"TraderDllFree", nullptr, true},
    {"GetTradeDate", nullptr, true},
    {"GetInvestor", nullptr, true},
    {"QueryMoneyHistory", nullptr, true},
    {"QuerySettlementInfo", nullptr, true},
    {"SettlementInfoConfirm", nullptr, true},
    {"QueryContract", nullptr, true},
    {"QueryMaxOrderVolume", nullptr, true},
    {"OrderInsert", nullptr, true},
    {"OrderAction", nullptr, true},
    {"QueryTradeStatistics", nullptr, true},
    {"QueryTradingAccount", nullptr, true},
    {"QueryInvestorPosition", nullptr, true},
    {"QuerySinglePosition", nullptr, true},
    {"QueryTrade", nullptr, true},
    {"QueryOrder", nullptr, true},
    {"QuerySingleOrder", nullptr, true},
    {"ChangePassword", nullptr, true},
    {"IOfundChangePassword", nullptr, false},
    {"IOfundPwdValidate", nullptr, false},
    {"ProcessCloseToday", nullptr, true},
    {"QueryInvestorPositionDetail", nullptr, true},
    {"QueryBrokerNotice", nullptr, true},
    {"GetExchangeID", nullptr, false},
    {"QueryBank", nullptr, false},
    {"QueryBankAccount", nullptr, false},
    {"QueryBankBalance", nullptr, false},
    {"QueryBankTransferDetail", nullptr, false},
    {"QueryFutureToBankLimit", nullptr, false},
    {"TransferBankToFuture", nullptr, false},
    {"TransferFutureToBank", nullptr, false},
    {"QueryCFMMC", nullptr, false},
};

void SetSlot(int slot, void* value) {
    // The offset is slot times the pointer size, so with 8-byte pointers slot 8 is written at byte
    // 64. The slot is not range-checked; the loops here stay within 0 to 39.
    memcpy(reinterpret_cast<char*>(&TraderApi) + size_t(slot) * sizeof(void*), &value, sizeof value);
}

void NullSlotsAfterFirst() {
    // Starts at 1, so slot 0 keeps what the binding loop wrote there, while the required
    // functions, which begin at slot 1, become null.
    for (int i = 1; i < kTraderApiSlots; ++i) SetSlot(i, nullptr);
}

void ShowBindingError(HWND owner, const char* text) {
    MessageBoxA(owner, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// Events the old library queued carry its records; they go back to it before another library takes the table.
void ReturnQueuedEvents(HWND owner) {
    // Without TraderDllFree the records cannot be given back, so the queue is left untouched. That
    // is the case before the first binding and after a refused one.
    if (!owner || !TraderApi.TraderDllFree) return;
    MSG msg;
    // The filter takes trade events of this one window and leaves its other messages queued.
    // Events without a record are removed too, but nothing is freed for them.
    while (PeekMessageA(&msg, owner, WM_TRADE_EVENT, WM_TRADE_EVENT, PM_REMOVE))
        if (TradeEventCarriesRecord(msg.wParam, msg.lParam))
            TraderApi.TraderDllFree(reinterpret_cast<void*>(msg.lParam));
}

HMODULE Loaded(const char* name) {
    // A module already in the process is found without raising its load count, so binding again
    // does not pile up references. Null comes back only when loading fails as well.
    HMODULE module = GetModuleHandleA(name);
    return module ? module : LoadLibraryA(name);
}

}  // namespace

const TraderApiSlot& TraderApiSlotAt(int slot) {
    return kSlots[slot];
}

void* TraderApiSlotValue(int slot) {
    void* value;
    memcpy(&value, reinterpret_cast<const char*>(&TraderApi) + size_t(slot) * sizeof(void*), sizeof value);
    return value;
}

bool TradeEventCarriesRecord(WPARAM wParam, LPARAM lParam) {
    if (!lParam) return false;
    // The low word of wParam is the event code and the high word its status.
    const unsigned code = LOWORD(wParam), status = HIWORD(wParam);
    switch (TradeEventCode(code)) {
        case TradeEventCode::ConnectionState:
        case TradeEventCode::ServerIndex:
        case TradeEventCode::SessionState:
            return false;  // an int, or nothing
        case TradeEventCode::PasswordChanged:
        case TradeEventCode::IOFundPasswordChanged:
        case TradeEventCode::IOFundPasswordChecked:
            // With status 0 the LParam is a number and must not reach TraderDllFree; with status
            // 3, say, it is an allocated text and must.
            return status != 0;  // success carries an int, failure a text
        default:
            // Codes above AccountFlag are not known to carry a record, so their LParam is never
            // treated as a pointer to free.
            return code <= unsigned(TradeEventCode::AccountFlag);
    }
}

int TradeDllBinding(HWND owner, int seatIndex) {
    if (!Loaded("kcore.dll")) return 0;
    const std::string file = TraderSeatMgr::Instance()->GetSeatLibrary(seatIndex);
    if (!IsPlainFileName(file.c_str())) return 0;
    HMODULE library = Loaded(file.c_str());
    if (!library) return 0;
    // Remembers the library across calls, so that a change of library can be told from binding the
    // same one again.
    static HMODULE boundLibrary = nullptr;
    // Must run before the loop below overwrites TraderDllFree, since a record has to be freed by
    // the library that allocated it. When the same library is bound again, its events stay queued
    // and remain valid.
    if (boundLibrary && boundLibrary != library) ReturnQueuedEvents(owner);
    boundLibrary = library;
    bool complete = true;
    for (int i = 0; i < kTraderApiSlots; ++i) {
        FARPROC f = GetProcAddress(library, kSlots[i].name);
        if (!f && kSlots[i].alternate) f = GetProcAddress(library, kSlots[i].alternate);
        // A missing export is written as null too, so no pointer of the library bound before
        // survives in the slot.
        SetSlot(i, reinterpret_cast<void*>(f));
        // The loop goes on after a missing export; only required ones make the binding fail, an
        // optional one just leaves its slot null.
        if (!f && kSlots[i].required) complete = false;
    }
    if (!complete) {
        NullSlotsAfterFirst();
        ShowBindingError(owner, "交易初始化失败，请重新安装本软件。  ");
        return 0;
    }
    // The call needs no null test, because GetTraderDllVersion is a required slot and an
    // incomplete table has already returned. The match is exact: 26 and 28 are both refused.
    if (TraderApi.GetTraderDllVersion() == TRADER_DLL_VERSION) return 1;
    NullSlotsAfterFirst();
    ShowBindingError(owner, "文件 sfittrader.dll 不匹配，交易初始化失败。  ");
    return 0;
}
