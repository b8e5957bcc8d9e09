// The condition orders' store, file and triggers in the automatic orders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/common_calculator.h"
#include "core/ctime32.h"
#include "core/damaged_file.h"
#include "core/login_result.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/whole_file.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/order_scripts.h"
#include "trading/stop_monitor.h"
#include "trading/trade_frame.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_stores.h"
#include "trading/trading_settings.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Stop and profit prices at or below this count as not set, so a stored 0.0 never takes part in
// the price checks of a by-hand firing.
constexpr double kSet = 0.0001;
constexpr uint8_t kConditionRight = 0x08;

// A quote field marked invalid becomes 0, which the callers below read as "no price"; without this
// the marker itself would be compared with triggers.
int32_t OrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

// Compares the low byte and the upper 16 bits and ignores bits 8 to 15: 0x00120301 and 0x00120701
// are the same instrument, 0x00130301 is another.
bool SameInstrument(uint32_t a, uint32_t b) {
    // Market index and instrument index; the variety byte may be stale.
    return (a & 0xFFu) == (b & 0xFFu) && (a >> 16) == (b >> 16);
}

// A contract without a name-table entry is shown with 2 decimals, so a text can be built even when
// the quote side does not know it.
int DecimalsOf(uint32_t stkptr) {
    const NAMEITEM* item = GetNameItem(STKPTR(stkptr));
    return item ? item->decimals : 2;
}

// Packs the time into one number that sorts like the clock within a day: 09:05:07 gives 90507.
// Differences between two such numbers are not seconds.
unsigned Hhmmss(const CTime32& t) {
    return unsigned(t.hour) * 10000 + unsigned(t.minute) * 100 + unsigned(t.second);
}

// Kind 0 fires at or above the trigger, and everything else is taken as at or below it, so
// ConditionPriceTrigger must have accepted the order first. A price equal to the trigger meets
// either kind.
bool Meets(const ConditionOrder& o, double value) {
    return o.triggerKind == 0 ? value >= o.trigger : value <= o.trigger;
}

}  // namespace

// An empty path means there is no account folder; load and save then leave the disk alone.
std::string AutoOrders::ConditionFile() {
    const std::string folder = AccountFolder();
    return folder.empty() ? folder : folder + "DEALLIST.SET";
}

std::string AutoOrders::DealedFile() {
    const std::string folder = AccountFolder();
    return folder.empty() ? folder : folder + "Dealed.dat";
}

int AutoOrders::ConditionBox(const char* text, const char* title, UINT icon) {
    return MessageBoxA(frame_.FrameWindow(), text, title, MB_OK | icon | MB_TOPMOST);
}

// The identity is given here, whatever id the caller's order carries. The counter moves on only
// after a successful add, and a negative result means the order was not stored.
int AutoOrders::AddConditionOrder(const ConditionOrder& order) {
    ConditionOrder copy = order;
    copy.id = nextConditionId_;
    const int index = conditions_.Add(copy);
    if (index >= 0) ++nextConditionId_;
    return index;
}

// Indexes shift with each deletion, so code that must find an order again later looks it up by id.
// Gives -1 once the order is gone.
int AutoOrders::FindConditionOrder(uint32_t id) const {
    for (int i = 0; i < conditions_.GetCount(); ++i)
        if (conditions_.GetItems()[i].id == id) return i;
    return -1;
}

// Rebuilds the store from the account's file. The contract table must be loaded first, because a
// record whose code is not found there is left out. A missing or unreadable file leaves the store
// empty.
void AutoOrders::LoadConditionOrders(int tradeDate) {
    conditions_.SetCount(0);
    const std::string file = ConditionFile();
    std::string bytes;
    if (file.empty() || !ReadFileWhole(file, bytes)) return;
    if (!HasConditionMagic(bytes)) {
        // The foreign file is moved away before the save, which then writes a new file holding
        // just the magic, since the store was emptied above.
        MoveDamagedFileAside(file.c_str());
        SaveConditionOrders();
        return;
    }
    const ConditionReadResult r =
        ReadConditionRecords(bytes.data() + sizeof kConditionFileMagic, bytes.size() - sizeof kConditionFileMagic);
    for (const std::string& text : r.skipped) log_.Write(0, text.c_str());
    for (ConditionOrder o : r.records) {
        // Dates compare as plain YYYYMMDD numbers: with trading date 20240108, an expiry of
        // 20240105 is dropped and one of 20240108 is still kept. 0 means no expiry. Dropped
        // records stay in the file until the next save.
        if (o.expiry != 0 && o.expiry < tradeDate) continue;
        const CContractInfo* contract = FindTradeContract(stores_.contracts, o.code);
        if (!contract) continue;
        // The quote contract is not part of the stored record, so it is taken from today's
        // contract table.
        o.stkptr = contract->stkptr;
        if (AddConditionOrder(o) < 0) {
            ConditionBox("内存不足，部分条件单未能读入。  ", "错误", MB_ICONWARNING);
            break;
        }
    }
    if (conditions_.GetCount() > 0) frame_.UpdateSubscription(true);
}

