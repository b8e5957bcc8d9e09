// The main frame's system and tools commands: the captions of "系统" as it opens, the view preferences, the
// toolbar and status bar, the linkage, printing and exit, the time zone and colour scheme, the page cycle and the
// price alarms' switch and windows.
#include <string>
#include <vector>

#include "commands/dynamic_menus.h"
#include "commands/system_commands.h"
#include "controls/msg_draw_grid.h"
#include "controls/owner_draw_panel.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "info/alarm_windows.h"
#include "mainframe/frame_click.h"
#include "mainframe/frame_page.h"
#include "mainframe/page_bar.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/info_client.h"
#include "net/real_clnt.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/toolbar.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/shell_page.h"
#include "views/view_helpers.h"
#include "win32/winuser.h"

namespace {

// Stores a menu mark as 1 or 0 under "Parameter" in the settings file. Only the toolbar and status
// bar commands below go through it; the other marks flipped in this section are not written here.
void WriteSwitch(const char* key, bool on) {
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", key, on ? 1 : 0);
}

}  // namespace

// Both captions are worked out afresh at each opening, so no other code has to keep them current.
// With no page open the zoom caption is asked for as "not zoomed", since the null test comes
// before HasZoomedCell.
void TMFrame::N1Click(TObject*) {
    C1->Caption = ConnectItemCaption(GetInfoClient() != nullptr, GetRealClient() != nullptr);
    N54->Caption = ZoomItemCaption(Page && Page->HasZoomedCell()).c_str();
}

void TMFrame::MenuItem94Click(TObject*) {
    MenuItem94->Checked = !MenuItem94->Checked;
}

void TMFrame::T1Click(TObject*) {
    T1->Checked = !T1->Checked;
}

// MenuItem100 holds the state; N5, the bar's visibility and the stored switch are copied from it
// after the flip. Flipping each one separately would let the two menu marks drift apart.
void TMFrame::MenuItem100Click(TObject*) {
    MenuItem100->Checked = !MenuItem100->Checked;
    N5->Checked = MenuItem100->Checked;
    ToolBar1->Visible = MenuItem100->Checked;
    WriteSwitch("ToolBar", MenuItem100->Checked);
}

void TMFrame::MenuItem103Click(TObject*) {
    MenuItem103->Checked = !MenuItem103->Checked;
    N6->Checked = MenuItem103->Checked;
    StatusBar->Visible = MenuItem103->Checked;
    if (StatusBar->Visible) StatusBar->Align = alBottom;
    WriteSwitch("StatusBar", MenuItem103->Checked);
}

// Reaches only the cells of the page shown now. A null view or an empty cell slot is passed over,
// and the mark flips even when no page is open.
void TMFrame::N11Click(TObject*) {
    N11->Checked = !N11->Checked;
    if (TMultiViewMain* page = FramePageView(Page))
        for (int i = 0; i < page->Cells->GetCount(); ++i)
            if (TMultiViewChild* cell = page->Cells->GetAt(i)) cell->linked = N11->Checked ? 1 : 0;
}

void TMFrame::MenuItem90Click(TObject*) {
    TMultiViewMain* page = FramePageView(Page);
    if (page && page->ActiveCell) page->ActiveCell->PrintView();
}

void TMFrame::MenuItem109Click(TObject*) {
    Close();
}

// The item's Tag carries the zone. The zone has to be set before the cells are refreshed, because
// they redraw from it: trend and K-line cells run their view-shown step again, quote boards refill
// their grid, and cells of other kinds are left alone.
void TMFrame::ReferZoneClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    ReferMgr().SetCurrent(int(item->Tag));
    item->Checked = true;
    if (!Page) return;
    for (int cell = 0; cell < Page->CellCount(); ++cell) {
        const ViewKind kind = Page->CellViewKind(cell);
        if (kind == ViewKind::Trend || kind == ViewKind::KLine)
            Page->CellOnViewShown(cell);
        else if (kind == ViewKind::QuoteBoard)
            Page->BoardRefreshGrid(cell);
    }
}

void TMFrame::ColorClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    item->Checked = true;
    // Choosing the scheme already in use only renews the mark and skips the reload of colours,
    // fonts and subscription.
    if (int(item->Tag) != LastTheme) ApplyColorScheme(int(item->Tag));
}

void TMFrame::ToolButton15Click(TObject*) {
    const int count = N33->Count;
    // The cycle gets the current scheme, the Tag of the last menu item (-1 for an empty menu) and
    // the item count. A negative answer means there is nothing to change to.
    const int next = NextColorScheme(LastTheme, count > 0 ? int(N33->Items[count - 1]->Tag) : -1, count);
    if (next < 0) return;
    // The scheme number also serves as the menu position, so it is checked against the count: with
    // 4 items a next of 4 is still applied but marks no item.
    if (next < count) N33->Items[next]->Checked = true;
    ApplyColorScheme(next);
}

