// The dispatcher's shared rules, the connection and session events, the contracts reply and the order events.
#include "trading/trade_events.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "trading/insert_order.h"
#include "trading/trade_events_view.h"
#include "trading/stop_monitor.h"
#include "trading/order_scripts.h"
#include "trading/pending_orders.h"
#include "trading/trade_init.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_sort.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Takes the broker library's events from the main window, routes them by code, and keeps the
// session state and the order store in step with them. The login advances through s_.TradingPage:
// loaded contracts lead to the orders query, the end of the orders to the trades query, and a
// failed orders query on the way closes the session. Query rows and pushes can arrive interleaved,
// so both are merged into one order store, matched by order reference and kept from moving an
// order backwards. Records belong to the library: a handler copies what it needs and then gives
// the record back through HandBack.
template <size_t N>
std::string Field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Copies at most fromSize bytes or N - 1, whichever is less, and zeroes the rest, so the target
// ends in a zero even when the source has none. With fromSize 31 and a 32-byte target, up to 31
// characters are kept.
template <size_t N>
void CopyField(char (&to)[N], const char* from, size_t fromSize) {
    const size_t n = strnlen(from, fromSize < N - 1 ? fromSize : N - 1);
    memcpy(to, from, n);
    memset(to + n, 0, N - n);
}

// Compares without regard to case and reads at most 32 bytes of either side, so a reference that
// fills its field needs no closing zero. Blanks count here, though OrderTimeOf strips them from
// its key.
bool SameRef(const char* a, const char* b) {
    return EqualsNoCase(std::string_view(a, strnlen(a, 32)), std::string_view(b, strnlen(b, 32)));
}

const char kLinkLostWarning[] =
    "与交易服务器的网络连接已断开，正在重新连接。网络断开期间，止损止盈、条件单等功能将不可用。  \n\n要提高网络的可"
    "靠性，登录交易时应选择与您网络类型对应的交易站点，即电信用户登录电信站点、\n联通用户登录联通站点。交易期间，请勿"
    "运行占用网络带宽大的程序。\n\n本信息每日仅提示一次。";

}  // namespace

// A search through the table, not a range check, because the codes have gaps: 18 to 20 and 31 to
// 34 are unused.
bool IsHandledTradeEvent(unsigned code) {
    for (TradeEventCode c : kTradeEventCodes)
        if (unsigned(c) == code) return true;
    return false;
}

// The label and event views are fetched from the frame during construction, so the frame must be
// able to supply both before the dispatcher is made.
TradeEvents::TradeEvents(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame,
                         TradeLists& lists, PositionBook& book, StopFiles& stopFiles, PendingOrders& pending,
                         AutoOrders& scripts, StopMonitor& monitor, AutoConfirm& confirm, AccountPages& account,
                         TradePanelState& panels, char& accountCalcFlag)
    : frame_(frame),
      stores_(stores),
      log_(log),
      labels_(frame.LabelsView()),
      s_(session),
      view_(frame.EventsView()),
      lists_(lists),
      book_(book),
      stopFiles_(stopFiles),
      pending_(pending),
      scripts_(scripts),
      monitor_(monitor),
      confirm_(confirm),
      account_(account),
      panels_(panels),
      accountCalcFlag_(accountCalcFlag) {}

TradeEvents::~TradeEvents() = default;

// Does nothing for a null record or a library without the free export. A record must pass through
// here once, after its last use.
void TradeEvents::HandBack(LPARAM record) {
    if (record && TraderApi.TraderDllFree) TraderApi.TraderDllFree(reinterpret_cast<void*>(record));
}

// awaited counts the queries whose end has not come; an error or a null record ends one. With
// awaited at 2, the older query's rows are handed back and refused, and its end lowers the count
// to 1 but is refused too, since superseded was taken before. The next rows are the current
// query's. On false the record is already gone and the caller must not touch it.
bool TradeEvents::CurrentListReply(int& awaited, unsigned status, LPARAM record) {
    const bool superseded = awaited > 1;
    if ((status != 0 || !record) && awaited > 0) --awaited;
    if (superseded) HandBack(record);
    return !superseded;
}

