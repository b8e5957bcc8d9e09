// The quick-order panel (快单手, order panel mode 2) in the main frame: its set-up after the login, contract entry,
// the price, volume and tick spins, 下单 straight to the library, the over-price ticks kept in the shortcut file,
// 查询 of the openable volume and the lock button. The rules live in trading/quick_order.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_up_down.h"
#include "core/string_helpers.h"
#include "mainframe/frame_click.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/order_entry.h"
#include "trading/quick_order.h"
#include "trading/trade_area.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/panel.h"
#include "win32/systime.h"
#include "vcl/label.h"
#include "vcl/updown.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

const FrameHandlerBlock& QuickOrderHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPComboBoxF1Change", BindMemberNotify<&TMFrame::XPComboBoxF1Change>},
        {"XPComboBoxF1Exit", BindMemberNotify<&TMFrame::XPComboBoxF1Exit>},
        {"XPComboBoxF9Change", BindMemberNotify<&TMFrame::XPComboBoxF9Change>},
        {"XPUpDownF12ChangingEx", BindMemberSpin<&TMFrame::XPUpDownF12ChangingEx>},
        {"XPUpDownF14ChangingEx", BindMemberSpin<&TMFrame::XPUpDownF14ChangingEx>},
        {"XPButtonF53Click", BindMemberNotify<&TMFrame::XPButtonF53Click>},
        {"XPButtonF54Click", BindMemberNotify<&TMFrame::XPButtonF54Click>},
        {"XPButtonF55Click", BindMemberNotify<&TMFrame::XPButtonF55Click>},
        {"XPEditF20Change", BindMemberNotify<&TMFrame::XPEditF20Change>},
        {"LabelF83DblClick", BindMemberNotify<&TMFrame::LabelF83DblClick>},
        {"LabelF84DblClick", BindMemberNotify<&TMFrame::LabelF84DblClick>},
        {"XPCheckBoxF4Click", BindMemberNotify<&TMFrame::XPCheckBoxF4Click>},
    };
    return block;
}

void TMFrame::SetUpQuickOrderPanel() {
    // Digits only, typed or pasted.
    for (TWinControl* edit : {static_cast<TWinControl*>(XPEditF19), static_cast<TWinControl*>(XPEditF20),
                              static_cast<TWinControl*>(XPEditF21)}) {
        const HWND h = edit->GetHandle();
        SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | ES_NUMBER);
    }
    XPUpDownF12->Min = -1;
    XPUpDownF12->Max = 1;
    XPUpDownF12->Position = 0;
    for (TUpDown* spin :
         {static_cast<TUpDown*>(XPUpDownF13), static_cast<TUpDown*>(XPUpDownF14), static_cast<TUpDown*>(XPUpDownF15)}) {
        spin->Min = -1;
        spin->Max = 1;
        spin->Position = 0;
    }
}

void TMFrame::SetupQuickOrderPanel() {
    EArray<OptionShortcut>& shortcuts = Trade->Stores().optionShortcuts;
    char key = 0;
    int32_t ticks = 0;
    auto keyText = [](char k) { return k ? std::string(1, k) : std::string(); };
    FindOptionShortcut(shortcuts, 5, key, &ticks);
    XPEditF20->Text = std::to_string(ticks).c_str();
    LabelF57->Caption = keyText(key).c_str();
    FindOptionShortcut(shortcuts, 6, key, &ticks);
    XPEditF21->Text = std::to_string(ticks).c_str();
    LabelF58->Caption = keyText(key).c_str();
    FindOptionShortcut(shortcuts, 7, key, nullptr);
    LabelF60->Caption = keyText(key).c_str();
    FindOptionShortcut(shortcuts, 8, key, nullptr);
    LabelF59->Caption = keyText(key).c_str();
    const COLORREF colour = OrderPanelColour(TradingOptions.OrderColor);
    for (TPanel* panel : {PanelF24, PanelF25, PanelF29}) panel->Color = TColor(colour);
    XPComboBoxF9->Items->Clear();
    XPComboBoxF9->Items->Add(QuickOrderItemText(shortcuts, 0, "买入").c_str());
    XPComboBoxF9->Items->Add(QuickOrderItemText(shortcuts, 1, "卖出").c_str());
    XPComboBoxF10->Items->Clear();
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 2, "订立").c_str());
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 4, "转今").c_str());
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 3, "转让").c_str());
}

