// The order panels' rules, kept apart from the form: the price words and the prices behind them, what a quote or a
// typed text shows on panel A's buttons and panel B's labels, the spin, the offset's colours and closable volumes,
// the default volume, the hedge boxes, typed shortcuts and the rows a chart marks. The
// frame's handlers read their controls into the small views below, call these and write the views back.
#pragma once

#include <cstdint>
#include <string>

#include "core/earray.h"
#include "core/link_rows.h"
#include "marketdata/quote_record.h"
#include "trading/trade_records.h"
#include "trading/trade_shortcuts.h"
#include "win32/wintypes.h"

class TStrings;

// The price words in their index order (OrderPriceKind).
enum OrderPriceKind { kPriceOpposite = 0, kPriceResting = 1, kPriceLast = 2, kPriceLimitUp = 3, kPriceLimitDown = 4 };
inline constexpr const char* kOrderPriceWords[5] = {"对手价", "挂单价", "最新价", "涨停价", "跌停价"};
// The word's kind, -1 for any other text.
int OrderPriceWordIndex(const std::string& text);
// The word a panel resets to for DefaultPrice: 0 the opposite price, anything else the resting price.
const char* DefaultPriceWord(int defaultPrice);

// A typed price that counts: the whole text a number above 0.0001. A typed volume: the whole text a number 1..32767.
bool TypedPrice(const std::string& text, double& price);
bool TypedVolume(const std::string& text, int& volume);
// The price as shown: fixed with the decimals, of price + 0.000001.
std::string PanelPriceText(double price, int decimals);

// What a panel needs of its contract's quote: the record and its name entry's divisor and decimals.
struct PanelQuote {
    const QuoteRecord* quote = nullptr;
    unsigned divisor = 1;
    int decimals = 2;
};
// The contract's live quote in the market table, where the real-time client writes it, and its price scale; empty
// for the invalid reference or one outside its market.
PanelQuote PanelQuoteOf(uint32_t contract);
// The price of a word for one side. The limits and the last price fall back to the previous close when 0 and
// useLastClose is set; the two book words when both ask 1 and bid 1 are 0. With checkInvalid the last price (or its
// fallback) counts the invalid marker as 0.
double WordPrice(int kind, bool buySide, const PanelQuote& q, bool useLastClose, bool checkInvalid);

// Panel A's price edit, its kind box and the captions of 买入 and 卖出 (without the leading '^').
struct PanelAView {
    std::string price;
    bool marketPrice = false;
    std::string buyCaption, sellCaption;
};
// Panel B's price edit and kind box, the bid label (Label20) and the ask label (Label36).
struct PanelBView {
    std::string price;
    bool marketPrice = false;
    std::string bid, ask;
};

// Where the panels' rules look things up: the tradable contracts (null: nobody logged in), the positions and today's
// orders. A contract's quote is the market table's (PanelQuoteOf).
struct OrderEntrySources {
    const EArray<CContractInfo>* contracts = nullptr;
    const EArray<InvestorPosition_Lite>* positions = nullptr;
    const EArray<CVexaOrderField>* orders = nullptr;
    bool forlink = false;  // the FORLINK trading system: its own word list and offset texts
};

// Offsets of panel A's offset box, found once from its items and the selected index.
struct OffsetItems {
    int selected = -1;
    std::string selectedText;
    int open = -1, closeToday = -1, close = -1, closeTodayFirst = -1, transfer = -1, closeYesterday = -1;
    bool OpenChosen() const { return selected >= 0 && selected == open; }
    // 转今优先, 转让, close today or close yesterday: the items a picked position fills.
    bool ClosingChosen() const;
};
OffsetItems ReadOffsetItems(const TStrings* items, int selected);

// Panel A's colour for the selected offset (white for open and any other word) and an item's text colour by its
// place in the box.
COLORREF OffsetPanelColour(const OffsetItems& offset);
COLORREF OffsetItemColour(int position);

