// The confirmation page of the automatic orders.
#include "trading/auto_confirm.h"

#include <cstdio>
#include <cstring>

#include "core/order_codes.h"
#include "marketdata/stkptr.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/pending_orders.h"
#include "trading/stop_orders.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trading_settings.h"

namespace {

// Builds the confirmation page of the automatic orders and carries out what the trader decides
// there. FillAutoOrderConfirmList turns the pending, stop and condition orders of the stores into
// rows_, and each row for an order carries an identity of it. DeleteRow uses that identity to find
// the order in the stores again, removes it, saves the change and refills the rows. DeleteAll
// works on the stores directly and needs no rows. Arm comes last: it logs the settings and lists,
// marks the session as armed and then fires the pending orders.
constexpr double kSet = 0.0001;

std::string Format(const char* format, double value, const char* none) {
    // Prices up to kSet count as not set, so a stop of 0 gives the caller's placeholder, such as
    // "止损: ---", instead of "止损: 0.000".
    if (value <= kSet) return none;
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

bool SameLine(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b) {
    // The code comparison is bounded by the field size, so a code that fills its field without a
    // closing zero is still compared within bounds.
    return a.direction == b.direction && a.hedgeFlag == b.hedgeFlag && strncmp(a.code, b.code, sizeof a.code) == 0;
}

void FreeNodes(StopOrderPointer& list) {
    while (list.Head()) list.Remove(list.Head());
}

}  // namespace

std::string PadColumns(const std::string& text, int width) {
    // GBK text: a wide character is two bytes and two columns.
    std::string padded = text;
    // Text as wide as the column or wider is returned uncut. The comparison is made in int before
    // the subtraction, so the unsigned difference cannot wrap. "止损: ---" is 9 bytes in GBK and
    // gets 7 blanks for a width of 16.
    if (int(padded.size()) < width) padded.append(size_t(width) - padded.size(), ' ');
    return padded;
}

bool AutoConfirm::HasActiveAutoOrders() const {
    EArray<ConditionOrder>& conditions = scripts_.Conditions();
    for (int i = 0; i < conditions.GetCount(); ++i) {
        const ConditionOrder& o = conditions.GetItems()[i];
        // Paused condition orders and those with a negative trigger kind do not count;
        // AddConditionRows leaves out the same ones, so the two must change together.
        if (o.triggerKind >= 0 && !(o.state & kConditionPaused)) return true;
    }
    if (pending_.HasPendingOrders()) return true;
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const StopOrderPointer* list = positions.GetItems()[i].stopList;
        if (list && list->Head()) return true;
    }
    return false;
}

const std::vector<ConfirmRow>& AutoConfirm::FillAutoOrderConfirmList() {
    rows_.clear();
    const EArray<CVexaOrderField>& orders = stores_.orders;
    bool pendingRows = false;
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        // Status 'p' is what marks an entry of the order store as pending; the other orders there
        // get no row.
        if (o.orderStatus != 'p') continue;
        ConfirmRow r;
        r.kind = ConfirmRow::Pending;
        r.caption = "开盘触发";
        r.code.assign(o.code, strnlen(o.code, sizeof o.code));
        r.volume = std::to_string(o.volume);
        char text[160];
        snprintf(text, sizeof text, "开盘后, 以价格 %.3f %s%s", o.price, o.direction == kDirectionBuy ? "买" : "卖",
                 ConditionOffsetWord(o.offsetFlag));
        r.condition = text;
        r.action = "-";
        // The data word holds the kind in the hundred millions and the store index in steps of
        // 10000: the pending order at index 3 gets 100030000. Deleting goes by pendingNumber
        // instead, because an index shifts when an earlier entry is removed.
        r.data = 100000000u + 10000u * uint32_t(i);
        r.pendingNumber.assign(o.orderRef, strnlen(o.orderRef, sizeof o.orderRef));
        rows_.push_back(r);
        pendingRows = true;
    }
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    bool stopRows = false;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        if (!p.stopList || !p.stopList->Head()) continue;
        // Only the entry directly before is compared, so this relies on positions of the same line
        // standing next to each other.
        if (i > 0 && SameLine(p, positions.GetItems()[i - 1])) continue;  // one list, shown once
        int n = 0;
        for (const StopOrder* node = p.stopList->Head(); node; node = node->next, ++n) {
            // The separator waits until a first stop row is certain, so pending rows are not
            // followed by a blank line when there are no stop orders.
            if (!stopRows && pendingRows) rows_.push_back({});
            stopRows = true;
            ConfirmRow r;
            r.kind = ConfirmRow::Stop;
            r.caption = "止损止盈";
            r.code.assign(p.code, strnlen(p.code, sizeof p.code));
            r.volume = std::to_string(node->volume);
            r.condition = PadColumns(Format("止损: %.3f", node->stop, "止损: ---"), 16) +
                          PadColumns(Format("浮动止损: %.3f", node->trail, "浮动止损: ---"), 20) +
                          PadColumns(Format("止盈: %.3f", node->profit, "止盈: ---"), 16);
            r.action = "-";
            // The node's place in its list is added to the position's index: the second node of
            // position 2 gives 200020001. The last four digits leave room for 10000 nodes per
            // position.
            r.data = 200000000u + 10000u * uint32_t(i) + uint32_t(n);
            r.list = p.stopList;
            r.node = node;
            rows_.push_back(r);
        }
    }
    AddConditionRows(stopRows);
    return rows_;
}

