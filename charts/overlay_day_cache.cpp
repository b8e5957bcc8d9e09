// The past days' overlay points kept between repaints, checked against the overlay's history file.
#include "charts/overlay_day_cache.h"

#include <string>

#include "charts/trend_day.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

// Remembers how many overlay points a day's slot holds, so a reader asks Kept before reading
// history and reports to Keep afterwards. An entry counts only while the day's address, slot,
// buffer, date, both contracts and the file's size and write time still match. Expect has to come
// before the checks, as it drops the entries when the days shown differ. Within a pass the checks
// share one stamp per overlay, which NewPass discards and Keep renews. A file whose attributes
// can't be had gets size -1, which Kept refuses.
OverlayDayCache::Stamp OverlayDayCache::StampOf(const STKPTR& overlay) {
    const TMarketData* market = GetNameItem(overlay) ? GetMarket(overlay.market) : nullptr;
    const std::string path = market ? market->InstrumentFile("htrend", overlay.index, "ot4") : std::string();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return Stamp{};
    return Stamp{static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow),
                 static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                      data.ftLastWriteTime.dwLowDateTime)};
}

OverlayDayCache::Stamp OverlayDayCache::StampThisPass(const STKPTR& overlay) const {
    // A failed stamp is stored like a good one, so an absent file is not asked for again at the
    // next check of the pass.
    for (const auto& [key, stamp] : stamps_)
        if (key == overlay.ToInt()) return stamp;
    ++stampReads_;
    stamps_.emplace_back(overlay.ToInt(), StampOf(overlay));
    return stamps_.back().second;
}

OverlayDayCache::Entry* OverlayDayCache::Find(const _TickData& day, int slot) {
    for (Entry& e : entries_)
        if (e.day == &day && e.slot == slot) return &e;
    return nullptr;
}

int OverlayDayCache::Kept(const _TickData& day, const STKPTR& viewContract, const STKPTR& overlay, int slot) const {
    for (const Entry& e : entries_) {
        if (e.day != &day || e.slot != slot) continue;
        // Size -1 is refused by itself because two failed stamps would compare equal. The stamp
        // comes last, so a mismatch in the cheaper fields spares the disk access.
        const bool same = e.buffer == day.GetOverlayPoints(slot) && e.date == day.date.ToPacked().Value() &&
                          e.viewContract == viewContract.ToInt() && e.overlay == overlay.ToInt() && e.stamp.size >= 0 &&
                          e.stamp == StampThisPass(overlay);
        return same ? e.count : -1;
    }
    return -1;
}

void OverlayDayCache::Keep(const _TickData& day, const STKPTR& viewContract, const STKPTR& overlay, int slot,
                           int count) {
    Entry* e = Find(day, slot);
    if (count < 0) {
        // The last entry takes the place of the forgotten one; the order of entries carries no
        // meaning, so nothing else has to move.
        if (e) *e = entries_.back(), entries_.pop_back();
        return;
    }
    // Read afresh after a load, which may have fetched the file; the later days of the pass see the same stamp.
    ++stampReads_;
    const Stamp stamp = StampOf(overlay);
    bool noted = false;
    for (auto& [key, s] : stamps_)
        if (key == overlay.ToInt()) s = stamp, noted = true;
    if (!noted) stamps_.emplace_back(overlay.ToInt(), stamp);
    const Entry kept{&day,
                     day.GetOverlayPoints(slot),
                     day.date.ToPacked().Value(),
                     viewContract.ToInt(),
                     overlay.ToInt(),
                     slot,
                     stamp,
                     count};
    if (e)
        *e = kept;
    else
        entries_.push_back(kept);
}

void OverlayDayCache::Expect(const std::vector<const _TickData*>& days) {
    // Compares addresses in order, so the same days in another order also start over.
    if (days == days_) return;
    days_ = days;
    entries_.clear();
}
