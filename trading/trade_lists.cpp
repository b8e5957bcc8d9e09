// The trading lists' rows, their buttons' rules, the frozen volumes and the single-position answers.
#include "trading/trade_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/login_result.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "marketdata/stkptr.h"
#include "trading/position_figures.h"
#include "trading/stop_orders.h"
#include "trading/trade_frame.h"
#include "trading/trade_layout.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/winuser.h"

namespace {

// The cell colour methods below return one of these, or -1 for a column that gets no colour from
// them.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 127, 0), kBlue = RGB(0, 0, 255), kPurple = RGB(210, 0, 210),
                   kBlack = RGB(0, 0, 0);

// The record fields are fixed arrays that may be full to the last byte with no terminating zero,
// so the length is bounded by the field's size. Pass sizeof of the array itself, not of a pointer.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// Rounds to three decimals by default, then lets TrimPriceZeros shorten the text in place. SumInto
// reads such texts back as numbers, so this rounding carries into its running sums.
std::string PriceText(double value, const char* format = "%.3f") {
    char text[64];
    snprintf(text, sizeof text, format, value);
    TrimPriceZeros(text);
    return text;
}

// Keeps up to 15 significant digits and drops trailing zeros, so 12.50 gives "12.5" and binary
// noise such as 0.30000000000000004 gives "0.3".
std::string GeneralText(double value) {
    char text[64];
    snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// An empty word matches nothing. Comparing zero characters would match every text, and the first
// test in a colour chain would then win for every row.
bool StartsWith(const std::string& text, const char* word) {
    const size_t n = strlen(word);
    return n > 0 && text.compare(0, n, word) == 0;
}

bool SameText(const std::string& a, const std::string& b) {
    return EqualsNoCase(a, b);
}

// Only the trade list words a local forced close this way; OrderRowOf passes every flag straight
// to OffsetColumnText.
std::string TradeOffsetText(char flag) {
    return flag == kOffsetLocalForceClose ? TradeSystemTerm("转让") : OffsetColumnText(flag);
}

// The trade's store index travels in data. Profit and fee start at full precision here, and
// SumInto rewrites them with three decimals once a second trade joins the row.
TradeListRow TradeRowOf(const Trade_Lite& t, int index) {
    TradeListRow row;
    row.data = index;
    row.columns[kTradeTimeColumn] = Field(t.tradeTime, sizeof t.tradeTime);
    row.columns[kTradeCodeColumn] = Field(t.code, sizeof t.code);
    row.columns[kTradeDirectionColumn] = DirectionColumnText(t.direction);
    row.columns[kTradeOffsetColumn] = TradeOffsetText(t.offsetFlag);
    row.columns[kTradePriceColumn] = PriceText(t.price);
    row.columns[kTradeVolumeColumn] = std::to_string(t.volume);
    row.columns[kTradeHedgeColumn] = HedgeFlagShortName(t.hedgeFlag);
    row.columns[kTradeOrderRefColumn] = Field(t.orderRef, sizeof t.orderRef);
    row.columns[kTradeCloseProfitColumn] = GeneralText(t.closeProfit);
    row.columns[kTradeFeeColumn] = GeneralText(t.fee);
    return row;
}

// Mode 1 joins the trades of one order, by reference and code; the other mode joins by code,
// direction, offset and hedge flag. It compares the displayed texts, so flags shown with the same
// word fall together. SumKey must use the same columns, or a rebuild would group differently from
// a single added trade.
bool RowMatches(const TradeListRow& r, const TradeListRow& row, int mode) {
    if (mode == 1)
        return SameText(r.columns[kTradeOrderRefColumn], row.columns[kTradeOrderRefColumn]) &&
               SameText(r.columns[kTradeCodeColumn], row.columns[kTradeCodeColumn]);
    return SameText(r.columns[kTradeCodeColumn], row.columns[kTradeCodeColumn]) &&
           SameText(r.columns[kTradeDirectionColumn], row.columns[kTradeDirectionColumn]) &&
           SameText(r.columns[kTradeOffsetColumn], row.columns[kTradeOffsetColumn]) &&
           SameText(r.columns[kTradeHedgeColumn], row.columns[kTradeHedgeColumn]);
}

// The row's texts are the only store of the running sum: they are parsed, added to and written
// back. The price becomes the volume-weighted average, so 2 at 100 joined by 3 at 110 gives (200 +
// 330) / 5 = 106. The time moves to the added trade, while data and the remaining columns keep
// those of the row's first trade.
void SumInto(TradeListRow& into, const Trade_Lite& t) {
    const int volume = atoi(into.columns[kTradeVolumeColumn].c_str());
    const double price = atof(into.columns[kTradePriceColumn].c_str());
    const int total = volume + t.volume;
    // A total of 0 leaves the old price standing, as there is nothing to divide by.
    if (total != 0) into.columns[kTradePriceColumn] = PriceText((volume * price + t.volume * t.price) / total);
    into.columns[kTradeVolumeColumn] = std::to_string(total);
    into.columns[kTradeTimeColumn] = Field(t.tradeTime, sizeof t.tradeTime);
    into.columns[kTradeCloseProfitColumn] =
        PriceText(atof(into.columns[kTradeCloseProfitColumn].c_str()) + t.closeProfit);
    into.columns[kTradeFeeColumn] = PriceText(atof(into.columns[kTradeFeeColumn].c_str()) + t.fee);
}

// The key a summed row is found by in a rebuild, in lower case.
std::string SumKey(const TradeListRow& row, int mode) {
    // The \x01 between the columns keeps neighbours from running together: without it "AB" with
    // "C" and "A" with "BC" would give one key.
    std::string key = row.columns[kTradeCodeColumn] + '\x01' +
                      (mode == 1 ? row.columns[kTradeOrderRefColumn]
                                 : row.columns[kTradeDirectionColumn] + '\x01' + row.columns[kTradeOffsetColumn] +
                                       '\x01' + row.columns[kTradeHedgeColumn]);
    // Lower case makes the hash lookup ignore the case of A to Z, as RowMatches does through
    // EqualsNoCase.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return key;
}

// Reads at most 32 bytes of either code, so a shorter array must hold a terminating zero. Callers
// with a fixed field copy it into a zeroed 33-byte buffer first.
bool SameCode(const char* a, const char* b) {
    return EqualsNoCase(std::string_view(a, strnlen(a, 32)), std::string_view(b, strnlen(b, 32)));
}

// Only orders in these two states freeze position volume; RecountFrozen skips the others.
bool Working(const CVexaOrderField& o) {
    return o.orderStatus == '3' || o.orderStatus == '1';
}

// Whether an order closes the position: same code and hedge flag, the other side.
bool OrderMatchesPosition(const CVexaOrderField& o, const InvestorPosition_Lite& p) {
    if (o.hedgeFlag != p.hedgeFlag) return false;
    // A sell closes a long line and a buy closes a short one. A line whose direction is neither
    // matches no order, so its frozen volume stays 0 after a recount.
    const bool sides = (p.direction == kPositionLong && o.direction == kDirectionSell) ||
                       (p.direction == kPositionShort && o.direction == kDirectionBuy);
    return sides && SameCode(o.code, p.code);
}

// The offset an order counts with: close-today as close where the exchange keeps no today's part, close-yesterday
// and forced close as close.
char EffectiveOffset(char offset, bool closeToday) {
    // With closeToday set, close-today passes through unchanged and freezes only today's lines.
    // Without it the order becomes a plain close, which freezes the lines not marked as today's.
    if (offset == kOffsetCloseToday && !closeToday) return kOffsetClose;
    if (offset == kOffsetCloseYesterday || offset == kOffsetForceClose) return kOffsetClose;
    return offset;
}

}  // namespace

// Adds one trade to rows that run newest first. In modes 1 and 2 it joins the first matching row,
// which keeps its place in the list; with no match, or in any other mode, the trade becomes a new
// top row. RebuildTrades reaches the same grouping through a hash map.
void AddTradeToRows(std::deque<TradeListRow>& rows, const Trade_Lite& t, int index, int mode) {
    TradeListRow row = TradeRowOf(t, index);
    if (mode == 1 || mode == 2) {
        for (TradeListRow& r : rows) {
            if (RowMatches(r, row, mode)) {
                SumInto(r, t);
                return;
            }
        }
    }
    rows.push_front(std::move(row));
}

// The store index kept in data is what OrderChanged later finds the row by, so it must be the
// order's index at the time of the call.
OrderListRow OrderRowOf(const CVexaOrderField& o, int index) {
    OrderListRow row;
    row.data = index;
    row.columns[kOrderTimeColumn] = Field(o.insertTime, sizeof o.insertTime);
    row.columns[kOrderCodeColumn] = Field(o.code, sizeof o.code);
    row.columns[kOrderDirectionColumn] = DirectionColumnText(o.direction);
    row.columns[kOrderOffsetColumn] = OffsetColumnText(o.offsetFlag);
    // One buffer serves both the price and the status; the assignment copies the price into its
    // column before the second call overwrites it.
    char text[96];
    OrderPriceText(o, text, sizeof text);
    row.columns[kOrderPriceColumn] = text;
    row.columns[kOrderVolumeColumn] = std::to_string(o.volume);
    row.columns[kOrderTradedColumn] = std::to_string(o.tradedVolume);
    OrderStatusText(o, text, sizeof text);
    row.columns[kOrderStatusColumn] = text;
    row.columns[kOrderCancelTimeColumn] = Field(o.cancelTime, sizeof o.cancelTime);
    row.columns[kOrderRemarkColumn] = Field(o.remark, sizeof o.remark);
    row.columns[kOrderHedgeColumn] = HedgeFlagShortName(o.hedgeFlag);
    // An order in state 'p' shows a dash instead of its reference. The cancel methods treat that
    // state apart too: they mark the order in the store and send nothing.
    row.columns[kOrderRefColumn] = o.orderStatus == 'p' ? "-" : Field(o.orderRef, sizeof o.orderRef);
    return row;
}

// The tests run in order and the first matching prefix decides, with blue for any offset word left
// over. A direction that does not begin with 买, an empty one included, is green. The result is an
// int so that -1 can stand beside the colours.
int OrderCellColour(int column, const std::string& text) {
    if (column == kOrderDirectionColumn) return StartsWith(text, "买") ? kRed : kGreen;
    if (column != kOrderOffsetColumn) return -1;
    if (StartsWith(text, TradeSystemTerm("订立"))) return kBlack;
    if (StartsWith(text, "转让")) return kPurple;
    if (StartsWith(text, "转今优先")) return kRed;
    if (StartsWith(text, TradeSystemTerm("转昨"))) return kPurple;
    return kBlue;
}

// The same chain as OrderCellColour but with other colours: 转今优先 is blue here and red there, and
// the words left over are red here and blue there. A change to one method does not carry to the
// other.
int TradeCellColour(int column, const std::string& text) {
    if (column == kTradeDirectionColumn) return StartsWith(text, "买") ? kRed : kGreen;
    if (column != kTradeOffsetColumn) return -1;
    if (StartsWith(text, TradeSystemTerm("订立"))) return kBlack;
    if (StartsWith(text, "转让")) return kPurple;
    if (StartsWith(text, "转今优先")) return kBlue;
    if (StartsWith(text, TradeSystemTerm("转昨"))) return RGB(0, 255, 0);
    return kRed;
}

int PositionCellColour(int column, const std::string& text) {
    if (column == kPositionDirectionColumn) return StartsWith(text, "买") ? kRed : kGreen;
    if (column == kPositionKindColumn)
        return StartsWith(text, "昨") ? kPurple : StartsWith(text, "今") ? kBlue : kBlack;
    // The sign is read from the text's first character, so zero and a blank cell both count as not
    // negative and give red.
    if (column == kPositionFloatingColumn || column == kPositionProfitColumn)
        return !text.empty() && text[0] == '-' ? kGreen : kRed;
    return -1;
}

// Turns the dragged panel size into millionths of the area, so 300 of 600 pixels gives 500000. An
// area without size yields an even half instead of a division by zero. The product is taken in 64
// bits because a 32-bit int would overflow from 2148 pixels on.
int DraggedListShare(bool sideBySide, int panelSize, int areaSize) {
    if (areaSize <= 0) return 500000;
    const int64_t share = int64_t(panelSize) * 1000000 / areaSize;
    // Side by side the drag's share snapped to 465000 below 467000; the kept bounds cover that snap. Stacked, the
    // share is where the trader left the splitter, so a taller area keeps the lists as they were dragged.
    if (sideBySide) return KeptListShare(share, true);
    // A panel dragged larger than the area counts as the whole of it, 1000000.
    return static_cast<int>(std::clamp<int64_t>(share, 0, 1000000));
}

// States from 0 up show no banner. Of the negative ones -1 and -2 have texts of their own, and
// anything lower gets the general login error.
const char* LinkBannerText(int state) {
    if (state >= 0) return "";
    if (state == -1) return "交易服务器已断开。正在自动重连，请等待...";
    if (state == -2) return "您已被交易服务器断开。";
    return "重新登录时出现错误。";
}

// Uses the same sign test as LinkBannerText, so the taller banner goes with a text; keep the two
// tests in step.
int LinkBannerHeight(int state) {
    return state < 0 ? 22 : 10;
}

// From 842 pixels on the label takes one line, below that two, and the list starts 12 pixels lower
// to make room. Both forms end the list at h - 34: with h = 600 that is 26 + 540 wide and 38 + 528
// narrow.
ConfirmPageLayout LayOutConfirmPage(int w, int h, int buttonHeight, int lineHeight) {
    ConfirmPageLayout l{};
    const bool wide = w >= 842;
    l.labelWidth = w - 38;
    // A face whose lines are taller than 12 pixels would lose the bottom of its glyphs.
    l.labelHeight = std::max(wide ? 12 : 24, (wide ? 1 : 2) * lineHeight);
    l.listTop = wide ? 26 : 38;
    l.listWidth = w - 16;
    l.listHeight = h - 72 + (wide ? 12 : 0);
    // The condition box leaves at least 216 pixels of the list's width free and stops growing at
    // 360: a list 884 wide gives 360, one 484 wide gives 268.
    l.conditionWidth = std::min(l.listWidth - 216, 360);
    l.buttonTop = h - 30 - buttonHeight;
    // The two buttons meet around the middle with 3 pixels between them: for w = 900 the left one
    // ends at 448 and the right one starts at 451.
    l.confirmRight = w / 2 - 2;
    l.leaveLeft = w / 2 + 1;
    return l;
}

TradeLists::TradeLists(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame,
                       PendingPurge& pendingPurge, const char& accountCalcFlag, TradeListsView& view)
    : stores_(stores),
      log_(log),
      session_(session),
      frame_(frame),
      pendingPurge_(pendingPurge),
      accountCalcFlag_(accountCalcFlag),
      view_(view) {}

// The box is modal but runs a message loop, so the stores may change while it is open. Callers
// that go on working with an order afterwards hold a copy of it or look it up again.
int TradeLists::Box(const char* text, const char* title, UINT flags) {
    return MessageBoxA(frame_.FrameWindow(), text, title, flags | MB_TOPMOST);
}

// The order list ---------------------------------------------------------------------------------------------------

void TradeLists::OnOrderRadioClick(TradingPage page) {
    // OrderTag holds one filter digit for each of the two pages, and a click changes only its own
    // page's digit. From 10, switching the filter off on the trade page gives 0 * 10 + 0 = 0,
    // while switching it on under today's orders gives 10 + 1 = 11.
    const int digit = CancellableOnly ? 1 : 0;
    if (page == TradingPage::Trade) OrderTag = digit * 10 + OrderTag % 10;
    if (page == TradingPage::TodayOrders) OrderTag = OrderTag / 10 * 10 + digit;
    RebuildOrders();
}

// Walks the store backwards, so the order with the highest index comes out on top. Every row gets
// its current store index afresh, which OrderChanged depends on.
void TradeLists::RebuildOrders() {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    orderRows_.clear();
    orderRows_.reserve(size_t(orders.GetCount()));
    for (int i = orders.GetCount() - 1; i >= 0; --i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        if (!CancellableOnly || IsOrderCancellable(o)) orderRows_.push_back(OrderRowOf(o, i));
    }
    View().ShowOrderRows();
}

// Brings one order's row up to date without a rebuild: the row is replaced, removed or newly put
// on top. Rows are matched by the store index they carry, so once orders have changed places in
// the store the list needs RebuildOrders before this can find the right row.
void TradeLists::OrderChanged(int index) {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    if (index < 0 || index >= orders.GetCount()) return;
    const CVexaOrderField& o = orders.GetItems()[index];
    for (size_t r = 0; r < orderRows_.size(); ++r) {
        if (orderRows_[r].data != index) continue;
        // Under 可撤 an order that can no longer be cancelled leaves the list at once.
        if (CancellableOnly && !IsOrderCancellable(o)) {
            orderRows_.erase(orderRows_.begin() + std::ptrdiff_t(r));
            View().ShowOrderRows();
            return;
        }
        orderRows_[r] = OrderRowOf(o, index);
        View().ShowOrderRow(int(r), false);
        return;
    }
    // Reached by an order that has no row, either a new one or one the filter kept out until now.
    // If the filter admits it, it goes on top whatever its index.
    if (CancellableOnly && !IsOrderCancellable(o)) return;
    orderRows_.insert(orderRows_.begin(), OrderRowOf(o, index));
    View().ShowOrderRow(0, true);
}

// The store's current index of an order known by its reference (its exchange number when it has none, its code,
// side and time when it has neither); -1 when it left the store.
int TradeLists::FindOrder(const CVexaOrderField& key) const {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        // The reference decides whenever the key has one; the exchange number is compared only
        // when the reference is empty. With neither, the whole record must be equal byte for byte.
        if (key.orderRef[0] || key.orderSysId[0]) {
            if (key.orderRef[0] ? strncmp(o.orderRef, key.orderRef, 32) == 0
                                : strncmp(o.orderSysId, key.orderSysId, 32) == 0)
                return i;
        } else if (memcmp(&o, &key, sizeof o) == 0) {
            return i;
        }
    }
    return -1;
}