void AutoConfirm::AddConditionRows(bool stopRows) {
    const EArray<ConditionOrder>& conditions = scripts_.Conditions();
    if (stopRows && conditions.GetCount() > 0) rows_.push_back({});
    // The last condition order in the store is shown first. The data word still takes the store
    // index i, not the place on the page.
    for (int i = conditions.GetCount() - 1; i >= 0; --i) {
        const ConditionOrder& o = conditions.GetItems()[i];
        if (o.triggerKind < 0 || (o.state & kConditionPaused)) continue;
        const NAMEITEM* item = GetNameItem(STKPTR(o.stkptr));
        // Without a name item for the instrument, prices are shown with two decimals.
        const int decimals = item ? item->decimals : 2;
        ConfirmRow r;
        r.kind = ConfirmRow::Condition;
        r.caption = ConditionPriceTrigger(o) ? "价格触发"
                    : o.triggerKind == 2     ? "开盘触发"
                    : o.triggerKind == 3     ? "时间触发"
                                             : "未知";
        r.code.assign(o.code, strnlen(o.code, sizeof o.code));
        r.volume = std::to_string(o.volume);
        char text[256];
        if (ConditionPriceTrigger(o)) {
            snprintf(text, sizeof text, "当 %s%s%.*f 时以 ", ConditionSourceWord(o).c_str(),
                     o.triggerKind == 0 ? ">=" : "<=", decimals, o.trigger);
        } else if (o.triggerKind == 2) {
            snprintf(text, sizeof text, "当开盘时以 ");
        } else {
            // For a time trigger the bytes of the trigger field hold a clock time, so it must not
            // be printed as a price.
            const CTime32 t = ConditionTriggerTime(o);
            snprintf(text, sizeof text, "当时间到达 %02u:%02u:%02u 时以 ", unsigned(t.hour), unsigned(t.minute),
                     unsigned(t.second));
        }
        r.condition = text;
        // The opponent price is worded here, with the signed tick count when there is one, as in
        // "对手价 调整2价位"; the remaining price kinds take their text from ConditionPriceText.
        if (o.priceKind == 1 && o.adjustTicks != 0) {
            snprintf(text, sizeof text, "%s 调整%i价位", "对手价", int(o.adjustTicks));
            r.condition += text;
        } else if (o.priceKind == 1) {
            r.condition += "对手价";
        } else {
            r.condition += ConditionPriceText(o, decimals);
        }
        snprintf(text, sizeof text, " %s%s", o.direction == kDirectionBuy ? "买" : "卖",
                 ConditionOffsetWord(o.offsetFlag));
        r.condition += text;
        r.action = "-";
        r.data = 300000000u + 10000u * uint32_t(i);
        r.conditionId = o.id;
        rows_.push_back(r);
    }
}

