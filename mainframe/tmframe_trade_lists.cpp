// The trading lists on the form: the order, trade and position list views and their buttons, menus and rows drawn
// by their colour rules, the list panels' own layouts, the splitter's share and the lost-link banner. The rules live
// in TradeLists; the handlers read the controls and write the rows back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "core/order_codes.h"
#include "mainframe/frame_click.h"
#include "mainframe/frame_list_events.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "trading/order_entry.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_layout.h"
#include "trading/trade_stores.h"
#include "trading/trade_lists.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_words.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "vcl/listview.h"
#include "vcl/panel.h"
#include "vcl/updown.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// The order of a table of these fixes each column's index. Column 0 is drawn from an item's
// caption and column c from sub-item c - 1, so moving an entry shifts what the index-based code
// below reads. A width of 0 keeps the column in place but hidden.
struct ColumnSpec {
    const char* caption;
    int width;  // -1: the list's default
    TAlignment alignment = taLeftJustify;
};

// Sets the list to whole-row, multiple selection and rebuilds its columns from the table.
// HideSelection is off so that a selection stays visible when the focus moves elsewhere;
// DrawListRow has separate colours for that state.
void MakeColumns(TXPListView* list, const std::vector<ColumnSpec>& columns) {
    list->ViewStyle = vsReport;
    list->MultiSelect = true;
    list->RowSelect = true;
    list->ReadOnly = true;
    list->HideSelection = false;
    list->Font->Name = "宋体";
    list->Font->Height = -12;
    // Cleared first, so a second call replaces the columns instead of appending another set.
    list->Columns->Clear();
    for (const ColumnSpec& c : columns) {
        TListColumn* column = list->Columns->Add();
        column->Caption = c.caption;
        // Zero passes this test and hides the column; a negative width leaves the one that Add
        // gave.
        if (c.width >= 0) column->Width = c.width;
        column->Alignment = c.alignment;
    }
}

// The list view's items made to match the rows: as many items as rows, each with its caption and sub-items.
template <class Row>
void WriteItem(TListItem* item, const Row& row, int data) {
    // The row must hold at least one column, since front() of an empty container is undefined.
    item->Caption = row.columns.front().c_str();
    TStrings* sub = item->SubItems;
    // The first column is the caption, so a row of 13 columns needs 12 sub-items. Surplus ones are
    // removed from the end, which keeps the remaining indices matched to their columns.
    const int n = int(std::size(row.columns)) - 1;
    while (sub->Count > n) sub->Delete(sub->Count - 1);
    for (int c = 1; c <= n; ++c) {
        if (c - 1 < sub->Count) {
            // A cell is assigned just when its text differs, so rewriting an unchanged row leaves
            // its strings alone.
            if (sub->Strings[c - 1] != row.columns[size_t(c)].c_str())
                sub->Strings[c - 1] = row.columns[size_t(c)].c_str();
        } else {
            sub->Add(row.columns[size_t(c)].c_str());
        }
    }
    // The number itself travels in the pointer-sized field; nothing is allocated and the value
    // must not be dereferenced. ItemData turns it back into an int.
    item->Data = reinterpret_cast<void*>(intptr_t(data));
    item->Update();
}

// A cell's text is drawn 6 pixels in from either edge, the first column's after the row's small image.
int CellTextLeft(TListView* list, int column) {
    // With small images 16 pixels wide, text in column 0 starts at 22 and in the other columns at
    // 6. Measuring and drawing both use this, so a widened column has exactly the room that
    // DrawListRow needs.
    return 6 + (column == 0 && list->SmallImages ? list->SmallImages->GetWidth() : 0);
}
constexpr int kCellTextRight = 6;

