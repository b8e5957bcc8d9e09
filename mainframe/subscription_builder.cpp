// Building the real-time subscription from the frame's sources, in priority order.
#include "mainframe/subscription_builder.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "marketdata/blocks.h"
#include "marketdata/bond_reference.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/real_clnt.h"
#include "trading/local_link.h"

namespace {

// The real-time subscription frame has room for 256 entries.
constexpr int kSubscriptionLimit = 256;
constexpr int kGrowStep = 384;
constexpr size_t kSsbRowSize = 44;
constexpr size_t kSsbCodeOffset = 0;
constexpr int kBondMarketId = 2300;

// The name-table entry at a market and instrument position, or null when either is outside the table.
const NAMEITEM* ItemAt(int market, int index) {
    if (market < 0 || market >= MarketCount || index < 0) return nullptr;
    TMarketData* m = GetMarket(market);
    if (!m || !m->nameTable || index >= m->instrumentCount) return nullptr;
    return &m->nameTable[index];
}

bool Full(const EArray<STKMS>& list) {
    return list.GetCount() >= kSubscriptionLimit;
}

// The instruments of a list by key, so that a look-up costs the same whatever the list's length: open addressing
// over keys of market and index plus one (0 marks a free slot), at most half full. Entries appended to the list
// behind the index's back (a view's own collection) are taken in before the next look-up; of equal entries the
// last one's position is kept, as a search from the end finds it.
class StockIndex {
  public:
    explicit StockIndex(const EArray<STKMS>& list) : list_(list) {}

    bool Contains(const STKMS& stock) { return Find(stock) >= 0; }
    // The position of the last entry equal to stock, or -1.
    int Find(const STKMS& stock) {
        TakeIn();
        const uint32_t key = KeyOf(stock);
        for (uint32_t at = SlotOf(key);; at = (at + 1) & Mask()) {
            if (keys_[at] == key) return positions_[at];
            if (keys_[at] == 0) return -1;
        }
    }
    // Appends the instrument unless an equal entry is present; as SubscriptionBuilder::AddStockUnique.
    int AddUnique(EArray<STKMS>& list, const STKMS& stock) {
        const int found = Find(stock);
        return found >= 0 ? found : list.Add(stock);
    }

  private:
    static uint32_t KeyOf(const STKMS& s) { return ((uint32_t{s.market} << 16) | s.index) + 1; }
    uint32_t Mask() const { return static_cast<uint32_t>(keys_.size() - 1); }
    uint32_t SlotOf(uint32_t key) const { return (key * 0x9E3779B1u >> 7) & Mask(); }

    void Put(uint32_t key, int position) {
        uint32_t at = SlotOf(key);
        while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & Mask();
        if (keys_[at] == 0) ++used_;
        keys_[at] = key;
        positions_[at] = position;
    }
    void TakeIn() {
        for (; taken_ < list_.GetCount(); ++taken_) {
            if (2 * (used_ + 1) > keys_.size()) Grow();
            Put(KeyOf(list_.GetAt(taken_)), taken_);
        }
    }
    void Grow() {
        std::vector<uint32_t> keys(2 * keys_.size());
        std::vector<int> positions(keys.size());
        keys.swap(keys_);
        positions.swap(positions_);
        used_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != 0) Put(keys[i], positions[i]);
    }

    const EArray<STKMS>& list_;
    int taken_ = 0;
    size_t used_ = 0;
    std::vector<uint32_t> keys_ = std::vector<uint32_t>(4 * kSubscriptionLimit);
    std::vector<int> positions_ = std::vector<int>(4 * kSubscriptionLimit);
};

// The sources that ask for instruments on the user's behalf take only those of markets and varieties the user may
// see.
void AddWithRight(EArray<STKMS>& list, StockIndex& held, SubscriptionClient& client, int market, int index) {
    const NAMEITEM* item = ItemAt(market, index);
    if (!item || !client.HasMarketRight(market, item->variety)) return;
    held.AddUnique(list, STKMS(static_cast<uint16_t>(market), static_cast<uint16_t>(index)));
}

void AddLocalLink(const SubscriptionSources& sources, EArray<STKMS>& list, StockIndex& held,
                  SubscriptionClient& client) {
    std::string table = sources.LocalLinkSsb();
    for (size_t row = 0; row + kSsbRowSize <= table.size(); row += kSsbRowSize) {
        if (Full(list)) break;
        // The code field runs to the row's end; one without a terminator is cut there.
        const char* field = table.data() + row + kSsbCodeOffset;
        std::string code(field, strnlen(field, kSsbRowSize - kSsbCodeOffset));
        if (code.empty()) continue;
        if (const NAMEITEM* item = FindLinkedContract(code.c_str()))
            AddWithRight(list, held, client, item->market, item->ownIndex);
    }
}

// The views append what they show as they see fit, and two views may show one instrument: the server would push
// an instrument listed twice twice as often, and the repeat would take a slot of the 256. Of equal entries from
// the first position on, the first stays; the order of the others is kept.
void DropRepeatsFrom(EArray<STKMS>& list, int first) {
    std::unordered_set<uint32_t> seen;
    auto key = [](const STKMS& s) { return (uint32_t{s.market} << 16) | s.index; };
    for (int i = 0; i < first; ++i) seen.insert(key(list.GetAt(i)));
    STKMS* items = list.GetItems();
    int kept = first;
    for (int i = first; i < list.GetCount(); ++i)
        if (seen.insert(key(items[i])).second) items[kept++] = items[i];
    list.SetCount(kept);
}