void TradeEvents::PostLinkEvent() {
    // Posted, not sent, so the window handles it after the current event is done.
    if (HWND w = frame_.FrameWindow()) PostMessageA(w, WM_LINK_EVENT, 0, 0);
}

// The box runs its own message loop, so further trade events can be handled before it returns.
// State that must hold for them has to be set before the call.
int TradeEvents::Box(const char* text, const char* title, UINT icon) {
    return MessageBoxA(frame_.FrameWindow(), text, title, MB_OK | icon | MB_TOPMOST);
}

// Builds a path in the folder of the account logged in, such as UserPath, the investor id, then
// \Consign.ini. The id is asked of the library on each call, so the path follows a change of
// account.
std::string TradeEvents::SettingsFile(const char* name) const {
    char investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    return std::string(UserPath) + investor + "\\" + name;
}

// The message comes last, once stage 0 has gone back to the login page. The text may point into an
// event's record, so callers hand that record back after this returns.
void TradeEvents::CloseSession(const char* text) {
    view_.CloseTrading();
    view_.InitTradePanel(0);
    ShowLabel10(text);
}

void TradeEvents::ShowLabel10(const std::string& text) {
    labels_.ShowLoginMessage(text);
}

LRESULT TradeEvents::OnTradeEvent(WPARAM wParam, LPARAM lParam) {
    // An empty function table means no library is bound, so events still waiting in the queue are
    // dropped.
    if (!TraderApi.GetTraderDllVersion) return 0;
    const unsigned code = LOWORD(wParam), status = HIWORD(wParam);
    // For an unknown code lParam may be a plain number, so it is neither read nor handed back.
    if (!IsHandledTradeEvent(code)) return 0;
    switch (TradeEventCode(code)) {
        case TradeEventCode::ConnectionState:
            // Here and for SessionState lParam is a number, not a record, so there is nothing to
            // hand back.
            OnConnectionState(int(lParam));
            break;
        case TradeEventCode::ServerIndex:
            OnServerIndex(status);
            break;
        case TradeEventCode::SessionState:
            OnSessionState(int(lParam));
            break;
        case TradeEventCode::AccountFlag:
            OnAccountFlag(lParam);
            break;
        case TradeEventCode::LoginComplete:
            OnLoginComplete(status, lParam);
            break;
        case TradeEventCode::LoginSequenceDone:
            OnLoginSequenceDone(status, lParam);
            break;
        case TradeEventCode::Instrument:
            OnInstrument(status, lParam);
            break;
        case TradeEventCode::SettlementInfo:
            OnSettlementInfo(status, lParam);
            break;
        case TradeEventCode::SettlementConfirmed:
            OnSettlementConfirmed(status, lParam);
            break;
        case TradeEventCode::BrokerNotice:
            OnBrokerNotice(status, lParam);
            break;
        case TradeEventCode::SystemMessage:
            OnSystemMessage(lParam);
            break;
        case TradeEventCode::OrderInsertReply:
            OnOrderInsertReply(status, lParam);
            break;
        case TradeEventCode::OrderActionReply:
            OnOrderActionReply(status, lParam);
            break;
        case TradeEventCode::OrdersReply:
            OnOrdersReply(status, lParam);
            break;
        case TradeEventCode::OrderPush:
            OnOrderPush(lParam);
            break;
        case TradeEventCode::TradePush:
            OnTradePush(status, lParam);
            break;
        case TradeEventCode::TradesReply:
            OnTradesReply(status, lParam);
            break;
        case TradeEventCode::PositionsReply:
        case TradeEventCode::PositionDetailReply:
            OnPositions(code, status, lParam);
            break;
        case TradeEventCode::Funds:
            OnFunds(status, lParam);
            break;
        case TradeEventCode::MaxVolumeReply:
            OnMaxVolume(status, lParam);
            break;
        case TradeEventCode::TradingAccountReply:
            OnTradingAccount(status, lParam);
            break;
        case TradeEventCode::CfmmcReply:
            OnCfmmcReply(status, lParam);
            break;
        case TradeEventCode::BankList:
            OnBankList(status, lParam);
            break;
        case TradeEventCode::BankAccount:
            OnBankAccount(status, lParam);
            break;
        case TradeEventCode::BankRecordUpdate:
            OnBankRecordUpdate(lParam);
            break;
        case TradeEventCode::BankBalance:
            OnBankBalance(status, lParam);
            break;
        case TradeEventCode::TransferDetails:
            OnTransferDetails(status, lParam);
            break;
        case TradeEventCode::BankToFutureResult:
        case TradeEventCode::FutureToBankResult:
            OnTransferResult(code, status, lParam);
            break;
        case TradeEventCode::PasswordChanged:
        case TradeEventCode::IOFundPasswordChanged:
        case TradeEventCode::IOFundPasswordChecked:
            OnPasswordEvent(code, status, lParam);
            break;
        default:
            // Each code in the table has a case above, so this is reached only by a code added to
            // the table without one; its record still goes back to the library.
            if (TradeEventCarriesRecord(wParam, lParam)) HandBack(lParam);
            break;
    }
    return 0;
}