// A shown column narrower than a text its rows hold is widened to it, so a contract or a time is never cut; hidden
// columns (width 0) and columns wider than their texts keep their widths.
template <class Rows>
void WidenColumnsToFit(TXPListView* list, const Rows& rows, size_t first, size_t end) {
    // The range is half open: a full rewrite passes 0 to size, a single row passes row to row + 1
    // and so measures just that row. An empty range returns before a device context is made.
    if (first >= end) return;
    TListColumns* columns = list->Columns;
    // Measured apart from the window, which a list on a page not shown yet does not have.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    // Text extents depend on the selected font, so the list's own font has to be in the context
    // before anything is measured.
    HGDIOBJ old = SelectObject(dc, list->Font->GetHandle());
    for (int c = 0; c < columns->Count; ++c) {
        TListColumn* column = columns->Items[c];
        // Widening a hidden column would bring it into view, so width 0 is left alone.
        if (column->Width <= 0) continue;
        const int margins = CellTextLeft(list, c) + kCellTextRight;
        int widest = 0;
        for (size_t r = first; r < end && r < std::size(rows); ++r) {
            // Measuring of this column stops at the first row that is too short to have it.
            if (size_t(c) >= std::size(rows[r].columns)) break;
            const std::string& text = rows[r].columns[size_t(c)];
            if (text.empty()) continue;
            SIZE size{};
            GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
            widest = std::max(widest, int(size.cx));
        }
        // Columns grow here and are not shrunk again when long texts go away. With margins of 12,
        // a widest text of 70 turns a 60-pixel column into 82, while a text of 48 needs exactly 60
        // and changes nothing.
        if (widest > 0 && widest + margins > column->Width) column->Width = widest + margins;
    }
    // The list's font must be out of the context before the context is deleted; the font still
    // belongs to the list.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Makes the whole list match the rows by reusing items in place: surplus items go from the end,
// further rows get new items, and each item is rewritten. dataOf receives the row and its index
// and supplies the number that ItemData later returns.
template <class Rows, class DataOf>
void WriteItems(TXPListView* list, const Rows& rows, DataOf dataOf) {
    TListItems* items = list->Items;
    // Must be paired with the EndUpdate below; the changes in between are made as one batch, so
    // the list need not repaint for each item.
    items->BeginUpdate();
    while (items->Count > int(rows.size())) items->Delete(items->Count - 1);
    int i = 0;
    for (const auto& row : rows) {
        TListItem* item = i < items->Count ? items->Item[i] : items->Add();
        WriteItem(item, row, dataOf(row, i));
        ++i;
    }
    items->EndUpdate();
    // Done once after the batch, over the rows as a whole, rather than for each item.
    WidenColumnsToFit(list, rows, 0, rows.size());
}

// Gives -1 when there is no item, which cannot be mistaken for index 0.
int ItemData(const TListItem* item) {
    return item ? int(reinterpret_cast<intptr_t>(item->GetData())) : -1;
}

// The frame's side of the lists: the list views follow the rows.
class FrameListsSide : public TradeListsView {
  public:
    // Keeps a reference to the frame, so this object must not outlive it.
    explicit FrameListsSide(TMFrame& frame) : f_(frame) {}
    // Trade is read through the frame at each call and not in the constructor, so making this
    // object does not require Trade to be set yet.
    TradeLists& Lists() { return f_.Trade->TradingLists(); }
    void ShowOrderRows() override {
        WriteItems(f_.XPListView1, Lists().OrderRows(), [](const OrderListRow& r, int) { return r.data; });
    }
    // Updates one order without rewriting the list. A row beyond the items is inserted at the end
    // even if it was not flagged as inserted: row 5 in a list of 3 items goes in at index 3. The
    // row must exist in OrderRows, because it is indexed before anything else happens.
    void ShowOrderRow(int row, bool inserted) override {
        const OrderListRow& r = Lists().OrderRows()[size_t(row)];
        TListItems* items = f_.XPListView1->Items;
        if (inserted || row >= items->Count) {
            WriteItem(items->Insert(std::min(row, int(items->Count))), r, r.data);
        } else {
            WriteItem(items->Item[row], r, r.data);
        }
        // Just the changed row is measured; the other rows had their turn when they were written.
        WidenColumnsToFit(f_.XPListView1, Lists().OrderRows(), size_t(row), size_t(row) + 1);
    }
    void ShowTradeRows() override {
        WriteItems(f_.XPListView2, f_.Trade->TradingLists().TradeRows(),
                   [](const TradeListRow& r, int) { return r.data; });
    }
    void ShowPositionRows() override {
        // Positions carry their own row number as item data, whereas orders and trades carry the
        // data value held in the row.
        WriteItems(f_.XPListView3, Lists().PositionRows(), [](const PositionListRow&, int i) { return i; });
    }
    // Refreshes an item that already exists and does not add one. A row outside either the list or
    // PositionRows is ignored, which covers a moment when the two differ in length.
    void ShowPositionRow(int row) override {
        TListItems* items = f_.XPListView3->Items;
        if (row < 0 || row >= items->Count || row >= int(Lists().PositionRows().size())) return;
        WriteItem(items->Item[row], Lists().PositionRows()[size_t(row)], row);
        WidenColumnsToFit(f_.XPListView3, Lists().PositionRows(), size_t(row), size_t(row) + 1);
    }
    void FillPanelFromOrder(const CVexaOrderField& o, int volume) override { f_.FillPanelFromOrder(o, volume); }
    void PrepareCloseFromOrder(const CVexaOrderField& o, bool closeToday) override {
        f_.PrepareCloseFromOrder(o, closeToday);
    }
    void ShowClosableVolumes() override { f_.ShowClosableVolumes(); }
    void RestoreTradeAreaFocus() override { f_.RestoreTradeAreaFocus(); }
    void RestoreOrderPanelFocus() override { f_.RestoreOrderPanelFocus(); }

  private:
    TMFrame& f_;
};

// Puts the mouse pointer at the centre of a control. GetWindowRect and SetCursorPos both use
// screen coordinates, so no conversion is needed: edges at 100 and 160 give x = 130. A null
// control, or one without a window handle, leaves the pointer where it is.
void MoveCursorTo(TControl* control) {
    auto* button = dynamic_cast<TWinControl*>(control);
    if (!button || !button->HandleAllocated()) return;
    RECT r{};
    if (!GetWindowRect(button->GetHandle(), &r)) return;
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Accepts null, and skips controls that are hidden or have no window yet, so callers need no
// checks of their own.
void FocusControl(TWinControl* control) {
    if (control && control->HandleAllocated() && control->Visible) ::SetFocus(control->GetHandle());
}

// The length is bounded by the field's size, so a code that fills the whole array without a
// terminating zero is still read correctly.
std::string CodeOf(const CVexaOrderField& o) {
    return std::string(o.code, strnlen(o.code, sizeof o.code));
}

}  // namespace

// The caller owns the result, which refers to the frame and has to be destroyed before it.
std::unique_ptr<TradeListsView> MakeListsSide(TMFrame& frame) {
    return std::make_unique<FrameListsSide>(frame);
}

// Pairs handler names with bound members of the frame; the table is built once, on the first call,
// and shared afterwards. OwnerDrawPanel3Draw is bound to OwnerDrawPanel2Draw, so a change to that
// method affects both panels.
const FrameHandlerBlock& TradeListsHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"OnOrderRadioClick", BindMemberNotify<&TMFrame::OnOrderRadioClick>},
        {"XPButton4Click", BindMemberNotify<&TMFrame::XPButton4Click>},
        {"OnOrderCancelClick", BindMemberNotify<&TMFrame::OnOrderCancelClick>},
        {"OnOrderCancelAllClick", BindMemberNotify<&TMFrame::OnOrderCancelAllClick>},
        {"XPButton30Click", BindMemberNotify<&TMFrame::XPButton30Click>},
        {"XPListView1LButtonDblClk", BindListDblClk<&TMFrame::XPListView1LButtonDblClk>},
        {"XPListView1SelectItem", BindListSelect<&TMFrame::XPListView1SelectItem>},
        {"XPListView1CustomDrawItem", BindListDrawItem<&TMFrame::XPListView1CustomDrawItem>},
        {"XPListView1ContextPopup", BindMemberContextPopup<&TMFrame::XPListView1ContextPopup>},
        {"OwnerDrawPanel2ContextPopup", BindMemberContextPopup<&TMFrame::OwnerDrawPanel2ContextPopup>},
        {"OnTradeRadioClick", BindMemberNotify<&TMFrame::OnTradeRadioClick>},
        {"XPButton20Click", BindMemberNotify<&TMFrame::XPButton20Click>},
        {"XPListView2SelectItem", BindListSelect<&TMFrame::XPListView2SelectItem>},
        {"XPListView2CustomDrawItem", BindListDrawItem<&TMFrame::XPListView2CustomDrawItem>},
        {"Panel14Resize", BindMemberNotify<&TMFrame::Panel14Resize>},
        {"XPPushRadioButton1Click", BindMemberNotify<&TMFrame::XPPushRadioButton1Click>},
        {"OnPositionRefreshClick", BindMemberNotify<&TMFrame::OnPositionRefreshClick>},
        {"XPButton31Click", BindMemberNotify<&TMFrame::XPButton31Click>},
        {"XPRadioButton1Click", BindMemberNotify<&TMFrame::XPRadioButton1Click>},
        {"XPRadioButton2Click", BindMemberNotify<&TMFrame::XPRadioButton2Click>},
        {"XPListView3SelectItem", BindListSelect<&TMFrame::XPListView3SelectItem>},
        {"XPListView3MouseDown", BindListMouseDown<&TMFrame::XPListView3MouseDown>},
        {"XPListView3CustomDrawItem", BindListDrawItem<&TMFrame::XPListView3CustomDrawItem>},
        {"XPListView3ContextPopup", BindMemberContextPopup<&TMFrame::XPListView3ContextPopup>},
        {"OwnerDrawPanel3Resize", BindMemberNotify<&TMFrame::OwnerDrawPanel3Resize>},
        {"OwnerDrawPanel2Resize", BindMemberNotify<&TMFrame::OwnerDrawPanel2Resize>},
        {"Panel16Resize", BindMemberNotify<&TMFrame::Panel16Resize>},
        {"OwnerDrawPanel2Draw", BindMemberDraw<&TMFrame::OwnerDrawPanel2Draw>},
        {"OwnerDrawPanel3Draw", BindMemberDraw<&TMFrame::OwnerDrawPanel2Draw>},
        {"XPPushRadioButton1DrawCaption", BindMemberDraw<&TMFrame::XPPushRadioButton1DrawCaption>},
        {"Splitter3Moved", BindMemberNotify<&TMFrame::Splitter3Moved>},
        {"Panel13Resize", BindMemberNotify<&TMFrame::Panel13Resize>},
        {"Panel21Resize", BindMemberNotify<&TMFrame::Panel21Resize>},
    };
    return block;
}

