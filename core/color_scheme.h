// ColorScheme: the global style table every painter reads by slot: 68 colours and 17 fonts of the current theme,
// loaded from clrfont.ini, and the rule that picks the down, unchanged or up colour of a value.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct FontSetting {
    uint8_t style;   // bit 0 bold (weight 700), bit 1 italic, bit 2 underline, bit 3 strike-out
    char face[15];   // at most 14 characters
    int32_t height;  // character height in pixels; fonts are created with its negative
};
static_assert(sizeof(FontSetting) == 20);

constexpr int kColorSlots = 68;
constexpr int kFontSlots = 17;

struct COLORSCHEME {
    int32_t colors[kColorSlots];  // 0x00BBGGRR
    FontSetting fonts[kFontSlots];
};

// The GUI thread's: loaded at start-up and changed by the scheme dialogs; painting reads it.
extern COLORSCHEME ColorScheme;

// The colour slots by what the painters use them for (slot n is key COLOR(n+1)); 39, 40 and 52 have no role.
enum ColorSlot : int {
    kColorBackground = 0,      // charts, text and message views, chart panels and drawing areas
    kColorLinePrimary = 1,     // drawing-tool pens; indicator outputs without a colour (falling or negative)
    kColorLineSecondary = 2,   // the other of the two (rising or positive)
    kColorIndicatorCycle = 3,  // 3 to 10: indicator output lines without a colour of their own, in turn
    kColorVolumeProfile = 4,   // also the formula pane's volume-by-price bars
    kColorIndicatorCycleEnd = 10,
    kColorOverlayFirst = 5,      // 5 to 11: the trend chart's overlaid instruments, one each
    kColorChartPen = 11,         // also the dotted horizontals of indicator scales
    kColorIndicatorText = 12,    // indicator names, values and scale labels
    kColorAxis = 13,             // axis and frame lines of charts and chart panels
    kColorSelectedPane = 14,     // the frame of the candlestick chart's selected pane
    kColorCrosshair = 15,        // drawn by inverting
    kColorBoardBackground = 16,  // board rows (odd), quote strip and board grids
    kColorTimeText = 17,
    kColorSerialText = 17,  // the board's serial numbers
    kColorDown = 18,        // a value below its reference
    kColorUnchanged = 19,   // equal to its reference or without a value; board cells' default text
    kColorUp = 20,          // above its reference
    kColorColumnTitle = 21,
    kColorSortedColumnTitle = 22,
    kColorNameText = 23,           // quote strip names, the side quote panel, T-board texts
    kColorChangedBackground = 24,  // a cell that has just changed, in the highlight mode
    kColorGridLine = 25,
    kColorTextViewBackground = 26,  // F10 text view and message view
    kColorMessageText = 27,
    kColorScaleReference = 28,  // dotted reference lines of indicator scales
    kColorChartTitle = 29,      // chart titles and labels, chart panel tabs
    kColorPanelText = 30,       // ordinary text of chart panels, grids and side panels
    kColorStripCellFrame = 31,
    kColorDottedGrid = 32,  // dotted grid lines of charts, panel lines
    kColorTitleRow = 33,    // title row and fixed cells of the grids
    kColorNewDrawnLine = 34,
    kColorChangedDown = 35,  // 35 to 37: a just-changed price's text without the highlight background
    kColorChangedUnchanged = 36,
    kColorChangedUp = 37,
    kColorIndexLastPrice = 37,  // also the formula pane's last-price line
    kColorChangedVolume = 38,
    kColorHighlightText = 41,  // on the changed background and the new-high or new-low marks
    kColorDrawingText = 42,    // indicator drawing texts and pens
    kColorPriceLine = 43,      // the trend and tick charts' price line, its points and texts
    kColorOrderMark = 43,      // and the working orders marked on a chart
    kColorAverageLine = 44,    // their average line
    kColorPositionMark = 44,   // and the positions marked on a chart
    kColorTextViewText = 45,   // F10 text view text and tab frames
    kColorPairSeparator = 46,  // " / " between two values in one cell
    kColorBoardNameText = 46,  // the board's names and codes
    kColorVolume = 47,
    kColorAmount = 48,  // amount, open interest and company-finance figures
    kColorCurrentVolume = 49,
    kColorInterestLine = 50,  // the trend chart's open-interest line, points and texts
    kColorSmallPanelText = 51,
    kColorSmallPanelBackground = 53,
    kColorDealListText = 54,
    kColorStripPriceBand = 55,
    kColorMessageContent = 56,      // the message view's search tabs: their text and arrows, the active tab's face
    kColorMessageContentFace = 57,  // their face and the active tab's text
    kColorTextViewTab = 58,
    kColorTextViewSelectedTab = 59,
    kColorTrendFill = 60,
    kColorStripTimeBand = 61,
    kColorEvenRow = 62,
    kColorSelectedRow = 63,
    kColorInTheMoney = 64,
    kColorAtTheMoney = 65,
    kColorOutOfTheMoney = 66,
    kColorTBoardFill = 67,
};

// The font slots by their users (slot n is key FONT(n+1)); a slot shared by unrelated users has a name for each.
enum FontSlot : int {
    kFontStripName = 0,
    kFontTextView = 1,    // F10 text view, message view
    kFontViewFirst = 2,   // 2 to 4: the shared view fonts
    kFontPanelTitle = 2,  // 2 to 4 also the chart side panel's own: its title,
    kFontPanelLabel = 3,  // its labels, the deal list's header and the related list's names,
    kFontPanelValue = 4,  // and its figures (its best bid and ask take the enlarged bid/ask font)
    kFontViewBidAsk = 4,  // the last view font: the bid/ask font's face, the trend chart's price labels
    kFontTrend = 5,       // trend chart, its time labels, indicator scales and drawing
    kFontChart = 6,       // candlestick and trend charts
    kFontStripTime = 7,
    kFontStripPriceLead = 8,   // the leading digits of a strip price
    kFontChartLegend = 8,      // the charts' legends, tick list and composite captions
    kFontChartInfo = 9,        // candlestick information texts, trend chart
    kFontStripPriceTail = 10,  // its last digits
    kFontBoardNames = 11,      // 11 to 13: quote board, option T-board
    kFontBoardDigits = 12,
    kFontBoardTitle = 13,
    kFontChartTitle = 14,  // chart titles and buttons, the trend chart's side grids
    kFontPriceBars = 15,   // the trend chart's deal-detail and price-distribution pages
    kFontTBoardTitle = 16,
};

// Section "Color<theme>", keys COLOR01..COLOR68 (missing: black).
void LoadColorScheme(int theme);
// Section "Font<theme>", keys FONT01..FONT17 as "style,height,face" (missing: "0,12,宋体").
void LoadFontScheme(int theme);
// 19 when the value is missing, 0 or equal to the reference, 20 above it, 18 below.
int UpDownColorIndex(int32_t value, int32_t reference);
// The colour of that slot, for the quote board.
COLORREF UpDownColor(int32_t value, int32_t reference);
// The colour of a slot as painters use it (the low 24 bits); black for a slot past the table.
COLORREF SchemeColor(int slot);
