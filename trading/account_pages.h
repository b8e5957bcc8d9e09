// The trading area's account pages: the openable-volume query of the order panels, the query page (funds,
// statements, position detail, history trades, statistics, money history) with its printing, the password forms,
// and the bank and funds in/out transfers. The rules live here; the frame reads its controls into the small views
// below and writes the outcome back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/wintypes.h"

struct TradeStores;
struct TradeSession;
class TradeFrame;
class OrderEntry;
class TradeLabelsView;
class PositionDetailQuery;
struct CVexaTransferBankField;

// The panel that asks for the openable volume, as the frame reads it.
struct MaxVolumePanel {
    int mode = 0;              // OrderPanelMode: 0 panel A, 1 panel B, others none
    bool queryEnabled = true;  // XPButton1026 enabled (the library answers such queries)
    std::string contract;      // ComboBox1001 or ComboBox1
    bool openChosen = false;   // panel A's offset box shows the open word
    bool marketPrice = false;  // the price-type box shows its second item
    std::string price;         // XPEdit1002 or XPEdit2
};

// What the account pages ask of the frame.
class AccountPagesView {
  public:
    virtual ~AccountPagesView() = default;
    virtual MaxVolumePanel MaxVolumeState() = 0;
    // Panel B's price edit remembered for the focus (Panel12's Tag), then the focus back to the trading area.
    virtual void RememberPanelBPrice() = 0;
    virtual void RestoreTradeAreaFocus() = 0;
    // The query page's memo emptied and filled with an answer.
    virtual void ShowQueryAnswer(const std::string& text) = 0;
    // 日结单/月结单 clicked: the date labels for the checked kind.
    virtual void DailyStatementLabels() = 0;
    // The monitoring centre's form shown modally with its 52-byte login record.
    virtual void ShowCfmmcForm(const uint8_t (&record)[52]) = 0;
};

// A status text and its colour (red for refusals, blue for progress); an empty text with colour 0: unchanged.
struct StatusText {
    std::string text;
    COLORREF colour = 0;
    bool set = false;
};

constexpr COLORREF kAccountRed = 0x0000FF, kAccountBlue = 0xFF0000;

// The number of the Item1..Item7 key of section chaxun whose value is the tab's text, 0 when none is.
int AccountQueryKind(const std::string& tabText);
// The trading day (YYYYMMDD) stepped back a number of calendar days, written "%u%02u%02u"; the text as it was when
// it is no date.
std::string DaysBefore(const std::string& tradingDay, int days);
// Whether any futures exchange (2000, 2001, 2100, 2200, 2300) is in session now.
bool IsInTradingSession();
bool IsMarketInSession(int marketId);

// The account query page's 查询 and its answer.
struct AccountQuery {
    int kind = 0;
    std::string start, end;  // XPEdit3, XPEdit11
    bool daily = true;       // 日结单 checked
};
struct AccountQueryOutcome {
    bool sent = false;
    bool clearMemo = false;
    StatusText status;                              // Label22
    bool startChanged = false, endChanged = false;  // XPEdit3/XPEdit11 rewritten with start/end
    std::string start, end;
};

// The password form of the query page (kind 0 trading, 1 funds) or of the funds in/out page.
struct PasswordEntries {
    int kind = -1;
    std::string current, fresh, again;
};
struct PasswordOutcome {
    std::string box;        // an error box's text; empty when none
    bool clearAll = false;  // the three entries emptied
    bool clearNew = false;  // only the two new ones
    bool focus = false;     // focus back to the trading area, then into the current-password entry
};

// One transfer or balance request of the bank page (or the funds in/out page).
struct TransferEntries {
    int bank = -1;  // XPComboBoxBank's index
    std::string amount, fundsPassword, bankPassword;
};
struct TransferOutcome {
    bool sent = false;  // the library was called (the entries are then emptied)
    StatusText status;
};

// The printed lines' places: for each line its page (from 0) and top, the page breaking where a line with its
// wraps would pass the page height less the margin.
struct PrintedLine {
    int page, y;
};
std::vector<PrintedLine> LayOutPrintedLines(const std::vector<int>& widths, const std::vector<int>& heights,
                                            int pageWidth, int pageHeight, int margin = 200);

// The position detail the query page asks of the trading-event dispatcher, which is made after the pages.
class PositionDetailQuery {
  public:
    virtual ~PositionDetailQuery() = default;
    // The detail lines emptied and asked for per opening trade; the library's result.
    virtual int QueryPositionDetail() = 0;
};

class AccountPages {
  public:
    AccountPages(TradeStores& stores, TradeSession& session, TradeFrame& frame, OrderEntry& entry,
                 TradeLabelsView& labels, PositionDetailQuery& positionDetail, AccountPagesView& view);
    AccountPagesView& View() { return view_; }

    // 查可开: with a button the shared interval per contract is checked; direction kDirectionBuy or kDirectionSell.
    void QueryMaxVolume(bool button, char direction);
    // 查询 of the query page.
    AccountQueryOutcome Query(const AccountQuery& query);
    // 监控中心结算单: the failure text, none when sent or not offered.
    StatusText QueryCfmmc();
    // 修改 of the query page's password form, and of the funds in/out page's.
    PasswordOutcome ChangePassword(PasswordEntries& entries);
    PasswordOutcome ChangeFundsInOutPassword(PasswordEntries& entries);
    // 入金/出金 of the bank page (toFutures: bank to futures), the bank balance, the futures funds.
    TransferOutcome Transfer(TransferEntries& entries, bool toFutures);
    TransferOutcome QueryBankBalance(TransferEntries& entries);
    StatusText QueryFuturesFunds(const char* failure, const char* progress);
    // 入金/出金 of the funds in/out page: no passwords (checked when the page opened); the bank page's bank.
    TransferOutcome TransferInOut(TransferEntries& entries, bool toFutures);
    // The transfer records of the bank page (inOut: the funds in/out page's list, emptied first). sent: the query
    // went to the library (the lists were emptied); the status's text for the memo, unset when nothing is shown.
    TransferOutcome QueryTransferRecords(int bank, bool inOut);
    // "交易期间，出金下限为%i元。" from the withdrawal floor, empty at 0.
    std::string FloorNotice() const;

  private:
    bool BankRecord(int index, CVexaTransferBankField& bank) const;
    std::string AccountField(const CVexaTransferBankField& bank) const;
    bool IntervalRefused(uint32_t& now) const;

    TradeStores& stores_;
    TradeSession& session_;
    TradeFrame& frame_;
    OrderEntry& entry_;
    TradeLabelsView& labels_;
    PositionDetailQuery& positionDetail_;
    AccountPagesView& view_;
};
