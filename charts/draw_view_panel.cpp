// The side panel of a chart: the quote panel's rows and mouse, the tab chooser and its pages, their layout and the
// reset after a contract change.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "controls/antialiased.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

void Fill(HDC dc, const RECT& rect, int slot) {
    HBRUSH brush = CreateSolidBrush(SchemeColor(slot));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// One painter over the panel's memory DC: texts placed by their left or right end, centred in a row.
struct PanelPainter {
    HDC dc;
    SIZE Measure(int font, const char* text) const { return MeasureSideText(dc, ChartFont(font), text); }
    int Draw(int font, int slot, int x, int rowTop, int rowHeight, const char* text) const {
        HGDIOBJ old = SelectObject(dc, ChartFont(font));
        SetTextColor(dc, SchemeColor(slot));
        const SIZE size = Measure(font, text);
        TextOutA(dc, x, rowTop + (rowHeight - size.cy) / 2, text, static_cast<int>(strlen(text)));
        SelectObject(dc, old);
        return size.cx;
    }
    int DrawRight(int font, int slot, int right, int rowTop, int rowHeight, const char* text) const {
        const int width = Measure(font, text).cx;
        Draw(font, slot, right - width, rowTop, rowHeight, text);
        return width;
    }
};

const char* const kBidLabels[5] = {"买一", "买二", "买三", "买四", "买五"};
const char* const kAskLabels[5] = {"卖一", "卖二", "卖三", "卖四", "卖五"};

bool EmptyLevels(const QuoteRecord& q, int from, int to, bool bids) {
    for (int i = from; i <= to; ++i) {
        const QuoteLevel& l = bids ? q.bid[i] : q.ask[i];
        if (l.price != 0 || l.volume != 0) return false;
    }
    return true;
}

}  // namespace

void TDrawView::FormatQuoteField(int index, char* text, int& colour) {
    char buffer[kQuoteFieldText];
    FormatQuotePanelItem(PanelContext(), index, buffer, colour);
    memcpy(text, buffer, strlen(buffer) + 1);
}

const char* TDrawView::QuoteFieldLabel(int index) {
    return QuotePanelItemLabel(attr.contract.Get(), index);
}

void TDrawView::MsgPagePaint(TObject*) {
    if (Panel1->GetVisible()) PaintQuotePanel();
}