// Builds the three lists and their starting choices. The column orders are relied on elsewhere:
// selecting an order or trade reads the contract from sub-item 0, selecting a position reads it
// from the caption, and the stop columns are found by index in XPListView3MouseDown.
void TMFrame::BindTradeLists() {
    MakeColumns(XPListView1, {{"委托时间", 61},
                              {"商品", -1},
                              {"买卖", 37},
                              {"订转", 60},
                              {"委托价格", 60, taRightJustify},
                              {"委手", 42, taRightJustify},
                              {"成手", 42, taRightJustify},
                              {"成交均价", 0},
                              {"状态", 120},
                              {"撤单时间", 0},
                              {"备注", 97},
                              {"投保", 37},
                              {"委托号", 72}});
    MakeColumns(XPListView2, {{"成交时间", 61},
                              {"商品", -1},
                              {"买卖", 37},
                              {"订转", 60},
                              {"成交价格", 60, taRightJustify},
                              {"手数", 42, taRightJustify},
                              {"投保", 37},
                              {"委托号", 72},
                              {"当日转让盈亏", 90, taRightJustify},
                              {"手续费", 72, taRightJustify}});
    // There are 15 columns and so 14 sub-items. The stop-loss and take-profit columns are 9 and
    // 10; the opening date and trade number are columns 13 and 14, read as sub-items 12 and 13 in
    // XPListView3SelectItem. Inserting a column before any of these means changing those numbers
    // too.
    MakeColumns(XPListView3, {{"商品", -1},
                              {"方向", 37},
                              {"属性", 37},
                              {"持仓", -1, taRightJustify},
                              {"可用", 42, taRightJustify},
                              {"订立均价", 60, taRightJustify},
                              {"持仓均价", 0, taRightJustify},
                              {"浮动盈亏", 90, taRightJustify},
                              {"持仓盈亏", 0, taRightJustify},
                              {"止损/数量", 84},
                              {"止盈/数量", 84},
                              {"投保", 37},
                              {"占用保证金", 90, taRightJustify},
                              {"建仓日期", 90},
                              {"建仓单号", 90}});
    // The starting choices are the day's orders as a whole rather than the cancellable ones, the
    // position page, and the trade list's mode 0, which OnTradeRadioClick picks when neither
    // XPRadioButton4 nor XPRadioButton5 is checked.
    XPPushRadioButton4->Checked = true;
    XPPushRadioButton1->Checked = true;
    XPRadioButton3->Checked = true;
    Splitter3->MinSize = 64;
    // The lambda captures the frame, so the splitter must not paint after the frame is gone.
    Splitter2->OnPaint = [this](TObject* sender) { Splitter2Paint(sender); };
}

// The link state changed: the banner asks the session for it when it paints.
void TMFrame::ShowTradeLink() {
    const int height = LinkBannerHeight(Trade->Events().Session().TradeLinkState);
    // The height is assigned just on a real change, which spares a needless relayout. The repaint
    // below is unconditional, because two link states can share a height and still need different
    // text.
    if (Splitter2->Height != height) Splitter2->Height = height;
    Splitter2->Invalidate();
}

// The order list --------------------------------------------------------------------------------------------------

void TMFrame::OnOrderRadioClick(TObject*) {
    TradeLists& lists = Trade->TradingLists();
    lists.CancellableOnly = XPPushRadioButton3->Checked;
    // The list's Tag goes into TradeLists before the call and is copied back after it, so a change
    // that the rules make to OrderTag ends up on the control. CancellableOnly must likewise be set
    // before the call.
    lists.OrderTag = int(XPListView1->Tag);
    lists.OnOrderRadioClick(TradePage());
    XPListView1->Tag = lists.OrderTag;
}

// Sender selects the scope: a real sender, as from a click, refreshes everything, while a null
// sender queries just the orders. Code that calls this directly has to choose the argument with
// that in mind.
void TMFrame::XPButton4Click(TObject* Sender) {
    if (Sender)
        Trade->Events().RefreshAll();
    else
        Trade->Events().QueryOrders();
}

// Returns the data numbers stored by WriteItem, not the positions in the list, in order from top
// to bottom. The result is empty when nothing is selected.
std::vector<int> TMFrame::SelectedOrders() const {
    std::vector<int> indices;
    TListItems* items = XPListView1->Items;
    for (int i = 0; i < items->Count; ++i)
        if (items->Item[i]->Selected) indices.push_back(ItemData(items->Item[i]));
    return indices;
}

// An empty selection is passed on as an empty vector; nothing is checked or reported here, unlike
// in XPButton30Click.
void TMFrame::OnOrderCancelClick(TObject*) {
    Trade->TradingLists().CancelOrders(SelectedOrders(), TradePage());
}

void TMFrame::OnOrderCancelAllClick(TObject*) {
    Trade->TradingLists().CancelAll(TradePage());
}

