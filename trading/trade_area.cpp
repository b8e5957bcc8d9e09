// The trading area's own answers to the main window, its seats and its binding.
#include "trading/trade_area.h"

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
#include "trading/trade_stores.h"
#include "trading/trade_timer.h"
#include "trading/trader_api.h"
#include "trading/trader_seats.h"
#include "win32/winuser.h"

TradeArea::TradeArea(TradeFrame& frame) : TradeArea(frame, ProgramStopDialog()) {}

TradeArea::TradeArea(TradeFrame& frame, PositionBookHooks& positionHooks)
    : listSettings_(std::make_unique<TradeListSettings>()),
      entry_(std::make_unique<OrderEntry>()),
      account_(std::make_unique<AccountPages>(*this, frame.AccountView())),
      pending_(std::make_unique<PendingOrders>(*this)),
      frame_(frame),
      log_(std::make_unique<TradeLog>(nullptr)),
      stores_(std::make_unique<TradeStores>()),
      positionHooks_(positionHooks),
      events_(std::make_unique<TradeEvents>(*this, frame.LabelsView(), frame.EventsView())),
      lists_(std::make_unique<TradeLists>(*this, frame.ListsView())),
      poller_(std::make_unique<PositionPoller>()),
      panels_(std::make_unique<TradePanelState>()),
      stage1_(std::make_unique<TradeStage1View>()),
      login_(std::make_unique<TradeLogin>(*this)),
      scripts_(std::make_unique<AutoOrders>(*this)),
      monitor_(std::make_unique<StopMonitor>(*this)),
      quick_(std::make_unique<QuickClose>(*this)),
      confirm_(std::make_unique<AutoConfirm>(*this)) {}

TradeArea::~TradeArea() {
    ReleasePositionStopOrders(*this);
}

int TradeArea::WriteTradeLog(int code, const char* text) {
    return log_->Write(code, text);
}

LRESULT TradeArea::OnTradeEvent(WPARAM wParam, LPARAM lParam) {
    return events_->OnTradeEvent(wParam, lParam);
}

bool TradeArea::KeepsKeysOf(HWND focus) const {
    HWND area = frame_.AreaWindow();
    return area && focus && (focus == area || IsChild(area, focus));
}

void TradeArea::LoadSeats() {
    TraderSeatMgr::Instance()->Load();
}

bool TradeArea::BindSeatLibrary() {
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    // With fewer than two seats nothing is offered to choose, and the index keeps its value.
    if (seats->Count() >= 2) {
        selectedSeat_ = seats->GetSelectedSeat();
        if (selectedSeat_ < 0 || selectedSeat_ >= seats->Count())
            seats->RemoveSeatFile();
        else
            seats->ApplySeatFile(selectedSeat_);
    }
    log_->SetOwner(frame_.FrameWindow());
    return LoadLoggerLibrary() && TradeDllBinding(frame_.FrameWindow(), selectedSeat_) == 1;
}

bool TradeArea::ChooseSeat(int index) {
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    selectedSeat_ = index;
    seats->ApplySeatFile(index);
    seats->SetSelectedSeat(index);
    return BindSeatLibrary();
}

bool TradeArea::Bound() const {
    return TraderApi.GetTraderDllVersion != nullptr;
}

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
    events_->Session().AutoOrdersArmed = false;
    Scripts().Conditions().SetCount(0);
}

void TradeArea::ReloadContractDefaults(int market) {
    char investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    class Steps : public ContractRebuildSteps {
      public:
        explicit Steps(TradeArea& area) : area_(area) {}
        void LoadAutoStopDefaults() override { area_.Monitor().LoadAutoStopDefaults(); }
        void RemapConditionOrders() override { area_.Scripts().RemapConditionOrders(); }

      private:
        TradeArea& area_;
    } steps(*this);
    if (events_->Contracts().Rebuild(market, investor, *stores_, steps))
        events_->View().FillContractBoxes(events_->Contracts().BoxCodes());
}