void TDrawView::PaintQuotePanel() {
    const int selected = TabChooser->GetTabIndex();
    TStrings* tabs = TabChooser->GetTabs();
    const AnsiString caption = selected >= 0 && selected < tabs->GetCount() ? tabs->Get(selected) : AnsiString();
    if (caption == "价") return;
    if (caption == "资") PaintBox1Paint(PaintBox1);
    memset(hitRects, 0, sizeof hitRects);
    if (!Panel1->HandleAllocated() && !MsgPage->GetCanvas()->HandleAllocated()) return;

    const int width = MsgPage->GetWidth(), height = std::max(MsgPage->GetHeight(), 1);
    // Inside the paint box's own paint its canvas is live at the box's origin; otherwise paint on the panel.
    HDC target = MsgPage->GetCanvas()->HandleAllocated() ? MsgPage->GetCanvas()->GetHandle() : nullptr;
    const bool ownDc = target == nullptr;
    int originX = 0, originY = 0;
    if (ownDc) {
        target = GetDC(Panel1->GetHandle());
        originX = MsgPage->GetLeft();
        originY = MsgPage->GetTop();
    }
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!item || !market || !market->quotes) {
        Fill(target, RECT{originX, originY, originX + width, originY + height}, 0);
        if (ownDc) ReleaseDC(Panel1->GetHandle(), target);
        return;
    }
    const QuoteRecord& quote = market->quotes[contract.index];

    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(width, 1), height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    Fill(dc, RECT{0, 0, width, height}, 0);
    PanelPainter p{dc};
    const SIZE label = p.Measure(4, "卖一");
    const SIZE digit = p.Measure(5, "0");
    const int Lw = label.cx, Lh = label.cy, D = 10 * digit.cx, Vh = digit.cy;
    const int Bh = p.Measure(6, "0").cy;
    const int m = 5;
    HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);

    // Title.
    char code[22] = {};
    if (market->extraCodes) memcpy(code, market->extraCodes[contract.index], 21);
    if (!code[0]) memcpy(code, item->code, sizeof item->code);
    char name[22] = {};
    memcpy(name, item->name, sizeof item->name);
    char title[64];
    if (IsFuturesOptionKind(contract) || IsStockOptionKind(contract))
        snprintf(title, sizeof title, "%s", code);
    else
        snprintf(title, sizeof title, "%s(%s)", name, code);
    const SIZE titleSize = p.Measure(3, title);
    {
        HGDIOBJ old = SelectObject(dc, ChartFont(3));
        SetTextColor(dc, SchemeColor(kColorNameText));
        TextOutAntialiased(dc, (width - titleSize.cx) / 2, 2, title, static_cast<int>(strlen(title)));
        SelectObject(dc, old);
    }
    int y = titleSize.cy + 4;
    Line(dc, 0, y, width, y);
    y += 1;

    const int h = std::max(Vh, Lh) + 4;
    const int H = std::max(Bh, Lh) + 4;
    int R = m + Lw + D;
    char text[kQuoteFieldText];
    int colour = 0;
    auto value = [&](int code1) {
        FormatQuoteField(code1 - 1, text, colour);
        return text;
    };
    auto labelOf = [&](int code1) { return QuoteFieldLabel(code1 - 1); };
    const int marketKind = market->info.kind;

    if (market->IsIndexVariety(item->variety) && (marketKind == kMarketStocks || marketKind == kMarketHongKong)) {
        static const struct {
            const char* label;
            int code;
        } kIndexRows[9] = {{"最新指数", 1}, {"指数涨跌", 3},  {"涨跌幅度", 5}, {"昨日收盘", 4}, {"今日开盘", 6},
                           {"今日最高", 8}, {"今日最低", 10}, {"总成交量", 7}, {"总成交额", 11}};
        for (const auto& row : kIndexRows) {
            p.Draw(4, 30, m, y, h, row.label);
            value(row.code);
            p.DrawRight(5, colour, 2 * m + 2 * Lw + D, y, h, text);
            y += h;
        }
    } else {
        bool deepBook = false;
        if (marketKind == kMarketStocks || marketKind == kMarketHongKong)
            deepBook = true;
        else if (marketKind == kMarketFutures || marketKind == kMarketSpot)
            deepBook = !EmptyLevels(quote, 1, 4, true) || !EmptyLevels(quote, 1, 4, false);
        const bool threeLevels = EmptyLevels(quote, 3, 4, true) || EmptyLevels(quote, 3, 4, false);
        bool right = false;
        int previousGroup = -1;
        int count = 0;
        while (count < 128 && attr.detailItems[count] != 0) ++count;
        for (int i = 0; i < count; ++i) {
            const int itemCode = attr.detailItems[i];
            const int group = QuoteFieldCategory(itemCode);
            if (i > 0 && group != previousGroup) {
                if (right) y += h;
                Line(dc, 0, y, width, y);
                y += 1;
                right = false;
            }
            previousGroup = group;
            if (itemCode == 17 || itemCode == 27) {
                const bool bid = itemCode == 17;
                const char* rowLabel = deepBook ? (bid ? "买一" : "卖一") : (bid ? "买入" : "卖出");
                p.Draw(4, 30, m, y, H, rowLabel);
                value(itemCode);
                const int priceWidth = p.Measure(6, text).cx;
                bool widened = false;
                if (R - priceWidth < 2 * m + Lw) {
                    R = 2 * m + Lw + priceWidth;
                    widened = true;
                }
                p.DrawRight(6, colour, R + 10, y, H, text);
                hitRects[bid ? 5 : 4] = RECT{R - priceWidth, y, R, y + H};
                value(itemCode + 5);
                p.Draw(6, colour, widened ? R + m - 10 : width - R - 10, y, H, text);
                y += H;
                right = false;
            } else if ((itemCode >= 18 && itemCode <= 21) || (itemCode >= 28 && itemCode <= 31)) {
                const bool bid = itemCode <= 21;
                const int level = itemCode - (bid ? 17 : 27);  // 1..4 for levels 2..5
                if (!deepBook || (threeLevels && level > 2)) continue;
                p.Draw(4, 30, m, y, h, bid ? kBidLabels[level] : kAskLabels[level]);
                value(itemCode);
                const int priceWidth = p.DrawRight(5, colour, R + 10, y, h, text);
                hitRects[bid ? 5 + level : 4 - level] = RECT{R + 10 - priceWidth, y, R + 10, y + h};
                value(itemCode + 5);
                p.Draw(5, colour, width - R - 10, y, h, text);
                y += h;
                right = false;
            } else if (itemCode == 39 || itemCode == 40) {
                p.Draw(4, 30, m, y, h, labelOf(itemCode));
                value(itemCode);
                p.DrawRight(5, colour, R + 10, y, h, text);
                value(itemCode + 2);
                p.DrawRight(5, colour, width - m - 10, y, h, text);
                y += h;
                right = false;
            } else {
                value(itemCode);
                int valueWidth;
                RECT box;
                if (!right) {
                    p.Draw(4, 30, m, y, h, labelOf(itemCode));
                    valueWidth = p.DrawRight(5, colour, R + 10, y, h, text);
                    box = RECT{R - valueWidth, y, R, y + h};
                    if (i == count - 1) y += h;
                } else {
                    p.Draw(4, 30, width - m - Lw - D - 10, y, h, labelOf(itemCode));
                    valueWidth = p.DrawRight(5, colour, width - m, y, h, text);
                    box = RECT{width - m - valueWidth, y, width - m, y + h};
                    y += h;
                }
                static const int kHitOfItem[][2] = {{4, 10}, {6, 12}, {8, 13}, {10, 11}, {37, 14}, {38, 15}, {43, 16}};
                for (const auto& hit : kHitOfItem)
                    if (hit[0] == itemCode) hitRects[hit[1]] = box;
                right = !right;
            }
        }
        if (hasUnderline) {
            HPEN underline = CreatePen(PS_SOLID, 1, SchemeColor(kColorDottedGrid));
            HGDIOBJ before = SelectObject(dc, underline);
            Line(dc, underlineFrom.x, underlineFrom.y, underlineTo.x, underlineTo.y);
            SelectObject(dc, before);
            DeleteObject(underline);
        }
    }
    Line(dc, 0, y, width, y);
    y += 1;

    if (marketKind == kMarketForeignFutures && firstUnit[0]) {
        Fill(dc, RECT{0, y, width, y + h}, 63);
        p.Draw(4, 30, m, y, h, "单位");
        p.DrawRight(4, 30, width - m, y, h, firstUnit);
        const int secondWidth = p.DrawRight(4, 30, R, y, h, secondUnit);
        const int firstWidth = p.Measure(4, firstUnit).cx;
        const int x0 = priceConversionOn ? R - secondWidth - 14 : width - m - firstWidth - 14;
        const int y0 = y + h / 2 - 1;
        static const int kTick[7] = {0, 1, 2, 1, 0, -1, -2};
        for (int c = 0; c < 7; ++c)
            for (int k = 0; k < 3; ++k) SetPixel(dc, x0 + c, y0 + kTick[c] + k, SchemeColor(kColorNameText));
        hitRects[17] = RECT{m, y, width - m, y + h};
        y += h;
        Line(dc, 0, y, width, y);
        y += 1;
    }

    quotePanelHeight = y;
    BitBlt(target, originX, originY, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (ownDc) ReleaseDC(Panel1->GetHandle(), target);
    if (MsgPage->GetHeight() != y) {
        MsgPage->SetHeight(y);
        Panel1Resize(Panel1);
    }
}

