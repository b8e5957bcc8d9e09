// The terminal's frame as the program builds it, on a real display, with the quote simulator started (the set-up
// every fixture against the simulator shares), the page's views registered and the charts' contract picker set as
// the program's start-up sets them: the set-up and tear-down the screen tests of the main menu share, and the clicks
// on the menu bar and down its drop-downs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "charts/chart_services.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/page_views.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "win32/win32.h"

namespace vxtest {

// The terminal against the quote simulator: the runtime tree with the shipped settings, the simulator started paused
// on its markets, and the frame as the program builds it, made once the fixture has set up what it needs.
class TerminalOnSimulator : public testing::Test {
  protected:
    TerminalOnSimulator() : markets_({}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // No system message at the login unless a test asks for one: the shipped settings fetch it, and the window
        // it brings up would take the keyboard and the screen from the page.
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 0);
        ESockWnd::CreateShared();
        feed_ = StartPausedSimulator(sim_, markets_);
        savedScheme_ = ColorScheme;
    }
    // The fixture closes the frame first.
    ~TerminalOnSimulator() override {
        LogOutOfSimulator();
        sim_.Stop();
        if (feed_) feed_->Stop();
        Application->OnMessage = nullptr;
        InstallDefaultModalFormResponder();
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        ColorScheme = savedScheme_;
    }
    // The frame shown, its login answered as made.
    void ShowFrame() {
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    TMFrame* frame_ = nullptr;
    COLORSCHEME savedScheme_;
};

class FrameOnSimulator : public TerminalOnSimulator {
  protected:
    // beforeFrame runs with the simulator started and the markets built, before the frame is made.
    explicit FrameOnSimulator(const std::function<void()>& beforeFrame = {}) {
        // The skins the menu bar draws its items with.
        std::filesystem::copy(
            VX_GENERATED_SKINS, std::filesystem::path(markets_.Tree().Program()) / "skin",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        if (beforeFrame) beforeFrame();
        // The account the login form leaves remembered, which the frame takes as its user's after the form.
        RememberTestAccount();
        RegisterPageViews();
        UseContractPicker();
        // The scheme in use as a fresh start reads it: the scheme menu checks it, whatever a test before chose.
        savedTheme_ = LastTheme;
        LastTheme = 0;
        LoadColorScheme(0);
        LoadFontScheme(0);
        ShowFrame();
    }
    ~FrameOnSimulator() override {
        VxSetPopupMenuChooser(nullptr);
        SetModalFormResponder(nullptr);
        CloseTestFrame(frame_, false);
        UnregisterPageViews();
        SetContractPicker(nullptr);
        LastTheme = savedTheme_;
        InstallDefaultPopupMenuChooser();
    }
    void Connect() {
        ASSERT_TRUE(LogInToSimulator(sim_));
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->GetHandle()) && frame_->MenuBar && frame_->MenuBar->hwnd; }));
    }
    // The server goes away by itself while the terminal runs: the simulator and its feed stop. The countdown is
    // armed first, as the frame's creation arms it after its first real-time login (the fixture logs in after the
    // creation). Done once the terminal has noticed as its user sees it: the status says it is offline and the first
    // reconnect runs under its watchdog.
    void LoseServer() {
        frame_->Shell->ReconnectCountdown = kReconnectArmed;
        if (feed_) feed_->Stop();
        sim_.Stop();
        ASSERT_TRUE(
            PumpUntil([&] { return GetConnectionState() == 0 && AnsiString(frame_->Panel5->Hint) == "未联机"; }));
        ASSERT_TRUE(PumpUntil([&] { return frame_->Timer3->Enabled; }));
    }
    // The place of a top menu on the bar (hidden menus take none), or -1.
    int BarPlace(TMenuItem* top) const {
        int place = 0;
        for (int i = 0; i < frame_->MainMenu1->Items->Count; ++i) {
            TMenuItem* it = frame_->MainMenu1->Items->Items[i];
            if (it == top) return it->Visible ? place : -1;
            if (it->Visible) ++place;
        }
        return -1;
    }
    void ClickOnBar(TMenuItem* top) {
        EMenuBar* bar = frame_->MenuBar.get();
        ASSERT_NE(bar, nullptr);
        const int place = BarPlace(top);
        ASSERT_GE(place, 0);
        ASSERT_LT(place, bar->FittingItems());
        const RECT& r = bar->ItemRects()[size_t(place)];
        MouseMove(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The item's place among the shown items of its menu, lines included, as its drop-down lays them out.
    static UINT LaidOutPlace(TMenuItem* item) {
        UINT place = 0;
        for (int i = 0; i < item->Parent->Count && item->Parent->Items[i] != item; ++i)
            place += item->Parent->Items[i]->Visible ? 1 : 0;
        return place;
    }
    // The item's menu opened by a click on the bar, then each level down to the item clicked in its drop-down.
    void ClickMenuItem(TMenuItem* item) {
        std::vector<TMenuItem*> chain;
        for (TMenuItem* at = item; at->Parent && at->Parent != frame_->MainMenu1->Items; at = at->Parent)
            chain.insert(chain.begin(), at);
        ASSERT_FALSE(chain.empty());
        std::vector<UINT> places;
        for (TMenuItem* level : chain) places.push_back(LaidOutPlace(level));
        MenuPath path(places);
        ASSERT_NO_FATAL_FAILURE(ClickOnBar(chain.front()->Parent));
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); })) << "menu level " << path.Step() << " of " << places.size();
    }

    int savedTheme_ = 0;
};

}  // namespace vxtest