bool AutoConfirm::DeleteRow(int row) {
    if (row < 0 || row >= int(rows_.size())) return false;
    // A copy, because the refill at the end clears rows_ while this order's identity is taken from
    // the row.
    const ConfirmRow r = rows_[size_t(row)];
    bool deleted = false;
    if (r.kind == ConfirmRow::Pending) {
        EArray<CVexaOrderField>& orders = stores_.orders;
        for (int i = 0; i < orders.GetCount(); ++i) {
            const CVexaOrderField& o = orders.GetItems()[i];
            // Both the status and the reference must match, so an order that is no longer pending
            // is left alone even if its row is still shown.
            if (o.orderStatus != 'p' || r.pendingNumber != std::string(o.orderRef, strnlen(o.orderRef, 32))) continue;
            log_.Write(3008, ("2|登录前|" + r.pendingNumber).c_str());
            // Delete moves the later entries, so the loop ends after this one match and o is not
            // used again.
            orders.Delete(i, 1);
            pending_.SavePendingOrders();
            lists_.OnOrderRadioClick(session_.TradingPage);
            deleted = true;
            break;
        }
    } else if (r.kind == ConfirmRow::Stop) {
        EArray<InvestorPosition_Lite>& positions = stores_.positions;
        for (int i = 0; i < positions.GetCount() && !deleted; ++i) {
            InvestorPosition_Lite& p = positions.GetItems()[i];
            // A stop row is made only from an existing list, so positions without a list never
            // match here.
            if (p.stopList != r.list) continue;
            // The node must still be in the list: a stale row deletes nothing.
            for (StopOrder* node = p.stopList->Head(); node; node = node->next) {
                // The row's node pointer is only compared, not followed, since the node may have
                // left the list after the page was filled.
                if (node != r.node) continue;
                p.stopList->Remove(node);
                log_.Write(3009, "2|登录前");
                stopFiles_.Save(&p, true);
                deleted = true;
                break;
            }
        }
    } else if (r.kind == ConfirmRow::Condition) {
        AutoOrders& scripts = scripts_;
        // The index is looked up by id at the moment of deletion, because earlier deletions may
        // have moved the order.
        const int index = scripts.FindConditionOrder(r.conditionId);
        if (index >= 0) {
            scripts.Conditions().Delete(index, 1);
            log_.Write(3010, "2|登录前");
            scripts.SaveConditionOrders();
            deleted = true;
        }
    }
    // Refilling also renews the data words, whose indexes the deletion may have shifted. Row
    // numbers taken before this call no longer apply.
    if (deleted) FillAutoOrderConfirmList();
    return deleted;
}

void AutoConfirm::DeleteAll() {
    log_.Write(3008, "2|登录前|");
    EArray<CVexaOrderField>& orders = stores_.orders;
    // Running backwards keeps the indexes still to be visited valid after each Delete. The file is
    // saved once, after the loop.
    for (int i = orders.GetCount() - 1; i >= 0; --i)
        if (orders.GetItems()[i].orderStatus == 'p') orders.Delete(i, 1);
    pending_.SavePendingOrders();
    lists_.OnOrderRadioClick(session_.TradingPage);
    log_.Write(3009, "2|登录前");
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    // Positions may share one list; the second visit then finds it empty and does nothing.
    for (int i = 0; i < positions.GetCount(); ++i)
        if (positions.GetItems()[i].stopList) FreeNodes(*positions.GetItems()[i].stopList);
    stopFiles_.Save(nullptr, true);
    log_.Write(3010, "2|登录前");
    // This removes paused condition orders too, although the page does not show them.
    scripts_.Conditions().SetCount(0);
    scripts_.SaveConditionOrders();
    rows_.clear();
}

void AutoConfirm::LogTradeSettings() {
    const TradingSettings& t = TradingOptions;
    char text[512];
    // The format and the arguments must stay in step, 34 of each. The tenth field, the hedge flag,
    // is written as a character, and the constant zeros keep the later fields in their places.
    snprintf(text, sizeof text,
             "%i|%i|%i|%i|%i|%i|%i|%i|%i|%c|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|%i|",
             int(t.ExpressOrder), int(t.DirectCancelOrder), int(t.ResetToNow), int(t.ResetToOpen), 0,
             t.Autopending1 != 0 ? 1 : 0, 0, t.DefaultPrice, t.AutoAdjustPrice, t.HedgeFlag, 0, t.PriceOffset,
             t.TimeOut, int(t.ReInputOrder), 0, t.StopTriggerMethodL, t.StopTrigger, t.StopLPrice, 0, t.TimeOutS,
             int(t.ReInputOrderS), 0, t.StopTriggerMethodP, t.StopTriggerP, t.StopPPrice, 0, t.TimeOutS,
             int(t.ReInputOrderS), 0, t.StopExpiredDefault, 0, 0, 0, 0);
    log_.Write(3004, text);
}

void AutoConfirm::Arm() {
    // The settings and lists are logged before anything is fired, so the log holds the state as it
    // was confirmed.
    LogTradeSettings();
    stopFiles_.Log();
    scripts_.LogConditionOrders();
    pending_.LogPendingOrders();
    for (int code : {3008, 3009, 3010}) log_.Write(code, "4|");
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    for (int i = 0; i < positions.GetCount(); ++i) lists_.UpdatePositionStopColumns(positions.GetItems()[i], -1);
    // Set before the pending orders are fired, so code reached from the firing already finds the
    // session armed.
    session_.AutoOrdersArmed = true;
    pending_.FirePendingOrders(nullptr);
}
