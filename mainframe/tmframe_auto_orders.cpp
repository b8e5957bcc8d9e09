// The automatic orders in the frame's controls: the confirmation and condition orders' pages laid out; the quick close,
// reverse and lock buttons of the position and order lists hand their selected rows to the trading area; a double click
// on a position closes it or prepares its close in the order panel.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "core/order_codes.h"
#include "mainframe/frame_click.h"
#include "mainframe/frame_list_events.h"
#include "mainframe/tmframe.h"
#include "core/login_result.h"
#include "core/util_globals.h"
#include "core/whole_file.h"
#include "core/whole_number.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"
#include "trading/condition_orders.h"
#include "trading/set_condition_order_dlg.h"
#include "trading/trade_shortcuts.h"
#include "trading/auto_confirm.h"
#include "trading/quick_close.h"
#include "trading/trade_area.h"
#include "trading/order_entry.h"
#include "trading/order_scripts.h"
#include "trading/stop_monitor.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "views/shell_page.h"
#include "vcl/extctrls.h"
#include "vcl/imagelist.h"
#include "vcl/listview.h"
#include "vcl/panel.h"
#include "vcl/tabs.h"
#include "win32/wingdi.h"
#include "win32/fileapi.h"
#include "win32/winuser.h"

namespace {

// Attaches a frame method to a tab control's OnChange. A component that is no tab control, or
// another event name, gets false and stays unbound. The lambda keeps a raw frame pointer, so the
// frame has to outlive the control's notifications.
template <void (TMFrame::*Handler)(TObject*)>
bool BindTabChange(TMFrame& f, TComponent* c, const std::string& event) {
    auto* tabs = dynamic_cast<TCustomTabControl*>(c);
    if (!tabs || event != "OnChange") return false;
    TMFrame* frame = &f;
    tabs->OnChange = [frame](TObject* s) { (frame->*Handler)(s); };
    return true;
}

std::string TextOf(const AnsiString& text) {
    return text.c_str();
}

// Decimals come from the instrument's name entry; an instrument without one is shown with 2.
int DecimalsOf(const ConditionOrder& o) {
    const NAMEITEM* item = GetNameItem(STKPTR(o.stkptr));
    return item ? item->decimals : 2;
}

// Asking for the handle of a control without a window would create that window, so HandleAllocated
// is tested first. Visible is the control's own flag and says nothing about its parents.
void Focus(TWinControl* control) {
    if (control && control->HandleAllocated() && control->Visible) ::SetFocus(control->GetHandle());
}

// Puts the mouse pointer on the control's centre in screen coordinates: edges at 100 and 170 give
// x = 135. A control that has no window of its own, or has none yet, leaves the pointer where it
// is.
void CursorTo(TControl* control) {
    auto* button = dynamic_cast<TWinControl*>(control);
    if (!button || !button->HandleAllocated()) return;
    RECT r{};
    if (GetWindowRect(button->GetHandle(), &r)) SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Maps the hedge flag to the row of the hedge boxes: speculation 0, hedging 1, and any other flag
// 2.
int HedgeItem(char hedge) {
    return hedge == kHedgeSpeculation ? 0 : hedge == kHedgeHedging ? 1 : 2;
}

}  // namespace

// Pairs handler names with binders, each chosen for the signature of its event: plain notify, list
// mouse, list draw, list select or tab change. A handler with a different signature needs a
// different binder. The table is built on the first call, and the returned reference stays valid
// after it.
const FrameHandlerBlock& AutoOrdersHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"OnPositionCloseClick", BindMemberNotify<&TMFrame::OnPositionCloseClick>},
        {"OnPositionReverseClick", BindMemberNotify<&TMFrame::OnPositionReverseClick>},
        {"OnPositionLockClick", BindMemberNotify<&TMFrame::OnPositionLockClick>},
        {"XPButton60Click", BindMemberNotify<&TMFrame::XPButton60Click>},
        {"XPButton40Click", BindMemberNotify<&TMFrame::XPButton40Click>},
        {"XPButton26Click", BindMemberNotify<&TMFrame::XPButton26Click>},
        {"XPButton41Click", BindMemberNotify<&TMFrame::XPButton41Click>},
        {"XPListView3LButtonDblClk", BindListDblClk<&TMFrame::XPListView3LButtonDblClk>},
        {"XPButton51Click", BindMemberNotify<&TMFrame::XPButton51Click>},
        {"XPListView5MouseDown", BindListMouseDown<&TMFrame::XPListView5MouseDown>},
        {"XPListView5ContextPopup", BindMemberContextPopup<&TMFrame::XPListView5ContextPopup>},
        {"XPListView5CustomDrawItem", BindListDrawItem<&TMFrame::XPListView5CustomDrawItem>},
        {"XPListView5SelectItem", BindListSelect<&TMFrame::XPListView5SelectItem>},
        {"XPTabControl4Change", BindTabChange<&TMFrame::XPTabControl4Change>},
        {"XPTabControl4Resize", BindMemberNotify<&TMFrame::XPTabControl4Resize>},
        {"PanelConditionOrderResize", BindMemberNotify<&TMFrame::PanelConditionOrderResize>},
        {"XPButtonCOPauseClick", BindMemberNotify<&TMFrame::XPButtonCOPauseClick>},
        {"XPListViewConditionOrderSelectItem", BindListSelect<&TMFrame::XPListViewConditionOrderSelectItem>},
        {"Button6Click", BindMemberNotify<&TMFrame::Button6Click>},
        {"Button5Click", BindMemberNotify<&TMFrame::Button5Click>},
        {"XPButton29Click", BindMemberNotify<&TMFrame::XPButton29Click>},
        {"XPButton128Click", BindMemberNotify<&TMFrame::XPButton128Click>},
    };
    return block;
}

