// The option filter's progress dialog.
#include "options/option_filter_progress.h"

#include "controls/xp_button.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/progressbar.h"
#include "win32/win32.h"

namespace {

// A stay-on-top dialog around one progress bar: SetPosition moves the bar and latches Done at
// kEnd, and Reset clears both, so one dialog object can serve several runs.
constexpr int kEnd = 1000;

}  // namespace

TVXProgressForm::TVXProgressForm(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"VXProgressForm", "当前进度", 300, 84, "宋体", bsDialog, 0});
    SetBorderIcons(0);
    FormStyle = fsStayOnTop;
    Position = poOwnerFormCenter;
    // clang-format off
    BuildComponents(this, {
        {ProgressBar1, "ProgressBar1", 12, 14, 276, 18},
        ComponentRow{XPButton1, "XPButton1", 113, 46, 75, 25, "取消"}.Click([this](TObject* s) { XPButton1Click(s); }),
    });
    // clang-format on
    ProgressBar1->Min = 0;
    ProgressBar1->Max = kEnd;
    XPButton1->Cancel = true;
    DoCreate();
}

void TVXProgressForm::SetPosition(int n) {
    ProgressBar1->Position = n;
    if (n == kEnd) Done = true;
    // UpdateWindow paints now instead of waiting for the message queue to run empty.
    // HandleAllocated is asked first because GetHandle would itself create the window.
    if (ProgressBar1->HandleAllocated()) UpdateWindow(ProgressBar1->GetHandle());
}

void TVXProgressForm::Reset() {
    Done = false;
    SetPosition(0);
}

void TVXProgressForm::XPButton1Click(TObject*) {
    Close();
}
