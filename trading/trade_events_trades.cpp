// The dispatcher's trade, position and funds events, and the refresh chain's queries.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/order_codes.h"
#include "core/string_helpers.h"
#include "core/text_case.h"
#include "core/window_messages.h"
#include "trading/position_book.h"
#include "trading/stop_orders.h"
#include "trading/account_pages.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_sort.h"
#include "trading/trade_stores.h"
#include "trading/trade_timer.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/mmsystem.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// A COLORREF keeps red in its low byte and blue in its third, so 0x0000FF is red and 0xFF0000
// blue.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

const char kTradeLost[] = "内存不足，部分成交未能保存，程序可能无法正常运行。";

// Eight bytes are compared, the zero after GNNT included, so a longer name that merely begins with
// GNNT does not match.
bool IsGnnt() {
    char name[8] = {};
    TradeSystemShortName(name);
    return strncmp(name, "GNNT", 8) == 0;
}

std::string PositionText() {
    char word[16] = {};
    PositionWord(word);
    return std::string(word, strnlen(word, sizeof word));
}

}  // namespace

// Copies a library record into the program's own trade, so the caller can hand the record back
// straight afterwards. Two systems deliver the wide layout, which is copied as it is; the others
// deliver a packed one that is widened first.
Trade_Lite TradeEvents::TakeTrade(LPARAM record) const {
    const bool wide = IsForlinkSystem || IsWxbxgSystem;
    TradeLibTradeRecord r;
    if (wide) {
        memcpy(&r, reinterpret_cast<const void*>(record), sizeof r);
    } else {
        PackedTradeRecord packed;
        memcpy(&packed, reinterpret_cast<const void*>(record), sizeof packed);
        r = WidenPackedTrade(packed);
    }
    // The texts are ended by force before they are read as strings, as a completely filled field
    // carries no zero.
    r.code[31] = r.orderRef[31] = r.tradeId[31] = r.orderSysId[31] = r.tradeTime[8] = 0;
    Trade_Lite t = MakeTradeLite(r);
    if (IsGnnt()) {
        // Read from the record as the library passed it.
        memcpy(&t.closeProfit, reinterpret_cast<const char*>(record) + 120, sizeof t.closeProfit);
        memcpy(&t.fee, reinterpret_cast<const char*>(record) + 128, sizeof t.fee);
    }
    return t;
}

// Reduces the closing flags to those the position code tells apart. Close-yesterday and forced
// close become a plain close; close-today survives only where the exchange treats it separately,
// or where the contract is not found and its exchange is therefore unknown.
void TradeEvents::NormaliseOffset(Trade_Lite& t) const {
    if (t.offsetFlag == kOffsetCloseYesterday || t.offsetFlag == kOffsetForceClose) {
        t.offsetFlag = kOffsetClose;
    } else if (t.offsetFlag == kOffsetCloseToday) {
        const CContractInfo* k = FindTradeContract(stores_.contracts, t.code);
        if (k && !IsCloseTodayContract(k->exchangeId)) t.offsetFlag = kOffsetClose;
    }
}

// A trade stored before under its code, order reference and trade number: a repeated fill.
bool TradeEvents::TradeKnown(const Trade_Lite& t) const {
    // Without a trade number two fills cannot be told apart, so such a trade counts as new.
    if (!t.tradeId[0]) return false;
    const Trade_Lite* items = stores_.trades.GetItems();
    // The trade number alone does not decide: order reference and code must agree too, both
    // without regard to case.
    for (int i = stores_.trades.GetCount() - 1; i >= 0; --i)
        if (strcmp(items[i].tradeId, t.tradeId) == 0 && EqualsNoCase(items[i].orderRef, t.orderRef) &&
            EqualsNoCase(items[i].code, t.code))
            return true;
    return false;
}

// Refuses infinite or NaN amounts and negative volumes before they can enter sums and averages.
// Volume 0 passes here; OnTradePush leaves it out with its own test.
static bool SaneTrade(const Trade_Lite& t) {
    return std::isfinite(t.price) && t.volume >= 0 && std::isfinite(t.closeProfit) && std::isfinite(t.fee);
}

// A new trade in the trade list: summed into the row of its order or its contract, or a new row on top.
void TradeEvents::ListTrade(const Trade_Lite& t, int index) {
    lists_.AddTrade(t, index);
}

