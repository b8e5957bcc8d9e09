// The system, page and analysis menus on a real display, on the terminal logged in to the quote simulator, every
// shown item opened from the menu bar and clicked in its drop-down as a user clicks, with the view it needs active:
// each shows its dialog or message, flips its check, changes the page's cells or the active view, or shows its
// window, and comes back to the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mainframe/page_bar.h"
#include "net/request_queue.h"
#include "tests/mainframe_xvfb/menu_tree_fixture.h"

using namespace vxtest;

namespace {

std::vector<std::vector<int>> LeavesOf(TMFrame* frame, TMenuItem* top) {
    std::vector<std::vector<int>> paths;
    const int index = frame->MainMenu1->Items->IndexOf(top);
    if (index >= 0) Leaves(top, {index}, paths);
    return paths;
}

}  // namespace

class MenuTreeViews : public MenuTreeOnSimulator {
  protected:
    std::string WalkTop(TMenuItem* top, EffectRecorder& effects) {
        EXPECT_TRUE(PeekMenu(top));
        return Walk(LeavesOf(frame_, top), effects);
    }
    // The active cell switched through 页面 > 窗口内容.
    void ShowInCell(TMenuItem* item, ViewKind kind) {
        ClickMenuItem(item);
        ASSERT_TRUE(PumpUntil([&] {
            return frame_->Page && frame_->Page->ActiveCell() >= 0 &&
                   frame_->Page->CellViewKind(frame_->Page->ActiveCell()) == kind;
        }));
    }
};

// Over the page's board, connected: each item of 系统 (视图 included) asks before disconnecting or closing, zooms
// the cell, flips its check, opens the capture, prints through the print dialog or opens the password dialog.
TEST_F(MenuTreeViews, EveryShownItemOfTheSystemMenuDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    EffectRecorder effects(opener_);
    effects.Watch([this] { return OnShow(); });
    CommonDialogs print;
    print.Cancel();
    EXPECT_EQ(WalkTop(frame_->N1, effects),
              "C1=box:断开与服务器的连接？  ;\n"
              "N54=zoomed;\n"
              "MenuItem95=check;\nN51=check;\nMenuItem94=check;\nT1=check;\nMenuItem100=check;\n"
              "MenuItem103=check;\nN11=check;\nQ1=check;\n"
              "N71=dialog:;\n"
              "MenuItem109=box:对默认页面所作的修改不会被保存，是否另存当前页面？  ;\n"
              "MenuItem90=none\n"
              "N73=dialog:更改登录密码;\n");
    EXPECT_EQ(print.Asked().size(), 1u) << "打印 asks for the printer";
    EXPECT_TRUE(IsWindowVisible(frame_->GetHandle()));
}

// Over the page's board: a new page starts blank, saving asks for the blank cell's content first, the page manager
// opens, the auto-save check flips, a page of the import list asks to save the current one and shows its board,
// splitting adds cells, and each content item shows its view in the active cell.
TEST_F(MenuTreeViews, EveryShownItemOfThePageMenuDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    EffectRecorder effects(opener_);
    effects.Watch([this] { return OnShow(); });
    EXPECT_EQ(WalkTop(frame_->N7, effects),
              "N10=view:blank;\n"
              "N12=box:请先指定空白窗口的内容。  ;\n"
              "N19=box:请先指定空白窗口的内容。  ;\n"
              "N53=dialog:页面管理;\n"
              "N17=check;\n"
              "起始页=box:是否保存当前页面？  ;view:board;tab:沪铜;\n"
              "N57=none\n"
              "N58=cells:2;\nN59=cells:3;\n"
              "N14=none\nTICK1=view:trend;days:1;\nN15=none\nN16=view:kline;period:8;panes:K+MA/VOL/"
              "MACD;exrights:0;\nT5=view:tboard;\n");
}

