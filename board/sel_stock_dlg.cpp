// The contract picker.
#include "board/sel_stock_dlg.h"

#include "board/block_market_tree.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Shows the blocks of the market tree, lists the members of the selected block and keeps the
// picked member in Chosen. A tree change runs XPTreeView1Change, which refills the list and picks
// its first row; ListBox1Click then turns the row into a contract. Row i of the list stands for
// member i of the block, so both handlers must walk the members in the same order. Code that moves
// the tree selection itself detaches OnChange first and then calls the handler once by hand.
TSelStockDlg* ActiveContractPicker = nullptr;

namespace {

constexpr int kPanelHeight = 16;
constexpr int kAxisPanelTop = 326;

// Returns "" rather than skipping a member without a usable name, so the list keeps one row per
// member and row numbers still index the block. The result points into the market's name table and
// is not a copy.
const char* MemberName(const BLKSTKPTR& m) {
    // A member whose market lies beyond the table is named from market 0.
    TMarketData* market = GetMarket(m.market >= 0 && m.market < MarketCount ? m.market : 0);
    if (!market || !market->nameTable || m.index < 0 || m.index >= market->instrumentCount) return "";
    return market->nameTable[m.index].name;
}

// Compares market and index only; the variety plays no part. A null block or one without members
// holds nothing.
bool Holds(const BlockRecord* block, const STKPTR& contract) {
    for (int i = 0; block && block->members && i < block->memberCount; ++i)
        if (block->members[i].market == contract.market && block->members[i].index == contract.index) return true;
    return false;
}

}  // namespace

TSelStockDlg::TSelStockDlg(TComponent* owner, int layout, int blockId) : TForm(owner) {
    SetUpDialog(this, {"TSelStockDlg", "选择商品", 574, 426, "Tahoma"});
    // clang-format off
    BuildComponents(this, {
        {XPTreeView1, "XPTreeView1", 9, 10, 143, 306},
        {ListBox1, "ListBox1", 156, 10, 409, 306},
        {Panel3, "Panel3", 9, kAxisPanelTop, 556, kPanelHeight},
        {Label2, "Label2", 0, 1, -1, -1, "坐标:", "Panel3"},
        {RadioButton1, "RadioButton1", 60, 0, 90, kPanelHeight, "绝对坐标", "Panel3"},
        {RadioButton2, "RadioButton2", 160, 0, 90, kPanelHeight, "相对坐标", "Panel3"},
        {Panel2, "Panel2", 9, 348, 556, kPanelHeight},
        {Label3, "Label3", 0, 1, -1, -1, "数据项:", "Panel2"},
        {RadioButton8, "RadioButton8", 60, 0, 70, kPanelHeight, "开盘价", "Panel2"},
        {RadioButton9, "RadioButton9", 140, 0, 70, kPanelHeight, "最高价", "Panel2"},
        {RadioButton10, "RadioButton10", 220, 0, 70, kPanelHeight, "最低价", "Panel2"},
        {RadioButton7, "RadioButton7", 300, 0, 70, kPanelHeight, "收盘价", "Panel2"},
        {Panel1, "Panel1", 9, 370, 556, kPanelHeight},
        {Label4, "Label4", 0, 1, -1, -1, "类型:", "Panel1"},
        {RadioButton3, "RadioButton3", 60, 0, 130, kPanelHeight, "差价（D1 - D2）", "Panel1"},
        {RadioButton4, "RadioButton4", 200, 0, 130, kPanelHeight, "比价（D1 / D2）", "Panel1"},
        {XPRadioButton1, "XPRadioButton1", 340, 0, 100, kPanelHeight, "差价及比价", "Panel1"},
        {Label1, "Label1", 9, 398, -1, -1, "提示: 可以使用智能键盘"},
        ComponentRow{Button1, "Button1", 410, 394, 75, 24, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 490, 394, 75, 24, "取消"},
    });
    // clang-format on
    SetAnswerButtons(Button1, Button2);
    Button1->ModalResult = mrNone;  // its click closes with OK itself
    // A VCL panel takes its name as its caption, so the caption is cleared to keep "Panel1" from
    // showing behind the buttons.
    for (TPanel* p : {Panel1, Panel2, Panel3}) {
        p->BevelOuter = bvNone;
        p->Caption = "";
    }
    // One default for each panel: relative axis, closing price, difference. They can be checked
    // together because VCL radio buttons exclude each other only within one parent.
    RadioButton2->Checked = true;
    RadioButton7->Checked = true;
    RadioButton3->Checked = true;
    XPTreeView1->ReadOnly = true;
    XPTreeView1->RowSelect = true;
    XPTreeView1->HideSelection = false;
    ListBox1->Columns = 4;
    ListBox1->ItemHeight = 18;
    XPTreeView1->OnChange = [this](TObject* s, TTreeNode*) { XPTreeView1Change(s); };
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
    // A double click only closes the dialog; it relies on ListBox1Click having already stored the
    // row in Chosen.
    ListBox1->OnDblClick = [this](TObject* s) { Button1Click(s); };

    // Without option panels the hint sits below the tree: 10 + 306 + 14 = 330, which puts the
    // buttons at 326 and makes the form 326 + 24 + 40 = 390 high.
    int hintTop = XPTreeView1->Top + XPTreeView1->Height + 14;
    Panel1->Visible = Panel2->Visible = Panel3->Visible = false;
    if (layout == 1) {
        Panel3->Visible = true;
        hintTop = Panel3->Top + Panel3->Height + 14;
    } else if (layout == 2) {
        // Panel2 moves up into the place of the hidden axis panel and Panel1 follows it: tops 326
        // and 326 + 16 + 5 = 347, hint at 347 + 16 + 16 = 379.
        Panel2->Top = kAxisPanelTop;
        Panel1->Top = Panel2->Top + Panel2->Height + 5;
        Panel2->Visible = Panel1->Visible = true;
        hintTop = Panel1->Top + Panel1->Height + 16;
    } else if (layout == 3) {
        hintTop = kAxisPanelTop + 14;
    }
    Label1->Top = hintTop;
    Button1->Top = Button2->Top = hintTop - 4;
    // Height is the outer height of the form, so the 40 has to cover the caption and borders as
    // well as the gap under the buttons.
    Height = Button1->Top + Button1->Height + 40;
    FillMarketTree(blockId);
    DoCreate();
}

