// The automatic orders in the frame's controls: the order-script engine writes its lines to the script page's rich
// edit; the quick close, reverse and lock buttons of the position and order lists hand their selected rows to the
// trading area; a double click on a position closes it or prepares its close in the order panel.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "mainframe/frame_click.h"
#include "mainframe/frame_list_events.h"
#include "mainframe/tmframe.h"
#include "trading/auto_confirm.h"
#include "trading/quick_close.h"
#include "trading/trade_area.h"
#include "trading/trade_words.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/listview.h"
#include "vcl/panel.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

void Focus(TWinControl* control) {
    if (control && control->HandleAllocated() && control->Visible) ::SetFocus(control->GetHandle());
}

void CursorTo(TControl* control) {
    auto* button = dynamic_cast<TWinControl*>(control);
    if (!button || !button->HandleAllocated()) return;
    RECT r{};
    if (GetWindowRect(button->GetHandle(), &r)) SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

int HedgeItem(char hedge) {
    return hedge == '1' ? 0 : hedge == '3' ? 1 : 2;
}

}  // namespace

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
    };
    return block;
}

void TMFrame::BindAutoOrders() {
    TradeCalls& calls = Trade->Events().Calls();
    calls.AppendScriptLine = [this](const std::string& line) { XPRichEdit1->Lines->Add(line.c_str()); };
    calls.LoadAutoStopDefaults = [this] { Trade->Monitor().LoadAutoStopDefaults(); };
    calls.ShowAutoOrderConfirmList = [this] { ShowAutoOrderConfirmList(); };
    XPListView5->ViewStyle = vsReport;
    XPListView5->RowSelect = true;
    XPListView5->ReadOnly = true;
    XPListView5->HideSelection = false;
    XPListView5->Font->Name = "宋体";
    XPListView5->Font->Height = -12;
    XPListView5->Columns->Clear();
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
    const std::vector<ConfirmRow>& rows = Trade->Confirm().Rows();
    TListItems* items = XPListView5->Items;
    items->BeginUpdate();
    items->Clear();
    for (const ConfirmRow& r : rows) {
        TListItem* item = items->Add();
        item->Caption = r.caption.c_str();
        for (const std::string* text : {&r.code, &r.volume, &r.condition, &r.action})
            item->SubItems->Add(text->c_str());
        item->Data = reinterpret_cast<void*>(uintptr_t(r.data));
    }
    items->EndUpdate();
}

void TMFrame::DeleteConfirmRow(int row) {
    if (!Trade->Confirm().DeleteRow(row)) return;
    const int top = XPListView5->GetTopItem() ? XPListView5->GetTopItem()->Index : 0;
    const int visible = XPListView5->GetVisibleRowCount();
    ShowAutoOrderConfirmList();
    const int count = XPListView5->Items->Count;
    if (count > 0) XPListView5->Items->Item[std::min(count - 1, std::max(0, top + visible - 1))]->MakeVisible(false);
}

void TMFrame::XPButton51Click(TObject*) {
    Trade->Confirm().DeleteAll();
    XPListView5->Items->Clear();
}

void TMFrame::XPListView5MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) return;
    TListItem* item = XPListView5->GetItemAt(X, Y);
    if (!item || XPListView5->Columns->Count < 5) return;
    // The row's bounds begin where the horizontal scroll puts the first column.
    int left = item->DisplayRect(drBounds).left;
    for (int c = 0; c < 4; ++c) left += XPListView5->Columns->Items[c]->Width;
    const int right = left + XPListView5->Columns->Items[4]->Width;
    if (X >= left && X < right) DeleteConfirmRow(item->Index);
}

void TMFrame::XPListView5ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    TListItem* item = XPListView5->GetItemAt(MousePos.x, MousePos.y);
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

