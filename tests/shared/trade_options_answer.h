// The trading options dialog answered as a trader answers it, through its own window: its controls set, then 确定
// clicked; or 取消.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "vcl/form.h"
#include "testing/harness.h"
#include "trading/option_dlg.h"
#include "trading/trading_settings.h"

namespace vxtest {

// While it lasts, every options dialog is answered: `change` sets its controls and says whether 确定 is clicked (false:
// the dialog is cancelled).
class [[nodiscard]] TradeOptionsAnswer {
  public:
    explicit TradeOptionsAnswer(std::function<bool(TOptionDlg&)> change);
    ~TradeOptionsAnswer() { SetModalFormResponder(nullptr); }
    TradeOptionsAnswer(const TradeOptionsAnswer&) = delete;
    TradeOptionsAnswer& operator=(const TradeOptionsAnswer&) = delete;
};

inline TradeOptionsAnswer::TradeOptionsAnswer(std::function<bool(TOptionDlg&)> change) {
    SetModalFormResponder([change](TCustomForm* form) {
        auto* d = dynamic_cast<TOptionDlg*>(form);
        if (!d) return mrCancel;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPButton1->GetHandle()) != 0; }));
        if (!change(*d)) return mrCancel;
        Click(d->XPButton1->GetHandle(), d->XPButton1->Width / 2, d->XPButton1->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult != mrNone; }));
        return mrNone;
    });
}

// The order-panel mode the dialog leaves: 键盘下单 checked for 1 and cleared otherwise; modes 2 and 3 are the login
// page's, which the dialog keeps while 键盘下单 stays cleared.
inline void LeaveOrderPanelMode(TOptionDlg& d, int mode) {
    if (mode >= 2) TradingOptions.OrderPanelMode = mode;
    d.XPCheckBox30->Checked = mode == 1;
}

}  // namespace vxtest
