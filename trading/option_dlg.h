// TOptionDlg ("交易参数设置"): the modal dialog of the trading settings in eight tab pages: the order panels, the
// quick actions, the stops (stored by 确定), the per-contract defaults and the contract shortcuts (stored by their own
// buttons), and the hidden order-action keys; and its opener from the trading tree.
#pragma once

#include <string>
#include <vector>

#include "vcl/form.h"

class TLabel;
class TPanel;
class TTrackBar;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;
class TXPRadioButton;
class TXPTabControl;
class TXPUpDown;
class TradeArea;

class TOptionDlg : public TForm {
  public:
    TOptionDlg(TComponent* owner, TradeArea& area);

    // The page a tab shows: with only speculation the hedge tab is gone and tab 6 shows page 7.
    int Page() const;
    bool OnlySpeculation = false;
    // The help page of the current page, with its anchor.
    std::string HelpAddress() const;

    void XPTabControl1Change(TObject* Sender);
    void XPCheckBox1Click(TObject* Sender);
    void XPCheckBox4Click(TObject* Sender);
    void XPCheckBox27Click(TObject* Sender);
    void XPComboBox8Change(TObject* Sender);
    void XPCheckBox14Click(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    void XPButton3Click(TObject* Sender);
    void XPRadioButton1Click(TObject* Sender);
    void XPRadioButton2Click(TObject* Sender);
    void XPComboBox4Change(TObject* Sender);
    void XPComboBox4DropDown(TObject* Sender);
    void Label55Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    // Per-contract pages.
    void XPListBox2Click(TObject* Sender);
    void XPButton37Click(TObject* Sender);
    void XPListBox1Click(TObject* Sender);
    void XPButton34Click(TObject* Sender);
    void XPButton35Click(TObject* Sender);
    void XPButton5Click(TObject* Sender);
    // Shortcut pages.
    void XPEdit17Change(TObject* Sender);
    void OrderKeyChange(TObject* Sender);

    TXPTabControl* XPTabControl1 = nullptr;
    TXPButton *XPButton1 = nullptr, *XPButton2 = nullptr, *XPButton5 = nullptr;
    TLabel *Label5 = nullptr, *Label55 = nullptr;
    TPanel *Panel10 = nullptr, *Panel4 = nullptr, *Panel1 = nullptr, *Panel2 = nullptr, *Panel20 = nullptr,
           *Panel19 = nullptr, *PanelF1 = nullptr;
    // Page 0.
    TLabel *Label50 = nullptr, *Label33 = nullptr, *Label34 = nullptr, *Label35 = nullptr, *Label15 = nullptr,
           *LabelF23 = nullptr, *LabelAutopending = nullptr, *Label13 = nullptr, *LabelF33 = nullptr;
    TXPCheckBox *XPCheckBox30 = nullptr, *XPCheckBox16 = nullptr, *XPCheckBox17 = nullptr,
                *XPCheckBoxAutoAdjustPrice = nullptr, *XPCheckBox6 = nullptr, *XPCheckBox3 = nullptr,
                *XPCheckBox11 = nullptr, *XPCheckBox18 = nullptr, *XPCheckBox13 = nullptr, *XPCheckBox14 = nullptr,
                *XPCheckBox12 = nullptr, *XPCheckBoxLock = nullptr, *XPCheckBox25 = nullptr, *XPCheckBoxF25 = nullptr,
                *XPCheckBox2 = nullptr, *XPCheckBox7 = nullptr, *XPCheckBox9 = nullptr, *XPCheckBox10 = nullptr,
                *XPCheckBox15 = nullptr;
    TXPEdit *XPEdit15 = nullptr, *XPEdit1 = nullptr, *XPEdit5 = nullptr, *XPEdit19 = nullptr,
            *XPEditFocusInputOrder = nullptr;
    TXPUpDown *XPUpDown19 = nullptr, *XPUpDown7 = nullptr, *XPUpDown9 = nullptr, *XPUpDownFocusInputOrder = nullptr;
    TXPButton *XPButton3 = nullptr, *XPButton4 = nullptr;
    TXPComboBox *XPComboBoxF5 = nullptr, *XPComboBoxAutopending = nullptr, *XPComboBox4 = nullptr,
                *XPComboBox6 = nullptr, *XPComboBox5 = nullptr;
    TXPRadioButton *XPRadioButton1 = nullptr, *XPRadioButton2 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    // Page 1.
    TLabel *Label49 = nullptr, *Label3 = nullptr, *Label2 = nullptr, *Label19 = nullptr;
    TXPCheckBox *XPCheckBox1 = nullptr, *XPCheckBox4 = nullptr, *XPCheckBox27 = nullptr, *XPCheckBox19 = nullptr;
    TXPEdit *XPEdit6 = nullptr, *XPEdit7 = nullptr, *XPEdit9 = nullptr;
    TXPUpDown *XPUpDown1 = nullptr, *XPUpDown2 = nullptr, *XPUpDown14 = nullptr;
    // Page 2.
    TLabel *Label9 = nullptr, *Label1 = nullptr, *Label12 = nullptr, *Label21 = nullptr, *Label22 = nullptr,
           *Label23 = nullptr, *Label24 = nullptr, *Label10 = nullptr, *Label25 = nullptr, *Label11 = nullptr,
           *Label26 = nullptr, *Label6 = nullptr;
    TXPEdit *XPEdit12 = nullptr, *XPEdit4 = nullptr, *XPEdit2 = nullptr, *XPEdit11 = nullptr, *XPEdit3 = nullptr,
            *XPEdit13 = nullptr;
    TXPUpDown *XPUpDown4 = nullptr, *XPUpDown6 = nullptr, *XPUpDown3 = nullptr, *XPUpDown16 = nullptr,
              *XPUpDown5 = nullptr, *XPUpDown17 = nullptr;
    TXPComboBox *XPComboBox2 = nullptr, *XPComboBox3 = nullptr, *XPComboBox8 = nullptr, *XPComboBox7 = nullptr,
                *XPComboBox1 = nullptr;
    TXPCheckBox *XPCheckBox21 = nullptr, *XPCheckBox28 = nullptr, *XPCheckBox22 = nullptr, *XPCheckBox29 = nullptr,
                *XPCheckBox24 = nullptr;
    // Page 3.
    TLabel *Label17 = nullptr, *Label52 = nullptr, *Label53 = nullptr, *Label54 = nullptr;
    TXPEdit *XPEdit20 = nullptr, *XPEdit22 = nullptr, *XPEdit23 = nullptr;
    TXPUpDown *XPUpDown10 = nullptr, *XPUpDown11 = nullptr, *XPUpDown12 = nullptr;
    TXPButton* XPButton37 = nullptr;
    TXPListBox* XPListBox2 = nullptr;
    // Pages 4 to 7.
    TLabel *Label36 = nullptr, *Label44 = nullptr, *Label45 = nullptr;
    TXPEdit *XPEdit16 = nullptr, *XPEdit17 = nullptr, *XPEdit18 = nullptr;
    TXPUpDown* XPUpDown8 = nullptr;
    TXPComboBox* XPComboBox9 = nullptr;
    TXPButton *XPButton34 = nullptr, *XPButton35 = nullptr;
    TXPListBox* XPListBox1 = nullptr;
    // The order-action keys, by action id.
    TLabel* Label16 = nullptr;
    TXPEdit* OrderKeyEdits[15] = {};

  private:
    void BuildPage0();
    void BuildPages12();
    void BuildContractPages();
    void BuildOrderKeys();
    void LoadSettings();
    void FillAutoStopList();
    void SetUpDefaultsPage(int page);
    void SetUpShortcutPage();
    void StoreAutoStopPage(bool withMessages);
    void EnableEditOf(TXPCheckBox* box, bool enabled);
    void PairedBoxClick(TXPCheckBox* box, TXPEdit* edit, TXPUpDown* spin, TXPCheckBox* other);
    std::string AccountFile() const;
    void Warn(const char* text, const char* title, unsigned icon);

    TradeArea& area_;
    bool twice_ = false;
    std::vector<int> groups_;
    int storedLayout_[2] = {0, 1};
};

// The trading tree's 交易参数设置: the dialog set up from the trading area's state and shown between the modal flags;
// true when it closed with 确定 (the layout then taken into the area's list settings).
bool RunTradeOptionsDialog(TradeArea& area, TComponent* owner);
