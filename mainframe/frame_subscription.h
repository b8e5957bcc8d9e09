// The main frame's own sources of the real-time subscription: whether its page exists, what the page's cells show,
// the quote strip's shown cards and the local link's SSB table; the other areas' sources come with their subsystems.
#pragma once

#include "mainframe/subscription_builder.h"

class TMFrame;

class FrameSubscriptionSources : public SubscriptionSources {
  public:
    explicit FrameSubscriptionSources(TMFrame& frame) : frame_(frame) {}
    SubscriptionClient* RealtimeClient() override { return LiveRealtimeClient(); }
    bool PageExists() const override;
    int CellCount() const override;
    void CollectStocks(int cell, EArray<STKMS>& list) override;
    // The strip's block and its columns x rows while the strip is shown.
    const BlockRecord* QuoteStripBlock(int& cellCount) const override;
    std::string LocalLinkSsb() const override;
    // The quote contracts of the trading area's position lines.
    std::vector<STKPTR> PositionInstruments() const override;
    // The quote contracts of the condition orders.
    std::vector<STKMS> ConditionOrderInstruments() const override;
    // The contracts of the alarms that have not fired.
    std::vector<STKPTR> PendingAlarmInstruments() const override;

  private:
    TMFrame& frame_;
};

// Rebuilds the frame's subscription from its sources (the entry the frame's handlers call).
void UpdateFrameSubscription(TMFrame& frame, bool incremental);
