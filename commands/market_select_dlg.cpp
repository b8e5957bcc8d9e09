// The market selection dialog: the list of the market table and the choice of one row.
#include "commands/market_select_dlg.h"

#include <cstring>
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Lists the filled market slots as report rows and hands back the market of the row the user
// picks. The constructor lays out the list and hooks FormCreate, which fills it from the market
// table and leaves a pointer to the market in each row's Data. The OK handler turns that pointer
// into SelectedMarket, which the caller reads once the dialog has ended with mrOk. The two text
// functions pass the kind and state bytes on to the label functions.
const char* MarketKindText(uint8_t kind) {
    return MarketKindLabel(kind);
}

const char* MarketStateText(uint8_t state) {
    return MarketStateLabel(state);
}

TMarketSelectDlg::TMarketSelectDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"MarketSelectDlg", "市场选择", 306, 262, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {XPListView1, "XPListView1", 8, 8, 290, 212},
        ComponentRow{XPButton1, "XPButton1", 142, 230, 75, 24, "确定"}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{XPButton2, "XPButton2", 223, 230, 75, 24, "取消"}.Click([this](TObject* s) { XPButton2Click(s); }),
    });
    // clang-format on
    // Esc and the close box give Cancel; OK stays with the handler, which ends the dialog only with a row chosen.
    XPButton2->Cancel = true;
    TXPListView& list = *XPListView1;
    list.ViewStyle = vsReport;
    list.ReadOnly = true;
    list.GridLines = true;
    list.RowSelect = true;
    list.ShowColumnHeaders = false;
    list.HideSelection = false;
    const struct {
        const char* caption;
        int width;
    } columns[] = {{"序号", 39}, {"名称", 118}, {"类型", 64}, {"状态", 48}};
    for (const auto& c : columns) {
        TListColumn* column = list.Columns->Add();
        column->Caption = c.caption;
        column->Width = c.width;
    }
    // Hooked before DoCreate, which fires OnCreate; hooked later, the list would stay empty.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

void TMarketSelectDlg::FormCreate(TObject*) {
    TListItems* items = XPListView1->Items;
    items->Clear();
    for (int i = 0; i < MarketCount; ++i) {
        TMarketData* market = MarketInSlot(i);
        // Empty slots are skipped, so row position and slot number can differ: with slots 0 and 2
        // filled, the second row shows 2.
        if (!market) continue;
        TListItem* row = items->Add();
        row->Data = market;
        row->Caption = std::to_string(i).c_str();
        row->SubItems->Clear();
        const MKTINFO& info = MarketDefinitions[i];
        // The name is measured within its fixed field, so one that fills it without a terminator
        // is not read past its end.
        row->SubItems->Add(AnsiString(info.name, int(strnlen(info.name, sizeof info.name))));
        row->SubItems->Add(MarketKindText(info.kind));
        row->SubItems->Add(MarketStateText(market->marketState));
    }
}

void TMarketSelectDlg::XPButton1Click(TObject*) {
    TListItem* row = XPListView1->Selected;
    if (!row) return;
    SelectedMarket = static_cast<TMarketData*>(static_cast<void*>(row->Data))->marketIndex;
    ModalResult = mrOk;
}

void TMarketSelectDlg::XPButton2Click(TObject*) {
    ModalResult = mrCancel;
}