// Over a candlestick chart clicked into focus (分析 is on the bar only over a chart): every shown item of 分析 is
// clicked; the rows below are those whose work shows outside the chart's own drawing: its dialogs, its drawing-tool
// window, its period and axis checks.
TEST_F(MenuTreeViews, TheAnalysisMenusItemsOverACandlestickChartShowTheirDialogsPeriodsAndChecks) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    EffectRecorder effects(opener_);
    effects.Watch([this] { return OnShow(); });
    ASSERT_NO_FATAL_FAILURE(ShowInCell(frame_->N16, ViewKind::KLine));
    // 区间统计 works on the bars shown: they come from the simulator after the chart.
    TMultiViewMain* page = FramePageView(frame_->Page);
    auto* chart = dynamic_cast<TTechForm*>(page ? page->FindView(ViewKind::KLine, true) : nullptr);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return chart->axisCount > 0; }, 60000)) << "no bars came";
    HWND cell = frame_->Page->ActiveCellWindow();
    RECT r{};
    GetClientRect(cell, &r);
    Click(cell, r.right / 2, r.bottom / 2);
    ASSERT_TRUE(PumpUntil([&] { return frame_->MenuItem117->Visible; }));
    const std::string seen = WalkTop(frame_->MenuItem117, effects);
    std::map<std::string, std::string> effect;
    for (size_t at = 0, end; (end = seen.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = seen.substr(at, end - at);
        const size_t eq = line.find('=');
        effect[line.substr(0, eq)] = line.substr(eq + 1);
    }
    const std::pair<const char*, const char*> rows[] = {
        {"Line1", "form:画线;"},
        {"Line19", "box:删除所有的自画线吗？  ;form:画线;"},
        {"Line28", "check;"},
        {"N81", "dialog:指标管理;"},
        {"MenuItem120", "period:9;check;"},
        {"MenuItem121", "period:10;check;"},
        {"N23", "period:11;check;"},
        {"N27", "dialog:任意天技术分析;"},
        {"N28", "period:1;check;"},
        {"N31", "period:2;check;"},
        {"MenuItem122", "period:4;check;"},
        {"MenuItem123", "period:5;check;"},
        {"MenuItem124", "period:6;check;"},
        {"MenuItem125", "period:7;check;"},
        {"N1201", "period:13;check;"},
        {"N241", "period:14;check;"},
        {"N29", "dialog:任意分钟技术分析;"},
        {"V1", "check;"},
        {"P1", "check;"},
        {"Q2", "dialog:沪样本01 区间统计;"},
        {"MenuItem127", "box:请先选中要修改参数的指标。  ;"},
        {"R3", "dialog:参考线;"},
        {"N40", "none"},
        {"N42", "exrights:1;"},
        {"N43", "exrights:2;"},
    };
    for (const auto& [name, expected] : rows) EXPECT_EQ(effect[name], expected) << name;
    EXPECT_GE(effect.size(), 60u) << seen;
    // Its hidden items, tried as a user tries them.
    std::vector<TMenuItem*> hidden;
    Unreachables(frame_->MenuItem117, hidden);
    std::string reach;
    for (TMenuItem* item : hidden) reach += std::string(AnsiString(item->Name).c_str()) + "=" + Reach(item) + "\n";
    EXPECT_EQ(reach, "D1=not listed\nL2=not listed\n");
}

// Over a trend chart clicked into focus 分析 is off the bar (it belongs to the candlestick chart alone), so none of
// its items can be reached; over the candlestick chart it is back.
TEST_F(MenuTreeViews, TheAnalysisMenuIsOffTheBarOverATrendChart) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    for (auto [item, kind] : {std::pair{frame_->TICK1, ViewKind::Trend}, std::pair{frame_->N16, ViewKind::KLine}}) {
        ASSERT_NO_FATAL_FAILURE(ShowInCell(item, kind));
        HWND cell = frame_->Page->ActiveCellWindow();
        RECT r{};
        GetClientRect(cell, &r);
        Click(cell, r.right / 2, r.bottom / 2);
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
        EXPECT_EQ(Reach(frame_->MenuItem117), kind == ViewKind::Trend ? "off the bar" : "on the bar");
    }
}

