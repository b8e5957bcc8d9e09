// The main frame's sources of the real-time subscription.
#include "mainframe/frame_subscription.h"

#include "info/alarm_engine.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "trading/local_link.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_stores.h"
#include "views/mv_main.h"

bool FrameSubscriptionSources::PageExists() const {
    return frame_.Page != nullptr;
}

// The count is 0 when FramePageView gives no view, which can also happen while frame_.Page is set,
// so PageExists and a nonzero count are separate questions.
int FrameSubscriptionSources::CellCount() const {
    TMultiViewMain* view = FramePageView(frame_.Page);
    return view ? view->CellCount() : 0;
}

void FrameSubscriptionSources::CollectStocks(int cell, EArray<STKMS>& list) {
    if (TMultiViewMain* view = FramePageView(frame_.Page)) view->CollectStocks(cell, list);
}

// The count is cleared first, so a null result comes with 0 cells. It is the grid's size, not the
// block's: 4 columns by 3 rows give 12 however many contracts the block holds.
const BlockRecord* FrameSubscriptionSources::QuoteStripBlock(int& cellCount) const {
    cellCount = 0;
    if (!frame_.DrawGrid1->Visible || !frame_.StripBlock) return nullptr;
    cellCount = frame_.DrawGrid1->ColCount * frame_.DrawGrid1->RowCount;
    return frame_.StripBlock;
}

// The string carries the filled rows as raw bytes, so its size sets the length and zero bytes
// inside are data: count 3 gives three times sizeof(LinkSubscribeRow).
std::string FrameSubscriptionSources::LocalLinkSsb() const {
    LinkSubscribeRow rows[kLinkSsbRows];
    int count = 0;
    LocalLinkGetSsb(rows, &count);
    return std::string(reinterpret_cast<const char*>(rows), size_t(count) * sizeof(LinkSubscribeRow));
}

// One entry per position line, in the store's order and without merging: a contract with two lines
// appears twice. Without a trading area the list is empty.
std::vector<STKPTR> FrameSubscriptionSources::PositionInstruments() const {
    std::vector<STKPTR> instruments;
    if (!frame_.Trade) return instruments;
    const EArray<InvestorPosition_Lite>& positions = frame_.Trade->Stores().positions;
    for (int i = 0; i < positions.GetCount(); ++i) instruments.push_back(STKPTR(positions.GetItems()[i].stkptr));
    return instruments;
}

std::vector<STKMS> FrameSubscriptionSources::ConditionOrderInstruments() const {
    std::vector<STKMS> instruments;
    if (!frame_.Trade) return instruments;
    const EArray<ConditionOrder>& orders = frame_.Trade->Scripts().Conditions();
    for (int i = 0; i < orders.GetCount(); ++i) {
        const STKPTR p(orders.GetItems()[i].stkptr);
        // Orders whose contract has market 255 are left out, so the result can be shorter than the
        // order list.
        if (p.market != 255) instruments.push_back(STKMS(p));
    }
    return instruments;
}

std::vector<STKPTR> FrameSubscriptionSources::PendingAlarmInstruments() const {
    return frame_.Alarm ? frame_.Alarm->PendingInstruments() : std::vector<STKPTR>{};
}

void UpdateFrameSubscription(TMFrame& frame, bool incremental) {
    FrameSubscriptionSources sources(frame);
    SubscriptionBuilder(sources).UpdateSubscription(incremental);
}