// Writes the whole store in one replacement, then logs it and renews the subscription. These last
// two steps also run when the write failed or there is no account folder, because the store in
// memory has changed all the same.
void AutoOrders::SaveConditionOrders() {
    // Before the login's contract table is known a save would write an empty store over the file.
    if (stores_.contracts.GetCount() == 0) return;
    const std::string file = ConditionFile();
    if (!file.empty()) {
        // The magic is followed by the first 128 bytes of each order; stkptr and id lie behind
        // them and are left out. Three orders give 6 + 3 * 128 = 390 bytes.
        std::string bytes(kConditionFileMagic, sizeof kConditionFileMagic);
        for (int i = 0; i < conditions_.GetCount(); ++i)
            bytes.append(reinterpret_cast<const char*>(&conditions_.GetItems()[i]), kConditionRecordSize);
        if (!ReplaceFileWhole(file, bytes.data(), bytes.size()))
            ConditionBox("写文件失败，条件单无法保存。  ", "错误", MB_ICONWARNING);
    }
    LogConditionOrders();
    frame_.UpdateSubscription(true);
}

// Logs the store from the last order to the first and ends with an empty text. Fields the order's
// kinds do not use are written as 0, so a leftover trigger price of a timed order does not show up
// as if it counted.
void AutoOrders::LogConditionOrders() {
    for (int i = conditions_.GetCount() - 1; i >= 0; --i) {
        const ConditionOrder& o = conditions_.GetItems()[i];
        const bool price = ConditionPriceTrigger(o);
        const bool waits = o.priceKind == 1 || o.priceKind == 3;
        const SYSTEMTIME& c = o.created;
        char text[512];
        snprintf(text, sizeof text,
                 "%s|%i|%i|%i|%.3f|%i|%i|%i|%.3f|%c|%c|%i|%i|%i|%.3f|%.3f|%.3f|%i|%i|%i|%u|%u|%u|%u|%u|%u|%i|%u|%u|%u|"
                 "%u|%u|%u|",
                 o.code, int(o.triggerKind), price ? int(o.priceSource) : 0, price ? int(o.consecutive) : 0,
                 price ? o.trigger : 0.0, o.triggerKind == 3 ? int(ConditionTriggerHhmmss(o)) : 0, int(o.priceKind),
                 o.priceKind == 1 ? int(o.adjustTicks) : 0, o.priceKind == 2 ? o.orderPrice : 0.0, o.direction,
                 o.offsetFlag, int(o.volume), int(o.expiry), int(o.state), o.stopPrice, o.trailStop, o.profitPrice,
                 waits ? int(o.seconds) : 0, waits && o.reenter ? 1 : 0, 0, unsigned(c.wYear), unsigned(c.wMonth),
                 unsigned(c.wDay), unsigned(c.wHour), unsigned(c.wMinute), unsigned(c.wSecond), 0, 0u, 0u, 0u, 0u, 0u,
                 0u);
        log_.Write(3007, text);
    }
    log_.Write(3007, "");
}

// Guards the automatic firings only; FireConditionOrder does not ask it, so an order sent by hand
// passes without it.
bool AutoOrders::ConditionsMayFire() const {
    return session_.AutoOrdersArmed && FeatureRightGranted(0, kConditionRight);
}

