// One trading day of the intraday trend chart (_TickData): the minute points of the contract and of up to seven
// overlaid contracts, and the screen geometry of the day's price and volume panes that the painters draw from.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TrendDayView;

constexpr int kTrendDayPoints = 1441;  // a 24-hour day of minutes and the opening point
constexpr int kTrendGeomEntries = 1450;
constexpr int kTrendOverlaySlots = 7;
constexpr int kAxisRowSlots = 61;
constexpr int kTimeTickSlots = 97;
constexpr int kPaneCaptions = 3;
// The merged time axis of a day and its overlays holds at most one day of minutes.
constexpr int kMergedAxisLimit = 1440;

// Display-property bit: the open-interest labels run down the whole volume pane, not its upper half.
constexpr uint32_t kPropertyFullOpenInterestAxis = 0x2000;
// Display-property bit: the base price is the middle of the range, not the previous close or settlement.
constexpr uint32_t kPropertyMiddleBase = 0x0008;

struct AxisRow {
    int x1, y1, x2, y2;
    float value;  // price rows: a price in price steps; volume rows: a volume
    float percent;
    int secondValue;  // the open-interest label of a volume row
    uint8_t kind;     // price rows: 1 above the base row, 2 the base row, 3 below it
    uint8_t visible;  // the row's labels are drawn
};

// The y of an open interest between the open-interest labels of n volume rows; the lowest row's y outside them.
// The trend and tick charts both place their open-interest lines with it.
int OpenInterestRowY(const AxisRow* rows, int n, int64_t openInterest);
// The value at y between two of n rows, -1 outside them; rows at one y never divide.
double RowValueAtY(const AxisRow* rows, int n, int y);

struct TimeTick {
    int x1, y1, x2, y2;
    int clock;  // hour * 100 + minute * 100 / 60
    uint8_t visible;
};

struct TimeLabel {
    int x, y;
    char text[7];
    uint8_t visible;
    int minute;
};

struct AxisTime {
    uint32_t minute;
    uint32_t hour;
};

struct TrendPointGeom {
    int x, y;
    float price;  // currency units
    int hour, minute;
    int rawPrice;
    double volume;
    uint32_t openInterest;
    double amount;
};

struct LinePointGeom {
    int x, y;
    float value;
};

struct PaneCaption {
    int x, y;
    char text[40];
};

// The price step of the contract: stored prices divided by it count in the last displayed decimal; 0 without a
// name entry.
int GetPriceStep(const STKPTR& contract);
// Index of (minute, hour) in the ascending axis; -1 when absent.
int FindAxisTime(const AxisTime* table, int count, uint32_t minute, uint32_t hour);
// Where (minute, hour) goes in the ascending axis: an equal entry's index or the first greater one's.
int FindAxisInsertPos(const AxisTime* table, int count, uint32_t minute, uint32_t hour);

// The label minutes of a variety on the extended clock: a session that starts before the one before it ended lies
// after midnight of the trading day, so a night market's day sessions read 33:00 and on and the day stays ascending.
struct SessionTimeline {
    int sessionCount = 0;
    int start[4] = {};
    int end[4] = {};
    int totalMinutes = 0;

    static SessionTimeline Of(const STKPTR& contract);
    // The clock minute of trading minute position p (positions past the end take the last minute).
    int PositionMinute(int p) const;
    // The label of point k: the opening minute for point 0, else the end of minute k - 1.
    int LabelMinute(int k) const;
};

