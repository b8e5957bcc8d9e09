// TSrvSpdTestDlg: the speed-test dialog of the login form, which times every server of the list as soon as it
// shows, counts down on its OK button and selects the fastest server.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "mainframe/server_speed_test.h"
#include "vcl/button.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/timer.h"

class TSrvSpdTestDlg : public TForm {
  public:
    explicit TSrvSpdTestDlg(TComponent* owner);

    void SetServerIndex(int row) { serverIndex_ = row; }
    int GetServerIndex() const { return serverIndex_; }
    const ServerSpeedTest& Test() const { return test_; }

    TXPListBox* ListBox1;
    TXPButton* XPButton2;
    TXPButton* XPButton1;
    TTimer* Timer1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void XPButton2Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);

  protected:
    void WndProc(TMessage& message) override;

  private:
    // Shows the test's lines, selection, countdown and button states.
    void ShowTest();

    ServerSpeedTest test_;
    int serverIndex_ = -1;
};