// The hedge flag character of a box index and back ('1' 投机, '3' 保值, '2' 套利).
char HedgeFlagOfIndex(int index);
int HedgeIndexOfFlag(char flag);
// Whether a typed or linked code offers 套利: it begins with exactly "IF", "if", "TF" or "tf".
bool TypedCodeOffersArbitrage(const char* code);
// Whether a code taken from a position or an order offers it: "IF", "IH" or "TF" in any case.
bool PickedCodeOffersArbitrage(const char* code);

// A typed text replaced by its shortcut's contract, compared without regard to case; panel B stops at the first
// match, panel A goes on with the code it got. False when nothing matched.
bool ApplyContractShortcut(std::string& text, const EArray<ShortContractName>& shortcuts, bool panelB);

// Fills the chart's rows from the stores for the contract named by code (or the second code); the number of
// position rows and of order rows written. Rows beyond them are left as passed.
void ContractRowsForChart(const OrderEntrySources& sources, const char* code, const char* secondCode, uint32_t contract,
                          LinkPositionRow* positions, int positionRoom, LinkOrderRow* orders, int orderRoom,
                          int& positionCount, int& orderCount);

// The order panels' state shared by all of them, and their rules.
class OrderEntry {
  public:
    uint32_t Contract = kInvalidStkPtr;  // OrderPanelContract
    int PriceKindA = 0, PriceKindB = 0;
    // The open date and opening trade number of the position row last picked in the list of single open trades;
    // an order sent while that list is shown carries them to the library.
    struct PositionDetail {
        char openDate[32];
        char tradeId[32];
    } SelectedPositionDetail{};
    // The last openable-volume query, from either panel: its tick (0: none) and contract.
    uint32_t LastVolumeQueryTick = 0;
    std::string LastVolumeQueryCode;
    // Set while an order is on its way (its confirmation box open): a second press meanwhile sends nothing.
    bool Sending = false;

    OrderEntrySources Sources;

    const CContractInfo* FindContract(const char* code) const;
    // The first tradable contract whose quote contract is the one given.
    const CContractInfo* ContractOf(uint32_t contract) const;
    bool HasTable() const { return Sources.contracts != nullptr; }

    // The quote step of panel A (mode 0) and panel B (mode 1) for a quote of contract; q may be null (looked up).
    // True when a caption or label changed. For FORLINK panel A's step sets both kinds to the resting price.
    bool RefreshA(PanelAView& v, uint32_t contract, const QuoteRecord* q);
    bool RefreshB(PanelBView& v, uint32_t contract, const QuoteRecord* q) const;
    // Panel A's price edit changed: captions from its text.
    void PriceTypedA(PanelAView& v) const;
    // A price edit left: the word of the panel's kind when it holds no price; empty without a contract.
    void PriceEditLeft(std::string& text, bool panelB) const;
    // A word picked from a list: the new kind (FORLINK's shorter list of panel A starts at the resting price).
    int PickedKind(int index, bool panelB) const;
    // The spin: the price text after one step, or false when nothing changes.
    bool Spin(int direction, const std::string& contractText, const std::string& priceText, bool marketPrice,
              std::string& result) const;

    // The closable volume of the first matching position, -1 when none matches.
    int ClosablePositionVolume(const char* code, char direction, char hedge, int kind, bool byDirection) const;
    // Panel A's line of closable volumes; false when the line is not shown (mode, open item). express: the red
    // one-click warning is the line when the box names no contract.
    bool ClosableVolumesLine(const std::string& contractText, const OffsetItems& offset, char hedge, std::string& line,
                             bool& warning) const;
    // The volume for a context (1 offset, 2 contract/hedge/reset, 3 position picked, 4 order picked).
    int DefaultVolume(int mode, int context, const std::string& contractText, const OffsetItems& offset, char hedge,
                      int positionIndex, int orderIndex) const;
};

// "警告: 按下买入或卖出将直接下单"
extern const char* const kExpressOrderWarning;
// "指定的商品不存在或不可交易。"
extern const char* const kUnknownContractText;
