// The terminal as the program builds it, logged in to the quote simulator, for walks through its menus on a real
// display: clicks on the menu bar and down the drop-downs as a user clicks, and what each item did as a user sees it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/inte_sort.h"
#include "board/report_form.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "commands/commands.h"
#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "info/f10_form.h"
#include "info/news_view.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "options/tboard_view.h"
#include "testing/harness.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "views/mv_main.h"
#include "views/shell_page.h"
#include "views/view_factory.h"
#include "win32/win32.h"

namespace vxtest {

inline constexpr const char* kWapAddress = "http://127.0.0.1:8088/wap.htm";
inline constexpr const char* kLinkAddress = "http://127.0.0.1:8088/shfe.htm";

// What an item did, as a user sees it: the dialogs it opened (their captions), the message boxes (their texts), the
// addresses handed to the desktop opener, what came to be shown (a view, a window, a setting), whether its check
// flipped.
inline std::string Effect(const std::vector<std::string>& dialogs, const std::vector<std::string>& boxes,
                          const std::vector<std::string>& opened, bool checkFlipped,
                          const std::vector<std::string>& shown = {}) {
    std::string effect;
    for (const std::string& d : dialogs) effect += "dialog:" + d + ";";
    for (const std::string& b : boxes) effect += "box:" + b + ";";
    for (const std::string& o : opened) effect += "open:" + o + ";";
    for (const std::string& w : shown) effect += w + ";";
    if (checkFlipped) effect += "check;";
    return effect.empty() ? "none" : effect;
}

// The shown, enabled items without sub-menus below a menu, as paths of child indices: menus rebuilt as they open
// (the schemes, the time zones) make new items, so an item is found again before each use.
inline void Leaves(TMenuItem* menu, std::vector<int> path, std::vector<std::vector<int>>& leaves) {
    for (int i = 0; i < menu->Count; ++i) {
        TMenuItem* item = menu->Items[i];
        if (!item->Visible || !item->Enabled || item->IsLine()) continue;
        path.push_back(i);
        if (item->Count > 0)
            Leaves(item, path, leaves);
        else
            leaves.push_back(path);
        path.pop_back();
    }
}

inline TMenuItem* Resolve(TMenuItem* menu, const std::vector<int>& path) {
    for (int i : path) {
        if (!menu || i >= menu->Count) return nullptr;
        menu = menu->Items[i];
    }
    return menu;
}

// Answers the dialogs and message boxes items open with Cancel and keeps what each item did: Begin before a click,
// End after it with whether the item's check flipped. A watch, when set, names what is on show; what it names after
// a click and did not before is what the item showed.
class EffectRecorder {
  public:
    explicit EffectRecorder(const RecordingOpener& opener) : opener_(opener) {
        SetModalFormResponder([this](TCustomForm* form) {
            dialogs_.push_back(AnsiString(form->Caption).c_str());
            return mrCancel;
        });
        boxes_.AnswerAllWith(IDCANCEL);
    }
    ~EffectRecorder() { SetModalFormResponder(nullptr); }
    EffectRecorder(const EffectRecorder&) = delete;
    EffectRecorder& operator=(const EffectRecorder&) = delete;

    void Watch(std::function<std::vector<std::string>()> watch) { watch_ = std::move(watch); }
    void Begin() {
        before_ = watch_ ? watch_() : std::vector<std::string>{};
        dialogs_.clear();
        boxesBefore_ = boxes_.Count();
        openedBefore_ = opener_.Calls().size();
    }
    std::string End(bool checkFlipped) const {
        std::vector<std::string> texts;
        const std::vector<VxMessageBoxRequest> asked = boxes_.Asked();
        for (size_t i = boxesBefore_; i < asked.size(); ++i) texts.push_back(asked[i].textGbk);
        std::vector<std::string> calls = opener_.Calls();
        calls.erase(calls.begin(), calls.begin() + std::min(openedBefore_, calls.size()));
        std::vector<std::string> shown;
        if (watch_)
            for (const std::string& now : watch_())
                if (std::find(before_.begin(), before_.end(), now) == before_.end()) shown.push_back(now);
        return Effect(dialogs_, texts, calls, checkFlipped, shown);
    }
    MessageBoxes& Boxes() { return boxes_; }

