// The main frame's real-time subscription, rebuilt from everything it shows.
#include "mainframe/frame_subscription.h"
#include "mainframe/tmframe.h"

void TMFrame::UpdateSubscription(bool incremental) {
    UpdateFrameSubscription(*this, incremental);
}
