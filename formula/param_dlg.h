// TIndexParamDlg: the parameter values of one indicator for the chart's current period, laid out for the
// indicator's parameters and checked against their ranges before it closes with OK.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_memo.h"
#include "vcl/form.h"
#include "vcl/label.h"

class CVxIndex;

// The names of the chart's period slots, as titles show them; null beyond the last.
const char* PeriodSlotName(int slot);

class TIndexParamDlg : public TForm {
  public:
    TIndexParamDlg(CVxIndex* index, TComponent* owner, int slot);

    void Button1Click(TObject* Sender);
    void Button3Click(TObject* Sender);

    TLabel* Labels[16];
    TXPEdit* Edits[16];
    TXPCheckBox* CheckBox1;
    TXPMemo* Memo1;
    TXPButton* Button1;
    TXPButton* Button2;
    TXPButton* Button3;

  private:
    CVxIndex* index_;
    int slot_;
};
