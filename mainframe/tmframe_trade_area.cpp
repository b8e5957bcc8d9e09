// The trading area's show and hide: the 交易 tool button, its menu item N37 (F12) and the area's own hide button, and
// the one writer of the area's layout for the investor, shared with the frame's close.
#include <cstring>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "core/user_path.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/trade_window.h"
#include "trading/trader_api.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/toolbar.h"
#include "views/mv_main.h"

namespace {

template <void (TMFrame::*Handler)(TObject*)>
bool BindClick(TMFrame& f, TComponent* c, const std::string& event) {
    if (event != "Click" && event != "OnClick") return false;
    TMFrame* frame = &f;
    TNotifyEvent fn = [frame](TObject* sender) { (frame->*Handler)(sender); };
    if (auto* item = dynamic_cast<TMenuItem*>(c))
        item->OnClick = std::move(fn);
    else if (auto* control = dynamic_cast<TControl*>(c))
        control->OnClick = std::move(fn);
    else
        return false;
    return true;
}

}  // namespace

const FrameHandlerBlock& TradeAreaHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"ToolButton17Click", BindClick<&TMFrame::ToolButton17Click>},
        {"N37Click", BindClick<&TMFrame::N37Click>},
        {"OnTradeHideClick", BindClick<&TMFrame::OnTradeHideClick>},
    };
    return block;
}

void TMFrame::N37Click(TObject*) {
    ToolButton17Click(ToolButton17);
}

void TMFrame::OnTradeHideClick(TObject*) {
    N37Click(N37);
}

void TMFrame::ToolButton17Click(TObject*) {
    char investor[16] = {};
    if (TraderApi.GetInvestor) {
        TraderApi.GetInvestor(nullptr, investor, nullptr);
        investor[15] = 0;
    }
    ToggleTradeArea(investor);
}

void TMFrame::ToggleTradeArea(const char* investor) {
    // Without a broker library there is no area to show; the trading-program menu stands in for it.
    if (!TraderApi.TradeInitialize) {
        if (ToolBar1) ToolBar1->Invalidate();
        return;
    }
    N37->Checked = !N37->Checked;
    ToolButton17->SetDown(N37->Checked);
    if (N37->Checked) {
        Panel7->Visible = true;
        if (Panel7->Align == alBottom) Splitter2->Visible = true;
        return;
    }
    SaveTradeAreaLayout(investor);
    Splitter2->Visible = false;
    Panel7->Visible = false;
    if (TMultiViewMain* view = FramePageView(Page); view && view->HandleAllocated()) ::SetFocus(view->GetHandle());
    UpdateSubscription(true);
}

void TMFrame::SaveTradeAreaLayout(const char* investor) {
    TradeLayoutSave save;
    save.userPath = UserPath;
    save.investor = investor ? std::string(investor, strnlen(investor, 16)) : std::string();
    save.visible = Panel7->Visible;
    save.docked = Panel7->Align == alBottom;
    save.area = {int(Panel7->Left), int(Panel7->Top), int(Panel7->Width), int(Panel7->Height)};
    save.splitterMinimum = Splitter2->MinSize;
    save.collapsed = XPButton48->Tag != 0;
    save.share = Trade->Lists.share;
    save.shareWidth = Trade->Lists.shareWidth;
    save.orderTag = int(XPListView1->Tag);
    SaveTradeLayout(save);
}
