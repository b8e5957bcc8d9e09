// Position and order marks on the chart's main pane.
#include "formula/trade_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "core/link_rows.h"
#include "core/order_codes.h"
#include "core/price_text.h"
#include "formula/paint_support.h"
#include "formula/pane_coords.h"
#include "win32/wingdi.h"

namespace {

constexpr int kBoxHeight = 16;

// Prices arrive as whole thousandths: 3512500 is formatted as 3512.5, with the requested number of
// decimals.
std::string PriceText(int32_t priceTimes1000, int decimals) {
    char text[64];
    FormatPriceText(text, sizeof text, priceTimes1000 * 0.001, decimals);
    return text;
}

const char* SideText(uint8_t direction) {
    return direction == kDirectionBuy ? "买" : "卖";
}

struct MarkStyle {
    int lineStyle;
    int lineWidth;
    COLORREF colour;
};

// Draws into a DC it does not own. The font must be selected before Mark or Extent is called,
// since both measure text with the current one.
class MarkPainter {
  public:
    MarkPainter(EDibBitmap& bitmap, const RECT& pane, double min, double max, uint8_t reverse)
        : dib_(bitmap), dc_(bitmap.selectedDc), pane_(pane), min_(min), max_(max), reverse_(reverse != 0) {
        // Pixels per price unit, with the top margin left out: 200 usable pixels over a range of
        // 3500 to 3600 give 2. The caller has to make sure that max is above min.
        scale_ = (pane.bottom - pane.top - PaneTopMargin) / (max - min);
    }

    int Y(double price) const {
        // A price outside the visible range is held at its nearest end, so its mark stays on the
        // pane's edge instead of disappearing.
        const double v = std::clamp(price, min_, max_);
        return PaneYFromOffset(reverse_, pane_, SaturatedPixels((v - min_) * scale_));
    }

    // The line, the box and the first text; returns where a second text would start.
    int Mark(double price, const MarkStyle& style, const std::string& first, COLORREF firstColour, int extraWidth,
             int* textTop) {
        const int y = Y(price);
        if (style.lineStyle == PS_DOT) {
            dib_.DotHLine(pane_.left, pane_.right, y, style.colour);
        } else {
            ScopedPen pen(dc_, style.lineStyle, style.lineWidth, style.colour);
            PaintLine(dib_, dc_, pane_.left, y, pane_.right, y);
        }
        SIZE extent{};
        GetTextExtentPoint32A(dc_, first.data(), static_cast<int>(first.size()), &extent);
        // The 8 is 4 pixels of padding on each side; extraWidth reserves room for a second text
        // that the caller draws itself.
        const int width = extent.cx + extraWidth + 8;
        int top, bottom;
        // The box normally sits above its line. With fewer than 16 pixels between the line and the
        // top margin, say 10, it hangs below the line instead, so it does not run into the margin.
        if (y - pane_.top - PaneTopMargin < kBoxHeight) {
            top = y;
            bottom = y + kBoxHeight;
            *textTop = y;
        } else {
            top = y - kBoxHeight;
            bottom = y + 1;
            *textTop = y - 15;
        }
        // Filled after the line is drawn, so neither the line nor the chart beneath runs through
        // the text; the frame then goes over the fill.
        FillPixels(dib_, pane_.left, top, pane_.left + width, bottom,
                   static_cast<COLORREF>(ColorScheme.colors[kColorBackground]));
        FramePixels(dib_, pane_.left, top, pane_.left + width, bottom, style.colour);
        SetTextColor(dc_, firstColour);
        TextOutA(dc_, pane_.left + 4, *textTop, first.data(), static_cast<int>(first.size()));
        return pane_.left + 4 + extent.cx;
    }

    SIZE Extent(const std::string& text) const {
        SIZE extent{};
        GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &extent);
        return extent;
    }

    HDC Dc() const { return dc_; }

  private:
    EDibBitmap& dib_;
    HDC dc_;
    RECT pane_;
    double min_, max_, scale_ = 0;
    bool reverse_;
};

}  // namespace

