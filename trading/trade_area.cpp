// The trading area's own answers to the main window, its seats and its binding.
#include "trading/trade_area.h"

#include <utility>

#include "core/logger_library.h"
#include "trading/account_pages.h"
#include "trading/auto_confirm.h"
#include "trading/order_entry.h"
#include "trading/order_scripts.h"
#include "trading/pending_orders.h"
#include "trading/position_book.h"
#include "trading/quick_close.h"
#include "trading/stop_monitor.h"
#include "trading/stop_orders.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_init.h"
#include "trading/trade_layout.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_login.h"
#include "trading/trade_session.h"
#include "trading/trade_settle.h"
#include "trading/trade_stores.h"
#include "trading/trade_timer.h"
#include "trading/trader_api.h"
#include "trading/trader_seats.h"
#include "win32/systime.h"
#include "win32/winuser.h"

// Constructs the trading area's objects, hands them references to one another and answers the main
// window through them. Answers breaks the circular dependencies: the lists, scripts and account
// pages receive it at construction and reach the pending orders, events and settlement step
// through the area at call time, so its methods must not run before the area is fully built.
// LoadSeats fills the seat manager that BindSeatLibrary then consults while binding the broker
// library. TradeTimerStep does the recurring work, and Release finalizes the library.
class TradeArea::Answers : public PendingPurge, public PositionDetailQuery, public SettlementStep {
  public:
    explicit Answers(TradeArea& area) : area_(area) {}
    void PurgeCancelledPendingOrders() override { area_.Pending().PurgeCancelledPendingOrders(); }
    int QueryPositionDetail() override { return area_.Events().QueryPositionDetail(); }
    void StepSettlementPage() override { area_.StepSettlementPage(); }

  private:
    TradeArea& area_;
};

// Members are initialized in the order the class declares them, whatever the order of this list.
// An object built from *stores_ or *log_ must therefore be declared after that pointer, or it
// would bind to a null one.
TradeArea::TradeArea(TradeFrame& frame, PositionBookHooks& positionHooks)
    : frame_(frame),
      positionHooks_(positionHooks),
      answers_(std::make_unique<Answers>(*this)),
      listSettings_(std::make_unique<TradeListSettings>()),
      entry_(std::make_unique<OrderEntry>()),
      log_(std::make_unique<TradeLog>(nullptr)),
      stores_(std::make_unique<TradeStores>()),
      session_(std::make_unique<TradeSession>()),
      stopFiles_(std::make_unique<StopFiles>(stores_->positions, *log_, frame)),
      panels_(std::make_unique<TradePanelState>()),
      stage1_(std::make_unique<TradeStage1View>()),
      poller_(std::make_unique<PositionPoller>()),
      lists_(std::make_unique<TradeLists>(*stores_, *log_, *session_, frame, *answers_, AccountCalcFlag,
                                          frame.ListsView())),
      book_(std::make_unique<PositionBook>(*stores_, *log_, *stopFiles_, *lists_, frame, positionHooks,
                                           StopExpiredDefault, AccountCalcFlag)),
      pending_(std::make_unique<PendingOrders>(*stores_, *log_, *session_, frame, *lists_)),
      scripts_(std::make_unique<AutoOrders>(*stores_, *log_, *session_, frame, frame.EventsView(), *lists_, *pending_,
                                            TradingLocked, *answers_)),
      monitor_(
          std::make_unique<StopMonitor>(*stores_, *log_, *session_, *lists_, *scripts_, *stopFiles_, AccountCalcFlag)),
      quick_(std::make_unique<QuickClose>(*stores_, frame, frame.EventsView(), *scripts_)),
      confirm_(std::make_unique<AutoConfirm>(*stores_, *log_, *session_, *lists_, *pending_, *scripts_, *stopFiles_)),
      account_(std::make_unique<AccountPages>(*stores_, *session_, frame, *entry_, frame.LabelsView(), *answers_,
                                              frame.AccountView())),
      login_(std::make_unique<TradeLogin>(*log_, *session_, frame, frame.EventsView(), TradingLocked)),
      events_(std::make_unique<TradeEvents>(*stores_, *log_, *session_, frame, *lists_, *book_, *stopFiles_, *pending_,
                                            *scripts_, *monitor_, *confirm_, *account_, *panels_, AccountCalcFlag)) {}

TradeArea::~TradeArea() {
    // The stop lists are counted by hand through AddRef and Release, so the records must let go of
    // them explicitly. The destructor's body runs before the members are destroyed, so stores_
    // still exists here.
    ReleasePositionStopOrders(stores_->positions);
}