void TDrawView::MsgPageMouseMove(TObject*, TShiftState, int x, int y) {
    panelMouse = POINT{x, y};
    if (Panel1->HandleAllocated()) {
        HDC dc = GetDC(Panel1->GetHandle());
        const int ox = MsgPage->GetLeft(), oy = MsgPage->GetTop();
        if (hasUnderline) {
            HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorBackground));
            HGDIOBJ old = SelectObject(dc, pen);
            Line(dc, ox + underlineFrom.x, oy + underlineFrom.y, ox + underlineTo.x, oy + underlineTo.y);
            SelectObject(dc, old);
            DeleteObject(pen);
            hasUnderline = false;
        }
        for (int i = 0; i < 18; ++i) {
            const RECT& r = hitRects[i];
            if (!(r.left <= x && x < r.right && r.top <= y && y < r.bottom)) continue;
            ::SetCursor(handCursor);
            if (i <= 16) {
                underlineFrom = POINT{r.left, r.bottom - 1};
                underlineTo = POINT{r.right, r.bottom - 1};
                hasUnderline = true;
                HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorDottedGrid));
                HGDIOBJ old = SelectObject(dc, pen);
                Line(dc, ox + underlineFrom.x, oy + underlineFrom.y, ox + underlineTo.x, oy + underlineTo.y);
                SelectObject(dc, old);
                DeleteObject(pen);
            }
            break;
        }
        ReleaseDC(Panel1->GetHandle(), dc);
    }
    if (ChartServices* services = GetChartServices()) services->HideToolTip();
    PostMessageA(GetHandle(), WM_NCMOUSEMOVE, 0, 0);
}