// Fires the price orders of one instrument on a new quote. A quote without a last price is
// ignored, because last also stands in for a missing bid or ask.
void AutoOrders::CheckConditionOrders(const STKPTR& instrument, const QuoteRecord& quote) {
    if (!ConditionsMayFire() || OrZero(quote.last) == 0 || conditions_.GetCount() == 0) return;
    const TMarketData* market = instrument.market < MarketCount ? GetMarket(instrument.market) : nullptr;
    if (!market || instrument.index >= market->instrumentCount) return;
    const NAMEITEM* item = market->nameTable ? &market->nameTable[instrument.index] : nullptr;
    // Quotes hold whole numbers, triggers hold real prices: 35120 with divisor 10 is 3512.0.
    // Without a usable divisor 1000 is taken.
    const double scale = item && item->divisor ? double(item->divisor) : 1000.0;
    const RecentTrades* history = market->recentTrades ? &market->recentTrades[instrument.index] : nullptr;
    const double last = OrZero(quote.last) / scale;
    const int32_t bid = OrZero(quote.bid[0].price), ask = OrZero(quote.ask[0].price);
    // The positions match priceSource: 0 last, 1 bid, 2 ask. An empty side of the book falls back
    // to last.
    const double now[3] = {last, bid != 0 ? bid / scale : last, ask != 0 ? ask / scale : last};
    const uint32_t key = instrument.ToInt();
    bool fired = false;
    // The loop has no step of its own: firing deletes the order and moves the next one into slot
    // i, so i advances only when the order at i stays.
    for (int i = 0; i < conditions_.GetCount();) {
        const ConditionOrder& o = conditions_.GetItems()[i];
        // The test for a priceSource above 2 must stand before Meets, since the value indexes the
        // three prices.
        if (!ConditionPriceTrigger(o) || (o.state & kConditionPaused) || !SameInstrument(o.stkptr, key) ||
            o.priceSource > 2 || !Meets(o, now[o.priceSource])) {
            ++i;
            continue;
        }
        const CContractInfo* contract = FindTradeContract(stores_.contracts, o.code);
        // The order is kept and looked at again on the next quote. Passing the null on would be
        // wrong: FireConditionOrder takes a null contract as a firing by hand.
        if (!contract) {
            ++i;
            continue;
        }
        // The current quote counts as the first hit, so consecutive 3 needs 2 earlier ones. The
        // clamp keeps the look-back between 0 and 5 entries.
        const int needed = std::min(std::max(int(o.consecutive) - 1, 0), 5);
        const int32_t* previous = !history             ? nullptr
                                  : o.priceSource == 1 ? history->bid
                                  : o.priceSource == 2 ? history->ask
                                                       : history->price;
        bool met = true;
        // Each earlier price must exist and meet the trigger too; a 0 entry or a missing history
        // breaks the run. With consecutive 1 nothing earlier is needed and the loop does not run.
        for (int k = 0; k < needed && met; ++k) met = previous && previous[k] != 0 && Meets(o, previous[k] / scale);
        if (!met) {
            ++i;
            continue;
        }
        static const RecentTrades kNone{};
        LogQuoteSnapshot(log_, *contract, quote, history ? *history : kNone);
        // The reference o must not be used after the firing, which can delete its entry. Comparing
        // the counts tells whether slot i now holds the next order.
        const int before = conditions_.GetCount();
        FireConditionOrder(i, contract);
        fired = true;
        if (conditions_.GetCount() == before) ++i;  // kept: never fire it twice on one quote
    }
    if (fired) frame_.ConditionOrdersFired();
}

// queueWasEmpty must be read before the first firing, since each firing adds a step to the queue.
// An empty queue before means the script has to be started; otherwise the one in progress is run
// on, even when nothing fired this time.
void AutoOrders::AfterConditionFirings(bool fired, bool queueWasEmpty) {
    if (fired) frame_.ConditionOrdersFired();
    if (queue_.GetCount() == 0) return;
    if (queueWasEmpty)
        StartOrderScript();
    else
        RunOrderScript();
}

// Fires the unpaused orders of kind 2 whose contract belongs to the given exchange. The exchange
// names are compared without regard to case, and the field's length is bounded because it may lack
// a terminator.
void AutoOrders::FireOpenConditionOrders(const char* exchange) {
    if (!ConditionsMayFire() || !exchange) return;
    const bool queueWasEmpty = queue_.GetCount() == 0;
    bool fired = false;
    for (int i = 0; i < conditions_.GetCount();) {
        const ConditionOrder& o = conditions_.GetItems()[i];
        const CContractInfo* contract = o.triggerKind == 2 && !(o.state & kConditionPaused)
                                            ? FindTradeContract(stores_.contracts, o.code)
                                            : nullptr;
        if (!contract || !EqualsNoCase(std::string_view(contract->exchangeId,
                                                        strnlen(contract->exchangeId, sizeof contract->exchangeId)),
                                       std::string_view(exchange))) {
            ++i;
            continue;
        }
        const int before = conditions_.GetCount();
        FireConditionOrder(i, contract);
        fired = true;
        if (conditions_.GetCount() == before) ++i;
    }
    AfterConditionFirings(fired, queueWasEmpty);
}