void TMFrame::SetUpAutoOrderPages() {
    BindConditionOrderPage();
    XPListView5->ViewStyle = vsReport;
    XPListView5->RowSelect = true;
    XPListView5->ReadOnly = true;
    XPListView5->HideSelection = false;
    XPListView5->Font->Name = "宋体";
    XPListView5->Font->Height = -12;
    XPListView5->Columns->Clear();
    // The order of these columns is relied on elsewhere: ShowAutoOrderConfirmList fills them by
    // position, while XPListView5MouseDown and XPListView5CustomDrawItem treat column 4 as the
    // delete link.
    const struct {
        const char* caption;
        int width;
        TAlignment alignment;
    } columns[] = {{"类型", 66, taLeftJustify},
                   {"商品", 64, taLeftJustify},
                   {"数量", 37, taLeftJustify},
                   {"触发条件", 284, taLeftJustify},
                   {"操作", 48, taCenter}};
    for (const auto& c : columns) {
        TListColumn* column = XPListView5->Columns->Add();
        column->Caption = c.caption;
        if (c.width >= 0) column->Width = c.width;
        column->Alignment = c.alignment;
    }
}

// The confirmation page ------------------------------------------------------------------------------------------

void TMFrame::ShowAutoOrderConfirmList() {
    // The list is rebuilt from the store so that list row i is Rows()[i]. DeleteConfirmRow and
    // XPListView5SelectItem use the item's index as the store's index, so sorting or filtering
    // here would make them hit the wrong row.
    const std::vector<ConfirmRow>& rows = Trade->Confirm().Rows();
    TListItems* items = XPListView5->Items;
    items->BeginUpdate();
    items->Clear();
    for (const ConfirmRow& r : rows) {
        TListItem* item = items->Add();
        item->Caption = r.caption.c_str();
        // The caption is column 0, so these four texts land in columns 1 to 4 in exactly this
        // order.
        for (const std::string* text : {&r.code, &r.volume, &r.condition, &r.action})
            item->SubItems->Add(text->c_str());
        // The number is carried in the pointer itself and nothing is allocated. A row whose data
        // is 0 ends up with a null Data, and XPListView5ContextPopup opens no menu for it.
        item->Data = reinterpret_cast<void*>(uintptr_t(r.data));
    }
    items->EndUpdate();
}

// Removes the row from the store first and then redraws the list from it; when the store refuses
// the row, the list is left alone. The scroll position is noted before the rebuild, because
// clearing the items loses it.
void TMFrame::DeleteConfirmRow(int row) {
    if (!Trade->Confirm().DeleteRow(row)) return;
    const int top = XPListView5->GetTopItem() ? XPListView5->GetTopItem()->Index : 0;
    const int visible = XPListView5->GetVisibleRowCount();
    ShowAutoOrderConfirmList();
    const int count = XPListView5->Items->Count;
    // Brings the row that was last in view back into sight, which restores the old scroll
    // position. With top 10 and 8 visible rows that is row 17; if only 15 rows remain, it is
    // clamped to 14. The inner max covers a list that reports no visible rows.
    if (count > 0) XPListView5->Items->Item[std::min(count - 1, std::max(0, top + visible - 1))]->MakeVisible(false);
}

// Store and list are emptied together, which keeps their indices matched without a rebuild.
void TMFrame::XPButton51Click(TObject*) {
    Trade->Confirm().DeleteAll();
    XPListView5->Items->Clear();
}

// Makes the last column act as a delete button. With the widths set in SetUpAutoOrderPages,
// columns 0 to 3 take 66 + 64 + 37 + 284 = 451 pixels, so the link covers x from 451 to 498 when
// unscrolled, and 351 to 398 when scrolled by 100. The widths are read live, so resized columns
// still work.
void TMFrame::XPListView5MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) return;
    TListItem* item = XPListView5->GetItemAt(X, Y);
    if (!item || XPListView5->Columns->Count < 5) return;
    // The row's bounds begin where the horizontal scroll puts the first column.
    int left = item->DisplayRect(drBounds).left;
    for (int c = 0; c < 4; ++c) left += XPListView5->Columns->Items[c]->Width;
    const int right = left + XPListView5->Columns->Items[4]->Width;
    // The rebuild inside DeleteConfirmRow frees this item, so nothing may use it after this call.
    if (X >= left && X < right) DeleteConfirmRow(item->Index);
}

void TMFrame::XPListView5ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    // Set before the checks, so that a click which opens no menu here does not bring up a default
    // one either.
    Handled = true;
    TListItem* item = XPListView5->GetItemAt(MousePos.x, MousePos.y);
    // The menu opens only over the row that is already selected and has a non-null Data, so the
    // delete command applies to the row the user sees marked.
    if (!item || item != XPListView5->GetSelected() || item->GetData() == nullptr) return;
    switch (TrackListMenu(XPListView5, MousePos, {{1, "删除    (&D)"}, {0, nullptr}, {2, "全部删除(&A)"}})) {
        case 1:
            DeleteConfirmRow(item->Index);
            break;
        case 2:
            XPButton51Click(XPButton51);
            break;
        default:
            break;
    }
}