// One fill as it happens: copied, checked, compared with the stored trades, then stored, listed
// and booked into the positions. A null record means the fill was lost for lack of memory and is
// only reported. The link event is posted after a skipped or repeated fill as well.
void TradeEvents::OnTradePush(unsigned status, LPARAM record) {
    if (!record) {
        labels_.ShowTradeMessage({kTradeLost, kRed, true});
        log_.Write(0, "2|内存不足，部分成交未能保存");
        view_.LayOutTradeList();
        return;
    }
    Trade_Lite t = TakeTrade(record);
    if (status != 1) HandBack(record);  // 1: the dispatcher's own record of a fill report
    if (!SaneTrade(t)) {
        const std::string text = std::string("2|成交") + t.tradeId + "的价格或数量无效";
        log_.Write(0, text.c_str());
    } else if (t.volume > 0 && !TradeKnown(t)) {
        labels_.ClearVolumeFigures();
        if (s_.PlayDealSound && !s_.DealSound.empty())
            PlaySoundA(s_.DealSound.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
        // Done before storing and booking, so that the trade list and the position book see the
        // same flag.
        NormaliseOffset(t);
        const int index = stores_.trades.Add(t);
        if (index < 0) {
            labels_.ShowTradeMessage({kTradeLost, kRed, true});
            log_.Write(0, "2|内存不足，部分成交未能保存");
            view_.LayOutTradeList();
        } else {
            ListTrade(t, index);
        }
        // While a positions list is on its way the trade is in it already.
        if (!s_.PositionsAwaited) {
            // Reached even when the trade could not be stored, so the positions still follow the
            // fill.
            book_.Update(t);
            // The order's push came before its trade: the closable line is counted again from the booked lines.
            lists_.ShowClosableVolumes();
        }
    }
    PostLinkEvent();
}

// Called once per line of the answer: a status other than 0 is a failure, status 0 with a record
// is one trade, and status 0 without a record ends the list. Only the end sorts the trades,
// rebuilds the rows and starts the positions query.
void TradeEvents::OnTradesReply(unsigned status, LPARAM record) {
    if (!CurrentListReply(s_.TradeListsAwaited, status, record)) return;
    if (status != 0) {
        const char* text = record ? reinterpret_cast<const char*>(record) : nullptr;
        // While the login waits for this list, a failure ends the session; later it only shows a
        // message.
        if (s_.TradingPage == TradingPage::TradesAwaited) {
            CloseSession(text ? text : "查询当日成交失败，系统内存不足。");
        } else {
            std::string shown = text ? text : "";
            if (!text) {
                char b[128];
                snprintf(b, sizeof b, "查询%s失败，系统内存不足.", PositionText().c_str());
                shown = b;
            }
            labels_.ShowTradeMessage({shown, kRed, true});
            view_.LayOutTradeList();
            if (s_.TradingPage != TradingPage::TodayTrades) {
                Box(shown.c_str(), "提示", MB_ICONERROR);
                view_.RestoreOrderPanelFocus();
            }
        }
        // Handed back only now, because text points into the record until the messages above are
        // done with it.
        HandBack(record);
        s_.RefreshChainActive = 0;
        // The chain stops here and will ask for no positions, so the flag stays up only for a
        // positions list already under way. Left up without one, OnTradePush would stop booking
        // fills.
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;
        return;
    }
    if (record) {
        Trade_Lite t = TakeTrade(record);
        HandBack(record);
        if (!SaneTrade(t)) {
            const std::string text = std::string("2|成交") + t.tradeId + "的价格或数量无效";
            log_.Write(0, text.c_str());
            return;
        }
        // A trade without the system's order number borrows it from the order with the same
        // reference. This works only because the orders are loaded before the trades.
        if (!t.orderSysId[0]) {
            for (int i = 0; i < stores_.orders.GetCount(); ++i) {
                const CVexaOrderField& o = stores_.orders.GetItems()[i];
                if (EqualsNoCase(o.orderRef, t.orderRef)) {
                    memcpy(t.orderSysId, o.orderSysId, sizeof t.orderSysId);
                    break;
                }
            }
        }
        NormaliseOffset(t);
        // A fill pushed while the list was loading is already stored and would otherwise be
        // counted twice.
        if (TradeKnown(t)) return;
        if (stores_.trades.Add(t) < 0) {
            if (s_.TradingPage == TradingPage::TradesAwaited) ShowLabel10(kTradeLost);
            // The flag lasts until the end of the list, so the loss is logged once there and the
            // red message is not cleared.
            s_.TradeLossFlag = 1;
            labels_.ShowTradeMessage({kTradeLost, kRed, true});
            view_.LayOutTradeList();
        } else if (s_.TradingPage == TradingPage::TradesAwaited) {
            char text[64];
            snprintf(text, sizeof text, "正在查询当日成交...%i", stores_.trades.GetCount());
            ShowLabel10(text);
        }
        return;
    }
    if (s_.TradeLossFlag) {
        log_.Write(0, "2|内存不足，部分成交未能保存");
    } else {
        labels_.ShowTradeMessage({});
        view_.LayOutTradeList();
    }
    // Sorting moves the trades to other indexes, so the rows, which were made from indexes, are
    // rebuilt after it.
    qsort(stores_.trades.GetItems(), size_t(stores_.trades.GetCount()), sizeof(Trade_Lite), CompareTradesByTime);
    lists_.RebuildTrades();
    // The login moves its page on before asking, because QueryPositions picks its message and its
    // way of failing by the page.
    if (s_.TradingPage == TradingPage::TradesAwaited) {
        s_.TradingPage = TradingPage::PositionsAwaited;
        view_.LayOutTradePages();
        QueryPositions();
    } else if (s_.RefreshChainActive == 1) {
        QueryPositions();
    } else {
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;  // the chain stopped: no positions list comes
    }
}

// Stores one line of a positions answer. A PositionsReply line goes in as it came. A detail line
// first has its amounts turned into prices and is then either split into today's and earlier lots
// or given base prices that leave today's trades out. A failed store is remembered for the end of
// the list.
void TradeEvents::AddPositionLine(unsigned code, const TradeLibPositionRecord& r) {
    InvestorPosition_Lite p = MakePositionLite(r);
    p.code[31] = 0;
    bool lost = false, split = false;
    if (code == unsigned(TradeEventCode::PositionsReply)) {
        lost = AddPosition(stores_.positions, p) < 0;
    } else {
        p.changedFlag = 0;
        if (IsGnnt()) p.margin = r.margin;
        const CContractInfo* k = FindTradeContract(stores_.contracts, p.code);
        // A contract multiple of 0 divides nothing: the prices it would give are 0, as without the contract.
        const double per = k && k->contractMultiple != 0 && p.volume != 0 ? double(p.volume) * k->contractMultiple : 0;
        // Form 1 brings amounts instead of prices: 70000 for 2 lots with a multiple of 10 is 70000
        // / 20 = 3500.
        if (r.priceForm == 1) {
            p.openAvgPrice = per != 0 ? p.openAvgPrice / per : 0;
            p.positionAvgPrice = per != 0 ? p.positionAvgPrice / per : 0;
        } else if (r.priceForm == 2) {
            // Form 2 brings an amount measured from plFactor. With 400 over 2 lots, a multiple of
            // 10 and plFactor 3500, x is 20: a long line gets 3480, a short one 3520.
            if (per != 0) {
                const double x = p.positionAvgPrice / per;
                p.positionAvgPrice = p.direction == kPositionLong ? r.plFactor - x : r.plFactor + x;
            } else {
                p.positionAvgPrice = 0;
            }
        }
        const int v = p.volume;
        // Where closing today's lots is a separate order, the line becomes two: kind 2 with the
        // volume t and price a summed from today's trades, and kind 1 with the rest. The trades
        // must therefore be loaded before the positions.
        if ((p.direction == kPositionLong || p.direction == kPositionShort) && k &&
            IsCloseTodayContract(k->exchangeId)) {
            split = true;
            int32_t t = 0;
            double a = 0;
            SumTradesForPosition(stores_.trades, p.code, p.direction, p.hedgeFlag, 1, p, t, a);
            InvestorPosition_Lite today = p;
            today.positionKind = 2;
            today.volume = t;
            today.openAvgPrice = today.positionAvgPrice = today.baseOpenAvgPrice = today.basePositionAvgPrice = a;
            p.positionKind = 1;
            p.volume = v - t;
            // The earlier lots get what is left of the total: 5 lots at 100, of which 2 were
            // opened today at 110, leave 3 at (500 - 220) / 3 = 93.33. With nothing left there is
            // nothing to divide by, and the prices become 0.
            if (v - t != 0) {
                p.openAvgPrice = (v * p.openAvgPrice - t * a) / (v - t);
                p.positionAvgPrice = (v * p.positionAvgPrice - t * a) / (v - t);
            } else {
                p.openAvgPrice = p.positionAvgPrice = 0;
            }
            p.baseOpenAvgPrice = p.openAvgPrice;
            p.basePositionAvgPrice = p.positionAvgPrice;
            // Only a part with a volume above 0 becomes a line, and either failed store marks the
            // loss.
            if (p.volume > 0 && AddPosition(stores_.positions, p) < 0) lost = true;
            if (t > 0 && AddPosition(stores_.positions, today) < 0) lost = true;
        } else {
            int32_t t = 0;
            double a = 0;
            SumTradesForPosition(stores_.trades, p.code, p.direction, p.hedgeFlag, 0, p, t, a);
            // The line stays whole and only its base prices leave today's trades out: 4 lots at 50
            // with 1 bought today at 62 give (200 - 62) / 3 = 46. If today's trades cover the
            // whole volume, the base prices equal the line's own, which also avoids dividing by 0.
            if (t < v) {
                p.baseOpenAvgPrice = (p.openAvgPrice * v - t * a) / (v - t);
                p.basePositionAvgPrice = (p.positionAvgPrice * v - t * a) / (v - t);
            } else {
                p.baseOpenAvgPrice = p.openAvgPrice;
                p.basePositionAvgPrice = p.positionAvgPrice;
            }
            lost = AddPosition(stores_.positions, p) < 0;
        }
    }
    if (lost) {
        if (s_.TradingPage == TradingPage::PositionsAwaited) {
            char text[160];
            if (split)
                snprintf(text, sizeof text, "内存不足，部分%s未能保存，程序可能无法正常运行。", PositionText().c_str());
            else
                snprintf(text, sizeof text, "内存不足，部分持仓未能保存，程序可能无法正常运行。");
            ShowLabel10(text);
        }
        // PositionsEnd logs the loss from this flag and passes it on when the stop files are
        // loaded.
        s_.PositionLossFlag = 1;
    }
}

// Serves both kinds of positions answer, told apart by code. As with the trades, a failure, a line
// and the end arrive as separate calls; lines go to AddPositionLine and the end goes to
// PositionsEnd.
void TradeEvents::OnPositions(unsigned code, unsigned status, LPARAM record) {
    const bool current = CurrentListReply(s_.PositionListsAwaited, status, record);
    // Brought up to date before an outdated answer is dropped, because the end or failure of an
    // old list also changes whether one is still awaited.
    if (status != 0 || !record) s_.PositionsAwaited = s_.PositionListsAwaited > 0;
    if (!current) return;
    if (status != 0) {
        s_.PositionDetailForQueryPage = false;
        std::string text;
        if (record) {
            text = reinterpret_cast<const char*>(record);
        } else {
            char b[128];
            snprintf(b, sizeof b, "查询%s失败，系统内存不足.", PositionText().c_str());
            text = b;
        }
        if (s_.TradingPage == TradingPage::PositionsAwaited) {
            CloseSession(text.c_str());
        } else if (s_.TradingPage != TradingPage::Positions) {
            Box(text.c_str(), "提示", MB_ICONERROR);
            view_.RestoreOrderPanelFocus();
        }
        HandBack(record);
        s_.RefreshChainActive = 0;
        return;
    }
    if (record) {
        TradeLibPositionRecord r;
        memcpy(&r, reinterpret_cast<const void*>(record), sizeof r);
        // The record is copied first, so every way out below leaves it already handed back.
        HandBack(record);
        if (r.volume <= 0) return;
        if (!std::isfinite(r.openAvgPrice) || !std::isfinite(r.positionAvgPrice) || !std::isfinite(r.plFactor)) {
            log_.Write(0, "2|持仓的价格无效");
            // A skipped line makes the list incomplete, which PositionsEnd tells the stop files.
            s_.PositionLineSkipped = true;
            return;
        }
        AddPositionLine(code, r);
        return;
    }
    PositionsEnd(code);
}

// Finishes the list in a fixed order: sort, count the frozen volumes, load the stop files, then
// build the rows and the subscription from the completed lines. After that it serves the query
// page or moves the login on to the banks.
void TradeEvents::PositionsEnd(unsigned code) {
    if (s_.PositionLossFlag) log_.Write(0, "2|内存不足，部分持仓未能保存");
    qsort(stores_.positions.GetItems(), size_t(stores_.positions.GetCount()), sizeof(InvestorPosition_Lite),
          ComparePositions);
    lists_.RecalcFrozenVolumes();
    char day[16] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    // The second argument is true only when no line was lost or skipped, so the loader knows
    // whether the positions it meets are all there are.
    stopFiles_.Load(atoi(day), !s_.PositionLossFlag && !s_.PositionLineSkipped);
    lists_.RebuildPositions();
    frame_.UpdateSubscription(true);
    // The detail lines the query page asked for go into its memo; the position list shows them too.
    if (code == unsigned(TradeEventCode::PositionDetailReply) && s_.PositionDetailForQueryPage) {
        s_.PositionDetailForQueryPage = false;
        if (s_.TradingPage == TradingPage::Query) {
            account_.View().ShowQueryAnswer(lists_.PositionDetailText());
            labels_.ShowQueryStatus({"", kBlue, true});
        }
    }
    // Both position lists move the login on to the banks (with positions per contract the login would otherwise
    // wait for an end-of-login event no query asked for).
    if (s_.TradingPage == TradingPage::PositionsAwaited) {
        // The old banks are cleared before the query, so its answer starts from an empty list.
        stores_.banks.SetCount(0);
        s_.BankBox.clear();
        s_.BankIndex = -1;
        ShowBankPage();
        const int r = TraderApi.QueryBank ? TraderApi.QueryBank() : -1;
        if (r == 0) {
            ShowLabel10("正在查询转帐银行...");
        } else if (HWND w = frame_.FrameWindow()) {
            // If the query cannot be sent, a bank list event is posted in its place, so the login
            // does not stand waiting for an answer.
            PostMessageA(w, WM_TRADE_EVENT, TradeEventParam(TradeEventCode::BankList, 4), 0);
        }
    }
    // A refresh asked for after this list was asked still runs.
    if (s_.OrderListsAwaited == 0 && s_.TradeListsAwaited == 0) s_.RefreshChainActive = 0;
    PostLinkEvent();
}

// Shows the answer to a funds query. The record holds a path, its zero, two 8-byte doubles and a
// text; the file at the path holds the long answer, while the doubles fill the order panel and the
// bank page.
void TradeEvents::OnFunds(unsigned status, LPARAM record) {
    if (status != 0 || !record) {
        labels_.ShowQueryStatus(
            {record ? reinterpret_cast<const char*>(record) : "查询失败，系统内存不足。", kRed, true});
        HandBack(record);
        return;
    }
    const char* p = reinterpret_cast<const char*>(record);
    const size_t pathLength = strnlen(p, 1024);
    const std::string path(p, pathLength);
    double available = 0, withdrawable = 0;
    // The numbers follow the path directly: with 10 characters the zero is at 10, available at 11,
    // withdrawable at 19 and the text at 27. They are copied bytewise, as such places need not be
    // aligned for a double.
    memcpy(&available, p + pathLength + 1, 8);
    memcpy(&withdrawable, p + pathLength + 9, 8);
    const std::string safety(p + pathLength + 17, strnlen(p + pathLength + 17, 64));
    const int platform = int(GetPrivateProfileIntA("InOut", "InOutPlatform", 0, "..\\cfg\\usersetting.ini"));
    s_.FundsText.clear();
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) s_.FundsText.append(buffer, got);
        CloseHandle(in);
    }
    if (!path.empty()) DeleteFileA(path.c_str());
    account_.View().ShowQueryAnswer(s_.FundsText);
    char text[160];
    // With 0 or a value that is not finite, the figures on the order panels stay as they are.
    if (available != 0 && std::isfinite(available)) {
        snprintf(text, sizeof text, "%.2f", available);
        if (s_.OrderPanelMode == kOrderPanelB) {
            labels_.ShowPanelBFunds(text);
        } else if (s_.OrderPanelMode == kQuickOrderStrip) {
            labels_.ShowQuickOrderFunds(text);
        } else if (s_.OrderPanelMode == kOrderPanelA) {
            const bool rate = GetPrivateProfileIntA("Option", "ShowSafetyRate", 0, "..\\cfg\\Trading.ini") != 0;
            const std::string shown = labels_.OrderPanelMessage();
            std::string head;
            // Keeps the volumes in front of an earlier funds figure: from "可买开:5 可卖开:3 资金: 100.00"
            // the head is "可买开:5 可卖开:3". Without that figure find returns npos and the whole line
            // is kept.
            if (shown.compare(0, strlen("可买开:"), "可买开:") == 0) head = shown.substr(0, shown.find(" 资金: "));
            if (rate)
                snprintf(text, sizeof text, " 资金安全率: %s", safety.c_str());
            else
                snprintf(text, sizeof text, head.empty() ? "资金: %.2f" : " 资金: %.2f", available);
            labels_.ShowOrderPanelFunds(head + text);
        }
    }
    // The floor was set by OnLoginSequenceDone; 0 means none was given, and the notice is emptied.
    if (s_.WithdrawalFloor != 0)
        snprintf(text, sizeof text, "交易期间，出金下限为%i元。", s_.WithdrawalFloor);
    else
        text[0] = 0;
    s_.BankNotice = text;
    (void)platform;  // Label30/Panel20 on platform 2, LabelBankNotice/PanelBank2 otherwise: one text each here
    snprintf(text, sizeof text, "%.2f", withdrawable);
    s_.Withdrawable = text;
    ShowBankPage();
    HandBack(record);
    labels_.ShowQueryStatus({s_.DateLabelsShown ? "日期格式为YYYYMMDD，如20070801。" : "", kBlue, true});
}