void TradeEvents::OnConnectionState(int state) {
    // Cleared even when nobody is logged in: a change of the connection breaks off a refresh that
    // was running.
    s_.RefreshChainActive = 0;
    if (!TradingLoggedIn(s_.TradingPage)) return;
    // Compared before the new state is stored. Going from -1 to 1 is a reconnection and refreshes
    // the lists; going from 0 to 1 is not.
    const bool reconnected = s_.TradeLinkState < 0 && state > 0;
    s_.TradeLinkState = state;
    view_.ShowAreaIfFloating();
    view_.ShowLinkState();
    if (reconnected) {
        s_.LastQueryTick = 0;
        RefreshAll();
    }
    if (state == -1) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // Year, month and day as one number, so a later day compares greater; a missing lndw reads
        // as 0 and lets the warning appear.
        const unsigned today = unsigned(now.wYear) * 10000 + now.wMonth * 100u + now.wDay;
        const std::string file = SettingsFile("Consign.ini");
        const unsigned shown = GetPrivateProfileIntA("Config", "lndw", 0, file.c_str());
        if (shown < today) {
            char text[16];
            snprintf(text, sizeof text, "%u%02u%02u", unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay));
            // Stored before the box opens: another loss event handled while it is up then finds
            // today's date and shows no second box.
            WritePrivateProfileStringA("Config", "lndw", text, file.c_str());
            Box(kLinkLostWarning, "警告", MB_ICONWARNING);
        }
    }
}

void TradeEvents::OnServerIndex(unsigned index) {
    view_.SelectServer(index);
}

void TradeEvents::OnSessionState(int value) {
    if (value == 0) {
        OnSessionDropped();
        return;
    }
    // The low word is the state, the high word the exchange's number: 0x00030001 is state 1 of
    // exchange 3.
    const unsigned state = LOWORD(value), exchange = HIWORD(value);
    if (state == 1 || state == 2) {
        if (!TraderApi.GetExchangeID) return;
        char id[9] = {};
        TraderApi.GetExchangeID(int(exchange), id);
        id[8] = 0;
        // State 1 fires the orders kept for the opening of that exchange; state 2 is only logged.
        // The record is written before the firing, so the log shows the cause ahead of its orders.
        const std::string text = (state == 1 ? "1|" : "2|") + std::string(id);
        log_.Write(3016, text.c_str());
        if (state == 1) {
            pending_.FirePendingOrders(id);
            scripts_.FireOpenConditionOrders(id);
        }
    } else if (state == 3) {
        Box("您的账号可能在其他地方登录。", "登录断线", MB_ICONWARNING);
    }
}

void TradeEvents::OnAccountFlag(LPARAM record) {
    if (!record) return;
    // The byte is copied before the record goes back; a null record leaves the flag as it was.
    accountCalcFlag_ = *reinterpret_cast<const char*>(record);
    HandBack(record);
}

