// The quick operations.
#include "trading/quick_close.h"

#include <cstdio>
#include <cstring>

#include "core/order_codes.h"
#include "trading/order_scripts.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trading_settings.h"
#include "win32/winuser.h"

namespace {

// Shown only when frozen volume left nothing to close.
constexpr const char* kFrozen = "现有的转让委托还未成交，持仓被冻结，不可转让。";

const char* NothingSelected(QuickOp op) {
    switch (op) {
        case QuickOp::Close:
            return "请先选中需要转让的商品。按住 Ctrl 键可进行多选。  ";
        case QuickOp::Reverse:
            return "请先选中需要反手的商品。按住 Ctrl 键可进行多选。  ";
        default:
            return "请先选中需要锁仓的商品。按住 Ctrl 键可进行多选。  ";
    }
}

const char* NoFilledOrder(QuickOp op) {
    switch (op) {
        case QuickOp::Close:
            return "请先选中需要转让的“已成交订立委托”。按住 Ctrl 键可进行多选。  ";
        case QuickOp::Reverse:
            return "请先选中需要反手的“已成交订立委托”。按住 Ctrl 键可进行多选。  ";
        default:
            return "请先选中需要锁仓的“已成交订立委托”。按住 Ctrl 键可进行多选。  ";
    }
}

}  // namespace

void QuickClose::RestoreFocus() {
    eventsView_.RestoreTradeAreaFocus();
}

int QuickClose::Box(const char* text, unsigned icon) {
    return MessageBoxA(frame_.FrameWindow(), text, "提示", icon | MB_TOPMOST);
}

// isBuy is the side already held, so each step trades the other way. closeText is a printf format
// that must take two strings, the code and the side word, and is used for Close alone.
void QuickClose::Queue(QuickOp op, const char* code, bool isBuy, char hedge, int volume, bool today,
                       const char* closeText) {
    OrderScript s;
    // Fields not set below must read as 0, dependsOnPrevious among them: a lone step waits for no
    // other.
    memset(&s, 0, sizeof s);
    // The precision bounds the read as well as the copy, so a code field without a terminator is
    // cut, not overrun.
    snprintf(s.code, sizeof s.code, "%.*s", int(strnlen(code, sizeof s.code - 1)), code);
    s.direction = isBuy ? kDirectionSell : kDirectionBuy;
    s.hedgeFlag = hedge;
    s.volume = volume;
    const char* side = isBuy ? "买" : "卖";
    EArray<OrderScript>& queue = scripts_.Queue();
    if (op == QuickOp::Lock) {
        snprintf(s.description, sizeof s.description, "对 %s(%s) 快捷锁仓", s.code, side);
        s.offsetFlag = kOffsetOpen;
        queue.Add(s);
        return;
    }
    s.offsetFlag = today ? kOffsetCloseToday : kOffsetClose;
    if (op == QuickOp::Close) {
        snprintf(s.description, sizeof s.description, closeText, s.code, side);
        queue.Add(s);
        return;
    }
    snprintf(s.description, sizeof s.description, "对 %s(%s) 快捷反手（转让）", s.code, side);
    // If the closing step was not queued, the opening one must not follow, or it would add an
    // opposite position instead of reversing.
    if (queue.Add(s) < 0) return;
    snprintf(s.description, sizeof s.description, "对 %s(%s) 快捷反手（反向订立）", s.code, side);
    // The second step reuses the record, so direction and volume stay the same: a long of 2
    // becomes sell 2 to close, then sell 2 to open, tied to the step before.
    s.offsetFlag = kOffsetOpen;
    s.dependsOnPrevious = 1;
    queue.Add(s);
}

// For 5 lots with 2 frozen, Close and Reverse queue 3 and Lock queues 5, since opening the other
// side needs no closable volume. The frozen sum grows even when nothing is queued, which lets the
// caller explain an empty queue.
void QuickClose::QueuePosition(QuickOp op, const InvestorPosition_Lite& p, int& frozen, bool all) {
    if (p.direction != kPositionLong && p.direction != kPositionShort) return;
    if (op != QuickOp::Lock) frozen += p.frozenVolume;
    const int volume = op == QuickOp::Lock ? p.volume : p.volume - p.frozenVolume;
    if (volume <= 0) return;
    Queue(op, p.code, p.direction == kPositionLong, p.hedgeFlag, volume, p.positionKind == 2,
          all ? "对 %s(%s) 执行全部转让" : "对 %s(%s) 快捷转让");
}