// 数据刷新, from the menu or its tool button, over a chart reloads the chart's data: the chart's cached files go and
// it asks the server again, the trend chart for its deals (its day's trend too, but the request queue drops a trend
// request equal to one completed less than a second before), the candlestick chart for its bars; over a board there
// is nothing to reload and nothing is asked.
TEST_F(MenuTreeViews, TheRefreshItemReloadsATrendOrCandlestickChartAndLeavesABoardAlone) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    // The history requests the server has received, by kind.
    const std::map<uint8_t, std::string> kinds = {{10, "trend"},   {11, "deals"}, {12, "bars"},
                                                  {18, "weights"}, {20, "ticks"}, {31, "past trend"}};
    auto asked = [&] {
        std::map<std::string, int> count;
        for (const quotesim::Frame& f : sim_.Requests(quotesim::Channel::Info))
            if (auto it = kinds.find(f.fields.type); it != kinds.end()) ++count[it->second];
        return count;
    };
    auto refreshButton = [&] {
        TToolButton* b = frame_->ToolButton9;
        Click(frame_->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
    };
    struct Case {
        const char* row;
        TMenuItem* shows;  // the content item that puts the view in the active cell; none: the page's board
        ViewKind kind;
        const char* waitsFor;  // the request the chart's first load makes and its reload makes again
        bool button;           // the tool button, not the menu item
        const char* effect;
    };
    const Case cases[] = {
        {"board, menu", nullptr, ViewKind::QuoteBoard, nullptr, false, "none"},
        {"board, button", nullptr, ViewKind::QuoteBoard, nullptr, true, "none"},
        {"trend, menu", frame_->N15, ViewKind::Trend, "deals", false, "asked:deals;"},
        {"kline, button", frame_->N16, ViewKind::KLine, "bars", true, "asked:bars;"},
    };
    ASSERT_TRUE(frame_->ToolButton9->Visible);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.shows) {
            ASSERT_NO_FATAL_FAILURE(ShowInCell(c.shows, c.kind));
        }
        ASSERT_EQ(frame_->Page->CellViewKind(frame_->Page->ActiveCell()), c.kind);
        // The view's first load asked for its data and had its answer before the reload is tried: a reload while
        // that request is still owed waits for its answer rather than asking again.
        if (c.waitsFor) {
            ASSERT_TRUE(PumpUntil([&] { return asked()[c.waitsFor] > 0 && TheRequestQueue.Pending() == 0; }));
        }
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
        const std::map<std::string, int> before = asked();
        if (c.button) {
            refreshButton();
        } else {
            // 工具 looked into first: its opening hides 报价栏目 away from a board, which moves 数据刷新 up a row.
            ASSERT_TRUE(PeekMenu(frame_->MenuItem143));
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N22));
        }
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
        if (c.waitsFor) {
            EXPECT_TRUE(PumpUntil([&] { return asked()[c.waitsFor] > before.at(c.waitsFor); }));
        }
        // Over a chart its own request; over a board any.
        std::string effect;
        for (const auto& [kind, n] : asked())
            if ((!c.waitsFor || kind == c.waitsFor) && n > (before.count(kind) ? before.at(kind) : 0))
                effect += "asked:" + kind + ";";
        EXPECT_EQ(effect.empty() ? "none" : effect, c.effect);
    }
}

namespace {

// Two pages of the user's own, PageA and PageB, copies of the start page under their names, beside the start page
// in 页面 › 导入页面.
void LayUserPages(const RuntimeTree& tree) {
    std::ifstream in(tree.Cfg() + "/vavuri0.ppg", std::ios::binary);
    const std::string start{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(start.size(), 72u);
    std::filesystem::create_directories(tree.User());
    int number = 0;
    for (const char* name : {"PageA", "PageB"}) {
        std::string page = start;
        std::fill(page.begin() + 8, page.begin() + 72, '\0');  // the name field after the magic
        page.replace(8, strlen(name), name);
        std::ofstream(tree.User() + "/vxpage" + std::to_string(number++) + ".ppg", std::ios::binary) << page;
    }
}

}  // namespace

class PagesOnSimulator : public MenuTreeOnSimulator {
  protected:
    PagesOnSimulator() : MenuTreeOnSimulator([this] { LayUserPages(markets_.Tree()); }) {}