void TradeArea::StepSettlementPage() {
    SettlementPageStep({*session_, events_->View(), events_->Labels(), frame_, *scripts_, *log_, TradingLocked});
}

int TradeArea::WriteTradeLog(int code, const char* text) {
    return log_->Write(code, text);
}

LRESULT TradeArea::OnTradeEvent(WPARAM wParam, LPARAM lParam) {
    return events_->OnTradeEvent(wParam, lParam);
}

void TradeArea::LoadSeats() {
    TraderSeatMgr::Instance()->Load();
}

bool TradeArea::BindSeatLibrary() {
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    // With fewer than two seats nothing is offered to choose, and the index keeps its value.
    if (seats->Count() >= 2) {
        selectedSeat_ = seats->GetSelectedSeat();
        // With three seats the indexes 0 to 2 are accepted. Anything else, such as a negative
        // index, removes the seat file instead of applying one.
        if (selectedSeat_ < 0 || selectedSeat_ >= seats->Count())
            seats->RemoveSeatFile();
        else
            seats->ApplySeatFile(selectedSeat_);
    }
    // The log was constructed with a null owner; it gets the frame's window here, before the
    // binding is tried.
    log_->SetOwner(frame_.FrameWindow());
    // The broker library is bound only once the logger library has loaded, and only a result of 1
    // counts as success.
    return LoadLoggerLibrary() && TradeDllBinding(frame_.FrameWindow(), selectedSeat_) == 1;
}

bool TradeArea::ChooseSeat(int index) {
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    selectedSeat_ = index;
    seats->ApplySeatFile(index);
    // Must come before BindSeatLibrary, which with two or more seats reads the selection back from
    // the manager and would otherwise return to the previous seat.
    seats->SetSelectedSeat(index);
    return BindSeatLibrary();
}

// The version function's pointer stands for the whole binding: null means that no library is
// bound.
bool TradeArea::Bound() const {
    return TraderApi.GetTraderDllVersion != nullptr;
}

// The account is read before TradeFinalize ends the library's session. When the library lacks
// either tested function the buffer is left untouched, so the caller has to initialize it.
void TradeArea::Release(char account[16]) {
    if (TraderApi.TradeInitialize && TraderApi.GetInvestor) {
        TraderApi.GetInvestor(nullptr, account, nullptr);
        account[15] = 0;
    }
    if (TraderApi.TradeFinalize) TraderApi.TradeFinalize();
    TraderSeatMgr::Instance()->Clear();
    log_->Write(3072, "1|0|");
}

void TradeArea::DisarmAutoOrders() {
    // Clears the armed flag and also drops the condition orders, so arming again later starts with
    // an empty list.
    events_->Session().AutoOrdersArmed = false;
    Scripts().Conditions().SetCount(0);
}

void TradeArea::ReloadContractDefaults(int market) {
    char investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    // A local adapter through which Rebuild calls back into the monitor and the scripts. It lives
    // on the stack, so Rebuild must not keep a reference to it.
    class Steps : public ContractRebuildSteps {
      public:
        explicit Steps(TradeArea& area) : area_(area) {}
        void LoadAutoStopDefaults() override { area_.Monitor().LoadAutoStopDefaults(); }
        void RemapConditionOrders() override { area_.Scripts().RemapConditionOrders(); }

      private:
        TradeArea& area_;
    } steps(*this);
    // The contract boxes are refilled only when Rebuild reports true; otherwise they keep their
    // entries.
    if (events_->Contracts().Rebuild(market, investor, *stores_, steps))
        events_->View().FillContractBoxes(events_->Contracts().BoxCodes());
}

// The day change is checked first, so a refresh for a new day is requested before positions are
// polled and timed orders fire.
void TradeArea::TradeTimerStep() {
    FollowTradingDay();
    scripts_->CheckScriptTimeouts();
    PollDirtyPositions();
    scripts_->FireTimedConditionOrders();
}

void TradeArea::PollDirtyPositions() {
    poller_->Tick(events_->Session().TradingPage, stores_->positions);
}

void TradeArea::FollowTradingDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int32_t day = LocalTradingDayNumber(now.wYear, now.wMonth, now.wDay, now.wHour);
    // Stores the new day and yields the old one in a single step. The first call finds 0 and only
    // records the day. A change noticed while logged out is recorded as well, so it causes no
    // refresh after a later login.
    const int32_t before = std::exchange(tradingDay_, day);
    if (before == 0 || before == day || !TradingLoggedIn(events_->Session().TradingPage)) return;
    // The broker settled the day and ended its orders and trades: the lists show what it keeps now. A refresh still
    // running is waited out, and the next second asks again.
    if (!events_->RefreshForNewDay()) tradingDay_ = before;
}