void QuickClose::OnPositions(QuickOp op, const std::vector<int>& selected, int rows, bool positionsShown) {
    if (op == QuickOp::Close && !positionsShown) return;
    if (selected.empty()) {
        // An empty list stays silent, as there is no row the user could have selected.
        if (rows > 0) {
            Box(NothingSelected(op), MB_ICONINFORMATION);
            RestoreFocus();
        }
        return;
    }
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    int frozen = 0;
    for (int index : selected)
        if (index >= 0 && index < positions.GetCount()) QueuePosition(op, positions.GetItems()[index], frozen, false);
    AutoOrders& scripts = scripts_;
    // The queue decides before the frozen sum: when some rows are closable and others are not, the
    // closable ones start and no box appears.
    if (scripts.Queue().GetCount() > 0)
        scripts.StartOrderScript();
    else if (op != QuickOp::Lock && frozen > 0)
        Box(kFrozen, MB_ICONINFORMATION);
}

void QuickClose::CloseAll() {
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    if (positions.GetCount() == 0) return;
    if (MessageBoxA(frame_.FrameWindow(), "对所有持仓执行转让操作，是否确认？  ", "提示",
                    MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return;
    int frozen = 0;
    // The count is read after the question, not before it: the message box pumps messages, so
    // positions may change while it is open. If none remain, nothing is queued and no box follows.
    for (int i = 0; i < positions.GetCount(); ++i) QueuePosition(QuickOp::Close, positions.GetItems()[i], frozen, true);
    AutoOrders& scripts = scripts_;
    if (scripts.Queue().GetCount() > 0)
        scripts.StartOrderScript();
    else if (frozen > 0)
        Box(kFrozen, MB_ICONINFORMATION);
}

void QuickClose::OnOrders(QuickOp op, const std::vector<int>& selected) {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    for (int index : selected) {
        if (index < 0 || index >= orders.GetCount()) continue;
        const CVexaOrderField& o = orders.GetItems()[index];
        // Status '5' counts only with some volume traded. The traded volume is what gets queued
        // below, so an order for 10 with 4 traded yields 4.
        const bool filled = o.orderStatus == '0' || (o.orderStatus == '5' && o.tradedVolume > 0);
        if (o.offsetFlag != kOffsetOpen || !filled || o.tradedVolume <= 0) continue;
        const CContractInfo* k = FindTradeContract(stores_.contracts, o.code);
        // An order carries no today mark of its own, so the contract's exchange decides between
        // close-today and plain close; an unknown contract gets the plain close.
        Queue(op, o.code, o.direction == kDirectionBuy, o.hedgeFlag, o.tradedVolume,
              k && IsCloseTodayContract(k->exchangeId), "对 %s(%s) 快捷转让");
    }
    AutoOrders& scripts = scripts_;
    if (scripts.Queue().GetCount() > 0) {
        scripts.StartOrderScript();
        return;
    }
    // Also reached with an empty selection, unlike the position list, which asks for a selection
    // in its own words.
    Box(NoFilledOrder(op), MB_ICONINFORMATION);
    RestoreFocus();
}

PositionDoubleClick QuickClose::OnPositionDoubleClick(int index) {
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    if (index < 0 || index >= positions.GetCount()) return PositionDoubleClick::Nothing;
    const InvestorPosition_Lite& p = positions.GetItems()[index];
    // Tested before the direction, so a row without closable volume gives Frozen whatever its
    // side.
    if (p.volume - p.frozenVolume < 1) {
        Box(kFrozen, MB_ICONINFORMATION);
        RestoreFocus();
        return PositionDoubleClick::Frozen;
    }
    if (p.direction != kPositionLong && p.direction != kPositionShort) return PositionDoubleClick::Nothing;
    if (!TradingOptions.FastClosePosition) return PositionDoubleClick::Prepare;
    // Required by QueuePosition but not read here: the volume and direction tests above already
    // ensure that it gets past its own guards.
    int frozen = 0;
    QueuePosition(QuickOp::Close, p, frozen, false);
    scripts_.StartOrderScript();
    return PositionDoubleClick::Queued;
}