// One step of a chain that fills the panel line. The answer for opening a buy writes the line and
// asks for the sell side; the sell answer is appended, and any answer other than the buy one goes
// on to the account query. So 5 and 3 become "可买开:5 可卖开:3".
void TradeEvents::OnMaxVolume(unsigned status, LPARAM record) {
    if (status != 0 || !record) {
        if (s_.OrderPanelMode == kOrderPanelA) {
            labels_.ShowOrderPanelMessage(
                {record ? reinterpret_cast<const char*>(record) : "查询可订转数量失败，系统内存不足。", kRed, true});
        } else if (s_.OrderPanelMode == kOrderPanelB || s_.OrderPanelMode == kQuickOrderStrip) {
            Box(record ? reinterpret_cast<const char*>(record) : "查询可开数量失败，系统内存不足。  ", "提示",
                MB_ICONWARNING);
            view_.RestoreTradeAreaFocus();
        }
        HandBack(record);
        return;
    }
    MaxVolumeRecord m;
    memcpy(&m, reinterpret_cast<const void*>(record), sizeof m);
    m.code[31] = 0;
    HandBack(record);
    // The trader may have changed the contract or the hedge flag since asking; an answer for the
    // old choice is not shown.
    const bool sameCode = EqualsNoCase(m.code, s_.OrderPanelCode.c_str()) && m.hedgeFlag == s_.HedgeFlag;
    const bool panelA =
        s_.OrderPanelMode == kOrderPanelA && sameCode &&
        (m.offsetFlag == kOffsetOpen || m.offsetFlag == kOffsetClose || m.offsetFlag == kOffsetCloseTodayFirst) &&
        m.offsetFlag == s_.OrderPanelOffset;
    const bool panelB = s_.OrderPanelMode == kOrderPanelB && sameCode && m.offsetFlag == kOffsetOpen;
    if (panelA || panelB) {
        // The sell side's figure follows the buy side's on the line the trader sees.
        std::string line = panelA ? labels_.OrderPanelMessage() : labels_.OpenableVolume();
        char text[64];
        if (m.offsetFlag == kOffsetOpen && m.direction == kDirectionBuy) {
            snprintf(text, sizeof text, "可买开:%i", m.volume);
            line = text;
        } else if (m.offsetFlag == kOffsetOpen && m.direction == kDirectionSell) {
            snprintf(text, sizeof text, " 可卖开:%i", m.volume);
            line += text;
        } else if (m.offsetFlag == kOffsetCloseToday) {
            snprintf(text, sizeof text, "可转今: %i", m.volume);
            line = text;
        } else {
            snprintf(text, sizeof text, "可平: %i", m.volume);
            line = text;
        }
        if (panelA)
            labels_.ShowOrderPanelMessage({line, kBlue, true});
        else
            labels_.ShowOpenableVolume(line);
    }
    // The sell side is asked for even if this answer was not shown, so the chain does not depend
    // on the panel's state.
    if (m.offsetFlag == kOffsetOpen && m.direction == kDirectionBuy) {
        account_.QueryMaxVolume(false, kDirectionSell);
        return;
    }
    char day[16] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    const int r = TraderApi.QueryTradingAccount ? TraderApi.QueryTradingAccount(day, 1) : -1;
    // Only these two panels report the failed query in a box.
    if (r != 0 && (s_.OrderPanelMode == kOrderPanelB || s_.OrderPanelMode == kQuickOrderStrip)) {
        char text[64];
        snprintf(text, sizeof text, "查可用资金失败 (%i) ", r);
        Box(text, "提示", MB_ICONWARNING);
        view_.RestoreTradeAreaFocus();
    }
}