// The order matters: the colour and font schemes are loaded first, then the view fonts are
// created, and only then are the cells, the page and the quote strip restyled. The strip is
// measured before it is resized, and the subscription is rebuilt in full after that.
void TMFrame::ApplyColorScheme(int scheme) {
    LastTheme = scheme;
    LoadColorScheme(scheme);
    LoadFontScheme(scheme);
    CreateViewFonts();
    if (Page)
        for (int cell = 0; cell < Page->CellCount(); ++cell) Page->ApplyCellStyle(cell);
    Panel3->Invalidate();
    if (HWND page = Page ? Page->Window() : nullptr) InvalidateRect(page, nullptr, TRUE);
    DrawGrid1->Color = static_cast<TColor>(ColorScheme.colors[kColorBoardBackground]);
    MeasureQuoteStrip();
    ResizeQuoteStrip(true);
    UpdateSubscription(false);
    DrawGrid1->Invalidate();
}

void TMFrame::ToolButton23Click(TObject*) {
    PageSide* side = GetPageSide();
    if (!side || !Page) return;
    std::vector<std::string> pages;
    for (int i = 0; i < side->PageCount(); ++i) pages.push_back(side->PageAt(i).path);
    // GetKeyState is negative while the key is down, so holding Shift passes true as the
    // direction.
    const int next = NextPagePosition(pages, Page->PageName(), GetKeyState(VK_SHIFT) < 0);
    if (next < 0) return;
    // The chosen page is set before OpenPageClick, which gets no sender to tell it which page is
    // meant.
    side->SetChosenPage(next);
    ToolBar1->Repaint();
    OpenPageClick(nullptr);
}

void TMFrame::O1Click(TObject*) {
    O1->Checked = !O1->Checked;
}

// The answer of AskAlarmsOn becomes the mark of O1, the same mark O1Click flips. The list opens
// whatever the answer was, provided the alarm windows exist.
void TMFrame::S1Click(TObject*) {
    O1->Checked = AskAlarmsOn(GetHandle(), O1->Checked);
    if (AlarmForms) AlarmForms->ShowList();
}

void TMFrame::L1Click(TObject*) {
    O1->Checked = AskAlarmsOn(GetHandle(), O1->Checked);
    if (AlarmForms) AlarmForms->ShowTriggered();
}

void TMFrame::ToolButton19Click(TObject*) {
    S1Click(S1);
}

void TMFrame::N21Click(TObject*) {
    StartCalculator(GetHandle());
}

void TMFrame::MenuItemNetDetectClick(TObject*) {
    StartNetworkProbe(GetHandle());
}

void TMFrame::N24Click(TObject*) {
    StartUpdater(GetHandle());
}

// Pairs handler names with binders. The compiler checks the method pointer but not the text beside
// it, so a renamed method needs its string checked by hand. The table is built at the first call
// and lives until the program ends, so the reference stays valid.
const FrameHandlerBlock& SystemToolsHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N1Click", BindMemberNotify<&TMFrame::N1Click>},
        {"MenuItem94Click", BindMemberClick<&TMFrame::MenuItem94Click>},
        {"T1Click", BindMemberClick<&TMFrame::T1Click>},
        {"MenuItem100Click", BindMemberClick<&TMFrame::MenuItem100Click>},
        {"MenuItem103Click", BindMemberClick<&TMFrame::MenuItem103Click>},
        {"N11Click", BindMemberClick<&TMFrame::N11Click>},
        {"MenuItem90Click", BindMemberClick<&TMFrame::MenuItem90Click>},
        {"MenuItem109Click", BindMemberClick<&TMFrame::MenuItem109Click>},
        {"ToolButton15Click", BindMemberClick<&TMFrame::ToolButton15Click>},
        {"ToolButton23Click", BindMemberClick<&TMFrame::ToolButton23Click>},
        {"O1Click", BindMemberClick<&TMFrame::O1Click>},
        {"S1Click", BindMemberClick<&TMFrame::S1Click>},
        {"L1Click", BindMemberClick<&TMFrame::L1Click>},
        {"ToolButton19Click", BindMemberClick<&TMFrame::ToolButton19Click>},
        {"N21Click", BindMemberClick<&TMFrame::N21Click>},
        {"MenuItemNetDetectClick", BindMemberClick<&TMFrame::MenuItemNetDetectClick>},
        {"N24Click", BindMemberClick<&TMFrame::N24Click>},
    };
    return block;
}