void TradeEvents::OnInstrument(unsigned status, LPARAM record) {
    char investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    // Lets the contract list drive the login through callbacks without knowing the dispatcher. The
    // object lives for this one call, so it must not be kept.
    class Steps : public ContractListSteps {
      public:
        explicit Steps(TradeEvents& events) : e_(events) {}
        void CloseSession(const char* text) override { e_.CloseSession(text); }
        void ShowProgress(const char* text) override { e_.ShowLabel10(text); }
        void LoadAutoStopDefaults() override { e_.monitor_.LoadAutoStopDefaults(); }
        void Loaded() override {
            e_.view_.FillContractBoxes(e_.contracts_.BoxCodes());
            LoadContractShortcuts(e_.stores_.contractShortcuts);
            char day[16] = {};
            if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
            // Loaded here, and again in OnOrdersReply once the day's orders are complete.
            e_.pending_.LoadPendingOrders();
            // Without a trade date from the library the text stays empty and atoi gives 0.
            e_.scripts_.LoadConditionOrders(atoi(day));
            // Set before the query goes out: OnOrdersReply reads this page to tell the login's
            // query from a later refresh, and so whether a failure closes the session.
            e_.s_.TradingPage = TradingPage::OrdersAwaited;
            e_.view_.LayOutTradePages();
            if (e_.panels_.positionGrouping) e_.view_.ChooseProductView();
            e_.QueryOrders();
        }

      private:
        TradeEvents& e_;
    } steps(*this);
    // The record's meaning depends on the status: a contract for 0, an error text otherwise. At
    // most one of the two pointers is set, and a null record leaves both null.
    const auto* contract = status == 0 ? reinterpret_cast<const CVexaInstrumentField*>(record) : nullptr;
    const char* failure = status != 0 ? reinterpret_cast<const char*>(record) : nullptr;
    contracts_.OnEvent(status, contract, failure, investor, stores_.contracts, stores_.productGroups, steps);
    // Handed back after the event, so whatever the contract list keeps must have been copied by
    // then.
    HandBack(record);
}

// Orders ------------------------------------------------------------------------------------------------------------

CVexaOrderField TradeEvents::TakeOrder(LPARAM record) const {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    if (IsForlinkSystem || IsWxbxgSystem) {
        memcpy(&o, reinterpret_cast<const void*>(record), sizeof o);
    } else {
        PackedOrderRecord p;
        memcpy(&p, reinterpret_cast<const void*>(record), sizeof p);
        o = WidenPackedOrder(p);
    }
    // Texts end within their fields, whatever the library left in them.
    o.code[31] = o.orderRef[31] = o.orderSysId[31] = o.remark[63] = o.text246[31] = 0;
    o.exchangeId[7] = o.insertTime[8] = o.cancelTime[8] = o.text278[8] = 0;
    return o;
}

// The order time lives in ordrtime.ini for the trading day: a push's own time is kept there, an order without one
// takes it back (a push without one, and without a kept one, takes the local time).
void TradeEvents::OrderTimeOf(CVexaOrderField& order, bool push) {
    const std::string file = SettingsFile("ordrtime.ini");
    // Blanks are removed so that a padded and an unpadded reference find the same key.
    const std::string key = RemoveBlanks(order.orderRef);
    if (order.insertTime[0]) {
        if (push) WritePrivateProfileStringA("Insert", key.c_str(), order.insertTime, file.c_str());
        return;
    }
    char kept[9] = {};
    GetPrivateProfileStringA("Insert", key.c_str(), "", kept, sizeof kept, file.c_str());
    if (!kept[0] && push) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The remainders hold each part to two digits, so the text is exactly 8 characters and
        // fits kept with its zero.
        snprintf(kept, sizeof kept, "%02u:%02u:%02u", unsigned(now.wHour % 100), unsigned(now.wMinute % 100),
                 unsigned(now.wSecond % 100));
    }
    // For a query row with nothing kept this copies an empty text: the local time would be that of
    // the query, not of the order.
    memcpy(order.insertTime, kept, sizeof order.insertTime);
}