void TMFrame::XPButton30Click(TObject*) {
    const std::vector<int> selected = SelectedOrders();
    // This check also guards the front() call below, which needs at least one element. After the
    // message the focus goes back to the trade area.
    if (selected.empty()) {
        MessageBoxA(GetHandle(), "请先选择需要修改的委托。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        RestoreTradeAreaFocus();
        return;
    }
    // One order is modified at a time: with several selected, the topmost is taken.
    Trade->TradingLists().ModifyOrder(selected.front(), TradingOptions.OrderPanelMode);
}

void TMFrame::XPListView1LButtonDblClk(int X, int Y) {
    TListItem* item = XPListView1->GetItemAt(X, Y);
    // A double click on an empty part of the list finds no item and does nothing.
    if (!item) return;
    Trade->TradingLists().OrderDoubleClick(ItemData(item));
}

// Puts a row's contract code into whichever order panel is in use, then runs that box's exit
// handler as if the user had typed the code and left the box. The text must be set first, since
// the handler follows it. Modes 0 and 1 skip both steps when the code is already there; mode 2
// runs the handler each time.
void TMFrame::LinkListCode(const std::string& code) {
    switch (TradingOptions.OrderPanelMode) {
        case 0:
            if (ComboBox1001->Text != code.c_str()) {
                ComboBox1001->Text = code.c_str();
                ComboBox1001Exit(nullptr);
            }
            break;
        case 1:
            if (ComboBox1->Text != code.c_str()) {
                ComboBox1->Text = code.c_str();
                ComboBox1Exit(nullptr);
            }
            break;
        case 2:
            LinkQuickOrderCode(code);
            XPComboBoxF1Exit(nullptr);
            break;
        default:
            break;
    }
}

// Returns the contract that matches the code, or null when there is none. The code is written to
// the box either way, so callers must test the result before using contract details.
const CContractInfo* TMFrame::LinkQuickOrderCode(const std::string& code) {
    const EArray<CContractInfo>& contracts = Trade->Stores().contracts;
    const CContractInfo* found = FindTradeContract(contracts, code.c_str());
    // The typing handler stays out of a row's link.
    Detached(XPComboBoxF1->OnChange, [&] {
        if (found) {
            // A contract can be known and still not be among the box's items; the item index is
            // then left as it was.
            const int item = XPComboBoxF1->Items->IndexOf(found->code);
            if (item >= 0) XPComboBoxF1->ItemIndex = item;
        }
        // Written last, so the box ends up showing the row's code whatever the change of ItemIndex
        // did to its text.
        XPComboBoxF1->Text = code.c_str();
    });
    return found;
}

void TMFrame::XPListView1SelectItem(TObject*, TListItem* Item, bool Selected) {
    // Selection events also arrive for rows losing the selection; those are ignored. Column 0 is
    // the order time, so the contract is sub-item 0 and at least one sub-item is required.
    if (!Selected || !Item || Item->SubItems->Count < 1) return;
    LinkListCode(Item->SubItems->Get(0).c_str());
}

// Paints a complete row for the three lists: background, then cell texts, then the focus frame.
// The colour callback gets a column index and the cell's text and returns a colour, or a negative
// number to keep the row's normal text colour.
void TMFrame::DrawListRow(TCustomControl* Sender, TListItem* Item, TCustomDrawState,
                          int (*colour)(int, const std::string&)) {
    auto* list = dynamic_cast<TListView*>(Sender);
    if (!list || !Item) return;
    HDC dc = list->GetCanvas()->GetHandle();
    // The focus is taken from Windows at paint time. A selected row uses the highlight colours
    // while the list has the focus and the button-face colours otherwise.
    const bool focused = list->HandleAllocated() && ::GetFocus() == list->GetHandle();
    const bool selected = Item->Selected;
    // Unselected rows are striped by index: row 0 is white, row 1 light grey, row 2 white again.
    const COLORREF back = selected            ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)
                          : (Item->Index % 2) ? RGB(245, 245, 245)
                                              : RGB(255, 255, 255);
    const COLORREF text = selected ? GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)
                                   : COLORREF(ColorToRGB(list->Font->Color));
    const TRect bounds = Item->DisplayRect(drBounds);
    RECT whole{bounds.left, bounds.top, bounds.right, bounds.bottom};
    FillSolid(dc, whole, back);
    HGDIOBJ oldFont = SelectObject(dc, list->Font->GetHandle());
    SetBkMode(dc, TRANSPARENT);
    // On the focused highlight the cells' own colours are dropped in favour of the system's
    // highlight text colour, which suits that background. A selected row in an unfocused list
    // keeps them.
    const bool plain = selected && focused;
    // Cells are laid out from the row's left edge, which moves when the list is scrolled sideways,
    // so the texts stay under their headings.
    int x = bounds.left;
    for (int c = 0; c < list->Columns->Count; ++c) {
        TListColumn* column = list->Columns->Items[c];
        const int w = column->Width;
        RECT cell{x, bounds.top, x + w, bounds.bottom};
        x += w;
        if (w <= 0) continue;
        // Rows may have fewer sub-items than the list has columns; the cells beyond them count as
        // empty.
        std::string value = c == 0                          ? std::string(Item->GetCaption().c_str())
                            : c - 1 < Item->SubItems->Count ? std::string(Item->SubItems->Get(c - 1).c_str())
                                                            : std::string();
        if (value.size() > 255) value.resize(255);
        int own = plain ? -1 : colour(c, value);
        SetTextColor(dc, own >= 0 ? COLORREF(own) : text);
        RECT tr = cell;
        // The same insets as in WidenColumnsToFit: a column widened to 82 for a 70-pixel text
        // leaves exactly 70 here without images, so no ellipsis is needed.
        tr.left += CellTextLeft(list, c);
        tr.right -= kCellTextRight;
        const TAlignment a = column->Alignment;
        const UINT align = a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
        if (!value.empty() && tr.right > tr.left)
            DrawTextA(dc, value.c_str(), int(value.size()), &tr,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // Drawn after the cells, because DrawFocusRect inverts the pixels beneath it and a later fill
    // would wipe it out.
    if (Item->Focused && focused) DrawFocusRect(dc, &whole);
    // Puts the previous font back, since the canvas context is used by others after this row.
    SelectObject(dc, oldFont);
}

void TMFrame::XPListView1CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State,
                                        bool& DefaultDraw) {
    // DrawListRow paints the entire row, so DefaultDraw is turned off; otherwise the standard
    // drawing would follow on top. The trade and position handlers work the same way with their
    // own colour rules.
    DrawListRow(Sender, Item, State, OrderCellColour);
    DefaultDraw = false;
}

// The context menus' commands, returned by TrackPopupMenu.
enum ListMenuCommand {
    // Numbering starts at 1 because 0 is taken twice: TrackPopupMenu returns it when the menu is
    // dismissed, and TrackListMenu reads an id of 0 as a separator.
    kMenuRefresh = 1,
    kMenuCancel,
    kMenuCancelAll,
    kMenuModify,
    kMenuQuickClose,
    kMenuQuickReverse,
    kMenuQuickLock,
    kMenuStops,
    kMenuAllOrders,
    kMenuCancellable,
};

// Shows a popup menu built from id and text pairs and waits for the choice. It returns the chosen
// id, or 0 when the menu is closed without one, so callers need a default branch. The menu handle
// is created and destroyed within the call.
int TMFrame::TrackListMenu(TControl* control, TPoint at, const std::vector<std::pair<int, const char*>>& items) {
    HMENU menu = CreatePopupMenu();
    for (const auto& [id, text] : items) {
        if (id == 0)
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(menu, MF_STRING, UINT_PTR(id), text);
    }
    POINT p{at.x, at.y};
    // A point of (-1, -1) means that the menu was asked for from the keyboard, and the mouse
    // position is used instead. Any other point is relative to the control and has to be
    // converted, since TrackPopupMenu expects screen coordinates.
    if (at.x == -1 && at.y == -1)
        GetCursorPos(&p);
    else if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
        ::ClientToScreen(w->GetHandle(), &p);
    // TPM_RETURNCMD makes the call hand back the id directly instead of sending a WM_COMMAND
    // message to the frame.
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, GetHandle(), nullptr));
    DestroyMenu(menu);
    return chosen;
}

