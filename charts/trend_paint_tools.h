// Drawing helpers the trend chart's painters share: scheme colours and fonts, pens, measured and aligned text, the
// minute-step line rule and the contract lookups every painter needs.
#pragma once

#include <cstdint>

#include "charts/trend_day.h"
#include "controls/scheme_font.h"
#include "core/color_scheme.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TMarketData;

// The "Tahoma" 12-pixel face of the mark and estimate boxes.
HFONT MakeMarkFont();
SIZE TextExtent(HDC dc, HFONT font, const char* text);
void PutText(HDC dc, int x, int y, const char* text, COLORREF colour);
void Line(HDC dc, int x1, int y1, int x2, int y2);

// R*299 + G*587 + B*114 of colour 0 below 127001.
bool DarkBackground();

// The common calculator's reading of a quote field: the missing-value marker is 0.
int32_t ValueOrZeroOf(int32_t value);
const QuoteRecord* QuoteOfContract(const STKPTR& contract);
bool IsIndexContract(const STKPTR& contract);
bool IsOptionContract(const STKPTR& contract);
int MarketKindOfContract(const STKPTR& contract);
// "%s(%s)" of name and code, the code alone for options.
void ContractHeading(const STKPTR& contract, char* out, size_t size);
// A format such as "%.2f" for d decimals, d kept to 0..9.
void DecimalFormat(char* out, size_t size, const char* pattern, int decimals);

// Whether (h2, m2) is the minute right after (h1, m1) on a day whose date is valid: 23:59 is followed by 00:00 of
// the next day, which never equals a point of the same day, so the line steps there.
bool IsNextMinute(int h1, int m1, int h2, int m2, bool dateValid);
// Draws the points as the trend lines do: a flat last segment one pixel longer, and with stepping a horizontal
// step at the earlier price before a minute that does not follow its predecessor.
void DrawTrendLine(HDC dc, const TrendPointGeom* points, int n, bool stepping, bool dateValid);
void DrawTrendLine(HDC dc, const LinePointGeom* points, const TrendPointGeom* clocks, int n, bool stepping,
                   bool dateValid);
// The title's label of the previous price: "昨结:" for futures varieties (kinds 100 to 199 but 130), else "昨收:".
const char* PreviousPriceLabel(int varietyKind);
