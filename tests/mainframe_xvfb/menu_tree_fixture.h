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

#include "board/board_rows.h"
#include "board/inte_sort.h"
#include "board/report_form.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "commands/commands.h"
#include "controls/menu_bar.h"
#include "controls/vexa_tab_set.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "formula/index_record.h"
#include "info/f10_form.h"
#include "info/news_view.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "options/tboard_view.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "tools/marketgen/user_market_file.h"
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
// a click and did not before is what the item showed. A dialog let run (a progress dialog that ends itself) runs its
// own loop.
class EffectRecorder {
  public:
    explicit EffectRecorder(const RecordingOpener& opener) : opener_(opener) {
        SetModalFormResponder([this](TCustomForm* form) {
            const std::string caption = AnsiString(form->Caption).c_str();
            const std::string more = describe_ ? describe_(form) : "";
            dialogs_.push_back(more.empty() ? caption : caption + " " + more);
            return std::find(running_.begin(), running_.end(), caption) != running_.end() ? mrRunModalLoop : mrCancel;
        });
        boxes_.AnswerAllWith(IDCANCEL);
    }
    ~EffectRecorder() { SetModalFormResponder(nullptr); }
    EffectRecorder(const EffectRecorder&) = delete;
    EffectRecorder& operator=(const EffectRecorder&) = delete;