// Everything a day's geometry is built from. A day whose inputs match those of its last build keeps its geometry:
// most repaints (a quote of one contract, the cursor) change none of the past days.
struct TrendDayBuildInputs {
    uint64_t pointsStamp = 0;
    int counts[1 + kTrendOverlaySlots] = {};
    int overlayCount = 0;
    uint32_t contracts[1 + kTrendOverlaySlots] = {};
    const void* nameItem = nullptr;
    int decimals = 0, divisor = 0, multiplier = 0, sessionMinutes = 0;
    uint64_t date = 0;
    int historyDay = 0, hasOverlays = 0, historyBasePrice = 0, previousClose = 0;
    int rect[4] = {};
    int margins[5] = {};
    int dayPosition = 0, dayCount = 0;
    int highestPrice = 0, lowestPrice = 0, basePrice = 0, rowStep = 0, halfRows = 0;
    double highestVolume = 0;
    int highestOpenInterest = 0, lowestOpenInterest = 0;
    float paneRatio = 0;
    uint32_t displayProperty = 0;
    int averageMode = 0, serverAverageFirst = 0, displayShift = 0;

    bool operator==(const TrendDayBuildInputs&) const = default;
};

class _TickData {
  public:
    _TickData();
    ~_TickData();
    _TickData(const _TickData&) = delete;
    _TickData& operator=(const _TickData&) = delete;

    bool LoadMain(const TrendPoint* points, int count, const STKPTR& contract);
    bool LoadOverlay(const TrendPoint* points, int count, const STKPTR& overlay, int slot);
    bool LoadHistory(const TrendPoint* points, int count, const STKPTR& contract);

    bool Build(const STKPTR& contract, uint32_t displayProperty, float ratio, int halfRows);
    bool BuildTimeAxis(const STKPTR& contract);
    bool BuildPricePane(const STKPTR& contract, int halfRows);
    bool BuildVolumePane(const STKPTR& contract, uint32_t displayProperty);
    void ClearGeometry();

    void SetMargins(int left, int right, int top, int labelWidth, int bottom);
    void SetRect(const RECT& r) { dayRect = r; }

    int PriceToY(double price) const;
    int OpenInterestToY(int64_t openInterest) const;
    double YToPrice(int y) const;
    int64_t YToVolume(int y) const;
    int GetHighestPrice(int base) const;
    int GetLowestPrice(int base) const;
    double GetMaxVolume() const;
    int GetMaxOpenInterest() const;
    int GetMinOpenInterest() const;
    void FillOpenInterestGaps();
    int FindIndexOverlay(const STKPTR& contract) const;
    void GetVolumeBand(int& top, int& bottom) const;
    void GetVolumePaneRect(RECT& r) const;

    int GetPointCount() const { return mainCount; }
    void SetPointCount(int n) { mainCount = n; }
    int GetOverlayPointCount(int slot) const;
    void SetOverlayPointCount(int slot, int n);
    const TrendPoint* GetPoints() const { return mainPoints; }
    const TrendPoint* GetOverlayPoints(int slot) const;
    // The buffers for a reader to fill; handing one out counts as a change of the day's points.
    TrendPoint* PointsToWrite();
    TrendPoint* OverlayPointsToWrite(int slot);
    // Bumped whenever the points may have changed, so a built day knows when its geometry is stale.
    uint64_t PointsStamp() const { return pointsStamp; }
    TrendPointGeom* GetGeometry() const { return mainGeom; }
    TrendPointGeom* GetOverlayGeometry(int slot) const;
    LinePointGeom* GetAverageLine() const { return averageLine; }
    LinePointGeom* GetIndexBars() const { return indexBars; }
    LinePointGeom* GetVolumeBars() const { return volumeBars; }
    LinePointGeom* GetOpenInterestLine() const { return openInterestLine; }
    const AxisRow* GetPriceRows() const { return priceRows; }
    int GetPriceRowCount() const { return priceRowCount; }
    const AxisRow* GetVolumeRows() const { return volumeRows; }
    int GetVolumeRowCount() const { return volumeRowCount; }
    TimeTick* GetTimeTicks() { return timeTicks; }
    int GetTimeTickCount() const { return timeTickCount; }
    const TimeLabel* GetTimeLabels() const { return timeLabels; }
    int GetTimeLabelCount() const { return timeLabelCount; }
    PaneCaption* GetCaptions() { return captions; }
    const AxisTime* GetTimeAxis() const { return timeAxis; }
    int GetTimeAxisCount() const { return timeAxisCount; }