void TMFrame::XPListView1ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    // Marks the request as dealt with, so that no other context menu is shown for it.
    Handled = true;
    const int chosen = TrackListMenu(XPListView1, MousePos,
                                     {{kMenuRefresh, "刷新(&R)"},
                                      {0, nullptr},
                                      {kMenuCancel, "撤单(&Q)"},
                                      {kMenuCancelAll, "全部撤单(&A)"},
                                      {kMenuModify, "改单(&M)"},
                                      {0, nullptr},
                                      {kMenuQuickClose, "快捷转让(&C)"},
                                      {kMenuQuickReverse, "快捷反手(&O)"},
                                      {kMenuQuickLock, "快捷锁仓(&L)"}});
    switch (chosen) {
        case kMenuRefresh:
            // The button is passed as sender on purpose: a null sender would narrow the refresh to
            // the orders query.
            XPButton4Click(XPButton4);
            break;
        case kMenuCancel:
            OnOrderCancelClick(XPButton1);
            break;
        case kMenuCancelAll:
            OnOrderCancelAllClick(XPButton3);
            break;
        case kMenuModify:
            XPButton30Click(XPButton30);
            break;
        case kMenuQuickClose:
            // The quick commands go through whatever handler the button currently has, so the menu
            // and the button do the same thing; an unassigned handler is skipped.
            if (XPButton40->OnClick) XPButton40->OnClick(XPButton40);
            break;
        case kMenuQuickReverse:
            if (XPButton26->OnClick) XPButton26->OnClick(XPButton26);
            break;
        case kMenuQuickLock:
            if (XPButton41->OnClick) XPButton41->OnClick(XPButton41);
            break;
        default:
            break;
    }
}

void TMFrame::OwnerDrawPanel2ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    HMENU menu = CreatePopupMenu();
    // The check marks are read from the radio buttons each time the menu opens, so the menu keeps
    // no state of its own.
    AppendMenuA(menu, MF_STRING | (XPPushRadioButton4->Checked ? MF_CHECKED : 0), kMenuAllOrders, "当日委托(&O)");
    AppendMenuA(menu, MF_STRING | (XPPushRadioButton3->Checked ? MF_CHECKED : 0), kMenuCancellable, "可撤单(&C)");
    POINT p{MousePos.x, MousePos.y};
    if (OwnerDrawPanel2->HandleAllocated()) ::ClientToScreen(OwnerDrawPanel2->GetHandle(), &p);
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, GetHandle(), nullptr));
    DestroyMenu(menu);
    TXPPushRadioButton* button = chosen == kMenuAllOrders     ? XPPushRadioButton4
                                 : chosen == kMenuCancellable ? XPPushRadioButton3
                                                              : nullptr;
    // Picking the entry that is already checked changes nothing, and a dismissed menu leaves
    // button null. Otherwise the button is checked first, because OnOrderRadioClick reads the
    // buttons to decide what to list.
    if (button && !button->Checked) {
        button->Checked = true;
        OnOrderRadioClick(button);
    }
    OwnerDrawPanel2->Invalidate();
}

// Loads an existing order back into the order panel so that it can be entered again, then places
// the focus and the mouse pointer for the next step. Mode 0 takes over the order's price; mode 1
// leaves the price blank. Other modes go straight to the quick-deal copy.
void TMFrame::FillPanelFromOrder(const CVexaOrderField& o, int volume) {
    const int mode = TradingOptions.OrderPanelMode;
    const bool collapsed = XPButton48->Tag != 0;
    char text[64];
    if (mode == 0) {
        // Translates the order's offset flag into the wording used in the combo box, because the
        // item is looked up by text. Flags not listed here fall back to the name of the plain
        // close.
        const char* word = o.offsetFlag == kOffsetCloseToday        ? TradeSystemTerm("转今")
                           : o.offsetFlag == kOffsetOpen            ? TradeSystemTerm("订立")
                           : o.offsetFlag == kOffsetCloseTodayFirst ? "转今优先"
                           : o.offsetFlag == kOffsetCloseYesterday  ? TradeSystemTerm("转昨")
                                                                    : OffsetFlagName(kOffsetClose);
        ComboBox1002->ItemIndex = FindOffsetItem(ComboBox1002->Items, word);
        UpdatePanelForOffset();
        ComboBox1001->Text = CodeOf(o).c_str();
        ComboBox1001Exit(nullptr);
        XPEdit1001->Text = std::to_string(volume).c_str();
        // Fifteen significant digits hide binary rounding and trailing zeros: 3520.0 becomes
        // "3520" and 0.1 stays "0.1", where 17 digits would show 0.10000000000000001.
        snprintf(text, sizeof text, "%.15g", o.price);
        XPEdit1002->Text = text;
        ComboBox1005->ItemIndex = 0;
        // The change handler is called explicitly so that the panel follows the item just chosen
        // from code.
        ComboBox1005Change(ComboBox1005);
        if (!collapsed) {
            FocusControl(XPEdit1002);
            MoveCursorTo(o.direction == kDirectionBuy ? static_cast<TControl*>(XPButton1032) : XPButton1033);
        }
    } else if (mode == 1) {
        ComboBox1->Text = CodeOf(o).c_str();
        ComboBox1Exit(nullptr);
        // The volume is kept within the spinner's range. std::clamp requires the upper bound not
        // to be below the lower, so the upper one is raised if necessary: with Min 1 and Max 0
        // both bounds become 1, and a volume of 5 turns into 1.
        volume = std::clamp(volume, int(UpDown1->Min), std::max(int(UpDown1->Min), int(UpDown1->Max)));
        XPEdit1->Text = std::to_string(volume).c_str();
        UpDown1->Position = volume;
        XPEdit2->Text = "";
        ComboBox5->ItemIndex = 0;
        ComboBox5Change(ComboBox5);
        if (!collapsed) {
            FocusControl(XPEdit2);
            const bool buy = o.direction == kDirectionBuy;
            // The pointer goes to the button for the order's own side and offset: close today,
            // open, or any other close. PrepareCloseFromOrder picks from the same close buttons
            // with the sides swapped.
            MoveCursorTo(o.offsetFlag == kOffsetCloseToday ? (buy ? XPButton34 : XPButton2)
                         : o.offsetFlag == kOffsetOpen     ? (buy ? XPButton32 : XPButton33)
                                                           : (buy ? XPButton37 : XPButton35));
        }
    }
    // Comes after the panel's fields are filled, so that the quick-deal panel gets the new values
    // and not the previous ones.
    CopyOrderPanelToQuickDeal(true, true, true);
    // With the main panel collapsed, its focus and pointer steps were skipped above; the
    // quick-deal panel takes them over if it is visible.
    if ((mode == 0 || mode == 1) && collapsed && PanelQuickDeal->Visible) {
        FocusControl(XPPriceEdit2);
        const bool buy = o.direction == kDirectionBuy;
        MoveCursorTo(o.offsetFlag == kOffsetCloseToday ? (buy ? XPButton44 : XPButton45)
                     : o.offsetFlag == kOffsetOpen     ? (buy ? XPButton42 : XPButton43)
                                                       : (buy ? XPButton46 : XPButton47));
    }
}

