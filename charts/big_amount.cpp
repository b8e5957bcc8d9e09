// The big-order dialog.
#include "charts/big_amount.h"

#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "formula/leading_number.h"
#include "vcl/formbuilder.h"
#include "vcl/dialog_setup.h"

// The settings decide only the check box; the edit starts at the text "0" given here.
TBigAmount::TBigAmount(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"BigAmount", "大单提取", 272, 124, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 12, -1, -1, "大单标准:"},
        {Label2, "Label2", 12, 34, -1, -1, "现手大于等于以下标准时才在明细中显示:"},
        {Edit1, "Edit1", 12, 54, 100, 21, "0"},
        {UpDown1, "UpDown1", 112, 54, 16, 21},
        {XPCheckBox1, "XPCheckBox1", 12, 84, 170, 17, "大单提取功能始终有效"},
        {Button1, "Button1", 188, 84, 72, 25, "确定"},
    });
    // clang-format on
    UpDown1->SetMin(0);
    // This range is also the one BigAmountThreshold clamps to, so changing it changes which
    // thresholds the dialog can return.
    UpDown1->SetMax(32767);
    UpDown1->SetThousands(false);
    UpDown1->SetWrap(false);
    UpDown1->SetAssociate(Edit1);
    SetAnswerButtons(Button1, nullptr);
    XPCheckBox1->Checked = ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "BVEnabled", 0) != 0;
    DoCreate();
}

int BigAmountThreshold(const TBigAmount& dialog) {
    const double typed = ReadLeadingNumber(AnsiString(dialog.Edit1->Text).c_str());
    const double low = dialog.UpDown1->GetMin(), high = dialog.UpDown1->GetMax();
    // The fraction is cut off before the clamp: 12.9 gives 12, -5 gives 0 and 40000 gives 32767.
    return static_cast<int>(std::clamp(std::trunc(typed), low, high));
}
