// The option filter's progress dialog ("当前进度"): a bar of 0 to 1000 that the run moves, and 取消, which ends the
// dialog's modal loop and with it the run. Done once the bar reached its end.
#pragma once

#include "vcl/form.h"

class TProgressBar;
class TXPButton;

class TVXProgressForm : public TForm {
  public:
    explicit TVXProgressForm(TComponent* owner);

    // The bar at n, repainted at once; the end of the bar marks the run done.
    void SetPosition(int n);
    // Back to 0, not done.
    void Reset();
    void XPButton1Click(TObject* Sender);

    TProgressBar* ProgressBar1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    bool Done = false;
};