bool TDrawView::PanelPriceAt(int x, int y, double& price) {
    int hit = -1;
    for (int i = 0; i < 17; ++i) {
        const RECT& r = hitRects[i];
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
            hit = i;
            break;
        }
    }
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (hit < 0 || !market || !market->quotes) return false;
    const QuoteRecord& q = market->quotes[contract.index];
    int32_t raw = 0;
    if (hit <= 4)
        raw = q.ask[4 - hit].price;
    else if (hit <= 9)
        raw = q.bid[hit - 5].price;
    else {
        const int32_t fields[7] = {q.prevSettlement, q.low, q.open, q.high, q.limitUp, q.limitDown, q.prevClose};
        raw = fields[hit - 10];
    }
    price = static_cast<double>(raw) / PriceScaleOf(item);
    return true;
}

bool TDrawView::PanelPriceCellCentre(int cell, POINT& screen) const {
    if (cell < 0 || cell > 9 || !Panel1->HandleAllocated() || !IsWindowVisible(Panel1->GetHandle())) return false;
    const RECT& r = hitRects[cell];
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // The cells lie in the quote area's coordinates; the area sits in the panel's window.
    screen = POINT{MsgPage->GetLeft() + (r.left + r.right) / 2, MsgPage->GetTop() + (r.top + r.bottom) / 2};
    return ::ClientToScreen(Panel1->GetHandle(), &screen) != FALSE;
}

void TDrawView::TakePanelPrice() {
    if (!active) return;
    double price = 0;
    if (!PanelPriceAt(panelMouse.x, panelMouse.y, price)) return;
    if (ChartServices* services = GetChartServices()) services->LinkContractWithPrice(attr.contract.Get(), price, 0);
}

void TDrawView::MsgPageMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    panelMouse = POINT{x, y};
    Activate();
    if (button == mbRight) {
        const TPoint screen = MsgPage->ClientToScreen(TPoint(x, y));
        PopupMenuAt(screen.x, screen.y);
        return;
    }
    if (button != mbLeft) return;
    if (GrapPriceMode == 1) TakePanelPrice();
    const RECT& unit = hitRects[17];
    if (unit.right > unit.left && x >= unit.left && x <= unit.right && y >= unit.top && y <= unit.bottom) {
        priceConversionOn = !priceConversionOn;
        if (ViewServices* services = GetViewServices())
            PostMessageA(services->MainWindow(), WM_REFRESH_ACTIVE_CHART, 0, 0);
    }
}

void TDrawView::MsgPageDblClick(TObject*) {
    if (GrapPriceMode == 0) {
        TakePanelPrice();
    } else if (GrapPriceMode == 1) {
        if (ChartServices* services = GetChartServices()) services->ChartDoubleClickOrder(attr.contract.Get());
    }
}

void TDrawView::Panel1Resize(TObject*) {
    const int row = std::max(StringGrid1->GetDefaultRowHeight(), 1);
    const int tabs = TabChooser->GetVisible() ? TabChooser->GetHeight() : 0;
    const int page = std::max(0, ((Panel1->GetHeight() - quotePanelHeight - tabs) / row) * row);
    const int width = Panel1->GetWidth();
    StringGrid1->SetBounds(0, quotePanelHeight, width + 10, page);
    StringGrid2->SetBounds(0, quotePanelHeight, width, page);
    PaintBox1->SetBounds(0, quotePanelHeight, width, page);
    LayoutRelatedGrid();
    if (HandleAllocated()) PostMessageA(GetHandle(), WM_CHART_PANEL_RESIZED, 0, 0);
}

