// TCycleOrder (周期循环次序): the order in which F8 walks the chart periods and which of them it skips.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_list_box.h"
#include "vcl/form.h"
#include "vcl/label.h"

extern const char kCycleOrderTooFewText[];

class TCycleOrder : public TForm {
  public:
    explicit TCycleOrder(TComponent* owner);

    // 上移 and 下移: every selected line whose neighbour on that side is not selected changes places with it.
    void Button1Click(TObject* sender);
    void Button2Click(TObject* sender);
    // 确定: the lines become the program's cycle; saved and closed with two or more checked, else a warning.
    void Button3Click(TObject* sender);

    // The chart period of a line.
    int PeriodOf(int line) const;

    TLabel* Label1;
    TXPCheckListBox* XPCheckListBox1;
    TXPButton* Button1;
    TXPButton* Button2;
    TXPButton* Button3;
    TXPButton* Button4;

  private:
    void SwapLines(int a, int b);
};

// The cycle line caption of a chart period (0 to 14), null outside.
const char* CyclePeriodCaption(int period);