// Sets the panel up to close what the given order opened. The pointer goes to the opposite side:
// for a buy order in mode 0 it lands on XPButton1033, the button that FillPanelFromOrder uses for
// sell orders. The price is left blank.
void TMFrame::PrepareCloseFromOrder(const CVexaOrderField& o, bool closeToday) {
    const int mode = TradingOptions.OrderPanelMode;
    const bool collapsed = XPButton48->Tag != 0;
    const bool buy = o.direction == kDirectionBuy;
    if (mode == 0) {
        ComboBox1002->ItemIndex =
            FindOffsetItem(ComboBox1002->Items, closeToday ? TradeSystemTerm("转今") : OffsetFlagName(kOffsetClose));
        UpdatePanelForOffset();
        ComboBox1001->Text = CodeOf(o).c_str();
        // The order's hedge flag is applied after the code is written and before the code's exit
        // handler runs; mode 1 keeps the same order of steps.
        SetHedgeBoxes(o.hedgeFlag, CodeOf(o).c_str());
        ComboBox1001Exit(nullptr);
        XPEdit1002->Text = "";
        ComboBox1005->ItemIndex = 0;
        ComboBox1005Change(ComboBox1005);
        if (!collapsed) {
            FocusControl(XPEdit1002);
            MoveCursorTo(buy ? static_cast<TControl*>(XPButton1033) : XPButton1032);
        }
    } else if (mode == 1) {
        ComboBox1->Text = CodeOf(o).c_str();
        SetHedgeBoxes(o.hedgeFlag, CodeOf(o).c_str());
        ComboBox1Exit(nullptr);
        XPEdit2->Text = "";
        ComboBox5->ItemIndex = 0;
        ComboBox5Change(ComboBox5);
        if (!collapsed) {
            FocusControl(XPEdit2);
            MoveCursorTo(buy ? (closeToday ? XPButton2 : XPButton35) : (closeToday ? XPButton34 : XPButton37));
        }
    }
    // Unlike FillPanelFromOrder, no volume is taken from the order. The default is set before the
    // copy below, so that the quick-deal panel is filled from the finished state.
    SetDefaultOrderVolume(4);
    CopyOrderPanelToQuickDeal(true, true, true);
    if ((mode == 0 || mode == 1) && collapsed && PanelQuickDeal->Visible) {
        FocusControl(XPPriceEdit2);
        MoveCursorTo(buy ? (closeToday ? XPButton45 : XPButton47) : (closeToday ? XPButton44 : XPButton46));
    }
}

// The trade list --------------------------------------------------------------------------------------------------

void TMFrame::OnTradeRadioClick(TObject*) {
    // XPRadioButton4 gives mode 1, XPRadioButton5 gives mode 2 and anything else 0. The mode is
    // stored in the session before the rows are rebuilt, so that the rebuild runs with the new
    // choice.
    Trade->Events().Session().TradeListMode = XPRadioButton4->Checked ? 1 : XPRadioButton5->Checked ? 2 : 0;
    Trade->TradingLists().RebuildTrades();
}

// Follows the same convention as XPButton4Click: a null sender limits the request to the trades.
void TMFrame::XPButton20Click(TObject* Sender) {
    if (Sender)
        Trade->Events().RefreshAll();
    else
        Trade->Events().QueryTrades();
}

void TMFrame::XPListView2SelectItem(TObject*, TListItem* Item, bool Selected) {
    if (!Selected || !Item || Item->SubItems->Count < 1) return;
    LinkListCode(Item->SubItems->Get(0).c_str());
}

void TMFrame::XPListView2CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State,
                                        bool& DefaultDraw) {
    DrawListRow(Sender, Item, State, TradeCellColour);
    DefaultDraw = false;
}

void TMFrame::Panel14Resize(TObject*) {
    // The list starts lower while Label15 is shown. A panel shorter than that offset gives a list
    // height of 0 instead of a negative one: height 20 with top 27 would otherwise be -7.
    const int top = Label15->Visible ? 46 : 27;
    XPListView2->SetBounds(0, top, Panel14->Width, std::max(0, int(Panel14->Height) - top));
}

// The position list -----------------------------------------------------------------------------------------------

void TMFrame::XPPushRadioButton1Click(TObject*) {
    // The page flag has to be set before the rebuild. The layout call afterwards shows or hides
    // the buttons that belong to the position page.
    Trade->TradingLists().PositionPageShown = XPPushRadioButton1->Checked;
    Trade->TradingLists().RebuildPositions();
    Panel16Resize(Panel16);
}

void TMFrame::OnPositionRefreshClick(TObject* Sender) {
    if (Sender)
        Trade->Events().RefreshAll();
    else
        Trade->Events().QueryPositions();
}

void TMFrame::XPRadioButton1Click(TObject*) {
    // The two opening-detail columns are hidden before the view is switched, so if rows are
    // written during the switch, WidenColumnsToFit finds width 0 and leaves them hidden.
    XPListView3->Columns->Items[kPositionOpenDateColumn]->Width = 0;
    XPListView3->Columns->Items[kPositionOpenTradeNoColumn]->Width = 0;
    Trade->TradingLists().ChoosePositionView(true);
}

void TMFrame::XPRadioButton2Click(TObject*) {
    // Restores the widths from BindTradeLists before the view changes; from then on the columns
    // can be widened again to fit their texts.
    XPListView3->Columns->Items[kPositionOpenDateColumn]->Width = 90;
    XPListView3->Columns->Items[kPositionOpenTradeNoColumn]->Width = 90;
    Trade->TradingLists().ChoosePositionView(false);
}