// The answer for a single position line. It has the same record as the position lists but changes
// one line without emptying the list; a volume of 0 or less only settles the request.
void TradeEvents::OnTradingAccount(unsigned status, LPARAM record) {
    if (status == 0 && record) {
        TradeLibPositionRecord answer;
        memcpy(&answer, reinterpret_cast<const void*>(record), sizeof answer);
        // The poll keeps asking for a changed line until its own answer comes, whatever the volume.
        ClearAnsweredPosition(stores_.positions, answer);
        const int32_t volume = answer.volume;
        if (volume > 0) lists_.ApplySinglePositionReply(answer);
    }
    HandBack(record);
}

// The refresh chain --------------------------------------------------------------------------------------------------

void TradeEvents::RefreshAll() {
    // Position lines are marked before the limits below are tested, so this happens even when the
    // refresh is refused.
    book_.LinesAskedAgain();
    uint32_t now = GetTickCount();
    // A LastQueryTick of 0 means that nothing was asked yet, so a real tick of 0 is stored as 1.
    if (now == 0) now = 1;
    // With an interval of 30000 ms and the last query at tick 10000, a press at 25000 is refused
    // and the message names 30 seconds. A refused press leaves the stored tick alone, so it does
    // not lengthen the wait.
    if (s_.LastQueryTick != 0 && !TicksElapsed(s_.LastQueryTick, now, s_.QueryIntervalMs)) {
        char text[512];
        snprintf(
            text, sizeof text,
            "为减轻对交易服务器的压力，两次查询之间应间隔 %u 秒。\r\n\r\n刷新当日委托、当日成交和持仓，查询资金、结算单"
            "、持仓明细、历史成交、交易统计和出入金等均受此时间间隔限制。\r\n当日委托、当日成交和持仓均为自动刷新，通常"
            "您无需手工刷新，更不必频繁刷新。  ",
            s_.QueryIntervalMs / 1000);
        Box(text, "提示", MB_ICONWARNING);
        view_.RestoreOrderPanelFocus();
        return;
    }
    // Stored before the test for a running chain, so a press refused by that test does start a new
    // interval.
    s_.LastQueryTick = now;
    if (s_.RefreshChainActive) {
        Box("前次查询尚未完成，请稍后重试。\r\n\r\n建议：当日委托、当日成交和持仓均为自动刷新，通常您无需手工刷新，更不"
            "必频繁"
            "刷新。  ",
            "提示", MB_ICONWARNING);
        view_.RestoreOrderPanelFocus();
        return;
    }
    StartRefreshChain();
}