// One order of a cancel: false when a refused cancel ends the walk.
bool TradeLists::CancelOne(int index, TradingPage page, int& cancelled, int& refused) {
    // The index must be fresh from FindOrder. The two counters belong to the caller's walk: an
    // order that may not be cancelled adds to refused and the walk goes on, while a failed
    // OrderAction call ends it.
    CVexaOrderField& o = stores_.orders.GetItems()[index];
    // Nothing is sent for an order in state 'p'. The mark in submitStatus is enough here, and the
    // walk's later call of PurgeCancelledPendingOrders deals with it.
    if (o.orderStatus == 'p') {
        o.submitStatus = '1';
        ++cancelled;
        return true;
    }
    if ((!o.orderSysId[0] && !o.orderRef[0]) || !IsOrderCancellable(o)) {
        ++refused;
        return true;
    }
    char text[96];
    snprintf(text, sizeof text, "%s|手动", Field(o.orderRef, sizeof o.orderRef).c_str());
    log_.Write(3013, text);
    ++cancelled;
    // The interface gets a copy through a non-const pointer, so whatever it writes there does not
    // reach the store.
    CVexaOrderField sent = o;
    // An unbound OrderAction gives -1 and takes the same path as a refused call: it is logged and
    // ends the walk.
    const int r = TraderApi.OrderAction ? TraderApi.OrderAction(&sent, "手工撤单") : -1;
    if (r == 0) return true;
    // The callers return at once on false and skip their own purge, so the 'p' orders marked
    // earlier in the same walk have to be purged here.
    PurgeCancelledPendingOrders();
    snprintf(text, sizeof text, "1|%i", r);
    log_.Write(3014, text);
    // On other pages the failure goes to the log only, with no message box and no change of focus.
    if (page == TradingPage::Trade) {
        snprintf(text, sizeof text, "撤单出错 (%i) ", r);
        Box(text, "提示", MB_ICONERROR);
        View().RestoreOrderPanelFocus();
    }
    return false;
}