    int decimals = 0;
    int priceScale = 0;
    int topFrameLine[4] = {};
    int bottomFrameLine[4] = {};
    float paneRatio = 0.7f;
    int highestPrice = 0;
    int lowestPrice = 0;
    double highestVolume = 0;
    int highestOpenInterest = 0;
    int lowestOpenInterest = 0;
    int basePrice = 0;
    int separatorY = 0;
    int dayPosition = 0;  // 1 the only day, 2 the first of several, 3 the last, 4 a middle one
    char dateText[10] = {};
    RECT pricePane{};
    RECT volumePane{};
    uint8_t historyDay = 0;
    int rowStep = 0;
    int dayHighestOpenInterest = 0;
    int dayLowestOpenInterest = 0;
    DateTimeParts date{0, 0, 0};
    uint8_t hasOverlays = 0;
    int overlayCount = 0;
    int historyBasePrice = 0;
    STKPTR contract{255, 255, 0xFFFF};
    STKPTR overlayContracts[kTrendOverlaySlots];
    TrendDayView* owner = nullptr;
    int nightShift = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    int labelWidth = 0;
    RECT dayRect{};
    // The inputs of the geometry as last built; unset after a build that failed.
    TrendDayBuildInputs builtFrom{};
    bool built = false;
    // The margins as the build left them (a pane too small for its labels loses its margin).
    int builtMargins[5] = {};

  private:
    int MainN() const { return mainCount > 0 ? mainCount : 0; }
    int OverlayN(int slot) const;
    bool EnsurePointBuffer(TrendPoint*& buffer);
    bool EnsureGeometry();
    bool AddAxisTime(int minute, int hour);
    void BuildTimeTicks(const STKPTR& contract, int axisCount);
    void BuildPointGeometry(int s, int axisCount);
    bool BuildAverageLine(const STKPTR& contract, int s);
    void FreeLineTables();
    int PointX(int position, int axisCount) const;
    int ExtremePrice(int base, bool highest) const;

    bool CopyIncrements(const TrendPoint* points, int count, TrendPoint* buffer);

    TrendPoint* mainPoints = nullptr;
    int mainCount = 0;
    uint64_t pointsStamp = 0;
    TrendPoint* overlayPoints[kTrendOverlaySlots] = {};
    int overlayCounts[kTrendOverlaySlots] = {};
    AxisTime* timeAxis = nullptr;
    int timeAxisCount = 0;
    int timeAxisCapacity = 0;
    int timeLabelCount = 0;
    TrendPointGeom* mainGeom = nullptr;
    TrendPointGeom* overlayGeom[kTrendOverlaySlots] = {};
    // A slot's table was written since it was last cleared; the tables of unused slots stay zero untouched.
    bool overlayGeomWritten[kTrendOverlaySlots] = {};
    LinePointGeom* volumeBars = nullptr;
    LinePointGeom* averageLine = nullptr;
    LinePointGeom* indexBars = nullptr;
    AxisRow priceRows[kAxisRowSlots] = {};
    AxisRow volumeRows[kAxisRowSlots] = {};
    TimeTick timeTicks[kTimeTickSlots] = {};
    LinePointGeom* openInterestLine = nullptr;
    int priceRowCount = 0;
    // The row values never rise from the top row down, so the pair around a price is found by halving.
    bool priceRowsFalling = true;
    int timeTickCount = 0;
    int volumeRowCount = 0;
    TimeLabel timeLabels[kTimeTickSlots] = {};
    PaneCaption captions[kPaneCaptions] = {};
};

// The message every chart-data allocation failure shows, top-most with the error icon.
void ShowChartMemoryError(const char* text, const char* caption);
// Copies count cumulative points and turns each later point's volume and amount into the minute's increment
// (0 where the total fell); 0 for a count below 1.
int TrendPointsToIncrements(const TrendPoint* source, int count, TrendPoint* destination);