void TDrawView::ResetSidePanel() {
    browseMode = false;
    ScrollDealsToNewest();
    BuildRelatedList();
    if (!relatedContracts.empty()) {
        StringGrid2->SetTopRow(1);
        StringGrid2->SetRow(1);
        LayoutRelatedGrid();
    }
    TStrings* tabs = TabChooser->GetTabs();
    const int selected = TabChooser->GetTabIndex();
    const AnsiString caption = selected >= 0 && selected < tabs->GetCount() ? tabs->Get(selected) : AnsiString();
    SetupSideTabs(priceVolumeOffered != 0);
    int index = 0;
    for (int i = 0; i < tabs->GetCount(); ++i)
        if (tabs->Get(i) == caption) index = i;
    TabChooser->SetTabIndex(index);
    bool allow = true;
    TabChooserChange(TabChooser, index, allow);
}

void TDrawView::TabChooserChange(TObject*, int newTab, bool&) {
    TStrings* tabs = TabChooser->GetTabs();
    if (newTab < 0 || newTab >= tabs->GetCount()) return;
    const AnsiString caption = tabs->Get(newTab);
    browseMode = false;
    if (caption == "价") {
        pvSelectedPrice = -1;
        PriceVolume->SetHeight(Panel1->GetHeight() - TabChooser->GetHeight());
        PriceVolume->SetVisible(true);
        MsgPage->SetVisible(false);
        if (dealsAgent == -1 && HandleAllocated())
            dealsAgent = DataAgentRequest(
                DataAgentRequestInfo{attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        PriceVolume->Invalidate();
        StringGrid1->SetVisible(false);
        PaintBox1->SetVisible(false);
        StringGrid2->SetVisible(false);
    } else if (caption == "资") {
        PriceVolume->SetVisible(false);
        PaintBox1->SetVisible(true);
        MsgPage->SetVisible(true);
        StringGrid1->SetVisible(false);
        StringGrid2->SetVisible(false);
    } else if (caption == "权") {
        PriceVolume->SetVisible(false);
        PaintBox1->SetVisible(false);
        StringGrid1->SetVisible(false);
        MsgPage->SetVisible(true);
        StringGrid2->SetVisible(true);
        LayoutRelatedGrid();
    } else {
        PriceVolume->SetVisible(false);
        MsgPage->SetVisible(true);
        FillDealGrid(true);
        StringGrid1->SetVisible(true);
        PaintBox1->SetVisible(false);
        StringGrid2->SetVisible(false);
    }
}

int TDrawView::TabChooserMeasureTab(const char* caption) const {
    return 6 * static_cast<int>(strlen(caption)) + 24;
}

void TDrawView::TabChooserDrawBackGround(TObject*, HDC dc, RECT* rect) {
    if (!rect) return;
    Fill(dc, *rect, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis));
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, rect->left, rect->top, rect->right, rect->top);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void TDrawView::TabChooserDrawItem(TObject*, HDC dc, RECT& r, AnsiString caption, bool selected, bool hot) {
    HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis));
    HGDIOBJ old = SelectObject(dc, pen);
    if (selected) {
        HPEN erase = CreatePen(PS_SOLID, 1, SchemeColor(kColorBackground));
        SelectObject(dc, erase);
        Line(dc, r.left - 1, r.top, r.right + 2, r.top);
        SelectObject(dc, pen);
        DeleteObject(erase);
        Line(dc, r.right, r.top + 2, r.right, r.bottom - 2);
        Line(dc, r.left == 0 ? r.left + 1 : r.left + 2, r.bottom - 1, r.right - 1, r.bottom - 1);
        const COLORREF c = SchemeColor(kColorAxis);
        SetPixel(dc, r.right + 1, r.top + 1, c);
        SetPixel(dc, r.right - 1, r.bottom - 2, c);
        SetPixel(dc, r.left == 0 ? r.left : r.left + 1, r.bottom - 2, c);
        SetPixel(dc, r.left - 1, r.top + 1, c);
    } else {
        Line(dc, r.right, r.top + 2, r.right, r.bottom - 2);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    char text[32] = {};
    strncpy(text, caption.c_str(), sizeof text - 1);
    RECT place = r;
    OffsetRect(&place, 0, selected || hot ? 2 : 3);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SchemeColor(kColorChartTitle));
    DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS);
}

void TDrawView::TabChooserLButtonDown(TObject*, int index, int) {
    Activate();
    if (index >= 0 && index != TabChooser->GetTabIndex()) TabChooser->SetTabIndex(index);
}
