// The status bar's handlers of the main frame: the panels' painting over the skinned background, the double
// clicks on the quote rows and on the news ticker, and the page-name panel's page list.
#include <cstring>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "controls/owner_draw_panel.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/status_panels.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "views/view_attr.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Paints the status bar's panels and answers clicks on them. Each paint handler takes its data
// from the shell, the skin or the frame and passes it to a drawing routine together with the
// shared background. The double clicks turn the cursor position into a quote row or a news item,
// then reuse a fitting cell of the page or create a view in the active one.
StatusColours Colours(const MainSkin& skin) {
    // Filled by position, so the order here must stay that of the fields in StatusColours.
    return {skin.StatusCol, skin.StatusText, skin.StatusTextRed, skin.StatusTextGreen, skin.StatusTextYellow};
}

// The cursor in a control's client coordinates.
POINT CursorIn(TWinControl* control) {
    // Starts at the origin, so a failed GetCursorPos still leaves defined values.
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(control->GetHandle(), &p);
    return p;
}

// Activates the found cell and, when another cell is zoomed, zooms the page onto it.
void ActivateAndZoom(ShellPage& page, int cell) {
    page.ActivateCell(cell);
    const int zoomed = page.ZoomedCell();
    // With cell 3 zoomed and cell 1 found, the zoom moves to 1; with 1 zoomed already, or none
    // (negative), nothing is posted. Posting lets the calling handler finish first.
    if (zoomed >= 0 && zoomed != cell && page.Window())
        PostMessageA(page.Window(), WM_CELL_ZOOM, 0, LPARAM(page.CellWindow(cell)));
}

}  // namespace

void TMFrame::Panel2Draw(TObject*, HDC DC, RECT* Rect) {
    if (!Rect) return;
    // The background goes first, since the three rows are drawn over it.
    CopyStatusBackground(DC, *Rect, Skin.StatusBackground(), 0);
    for (int row = 0; row < 3; ++row) DrawStatusStock(row, DC);
}

void TMFrame::DrawStatusStock(int row, HDC dc) {
    ::DrawStatusStock(dc, row, Panel2->Height, Colours(Skin));
}

void TMFrame::Panel2DblClick(TObject*) {
    const int row = StatusRowAt(CursorIn(Panel2).x);
    auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    const NAMEITEM* item = rows ? rows->GetNameItem(row) : nullptr;
    if (!item || !Page) return;
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::Trend, attr);
    const STKPTR contract(item->market, item->variety, item->ownIndex);
    attr.contract.Set(contract);
    attr.blockShown = BlockFindByInstrument(contract);
    // The record lives on this handler's stack, so its address may only be used during the calls
    // below and never be posted.
    const LPARAM record = LPARAM(&attr);
    Page->BroadcastStock(record, Page->HasZoomedCell());
    const int cell = Page->FindView(ViewKind::Trend, false);
    if (cell >= 0) {
        ActivateAndZoom(*Page, cell);
        // Toggling is the only switch used, so the chart's state is compared with T1 first; an
        // unconditional call would flip a chart that already matches.
        if (T1->Checked != Page->TrendShowsTicks(cell)) Page->ToggleTrendTicks(cell);
        return;
    }
    const int made = Page->CreateViewInActiveCell(record);
    if (made >= 0 && !T1->Checked && Page->TrendShowsTicks(made)) Page->ToggleTrendTicks(made);
}

void TMFrame::Panel1Draw(TObject*, HDC DC, RECT* Rect) {
    if (!Rect) return;
    PaintTicker(DC, *Rect, Shell->NewsTicker, Shell->TickerOffset, Skin.StatusBackground(), Panel2->Width,
                Skin.StatusText);
}

void TMFrame::Panel1DblClick(TObject*) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // Both settings at their defaults (WebNews 1, empty URL) end the double click here.
    if (settings->GetInt(CFG_SETTING, "News", "WebNews", 1) == 1 &&
        settings->GetString(CFG_SETTING, "News", "URL", "").empty())
        return;
    // Uses the same ticker and offset as Panel1Draw, so the item found is the one painted under
    // the cursor.
    const TickerItem* item = TickerItemAt(Shell->NewsTicker, Shell->TickerOffset, Panel1->Width, CursorIn(Panel1).x);
    if (!item) {
        ToolButton5Click(nullptr);
        return;
    }
    if (!Page) return;
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::News, attr);
    int cell = Page->FindView(ViewKind::News, true);
    if (cell >= 0)
        ActivateAndZoom(*Page, cell);
    else
        cell = Page->CreateViewInActiveCell(LPARAM(&attr));
    if (cell < 0) return;
    uint32_t newsClass = 0, newsId = 0;
    // The ticker item is matched by its title; without a match the news view just stays open. The
    // class loses its lowest bit, so 6 is sent as 3. Only plain numbers are posted, nothing that
    // points into this stack.
    if (FindNewsByTitle(item->title, newsClass, newsId))
        PostMessageA(Page->CellWindow(cell), WM_NEWS_OPEN_ITEM, WPARAM(newsClass >> 1), LPARAM(newsId));
}

void TMFrame::Panel3Draw(TObject*, HDC DC, RECT* Rect) {
    if (Rect) PaintPageName(DC, *Rect, CurrentUserPage);
}

void TMFrame::Panel3Click(TObject*) {
    // Just past the panel's right edge, at its top: a width of 90 gives client point (91, 0),
    // converted because Popup is given screen coordinates.
    POINT p{Panel3->Width + 1, 0};
    ::ClientToScreen(Panel3->GetHandle(), &p);
    PopupMenu2->Popup(p.x, p.y);
}

void TMFrame::Panel3ContextPopup(TObject* Sender, TPoint, bool& Handled) {
    Panel3Click(Sender);
    // Marks the right click as dealt with, so no further context menu handling follows.
    Handled = true;
}

void TMFrame::Panel5Draw(TObject*, HDC DC, RECT* Rect) {
    if (!Rect) return;
    // The last argument is the panel's left edge on the bar, to pick the matching stretch of
    // background: widths of 1200, 80 and 200 give 1200 - 80 - 200 = 920.
    PaintIndicator(DC, *Rect, Shell->TitleText, int32_t(Panel5->Tag), Colours(Skin), Skin.StatusBackground(),
                   StatusBar->Width - Panel6->Width - Panel5->Width);
}

void TMFrame::Panel6Draw(TObject*, HDC DC, RECT* Rect) {
    if (!Rect) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    PaintClock(DC, *Rect, now.wHour, now.wMinute, Skin.StatusText, Skin.StatusBackground(),
               StatusBar->Width - Panel6->Width);
}