// Cancels the selected orders in three steps: copy them out of the store, find and cancel each one
// again, then purge and report. The indices are valid only up to the copying.
void TradeLists::CancelOrders(const std::vector<int>& indices, TradingPage page) {
    if (indices.empty()) {
        Box("请先选择需要撤单的委托。  ", "提示", MB_ICONINFORMATION);
        View().RestoreTradeAreaFocus();
        return;
    }
    // The rows stand for their orders from here on: a push that re-sorts the store meanwhile must not move a cancel
    // onto another order.
    const EArray<CVexaOrderField>& orders = stores_.orders;
    std::vector<CVexaOrderField> keys;
    for (int i : indices)
        if (i >= 0 && i < orders.GetCount()) keys.push_back(orders.GetItems()[i]);
    int cancelled = 0, refused = 0;
    for (const CVexaOrderField& key : keys) {
        const int i = FindOrder(key);
        // An order that has left the store meanwhile is passed over and counts neither as
        // cancelled nor as refused.
        if (i < 0) continue;
        if (!CancelOne(i, page, cancelled, refused)) return;
    }
    // The purge comes before the message box, so the marked orders do not wait for the user to
    // close it.
    PurgeCancelledPendingOrders();
    if (refused >= 1) {
        // The wording depends on whether anything went through: of three orders, two refused and
        // one cancelled give the partial message, three refused give the full one.
        Box(cancelled == 0 ? "撤单失败，委托号为空或处于不可撤状态。  "
                           : "部分委托撤单失败，委托号为空或处于不可撤状态。  ",
            "失败", MB_ICONERROR);
        View().RestoreTradeAreaFocus();
    }
}