  private:
    const RecordingOpener& opener_;
    std::vector<std::string> dialogs_;
    MessageBoxes boxes_;
    size_t boxesBefore_ = 0;
    size_t openedBefore_ = 0;
    std::function<std::vector<std::string>()> watch_;
    std::vector<std::string> before_;
};

// The name of a page's view kind as the walk's table writes it.
inline std::string ViewKindName(ViewKind kind) {
    switch (kind) {
        case ViewKind::Blank:
            return "blank";
        case ViewKind::Trend:
            return "trend";
        case ViewKind::KLine:
            return "kline";
        case ViewKind::RankBoard:
            return "ranking";
        case ViewKind::QuoteBoard:
            return "board";
        case ViewKind::News:
            return "news";
        case ViewKind::F10Text:
            return "f10";
        case ViewKind::ExchangeInfo:
            return "exchange";
        case ViewKind::OptionTBoard:
            return "tboard";
    }
    return "kind " + std::to_string(int(kind));
}

class MenuTreeOnSimulator : public testing::Test {
  protected:
    MenuTreeOnSimulator() : markets_({}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::filesystem::copy(
            VX_GENERATED_SKINS, std::filesystem::path(markets_.Tree().Program()) / "skin",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Two web menus: the first with a direct address besides its link, the second with its link only.
        ConfigureMgr* settings = ConfigureMgr::Instance();
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName1", "资讯");
        settings->WriteString(CFG_USERSETTING, "Web", "Wap1", kWapAddress);
        settings->WriteString(CFG_USERSETTING, "Web", "Web11", "首页:http://127.0.0.1:8088/index.htm");
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName2", "交易所");
        settings->WriteString(CFG_USERSETTING, "Web", "Wap2", "");
        settings->WriteString(CFG_USERSETTING, "Web", "Web21", std::string("上期所:") + kLinkAddress);
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName3", "网站");
        ESockWnd::CreateShared();
        feed_ = StartPausedSimulator(sim_, markets_);
        SetLoginFormEntry([](HWND, bool) { return 1; });
        // The page's views as the program registers them.
        RegisterQuoteBoard();
        RegisterTrendChart();
        RegisterTechChart();
        RegisterRankingBoard();
        RegisterOptionTBoard();
        RegisterF10View();
        RegisterNewsView();
        savedScheme_ = ColorScheme;
        LoadColorScheme(0);
        LoadFontScheme(0);
        frame_ = new TMFrame(nullptr);
        frame_->Show();
    }
    ~MenuTreeOnSimulator() override {
        VxSetPopupMenuChooser(nullptr);
        SetModalFormResponder(nullptr);
        CloseTestFrame(frame_, false);
        for (ViewKind kind : {ViewKind::QuoteBoard, ViewKind::Trend, ViewKind::KLine, ViewKind::RankBoard,
                              ViewKind::OptionTBoard, ViewKind::F10Text, ViewKind::News})
            RegisterViewClass(kind, nullptr);
        ColorScheme = savedScheme_;
        LogOutOfSimulator();
        sim_.Stop();
        if (feed_) feed_->Stop();
        Application->OnMessage = nullptr;
        InstallDefaultModalFormResponder();
        InstallDefaultPopupMenuChooser();
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        MainFrameLaterEntries() = FrameLaterEntries();
        ESockWnd::DeleteShared();
    }
    void Connect() {
        ASSERT_TRUE(LogInToSimulator(sim_));
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->GetHandle()) && frame_->MenuBar && frame_->MenuBar->hwnd; }));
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
    TReport* Board() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? dynamic_cast<TReport*>(page->FindView(ViewKind::QuoteBoard, true)) : nullptr;
    }

    // A look into a top menu, closed again: its opening sets up what it shows (报价栏目 only over a board), and,
    // through the same queue, it comes only after the work of an item clicked before.
    bool PeekMenu(TMenuItem* top) {
        bool shown = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest&, UINT& command) {
            shown = true;
            command = 0;
            return true;
        });
        ClickOnBar(top);
        const bool done = PumpUntil([&] { return shown; });
        VxSetPopupMenuChooser(nullptr);
        PumpFor(50);  // an opener started is a process of its own
        return done;
    }

    // What the terminal shows: the page's cells, the active cell's view, a zoomed cell, the candlestick chart's
    // period, and every shown window besides the frame (by caption).
    std::vector<std::string> OnShow() const {
        std::vector<std::string> shown;
        if (ShellPage* page = frame_->Page) {
            shown.push_back("cells:" + std::to_string(page->CellCount()));
            if (page->ActiveCell() >= 0)
                shown.push_back("view:" + ViewKindName(page->CellViewKind(page->ActiveCell())));
            if (page->HasZoomedCell()) shown.push_back("zoomed");
        }
        if (TTechForm* chart = frame_->Command ? frame_->Command->ActiveKLine() : nullptr)
            shown.push_back("period:" + std::to_string(int(chart->attr.period)));
        for (int i = 0; i < Screen->FormCount; ++i) {
            TCustomForm* form = Screen->Forms[i];
            if (form && form != frame_ && form->Visible)
                shown.push_back("form:" + std::string(AnsiString(form->Caption).c_str()));
        }
        return shown;
    }
    // Each item of the paths clicked in turn from the bar, its menu looked into first (its opening sets up what it
    // shows) and the help menu after it (through the same queue, it comes only after the item's work): one line each,
    // the item's name and what it did, "hidden" for an item its menu's opening hid.
    std::string Walk(const std::vector<std::vector<int>>& paths, EffectRecorder& effects) {
        std::string seen, previous;
        for (const std::vector<int>& path : paths) {
            EXPECT_TRUE(PeekMenu(frame_->MainMenu1->Items->Items[path[0]])) << "after " << previous;
            TMenuItem* item = Resolve(frame_->MainMenu1->Items, path);
            if (!item) {
                ADD_FAILURE() << "no item after " << previous;
                break;
            }
            const std::string name =
                AnsiString(item->Name).IsEmpty() ? AnsiString(item->Caption).c_str() : AnsiString(item->Name).c_str();
            if (!item->Visible) {
                seen += name + "=hidden\n";
                continue;
            }
            effects.Begin();
            const bool checked = item->Checked;
            ClickMenuItem(item);
            if (testing::Test::HasFatalFailure()) return seen + name + "=not clicked\n";
            EXPECT_TRUE(PeekMenu(frame_->MenuItem166)) << name;
            previous = name;
            TMenuItem* after = Resolve(frame_->MainMenu1->Items, path);
            seen += name + "=" + effects.End(after == item && after->Checked != checked) + "\n";
        }
        return seen;
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    TMFrame* frame_ = nullptr;
    COLORSCHEME savedScheme_;
    RecordingOpener opener_{markets_.Tree().Root() + "/opener"};
};

}  // namespace vxtest