void TMFrame::XPComboBoxF1Change(TObject*) {
    const std::string typed = TextOf(XPComboBoxF1->Text).substr(0, 31);
    std::string text = typed;
    if (!text.empty() && ApplyContractShortcut(text, Trade->Stores().contractShortcuts, false)) {
        Detached(XPComboBoxF1->OnChange, [&] { XPComboBoxF1->Text = text.c_str(); });
        const HWND focus = GetFocus();
        const HWND box = XPComboBoxF1->HandleAllocated() ? XPComboBoxF1->GetHandle() : nullptr;
        if (box && focus && (focus == box || IsChild(box, focus))) {
            const HWND edit = XPComboBoxF1->EditHandle ? HWND(XPComboBoxF1->EditHandle) : box;
            SendMessageA(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        }
    }
    if (Entry().FindContract(typed.c_str())) return;
    Entry().Contract = kInvalidStkPtr;
    XPEditF19->Text = "1";
}

void TMFrame::XPComboBoxF1Exit(TObject* sender) {
    if (sender) {
        const HWND focus = GetFocus();
        for (TWinControl* list : {static_cast<TWinControl*>(XPListView3), static_cast<TWinControl*>(XPListView1),
                                  static_cast<TWinControl*>(XPListView2)})
            if (focus && list->HandleAllocated() && focus == list->GetHandle()) return;
    }
    OrderEntry& e = Entry();
    const CContractInfo* c = e.FindContract(TextOf(XPComboBoxF1->Text).substr(0, 31).c_str());
    if (!c) {
        e.Contract = kInvalidStkPtr;
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
        return;
    }
    if (c->stkptr != e.Contract) {
        e.Contract = c->stkptr;
        if (sender) {
            XPEditF19->Text = std::to_string(c->DefVol > 0 ? c->DefVol : 1).c_str();
            RefreshOrderPanel(kInvalidStkPtr, nullptr);
            if (XPComboBoxF10->ItemIndex == 0) XPButtonF54Click(nullptr);
        } else {
            RefreshOrderPanel(kInvalidStkPtr, nullptr);
        }
        if (TradingOptions.SyncContract) SyncActiveView(e.Contract);
    }
}

void TMFrame::XPComboBoxF9Change(TObject*) {
    RefreshOrderPanel(kInvalidStkPtr, nullptr);
}

void TMFrame::XPUpDownF12ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    OrderEntry& e = Entry();
    const CContractInfo* c = e.ContractOf(e.Contract);
    if (!c || direction == updNone) return;
    XPPriceEditF7->Text = QuickOrderPriceStep(TextOf(XPPriceEditF7->Text), direction == updUp ? 1 : -1, c->priceTick,
                                              PanelQuoteOf(e.Contract))
                              .c_str();
}

void TMFrame::XPUpDownF14ChangingEx(TObject* sender, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    if (direction == updNone) return;
    const int step = direction == updUp ? 1 : -1;
    TEdit* edit = sender == XPUpDownF14   ? static_cast<TEdit*>(XPEditF20)
                  : sender == XPUpDownF15 ? static_cast<TEdit*>(XPEditF21)
                                          : static_cast<TEdit*>(XPEditF19);
    int32_t value = WholeNumberOr(TextOf(edit->Text), 0) + step;
    // The volume stays at 1 or more; the tick values may go below 0.
    if (edit == XPEditF19 && value < 1) value = 1;
    Detached(edit->OnChange, [&] { edit->Text = std::to_string(value).c_str(); });
    if (edit != XPEditF19) StoreOverPriceTicks(Trade->Stores().optionShortcuts, edit == XPEditF20 ? 1 : 2, value);
}

void TMFrame::XPEditF20Change(TObject*) {
    EArray<OptionShortcut>& shortcuts = Trade->Stores().optionShortcuts;
    StoreOverPriceTicks(shortcuts, 1, WholeNumberOr(TextOf(XPEditF20->Text), 0));
    StoreOverPriceTicks(shortcuts, 2, WholeNumberOr(TextOf(XPEditF21->Text), 0));
}

void TMFrame::LabelF83DblClick(TObject*) {
    StoreOverPriceTicks(Trade->Stores().optionShortcuts, 1, 0);
    Detached(XPEditF20->OnChange, [&] { XPEditF20->Text = "0"; });
}

void TMFrame::LabelF84DblClick(TObject*) {
    StoreOverPriceTicks(Trade->Stores().optionShortcuts, 2, 0);
    Detached(XPEditF21->OnChange, [&] { XPEditF21->Text = "0"; });
}