// With SyncContract on, selecting a row switches the active view to its instrument. Each kind of
// row finds the instrument differently: a pending one by contract code, a stop through its
// position, a condition order by id. Whatever cannot be resolved keeps kInvalidStkPtr and the view
// stays as it is.
void TMFrame::XPListView5SelectItem(TObject*, TListItem* Item, bool Selected) {
    if (!Selected || !Item || !TradingOptions.SyncContract) return;
    const std::vector<ConfirmRow>& rows = Trade->Confirm().Rows();
    if (Item->Index < 0 || Item->Index >= int(rows.size())) return;
    const ConfirmRow& row = rows[size_t(Item->Index)];
    uint32_t contract = kInvalidStkPtr;
    if (row.kind == ConfirmRow::Pending) {
        if (const CContractInfo* c = FindTradeContract(Trade->Stores().contracts, row.code.c_str()))
            contract = c->stkptr;
    } else if (row.kind == ConfirmRow::Stop) {
        // A stop row knows the stop list but not the position that owns it, so the positions are
        // searched for the same list, and the first match supplies the instrument.
        const EArray<InvestorPosition_Lite>& positions = Trade->Stores().positions;
        for (int i = 0; i < positions.GetCount(); ++i)
            if (positions.GetItems()[i].stopList == row.list) {
                contract = positions.GetItems()[i].stkptr;
                break;
            }
    } else if (row.kind == ConfirmRow::Condition) {
        AutoOrders& scripts = Trade->Scripts();
        const int index = scripts.FindConditionOrder(row.conditionId);
        if (index >= 0) contract = scripts.Conditions().GetItems()[index].stkptr;
    }
    if (contract != kInvalidStkPtr && GetNameItem(STKPTR(contract))) SyncActiveView(contract);
}

