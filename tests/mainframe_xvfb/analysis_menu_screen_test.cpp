// The main window's "分析" menu on a real display, opened by a click on the menu bar over a candlestick chart: over
// a stock's chart its drop-down lists 除权状态(&W) and its indicator groups, over a futures chart it does not list
// 除权状态. Grabbed from the screen (saved as PNG files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "charts/tech_form.h"
#include "controls/menu_bar.h"
#include "formula/index_store.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "testing/harness.h"
#include "tests/shared/frame_services.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/table_fixture.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/screen_grab.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/ole2.h"
#include "win32/winuser.h"

namespace {

vxtest::MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder, const std::string& variety) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 100;
    m.varieties = {{10, variety, {{930, 1130}, {1300, 1500}}}};
    return m;
}

class AnalysisMenuScreen : public testing::Test {
  protected:
    AnalysisMenuScreen() {
        OleInitialize(nullptr);
        RegisterTechChart();
        // The skins the build draws, so the frame's top strip and its menu bar take their heights.
        std::filesystem::copy(VX_GENERATED_SKINS, shipped_.Tree().Program() + "/skin",
                              std::filesystem::copy_options::recursive);
        frame_ = shipped_.Make(true);
        markets_ = std::make_unique<vxtest::MarketTree>(
            std::vector<vxtest::MarketSetup>{Market(1000, 0, "sh", "SHSE2"), Market(2000, 1, "fu", "CU")});
        markets_->NameTable("sh", {{"000001", "上证指数"}, {"600000", "浦发银行"}});
        markets_->NameTable("fu", {{"cu2501", "沪铜2501"}});
        EXPECT_TRUE(markets_->Init());
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_->Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
    }
    ~AnalysisMenuScreen() override {
        vxtest::InstallDefaultPopupMenuChooser();
        shipped_.Close(false);
        markets_.reset();
        CVxIndexManager::Instance()->Clear();
        RegisterViewClass(ViewKind::KLine, nullptr);
        OleUninitialize();
    }
    TTechForm* Chart(int market, int row) {
        TMultiViewMain* page = FramePageView(frame_->Page);
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        if (!cell) return nullptr;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::KLine, a);
        a.contract.Set(STKPTR(GetMarket(market)->nameTable + row));
        auto* chart = dynamic_cast<TTechForm*>(page->CreateView(cell->node, a, true, 1, true));
        if (chart) {
            EXPECT_TRUE(vxtest::PumpUntil([&] { return chart->shown != 0; }));
        }
        return chart;
    }
    // Opens "分析" by a click on its place in the menu bar; the drop-down's item texts, grabbed and saved.
    std::vector<std::string> OpenAnalysis(const char* grabName) {
        EMenuBar* bar = frame_->MenuBar.get();
        int index = -1;
        TMenuItem* root = frame_->MainMenu1->GetItems();
        for (int i = 0, visible = 0; i < root->GetCount(); ++i) {
            TMenuItem* top = root->GetItem(i);
            if (!top->Visible) continue;
            if (top == frame_->MenuItem117) index = visible;
            ++visible;
        }
        EXPECT_GE(index, 0) << "分析 not on the bar";
        if (index < 0) return {};
        std::vector<std::string> texts;
        bool seen = false;
        HWND menuWindow = nullptr;
        // The chooser is asked again while the drop-down stays open: its texts are read at once, its picture once
        // it is painted (white item rows), then Escape closes it.
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
            if (seen) return false;
            if (texts.empty())
                for (int i = 0; i < GetMenuItemCount(r.menu); ++i) {
                    char text[160] = {};
                    GetMenuStringA(r.menu, UINT(i), text, sizeof text, MF_BYPOSITION);
                    texts.push_back(text);
                }
            RECT box{};
            GetWindowRect(r.menuWindow, &box);
            const int w = box.right - box.left, h = box.bottom - box.top;
            std::vector<COLORREF> pixels;
            if (w <= 40 || h <= 0 || !VclGrabScreen(box.left, box.top, w, h, pixels) ||
                pixels[size_t(h / 2) * size_t(w) + size_t(w - 20)] != RGB(255, 255, 255))
                return false;
            packgrab::SavePng(grabName, pixels, w, h);
            seen = true;
            menuWindow = r.menuWindow;
            PostMessageA(r.menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            return false;
        });
        const RECT item = bar->ItemRects()[size_t(index)];
        vxtest::Click(bar->hwnd, item.left + 6, 12);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return seen; })) << "no drop-down";
        // The chooser stays until Escape has closed the drop-down it answers.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !menuWindow || !IsWindowVisible(menuWindow); }));
        vxtest::InstallDefaultPopupMenuChooser();
        return texts;
    }
    static bool Lists(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }

    vxtest::ShippedSettingsFrame shipped_;
    TMFrame* frame_ = nullptr;
    std::unique_ptr<vxtest::MarketTree> markets_;
};

TEST_F(AnalysisMenuScreen, OverAStockChartTheDropDownListsExRightsAndOverFuturesItDoesNot) {
    TTechForm* stock = Chart(0, 1);
    ASSERT_NE(stock, nullptr);
    frame_->N42->Click();
    const std::vector<std::string> overStock = OpenAnalysis("analysis_menu_stock");
    EXPECT_TRUE(Lists(overStock, "除权状态(&W)"));
    EXPECT_TRUE(Lists(overStock, "选择指标(&I)"));
    EXPECT_TRUE(frame_->N42->Checked) << "前复权, the chart's mode";
    EXPECT_GT(frame_->I1->Count, 0) << "the indicator groups";

    ASSERT_NE(Chart(1, 0), nullptr);
    const std::vector<std::string> overFutures = OpenAnalysis("analysis_menu_futures");
    ASSERT_FALSE(overFutures.empty());
    EXPECT_FALSE(Lists(overFutures, "除权状态(&W)"));
}

// A group without indicators (as "其它" is when the user has put none there) is greyed under 选择指标, so it is no
// item that runs nothing; a group with indicators opens its list.
TEST_F(AnalysisMenuScreen, AnIndicatorGroupWithoutIndicatorsIsGreyed) {
    auto* empty = new CVxIndexGroup;
    empty->SetName("空组");
    CVxIndexManager::Instance()->AddGroup(empty);
    ASSERT_NE(Chart(1, 0), nullptr);
    ASSERT_FALSE(OpenAnalysis("analysis_menu_groups").empty());
    int groups = 0;
    for (int i = 0; i < frame_->I1->Count; ++i) {
        TMenuItem* group = frame_->I1->Items[i];
        EXPECT_EQ(group->Enabled, group->Count > 0) << AnsiString(group->Caption).c_str();
        if (std::string(AnsiString(group->Caption).c_str()) == "空组") {
            EXPECT_FALSE(group->Enabled);
            ++groups;
        }
    }
    EXPECT_EQ(groups, 1);
    EXPECT_GT(frame_->I1->Count, 1) << "the groups with indicators besides";
}

}  // namespace
