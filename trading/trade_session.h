// The trading session's state: the page shown, the link, the lists awaited, the funds and bank figures, and the
// labels the area writes on the frame. The dispatcher keeps it in step with the broker's events; the stores, the
// automatic orders and the dialogs read it without the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/order_codes.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "win32/wintypes.h"

// One text label of the trading area as the dispatcher leaves it.
struct TradeLabel {
    std::string text;
    COLORREF colour = 0;
    bool visible = false;
};

// The trading area's message labels on the frame. The dispatcher shows each text as it changes; the frame keeps none.
class TradeLabelsView {
  public:
    virtual ~TradeLabelsView() = default;
    // The login page's message (Label10).
    virtual void ShowLoginMessage(const std::string& text) = 0;
    // The trade panel's message under the trade list (Label15); the panel is laid out again when it comes or goes.
    virtual void ShowTradeMessage(const TradeLabel& label) = 0;
    // The query page's status (Label22).
    virtual void ShowQueryStatus(const TradeLabel& label) = 0;
    // Panel A's message line (Label1005) as the trader sees it: a volume or funds answer carries on from it.
    virtual std::string OrderPanelMessage() = 0;
    virtual void ShowOrderPanelMessage(const TradeLabel& label) = 0;
    // The funds written into panel A's message line; its colour stays.
    virtual void ShowOrderPanelFunds(const std::string& text) = 0;
    // Panel B's openable volume (Label9) as the trader sees it.
    virtual std::string OpenableVolume() = 0;
    virtual void ShowOpenableVolume(const std::string& text) = 0;
    // The available funds in panel B's read-only edit (XPEdit6) and on the quick-order panel (LabelF65).
    virtual void ShowPanelBFunds(const std::string& text) = 0;
    virtual void ShowQuickOrderFunds(const std::string& text) = 0;
    // A fill: panel B's openable volume back to its caption, the funds and the quick-order panel's figures emptied.
    virtual void ClearVolumeFigures() = 0;
};

// One row of the funds in/out list: the caption (sequence number) and columns 1 to 8, the number's value as data.
struct TransferRow {
    std::vector<std::string> columns;
    int data = 0;
};

// The trading session's state and what the dispatcher shows of it.
struct TradeSession {
    ::TradingPage TradingPage = ::TradingPage::Login;
    int TradeLinkState = 0;
    bool AutoRelogin = false;
    bool AutoOrdersArmed = false;
    uint32_t LastQueryTick = 0;
    uint32_t QueryIntervalMs = 10000;
    int RefreshChainActive = 0;
    int WithdrawalFloor = 0;
    int OrderLossFlag = 0, TradeLossFlag = 0, PositionLossFlag = 0;
    // A line of the positions list was passed over (its prices were not numbers): the list is not whole.
    bool PositionLineSkipped = false;
    // From the positions' clearing to the end of their list: the list will hold what trades push meanwhile.
    bool PositionsAwaited = false;
    // Lists asked for and not ended. A list asked for again before its answer came is superseded: only the last
    // one asked is kept and only its end moves the chain on.
    int OrderListsAwaited = 0, TradeListsAwaited = 0, PositionListsAwaited = 0;
    int PositionViewByProduct = 0;  // 1: positions per contract (event 17), 0: per opening trade (event 11)
    // The query page's 持仓明细 asked for the detail lines: their end lists them in the page's memo.
    bool PositionDetailForQueryPage = false;
    int OrderPanelMode = kOrderPanelA;
    int TradeListMode = 0;  // 0 detail, 1 per order, 2 per contract
    // What the maximum-volume answer is matched against.
    std::string OrderPanelCode;           // ComboBox1001 (mode 0) or ComboBox1 (mode 1)
    char OrderPanelOffset = kOffsetOpen;  // the offset the chosen offset item stands for (mode 0)
    char HedgeFlag = kHedgeSpeculation;
    // Funds: the statement text of the query page, the bank notice and the withdrawable amount.
    std::string FundsText, BankNotice, Withdrawable = "待查";
    bool DateLabelsShown = false;
    // The account page's last query sent (its Item number): a text answer is the statement's only after Item2.
    int AccountQueryKind = 0;
    // The bank page (the funds in/out page's controls where InOutPlatform is 2): the bank box's items, one per
    // stored bank, and its choice; the notice's colour, the bank balance, the records' text and the records' rows
    // (top first).
    std::vector<std::string> BankBox;
    int BankIndex = -1;
    COLORREF BankNoticeColour = 0;
    std::string BankBalance = "待查";
    std::string BankMemo;
    std::vector<TransferRow> InOutRows;
    // The login's investor (Label14, Label28) and the statement's two digits (XPRichEdit1's Tag: the first less
    // '0' in the low 16 bits, the second in the high).
    std::string InvestorName, InvestorId;
    int StatementDigits = 0;
    ::TradingPage ScriptReturnPage = ::TradingPage::Login;  // Panel7's Tag: the page the order-script log returns to
    bool PlayDealSound = true;
    std::string DealSound = ".\\成交.wav";
};