// Profit is multiple * volume * sign * price difference. Selling 2 at 3500 with a multiple of 10
// and a last price of 3490 gives 10 * 2 * -1 * -10 = 200, shown as "盈200".
void PositionMarkTexts(const LinkPositionRow& row, int decimals, double lastPrice, std::string* priceText,
                       std::string* profitText, bool* loss) {
    char text[128];
    std::snprintf(text, sizeof text, "%s %s%i手", PriceText(row.averagePrice, decimals).c_str(),
                  SideText(row.direction), row.volume);
    *priceText = text;
    const double sign = row.direction == kDirectionBuy ? 1 : -1;
    double profit = 0;
    // Without a usable last price the profit stays 0, which reads as "盈0" and is not a loss.
    if (lastPrice != 0 && std::isfinite(lastPrice))
        profit = static_cast<double>(row.multiple) * row.volume * sign * (lastPrice - row.averagePrice * 0.001);
    *loss = profit < 0;
    // The word carries the sign, so the number is printed without one.
    std::snprintf(text, sizeof text, "%s%.0f", profit < 0 ? "亏" : "盈", std::fabs(profit));
    *profitText = text;
}

std::string OrderMarkText(const LinkOrderRow& row, int decimals) {
    // Any offset other than the two closing codes gets the opening word.
    const char* offset = row.offset == kOffsetCloseToday ? "转今" : row.offset == kOffsetClose ? "转" : "订";
    char text[128];
    std::snprintf(text, sizeof text, "%s %s%s%i手", PriceText(row.limitPrice, decimals).c_str(),
                  SideText(row.direction), offset, row.volume);
    return text;
}

void DrawTradeMarks(EDibBitmap& bitmap, const RECT& pane, double min, double max, uint8_t reverse, int decimals,
                    const LinkPositionRow* positions, int positionCapacity, const LinkOrderRow* orders,
                    int orderCapacity, double lastPrice) {
    // Written as !(max > min) so that a NaN bound is refused too. Both checks come before the DC
    // is touched, so an early return has nothing to restore.
    if (!bitmap.selectedDc || !(max > min) || pane.bottom - pane.top - PaneTopMargin <= 0) return;
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    MarkPainter painter(bitmap, pane, min, max, reverse);
    HDC dc = painter.Dc();
    // A negative height asks for 12 pixels of character height, without the internal leading.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ previousFont = SelectObject(dc, font);
    const COLORREF previousColour = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);

    const COLORREF orderColour = static_cast<COLORREF>(ColorScheme.colors[kColorOrderMark]);
    for (int k = 0; orders && k < orderCapacity; ++k) {
        LinkOrderRow row;
        std::memcpy(&row, &orders[k], sizeof row);
        // The first row without a positive volume ends the list, so rows after a gap are not
        // drawn; the capacity is only the upper limit.
        if (row.volume <= 0) break;
        int top;
        painter.Mark(row.limitPrice * 0.001, {PS_DOT, 1, orderColour}, OrderMarkText(row, decimals), orderColour, 0,
                     &top);
    }
    // Positions come after orders, so where two marks overlap the position's box covers the
    // order's.
    const COLORREF positionColour = static_cast<COLORREF>(ColorScheme.colors[kColorPositionMark]);
    for (int k = 0; positions && k < positionCapacity; ++k) {
        LinkPositionRow row;
        std::memcpy(&row, &positions[k], sizeof row);
        if (row.volume <= 0) break;
        std::string price, profit;
        bool loss = false;
        PositionMarkTexts(row, decimals, lastPrice, &price, &profit, &loss);
        int top;
        // The profit text is measured beforehand so that the box is wide enough for both texts;
        // Mark returns the x and top at which the second one continues.
        const int x = painter.Mark(row.averagePrice * 0.001, {PS_SOLID, 2, positionColour}, price, positionColour,
                                   painter.Extent(profit).cx, &top);
        SetTextColor(dc, static_cast<COLORREF>(ColorScheme.colors[loss ? 1 : 2]));
        TextOutA(dc, x, top, profit.data(), static_cast<int>(profit.size()));
    }

    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
    // The old font has to be selected back before the deletion, because a font still selected into
    // a DC must not be deleted.
    SelectObject(dc, previousFont);
    DeleteObject(font);
}
