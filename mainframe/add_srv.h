// TForm_AddSrv: the small form of one server entry of the network dialog, to add a server or to modify one.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_radio_button.h"
#include "mainframe/quote_network.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TForm_AddSrv : public TForm {
  public:
    explicit TForm_AddSrv(TComponent* owner);

    // Fills the fields from a row, for "修改服务器".
    void FillFrom(const SpeedServerRow& row);
    // The entry of the fields, valid after the form closed with 1.
    const ServerEntry& Entry() const { return entry_; }

    TLabel* Label2;
    TXPEdit* Edit_Co;
    TLabel* Label4;
    TXPRadioButton* RadioButton1;
    TXPRadioButton* RadioButton2;
    TLabel* Label1;
    TXPEdit* Edit_IP;
    TLabel* Label3;
    TXPEdit* Edit1;
    TXPButton* Button1;
    TXPButton* Button2;

    void Button1Click(TObject* Sender);

  private:
    ServerEntry entry_;
};
