// The stores of the trading core: today's orders, trades and positions, the banks and transfer records and the
// product groups, each an EArray of one record kind, with the copies the library's records go through on the way in.
#pragma once

#include "core/earray.h"
#include "trading/trade_records.h"
#include "trading/trade_shortcuts.h"

// Appends an order reply or push to today's orders. The new element starts zeroed, so a slot that held an older
// order acts as a new one; then the merge rules: price and price type only for a price above 0 or a market order
// at 0, the optional texts only when not empty, the fill's remaining volume never. The new index, or -1.
int AddOrderMerged(EArray<CVexaOrderField>& orders, const CVexaOrderField& source);
// The merge copy of source into an order that exists: the same rules, the target's remaining volume kept.
void MergeOrder(CVexaOrderField& target, const CVexaOrderField& source);

// The trade copy of a library trade record.
Trade_Lite MakeTradeLite(const TradeLibTradeRecord& record);
// A packed trade record in the common trade form: the texts up to their terminating zero, the rest zeroed.
TradeLibTradeRecord WidenPackedTrade(const PackedTradeRecord& packed);
// A packed order record in the full form: the texts up to their terminating zero, the rest zeroed.
CVexaOrderField WidenPackedOrder(const PackedOrderRecord& packed);

// The quote contract of a trading code: the first futures market, in order, whose code table maps it;
// kInvalidStkPtr when none does.
uint32_t FuturesQuoteContract(const char* code);

// The position copy of a library position record, its quote contract found over the futures markets in order
// (kInvalidStkPtr when none maps the code). Margin and changed flag are left at 0 for the caller.
InvestorPosition_Lite MakePositionLite(const TradeLibPositionRecord& record);

// Appends a position line; its quote reference is assigned afresh, so the variety is read from the market table as
// it stands now. The new index, or -1.
int AddPosition(EArray<InvestorPosition_Lite>& positions, const InvestorPosition_Lite& source);

// The stores the trading area owns, with the grow steps they are made with.
struct TradeStores {
    EArray<CVexaOrderField> orders{128};
    EArray<Trade_Lite> trades{256};
    EArray<CVexaTransferBankField> banks{4};
    EArray<CVexaTransferDetailField> transfers{128};
    EArray<InvestorPosition_Lite> positions{16};
    EArray<ContractNameList> productGroups{64};
    // The tradable contracts of the last contract list, searched by code.
    EArray<CContractInfo> contracts{64};
    EArray<ShortContractName> contractShortcuts{32};
    EArray<OptionShortcut> optionShortcuts{16};
};