// Paints the whole row itself. Default drawing is switched off before any check, so an early
// return leaves the row unpainted by either side. A row with an empty caption gets only its
// background, even when selected.
void TMFrame::XPListView5CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState, bool& DefaultDraw) {
    DefaultDraw = false;
    auto* list = dynamic_cast<TListView*>(Sender);
    if (!list || !Item) return;
    HDC dc = list->GetCanvas()->GetHandle();
    const bool focused = list->HandleAllocated() && ::GetFocus() == list->GetHandle();
    const bool selected = Item->Selected && !std::string(Item->GetCaption().c_str()).empty();
    // A selected row is highlighted while the list has the focus and button-grey while it does
    // not. Unselected rows alternate: even indices white, odd ones light grey.
    const COLORREF back = selected            ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)
                          : (Item->Index % 2) ? RGB(245, 245, 245)
                                              : RGB(255, 255, 255);
    const COLORREF text = selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    const TRect bounds = Item->DisplayRect(drBounds);
    RECT whole{bounds.left, bounds.top, bounds.right, bounds.bottom};
    FillSolid(dc, whole, back);
    if (!std::string(Item->GetCaption().c_str()).empty()) {
        LOGFONTA underlined{};
        GetObjectA(list->Font->GetHandle(), sizeof underlined, &underlined);
        underlined.lfUnderline = 1;
        // Each cell selects its own font; the link font goes, and the DC's font comes back, at the end.
        const HFONT link = CreateFontIndirectA(&underlined);
        ScopedFont linkFont(dc, link);
        SetBkMode(dc, TRANSPARENT);
        int x = bounds.left;
        for (int c = 0; c < list->Columns->Count; ++c) {
            TListColumn* column = list->Columns->Items[c];
            // Text is inset 6 pixels on both sides, so a 37 pixel column leaves 25 for text.
            RECT cell{x + 6, bounds.top, x + column->Width - 6, bounds.bottom};
            // The position advances before the width test, so that a column too narrow to draw (12
            // pixels or less) still pushes the following ones to their right place.
            x += column->Width;
            if (cell.right <= cell.left) continue;
            std::string value = c == 0                          ? std::string(Item->GetCaption().c_str())
                                : c - 1 < Item->SubItems->Count ? std::string(Item->SubItems->Get(c - 1).c_str())
                                                                : std::string();
            // The last column shows a blue underlined delete word. On a highlighted row, where
            // blue would be hard to read, it shows the row's own action text in the highlight
            // colour and the plain font instead.
            const bool isLink = c == 4 && !(selected && focused);
            if (c == 4) value = isLink ? "删除" : value;
            SelectObject(dc, isLink ? HGDIOBJ(link) : HGDIOBJ(list->Font->GetHandle()));
            SetTextColor(dc, isLink ? RGB(0, 0, 255) : text);
            const TAlignment a = column->Alignment;
            const UINT align = a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
            DrawTextA(dc, value.c_str(), int(value.size()), &cell,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    // Drawn last, since the background fill would cover it. The rectangle spans the full row, not
    // a single cell.
    if (Item->Focused && focused) DrawFocusRect(dc, &whole);
}

// Returns the indices in ascending order. They are handed on as indices into the positions store,
// so the list must still match the store when a button is pressed.
std::vector<int> TMFrame::SelectedPositions() const {
    // Row i shows position i.
    std::vector<int> indices;
    TListItems* items = XPListView3->Items;
    for (int i = 0; i < items->Count; ++i)
        if (items->Item[i]->Selected) indices.push_back(i);
    return indices;
}

// The last argument follows XPPushRadioButton1 for a close only; reverse and lock pass a fixed
// true. The row count goes along with the selection so that the receiver can tell how many rows
// were on show.
void TMFrame::OnPositionCloseClick(TObject*) {
    Trade->Quick().OnPositions(QuickOp::Close, SelectedPositions(), XPListView3->Items->Count,
                               XPPushRadioButton1->Checked);
}

void TMFrame::OnPositionReverseClick(TObject*) {
    Trade->Quick().OnPositions(QuickOp::Reverse, SelectedPositions(), XPListView3->Items->Count, true);
}

void TMFrame::OnPositionLockClick(TObject*) {
    Trade->Quick().OnPositions(QuickOp::Lock, SelectedPositions(), XPListView3->Items->Count, true);
}

// Takes no selection, so the marked rows make no difference here.
void TMFrame::XPButton60Click(TObject*) {
    Trade->Quick().CloseAll();
}

void TMFrame::XPButton40Click(TObject*) {
    Trade->Quick().OnOrders(QuickOp::Close, SelectedOrders());
}

void TMFrame::XPButton26Click(TObject*) {
    Trade->Quick().OnOrders(QuickOp::Reverse, SelectedOrders());
}

void TMFrame::XPButton41Click(TObject*) {
    Trade->Quick().OnOrders(QuickOp::Lock, SelectedOrders());
}

// A double click beside the rows passes index -1. The quick-close code either deals with the click
// itself or answers Prepare; on Prepare the index is used directly on the positions, so that
// answer has to be limited to an index that exists there.
void TMFrame::XPListView3LButtonDblClk(int X, int Y) {
    TListItem* item = XPListView3->GetItemAt(X, Y);
    const int index = item ? item->Index : -1;
    if (Trade->Quick().OnPositionDoubleClick(index) != PositionDoubleClick::Prepare) return;
    PreparePositionClose(Trade->Stores().positions.GetItems()[index]);
}

// Fills the order panel so that one more press closes the position. Modes 0 and 3 use the
// ComboBox1001 set of controls, mode 1 the ComboBox1 set. After that come the default volume, the
// copy to the quick-deal panel, and finally the focus and the pointer.
void TMFrame::PreparePositionClose(const InvestorPosition_Lite& p) {
    const int mode = TradingOptions.OrderPanelMode;
    const bool collapsed = XPButton48->Tag != 0;
    const bool isLong = p.direction == kPositionLong;
    // Kind 2 is today's position and kind 1 an earlier day's. Everything except 2 takes the
    // not-today path for the buttons below, including a position that is not divided by day.
    const bool today = p.positionKind == 2;
    // The length is bounded by the array, because a code that fills it completely has no
    // terminator.
    const std::string code(p.code, strnlen(p.code, sizeof p.code));
    if (mode == 0 || mode == 1 || mode == 3) {
        // The position's own hedge flag replaces the one in the settings, so the close is prepared
        // with the flag the position was opened under. Both hedge boxes follow, whichever panel is
        // showing.
        TradingOptions.HedgeFlag = p.hedgeFlag;
        ComboBoxHedge->ItemIndex = HedgeItem(p.hedgeFlag);
        ComboBoxHedge2->ItemIndex = HedgeItem(p.hedgeFlag);
    }
    if (mode == 0 || mode == 3) {
        // An undivided position takes the close word the order list uses.
        const char* word = p.positionKind == 2   ? TradeSystemTerm("转今")
                           : p.positionKind == 1 ? TradeSystemTerm("转昨")
                                                 : OffsetFlagName(kOffsetClose);
        // The offset is chosen and the panel adapted to it before the code goes in. The exit
        // handler is then called by hand, because setting the text from code does not count as
        // leaving the box.
        ComboBox1002->ItemIndex = FindOffsetItem(ComboBox1002->Items, word);
        UpdatePanelForOffset();
        ComboBox1001->Text = code.c_str();
        SetHedgeBoxes(p.hedgeFlag, code.c_str());
        ComboBox1001Exit(nullptr);
        XPEdit1002->Text = "";
        // Setting ItemIndex from code does not raise the change event, so the handler is called
        // explicitly, here and for ComboBox5 below.
        ComboBox1005->ItemIndex = 0;
        ComboBox1005Change(ComboBox1005);
        if (!collapsed) {
            Focus(XPEdit1002);
            // Only the closing side stays enabled: XPButton1033 for a long position, XPButton1032
            // for a short one. XPButton128Click later reads the side from this same state, so a
            // prepared close of a long position gives side 1 there.
            XPButton1032->Enabled = !isLong;
            XPButton1033->Enabled = isLong;
        }
    } else if (mode == 1) {
        ComboBox1->Text = code.c_str();
        XPEdit2->Text = "";
        ComboBox5->ItemIndex = 0;
        ComboBox5Change(ComboBox5);
        if (!collapsed) {
            Focus(XPEdit2);
            // Exactly one of the six buttons stays enabled. Today's long leaves XPButton2 and
            // today's short XPButton34; any other long leaves XPButton35 and any other short
            // XPButton37.
            XPButton32->Enabled = false;
            XPButton33->Enabled = false;
            XPButton34->Enabled = today && !isLong;
            XPButton2->Enabled = today && isLong;
            XPButton37->Enabled = !today && !isLong;
            XPButton35->Enabled = !today && isLong;
        }
        SetHedgeBoxes(p.hedgeFlag, code.c_str());
        ComboBox1Exit(nullptr);
    }
    // These two run for every panel mode. The copy comes second so that it takes over the volume
    // just set.
    SetDefaultOrderVolume(3);
    CopyOrderPanelToQuickDeal(true, true, true);
    // With the order panel collapsed its buttons cannot be used, so the focus and the pointer go
    // to the quick-deal panel. The pointer lands on XPButton45 for today's long, XPButton44 for
    // today's short, XPButton47 for another long and XPButton46 for another short.
    if ((mode == 0 || mode == 1) && collapsed && PanelQuickDeal->Visible) {
        Focus(XPPriceEdit2);
        CursorTo(today ? (isLong ? XPButton45 : XPButton44) : (isLong ? XPButton47 : XPButton46));
    }
    // With prices taken from the chart, the pointer waits on the price the close would take: a double click there
    // presses the one enabled button.
    if (GrapPriceMode == 1 && Page) {
        const int cell = Page->ActiveCell();
        // No active cell, or a cell without a view, counts as Blank. Only trend and K-line cells
        // are asked for their instrument; the rest get a placeholder that is meant to match no
        // real one.
        const ViewKind kind = cell >= 0 && Page->CellHasView(cell) ? Page->CellViewKind(cell) : ViewKind::Blank;
        const STKPTR shown =
            kind == ViewKind::Trend || kind == ViewKind::KLine ? Page->CellInstrument(cell) : STKPTR(255, 255, 0xFFFF);
        const STKPTR held(p.stkptr);
        POINT at{};
        // The pointer moves only if the chart shows the very instrument being closed and can give
        // the centre of the price cell: cell 5 for a long position, cell 4 for a short one. The
        // point is valid only when that call returns true.
        if (shown.market == held.market && shown.index == held.index && held.market < MarketCount &&
            Page->ChartPriceCellCentre(cell, isLong ? 5 : 4, at))
            SetCursorPos(at.x, at.y);
    }
}

// The condition-order page -----------------------------------------------------------------------------------------

void TMFrame::BindConditionOrderPage() {
    // Tab 0 holds the waiting orders and tab 1 the triggered ones; the handlers below test
    // TabIndex against 1, so this order must stay. The eight columns match the caption and seven
    // texts written by AddConditionOrderRow.
    XPTabControl4->HotTrack = true;
    XPTabControl4->Tabs->Clear();
    XPTabControl4->Tabs->Add(" 条件单 ");
    XPTabControl4->Tabs->Add("已触发的条件单");
    TXPListView* list = XPListViewConditionOrder;
    list->ViewStyle = vsReport;
    list->MultiSelect = true;
    list->RowSelect = true;
    list->ReadOnly = true;
    list->HideSelection = false;
    // ImageIndex 0 and 1, used for running and paused rows, are taken from this image list.
    list->SmallImages = ImageListCO;
    list->Columns->Clear();
    const struct {
        const char* caption;
        int width;
    } columns[] = {{"触发时间", 132},           {"条件", 206},    {"下单价格", 156}, {"下单数量", 100},
                   {"止损 / 浮动 / 止盈", 162}, {"自动撤单", 60}, {"重新下单", 60},  {"有效期", 60}};
    for (const auto& c : columns) {
        TListColumn* column = list->Columns->Add();
        column->Caption = c.caption;
        column->Width = c.width;
    }
    // The list begins at 28 to clear the row of 24 pixel buttons above it.
    // PanelConditionOrderResize keeps this left and top and replaces only the size. The buttons
    // stand 2 pixels apart: 1 + 70 + 2 = 73, 73 + 70 + 2 = 145, 145 + 76 + 2 = 223.
    list->SetBounds(0, 28, 600, 100);
    XPButtonCOPause->SetBounds(1, 0, 70, 24);
    Button6->SetBounds(73, 0, 70, 24);
    Button5->SetBounds(145, 0, 76, 24);
    XPButton29->SetBounds(223, 0, 76, 24);
}

void TMFrame::XPTabControl4Resize(TObject*) {
    // Below the tabs, inside the strip's frame: at the tabs' own top it covered them.
    const TRect r = XPTabControl4->GetDisplayRect();
    PanelConditionOrder->SetBounds(r.left, r.top, XPTabControl4->Width - 10, XPTabControl4->Height - 28);
}

// The list keeps its corner and takes the rest of the panel. In a panel of 400 by 200 it becomes
// 394 by 170, and starting at 28 it ends 2 pixels above the bottom edge.
void TMFrame::PanelConditionOrderResize(TObject*) {
    TXPListView* list = XPListViewConditionOrder;
    list->SetBounds(list->Left, list->Top, PanelConditionOrder->Width - 6, PanelConditionOrder->Height - 30);
}

// Inserts at the top, so orders added in store order appear reversed, the last one first. The
// caller can rely on the new row being item 0 right after the call. A negative index marks a
// triggered order, which gets neither Data nor a state image.
void TMFrame::AddConditionOrderRow(const ConditionOrder& o, int index, const std::string& caption, int decimals) {
    TListItem* item = XPListViewConditionOrder->Items->Insert(0);
    item->Caption = caption.c_str();
    if (index >= 0) {
        // This is the order's place at the time of filling and goes stale once an order is
        // deleted. The handlers find orders through ConditionRowIds instead.
        item->Data = reinterpret_cast<void*>(uintptr_t(index));
        item->ImageIndex = (o.state & kConditionPaused) ? 1 : 0;
    }
    for (const std::string& text :
         {ConditionText(o, decimals), ConditionPriceText(o, decimals), ConditionVolumeText(o),
          ConditionStopsText(o, decimals), ConditionCancelText(o), ConditionReenterText(o), ConditionExpiryText(o)})
        item->SubItems->Add(text.c_str());
}

// Rebuilds the page for the chosen tab, and is also called directly after orders were added,
// changed, fired or deleted. The row ids are cleared along with the rows; on the triggered tab
// they stay empty. Every TXPListView item pointer held from before is invalid afterwards.
void TMFrame::XPTabControl4Change(TObject*) {
    TXPListView* list = XPListViewConditionOrder;
    TListItems* items = list->Items;
    ConditionRowIds.clear();
    items->BeginUpdate();
    items->Clear();
    if (XPTabControl4->TabIndex != 1) {
        // A rebuild leaves no row selected, so the button returns to pausing. Tag 1 would mean
        // that the next press resumes.
        XPButtonCOPause->Tag = 0;
        XPButtonCOPause->Caption = "暂停";
        XPButtonCOPause->Visible = true;
        Button6->Left = 73;
        Button6->Visible = true;
        Button5->Caption = "删除";
        Button5->Left = 145;
        Button5->Visible = true;
        XPButton29->Caption = "立即下单";
        XPButton29->Left = 223;
        XPButton29->Visible = true;
        list->Columns->Items[0]->Width = 60;
        list->Columns->Items[0]->Caption = "状态";
        list->Columns->Items[1]->Width = 206;
        list->Columns->Items[3]->Width = 120;
        list->Columns->Items[4]->Width = 162;
        list->Columns->Items[7]->Caption = "有效期";
        const EArray<ConditionOrder>& orders = Trade->Scripts().Conditions();
        for (int i = 0; i < orders.GetCount(); ++i) {
            const ConditionOrder& o = orders.GetItems()[i];
            AddConditionOrderRow(o, i, (o.state & kConditionPaused) ? "暂停" : "正常", DecimalsOf(o));
            // Inserted at the front to mirror the insertion of the rows at the top: orders with
            // ids 11, 12, 13 show as rows 13, 12, 11, and ConditionRowIds reads {13, 12, 11}. If
            // only one side were changed to append, every button would act on the wrong order.
            ConditionRowIds.insert(ConditionRowIds.begin(), o.id);
        }
    } else {
        // Triggered orders can no longer be paused, edited or fired, so only Button5 remains, as
        // delete-all at the left edge. Hiding XPButtonCOPause also makes
        // XPListViewConditionOrderSelectItem return at once.
        XPButtonCOPause->Visible = false;
        Button6->Visible = false;
        XPButton29->Visible = false;
        Button5->Caption = "全部删除";
        Button5->Left = 1;
        list->Columns->Items[0]->Width = 132;
        list->Columns->Items[0]->Caption = "触发时间";
        list->Columns->Items[1]->Width = 210;
        list->Columns->Items[4]->Width = 168;
        list->Columns->Items[7]->Caption = "触发方式";
        const std::string file = AutoOrders::DealedFile();
        std::string bytes;
        // Without a file name, or when the file cannot be read, the tab is simply empty.
        if (!file.empty() && ReadFileWhole(file, bytes)) {
            const DealedView view = ReadDealed(bytes);
            // When reading decides that the record should be cut down, the shortened bytes replace
            // the file right here, so opening this tab can write to disk.
            if (view.trim) ReplaceFileWhole(file, view.trimmed.data(), view.trimmed.size());
            for (const ConditionOrder& o : view.shown) {
                const SYSTEMTIME& t = o.created;
                char when[48];
                // Six WORD values of at most five digits, five separators and the terminator need
                // 36 bytes, so 48 hold even a damaged time.
                snprintf(when, sizeof when, "%u-%02u-%02u %02u:%02u:%02u", unsigned(t.wYear), unsigned(t.wMonth),
                         unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
                AddConditionOrderRow(o, -1, when, 2);
                // The seventh text was written as the expiry, but on this tab the last column is
                // headed as the way of triggering. It is overwritten on item 0, the row just
                // inserted.
                items->Item[0]->SubItems->Strings[6] = (o.state & kConditionByHand) ? "手动" : "自动";
            }
        }
    }
    items->EndUpdate();
    list->Visible = true;
}

// Returns ids and not row numbers, since ids survive a rebuild of the page and shifts in the
// store. On the triggered tab ConditionRowIds is empty, so the result is too.
std::vector<uint32_t> TMFrame::SelectedConditionOrders() const {
    std::vector<uint32_t> ids;
    TListItems* items = XPListViewConditionOrder->Items;
    for (int i = 0; i < items->Count && i < int(ConditionRowIds.size()); ++i)
        if (items->Item[i]->Selected) ids.push_back(ConditionRowIds[size_t(i)]);
    return ids;
}

// The box is modal to the frame, but messages keep being handled while it is open. Indices and
// item pointers taken before it should not be trusted after it; ids can be looked up again.
int TMFrame::ConditionPageBox(const char* text, UINT flags) {
    const int answer = MessageBoxA(GetHandle(), text, "提示", flags | MB_TOPMOST);
    return answer;
}

// Pauses or resumes the selected orders, depending on the Tag that
// XPListViewConditionOrderSelectItem last set. A mixed selection has Tag 0 and is therefore paused
// as a whole. With nothing selected the user gets a hint, unless the list is empty.
void TMFrame::XPButtonCOPauseClick(TObject*) {
    const bool resume = XPButtonCOPause->Tag == 1;
    const std::vector<uint32_t> ids = SelectedConditionOrders();
    if (ids.empty()) {
        if (XPListViewConditionOrder->Items->Count == 0) return;
        ConditionPageBox(resume ? "请先选中要启用的条件单，按住 Ctrl 键可进行多选。  "
                                : "请先选中要暂停的条件单，按住 Ctrl 键可进行多选。  ",
                         MB_ICONINFORMATION);
        Focus(XPListViewConditionOrder);
        return;
    }
    AutoOrders& scripts = Trade->Scripts();
    TListItems* items = XPListViewConditionOrder->Items;
    for (int row = 0; row < items->Count && row < int(ConditionRowIds.size()); ++row) {
        const int index = items->Item[row]->Selected ? scripts.FindConditionOrder(ConditionRowIds[size_t(row)]) : -1;
        if (index < 0) continue;
        ConditionOrder& o = scripts.Conditions().GetItems()[index];
        // Only the pause bit changes and the other state bits are kept. The complement is computed
        // as int, hence the cast back to a byte.
        o.state = resume ? uint8_t(o.state & ~kConditionPaused) : uint8_t(o.state | kConditionPaused);
        items->Item[row]->ImageIndex = resume ? 0 : 1;
        items->Item[row]->Caption = resume ? "正常" : "暂停";
    }
    // One log entry and one save cover the whole selection.
    Trade->WriteTradeLog(3010, resume ? "6|" : "5|");
    scripts.SaveConditionOrders();
    // Called by hand because the selection itself did not change. After a pause all selected
    // orders are paused, so the button turns to resume. The null item makes the handler stop
    // before it touches the order panel.
    XPListViewConditionOrderSelectItem(XPButtonCOPause, nullptr, false);
}

void TMFrame::XPListViewConditionOrderSelectItem(TObject*, TListItem* Item, bool Selected) {
    if (!XPButtonCOPause->Visible) return;
    AutoOrders& scripts = Trade->Scripts();
    const std::vector<uint32_t> ids = SelectedConditionOrders();
    // An empty selection does not count as paused, and neither does one containing an order that
    // is no longer in the store.
    bool allPaused = !ids.empty();
    for (uint32_t id : ids) {
        const int index = scripts.FindConditionOrder(id);
        if (index < 0 || !(scripts.Conditions().GetItems()[index].state & kConditionPaused)) allPaused = false;
    }
    XPButtonCOPause->Tag = allPaused ? 1 : 0;
    XPButtonCOPause->Caption = allPaused ? "启用" : "暂停";
    // Only with a selection paused throughout, and a row that has just become selected, does the
    // code go on to put the order's contract into the order panel.
    if (!allPaused || !Item || !Selected || Item->Index >= int(ConditionRowIds.size())) return;
    const int index = scripts.FindConditionOrder(ConditionRowIds[size_t(Item->Index)]);
    if (index < 0) return;
    const std::string code = scripts.Conditions().GetItems()[index].code;
    if (TradingOptions.OrderPanelMode == kOrderPanelA) {
        // The same code is already entered, so the exit handler is not run again over what the
        // user has typed in the panel.
        if (TextOf(ComboBox1001->Text) == code) return;
        ComboBox1001->Text = code.c_str();
        ComboBox1001Exit(nullptr);
    } else {
        ComboBox1->Text = code.c_str();
        ComboBox1Exit(nullptr);
    }
}

// Editing needs the same right as creating a condition order in XPButton128Click. It works on the
// single item given by Selected, even when several rows are marked.
void TMFrame::Button6Click(TObject*) {
    if (!FeatureRightGranted(0, 0x08)) {
        MessageBoxA(GetHandle(), "您没有使用条件单的权限。  ", "警告", MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    TListItem* selected = XPListViewConditionOrder->Selected;
    if (!selected) {
        if (XPListViewConditionOrder->Items->Count == 0) return;
        ConditionPageBox("请先选中要修改的条件单。  ", MB_ICONINFORMATION);
        Focus(XPListViewConditionOrder);
        return;
    }
    // The row number is kept because the rebuild below frees the selected item; the number is then
    // used to mark the same row again, if it still exists.
    const int row = selected->Index;
    if (row >= int(ConditionRowIds.size())) return;
    if (EditConditionOrder(ConditionRowIds[size_t(row)])) {
        Trade->Scripts().SaveConditionOrders();
        XPTabControl4Change(nullptr);
        if (row < XPListViewConditionOrder->Items->Count) XPListViewConditionOrder->Items->Item[row]->Selected = true;
    }
    Focus(XPListViewConditionOrder);
}

// On the triggered tab this removes the whole record file along with the rows. On the other tab it
// deletes the selected orders after a question.
void TMFrame::Button5Click(TObject*) {
    if (XPTabControl4->TabIndex == 1) {
        const std::string file = AutoOrders::DealedFile();
        if (!file.empty()) DeleteFileA(file.c_str());
        XPListViewConditionOrder->Items->Clear();
        return;
    }
    const std::vector<uint32_t> ids = SelectedConditionOrders();
    if (ids.empty()) {
        if (XPListViewConditionOrder->Items->Count == 0) return;
        ConditionPageBox("请先选中要删除的条件单，按住 Ctrl 键可进行多选。  ", MB_ICONINFORMATION);
        Focus(XPListViewConditionOrder);
        return;
    }
    const int answer = ConditionPageBox("删除选中的条件单？  ", MB_ICONQUESTION | MB_YESNO);
    Focus(Button5);
    if (answer != IDYES) return;
    AutoOrders& scripts = Trade->Scripts();
    for (uint32_t id : ids) {
        // The index is looked up anew for every id, because each deletion shifts the orders behind
        // it. With ids 11, 12, 13, deleting 11 moves 13 from index 2 to 1, and an index taken
        // earlier would point past the end.
        const int index = scripts.FindConditionOrder(id);
        if (index >= 0) scripts.Conditions().Delete(index, 1);
    }
    Trade->WriteTradeLog(3010, "2|手动");
    scripts.SaveConditionOrders();
    XPTabControl4Change(nullptr);
}

void TMFrame::XPButton29Click(TObject*) {
    // The selection is taken before the first firing: a box of a refused one lets quotes fire others and rebuild
    // the page meanwhile.
    const std::vector<uint32_t> ids = SelectedConditionOrders();
    if (ids.empty()) {
        if (XPListViewConditionOrder->Items->Count == 0) return;
        ConditionPageBox("请先选中要立即发出的条件单。按住 Ctrl 键可进行多选。  ", MB_ICONINFORMATION);
        Focus(XPListViewConditionOrder);
        return;
    }
    const int answer = ConditionPageBox(
        "立即触发选中的条件单，根据其设定的参数（买卖、订转、投保、数量、价格）下单？  ", MB_ICONQUESTION | MB_YESNO);
    Focus(XPButton29);
    if (answer != IDYES) return;
    AutoOrders& scripts = Trade->Scripts();
    for (uint32_t id : ids) {
        // An order that has left the store since the selection was taken is not found and is
        // skipped.
        const int index = scripts.FindConditionOrder(id);
        if (index >= 0) scripts.FireConditionOrder(index, nullptr);
    }
    XPTabControl4Change(nullptr);
    // The script is started once, after all selected orders have been fired, and only if something
    // is waiting in the queue.
    if (scripts.Queue().GetCount() > 0) scripts.StartOrderScript();
}

bool TMFrame::EditConditionOrder(uint32_t id) {
    return ChangeConditionOrderDialog(*Trade, this, id);
}

// Creates a condition order from what stands in the order panel. Side and offset are read from the
// buttons or the offset box, then code, price and tick are checked in turn, and the dialog opens
// with these values. Only a confirmed dialog saves the orders, resets the panel and shows the
// list.
void TMFrame::XPButton128Click(TObject*) {
    if (!FeatureRightGranted(0, 0x08)) {
        MessageBoxA(GetHandle(), "您没有使用条件单的权限。  ", "警告", MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    const int mode = TradingOptions.OrderPanelMode;
    const bool a = mode == 0;
    TComboBox* codeBox = a ? ComboBox1001 : ComboBox1;
    TXPEdit* volumeEdit = a ? XPEdit1001 : XPEdit1;
    TXPEdit* priceEdit = a ? XPEdit1002 : XPEdit2;
    // -1 stands for not determined, and goes to the dialog as such when the buttons do not single
    // out a side or an offset.
    int side = -1, offset = -1;
    if (a) {
        // The side is read from the disabled button: with XPButton1032 disabled it is 1, with
        // XPButton1033 disabled 0, and with both enabled -1.
        side = !XPButton1032->Enabled ? 1 : !XPButton1033->Enabled ? 0 : -1;
        offset = ComboBox1002->ItemIndex;
    } else if (mode == 1) {
        auto off = [](std::initializer_list<TControl*> buttons) {
            return std::all_of(buttons.begin(), buttons.end(), [](TControl* b) { return !b->Enabled; });
        };
        // A side counts as chosen when all three buttons of the other side are disabled. After
        // PreparePositionClose on today's long position only XPButton2 is enabled, which gives
        // side 1 and offset 1. With only XPButton35 enabled, for a long that is not today's, it
        // gives side 1 and offset 2.
        side = off({XPButton32, XPButton34, XPButton37}) ? 1 : off({XPButton33, XPButton2, XPButton35}) ? 0 : -1;
        offset = off({XPButton33, XPButton32, XPButton34, XPButton2})    ? 2
                 : off({XPButton33, XPButton32, XPButton37, XPButton35}) ? 1
                                                                         : -1;
    }
    auto refuse = [this](const char* text) {
        MessageBoxA(GetHandle(), text, "提示", MB_ICONWARNING | MB_TOPMOST);
        RestoreOrderPanelFocus();
    };
    const std::string code = TextOf(codeBox->Text);
    if (code.empty()) return refuse("请先选择商品。  ");
    const std::string priceText = TextOf(priceEdit->Text);
    double price = 0;
    // The price must be a complete number above 0.0001 or one of the four price words. The words
    // skip the tick check below, having no number to test.
    const bool number = ParseWholeDecimal(priceText.c_str(), price) && price > 0.0001;
    const bool word = priceText == "对手价" || priceText == "挂单价" || priceText == "涨停价" || priceText == "跌停价";
    if (!number && !word) return refuse("请填入正确的下单价格。  ");
    const CContractInfo* contract = FindTradeContract(Trade->Stores().contracts, code.c_str());
    if (!contract) return refuse("指定的商品不存在或不可交易。  ");
    const double tick = contract->priceTick;
    // Rounds down to a whole number of ticks and compares. With tick 0.2, 3500.3 gives 17501 ticks
    // or 3500.2, which is 0.1 off and refused. The small addend helps quotients that fall just
    // short: 0.3 / 0.1 is slightly below 3 in a double and would otherwise lose a tick. A tick of
    // 0 skips the check and avoids the division.
    if (number && tick > 0 && std::fabs(price - std::floor(price / tick + 0.0000001) * tick) > 0.0001) {
        const NAMEITEM* item = GetNameItem(STKPTR(contract->stkptr));
        char text[96];
        snprintf(text, sizeof text, "下单价格应为 %.*f 的倍数。  ", item ? int(item->decimals) : 2, tick);
        return refuse(text);
    }
    int32_t volume = 0;
    // An unreadable volume is no reason to refuse; the dialog then receives 0.
    if (!ParseWholeNumber(TextOf(volumeEdit->Text).c_str(), INT32_MIN, INT32_MAX, volume)) volume = 0;
    // A dialog that is not confirmed leaves the panel, the orders and the page as they were.
    if (!NewConditionOrderDialog(*Trade, this, *contract, side, offset, priceText, volume)) return;
    Trade->Scripts().SaveConditionOrders();
    // Enables all side buttons again, undoing a prepared close. Otherwise the next condition order
    // would still take its side from the old position.
    if (a) {
        XPButton1032->Enabled = true;
        XPButton1033->Enabled = true;
    } else {
        for (TControl* b : {static_cast<TControl*>(XPButton33), static_cast<TControl*>(XPButton32),
                            static_cast<TControl*>(XPButton34), static_cast<TControl*>(XPButton2),
                            static_cast<TControl*>(XPButton37), static_cast<TControl*>(XPButton35)})
            b->Enabled = true;
    }
    if (a && TradingOptions.ResetToOpen) {
        ComboBox1002->ItemIndex = FindOffsetItem(ComboBox1002->Items, TradeSystemTerm("订立"));
        UpdatePanelForOffset();
        SetDefaultOrderVolume(2);
    }
    TComboBox* kindBox = a ? ComboBox1005 : ComboBox5;
    // Applies only while the first price kind is selected. The word in the price box and the
    // stored price kind are set together from DefaultPrice, before the refresh, so that both agree
    // when the panel is recalculated.
    if (TradingOptions.ResetToNow && kindBox->ItemIndex == 0) {
        priceEdit->Text = TradingOptions.DefaultPrice != 0 ? "挂单价" : "对手价";
        (a ? Entry().PriceKindA : Entry().PriceKindB) = TradingOptions.DefaultPrice;
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
    }
    // The tab is set to the waiting orders and its handler called directly, so the new order is
    // listed whichever tab was open. The focus comes last, once the page has been brought up.
    XPTabControl4->TabIndex = 0;
    XPTabControl4Change(nullptr);
    SetTradePage(TradingPage::ConditionOrders);
    Panel7Resize(nullptr);
    Focus(XPListViewConditionOrder);
}