// Carries a selected position into the order panel in use. It acts just on the position page, and
// ignores rows losing the selection.
void TMFrame::XPListView3SelectItem(TObject*, TListItem* Item, bool Selected) {
    if (!Selected || !Item || !XPPushRadioButton1->Checked) return;
    // In the detailed view the opening date and trade number of the selected row are remembered.
    // Sub-items 12 and 13 are read, hence the test for at least 14.
    if (Trade->Events().Session().PositionViewByProduct == 0 && Item->SubItems->Count >= 14) {
        TradeLists& lists = Trade->TradingLists();
        // Each slot takes 32 bytes, so snprintf stores up to 31 and a terminating zero; longer
        // text is cut.
        snprintf(lists.SelectedPositionDetail[0], 32, "%s", Item->SubItems->Get(12).c_str());
        snprintf(lists.SelectedPositionDetail[1], 32, "%s", Item->SubItems->Get(13).c_str());
    }
    const std::string code = Item->GetCaption().c_str();
    if (TradingOptions.OrderPanelMode == kArbitragePanel) {
        if (ComboBox1001->Text != code.c_str()) {
            ComboBox1001->Text = code.c_str();
            ComboBox1001Exit(nullptr);
        }
        return;
    }
    if (TradingOptions.OrderPanelMode != kQuickOrderStrip) return LinkListCode(code);
    // The quick-order panel is set to close the selected position: the other side, today's part by 转今.
    const CContractInfo* found = LinkQuickOrderCode(code);
    // rfind with position 0 matches at the start of the text and nowhere else, so a word further
    // along does not count. Sub-item 0 is the position's direction and sub-item 1 its attribute.
    auto startsWith = [&](int column, const char* word) {
        return Item->SubItems->Count > column && std::string(Item->SubItems->Get(column).c_str()).rfind(word, 0) == 0;
    };
    // The item counts are checked first, so an index that the box does not have is not chosen. A
    // bought position selects item 1 here, any other item 0.
    if (XPComboBoxF9->Items->Count > 1) XPComboBoxF9->ItemIndex = startsWith(0, "买") ? 1 : 0;
    if (XPComboBoxF10->Items->Count > 2) XPComboBoxF10->ItemIndex = startsWith(1, "今") ? 1 : 2;
    XPComboBoxF1Exit(nullptr);
    if (found) {
        // Falls back to 1 when the contract has no positive default volume. It is written after
        // the exit handler has run, so this value is the one that remains, and with the box's
        // change handler detached.
        const int volume = found->DefVol > 0 ? found->DefVol : 1;
        Detached(XPEditF19->OnChange, [&] { XPEditF19->Text = std::to_string(volume).c_str(); });
    }
}

// Reacts to a left press inside the stop-loss or take-profit column of a position row. The list
// reports just a point, so the column is found by adding up widths from the left edge of the first
// item, which shifts with sideways scrolling.
void TMFrame::XPListView3MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || XPListView3->Items->Count == 0) return;
    int left = 0;
    if (XPListView3->Items->Count > 0) left = XPListView3->Items->Item[0]->DisplayRect(drBounds).left;
    int x = left;
    bool onStops = false;
    for (int c = 0; c < XPListView3->Columns->Count && c <= 10; ++c) {
        const int w = XPListView3->Columns->Items[c]->Width;
        // Column edges are half open. If columns 0 to 8 add up to 500 and column 9 is 84 wide, x
        // from 500 to 583 hits column 9 and 584 already belongs to column 10. A hidden column has
        // an empty span and cannot be hit.
        if ((c == 9 || c == 10) && X >= x && X < x + w) onStops = true;
        x += w;
    }
    if (!onStops) return;
    TListItem* item = XPListView3->GetItemAt(X, Y);
    if (!item) return;
    // TradeLists receives the item's index and a callback that opens the dialog. The row number
    // that the callback gets must be a valid index into the positions store, because the dialog is
    // handed a pointer to that element.
    Trade->TradingLists().StopColumnPressed(item->Index, [this](int row) {
        ShowStopOrderDialog(*Trade, this, &Trade->Stores().positions.GetItems()[row]);
    });
}

void TMFrame::XPButton31Click(TObject*) {
    // The button works on the selected row, or passes -1 when no row is selected.
    TListItem* selected = XPListView3->Selected;
    StopOrderButtonPressed(*Trade, this, selected ? selected->Index : -1);
}

void TMFrame::XPListView3CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State,
                                        bool& DefaultDraw) {
    DrawListRow(Sender, Item, State, PositionCellColour);
    DefaultDraw = false;
}

void TMFrame::XPListView3ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    std::vector<std::pair<int, const char*>> items = {
        {kMenuRefresh, "刷新(&R)"}, {0, nullptr}, {kMenuQuickClose, "快捷转让(&C)"}};
    // Reversing, locking and stops are offered just on the position page, matching the buttons
    // that Panel16Resize shows there.
    if (XPPushRadioButton1->Checked)
        items.insert(items.end(), {{kMenuQuickReverse, "快捷反手(&O)"},
                                   {kMenuQuickLock, "快捷锁仓(&L)"},
                                   {0, nullptr},
                                   {kMenuStops, "止损止盈(&S)"}});
    TXPButton* button = nullptr;
    switch (TrackListMenu(XPListView3, MousePos, items)) {
        case kMenuRefresh:
            OnPositionRefreshClick(XPButton21);
            return;
        case kMenuQuickClose:
            button = XPButton22;
            break;
        case kMenuQuickReverse:
            button = XPButton23;
            break;
        case kMenuQuickLock:
            button = XPButton24;
            break;
        case kMenuStops:
            button = XPButton31;
            break;
        default:
            return;
    }
    // The refresh and default branches have already returned, so button is set whenever this line
    // is reached.
    if (button->OnClick) button->OnClick(button);
}

// The list panels' layouts ----------------------------------------------------------------------------------------

void TMFrame::OwnerDrawPanel3Resize(TObject*) {
    const int h = OwnerDrawPanel3->Height;
    // With both buttons visible, each gets half of the height, rounded down, and the second is
    // aligned to the bottom: at 101 pixels they take 0 to 49 and 51 to 100, leaving one pixel
    // between. Alone, the first button takes the full height.
    if (XPPushRadioButton2->Visible) {
        XPPushRadioButton1->SetBounds(0, 0, 29, h / 2);
        XPPushRadioButton2->SetBounds(0, h - h / 2, 29, h / 2);
    } else {
        XPPushRadioButton1->SetBounds(0, 0, 29, h);
    }
    // The panel's resize handler is taken off while its bounds change and Panel16Resize is called
    // directly. The layout thus runs once, even if the bounds turn out to be unchanged. The
    // handler must be put back afterwards, or later resizes would go unnoticed.
    auto own = std::move(Panel16->OnResize);
    Panel16->OnResize = nullptr;
    Panel16->SetBounds(30, 0, std::max(0, int(OwnerDrawPanel3->Width) - 30), h);
    Panel16Resize(Panel16);
    Panel16->OnResize = std::move(own);
}

void TMFrame::Panel16Resize(TObject*) {
    const int w = Panel16->Width;
    XPListView3->SetBounds(0, 24, w, std::max(0, int(Panel16->Height) - 24));
    const bool positions = XPPushRadioButton1->Checked;
    XPButton21->Visible = true;
    XPButton22->Visible = true;
    // These three buttons belong to the position page, so XPPushRadioButton1Click calls this
    // method after a page change even though no size has changed.
    XPButton23->Visible = positions;
    XPButton24->Visible = positions;
    XPButton31->Visible = positions;
    Label28->Left = w / 2 + 60;
    Label14->Left = w / 2 + 20;
}