    void Watch(std::function<std::vector<std::string>()> watch) { watch_ = std::move(watch); }
    void LetRun(const std::string& caption) { running_.push_back(caption); }
    // What a dialog shows besides its caption, written after it when not empty.
    void Describe(std::function<std::string(TCustomForm*)> describe) { describe_ = std::move(describe); }
    // A message the terminal shows by its clock, not for an item (the reconnect question once the attempts are used
    // up): left out of what an item did, whenever it comes.
    void KeepAside(std::string text) { aside_.push_back(std::move(text)); }
    void Begin() {
        before_ = watch_ ? watch_() : std::vector<std::string>{};
        dialogs_.clear();
        boxesBefore_ = boxes_.Count();
        openedBefore_ = opener_.Calls().size();
    }
    std::string End(bool checkFlipped) const {
        std::vector<std::string> texts;
        const std::vector<VxMessageBoxRequest> asked = boxes_.Asked();
        for (size_t i = boxesBefore_; i < asked.size(); ++i)
            if (std::find(aside_.begin(), aside_.end(), asked[i].textGbk) == aside_.end())
                texts.push_back(asked[i].textGbk);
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
    std::vector<std::string> running_;
    MessageBoxes boxes_;
    size_t boxesBefore_ = 0;
    size_t openedBefore_ = 0;
    std::function<std::vector<std::string>()> watch_;
    std::vector<std::string> before_;
    std::vector<std::string> aside_;
    std::function<std::string(TCustomForm*)> describe_;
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

class MenuTreeOnSimulator : public FrameOnSimulator {
  protected:
    // more runs before the frame is made, after the menus' own settings.
    explicit MenuTreeOnSimulator(const std::function<void()>& more = {})
        : FrameOnSimulator([this, more] {
              // Two web menus: the first with a direct address besides its link, the second with its link only.
              ConfigureMgr* settings = ConfigureMgr::Instance();
              settings->WriteString(CFG_USERSETTING, "Web", "MenuName1", "资讯");
              settings->WriteString(CFG_USERSETTING, "Web", "Wap1", kWapAddress);
              settings->WriteString(CFG_USERSETTING, "Web", "Web11", "首页:http://127.0.0.1:8088/index.htm");
              settings->WriteString(CFG_USERSETTING, "Web", "MenuName2", "交易所");
              settings->WriteString(CFG_USERSETTING, "Web", "Wap2", "");
              settings->WriteString(CFG_USERSETTING, "Web", "Web21", std::string("上期所:") + kLinkAddress);
              settings->WriteString(CFG_USERSETTING, "Web", "MenuName3", "网站");
              // The market tree the server hands out at start-up, which the block menu is built from.
              markets_.Tree().WriteFile("vexa/cfg/usrmkt.dat", marketgen::UserMarketFile(sim_.Market()));
              if (more) more();
          }) {}
    TReport* Board() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? dynamic_cast<TReport*>(page->FindView(ViewKind::QuoteBoard, true)) : nullptr;
    }

    // A click on a row of the page's board, as a user picks a contract; the contract's code.
    std::string PickBoardRow(int row) {
        TReport* board = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (board = Board()) != nullptr && board->rowCount > row; }));
        if (!board || board->rowCount <= row) return "";
        const TRect r = board->DrawGrid1->CellRect(1, row + 1);
        Click(board->DrawGrid1->Handle, r.left + 4, (r.top + r.bottom) / 2);
        EXPECT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == row + 1; }));
        const NAMEITEM* item = GetNameItem(RowContract(board->rows[row]));
        return item ? item->code : "";
    }
    // The paths with the item's moved to the front.
    static void TakeFirst(std::vector<std::vector<int>>& paths, TMenuItem* root, TMenuItem* item) {
        auto it = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return Resolve(root, p) == item; });
        if (it != paths.end()) std::rotate(paths.begin(), it, it + 1);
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
        // An opener started is a process of its own: its call is in the log once it has ended.
        return opener_.WaitIdle() && done;
    }

    // The outermost hidden or disabled items below the shown ones of the main menu, in menu order. Items a menu
    // builds each time it opens (they have no name, as the indicator groups of 选择指标) are left out: opening the
    // menu to reach one would delete it.
    static void Unreachables(TMenuItem* menu, std::vector<TMenuItem*>& out) {
        for (int i = 0; i < menu->Count; ++i) {
            TMenuItem* item = menu->Items[i];
            if (item->IsLine() || item->GetName().IsEmpty()) continue;
            if (!item->Visible || !item->Enabled)
                out.push_back(item);
            else
                Unreachables(item, out);
        }
    }
    // How an item is kept from the user, tried as a user tries: "off the bar" for a hidden top menu (the bar lays
    // out the shown ones only), "not listed" for a hidden item its drop-down leaves out, "grey" for a disabled one
    // whose row, clicked, leaves the drop-down open and runs nothing; what went wrong otherwise.
    std::string Reach(TMenuItem* item) {
        if (item->Parent == frame_->MainMenu1->Items) {
            int shown = 0;
            for (int i = 0; i < item->Parent->Count; ++i) shown += item->Parent->Items[i]->Visible ? 1 : 0;
            const bool off = !item->Visible && BarPlace(item) < 0 && int(frame_->MenuBar->ItemRects().size()) == shown;
            return off ? "off the bar" : "on the bar";
        }
        std::vector<TMenuItem*> chain;  // the levels opened on the way, the top menu's own items first
        for (TMenuItem* at = item->Parent; at->Parent && at->Parent != frame_->MainMenu1->Items; at = at->Parent)
            chain.insert(chain.begin(), at);
        TMenuItem* top = chain.empty() ? item->Parent : chain.front()->Parent;
        std::vector<UINT> places;
        for (TMenuItem* level : chain) places.push_back(LaidOutPlace(level));
        const std::string caption = AnsiString(item->Caption).c_str();
        size_t step = 0;
        bool looked = false, listed = false, grey = false, clicked = false, stayedOpen = false;
        int count = 0;
        bool ran = false;
        const TNotifyEvent handler = item->OnClick;
        item->OnClick = [&](TObject* sender) {
            ran = true;
            if (handler) handler(sender);
        };
        auto rowAt = [](HMENU menu, UINT place, HWND& window, POINT& p) {
            RECT at{};
            if (!GetMenuItemRect(nullptr, menu, place, &at) || at.right <= at.left) return false;
            p = POINT{at.left + 20, (at.top + at.bottom) / 2};
            window = WindowFromPoint(p);
            if (!window) return false;
            ScreenToClient(window, &p);
            return true;
        };
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
            HMENU menu = r.menu;
            for (size_t level = 0; level < step && menu; ++level) menu = GetSubMenu(menu, int(places[level]));
            if (!menu) return false;
            HWND window = nullptr;
            POINT p{};
            if (step < places.size()) {  // a level on the way, opened by a click on its row
                if (!rowAt(menu, places[step], window, p)) return false;
                MouseMove(window, p.x, p.y);
                Click(window, p.x, p.y);
                ++step;
                return false;
            }
            if (!looked) {
                looked = true;
                count = GetMenuItemCount(menu);
                for (int i = 0; i < count; ++i) {
                    char text[256] = {};
                    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
                    const std::string shown = std::string(text).substr(0, std::string(text).find('\t'));
                    if (shown == caption) listed = true;
                }
            }
            if (!item->Visible || clicked) {
                stayedOpen = clicked;
                command = 0;
                return true;
            }
            const UINT place = LaidOutPlace(item);
            grey = (GetMenuState(menu, place, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
            if (!rowAt(menu, place, window, p)) return false;
            MouseMove(window, p.x, p.y);
            Click(window, p.x, p.y);
            clicked = true;
            return false;
        });
        ClickOnBar(top);
        const bool closed = PumpUntil([&] { return looked && (!item->Visible || stayedOpen); });
        VxSetPopupMenuChooser(nullptr);
        const bool back = PeekMenu(frame_->MenuItem166);
        item->OnClick = handler;
        if (!closed || !back) return "menu did not come back";
        if (ran) return "ran";
        if (!item->Visible) {
            int shown = 0;
            for (int i = 0; i < item->Parent->Count; ++i) shown += item->Parent->Items[i]->Visible ? 1 : 0;
            return !listed && count == shown ? "not listed" : "listed";
        }
        return grey && stayedOpen ? "grey" : "clickable";
    }

    // What the terminal shows: the page's cells, the active cell's view, a zoomed cell, the candlestick chart's
    // period, indicators by pane and ex-rights mode, the board's chosen tab, the trend chart's days and page, and every
    // shown window besides the frame (by caption).
    std::vector<std::string> OnShow() const {
        std::vector<std::string> shown;
        if (ShellPage* page = frame_->Page) {
            shown.push_back("cells:" + std::to_string(page->CellCount()));
            if (page->ActiveCell() >= 0)
                shown.push_back("view:" + ViewKindName(page->CellViewKind(page->ActiveCell())));
            // The contract an F10 view shows.
            if (TMultiViewMain* views = FramePageView(page))
                if (TMultiViewChild* f10 = views->FindView(ViewKind::F10Text, true))
                    if (const NAMEITEM* item = GetNameItem(f10->attr.contract.Get()))
                        shown.push_back("f10:" + std::string(item->code));
            if (page->HasZoomedCell()) shown.push_back("zoomed");
        }
        TMultiViewChild* active = frame_->Command ? frame_->Command->ActiveView() : nullptr;
        if (auto* chart = active && active->Kind() == ViewKind::KLine ? dynamic_cast<TTechForm*>(active) : nullptr) {
            shown.push_back("period:" + std::to_string(int(chart->attr.period)));
            std::string panes;
            for (const CVxIndex* pane : chart->panes) {
                if (!pane) continue;
                panes += panes.empty() ? "" : "/";
                for (const CVxIndex* index = pane; index; index = index->next)
                    panes += std::string(index == pane ? "" : "+") + index->name;
            }
            shown.push_back("panes:" + panes);
            shown.push_back("exrights:" + std::to_string(chart->ExRightsMode()));
        }
        if (TReport* board = Board(); board && board->Tabs && board->Tabs->TabIndex >= 0)
            shown.push_back("tab:" +
                            std::string(AnsiString(board->Tabs->Tabs->Strings[board->Tabs->TabIndex]).c_str()));
        if (auto* trend = active && active->Kind() == ViewKind::Trend ? dynamic_cast<TRendForm*>(active) : nullptr) {
            shown.push_back("days:" + std::to_string(trend->MultiTrend.GetDayCount()));
            if (trend->attr.modeBits & kTrendPriceVolumePage) shown.push_back("page:price-volume");
            if (trend->attr.modeBits & kTrendDealPage) shown.push_back("page:deals");
        }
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

    // Every leaf of the news, tools and help menus walked in turn, its effects watched on the terminal: 背景资料 first,
    // over the page's board with a row picked, since 即时新闻 turns the cell into the news view, over which there is
    // no contract to show F10 of. The user folder stands as "USER" in what they did.
    void WalkNewsToolsAndHelp(EffectRecorder& effects, std::string& seen) {
        effects.Watch([this] { return OnShow(); });
        std::vector<std::vector<int>> paths;
        for (TMenuItem* top : {frame_->N18, frame_->MenuItem143, frame_->MenuItem166}) {
            const int index = frame_->MainMenu1->Items->IndexOf(top);
            ASSERT_GE(index, 0);
            Leaves(top, {index}, paths);
        }
        ASSERT_GE(paths.size(), 20u);
        TakeFirst(paths, frame_->MainMenu1->Items, frame_->F101);
        const std::string picked = PickBoardRow(2);
        seen = Walk(paths, effects);
        EXPECT_EQ(picked, "600003");
        for (size_t at; (at = seen.find(markets_.Tree().User())) != std::string::npos;)
            seen.replace(at, markets_.Tree().User().size(), "USER");
    }

    RecordingOpener opener_{markets_.Tree().Root() + "/opener"};
};

}  // namespace vxtest
