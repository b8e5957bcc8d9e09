// Deal nature and the big-order filter of the deal list.
#include "charts/deal_nature.h"

#include <cstring>

#include "core/guarded_heap.h"

// Exact matches are tested before the sign. With volume 10, a change of 10 is BothOpen and -10
// BothClose; from a buyer, 4 is LongOpen and -4 ShortClose. Zero change comes first, so a deal of
// volume 0 counts as a switch. A side other than 1 is taken as a seller.
DealNature ClassifyDeal(int side, int change, int volume) {
    const bool buy = side == 1;
    if (change == 0) return buy ? DealNature::LongSwitch : DealNature::ShortSwitch;
    if (change == volume) return DealNature::BothOpen;
    if (change == -volume) return DealNature::BothClose;
    if (change > 0) return buy ? DealNature::LongOpen : DealNature::ShortOpen;
    return buy ? DealNature::ShortClose : DealNature::LongClose;
}

const char* DealNatureText(DealNature nature, bool spot) {
    static const char* const kFutures[8] = {"多换", "空换", "双开", "双平", "多开", "空开", "多平", "空平"};
    static const char* const kSpot[8] = {"多换", "空换", "双订", "双转", "多订", "空订", "多转", "空转"};
    // The mask keeps the index within the eight texts, whose order must follow the enum values.
    const int i = static_cast<int>(nature) & 7;
    return spot ? kSpot[i] : kFutures[i];
}

double OpenInterestChange(const TickRecord* records, int position, uint32_t preOpenInterest) {
    TickRecord current;
    memcpy(&current, &records[position], sizeof current);
    uint32_t before = preOpenInterest;
    if (position > 0) {
        TickRecord previous;
        memcpy(&previous, &records[position - 1], sizeof previous);
        before = previous.openInterest;
    }
    // A double holds both unsigned counts exactly, so a fall from 100 to 40 gives -60 instead of
    // wrapping.
    return static_cast<double>(current.openInterest) - static_cast<double>(before);
}

int CollectBigOrders(const TickRecord* records, int count, double threshold, int*& rows, uint32_t& capacity) {
    uint32_t listed = 0;
    for (int i = 0; i < count; ++i) {
        double volume;
        memcpy(&volume, reinterpret_cast<const uint8_t*>(&records[i]) + offsetof(TickRecord, volume), sizeof volume);
        // Written as a negation so that a volume that is not a number is skipped too.
        if (!(volume >= threshold)) continue;
        if (listed >= capacity) {
            // Rows that could not be had when the view was made stay without room: no big order is listed.
            const uint32_t grown = capacity * 2;
            int* bigger = grown ? static_cast<int*>(GuardedAlloc(static_cast<size_t>(grown) * sizeof(int))) : nullptr;
            if (!bigger) break;
            if (rows) {
                memcpy(bigger, rows, static_cast<size_t>(listed) * sizeof(int));
                GuardedFree(rows);
            }
            // Pointer and capacity change together in the caller's variables, and the caller goes
            // on owning the array.
            rows = bigger;
            capacity = grown;
        }
        rows[listed++] = i;
    }
    return static_cast<int>(listed);
}