void TradeEvents::OnOrderInsertReply(unsigned status, LPARAM record) {
    // Status 0 is an accepted request and needs no message; the order's state is taken from the
    // order events.
    if (status == 0) {
        HandBack(record);
        return;
    }
    if (record) {
        const char* reply = reinterpret_cast<const char*>(record);
        const OrderRefusal refusal = ReadOrderRefusal(reply, strlen(reply));
        log_.WriteArgs(3012, "1||", refusal.reason.c_str());
        // The advice on the closing volume is added to the box alone; the log keeps the plain
        // reason.
        const std::string text = refusal.closeVolume ? refusal.reason + kCloseVolumeAdvice : refusal.reason;
        Box(text.c_str(), "错误", MB_ICONWARNING);
        HandBack(record);
    } else {
        Box("系统内存不足。", "错误", MB_ICONERROR);
    }
    // Focus is given back only while the trade area is visible, so that a hidden panel does not
    // take the keyboard.
    HWND area = frame_.AreaWindow();
    if (area && IsWindowVisible(area)) view_.RestoreTradeAreaFocus();
}

void TradeEvents::OnOrderActionReply(unsigned status, LPARAM record) {
    if (status == 0) {
        HandBack(record);
        return;
    }
    // A failed cancel that belongs to a script is dealt with there, without a box or a log line
    // here.
    if (record && scripts_.HandleScriptCancelError(reinterpret_cast<const void*>(record))) {
        HandBack(record);
        return;
    }
    std::string text;
    if (record) {
        // The order reference's 32 bytes, then the error text to its zero.
        const char* error = reinterpret_cast<const char*>(record) + 32;
        // Reads at most 1024 bytes, so a missing zero cannot run on without end.
        text.assign(error, strnlen(error, 1024));
    }
    log_.WriteArgs(3014, "1|", record ? text.c_str() : "系统内存不足");
    Box(record ? text.c_str() : "撤单出错，系统内存不足。", "错误", MB_ICONERROR);
    view_.RestoreTradeAreaFocus();
    HandBack(record);
}

void TradeEvents::OnOrdersReply(unsigned status, LPARAM record) {
    // The record of a superseded reply was already handed back inside, so returning is all that is
    // left.
    if (!CurrentListReply(s_.OrderListsAwaited, status, record)) return;
    if (status != 0) {
        const char* text = record ? reinterpret_cast<const char*>(record) : "查询当日委托失败，系统内存不足。";
        // During the login the failure ends the session. Later it is shown in a box, except on the
        // page of today's orders, where it passes silently.
        if (s_.TradingPage == TradingPage::OrdersAwaited) {
            CloseSession(text);
        } else if (s_.TradingPage != TradingPage::TodayOrders) {
            Box(text, "提示", MB_ICONERROR);
            view_.RestoreOrderPanelFocus();
        }
        // After the last use of text, which may point into this record.
        HandBack(record);
        s_.RefreshChainActive = 0;
        // The chain stops here, so positions are still awaited only if a separate position query
        // is under way.
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;
        return;
    }
    if (record) {
        CVexaOrderField o = TakeOrder(record);
        HandBack(record);
        // A query row does not write its time to the file, but takes the kept one if it has none.
        OrderTimeOf(o, false);
        // A push queued behind the query's clearing may have stored this order already: merge into it.
        EArray<CVexaOrderField>& orders = stores_.orders;
        int index = -1;
        for (int i = 0; i < orders.GetCount() && index < 0; ++i)
            if (SameRef(orders.GetItems()[i].orderRef, o.orderRef)) index = i;
        if (index >= 0) {
            CVexaOrderField& stored = orders.GetItems()[index];
            // Skipped when the store is ahead: with 3 traded in the store and 2 in the row, a push
            // has overtaken the query and the row would set it back.
            if (stored.tradedVolume <= o.tradedVolume) MergeOrder(stored, o);
        } else {
            index = AddOrderMerged(orders, o);
        }
        if (index < 0) {
            if (s_.TradingPage == TradingPage::OrdersAwaited)
                ShowLabel10("内存不足，部分委托未能保存，程序可能无法正常运行。");
            // Remembered until the list ends, so many lost rows make one log line.
            s_.OrderLossFlag = 1;
        } else if (s_.TradingPage == TradingPage::OrdersAwaited) {
            char text[64];
            snprintf(text, sizeof text, "正在查询当日委托...%i", orders.GetCount());
            ShowLabel10(text);
        }
        return;
    }
    // A null record with status 0 is the end of the list: the rows are in, so sorting and totals
    // are done once here.
    if (s_.OrderLossFlag) log_.Write(0, "2|内存不足，部分委托未能保存");
    SortOrders();
    lists_.RecalcFrozenVolumes();
    pending_.LoadPendingOrders();
    lists_.OnOrderRadioClick(s_.TradingPage);
    if (s_.TradingPage == TradingPage::OrdersAwaited) {
        // The page moves on before the trades query is sent, as with the orders query in
        // OnInstrument.
        s_.TradingPage = TradingPage::TradesAwaited;
        view_.LayOutTradePages();
        QueryTrades();
    } else if (s_.RefreshChainActive == 1) {
        QueryTrades();
    } else {
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;  // the chain stopped: no positions list comes
    }
    PostLinkEvent();
}

