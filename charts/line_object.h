// The drawn objects of the candlestick chart (TLine and its tool kinds), their anchor points and the mapping
// snapshot of a chart pane (CLineContext) through which anchors kept as bar time and price become pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

struct BarRecord;

// The tool kinds of the tool box; 18 (eraser), 19 (delete all) and 28 (Luoli panel) make no object.
enum LineToolKind : uint16_t {
    LTK_DDLINE = 1,
    LTK_DOT_DOT = 2,
    LTK_PLINE = 3,
    LTK_SINLINE = 4,
    LTK_GOLDLINE = 5,
    LTK_PERLINE = 6,
    LTK_ARCLINE = 7,
    LTK_RECTANGLE = 8,
    LTK_GUNSLINE = 9,
    LTK_FABCYCLELINE = 10,
    LTK_CYCLELINE = 11,
    LTK_SRLINE = 12,
    LTK_LRZONE = 13,
    LTK_LRCHANNEL = 14,
    LTK_TEXT = 15,
    LTK_UPARROW = 16,
    LTK_DOWNARROW = 17,
    LTK_ERASER = 18,
    LTK_DELETEALL = 19,
    LTK_TOPLEFTARROW = 20,
    LTK_TOPRIGHTARROW = 21,
    LTK_BOTTOMLEFTARROW = 22,
    LTK_BOTTOMRIGHTARROW = 23,
    LTK_HORIZONTAL = 24,
    LTK_VERTICAL = 25,
    LTK_BISECTORUP = 26,
    LTK_BISECTORDOWN = 27,
    LTK_LUOLI = 28,
    LTK_COMPLEXPERLINE = 29,
};

// HitTest's and `current`'s value for the object's body rather than an anchor.
constexpr uint32_t LINE_HIT_BODY = 256;

// LineState
constexpr int16_t LINE_DRAWING = 0;
constexpr int16_t LINE_PLACED = 1;
constexpr int16_t LINE_MOVING = 2;
// LineDragMode
constexpr int16_t LINE_DRAG_NONE = 0;
constexpr int16_t LINE_DRAG_ANCHOR = 1;
constexpr int16_t LINE_DRAG_WHOLE = 2;

// The pixel mapping of one chart pane, refreshed by the chart after every layout, zoom, scroll or range change.
struct CLineContext {
    int32_t paneIndex = 0;
    STKPTR stock{0, 255, 0};
    const uint32_t* times = nullptr;  // PackedDateTime per bar slot, ascending
    int32_t timeCount = 0;
    const BarRecord* bars = nullptr;
    uint32_t barCount = 0;
    int32_t firstVisible = 0;
    int32_t visibleCount = 0;
    RECT plotRect{};
    double minPrice = 0;
    double maxPrice = 0;
    double barWidth = 0;
    double barGap = 0;

    void Init(int32_t pane, STKPTR contract, const uint32_t* axis, int32_t axisCount, const BarRecord* series,
              uint32_t seriesCount, int32_t first, int32_t visible, const RECT* plot, double min, double max,
              double width, double gap);
    // The pixel x of bar slot n's centre.
    int32_t BarCentre(int32_t slot) const;
    // The visible slot (0 = first visible) of a pixel x, truncated toward zero.
    int32_t VisibleSlotOf(int32_t x) const;
};

// One point of an object: anchors keep time and price as the truth, x and y follow from them.
struct LinePoint {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t time = 0;  // PackedDateTime of the bar
    float price = 0;
    int32_t flag = 0;  // 0 unset, 1 placed, 2 dragged (a rubber band for it is on screen)

    bool ToScreen(const CLineContext& c);
    bool FromScreen(const CLineContext& c, bool snap);
    // As FromScreen, but an unsnapped price is read on the line from other through the mouse point.
    bool FromScreenOnLine(const CLineContext& c, const LinePoint& other, bool snap);
};

