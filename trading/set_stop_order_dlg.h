// TSetStopOrderDlg ("止损止盈设置"): the modal dialog that edits the stop-loss, take-profit and trailing stops of one
// position key in place, row by row, and saves them into the key's shared list and stop file; and its opener.
#pragma once

#include <memory>

#include "trading/stop_dialog_list.h"
#include "vcl/form.h"
#include "vcl/updown.h"

class TLabel;
class TXPButton;
class TXPComboBox;
class TXPEdit;
class TXPListView;
class TXPPriceEdit;
class TXPRadioButton;
class PositionBookHooks;
class TXPUpDown;
class TradeArea;

// The dialog's private notice: WPARAM 0, LPARAM the notice code.
constexpr UINT WM_STOP_DIALOG_NOTICE = 0x9E2;

class TSetStopOrderDlg : public TForm {
  public:
    TSetStopOrderDlg(TComponent* owner, TradeArea& area);
    ~TSetStopOrderDlg() override;

    // Binds the key of position, copies its stops, sets the title and builds the rows under "自动".
    void SetPosition(const InvestorPosition_Lite& position, double tick, int defaultVolume);
    // A trade or a positions reply changed position; false when it is not of the dialog's key.
    bool OnPositionChanged(const InvestorPosition_Lite& position, const StopOrder* added);
    StopDialogList* List() const { return list_.get(); }

    void WndProc(TMessage& message) override;
    void XPRadioButton1Click(TObject* Sender);
    void XPListView1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void XPEdit1Exit(TObject* Sender);
    void XPUpDown1ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPUpDown2ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPButton4Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    void Label9Click(TObject* Sender);

    TLabel *Label1 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label8 = nullptr, *Label6 = nullptr,
           *Label5 = nullptr, *Label14 = nullptr, *Label10 = nullptr, *Label9 = nullptr;
    TXPRadioButton *XPRadioButton1 = nullptr, *XPRadioButton2 = nullptr, *XPRadioButton3 = nullptr;
    TXPButton *XPButton1 = nullptr, *XPButton4 = nullptr, *XPButton2 = nullptr;
    TXPListView* XPListView1 = nullptr;
    TXPEdit* XPEdit1 = nullptr;
    TXPPriceEdit *XPPriceEdit1 = nullptr, *XPPriceEdit2 = nullptr, *XPPriceEdit3 = nullptr;
    TXPUpDown *XPUpDown1 = nullptr, *XPUpDown2 = nullptr, *XPUpDown3 = nullptr, *XPUpDown4 = nullptr;
    TXPComboBox* XPComboBox1 = nullptr;

  private:
    void ShowRows();
    void HideEditors();
    // Drops the open edit without committing it.
    void EndEdit();
    // The cell's editor still open (Enter runs 保存 without leaving it) commits its text as leaving it would.
    void CommitOpenEditor();
    void Notice(int code);
    void StepPrice(TXPUpDown* spin, bool up);
    int SelectedRow() const;

    TradeArea& area_;
    std::unique_ptr<StopDialogList> list_;
};

// The open stop dialog, null when none; at most one.
extern TSetStopOrderDlg* ActiveStopOrderDialog;

// Opens the dialog modally on position's key (nothing for no position, no volume or no long or short direction).
void ShowStopOrderDialog(TradeArea& area, TComponent* owner, InvestorPosition_Lite* position);
// The 止损止盈 button and menu item: the right, then the selected row of the position list (-1: none).
void StopOrderButtonPressed(TradeArea& area, TComponent* owner, int selectedRow);
// The refresh of the trading lists closes an open dialog.
void CloseStopOrderDialog();
// The position book's calls while a dialog is open.
bool StopOrderDialogOpen();
void StopOrderDialogPositionChanged(InvestorPosition_Lite* position, const StopOrder* added);
// The program's stop-order dialog as the position book asks it.
PositionBookHooks& ProgramStopDialog();