// The refresh without a user: no interval test and no message box. If a chain is running it
// returns false and changes nothing; otherwise it records the tick, so a manual refresh soon after
// still has to wait.
bool TradeEvents::RefreshForNewDay() {
    if (s_.RefreshChainActive) return false;
    book_.LinesAskedAgain();
    const uint32_t now = GetTickCount();
    s_.LastQueryTick = now == 0 ? 1 : now;
    StartRefreshChain();
    return true;
}

// Empties trades and positions and starts with the orders. The trades reply later sees
// RefreshChainActive at 1 and asks for the positions, and PositionsEnd or a failure along the way
// sets it back to 0.
void TradeEvents::StartRefreshChain() {
    s_.RefreshChainActive = 1;
    s_.TradeLossFlag = 0;
    stores_.trades.SetCount(0);
    lists_.RebuildTrades();
    s_.PositionLossFlag = 0;
    s_.PositionLineSkipped = false;
    // The stop orders are released while the lines still exist; after SetCount(0) there would be
    // no lines left to find them by.
    ReleasePositionStopOrders(stores_.positions);
    stores_.positions.SetCount(0);
    // Raised from the very start of the chain, so that a fill pushed meanwhile is not booked into
    // the emptied list and then counted again by the new one.
    s_.PositionsAwaited = true;
    lists_.RebuildPositions();
    QueryOrders();
}