void TMFrame::XPListView5CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState, bool& DefaultDraw) {
    DefaultDraw = false;
    auto* list = dynamic_cast<TListView*>(Sender);
    if (!list || !Item) return;
    HDC dc = list->GetCanvas()->GetHandle();
    const bool focused = list->HandleAllocated() && ::GetFocus() == list->GetHandle();
    const bool selected = Item->Selected && !std::string(Item->GetCaption().c_str()).empty();
    const COLORREF back = selected            ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)
                          : (Item->Index % 2) ? RGB(245, 245, 245)
                                              : RGB(255, 255, 255);
    const COLORREF text = selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    const TRect bounds = Item->DisplayRect(drBounds);
    RECT whole{bounds.left, bounds.top, bounds.right, bounds.bottom};
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &whole, brush);
    DeleteObject(brush);
    if (!std::string(Item->GetCaption().c_str()).empty()) {
        LOGFONTA underlined{};
        GetObjectA(list->Font->GetHandle(), sizeof underlined, &underlined);
        underlined.lfUnderline = 1;
        HFONT link = CreateFontIndirectA(&underlined);
        HGDIOBJ oldFont = SelectObject(dc, list->Font->GetHandle());
        SetBkMode(dc, TRANSPARENT);
        int x = bounds.left;
        for (int c = 0; c < list->Columns->Count; ++c) {
            TListColumn* column = list->Columns->Items[c];
            RECT cell{x + 6, bounds.top, x + column->Width - 6, bounds.bottom};
            x += column->Width;
            if (cell.right <= cell.left) continue;
            std::string value = c == 0                          ? std::string(Item->GetCaption().c_str())
                                : c - 1 < Item->SubItems->Count ? std::string(Item->SubItems->Get(c - 1).c_str())
                                                                : std::string();
            const bool isLink = c == 4 && !(selected && focused);
            if (c == 4) value = isLink ? "删除" : value;
            SelectObject(dc, isLink ? HGDIOBJ(link) : HGDIOBJ(list->Font->GetHandle()));
            SetTextColor(dc, isLink ? RGB(0, 0, 255) : text);
            const TAlignment a = column->Alignment;
            const UINT align = a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
            DrawTextA(dc, value.c_str(), int(value.size()), &cell,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        SelectObject(dc, oldFont);
        DeleteObject(link);
    }
    if (Item->Focused && focused) DrawFocusRect(dc, &whole);
}

std::vector<int> TMFrame::SelectedPositions() const {
    // Row i shows position i.
    std::vector<int> indices;
    TListItems* items = XPListView3->Items;
    for (int i = 0; i < items->Count; ++i)
        if (items->Item[i]->Selected) indices.push_back(i);
    return indices;
}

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

void TMFrame::XPListView3LButtonDblClk(int X, int Y) {
    TListItem* item = XPListView3->GetItemAt(X, Y);
    const int index = item ? item->Index : -1;
    if (Trade->Quick().OnPositionDoubleClick(index) != PositionDoubleClick::Prepare) return;
    PreparePositionClose(Trade->Stores().positions.GetItems()[index]);
}

void TMFrame::PreparePositionClose(const InvestorPosition_Lite& p) {
    const int mode = TradingOptions.OrderPanelMode;
    const bool collapsed = XPButton48->Tag != 0;
    const bool isLong = p.direction == '2';
    const bool today = p.positionKind == 2;
    const std::string code(p.code, strnlen(p.code, sizeof p.code));
    if (mode == 0 || mode == 1 || mode == 3) {
        TradingOptions.HedgeFlag = p.hedgeFlag;
        ComboBoxHedge->ItemIndex = HedgeItem(p.hedgeFlag);
        ComboBoxHedge2->ItemIndex = HedgeItem(p.hedgeFlag);
    }
    if (mode == 0 || mode == 3) {
        // An undivided position takes the close word the order list uses.
        const char* word = p.positionKind == 2   ? TradeSystemTerm("转今")
                           : p.positionKind == 1 ? TradeSystemTerm("转昨")
                                                 : OffsetFlagName('1');
        ComboBox1002->ItemIndex = FindOffsetItem(ComboBox1002->Items, word);
        UpdatePanelForOffset();
        ComboBox1001->Text = code.c_str();
        SetHedgeBoxes(p.hedgeFlag, code.c_str());
        ComboBox1001Exit(nullptr);
        XPEdit1002->Text = "";
        ComboBox1005->ItemIndex = 0;
        ComboBox1005Change(ComboBox1005);
        if (!collapsed) {
            Focus(XPEdit1002);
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
    SetDefaultOrderVolume(3);
    CopyOrderPanelToQuickDeal(true, true, true);
    if ((mode == 0 || mode == 1) && collapsed && PanelQuickDeal->Visible) {
        Focus(XPPriceEdit2);
        CursorTo(today ? (isLong ? XPButton45 : XPButton44) : (isLong ? XPButton47 : XPButton46));
    }
}
