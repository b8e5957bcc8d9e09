// The real-time subscription of the main frame: every instrument that needs live quotes now, at most 256, in the
// order of who needs it most, handed to the real-time client; an incremental run puts the instruments the server
// is not sending yet in front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/earray.h"
#include "marketdata/stkptr.h"

struct BlockRecord;

// The live real-time client as the subscription sees it.
class SubscriptionClient {
  public:
    virtual ~SubscriptionClient() = default;
    // The list last passed to Subscribe, or null before the first subscription.
    virtual const EArray<STKMS>* Subscription() const = 0;
    // Takes ownership of the list (also when the send fails); 0 on success, -1 on failure.
    virtual int Subscribe(EArray<STKMS>* list, uint16_t freshCount) = 0;
    virtual bool HasMarketRight(int market, int variety) const = 0;
};

// The live real-time client (GetRealClient) behind the interface, with the rights of the info login; null while
// there is none.
SubscriptionClient* LiveRealtimeClient();

// The frame's parts that need live quotes.
class SubscriptionSources {
  public:
    virtual ~SubscriptionSources() = default;
    // The real-time client, or null while the connection is down.
    virtual SubscriptionClient* RealtimeClient() = 0;
    virtual bool PageExists() const = 0;
    // The companion program's SSB table, copied under the link's lock: rows of 44 bytes.
    virtual std::string LocalLinkSsb() const = 0;
    // The instrument references of the trading positions (market 255: none).
    virtual std::vector<STKPTR> PositionInstruments() const = 0;
    // Market index and instrument index stored in each condition order.
    virtual std::vector<STKMS> ConditionOrderInstruments() const = 0;
    // The instruments of the alarms that have not fired.
    virtual std::vector<STKPTR> PendingAlarmInstruments() const = 0;
    // The page's cells; CollectStocks appends what the cell's view shows.
    virtual int CellCount() const = 0;
    virtual void CollectStocks(int cell, EArray<STKMS>& list) = 0;
    // The block the quote strip shows and its number of cards (columns x rows); null when the strip is hidden or
    // shows no block.
    virtual const BlockRecord* QuoteStripBlock(int& cellCount) const = 0;
};

class SubscriptionBuilder {
  public:
    explicit SubscriptionBuilder(SubscriptionSources& sources) : sources_(sources) {}

    // Rebuilds the list and sends it, or, incremental with nothing new or dropped, sends nothing. Needs the info
    // client, the real-time client and the page.
    void UpdateSubscription(bool incremental);

    // Appends the instrument unless an equal entry is present (searched from the last); the new index, the index
    // found, or -1 when the list cannot grow.
    static int AddStockUnique(EArray<STKMS>& list, const STKMS& stock);
    // The instrument of code in the market at that position, added unique; nothing for an unknown market or code.
    static int AddInstrumentByCode(EArray<STKMS>& list, int market, const char* code);

  private:
    void Collect(EArray<STKMS>& list, SubscriptionClient& client);
    static void Send(EArray<STKMS>* list, SubscriptionClient& client, bool incremental);

    SubscriptionSources& sources_;
};