void AddQuoteStrip(const SubscriptionSources& sources, EArray<STKMS>& list, StockIndex& held,
                   SubscriptionClient& client) {
    int cells = 0;
    const BlockRecord* block = sources.QuoteStripBlock(cells);
    if (!block || !block->members) return;
    int n = cells < block->memberCount ? cells : block->memberCount;
    for (int i = 0; i < n; ++i) {
        if (Full(list)) break;
        AddWithRight(list, held, client, block->members[i].market, block->members[i].index);
    }
}

class LiveClient : public SubscriptionClient {
  public:
    const EArray<STKMS>* Subscription() const override {
        TRealDataClnt* client = GetRealClient();
        return client ? client->Subscription : nullptr;
    }
    int Subscribe(EArray<STKMS>* list, uint16_t freshCount) override {
        TRealDataClnt* client = GetRealClient();
        if (!client) {
            delete list;
            return -1;
        }
        return client->Subscribe(list, freshCount);
    }
    bool HasMarketRight(int market, int variety) const override { return ::HasMarketRight(market, variety); }
};

}  // namespace

SubscriptionClient* LiveRealtimeClient() {
    static LiveClient live;
    return GetRealClient() ? &live : nullptr;
}

int SubscriptionBuilder::AddStockUnique(EArray<STKMS>& list, const STKMS& stock) {
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (list.GetAt(i) == stock) return i;
    return list.Add(stock);
}

int SubscriptionBuilder::AddInstrumentByCode(EArray<STKMS>& list, int market, const char* code) {
    if (market < 0 || market >= MarketCount || !code) return -1;
    const NAMEITEM* item = FindInstrument(code, market);
    if (!item) return -1;
    return AddStockUnique(list, STKMS(static_cast<uint16_t>(market), item->ownIndex));
}

void SubscriptionBuilder::UpdateSubscription(bool incremental) {
    SubscriptionClient* client = sources_.RealtimeClient();
    if (!GetInfoClient() || !client || !sources_.PageExists()) return;
    auto* list = new (std::nothrow) EArray<STKMS>(kGrowStep);
    if (!list) return;
    Collect(*list, *client);
    if (list->GetCount() > kSubscriptionLimit) list->SetCount(kSubscriptionLimit);
    Send(list, *client, incremental);
}

void SubscriptionBuilder::Collect(EArray<STKMS>& list, SubscriptionClient& client) {
    StockIndex held(list);
    AddLocalLink(sources_, list, held, client);

    for (const STKPTR& p : sources_.PositionInstruments()) {
        if (Full(list)) break;
        if (p.market != 255) AddWithRight(list, held, client, p.market, p.index);
    }

    uint8_t bondMarket = FindMarketByCode(kBondMarketId);
    for (int i = 0; i < 4; ++i) AddInstrumentByCode(list, bondMarket, GetFlexibilityCode(i));

    for (const STKMS& s : sources_.ConditionOrderInstruments()) {
        if (Full(list)) break;
        AddWithRight(list, held, client, s.market, s.index);
    }

    for (const STKPTR& p : sources_.PendingAlarmInstruments()) {
        if (Full(list)) break;
        AddWithRight(list, held, client, p.market, p.index);
    }

    // What a view shows is subscribed as it asks, without a right test: the view has already decided.
    const int viewsFirst = list.GetCount();
    for (int cell = sources_.CellCount() - 1; cell >= 0; --cell) sources_.CollectStocks(cell, list);
    DropRepeatsFrom(list, viewsFirst);

    EArray<CDataAgent>& agents = DataAgentTable();
    for (int i = 0; i < agents.GetCount(); ++i) {
        if (Full(list)) break;
        // A free slot of the table is zeroed, which would read as the first instrument of market 0.
        const CDataAgent& agent = agents.GetItems()[i];
        if (agent.IsActive()) AddWithRight(list, held, client, agent.Market(), agent.Instrument());
    }

    auto* statusBar = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    if (statusBar) {
        for (int row = 0; row < statusBar->GetRowCount(); ++row)
            if (const NAMEITEM* item = statusBar->GetNameItem(row))
                held.AddUnique(list, STKMS(item->market, item->ownIndex));
    }

    AddQuoteStrip(sources_, list, held, client);
}

void SubscriptionBuilder::Send(EArray<STKMS>* list, SubscriptionClient& client, bool incremental) {
    const EArray<STKMS>* previous = client.Subscription();
    if (!incremental || !previous) {
        client.Subscribe(list, static_cast<uint16_t>(list->GetCount()));
        return;
    }
    // The same instruments in the same order, as a rebuild with nothing changed collects them: nothing to send.
    if (list->GetCount() == previous->GetCount() &&
        (list->GetCount() == 0 ||
         memcmp(list->GetItems(), previous->GetItems(), sizeof(STKMS) * static_cast<size_t>(list->GetCount())) == 0)) {
        delete list;
        return;
    }
    STKMS fresh[kSubscriptionLimit];
    STKMS continuing[kSubscriptionLimit];
    int freshCount = 0;
    int continuingCount = 0;
    StockIndex held(*previous);
    for (int i = 0; i < list->GetCount(); ++i) {
        STKMS s = list->GetAt(i);
        if (held.Contains(s))
            continuing[continuingCount++] = s;
        else
            fresh[freshCount++] = s;
    }
    if (freshCount > 0) {
        STKMS* items = list->GetItems();
        memcpy(static_cast<void*>(items), fresh, sizeof(STKMS) * static_cast<size_t>(freshCount));
        memcpy(static_cast<void*>(items + freshCount), continuing,
               sizeof(STKMS) * static_cast<size_t>(continuingCount));
        client.Subscribe(list, static_cast<uint16_t>(freshCount));
    } else if (continuingCount < previous->GetCount()) {
        client.Subscribe(list, 0);
    } else {
        delete list;
    }
}
