// The main frame's sources of the real-time subscription.
#include "mainframe/frame_subscription.h"

#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"

bool FrameSubscriptionSources::PageExists() const {
    return frame_.Page != nullptr;
}

const BlockRecord* FrameSubscriptionSources::QuoteStripBlock(int& cellCount) const {
    cellCount = 0;
    if (!frame_.DrawGrid1->Visible || !frame_.StripBlock) return nullptr;
    cellCount = frame_.DrawGrid1->ColCount * frame_.DrawGrid1->RowCount;
    return frame_.StripBlock;
}

void UpdateFrameSubscription(TMFrame& frame, bool incremental) {
    FrameSubscriptionSources sources(frame);
    SubscriptionBuilder(sources).UpdateSubscription(incremental);
}
