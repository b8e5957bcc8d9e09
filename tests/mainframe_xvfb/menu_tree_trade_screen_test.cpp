// The featured-function, block and trading menus on a real display, clicked as a user clicks them, on the terminal
// logged in to the quote simulator with every view the program registers: each shown item shows its view, its dialog
// or message, starts its program or flips its check, and comes back to the terminal; the trading menu with the paper
// broker bound and logged in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "board/inte_sort.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "options/tboard_view.h"
#include "tests/mainframe_xvfb/menu_tree_fixture.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "core/hot_keys.h"
#include "views/mv_child.h"
#include "vcl/toolbar.h"

namespace {

using namespace vxtest;

// A walk of items below a menu: what each did, with the view it left active when that changed.
std::string WithView(const std::string& effect, const std::string& before, const std::string& after) {
    return before == after ? effect : effect + " view:" + after;
}

// The menu tree with every view class the program registers, so items and buttons that switch views show them.
class TradeMenusOnSimulator : public MenuTreeOnSimulator {
  protected:
    TradeMenusOnSimulator() { RegisterOptionsCalculator(); }
    // Every shown button of the main tool bar clicked where the bar draws it, in the bar's order: a line each, the
    // button's name and what it did, with the view it left active when that changed and the items of a menu it
    // dropped down; the menu bar answers after each.
    void ClickEveryToolButton(std::string& seen) {
        EffectRecorder recorder(opener_);
        TToolBar* bar = frame_->ToolBar1;
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(bar->Handle); }));
        std::string previous;
        for (int i = 0; i < bar->ButtonCount; ++i) {
            TToolButton* button = bar->Buttons[i];
            if (!button->Visible || button->Style == tbsSeparator || button->Style == tbsDivider) continue;
            const std::string name = AnsiString(button->Name).c_str();
            ASSERT_TRUE(PeekMenu(frame_->MenuItem166)) << "after " << previous;
            std::vector<int> dropped;
            VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
                dropped.push_back(GetMenuItemCount(r.menu));
                command = 0;
                return true;
            });
            recorder.Begin();
            const std::string before = ActiveView();
            const bool down = button->Down;
            // The click handled before the menu bar is clicked: a view it shows can hide menus (板块 over a board
            // only), and a place on the bar taken before that moves on would miss its menu.
            bool clicked = false;
            const TNotifyEvent handler = button->OnClick;
            button->OnClick = [&](TObject* sender) {
                clicked = true;
                if (handler) handler(sender);
            };
            Click(bar->Handle, button->Left + button->Width / 2, button->Top + button->Height / 2);
            const bool handled = PumpUntil([&] { return clicked; });
            button->OnClick = handler;
            ASSERT_TRUE(handled) << name;
            const bool back = PeekMenu(frame_->MenuItem166);
            VxSetPopupMenuChooser(nullptr);
            ASSERT_TRUE(back) << name;
            previous = name;
            std::string effect = recorder.End(button->Down != down);
            for (int count : dropped) effect += " menu:" + std::to_string(count);
            seen += name + "=" + WithView(effect, before, ActiveView()) + "\n";
        }
    }
    // The active view's kind.
    std::string ActiveView() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        if (!cell) return "-";
        char text[32];
        snprintf(text, sizeof text, "%04X", unsigned(cell->Kind()));
        return text;
    }
};

}  // namespace

