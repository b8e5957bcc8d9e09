// The trend view's days (CMultiTrend), oldest first with the current trading day last: laid out side by side over
// one common scale, and asked by the cursor which day and point lie under a screen x.
#pragma once

#include <cstdint>
#include <vector>

#include "charts/trend_day.h"

// Keeps the days of a multi-day trend chart as a list of pointers, together with what they share:
// one price range, one volume peak, one open-interest range, the pane split and the cursor. Days
// come in through SetCurrentDay and AddHistoryDay; Layout then works through the private steps
// that place, scale and build them. The lookups by x or y and the cursor moves take screen
// coordinates, so they belong after a Layout. The small setters only store their value, and the
// getters read back the stored state.
class TMarketData;
struct NAMEITEM;

class CMultiTrend {
  public:
    CMultiTrend();
    ~CMultiTrend();
    // A member-wise copy would leave two charts holding the same _TickData pointers in days, so
    // copying is ruled out.
    CMultiTrend(const CMultiTrend&) = delete;
    CMultiTrend& operator=(const CMultiTrend&) = delete;

    void SetOwner(TrendDayView* view);
    // Stores the rectangle and nothing more: day rectangles and scales keep their old values until
    // they are computed again.
    void SetRect(const RECT& r) { chartRect = r; }
    void SetCurrentDay(const TrendPoint* points, int count, const STKPTR& contract);
    void SetOverlay(const TrendPoint* points, int count, const STKPTR& overlay, int slot);
    void ClearOverlays();
    bool AddHistoryDay(const TrendPoint* points, int count, const STKPTR& contract);
    void RemoveAllDays();
    void DropOldestDay();
    void KeepLastDay();
    bool Layout(const STKPTR& contract, uint32_t displayProperty, int left, int right, int top, int labelWidth,
                int bottom);
    int ComputeBasePrice(const STKPTR& contract, uint32_t displayProperty);
    int GetHighestPrice() const { return highestPrice; }
    int GetLowestPrice() const { return lowestPrice; }
    void GetInnerRect(RECT& r) const;
    void SetPaneRatio(float ratio) { paneRatio = ratio; }
    float GetPaneRatio() const;
    int GetSeparatorY() const;
    // Any nonzero value counts as dragging, as IsSeparatorDrag tests only against 0.
    void SetSeparatorDrag(uint8_t drag) { separatorDrag = drag; }
    bool IsSeparatorDrag() const { return separatorDrag != 0; }
    void SetCursorAt(int x);
    TrendPointGeom* PointAt(int x, uint8_t& history) const;
    TrendPointGeom* OverlayPointAt(int x, int slot, uint8_t& history) const;
    float AverageAt(int x) const;
    double PriceAtY(int y) const;
    int64_t VolumeAtY(int y) const;
    TrendPointGeom* CursorNext(int& x);
    TrendPointGeom* CursorPrev(int& x);

    int GetDayCount() const { return static_cast<int>(days.size()); }
    // With three days, indexes 0 to 2 give a day, while -1 and 3 give nullptr, so callers must
    // check the result.
    _TickData* GetDay(int i) const { return i >= 0 && i < GetDayCount() ? days[i] : nullptr; }
    // Hands out the member itself: the reference follows later changes, and references to single
    // rectangles can die when the vector is refilled.
    const std::vector<RECT>& GetDayRects() const { return dayRects; }
    int GetCursorDay() const { return cursorDay; }
    int GetCursorPoint() const { return cursorPoint; }
    double GetHighestVolume() const { return highestVolume; }
    int GetBasePrice() const { return basePrice; }
    int GetHighestOpenInterest() const { return highestOpenInterest; }
    int GetLowestOpenInterest() const { return lowestOpenInterest; }

  private:
    // The steps of Layout.
    void PlaceDays();
    void GatherDayRanges(const STKPTR& contract);
    void WidenRangeToQuote(const STKPTR& contract, const NAMEITEM& item, TMarketData& market);
    void ScalePrices(const STKPTR& contract, uint32_t displayProperty, int pricePane, int& halfRows, int& rowStep);
    void ScaleVolumeAndInterest(const NAMEITEM& item, const TMarketData& market, int pricePane,
                                uint32_t displayProperty);
    bool BuildDays(const STKPTR& contract, uint32_t displayProperty, int halfRows, int rowStep);
    _TickData* NewDay();
    void DeleteDay(_TickData* day);
    int DayAt(int x) const;
    static int PointIn(const TrendPointGeom* g, int count, int x);

    int topMargin = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int bottomMargin = 0;
    int labelWidth = 0;
    RECT chartRect{};
    TrendDayView* owner = nullptr;
    int cursorDay = 0;
    int cursorPoint = 0;
    int cursorX = 0;
    // Pointers rather than objects, so a pointer got from GetDay still holds when the vector grows
    // and moves its storage.
    std::vector<_TickData*> days;
    std::vector<RECT> dayRects;
    float paneRatio = 0.7f;
    uint8_t separatorDrag = 0;
    int lowestPrice = 0;
    int highestPrice = 0;
    double highestVolume = 0;
    int highestOpenInterest = 0;
    int lowestOpenInterest = 0;
    int basePrice = 0;
};
