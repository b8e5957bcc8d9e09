// TSetConditionOrderDlg ("条件单设置"): the modal dialog that sets up one condition order, new from an order panel or
// changed from the condition-order page: its trigger, its order and an opening order's stops; 确定 checks the prices
// and stores the order; and its openers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trading/condition_orders.h"
#include "trading/trade_records.h"
#include "vcl/form.h"
#include "vcl/updown.h"

class TBevel;
class TDateTimePicker;
class TLabel;
class TPanel;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;
class TXPPriceEdit;
class TXPRadioButton;
class TXPUpDown;
class TradeArea;

class TSetConditionOrderDlg : public TForm {
  public:
    TSetConditionOrderDlg(TComponent* owner, TradeArea& area);

    // A new order: direction above 0 sells; offset 0 or less 订立, 2 转让, else 转今; the panel's price text.
    void SetNewOrder(const CContractInfo& contract, int direction, int offset, const std::string& price, int volume);
    // A change of the stored order with this identity.
    void SetOrder(const CContractInfo& contract, const ConditionOrder& order);
    void UpdateSummary();
    // The tradable contract the box names, or null.
    const CContractInfo* Contract() const;

    void WndProc(TMessage& message) override;
    void XPRadioButton3Click(TObject* Sender);
    void XPRadioButton6Click(TObject* Sender);
    void XPButton3Click(TObject* Sender);
    void XPCheckBox8Click(TObject* Sender);
    void XPComboBox4Change(TObject* Sender);
    void XPComboBox4DropDown(TObject* Sender);
    void XPPriceEdit1Change(TObject* Sender);
    void XPPriceEdit1Click(TObject* Sender);
    void XPPriceEdit1Exit(TObject* Sender);
    void XPListBox1Click(TObject* Sender);
    void XPEdit3Change(TObject* Sender);
    void XPEdit3Click(TObject* Sender);
    void XPEdit3Exit(TObject* Sender);
    void XPButtonVolumePickerClick(TObject* Sender);
    void XPUpDownP3ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Label46Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);

    TLabel *Label4 = nullptr, *Label2 = nullptr, *Label13 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label5 = nullptr, *Label3 = nullptr, *Label1 = nullptr, *Label6 = nullptr, *Label14 = nullptr,
           *Label9 = nullptr, *Label40 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
           *Label15 = nullptr, *Label16 = nullptr, *Label46 = nullptr;
    TXPComboBox *XPComboBox4 = nullptr, *XPComboBox1 = nullptr, *XPComboBox2 = nullptr, *XPComboBox3 = nullptr;
    TBevel *Bevel1 = nullptr, *Bevel3 = nullptr, *Bevel4 = nullptr;
    TPanel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *PanelVolumePicker1 = nullptr;
    TXPRadioButton *XPRadioButton1 = nullptr, *XPRadioButton2 = nullptr, *XPRadioButton3 = nullptr,
                   *XPRadioButton4 = nullptr, *XPRadioButton5 = nullptr, *XPRadioButton6 = nullptr,
                   *XPRadioButton7 = nullptr, *XPRadioButton8 = nullptr, *XPRadioButton9 = nullptr,
                   *XPRadioButton10 = nullptr;
    TXPEdit *XPEdit2 = nullptr, *XPEdit3 = nullptr, *XPEdit14 = nullptr;
    TXPUpDown *XPUpDown2 = nullptr, *XPUpDown3 = nullptr, *XPUpDown14 = nullptr;
    TXPPriceEdit *XPPriceEdit1 = nullptr, *XPPriceEdit2 = nullptr, *XPPriceEdit3 = nullptr, *XPPriceEdit4 = nullptr,
                 *XPPriceEdit5 = nullptr;
    TXPUpDown *XPUpDownP1 = nullptr, *XPUpDownP2 = nullptr, *XPUpDownP3 = nullptr, *XPUpDownP4 = nullptr,
              *XPUpDownP5 = nullptr;
    TXPListBox* XPListBox1 = nullptr;
    TXPCheckBox *XPCheckBox8 = nullptr, *XPCheckBox3 = nullptr;
    TDateTimePicker* DateTimePicker1 = nullptr;
    TXPButton *XPButton1 = nullptr, *XPButton2 = nullptr, *XPButton3 = nullptr;
    TXPButton* VolumeButtons[9] = {};

  private:
    // The construction's steps: the component table, the volume picker and lists, the spins, the events, then the
    // settings' rows (the opening condition, the offset words).
    void BuildControls();
    void SetUpPickerAndLists();
    void SetUpSpins();
    void BindEvents();
    void ApplyOpeningSetting();
    void ApplyOffsetWords();

    void StepPrice(TXPUpDown* spin, bool up);
    int Decimals() const;
    bool Refuse(const char* text, TWinControl* focus);

    TradeArea& area_;
    std::string contractCode_;  // the tradable contract the box names; empty when none
    uint32_t editedId_ = 0;     // the identity of the order being changed; 0 for a new one
    int pickerTag_ = 0;         // the contract box's state: 0 typing, 1 groups listed, 2 contracts listed
};

// The panels' 条件单: a new order of contract; true when one was stored.
bool NewConditionOrderDialog(TradeArea& area, TComponent* owner, const CContractInfo& contract, int direction,
                             int offset, const std::string& price, int volume);
// 修改: the order with this identity, paused while the dialog is open and its state flags put back afterwards; false
// when it is gone, its contract is no longer tradable or the dialog was cancelled.
bool ChangeConditionOrderDialog(TradeArea& area, TComponent* owner, uint32_t id);
// The words of OffsetFlagList that the dialog knows, at most four of at most eight bytes each.
std::vector<std::string> OffsetVocabulary(const std::string& list);