// Every shown item of 特色功能 (the first indicator of each group of 选择指标) and 板块, opened from the bar and
// clicked in its drop-down, from the board the page opens on: each switches to the view it needs and does its work
// there, or shows its block.
TEST_F(TradeMenusOnSimulator, EveryShownItemOfTheFeaturedAndBlockMenusDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    // The trend chart as minutes, not ticks first (系统 > 视图's check): history is recalled there.
    if (frame_->T1->Checked) {
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->T1));
        ASSERT_TRUE(PumpUntil([&] { return !frame_->T1->Checked; }));
    }
    EffectRecorder recorder(opener_);
    recorder.Watch([this] { return OnShow(); });
    // 特色功能's opening makes the indicator items; one look makes them for the paths.
    ASSERT_TRUE(PeekMenu(frame_->N70));
    ASSERT_GT(frame_->N82->Count, 0);
    // Three levels down (an indicator of a group, a contract of the block tree) only the first of each menu.
    std::vector<std::vector<int>> paths;
    // 特色功能 first: the block walk leaves the board on a block of its own.
    for (TMenuItem* top : {frame_->N70, frame_->N2}) {
        const int index = frame_->MainMenu1->Items->IndexOf(top);
        ASSERT_GE(index, 0);
        std::vector<std::vector<int>> leaves;
        Leaves(top, {index}, leaves);
        // An indicator once: the store of this process may hold the groups of earlier frames' loads too. A block
        // of each menu of the block tree once: a market's varieties all show their block alike.
        std::set<std::string> indicators;
        std::set<std::vector<int>> blockMenus;
        for (const std::vector<int>& path : leaves) {
            if (top == frame_->N2) {
                if (path.size() >= 3 && !blockMenus.insert({path.begin(), path.end() - 1}).second) continue;
                paths.push_back(path);
                continue;
            }
            if (path.size() >= 4 && path.back() != 0) continue;
            const std::string caption = AnsiString(Resolve(frame_->MainMenu1->Items, path)->Caption).c_str();
            if (path.size() >= 3 && !indicators.insert(caption).second) continue;
            paths.push_back(path);
        }
    }
    std::string seen, previous;
    for (const std::vector<int>& path : paths) {
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166)) << "after " << previous;
        // 板块 is shown over a board only: 起始页 brings the page's board back.
        if (path[0] == frame_->MainMenu1->Items->IndexOf(frame_->N2) && !frame_->N2->Visible) {
            TToolButton* home = frame_->ToolButton4;
            Click(frame_->ToolBar1->Handle, home->Left + home->Width / 2, home->Top + home->Height / 2);
            ASSERT_TRUE(PumpUntil([&] { return frame_->N2->Visible; })) << "after " << previous;
        }
        TMenuItem* item = Resolve(frame_->MainMenu1->Items, path);
        ASSERT_NE(item, nullptr);
        std::string name = AnsiString(item->Name).c_str();
        if (name.empty()) name = AnsiString(item->Caption).c_str();
        name = name.substr(0, name.find(' '));
        recorder.Begin();
        const std::string before = ActiveView();
        const bool checked = item->Checked;
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(item)) << name;
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166)) << name;
        previous = name;
        TMenuItem* after = Resolve(frame_->MainMenu1->Items, path);
        seen += name + "=" + WithView(recorder.End(after == item && after->Checked != checked), before, ActiveView()) +
                "\n";
    }
    EXPECT_EQ(seen,
              "HR1=view:trend;days:1; view:1001\nHR2=days:2;\nHR3=days:3;\nHR4=days:4;\nHR5=days:5;\n"
              "HR6=days:6;\nHR7=days:7;\nHR8=days:8;\nHR9=days:9;\nHR10=days:10;\nHRD=dialog:选择日期;\n"
              "N75=page:price-volume;\nN76=dialog:选择商品;\n"
              "N77=dialog:选择商品;view:kline;period:8;panes:K+MA/VOL/MACD;exrights:0; view:1002\n"
              "N78=dialog:指标管理;\nK=none\nMACD=none\nKDJ=panes:K+MA/VOL/KDJ;\nVOL=panes:K+MA/VOL/VOL;\n"
              "上证A股=tab:上证A股;\n深证A股=tab:深证A股;\n沪铜=tab:沪铜;\n豆粕=tab:豆粕;\n白糖=tab:白糖;\n"
              "沪深300=tab:沪深300;\n原油=tab:原油;\n纽约金=tab:纽约金;\n白银现货=tab:白银现货;\n"
              "沪铜期权=tab:沪铜期权;\n豆粕期权=tab:豆粕期权;\n白糖期权=tab:白糖期权;\n沪深300期权=tab:沪深300期权;\n"
              "ETF期权=tab:ETF期权;\nETF期权=none\n");
}

