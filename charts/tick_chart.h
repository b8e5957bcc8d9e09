// The tick chart's data (_Tick): the current day's deals and the geometry of the window of them that fits the pane
// at the chosen zoom, following the newest deal until the user scrolls.
#pragma once

#include <cstdint>

#include "charts/trend_day.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

struct TickPointGeom {
    int x, y;
    float value;  // price points: price / price step; average line: the average in stored units
    int side;     // volume bars: the deal's side byte
};

// Pixels per deal at a zoom level: 0 gives 0.25, 1 gives 0.5, any other n gives n - 1.
float TickZoomOfLevel(int level);

class _Tick {
  public:
    _Tick();
    ~_Tick();
    _Tick(const _Tick&) = delete;
    _Tick& operator=(const _Tick&) = delete;

    bool LoadTicks(const TickRecord* ticks, int count, const STKPTR& contract);
    void SetRect(const RECT& r, int left, int right, int top, int bottom);
    bool Build(const STKPTR& contract, uint32_t displayProperty);
    void LayoutPanes();
    void ComputeWindow(int capacity, int step);
    void BuildPricePane(const STKPTR& contract, int step);
    void BuildVolumePane(const STKPTR& contract, uint32_t displayProperty);
    void ClearGeometry();
    void FillOpenInterestGaps();
    void GetOpenInterestRange();
    void GetMaxVolume();

    int PriceToY(double price, int step) const;
    int OpenInterestToY(int64_t openInterest) const;
    double YToPrice(int y, bool cursor) const;
    int64_t YToVolume(int y) const;
    const TickRecord* SetCursorAt(int x);
    const TickRecord* CursorNext(int& x, int& y);
    const TickRecord* CursorPrev(int& x, int& y);
    int AverageAt(int x) const;
    void GetInnerRect(RECT& r) const;
    void GetInnerBounds(int& left, int& right, int& top, int& bottom) const;
    void GetVolumePaneRect(RECT& r) const;
    void GetVolumeBand(int& top, int& bottom) const;
    void GetTimeStripRect(RECT& r) const;

    const TickRecord* GetTicks() const { return ticks; }
    int GetTickCount() const { return tickCount; }
    int GetVisibleCount() const { return visibleCount; }
    const TickPointGeom* GetPricePoints() const { return pricePoints; }
    const TickPointGeom* GetAverageLine() const { return averageLine; }
    const TickPointGeom* GetVolumeBars() const { return volumeBars; }
    const TickPointGeom* GetOpenInterestLine() const { return openInterestLine; }
    const AxisRow* GetPriceRows() const { return priceRows; }
    int GetPriceRowCount() const { return priceRowCount; }
    const AxisRow* GetVolumeRows() const { return volumeRows; }
    int GetVolumeRowCount() const { return volumeRowCount; }

    float zoom = 0;
    int decimals = 0;
    int priceScale = 0;
    int windowStart = -1;
    int windowEnd = -1;
    float paneRatio = 0.7f;
    int separatorY = -1;
    int cursorTick = 0;
    int cursorX = 0, cursorY = 0;
    int dragStartX = 0;
    uint8_t separatorDrag = 0;
    uint8_t horizontalDrag = 0;
    PaneCaption captions[kPaneCaptions] = {};
    int topFrameLine[4] = {};
    int baseLine[4] = {};
    uint8_t followNewest = 1;
    int capacity = 0;
    int leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    int showAverage = 0;
    int sessionPoints = 0;
    RECT pricePane{}, volumePane{}, chartRect{};
    int highestPrice = 0, lowestPrice = 0;
    double highestVolume = 0;
    int highestOpenInterest = 0, lowestOpenInterest = 0;

  private:
    bool EnsureTables();
    int TickX(int i) const;
    void SetCaptions();

    TickRecord* ticks = nullptr;
    int tickCount = 0;
    int tableCapacity = 0;
    // Entries of the four tables that a build wrote since they were last cleared; the rest are still zero.
    int tableEntriesWritten = 0;
    TickPointGeom* pricePoints = nullptr;
    TickPointGeom* averageLine = nullptr;
    TickPointGeom* volumeBars = nullptr;
    TickPointGeom* openInterestLine = nullptr;
    AxisRow priceRows[kAxisRowSlots] = {};
    AxisRow volumeRows[kAxisRowSlots] = {};
    int priceRowCount = 0;
    int visibleCount = 0;
    int volumeRowCount = 0;
};