void TMFrame::XPButtonF53Click(TObject*) {
    OrderEntry& e = Entry();
    const CContractInfo* c = e.FindContract(TextOf(XPComboBoxF1->Text).substr(0, 31).c_str());
    if (!c || !TraderApi.OrderInsert) return;
    double price = 0;
    int volume = 0;
    // A price of 0 or a volume below 1 would reach the exchange as a market order or a void one.
    if (const char* refusal = QuickOrderRefusal(TextOf(XPPriceEditF7->Text), TextOf(XPEditF19->Text), price, volume)) {
        MessageBoxA(GetHandle(), refusal, "下单出错", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    const bool buy = XPComboBoxF9->ItemIndex == 0;
    const int offsetItem = XPComboBoxF10->ItemIndex;
    const char offset = offsetItem == 0 ? '0' : offsetItem == 2 ? '1' : '3';
    char message[1024] = {};
    const std::string code(c->code, strnlen(c->code, sizeof c->code));
    const std::string exchange(c->exchangeId, strnlen(c->exchangeId, sizeof c->exchangeId));
    const int result = TraderApi.OrderInsert(code.c_str(), exchange.c_str(), price, volume, buy ? '0' : '1', offset,
                                             TradingOptions.HedgeFlag, '2', nullptr, message);
    if (result != 0) {
        message[sizeof message - 1] = 0;
        MessageBoxA(GetHandle(), message, "下单出错", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
    if (TradingOptions.ResetToNow) {
        const PanelQuote q = PanelQuoteOf(c->stkptr);
        if (q.quote) {
            const bool ask = buy == (TradingOptions.DefaultPrice == 0);
            const int32_t raw = ask ? q.quote->ask[0].price : q.quote->bid[0].price;
            char text[64];
            snprintf(text, sizeof text, "%.*f", q.decimals < 0 ? 0 : q.decimals,
                     (double(raw) + 0.000001) / (double(q.divisor) + 0.000001));
            XPPriceEditF7->Text = text;
        }
    }
    if (TradingOptions.ResetToOpen) XPComboBoxF10->ItemIndex = 0;
}

void TMFrame::XPButtonF54Click(TObject* sender) {
    if (XPComboBoxF10->ItemIndex != 0) return;
    const std::string code = TextOf(XPComboBoxF1->Text).substr(0, 31);
    if (code.empty()) return;
    TradeSession& s = Trade->Events().Session();
    uint32_t now = GetTickCount();
    if (now == 0) now = 1;
    if (sender && Entry().LastVolumeQueryTick != 0 &&
        !TicksElapsed(Entry().LastVolumeQueryTick, now, s.QueryIntervalMs) && code == Entry().LastVolumeQueryCode) {
        char text[64];
        snprintf(text, sizeof text, "两次查询之间应间隔 %u 秒。", s.QueryIntervalMs / 1000);
        MessageBoxA(GetHandle(), text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    Entry().LastVolumeQueryTick = now;
    Entry().LastVolumeQueryCode = code;
    const CContractInfo* c = Entry().FindContract(code.c_str());
    if (!c) return;
    double price = 0;
    if (!TypedPrice(TextOf(XPPriceEditF7->Text), price)) {
        const PanelQuote q = PanelQuoteOf(c->stkptr);
        price = q.quote ? double(q.quote->ask[0].price) / double(q.divisor) : 0;
    }
    if (!(price > 0.0001)) {
        if (sender) MessageBoxA(GetHandle(), "请填入正确的价格。", "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    if (!TraderApi.QueryMaxOrderVolume) return;
    const int result = TraderApi.QueryMaxOrderVolume(
        code.c_str(), std::string(c->exchangeId, strnlen(c->exchangeId, sizeof c->exchangeId)).c_str(), price, '1', '0',
        TradingOptions.HedgeFlag);
    if (result != 0) {
        if (sender) {
            char text[64];
            snprintf(text, sizeof text, "查询可开数量失败 (%i) ", result);
            MessageBoxA(GetHandle(), text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        }
        return;
    }
    LabelF65->Caption = "";
    LabelF66->Caption = "";
}

void TMFrame::XPCheckBoxF4Click(TObject*) {
    if (XPComboBoxF1->CanFocus()) XPComboBoxF1->SetFocus();
}

void TMFrame::XPButtonF55Click(TObject*) {
    OnTradeLockClick(XPButtonF55);
    Label10->Caption = "";
}