// The first query of both the login and the refresh chain. A missing library function counts as
// result -1 and takes the same path as a refusal.
void TradeEvents::QueryOrders() {
    book_.LinesAskedAgain();
    s_.OrderLossFlag = 0;
    stores_.orders.SetCount(0);
    lists_.RebuildOrders();
    const int r = TraderApi.QueryOrder ? TraderApi.QueryOrder(!TradingLoggedIn(s_.TradingPage)) : -1;
    // Only an accepted query is counted, as a refused one brings no answer to be matched.
    if (r == 0) ++s_.OrderListsAwaited;
    if (r != 0) {
        char text[64];
        snprintf(text, sizeof text, "查询当日委托失败 (%i) ", r);
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;
        if (s_.TradingPage == TradingPage::OrdersAwaited) {
            // A refusal ends the session during the login; afterwards a box reports it, except on
            // the orders page.
            CloseSession(text);
        } else if (s_.TradingPage != TradingPage::TodayOrders) {
            Box(text, "提示", MB_ICONERROR);
            view_.RestoreOrderPanelFocus();
        }
        s_.RefreshChainActive = 0;
    } else if (s_.TradingPage == TradingPage::OrdersAwaited) {
        ShowLabel10("正在查询当日委托...");
    }
}

// Empties the trades and asks for the day's list. The loss flag is cleared here because it speaks
// for one list only, and OnTradesReply reads it at the end.
void TradeEvents::QueryTrades() {
    s_.TradeLossFlag = 0;
    stores_.trades.SetCount(0);
    lists_.RebuildTrades();
    const int r = TraderApi.QueryTrade ? TraderApi.QueryTrade(nullptr, nullptr, !TradingLoggedIn(s_.TradingPage)) : -1;
    if (r == 0) ++s_.TradeListsAwaited;
    if (r != 0) {
        char text[64];
        snprintf(text, sizeof text, "查询当日成交失败 (%i) ", r);
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;
        if (s_.TradingPage == TradingPage::TradesAwaited) {
            CloseSession(text);
        } else {
            // Outside the login the trade list shows the failure itself; the box is added only
            // where the trades page is not in view.
            labels_.ShowTradeMessage({text, kRed, true});
            view_.LayOutTradeList();
            if (s_.TradingPage != TradingPage::TodayTrades) {
                Box(text, "错误", MB_ICONERROR);
                view_.RestoreOrderPanelFocus();
            }
        }
        s_.RefreshChainActive = 0;
    } else if (s_.TradingPage == TradingPage::TradesAwaited) {
        ShowLabel10("正在查询当日成交...");
    } else {
        labels_.ShowTradeMessage({"正在查询当日成交...", kBlue, true});
        view_.LayOutTradeList();
    }
}