// Chosen is zeroed first, so it stays zero when the selection made here lists no members. A
// negative blockId selects no node.
void TSelStockDlg::FillMarketTree(int blockId) {
    Chosen = STKPTR(uint32_t{0});
    // Detached while the tree is rebuilt and the selection moves, so the list is filled once, by
    // the call at the end, and not for each step.
    XPTreeView1->OnChange = nullptr;
    FillBlockMarketTree(XPTreeView1);
    XPTreeView1->Selected = nullptr;
    if (blockId >= 0)
        for (TTreeNode* n = XPTreeView1->Items->GetFirstNode(); n; n = n->GetNext())
            if (const BlockRecord* block = NodeBlock(n); block && block->blockId == blockId) XPTreeView1->Selected = n;
    XPTreeView1->OnChange = [this](TObject* s, TTreeNode*) { XPTreeView1Change(s); };
    XPTreeView1Change(XPTreeView1);
}

void TSelStockDlg::XPTreeView1Change(TObject*) {
    ListBox1->Items->Clear();
    const BlockRecord* block = NodeBlock(XPTreeView1->Selected);
    for (int i = 0; block && block->members && i < block->memberCount; ++i)
        ListBox1->Items->Add(MemberName(block->members[i]));
    if (ListBox1->Items->Count > 0) {
        // The handler is called directly, so Chosen follows the first row whether or not setting
        // ItemIndex raises OnClick.
        ListBox1->ItemIndex = 0;
        ListBox1Click(ListBox1);
    }
}

void TSelStockDlg::ListBox1Click(TObject*) {
    const BlockRecord* block = NodeBlock(XPTreeView1->Selected);
    const int i = ListBox1->ItemIndex;
    // Without a selected row ItemIndex is negative; Chosen then keeps its value.
    if (!block || !block->members || i < 0 || i >= block->memberCount) return;
    const BLKSTKPTR& m = block->members[i];
    Chosen = STKPTR(uint8_t(m.market), m.variety, uint16_t(m.index));
}

void TSelStockDlg::SelectStock(const STKPTR& contract) {
    // If the current block already holds the contract, the tree, the list and Chosen stay
    // untouched; otherwise the first node in tree order whose block holds it is selected. A
    // contract found in no block changes nothing.
    if (Holds(NodeBlock(XPTreeView1->Selected), contract)) return;
    for (TTreeNode* n = XPTreeView1->Items->GetFirstNode(); n; n = n->GetNext()) {
        if (!Holds(NodeBlock(n), contract)) continue;
        XPTreeView1->FullCollapse();
        XPTreeView1->OnChange = nullptr;
        XPTreeView1->Selected = n;
        XPTreeView1->OnChange = [this](TObject* s, TTreeNode*) { XPTreeView1Change(s); };
        XPTreeView1Change(XPTreeView1);
        return;
    }
}

void TSelStockDlg::Button1Click(TObject*) {
    // Closes with OK even when nothing was picked, so the opener has to test Chosen for zero.
    ModalResult = mrOk;
}