bool IsCoordNear(int32_t a, int32_t b);
bool IsPointNear(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// A drawn object. Every tool kind is its own class without overrides; behaviour follows toolKind.
class TLine {
  public:
    TLine();
    virtual ~TLine();
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    virtual void DrawHandle(const LinePoint* p, HDC dc, const RECT* clip);
    virtual void DrawHandleAt(LinePoint p, HDC dc, const RECT* clip);
    virtual void DrawSegment(const LinePoint* a, const LinePoint* b, HDC dc, bool handles);
    virtual void DrawSegmentAt(LinePoint a, LinePoint b, HDC dc, bool handles);
    virtual void DrawDottedSegment(const LinePoint* a, const LinePoint* b, HDC dc, bool handles);
    virtual void DrawDottedSegmentAt(LinePoint a, LinePoint b, HDC dc, bool handles);
    virtual void Draw(HDC dc, bool handles);
    virtual void RecalcAndDraw(HDC dc, bool handles);
    virtual void Redraw(HDC dc, bool handles);
    virtual int HitTest(const POINT* p);
    virtual bool UpdateAnchors();

    // The last anchor is placed or a picked-up object dropped: derived points, state Placed, drawn.
    void Complete(HDC dc);
    // One click; 0 only when the text dialog was cancelled (the caller deletes the object), else 1.
    int MouseDown(int x, int y, HDC dc);
    void MouseMove(int x, int y, HDC dc);
    void MoveBy(int x, int y);
    // Whether the pixel point lies outside the plot area; with clamp it is moved onto it.
    bool ClampPoint(LinePoint* p, bool clamp) const;
    COLORREF GetDrawColor(bool forXor) const;
    // Runs the kind's calculator of derived points on the current anchors (kind 2 copies them unclipped).
    void CalcDerived();

    // Calculators, each writing `derived` (level and regression tools also the anchors' y).
    void ExtendToEdges(LinePoint p0, LinePoint p1);
    void CalcParallelLines(LinePoint p0, LinePoint p1);
    void CalcGoldenLevels(LinePoint p0, LinePoint p1);
    void CalcPercentLevels(LinePoint p0, LinePoint p1);
    void CalcComplexPercentLevels(LinePoint p0, LinePoint p1);
    void CalcRectangle(LinePoint p0, LinePoint p1);
    void CalcFanLines(LinePoint p0, LinePoint p1);
    void CalcSpeedResistanceLines(LinePoint p0, LinePoint p1);
    void CalcRegressionZone(LinePoint p0, LinePoint p1);
    void CalcRegressionChannel(LinePoint p0, LinePoint p1);
    bool ClipSegmentEnd(LinePoint* p, LinePoint a, LinePoint b) const;

    // Per-kind painters of Draw.
    void PaintText(HDC dc);
    void DrawArrowUp(HDC dc);
    void DrawArrowDown(HDC dc);
    void DrawArrowDownRight(HDC dc);
    void DrawArrowDownLeft(HDC dc);
    void DrawArrowUpRight(HDC dc);
    void DrawArrowUpLeft(HDC dc);
    void DrawHorizontal(HDC dc);
    void DrawVertical(HDC dc);
    void DrawBisectorUp(HDC dc);
    void DrawBisectorDown(HDC dc);
    // The columns of the cycle tools' vertical lines, as they are drawn.
    std::vector<int32_t> CycleColumns() const;

    char text[256];
    SIZE textSize{};
    LinePoint* anchors = nullptr;
    LinePoint* derived = nullptr;
    int32_t grabX = 0;
    int32_t grabY = 0;
    uint16_t toolKind = 0;
    uint16_t anchorCount = 0;
    uint16_t derivedCount = 0;
    int16_t state = LINE_DRAWING;
    int16_t dragMode = LINE_DRAG_NONE;
    uint8_t hover = 0;
    uint32_t current = 0;
    CLineContext context;
    int32_t fontHeight = 15;
    uint32_t fontStyle = 0;
    COLORREF color = 0;
    char fontFace[32];

  protected:
    // The tool classes' constructor: kind, anchor and derived counts, both arrays allocated with flags cleared.
    TLine(uint16_t kind, uint16_t anchorsWanted, uint16_t derivedWanted);

  private:
    void DrawLevels(HDC dc);
    void DrawSine(HDC dc);
    void DrawArc(HDC dc);
    void DrawFibonacciCycles(HDC dc);
    void DrawCycles(HDC dc);
    void DrawFan(HDC dc, bool fan);
    void DrawPolyArrow(HDC dc, const POINT* outline, int colourSlot);
    void CalcRegression(LinePoint p0, LinePoint p1, bool channel);
    int HitBody(POINT p) const;
    bool HitArc(POINT p) const;
    bool HitSine(POINT p) const;
};

// The object of a tool kind; null for 18, 19, 28, every value outside 1..29, and when memory is refused.
TLine* CreateLineObject(unsigned kind);
// Whether the object's tool kind has one anchor.
bool IsOneAnchorTool(unsigned kind);
// The price decimals of a context's contract (4 when it has no name entry) and its price divisor (1000 when none).
int LineContractDecimals(const CLineContext& c);
double LinePriceDivisor(const CLineContext& c);