// Fires orders whose time lies within the last minute, after a and up to b. At 09:30:20 that is
// 92920 < t <= 93020, so 93000 fires. A time that no call catches within its minute is passed
// over; one caught does not fire twice, because firing removes the order.
void AutoOrders::FireTimedConditionOrders() {
    if (!ConditionsMayFire()) return;
    const bool queueWasEmpty = queue_.GetCount() == 0;
    SYSTEMTIME st;
    GetLocalTime(&st);
    const CTime32 now(st);
    CTime32 earlier(st);
    earlier.DecMinute();
    const int b = int(Hhmmss(now));
    int a = int(Hhmmss(earlier));
    // At 00:00:30 the earlier time is 235930, larger than 30. With -1 the window takes in 0 to 30,
    // so an order for exactly midnight still fires; times before midnight are not looked at in
    // this call.
    if (a > b) a = -1;  // the minute began before midnight
    bool fired = false;
    for (int i = 0; i < conditions_.GetCount();) {
        const ConditionOrder& o = conditions_.GetItems()[i];
        const int t = int(ConditionTriggerHhmmss(o));
        const CContractInfo* contract = o.triggerKind == 3 && !(o.state & kConditionPaused) && a < t && t <= b
                                            ? FindTradeContract(stores_.contracts, o.code)
                                            : nullptr;
        if (!contract) {
            ++i;
            continue;
        }
        const int before = conditions_.GetCount();
        FireConditionOrder(i, contract);
        fired = true;
        if (conditions_.GetCount() == before) ++i;
    }
    AfterConditionFirings(fired, queueWasEmpty);
}

