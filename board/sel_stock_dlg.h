// The contract picker: one instrument chosen from the members of a block of the market tree, with the option
// panels of chart overlays and spread analysis. One at a time, shown modally; the keyboard wizard fills the open
// one.
#pragma once

#include "controls/xp_list_box.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_tree_view.h"
#include "marketdata/stkptr.h"
#include "vcl/button.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"

class TSelStockDlg;
// The picker while one is shown, else null; its opener sets and clears it.
extern TSelStockDlg* ActiveContractPicker;

class TSelStockDlg : public TForm {
  public:
    // layout 1: the axis panel; 2: the data-item and type panels; 3 and others: none.
    TSelStockDlg(TComponent* owner, int layout, int blockId);

    TXPTreeView* XPTreeView1 = nullptr;
    TXPListBox* ListBox1 = nullptr;
    TLabel* Label1 = nullptr;  // the hint
    TPanel* Panel1 = nullptr;  // 类型
    TPanel* Panel2 = nullptr;  // 数据项
    TPanel* Panel3 = nullptr;  // 坐标
    TLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TXPRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr,
                   *RadioButton7 = nullptr, *RadioButton8 = nullptr, *RadioButton9 = nullptr, *RadioButton10 = nullptr,
                   *XPRadioButton1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    void FillMarketTree(int blockId);
    void XPTreeView1Change(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void SelectStock(const STKPTR& contract);
    void Button1Click(TObject* Sender);

    // Zero when none was chosen.
    STKPTR Chosen{uint32_t{0}};
};
