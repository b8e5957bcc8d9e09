// Page records handed to the main frame, always a copy of its own so the sender's lifetime never matters.
#include "views/page_record_handover.h"

#include <new>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "views/contract_step_list.h"
#include "views/view_attr.h"

bool HandPageRecordToFrame(HWND frame, const VIEW_ATTR_15& attr, bool send) {
    void* memory = frame ? GuardedAlloc(sizeof(VIEW_ATTR_15)) : nullptr;
    if (memory) {
        auto* record = new (memory) VIEW_ATTR_15(attr);
        if (send) {
            SendMessageA(frame, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventPageRecord),
                         reinterpret_cast<LPARAM>(record));
            return true;
        }
        if (PostMessageA(frame, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventPageRecord),
                         reinterpret_cast<LPARAM>(record)))
            return true;
        GuardedFree(memory);
    }
    // Nobody holds the list yet: taking and releasing a reference frees it.
    if (const uint32_t list = attr.StepListId()) {
        AddStepListRef(list);
        ReleaseStepList(list);
    }
    return false;
}