// Turns one order into a script step, records it in Dealed.dat and removes it from the store. A
// null contract means the trader sends it by hand, which adds the checks below. False comes back
// only when those checks refuse the order and keep it; an index out of range gives true.
bool AutoOrders::FireConditionOrder(int index, const CContractInfo* contract) {
    if (index < 0 || index >= conditions_.GetCount()) return true;
    // A copy, because the entry is deleted further down while its code and id are still needed.
    const ConditionOrder o = conditions_.GetItems()[index];
    const bool byHand = contract == nullptr;
    char text[512];
    if (byHand) {
        contract = FindTradeContract(stores_.contracts, o.code);
        if (!contract) {
            snprintf(text, sizeof text, "2|商品%s不可交易", o.code);
            log_.Write(0, text);
            // Deleted and saved before the box: a message box runs its own message loop, in which
            // the store could change and the index go stale.
            conditions_.Delete(index, 1);
            SaveConditionOrders();
            snprintf(text, sizeof text, "商品 %s 不可交易。  ", o.code);
            ConditionBox(text, "提示", MB_ICONERROR);
            return true;
        }
        // Only an opening carries stops into its step, so only an opening is checked against them.
        if (o.offsetFlag == kOffsetOpen) {
            ScriptQuote q;
            ReadScriptQuote(contract->stkptr, q);
            const bool buy = o.direction == kDirectionBuy;
            if (o.stopPrice > kSet) {
                // With method 1 a bought position is judged by the bid and a sold one by the ask,
                // the side it would be closed on; otherwise by last. A buy with stop 3500 and bid
                // 3498 is refused, since its stop would already be reached.
                const double price = TradingOptions.StopTriggerMethodL == 1 ? (buy ? q.bid : q.ask) : q.last;
                if (buy ? price <= o.stopPrice : price >= o.stopPrice) {
                    log_.Write(0, "2|最新价已超过条件单的止损价");
                    ConditionBox("最新价已达到或超过止损价，请先修改止损价。  ", "提示", MB_ICONERROR);
                    return false;
                }
            }
            if (o.profitPrice > kSet) {
                const double price = TradingOptions.StopTriggerMethodP == 1 ? (buy ? q.bid : q.ask) : q.last;
                // The mirror of the stop check: a buy is refused once the price is at or above its
                // profit price, a sell once at or below it.
                if (buy ? price >= o.profitPrice : price <= o.profitPrice) {
                    log_.Write(0, "2|最新价已超过条件单的止盈价");
                    ConditionBox("最新价已达到或超过止盈价，请先修改止盈价。  ", "提示", MB_ICONERROR);
                    return false;
                }
            }
        }
    }

    const bool price = ConditionPriceTrigger(o);
    const bool waits = o.priceKind == 1 || o.priceKind == 3;
    const SYSTEMTIME& c = o.created;
    snprintf(text, sizeof text,
             "7|%s|%s|%i|%i|%i|%.3f|%i|%i|%i|%.3f|%c|%c|%i|%i|%i|%.3f|%.3f|%.3f|%i|%i|%i|%u|%u|%u|%u|%u|%u",
             byHand ? "手动" : "自动", o.code, int(o.triggerKind), price ? int(o.priceSource) : 0,
             price ? int(o.consecutive) : 0, price ? o.trigger : 0.0,
             o.triggerKind == 3 ? int(ConditionTriggerHhmmss(o)) : 0, int(o.priceKind),
             o.priceKind == 1 ? int(o.adjustTicks) : 0, o.priceKind == 2 ? o.orderPrice : 0.0, o.direction,
             o.offsetFlag, int(o.volume), int(o.expiry), 0, o.stopPrice, o.trailStop, o.profitPrice,
             waits ? int(o.seconds) : 0, waits ? int(o.reenter) : 0, 0, unsigned(c.wYear), unsigned(c.wMonth),
             unsigned(c.wDay), unsigned(c.wHour), unsigned(c.wMinute), unsigned(c.wSecond));
    log_.Write(3010, text);

    OrderScript s;
    memset(&s, 0, sizeof s);
    s.kind = 2;
    memcpy(s.code, o.code, sizeof s.code);
    s.code[sizeof s.code - 1] = 0;
    s.direction = o.direction;
    s.offsetFlag = o.offsetFlag;
    s.hedgeFlag = o.hedgeFlag;
    s.volume = o.volume;
    s.priceMode = o.priceKind;
    // -1 stands for no automatic cancel, so a stored 0 is turned into it. The fixed and limit
    // price kinds get -1 whatever was stored.
    s.waitSeconds = o.seconds == 0 ? -1 : o.seconds;
    if (o.priceKind == 2 || o.priceKind == 5 || o.priceKind == 6) s.waitSeconds = -1;
    // For the counter and queue kinds this is an offset, not a price: 2 ticks of 5.0 give 10.0.
    // The fixed kind carries its own price and the limit kinds 0.
    s.priceValue = waits ? o.adjustTicks * contract->priceTick : o.priceKind == 2 ? o.orderPrice : 0.0;
    if (o.offsetFlag == kOffsetOpen) {
        s.stopPrice = o.stopPrice;
        s.profitPrice = o.profitPrice;
        s.trailStop = o.trailStop;
    }
    s.reenter = o.reenter;
    snprintf(s.description, sizeof s.description, "%s",
             ConditionStepDescription(o, DecimalsOf(contract->stkptr)).c_str());
    // A step that cannot be stored is lost with the order, as a sent one would be.
    queue_.Add(s);

    ConditionOrder record = o;
    if (byHand) record.state |= kConditionByHand;
    // Only the record's copy gets the firing time; the log line above has already used the
    // creation time.
    GetLocalTime(&record.created);
    const std::string file = DealedFile();
    if (!file.empty()) {
        std::string bytes;
        const bool read = ReadFileWhole(file, bytes);
        // A file of another kind is kept aside rather than written over.
        if (read && !bytes.empty() && !HasDealedMagic(bytes)) MoveDamagedFileAside(file.c_str());
        const std::string out = AppendDealed(read ? bytes : std::string(), record);
        ReplaceFileWhole(file, out.data(), out.size());
    }

    // Looked up by id rather than by the index passed in, so the deletion hits this order even if
    // the store has shifted. -1 means it is already gone.
    const int now = FindConditionOrder(o.id);
    if (now >= 0) conditions_.Delete(now, 1);
    SaveConditionOrders();
    return true;
}

// Quotes are matched to orders by stkptr, so it must follow a renewed code table or an order could
// react to another instrument's price. Nothing is saved, as the field is not part of the file.
void AutoOrders::RemapConditionOrders() {
    for (int i = 0; i < conditions_.GetCount(); ++i) {
        ConditionOrder& o = conditions_.GetItems()[i];
        o.stkptr = FuturesQuoteContract(o.code);
    }
}
