// The past days' overlay points kept between repaints of the trend chart: a multi-day chart repaints every day on
// every data tick, and reading seven overlays of nine past days from the history files each time costs more than
// the painting, while those days change only when their history file does.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/date_time_parts.h"
#include "marketdata/stkptr.h"

class _TickData;

class OverlayDayCache {
  public:
    // The point count the day's slot already holds of the overlay (for the view's contract, which decides the first
    // minute's price), or -1 when it must be read: another day, date, overlay or a history file that changed.
    int Kept(const _TickData& day, const STKPTR& viewContract, const STKPTR& overlay, int slot) const;
    // Notes what a read left in the day's slot; a failed read (count below 0) is forgotten, so it is tried again.
    void Keep(const _TickData& day, const STKPTR& viewContract, const STKPTR& overlay, int slot, int count);
    // Starts over when the days shown are not the ones seen last (a day freed may leave its address to a new one).
    void Expect(const std::vector<const _TickData*>& days);
    void Clear() { entries_.clear(); }
    // A new paint: the history files' stamps are read again, once each, at their first check.
    void NewPass() { stamps_.clear(); }
    // The history files' stamps read from disk, for measuring.
    uint64_t StampReads() const { return stampReads_; }

  private:
    struct Stamp {
        int64_t size = -1;
        int64_t modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        const _TickData* day;
        const void* buffer;
        uint32_t date;
        uint32_t viewContract, overlay;
        int slot;
        Stamp stamp;
        int count;
    };
    static Stamp StampOf(const STKPTR& overlay);
    // The overlay's stamp as read once this pass: every past day of a chart checks the same file.
    Stamp StampThisPass(const STKPTR& overlay) const;
    Entry* Find(const _TickData& day, int slot);
    std::vector<Entry> entries_;
    mutable std::vector<std::pair<uint32_t, Stamp>> stamps_;
    mutable uint64_t stampReads_ = 0;
    std::vector<const _TickData*> days_;
};
