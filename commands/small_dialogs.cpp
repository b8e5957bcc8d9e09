// The main window's small dialogs run as commands: the screen capture, the user-information and about boxes, and
// the test tools over the market selection dialog.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "commands/about_boxes.h"
#include "commands/capture_form.h"
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/market_select_dlg.h"
#include "core/dialog_hold.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/screen_grab.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// The market chosen in the market selection dialog (owner the frame's form), or null.
TMarketData* ChooseMarket(CommandFrame& frame) {
    auto* dialog = new TMarketSelectDlg(frame.DialogOwner());
    bool chosen = false;
    {
        DialogHold hold(DialogHold::ModalOnly);
        chosen = dialog->ShowModal() == mrOk;
    }
    const uint8_t market = dialog->SelectedMarket;
    delete dialog;
    return chosen ? MarketInSlot(market) : nullptr;
}

}  // namespace

bool Commands::SimulateMarketOpening() {
    TMarketData* market = ChooseMarket(frame_);
    if (!market) return false;
    market->marketState = kMarketRunning;
    // As the real-time client reports an opening: new state 2, the market, the state before it 1.
    const LPARAM state = LPARAM(kMarketRunning) | LPARAM(market->marketIndex) << 8 | LPARAM(kMarketInitialising) << 16;
    PostMessageA(frame_.Handle(), WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventMarketState), state);
    return true;
}

bool Commands::MarketClockDayBack() {
    TMarketData* market = ChooseMarket(frame_);
    if (!market) return false;
    DateTimeParts clock = market->marketClock;
    clock.PrevDay();
    market->SetServerTime(clock);
    return true;
}

void Commands::ShowUserInfo(unsigned connectionState, const char* userName, uint32_t expiryDate) {
    auto* box = new TAboutBox(frame_.DialogOwner());
    box->ConnectionState = connectionState;
    if (userName) memcpy(box->UserName, userName, strnlen(userName, 16));
    box->ExpiryDate = expiryDate;
    box->LoadUserInfo();
    {
        DialogHold hold;
        box->ShowModal();
    }
    delete box;
}

void Commands::ShowAbout(uint32_t buildNumber) {
    auto* box = new Trighrbox(frame_.DialogOwner(), buildNumber);
    {
        DialogHold hold;
        box->ShowModal();
    }
    delete box;
}

void Commands::CaptureScreen() {
    // The menu that ran the command must be gone from the screen before it is copied: the frame repaints under it
    // only through the event loop, which a pause without it never ran.
    UpdateWindow(frame_.Handle());
    VclSettleScreen();
    auto* dialog = new TCaptureDlg(frame_.DialogOwner());
    if (dialog->HasScreen()) {
        DialogHold hold;
        dialog->ShowModal();
    }
    delete dialog;
}

void Commands::RaiseFatalError() {
    // The fault a stray pointer gives, raised as such so that no sanitizer reports it before the crash filter.
    std::raise(SIGSEGV);
    abort();
}