void TMFrame::OwnerDrawPanel2Resize(TObject*) {
    const int h = OwnerDrawPanel2->Height;
    if (XPPushRadioButton4->Visible) {
        XPPushRadioButton4->SetBounds(0, 0, 29, h / 2);
        XPPushRadioButton3->SetBounds(0, h - h / 2, 29, h / 2);
    } else {
        XPPushRadioButton3->SetBounds(0, 0, 29, h);
    }
    // Keeps the neighbouring position panel at no less than 460 pixels whenever this panel is laid
    // out.
    if (OwnerDrawPanel3->Width < 460) OwnerDrawPanel3->Width = 460;
    // Same pattern as in OwnerDrawPanel3Resize: detach the handler, set the bounds, lay out once,
    // attach it again.
    auto own = std::move(Panel8->OnResize);
    Panel8->OnResize = nullptr;
    Panel8->SetBounds(30, 0, std::max(0, int(OwnerDrawPanel2->Width) - 30), h);
    Panel8Resize(Panel8);
    Panel8->OnResize = std::move(own);
}

void TMFrame::OwnerDrawPanel2Draw(TObject*, HDC DC, RECT* Rect) {
    if (Rect) FillSolid(DC, *Rect, RGB(255, 255, 255));
}

// Draws a caption of two double-byte characters vertically in a narrow button, dark when checked
// and pale otherwise.
void TMFrame::XPPushRadioButton1DrawCaption(TObject* Sender, HDC DC, RECT* Rect) {
    auto* button = dynamic_cast<TXPPushRadioButton*>(Sender);
    if (!button || !Rect) return;
    const std::string caption = button->GetText().c_str();
    const ScopedFont font(DC, CreateFontA(12, 0, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, button->Checked ? RGB(64, 64, 64) : RGB(160, 160, 160));
    // Centres a 12-pixel glyph: in a width of 29 the offset is (29 - 12) / 2 = 8.
    const int x = Rect->left + (Rect->right - Rect->left - 12) / 2;
    // The pair is 26 pixels tall, two glyphs of 12 with a gap of 2, and sits 5 pixels below the
    // centred position. For a height of 100 the first character starts at 42 and the second at 56.
    const int y = (Rect->bottom - Rect->top - 26) / 2 + 5;
    // Two GBK characters, one above the other.
    if (caption.size() >= 2) TextOutA(DC, x, Rect->top + y, caption.c_str(), 2);
    // Each character takes two bytes, so the second needs a caption of at least four; a shorter
    // one draws just the first.
    if (caption.size() >= 4) TextOutA(DC, x, Rect->top + y + 14, caption.c_str() + 2, 2);
}

void TMFrame::Splitter3Moved(TObject*) {
    TradeListSettings& lists = Trade->ListSettings();
    // The two arrangements keep separate shares, one of the width and one of the height, so
    // dragging in one does not disturb the other.
    if (lists.sideBySide)
        lists.shareWidth = DraggedListShare(true, OwnerDrawPanel3->Width, Panel4->Width);
    else
        lists.share = DraggedListShare(false, OwnerDrawPanel3->Height, Panel4->Height);
}

// Lays out the text page and its buttons according to the current page: no buttons on the help and
// text pages, one centred button on the script log, two on the others.
void TMFrame::Panel13Resize(TObject*) {
    const TradingPage page = TradePage();
    const int w = Panel13->Width, h = Panel13->Height;
    // Each half is rounded down separately, so an odd button height counts one less: with a panel
    // of 200 and a button of 25, top is 200 - 27 - 12 - 12 = 149.
    const int top = h - 27 - int(XPButton19->Height) / 2 - int(XPButton19->Height) / 2;
    if (page == TradingPage::Help || page == TradingPage::TextPage) {
        XPButton19->Visible = false;
        XPButton18->Visible = false;
        XPRichEdit1->SetBounds(0, 0, w, h);
        return;
    }
    if (page == TradingPage::ScriptLog) {
        XPButton19->SetBounds((w - int(XPButton19->Width)) / 2, top, XPButton19->Width, XPButton19->Height);
        XPButton19->Visible = true;
        XPButton18->Visible = false;
    } else {
        // The pair is treated as 141 pixels wide, with the second button 71 to the right of the
        // first. In a panel of 341 they start at 100 and 171.
        const int left = (w - 141) / 2;
        XPButton19->SetBounds(left, top, XPButton19->Width, XPButton19->Height);
        XPButton18->SetBounds(left + 71, top, XPButton18->Width, XPButton18->Height);
        XPButton19->Visible = true;
        XPButton18->Visible = true;
    }
    // The bottom 31 pixels are kept free for the buttons; a panel lower than that gives the text a
    // height of 0.
    XPRichEdit1->SetBounds(0, 0, w, std::max(0, h - 31));
}

void TMFrame::Panel21Resize(TObject*) {
    TEXTMETRICA metrics{};
    // The label's line height is measured on a screen context with the label's own font. If no
    // context is available, metrics stays zeroed and the layout is computed with a line height of
    // 0.
    if (HDC dc = GetDC(nullptr)) {
        const HGDIOBJ old = SelectObject(dc, Label47->Font->GetHandle());
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    // LayOutConfirmPage does the arithmetic from the sizes given; the statements after it just
    // apply the result to the controls.
    const ConfirmPageLayout l =
        LayOutConfirmPage(Panel21->Width, Panel21->Height, XPButton51->Height, int(metrics.tmHeight));
    Label47->WordWrap = true;
    Label47->AutoSize = false;
    Label47->SetBounds(Label47->Left, Label47->Top, l.labelWidth, l.labelHeight);
    XPListView5->SetBounds(XPListView5->Left, l.listTop, l.listWidth, std::max(0, l.listHeight));
    // Column 3 is resized just when it exists, so a resize before the columns have been made is
    // harmless.
    if (XPListView5->Columns->Count > 3) XPListView5->Columns->Items[3]->Width = l.conditionWidth;
    XPButton51->Top = l.buttonTop;
    // The layout gives this button's right edge, so its own width is subtracted: an edge of 300
    // and a width of 75 put it at 225. XPButton52 is placed by its left edge instead.
    XPButton50->SetBounds(l.confirmRight - XPButton50->Width, l.buttonTop, XPButton50->Width, XPButton50->Height);
    XPButton52->SetBounds(l.leaveLeft, l.buttonTop, XPButton52->Width, XPButton52->Height);
}

void TMFrame::Splitter2Paint(TObject*) {
    // A paint can come before Trade is set, and there is no session to ask then.
    if (!Trade) return;
    const int state = Trade->Events().Session().TradeLinkState;
    // Just negative link states have a banner text to draw; for zero and above the splitter stays
    // without text. The height that the text is centred in was set by ShowTradeLink.
    if (state >= 0) return;
    const char* text = LinkBannerText(state);
    HDC dc = Splitter2->GetCanvas()->GetHandle();
    const ScopedFont font(dc, CreateFontA(15, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    RECT r{2, 0, int(Splitter2->Width) - 2, int(Splitter2->Height)};
    DrawTextA(dc, text, int(strlen(text)), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