// Sorts in place, so indexes and pointers into the order store taken before the call may point to
// another order afterwards.
void TradeEvents::SortOrders() {
    qsort(stores_.orders.GetItems(), size_t(stores_.orders.GetCount()), sizeof(CVexaOrderField), CompareOrderNumber);
}

void TradeEvents::OnOrderPush(LPARAM record) {
    if (!record) {
        log_.Write(0, "2|内存不足，部分委托未能保存");
        return;
    }
    CVexaOrderField p = TakeOrder(record);
    HandBack(record);
    EArray<CVexaOrderField>& orders = stores_.orders;
    // Searches anew on each call, since the store may change between the steps below.
    auto find = [&]() -> int {
        for (int i = 0; i < orders.GetCount(); ++i)
            if (SameRef(orders.GetItems()[i].orderRef, p.orderRef)) return i;
        return -1;
    };
    // A fill report (volume 0) tells its fill and what stays open: neither is negative.
    if (!std::isfinite(p.price) || p.volume < 0 ||
        (p.volume == 0 && (p.tradedVolume < 0 || p.remainingAfterFill < 0))) {
        char text[96];
        snprintf(text, sizeof text, "2|委托%s的价格或数量无效", p.orderRef);
        log_.Write(0, text);
        PostLinkEvent();
        return;
    }
    // A push with a volume describes the whole order; a volume of 0 marks a fill report, whose
    // tradedVolume is that single fill.
    if (p.volume != 0) {
        const int i = find();
        if (i >= 0) {
            const CVexaOrderField& s = orders.GetItems()[i];
            // '0' is fully traded and '5' cancelled; neither status may go back to an open one.
            const bool final = s.orderStatus == '0' || s.orderStatus == '5';
            const bool pushFinal = p.orderStatus == '0' || p.orderStatus == '5';
            // Older than what is stored; also a cancel after all was traded.
            if (s.tradedVolume > p.tradedVolume || (final && !pushFinal) ||
                (s.orderStatus == '0' && p.orderStatus == '5'))
                MergeOrder(p, s);
        }
    } else {
        // The trade is built before p is merged with the stored order, while p.tradedVolume still
        // holds this one fill.
        TradeLibTradeRecord t;
        memset(&t, 0, sizeof t);
        CopyField(t.code, p.code, 31);
        CopyField(t.orderRef, p.orderRef, 31);
        CopyField(t.tradeId, p.text246, 31);
        CopyField(t.orderSysId, p.orderSysId, 31);
        CopyField(t.tradeTime, p.insertTime, 8);
        t.direction = p.direction;
        t.offsetFlag = p.offsetFlag;
        t.hedgeFlag = p.hedgeFlag;
        t.price = p.price;
        t.volume = p.tradedVolume;
        const int i = find();
        if (i >= 0) {
            CVexaOrderField& s = orders.GetItems()[i];
            const int64_t remaining = int64_t(s.volume) - s.tradedVolume;
            // The volume open before this fill, by the report's own account. Take volume 10, 4
            // traded, so 6 remaining. A fill of 2 leaving 4 claims 6: the next fill, giving 6
            // traded. A fill of 2 leaving 1 claims 3: fills in between were missed, so traded is
            // 10 - 1 = 9. A fill of 2 leaving 6 claims 8: an old report, already counted, and 4
            // stays. The sums use 64 bits so that large values cannot overflow.
            const int64_t claimed = int64_t(p.remainingAfterFill) + p.tradedVolume;
            const int64_t traded = claimed < remaining    ? int64_t(s.volume) - p.remainingAfterFill
                                   : claimed == remaining ? int64_t(s.tradedVolume) + p.tradedVolume
                                                          : s.tradedVolume;
            s.tradedVolume = int32_t(std::clamp<int64_t>(traded, INT32_MIN, INT32_MAX));
            // An old report must not change the status either, so these fields are taken just for
            // a current or newer one.
            if (claimed <= remaining) {
                s.orderStatus = p.orderStatus;
                s.submitStatus = p.submitStatus;
                memcpy(s.remark, p.remark, sizeof s.remark);
                memcpy(s.orderSysId, p.orderSysId, sizeof s.orderSysId);
                s.remainingAfterFill = 0;
            }
            // Completes the push from the stored order, so from here on p carries the order's
            // running total and not the single fill.
            MergeOrder(p, s);
        }
        // Called directly, not posted, because t is a local that ends with this block. Status 1
        // marks a trade built here, which is not library memory.
        OnTradeEvent(TradeEventParam(TradeEventCode::TradePush, 1), reinterpret_cast<LPARAM>(&t));
    }
    OrderTimeOf(p, true);
    // Looked up again, as the trade event above ran other handlers in between.
    const int i = find();
    bool known = i >= 0;
    if (known) {
        CVexaOrderField& s = orders.GetItems()[i];
        MergeOrder(s, p);
        s.queuedSinceTick = 0;
        // The frozen volumes below are computed from the merged order, not from the bare push.
        p = s;
        scripts_.TrackScriptOrderState(&s);
        lists_.OrderChanged(i);
    } else if (p.tradedVolume >= 0) {
        CVexaOrderField n;
        memset(&n, 0, sizeof n);
        MergeOrder(n, p);
        if (n.orderStatus == '3' && n.submitStatus == '0') {
            const uint32_t tick = GetTickCount();
            // 0 means not queued, so a tick count that happens to be 0 is stored as 1. The mark is
            // cleared by the next push for the order.
            n.queuedSinceTick = tick ? tick : 1;
        }
        // A limit order at price 0 is kept as a market order; the push itself is left unchanged.
        if (p.price == 0 && p.priceType == kPriceLimit) n.priceType = kPriceMarket;
        n.remainingAfterFill = 0;
        const int added = orders.Add(n);
        // The script engine is told even when storing failed, with a null pointer in place of the
        // order.
        scripts_.TrackScriptOrderState(added >= 0 ? &orders.GetItems()[added] : nullptr);
        if (added < 0) {
            log_.Write(0, "2|内存不足，部分委托未能保存");
        } else if (pending_.HasPendingOrders()) {
            // Pending orders sit among today's orders, so the new order may have to move. Sorting
            // makes the index in added stale, and the whole list is refilled instead of one row.
            SortOrders();
            lists_.OnOrderRadioClick(s_.TradingPage);
        } else {
            lists_.OrderChanged(added);
        }
        known = true;
    }
    // Skipped just for an order not in the store whose push carries a negative traded volume;
    // nothing was stored for it.
    if (known) lists_.RecalcFrozenVolumesForOrder(p);
    PostLinkEvent();
}
