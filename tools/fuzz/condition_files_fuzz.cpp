// Random bytes as an account's DEALLIST.SET (first byte even) or Dealed.dat (odd): every condition order read must
// lie inside the sets of its trigger kind, price source and price kind, with a volume of at least 1 and a code that
// ends inside its field, and no more orders than whole records; the fired view shows at most the last 100 records,
// its trim keeps whole records only, and an append always leaves the magic and whole records. Nothing may crash or
// read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trading/condition_orders.h"

namespace {

bool WholeDealed(const std::string& bytes) {
    return HasDealedMagic(bytes) && (bytes.size() - sizeof kDealedFileMagic) % kConditionRecordSize == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        if (!HasConditionMagic(bytes)) return 0;
        const size_t body = bytes.size() - sizeof kConditionFileMagic;
        const ConditionReadResult r = ReadConditionRecords(bytes.data() + sizeof kConditionFileMagic, body);
        if (r.records.size() + r.skipped.size() != body / kConditionRecordSize) abort();
        for (const ConditionOrder& o : r.records) {
            const int kind = o.triggerKind;
            if (kind < -1 || kind > 3 || o.priceSource > 2 || o.volume < 1) abort();
            if (o.priceKind != 1 && o.priceKind != 2 && o.priceKind != 3 && o.priceKind != 5 && o.priceKind != 6)
                abort();
            if (!memchr(o.code, 0, sizeof o.code)) abort();
            (void)ConditionText(o, data[0] >> 1);
            (void)ConditionPriceText(o, data[0] >> 1);
            (void)ConditionStepDescription(o, data[0] >> 1);
        }
        return 0;
    }
    const DealedView v = ReadDealed(bytes);
    if (!v.magic && (v.total != 0 || !v.shown.empty())) abort();
    if (v.shown.size() > size_t(kDealedShown) || v.shown.size() > size_t(v.total)) abort();
    for (const ConditionOrder& o : v.shown)
        if (!memchr(o.code, 0, sizeof o.code)) abort();
    if (v.trim && (!WholeDealed(v.trimmed) || v.trimmed.size() != 6 + kDealedShown * kConditionRecordSize)) abort();
    ConditionOrder fired;
    memset(&fired, 0, sizeof fired);
    if (!WholeDealed(AppendDealed(bytes, fired))) abort();
    return 0;
}
