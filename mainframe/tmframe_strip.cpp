// The quote strip's handlers of the main frame: measuring and fitting DrawGrid1, painting its cards and one card
// on a quote, its menu (block, columns, close), the main menu's switch, the splitter, and the clicks that link a
// contract to the order panel or open its chart.
#include <algorithm>
#include <vector>

#include "board/block_picker.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/quote_strip.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "views/contract_step_list.h"
#include "views/page_record_handover.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

void FocusActiveCell(TMFrame& frame) {
    if (frame.Page && frame.Page->ActiveCellWindow()) SetFocus(frame.Page->ActiveCellWindow());
}

// The member under the grid's selected cell, or -1.
int SelectedMember(TMFrame& frame) {
    if (!frame.StripBlock) return -1;
    const int n = frame.DrawGrid1->Row * frame.DrawGrid1->ColCount + frame.DrawGrid1->Col;
    return n >= 0 && n < frame.StripBlock->memberCount ? n : -1;
}

STKPTR MemberContract(const BLKSTKPTR& member) {
    return STKPTR(uint8_t(member.market), member.variety, uint16_t(member.index));
}

}  // namespace

void TMFrame::MeasureQuoteStrip() {
    HWND grid = DrawGrid1->GetHandle();
    HDC dc = GetDC(grid);
    const StripMetrics m = MeasureStripCards(dc);
    ReleaseDC(grid, dc);
    DrawGrid1->DefaultRowHeight = m.rowHeight;
    DrawGrid1->DefaultColWidth = m.colWidth;
}

void TMFrame::ResizeQuoteStrip(bool keepColumns) {
    const StripMetrics m{DrawGrid1->DefaultRowHeight, DrawGrid1->DefaultColWidth};
    const int members = StripBlock ? StripBlock->memberCount : -1;
    const StripLayout l =
        FitQuoteStrip(DrawGrid1->Width, DrawGrid1->Height, DrawGrid1->ColCount, m, members, keepColumns);
    DrawGrid1->ColCount = l.colCount;
    if (DrawGrid1->Width != l.width) DrawGrid1->Width = l.width;
    // The height may have changed with the width (alignment), so the rows are fitted after it.
    const StripLayout rows = FitQuoteStrip(l.width, DrawGrid1->Height, l.colCount, m, members, true);
    DrawGrid1->RowCount = rows.rowCount;
}

void TMFrame::RedrawQuoteStripCell(int packed) {
    if (!StripBlock) return;
    const int cols = DrawGrid1->ColCount;
    const int n = FindStripCard(StripBlock, cols * DrawGrid1->RowCount, packed);
    if (n < 0) return;
    const int c = n % cols, r = n / cols;
    const int w = DrawGrid1->DefaultColWidth, h = DrawGrid1->DefaultRowHeight;
    // Only the card is marked: a burst of quotes paints it once, when the message queue turns.
    const RECT rect{c * w, r * h, c * w + w, r * h + h};
    InvalidateRect(DrawGrid1->GetHandle(), &rect, FALSE);
}

void TMFrame::DrawGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawQuoteStripCell(DrawGrid1->Canvas->Handle, Rect, ACol, ARow, DrawGrid1->ColCount, StripBlock);
}

void TMFrame::DrawGrid1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbRight) return;
    POINT p{X, Y};
    ::ClientToScreen(DrawGrid1->GetHandle(), &p);
    PopupMenu3->Popup(p.x, p.y);
}

void TMFrame::PopupMenu3Popup(TObject*) {
    const int cols = DrawGrid1->ColCount;
    TMenuItem* item = cols == 2 ? N210 : cols == 3 ? N310 : N110;
    for (TMenuItem* i : {N110, N210, N310}) i->Checked = i == item;
}

void TMFrame::DrawGrid1Click(TObject*) {
    const int n = SelectedMember(*this);
    if (n < 0) return;
    LinkContractToOrderPanel(MemberContract(StripBlock->members[n]), true);
    FocusActiveCell(*this);
}

void TMFrame::DrawGrid1DblClick(TObject*) {
    const int n = SelectedMember(*this);
    if (n < 0) return;
    VIEW_ATTR_15 attr;
    InitViewAttr(MenuItem94->Checked ? ViewKind::Trend : ViewKind::KLine, attr);
    attr.contract.Set(MemberContract(StripBlock->members[n]));
    attr.blockShown = StripBlock->blockId;
    // The chart steps through the strip's contracts in strip order, from the one clicked.
    std::vector<STKPTR> contracts;
    contracts.reserve(size_t(StripBlock->memberCount));
    for (int i = 0; i < StripBlock->memberCount; ++i) contracts.push_back(MemberContract(StripBlock->members[i]));
    const uint32_t list = NewContractStepList(contracts.data(), int32_t(contracts.size()));
    if (!list) return;
    attr.SetStepList(list, n);
    HandPageRecordToFrame(GetHandle(), attr, true);
    FocusActiveCell(*this);
}

void TMFrame::N34Click(TObject*) {
    const int id = PickUserBlock(this, "选择报价排板块");
    if (id < 0) return;
    BlockRecord* block = BlockFindById(int16_t(id));
    if (!block || block == StripBlock) return;
    StripBlock = block;
    StripBlockId = block->blockId;
    ResizeQuoteStrip(true);
    UpdateSubscription(true);
    DrawGrid1->Invalidate();
}

void TMFrame::N110Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const int n = int(item->Tag);
    if (n < 1 || n * DrawGrid1->DefaultColWidth >= Width - 30) return;
    DrawGrid1->ColCount = n;
    ResizeQuoteStrip(true);
    UpdateSubscription(true);
    DrawGrid1->Invalidate();
}

void TMFrame::Q1Click(TObject*) {
    Q1->Checked = !Q1->Checked;
    DrawGrid1->Visible = Q1->Checked;
    Splitter1->Visible = Q1->Checked;
    ResizeQuoteStrip(true);
    UpdateSubscription(true);
}

void TMFrame::N41Click(TObject*) {
    Q1->Checked = false;
    DrawGrid1->Visible = false;
    Splitter1->Visible = false;
    UpdateSubscription(true);
}

void TMFrame::Splitter1Moved(TObject*) {
    ResizeQuoteStrip(false);
    UpdateSubscription(true);
    DrawGrid1->Invalidate();
}
