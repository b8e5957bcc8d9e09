// TQuoteNetworkDlg: the network dialog of the login form, which keeps the quote-server list, times the servers
// and holds the proxy settings.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_radio_button.h"
#include "mainframe/quote_network.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/timer.h"

class TQuoteNetworkDlg : public TForm {
  public:
    explicit TQuoteNetworkDlg(TComponent* owner);

    void SetServerIndex(int row) { serverIndex_ = row; }
    int GetServerIndex() const { return serverIndex_; }
    const QuoteNetwork& Network() const { return network_; }

    TGroupBox* GroupBox2;
    TXPListBox* ListBox1;
    TXPButton* Button5;
    TXPButton* XPButton1;
    TXPButton* Button7;
    TXPButton* XPButton4;
    TGroupBox* GroupBox1;
    TXPCheckBox* CheckBox3;
    TXPCheckBox* XPCheckBox1;
    TXPRadioButton* XPRadioButton2;
    TXPRadioButton* XPRadioButton3;
    TXPRadioButton* XPRadioButton4;
    TLabel* Label1;
    TXPEdit* Edit_proxy_add;
    TLabel* Label2;
    TXPEdit* Edit_proxy_port;
    TXPCheckBox* CheckBox2;
    TLabel* Label3;
    TXPEdit* Edit_Proxy_user;
    TLabel* Label4;
    TXPEdit* Edit_Proxy_Pass;
    TXPButton* XPButton2;
    TXPButton* XPButton3;
    TTimer* Timer1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void N2Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void XPRadioButton4Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);

  protected:
    void WndProc(TMessage& message) override;

  private:
    // Shows the server list, the selection and the timing button.
    void ShowServers();
    // Shows the proxy choices and which of their controls take input.
    void ShowProxy();
    // The edits' texts into the proxy settings.
    void TakeProxyEdits();
    // Runs the server form; 1 when it closed with OK.
    int RunServerForm(const SpeedServerRow* row, ServerEntry& entry);

    QuoteNetwork network_;
    int serverIndex_ = -1;
    bool showing_ = false;
};