    // 页面 › 导入页面 › the page of that name clicked; done once the page holds it.
    void ImportPage(const std::string& name) {
        int number = 0;
        for (int i = 0; i < frame_->N8->Count; ++i)
            if (AnsiString(frame_->N8->Items[i]->Caption).c_str() == name) number = int(frame_->N8->Items[i]->Tag);
        ASSERT_GT(number, 0) << name << " is not listed";
        const std::string path = GetPageSide()->PageAt(number - 1).path;
        ASSERT_TRUE(PeekMenu(frame_->N7));
        for (int i = 0; i < frame_->N8->Count; ++i)
            if (frame_->N8->Items[i]->Tag == number) {
                ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N8->Items[i]));
                break;
            }
        ASSERT_TRUE(PumpUntil([&] { return frame_->Page && frame_->Page->PageName() == path; })) << name;
    }
    // The page's cells by view, and the candlestick chart's indicators by pane: "board kline K+MA/VOL/KDJ".
    std::string Cells() const {
        std::string cells;
        for (int i = 0; i < frame_->Page->CellCount(); ++i)
            cells += (i ? " " : "") + ViewKindName(frame_->Page->CellViewKind(i));
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (auto* chart = dynamic_cast<TTechForm*>(page ? page->FindView(ViewKind::KLine, true) : nullptr)) {
            cells += " ";
            bool first = true;
            for (const CVxIndex* pane : chart->panes) {
                if (!pane) continue;
                cells += first ? "" : "/";
                first = false;
                for (const CVxIndex* index = pane; index; index = index->next)
                    cells += std::string(index == pane ? "" : "+") + index->name;
            }
        }
        return cells;
    }
    // The active cell switched through 页面 > 窗口内容.
    void ShowInCell(TMenuItem* item, ViewKind kind) {
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(item));
        ASSERT_TRUE(PumpUntil([&] {
            return frame_->Page->ActiveCell() >= 0 && frame_->Page->CellViewKind(frame_->Page->ActiveCell()) == kind;
        }));
    }
    // 特色功能 › 选择指标 › the indicator, over the active cell's candlestick chart clicked into focus.
    void ChooseIndicator(const std::string& name) {
        HWND cell = frame_->Page->ActiveCellWindow();
        RECT r{};
        GetClientRect(cell, &r);
        Click(cell, r.right / 2, r.bottom / 2);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == cell || IsChild(cell, GetFocus()); }));
        ASSERT_TRUE(PeekMenu(frame_->N70));  // its opening builds the indicator groups
        std::vector<std::vector<int>> leaves;
        Leaves(frame_->N82, {frame_->MainMenu1->Items->IndexOf(frame_->N70), frame_->N70->IndexOf(frame_->N82)},
               leaves);
        for (const std::vector<int>& path : leaves) {
            TMenuItem* item = Resolve(frame_->MainMenu1->Items, path);
            const std::string caption = AnsiString(item->Caption).c_str();
            if (caption.substr(0, caption.find(' ')) != name) continue;
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(item));
            ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
            return;
        }
        FAIL() << name << " is not in the menu";
    }
};

// With 自动保存页面 ticked, a cell turned into a candlestick chart with KDJ in its last pane is still there after
// 页面 › 导入页面 › another page and back: on the start page as on a page of the user's own.
TEST_F(PagesOnSimulator, APageLeftThroughTheImportListKeepsItsChartAndIndicatorWithAutomaticSave) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_TRUE(frame_->N17->Checked) << "自动保存页面 is ticked on a fresh start";
    for (const char* name : {"起始页", "PageA"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(ImportPage(name));
        const std::string shipped = Cells();
        ASSERT_NO_FATAL_FAILURE(ShowInCell(frame_->N16, ViewKind::KLine));
        ASSERT_NO_FATAL_FAILURE(ChooseIndicator("KDJ"));
        ASSERT_TRUE(PumpUntil([&] { return Cells().find("/KDJ") != std::string::npos; })) << Cells();
        const std::string changed = Cells();
        ASSERT_NE(changed, shipped);
        ASSERT_NO_FATAL_FAILURE(ImportPage("PageB"));
        ASSERT_NO_FATAL_FAILURE(ImportPage(name));
        EXPECT_TRUE(PumpUntil([&] { return Cells() == changed; })) << Cells() << " instead of " << changed;
    }
}
