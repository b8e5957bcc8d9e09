// Random bytes as an account's Pending.dat: the magic decides whether the records are read at all; every order kept
// must be a pending one with a side, a volume of at least 1, a finite price of 0 or more and texts that end inside
// their fields; no more orders than whole records; the kept orders are sorted by number as a load sorts them. Nothing
// may crash or read past the bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "trading/pending_orders.h"
#include "trading/trade_records.h"
#include "trading/trade_sort.h"

namespace {

template <size_t N>
bool Ends(const char (&text)[N]) {
    return memchr(text, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!HasPendingMagic(bytes)) return 0;
    EArray<CVexaOrderField> orders;
    const size_t body = size - sizeof kPendingFileMagic;
    const PendingReadResult r = ReadPendingRecords(bytes.data() + sizeof kPendingFileMagic, body, orders);
    if (r.added != orders.GetCount() || size_t(r.added) + r.skipped.size() > body / sizeof(CVexaOrderField)) abort();
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        if (o.orderStatus != 'p' || (o.direction != '0' && o.direction != '1') || o.volume < 1 ||
            !std::isfinite(o.price) || o.price < 0)
            abort();
        if (!Ends(o.exchangeId) || !Ends(o.code) || !Ends(o.remark) || !Ends(o.orderRef) || !Ends(o.orderSysId) ||
            !Ends(o.insertTime) || !Ends(o.cancelTime))
            abort();
    }
    qsort(orders.GetItems(), size_t(orders.GetCount()), sizeof(CVexaOrderField), CompareOrderNumber);
    return 0;
}