// Walks a copy of the whole store, since the store may change during the calls. Orders that cannot
// be cancelled are met here as a matter of course, so unlike CancelOrders it reports no refusals;
// the counter exists because CancelOne takes one.
void TradeLists::CancelAll(TradingPage page) {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    std::vector<CVexaOrderField> keys(orders.GetItems(), orders.GetItems() + orders.GetCount());
    int cancelled = 0, refused = 0;
    for (const CVexaOrderField& key : keys) {
        const int i = FindOrder(key);
        if (i < 0) continue;
        if (!CancelOne(i, page, cancelled, refused)) return;
    }
    PurgeCancelledPendingOrders();
}

// Withdraws the old order and then loads its values into the order panel for the user to send
// anew; no new order is sent here. Every question answered with anything but yes leaves before the
// panel is touched.
void TradeLists::ModifyOrder(int index, int panelMode) {
    EArray<CVexaOrderField>& orders = stores_.orders;
    if (index < 0 || index >= orders.GetCount()) return;
    // The questions below may let the store change, so from here on the order is read from this
    // copy. The index is used again only for the 'p' mark, which comes before any question.
    const CVexaOrderField key = orders.GetItems()[index];
    const char status = key.orderStatus;
    if (status == 'p') {
        orders.GetItems()[index].submitStatus = '1';
    } else if (status != '0' && status != '5') {
        // Orders in state '0' or '5' skip this whole branch: nothing is cancelled and their values
        // go straight to the panel.
        if (!key.orderSysId[0] && !key.orderRef[0] &&
            Box("需要修改的委托编号为空，无法撤单。是否继续修改？  ", " 确认", MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
        if (!IsOrderCancellable(key) &&
            Box("需要修改的委托处于不可撤状态。是否继续修改？  ", " 确认", MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
        char text[96];
        snprintf(text, sizeof text, "%s|手动改单", Field(key.orderRef, sizeof key.orderRef).c_str());
        log_.Write(3013, text);
        CVexaOrderField sent = key;
        // A missing OrderAction counts as a failed cancel. The user may still go on, in which case
        // the old order stays as it was beside the new values in the panel.
        const int r = TraderApi.OrderAction ? TraderApi.OrderAction(&sent, "手工撤单") : -1;
        if (r != 0) {
            snprintf(text, sizeof text, "1|%i", r);
            log_.Write(3014, text);
            if (Box("需要修改的委托撤单失败。是否继续修改？  ", " 确认", MB_ICONERROR | MB_YESNO) != IDYES) return;
        }
    }
    // Panel mode 1 takes over only what is still unfilled: 10 ordered with 4 traded gives 6. If
    // nothing is left, the contract's DefVol is used, or 1 when the contract is unknown. The other
    // modes take the full ordered volume.
    int volume = key.volume;
    if (panelMode == 1) {
        volume = key.volume - key.tradedVolume;
        if (volume < 1) {
            volume = 1;
            if (const CContractInfo* k = FindTradeContract(stores_.contracts, key.code)) volume = k->DefVol;
        }
    }
    View().FillPanelFromOrder(key, volume);
    // A marked 'p' order always gets this far, because the early returns after the marking belong
    // to the other branch.
    PurgeCancelledPendingOrders();
}

// Decides between two meanings of a double click: a filled opening order can lead to closing its
// position, anything else is a cancel. The checks run on a copy, and the store is searched again
// just before the cancel.
void TradeLists::OrderDoubleClick(int index) {
    EArray<CVexaOrderField>& orders = stores_.orders;
    if (index < 0 || index >= orders.GetCount()) return;
    const CVexaOrderField key = orders.GetItems()[index];
    // An order in state 'p' is exempt, as its cancel is only a mark in the store and needs no
    // number.
    if (key.orderStatus != 'p' && !key.orderSysId[0] && !key.orderRef[0]) {
        Box("由于委托号为空，撤单失败。  ", "失败", MB_ICONERROR);
        View().RestoreTradeAreaFocus();
        return;
    }
    // State '5' counts as filled only if part of the order was traded; with a traded volume of 0
    // there is no position to close.
    const bool filled = key.orderStatus == '0' || (key.orderStatus == '5' && key.tradedVolume > 0);
    if (TradingOptions.ClickOrderToClose && key.offsetFlag == kOffsetOpen && filled) {
        const CContractInfo* k = FindTradeContract(stores_.contracts, key.code);
        // An unknown contract passes false, the same as an exchange that keeps no separate part
        // for today.
        View().PrepareCloseFromOrder(key, k && IsCloseTodayContract(k->exchangeId));
        return;
    }
    if (!IsOrderCancellable(key)) {
        Box("撤单失败，委托处于不可撤状态。  ", "失败", MB_ICONERROR);
        View().RestoreTradeAreaFocus();
        return;
    }
    // With DirectCancelOrder set, the short circuit skips the question altogether.
    if (!TradingOptions.DirectCancelOrder && Box("撤销选中的委托吗？  ", "确认", MB_ICONQUESTION | MB_YESNO) != IDYES) {
        View().RestoreTradeAreaFocus();
        return;
    }
    // The question may have let pushes re-sort the store: the order is found again by its reference.
    const int i = FindOrder(key);
    if (i < 0) {
        View().RestoreTradeAreaFocus();
        return;
    }
    char text[160];
    if (key.orderStatus == 'p') {
        orders.GetItems()[i].submitStatus = '1';
        PurgeCancelledPendingOrders();
    } else {
        snprintf(text, sizeof text, "%s|手动", Field(key.orderRef, 32).c_str());
        log_.Write(3013, text);
        // Taken from the store rather than from key, so that changes which arrived during the
        // question go along.
        CVexaOrderField sent = orders.GetItems()[i];
        const int r = TraderApi.OrderAction ? TraderApi.OrderAction(&sent, "手工撤单") : -1;
        if (r != 0) {
            snprintf(text, sizeof text, "1|%i", r);
            log_.Write(3014, text);
            if (session_.TradingPage == TradingPage::Trade) {
                snprintf(text, sizeof text, "撤单出错 (%i) ", r);
                Box(text, "提示", MB_ICONERROR);
            }
        }
    }
    View().RestoreTradeAreaFocus();
}

// The purge logs and saves, so a refresh (which reloads Pending.dat) or a restart cannot bring the order back.
void TradeLists::PurgeCancelledPendingOrders() {
    pendingPurge_.PurgeCancelledPendingOrders();
}

// The trade list ---------------------------------------------------------------------------------------------------

void TradeLists::RebuildTrades() {
    // Rebuilds from the first trade to the last and pushes each to the front, so the newest ends
    // on top and each sum gathers its trades in store order. The map spares the scan over all rows
    // that AddTradeToRows makes for a single trade.
    std::deque<TradeListRow>& rows = tradeRows_;
    const int mode = session_.TradeListMode;
    const EArray<Trade_Lite>& trades = stores_.trades;
    rows.clear();
    std::unordered_map<std::string, TradeListRow*> summed;
    for (int i = 0; i < trades.GetCount(); ++i) {
        const Trade_Lite& t = trades.GetItems()[i];
        TradeListRow row = TradeRowOf(t, i);
        if (mode == 1 || mode == 2) {
            // The key must be built before the row is moved into the deque, since it is made from
            // the row's columns.
            std::string key = SumKey(row, mode);
            if (auto found = summed.find(key); found != summed.end()) {
                SumInto(*found->second, t);
                continue;
            }
            rows.push_front(std::move(row));
            summed.emplace(std::move(key), &rows.front());  // a deque keeps its elements in place at push_front
        } else {
            rows.push_front(std::move(row));
        }
    }
    View().ShowTradeRows();
}

// The whole list is shown again because the trade may have changed a summed row anywhere in it,
// not just the top one.
void TradeLists::AddTrade(const Trade_Lite& trade, int index) {
    AddTradeToRows(tradeRows_, trade, index, session_.TradeListMode);
    View().ShowTradeRows();
}

// The position list ------------------------------------------------------------------------------------------------

void TradeLists::FillPositionRow(int index, PositionListRow& row) {
    // Builds the row from nothing and leaves the stop and take-profit columns blank;
    // UpdatePositionStopColumns fills those. The index must be valid in the store, and the row may
    // be one outside the list, as PositionDetailText uses it.
    const InvestorPosition_Lite& p = stores_.positions.GetItems()[index];
    row = {};
    row.columns[kPositionCodeColumn] = Field(p.code, sizeof p.code);
    row.columns[kPositionDirectionColumn] = p.direction == kPositionLong    ? "买　"
                                            : p.direction == kPositionShort ? "　卖"
                                                                            : "";
    row.columns[kPositionKindColumn] = p.positionKind == 0 ? "-" : p.positionKind == 2 ? "今仓" : "昨仓";
    row.columns[kPositionVolumeColumn] = std::to_string(p.volume);
    // What can still be closed is the volume less what working orders hold: 10 with 4 frozen shows
    // 6. RecountFrozen keeps frozenVolume current.
    row.columns[kPositionClosableColumn] = std::to_string(p.volume - p.frozenVolume);
    const CContractInfo* k = FindTradeContract(stores_.contracts, p.code);
    // Without a known contract, a positive volume and a clear direction, the prices and profits
    // stay blank rather than showing zeros.
    if (k && p.volume > 0 && (p.direction == kPositionLong || p.direction == kPositionShort)) {
        row.columns[kPositionOpenPriceColumn] = PriceText(p.openAvgPrice);
        // A held average of 0 is shown as blank, here and in ApplySinglePositionReply.
        if (p.positionAvgPrice != 0) row.columns[kPositionHeldPriceColumn] = PriceText(p.positionAvgPrice);
        PositionQuote quote;
        if (ReadPositionQuote(p.stkptr, quote)) {
            // The list values an unquoted day at the previous settlement (the single-position answer at the close).
            quote.prevClose = quote.prevSettlement;
            char floating[32], held[32];
            PositionProfitTexts(p, &quote, k->contractMultiple, ReadTaxRate(), accountCalcFlag_, floating, held);
            row.columns[kPositionFloatingColumn] = floating;
            row.columns[kPositionProfitColumn] = held;
        }
    }
    row.columns[kPositionHedgeColumn] = HedgeFlagName(p.hedgeFlag);
    row.columns[kPositionMarginColumn] = PriceText(p.margin);
    // The view by product leaves the opening date and trade number empty in the list.
    if (session_.PositionViewByProduct == 0) {
        row.columns[kPositionOpenDateColumn] = Field(p.openDate, sizeof p.openDate);
        row.columns[kPositionOpenTradeNoColumn] = Field(p.openTradeNo, sizeof p.openTradeNo);
    }
}

// Fills a temporary row for each position instead of reading positionRows_, which is empty while
// the position page is hidden. Date and trade number come straight from the record, since the row
// leaves them out in the view by product.
std::string TradeLists::PositionDetailText() {
    // The widths in this format count bytes, not characters. Header and data lines share it so
    // that their columns use the same widths.
    const char* const kLine = "%-12s%-6s%-6s%6s%12s%14s  %-10s%s\r\n";
    char line[320];
    snprintf(line, sizeof line, kLine, "商品", "方向", "属性", "持仓", "订立均价", "持仓均价", "建仓日期", "建仓单号");
    std::string text = line;
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        PositionListRow row;
        FillPositionRow(i, row);
        snprintf(line, sizeof line, kLine, row.columns[kPositionCodeColumn].c_str(),
                 row.columns[kPositionDirectionColumn].c_str(), row.columns[kPositionKindColumn].c_str(),
                 row.columns[kPositionVolumeColumn].c_str(), row.columns[kPositionOpenPriceColumn].c_str(),
                 row.columns[kPositionHeldPriceColumn].c_str(), Field(p.openDate, sizeof p.openDate).c_str(),
                 Field(p.openTradeNo, sizeof p.openTradeNo).c_str());
        text += line;
    }
    return text;
}

// While the position page is hidden the list is kept empty although the store has lines. The other
// methods therefore check the row count before they write a cell.
void TradeLists::RebuildPositions() {
    positionRows_.clear();
    if (PositionPageShown) {
        const EArray<InvestorPosition_Lite>& positions = stores_.positions;
        // All rows must exist before the loop, because UpdatePositionStopColumns looks its row up
        // in positionRows_.
        positionRows_.resize(size_t(positions.GetCount()));
        for (int i = 0; i < positions.GetCount(); ++i) {
            FillPositionRow(i, positionRows_[size_t(i)]);
            UpdatePositionStopColumns(positions.GetItems()[i], i);
        }
    }
    View().ShowPositionRows();
}

// Takes over texts prepared elsewhere for one line. The index must lie within both the rows and
// the store, which differ in length while the page is hidden.
void TradeLists::ShowBookRow(int index, const PositionRowTexts& texts) {
    if (index < 0 || index >= int(positionRows_.size()) || index >= stores_.positions.GetCount()) return;
    PositionListRow& row = positionRows_[size_t(index)];
    row.columns[kPositionVolumeColumn] = texts.volume;
    row.columns[kPositionClosableColumn] = texts.closable;
    row.columns[kPositionOpenPriceColumn] = texts.openAvgPrice;
    row.columns[kPositionHeldPriceColumn] = texts.positionAvgPrice;
    row.columns[kPositionFloatingColumn] = texts.floatingProfit;
    row.columns[kPositionProfitColumn] = texts.positionProfit;
    UpdatePositionStopColumns(stores_.positions.GetItems()[index], index);
    View().ShowPositionRow(index);
}

void TradeLists::ShowProfitCells(int row, const char* floating, const char* held) {
    if (row < 0 || row >= int(positionRows_.size())) return;
    PositionListRow& r = positionRows_[size_t(row)];
    // Unchanged texts return early, so a quote that moves nothing visible causes no redraw.
    if (r.columns[kPositionFloatingColumn] == floating && r.columns[kPositionProfitColumn] == held) return;
    r.columns[kPositionFloatingColumn] = floating;
    r.columns[kPositionProfitColumn] = held;
    View().ShowPositionRow(row);
}

// A negative only refreshes every row with the same instrument, direction and hedge flag as p, for
// instance both the today and yesterday lines, and shows the changed ones. Otherwise just that row
// is looked at, and showing it is left to the caller.
void TradeLists::UpdatePositionStopColumns(const InvestorPosition_Lite& p, int only) {
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    const STKPTR a(p.stkptr);
    for (int row = only < 0 ? 0 : only; row < int(positionRows_.size()) && (only < 0 || row == only); ++row) {
        if (row >= positions.GetCount()) break;
        const InvestorPosition_Lite& q = positions.GetItems()[row];
        const STKPTR b(q.stkptr);
        if (a.market != b.market || a.index != b.index || q.direction != p.direction || q.hedgeFlag != p.hedgeFlag)
            continue;
        StopSummary s;
        GetStopSummary(q, s.stop, s.stopVolume, s.profit, s.profitVolume);
        // Two decimals serve when the market is 255 or no name item is found.
        int decimals = 2;
        if (b.market != 255)
            if (const NAMEITEM* item = GetNameItem(b)) decimals = item->decimals;
        char format[16], text[64];
        // Builds a format from the number of decimals: 2 gives "%.2f/%i", so a stop at 3510 for 3
        // lots reads "3510.00/3".
        snprintf(format, sizeof format, "%%.%df/%%i", decimals);
        std::string stop, profit;
        // A volume of 0 leaves the text empty, which also clears a cell whose stop is gone.
        if (s.stopVolume != 0) {
            snprintf(text, sizeof text, format, s.stop, s.stopVolume);
            stop = text;
        }
        if (s.profitVolume != 0) {
            snprintf(text, sizeof text, format, s.profit, s.profitVolume);
            profit = text;
        }
        PositionListRow& r = positionRows_[size_t(row)];
        if (r.columns[kPositionStopColumn] == stop && r.columns[kPositionTakeProfitColumn] == profit) continue;
        r.columns[kPositionStopColumn] = stop;
        r.columns[kPositionTakeProfitColumn] = profit;
        if (only < 0) View().ShowPositionRow(row);
    }
}

// Does nothing unless rows and positions are equal in number, as when the page is hidden or the
// list has not been rebuilt yet. The index itself is not checked, so the caller must pass a valid
// one.
void TradeLists::WriteClosable(int index) {
    const EArray<InvestorPosition_Lite>& positions = stores_.positions;
    if (int(positionRows_.size()) != positions.GetCount()) return;
    const InvestorPosition_Lite& p = positions.GetItems()[index];
    std::string text = std::to_string(p.volume - p.frozenVolume);
    if (positionRows_[size_t(index)].columns[kPositionClosableColumn] == text) return;
    positionRows_[size_t(index)].columns[kPositionClosableColumn] = std::move(text);
    View().ShowPositionRow(index);
}

// The recount of the positions of one code and hedge flag, or of all: the working close orders freeze what they
// would close, the orders that close yesterday's part first fill it before today's.
void TradeLists::RecountFrozen(const char* code, char hedge, bool all) {
    // Starts the chosen lines at zero, adds up the working orders in two passes and writes the
    // cells at the end. With all set, code and hedge are not read, so code may be null.
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    const EArray<CVexaOrderField>& orders = stores_.orders;
    InvestorPosition_Lite* lines = positions.GetItems();
    // The lines by code and hedge flag, in store order, with whether the contract's exchange keeps today apart: an
    // order then meets only its own contract's lines.
    struct Group {
        std::vector<int> lines;
        // Not looked up yet while -1, then 0 or 1. One lookup serves the whole group, since its
        // lines share one code.
        int closeToday = -1;
    };
    std::unordered_map<std::string, Group> groups;
    // Ignores the case of the code just as SameCode does; the hedge flag is appended as the last
    // byte, so lines of different flags never share a group.
    auto keyOf = [](const char* c, char h) {
        std::string key(c, strnlen(c, 32));
        for (char& ch : key)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
        key.push_back(h);
        return key;
    };
    const std::string only = all ? std::string() : keyOf(code, hedge);
    std::vector<int> scoped;
    for (int i = 0; i < positions.GetCount(); ++i) {
        std::string key = keyOf(lines[i].code, lines[i].hedgeFlag);
        if (!all && key != only) continue;
        // The passes below only add, so a leftover from the last count would be counted twice.
        lines[i].frozenVolume = 0;
        groups[std::move(key)].lines.push_back(i);
        scoped.push_back(i);
    }
    if (scoped.empty()) return;
    // Local forced closes wait for the second pass, because they take what is still closable and
    // so need the volumes the other orders froze in the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < orders.GetCount(); ++j) {
            const CVexaOrderField& o = orders.GetItems()[j];
            if (!Working(o)) continue;
            if ((pass == 1) != (o.offsetFlag == kOffsetLocalForceClose)) continue;
            auto found = groups.find(keyOf(o.code, o.hedgeFlag));
            if (found == groups.end()) continue;
            Group& group = found->second;
            // Only the open remainder freezes volume: an order for 10 with 4 traded holds 6.
            const int unfilled = o.volume - o.tradedVolume;
            if (pass == 1) {
                int u = unfilled;
                // The first turn takes a line that is not today's, the second one of today's. With
                // 6 unfilled, 3 closable from before and 5 from today, the first turn freezes 3
                // and leaves u = 3, which the second freezes of today's 5. A remainder after both
                // turns is dropped.
                for (int want = 0; want < 2 && u > 0; ++want) {
                    for (int i : group.lines) {
                        InvestorPosition_Lite& p = lines[i];
                        if (!OrderMatchesPosition(o, p) || (want == 0) == (p.positionKind == 2)) continue;
                        const int closable = p.volume - p.frozenVolume;
                        if (closable < u) {
                            p.frozenVolume = p.volume;
                            u -= closable;
                        } else {
                            p.frozenVolume += u;
                            u = 0;
                        }
                        break;
                    }
                }
                continue;
            }
            if (group.closeToday < 0) {
                const CContractInfo* k = FindTradeContract(stores_.contracts, o.code);
                // An unknown contract is treated as one whose exchange keeps today's part apart.
                group.closeToday = !k || IsCloseTodayContract(k->exchangeId) ? 1 : 0;
            }
            const char offset = EffectiveOffset(o.offsetFlag, group.closeToday == 1);
            // Opening orders and any other offset end here, so they freeze nothing.
            if (offset != kOffsetClose && offset != kOffsetCloseToday && offset != kOffsetCloseTodayFirst &&
                offset != kOffsetAssignedClose)
                continue;
            for (int i : group.lines) {
                InvestorPosition_Lite& p = lines[i];
                if (!OrderMatchesPosition(o, p)) continue;
                const bool today = p.positionKind == 2;
                if ((offset == kOffsetCloseToday && today) || (offset == kOffsetClose && !today) ||
                    offset == kOffsetCloseTodayFirst || offset == kOffsetAssignedClose)
                    p.frozenVolume += unfilled;
            }
        }
    }
    // The cells are written after both passes, so no half-counted volume reaches the view and each
    // changed row is shown once.
    for (int i : scoped) WriteClosable(i);
}

void TradeLists::RecalcFrozenVolumes() {
    RecountFrozen(nullptr, 0, true);
}

void TradeLists::RecalcFrozenVolumesForOrder(const CVexaOrderField& o) {
    // The pushed order's contract is counted whole by the full rules, so its closable volumes never depend on which
    // of the two counts ran last.
    char code[33] = {};
    // The buffer is zeroed and longer than the field, so the code ends in a zero even when the
    // field is full.
    memcpy(code, o.code, sizeof o.code);
    RecountFrozen(code, o.hedgeFlag, false);
    View().ShowClosableVolumes();
}

// Puts the averages of a single-position answer into the matching line. The answer covers today's
// and yesterday's volume together, so it is accepted only if the volumes agree, its prices are
// brought to a per-unit form, and the day's trades are then taken out where needed. An answer
// dropped on the way leaves the line's prices and changedFlag as they were.
void TradeLists::ApplySinglePositionReply(const TradeLibPositionRecord& reply) {
    EArray<InvestorPosition_Lite>& positions = stores_.positions;
    InvestorPosition_Lite* lines = positions.GetItems();
    char system[8] = {};
    TradeSystemShortName(system);
    const bool gnnt = strncmp(system, "GNNT", 8) == 0;
    char code[33] = {};
    memcpy(code, reply.code, sizeof reply.code);
    int64_t total = 0;
    for (int i = 0; i < positions.GetCount(); ++i) {
        InvestorPosition_Lite& p = lines[i];
        if (p.direction != reply.direction || p.hedgeFlag != reply.hedgeFlag || !SameCode(p.code, code)) continue;
        total += p.volume;
        // Under GNNT the margin is set on each matching line, ahead of the volume check below.
        if (gnnt) p.margin = reply.margin;
    }
    // The lines must add up to the answer's volume: 6 and 4 accept an answer for 10 but not one
    // for 9, which describes another state of the position than the store holds.
    if (reply.volume != total) return;
    const CContractInfo* k = FindTradeContract(stores_.contracts, code);
    // A volume or a multiple of 0 gives no average: the answer is dropped and the line asked for again.
    if (!k || reply.volume <= 0 || k->contractMultiple == 0) return;
    InvestorPosition_Lite r = MakePositionLite(reply);
    const double n = reply.volume, m = k->contractMultiple;
    double p1 = r.openAvgPrice, p2 = r.positionAvgPrice;
    // Form 1 delivers totals: 351000 for 10 lots with a multiple of 10 is 3510 each. In form 2
    // only the second figure is a total, and it is an offset from plFactor: 1000 becomes 10, so a
    // plFactor of 3500 gives 3490 for a long line and 3510 for a short one. Other forms are used
    // as they come.
    if (reply.priceForm == 1) {
        p1 = p1 / n / m;
        p2 = p2 / n / m;
    } else if (reply.priceForm == 2) {
        p2 = p2 / n / m;
        p2 = r.direction == kPositionLong ? reply.plFactor - p2 : reply.plFactor + p2;
    }
    if (!std::isfinite(p1) || !std::isfinite(p2)) return;
    const bool split =
        (r.direction == kPositionLong || r.direction == kPositionShort) && IsCloseTodayContract(k->exchangeId);
    int32_t t = 0;
    double a = 0;
    SumTradesForPosition(stores_.trades, code, r.direction, r.hedgeFlag, split ? 1 : 0, r, t, a);
    int target = -1;
    // The kind of line that takes the averages: 1 where today's part is kept apart, otherwise 0.
    const uint8_t kind = split ? 1 : 0;
    for (int i = 0; i < positions.GetCount() && target < 0; ++i) {
        const InvestorPosition_Lite& p = lines[i];
        if (p.positionKind == kind && p.direction == r.direction && p.hedgeFlag == r.hedgeFlag &&
            SameCode(p.code, code))
            target = i;
    }
    // The answer's average mixes both parts, so the day's trades are taken out. With n = 10 at
    // 3510, of which t = 4 at a = 3525, the other 6 stand at (35100 - 14100) / 6 = 3500. If
    // nothing is left besides the trades, there is no such line to price.
    if (split) {
        const double y = n - t;
        if (y <= 0) return;
        p1 = ((y + t) * p1 - t * a) / y;
        p2 = ((y + t) * p2 - t * a) / y;
        if (target < 0) return;
        InvestorPosition_Lite& p = lines[target];
        p.openAvgPrice = p.baseOpenAvgPrice = p1;
        p.positionAvgPrice = p.basePositionAvgPrice = p2;
    } else {
        if (target < 0) return;
        InvestorPosition_Lite& p = lines[target];
        p.openAvgPrice = p1;
        p.positionAvgPrice = p2;
        // The line itself keeps the answer's full average, and only the base values have the day's
        // trades taken out: 3510 for the line and 3500 for the base with the numbers above. When
        // the trades make up the whole volume, the base takes the full average, which avoids
        // dividing by 0.
        p.baseOpenAvgPrice = n > t ? (n * p1 - t * a) / (n - t) : p1;
        p.basePositionAvgPrice = n > t ? (n * p2 - t * a) / (n - t) : p2;
    }
    InvestorPosition_Lite& p = lines[target];
    p.changedFlag = 0;
    // The store is updated by now; without a row for the line there is nothing to draw.
    if (target >= int(positionRows_.size())) return;
    PositionListRow& row = positionRows_[size_t(target)];
    row.columns[kPositionOpenPriceColumn] = PriceText(p.openAvgPrice);
    row.columns[kPositionHeldPriceColumn] = p.positionAvgPrice != 0 ? PriceText(p.positionAvgPrice) : "";
    // Cleared first, so that a line without a quote shows blanks instead of profits worked out
    // from the former averages.
    row.columns[kPositionFloatingColumn].clear();
    row.columns[kPositionProfitColumn].clear();
    PositionQuote quote;
    if (ReadPositionQuote(p.stkptr, quote)) {
        char floating[32], held[32];
        PositionProfitTexts(p, &quote, k->contractMultiple, ReadTaxRate(), accountCalcFlag_, floating, held);
        row.columns[kPositionFloatingColumn] = floating;
        row.columns[kPositionProfitColumn] = held;
    }
    row.columns[kPositionMarginColumn] = GeneralText(p.margin);
    View().ShowPositionRow(target);
}

// The order matters: the stop orders are released while the positions are still there to be
// walked, then the store is emptied and the empty list shown, and only then is the new view asked
// for. If the query function is not bound, the list simply stays empty.
void TradeLists::ChoosePositionView(bool byProduct) {
    session_.PositionViewByProduct = byProduct ? 1 : 0;
    ReleasePositionStopOrders(stores_.positions);
    stores_.positions.SetCount(0);
    RebuildPositions();
    if (byProduct) {
        if (TraderApi.QueryInvestorPosition) TraderApi.QueryInvestorPosition(1);
    } else if (TraderApi.QueryInvestorPositionDetail) {
        TraderApi.QueryInvestorPositionDetail();
    }
}

// True means that the user has the right and the press was accepted, even if no dialog callback
// was given. An invalid row returns false without a message; a missing right returns false after
// the warning.
bool TradeLists::StopColumnPressed(int row, const std::function<void(int)>& openDialog) {
    if (row < 0 || row >= stores_.positions.GetCount()) return false;
    if (FeatureRightGranted(0, 0x04)) {
        if (openDialog) openDialog(row);
        return true;
    }
    Box("您没有使用止损止盈的权限。  ", "警告", MB_ICONWARNING);
    View().RestoreTradeAreaFocus();
    return false;
}