namespace {

// The trading menu with the paper broker bound: two trading programs of the seat's list besides the area's item, the
// first a stand-in that writes down its start.
class TradeMenuWithPaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        const RuntimeTree& tree = markets_.Tree();
        WritePrivateProfileStringA("CONSIGN", "Name0", "期货下单", "..\\cfg\\Trading.ini");
        WritePrivateProfileStringA("CONSIGN", "Exe0", "trader.exe", "..\\cfg\\Trading.ini");
        WritePrivateProfileStringA("CONSIGN", "Name1", "股票", "..\\cfg\\Trading.ini");
        WritePrivateProfileStringA("CONSIGN", "Exe1", "missing.exe", "..\\cfg\\Trading.ini");
        started_ = tree.Program() + "/trader-started.txt";
        const std::string script = tree.Program() + "/trader";
        std::ofstream(script) << "#!/bin/sh\necho \"args:$*\" > \"" << started_ << ".tmp\"\nmv \"" << started_
                              << ".tmp\" \"" << started_ << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        LoadHotKeys();  // as the program's start-up does before the frame shows its keys
        TradeLoginFlowOnScreen::SetUp();
    }
    void ClickOnBar(TMenuItem* top) {
        int place = 0;
        for (int i = 0; i < frame_->MainMenu1->Items->Count && frame_->MainMenu1->Items->Items[i] != top; ++i)
            place += frame_->MainMenu1->Items->Items[i]->Visible ? 1 : 0;
        EMenuBar* bar = frame_->MenuBar.get();
        ASSERT_LT(place, bar->FittingItems());
        const RECT& r = bar->ItemRects()[size_t(place)];
        MouseMove(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The shown items of 交易 as its drop-down lists them.
    std::vector<TMenuItem*> Shown() const {
        std::vector<TMenuItem*> items;
        for (int i = 0; i < frame_->MenuItem142->Count; ++i)
            if (frame_->MenuItem142->Items[i]->Visible) items.push_back(frame_->MenuItem142->Items[i]);
        return items;
    }
    void ClickTradeItem(TMenuItem* item) {
        UINT place = 0;
        for (int i = 0; i < item->Parent->Count && item->Parent->Items[i] != item; ++i)
            place += item->Parent->Items[i]->Visible ? 1 : 0;
        MenuPath path({place});
        ASSERT_NO_FATAL_FAILURE(ClickOnBar(frame_->MenuItem142));
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); })) << AnsiString(item->Caption).c_str();
    }

    std::string started_;
};

}  // namespace

// Logged in to the paper broker: 交易 lists the area's item with its key and the seat's programs; the area's item
// hides and shows the trading area with its check and the tool button, the first program starts, the second, which is
// not there, is told by its name.
TEST_F(TradeMenuWithPaperBroker, TheTradingMenusItemsToggleTheAreaAndStartThePrograms) {
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    TMFrame& f = *frame_;
    // The offset box, filled with the broker's words, draws them bold.
    ASSERT_GT(f.ComboBox1002->Items->Count, 0);
    LOGFONTA offsetFont{};
    ASSERT_GT(GetObjectA(f.ComboBox1002->Font->GetHandle(), sizeof offsetFont, &offsetFont), 0);
    EXPECT_GE(offsetFont.lfWeight, FW_BOLD);
    Save(f.Panel1012, "order_panel_offset_box");
    ASSERT_TRUE(f.MenuItem142->Visible);
    std::vector<std::string> captions;
    for (TMenuItem* item : Shown()) captions.push_back(AnsiString(item->Caption).c_str());
    EXPECT_EQ(captions, (std::vector<std::string>{"衡舟交易  F12", "-", "期货下单    F11", "股票"}));
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    const bool first = f.Panel7->Visible;
    EXPECT_EQ(f.N37->Checked, first);
    for (bool shown : {!first, first}) {
        ASSERT_NO_FATAL_FAILURE(ClickTradeItem(f.N37));
        ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Visible == shown; })) << shown;
        EXPECT_EQ(f.N37->Checked, shown);
        EXPECT_EQ(f.ToolButton17->Down, shown);
    }
    ASSERT_NO_FATAL_FAILURE(ClickTradeItem(Shown()[2]));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(started_); }));
    ASSERT_NO_FATAL_FAILURE(ClickTradeItem(Shown()[3]));
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "无法运行下单程序 股票 。  ");
    EXPECT_EQ(f.Panel7->Visible, first);
}

// What the buttons show, connected or with the server gone. 新闻 leaves the news view active: 背景资料 has no
// contract there, and the rest act on it.
constexpr const char* kToolButtonsSeen =
    "ToolButton1=none\nToolButton4=none\nToolButton5=none view:2003\nToolButton6=none\nToolButton7=none\n"
    "ToolButton8=none\nToolButton9=none\nToolButton14=none\nToolButton15=none\nToolButton16=none\n"
    "ToolButton17=none\nToolButton19=none\nLineBtn=check;\n";

// Every shown button of the main tool bar clicked where the bar draws it, in the bar's order, from the page's board:
// each shows its view, its dialog or message or flips its state, and the menu bar answers after it; a menu a button
// drops down is counted.
TEST_F(TradeMenusOnSimulator, EveryToolButtonDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(ClickEveryToolButton(seen));
    EXPECT_EQ(seen, kToolButtonsSeen);
}

// With the server gone by itself and the terminal trying again in the background, every button does as connected.
TEST_F(TradeMenusOnSimulator, WithTheServerGoneEveryToolButtonDoesItsWork) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(LoseServer());
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(ClickEveryToolButton(seen));
    EXPECT_EQ(seen, kToolButtonsSeen);
    EXPECT_EQ(GetConnectionState(), 0u);
}