int TradeEvents::QueryPositionDetail() {
    // Tested before anything is cleared, so a library without this query leaves the positions
    // untouched.
    if (!TraderApi.QueryInvestorPositionDetail) return -1;
    s_.PositionLossFlag = 0;
    s_.PositionLineSkipped = false;
    ReleasePositionStopOrders(stores_.positions);
    stores_.positions.SetCount(0);
    s_.PositionsAwaited = true;
    lists_.RebuildPositions();
    // The result goes back to the caller, who has to report a refusal: unlike QueryPositions, this
    // method shows no message and leaves the refresh chain's flag alone.
    const int r = TraderApi.QueryInvestorPositionDetail();
    if (r == 0) ++s_.PositionListsAwaited;
    // Stays true after an accepted query; after a refusal it holds only if another list is still
    // out.
    s_.PositionsAwaited = s_.PositionListsAwaited > 0;
    return r;
}

// The last query of the chain. PositionViewByProduct at 1 asks for the summed positions, any other
// value for the detail lines; either way the answer comes to OnPositions.
void TradeEvents::QueryPositions() {
    s_.PositionLossFlag = 0;
    s_.PositionLineSkipped = false;
    ReleasePositionStopOrders(stores_.positions);
    stores_.positions.SetCount(0);
    s_.PositionsAwaited = true;
    lists_.RebuildPositions();
    // Stays -1 if the library lacks the chosen function, which then shows as a failed query.
    int r = -1;
    if (s_.PositionViewByProduct == 1) {
        if (TraderApi.QueryInvestorPosition) r = TraderApi.QueryInvestorPosition(!TradingLoggedIn(s_.TradingPage));
    } else if (TraderApi.QueryInvestorPositionDetail) {
        r = TraderApi.QueryInvestorPositionDetail();
    }
    if (r == 0) ++s_.PositionListsAwaited;
    if (r != 0) {
        char text[64];
        snprintf(text, sizeof text, "查询持仓失败 (%i) ", r);
        s_.PositionsAwaited = s_.PositionListsAwaited > 0;
        if (s_.TradingPage == TradingPage::PositionsAwaited) {
            CloseSession(text);
        } else if (s_.TradingPage != TradingPage::Positions) {
            Box(text, "提示", MB_ICONERROR);
            view_.RestoreOrderPanelFocus();
        }
        // Nothing more will arrive for this chain, so the flag is released; left set, it would
        // make RefreshAll and RefreshForNewDay refuse to start.
        s_.RefreshChainActive = 0;
    } else if (s_.TradingPage == TradingPage::PositionsAwaited) {
        ShowLabel10("正在查询持仓...");
    }
}
