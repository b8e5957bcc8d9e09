// TBigAmount: the big-order dialog of the chart views' deal lists: the threshold in trading units and whether big
// orders stay on for views made later.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/updown.h"

class TBigAmount : public TForm {
  public:
    explicit TBigAmount(TComponent* owner);

    TLabel* Label1;
    TLabel* Label2;
    TXPEdit* Edit1;
    TUpDown* UpDown1;
    TXPCheckBox* XPCheckBox1;
    TXPButton* Button1;
};

// The threshold typed into the edit: its leading number (0 without one) clamped to the up-down's range.
int BigAmountThreshold(const TBigAmount& dialog);
