// The system items used through the running program: 联动 links the page's cells (the chart's own menu shows it),
// a second time zone moves the chart's time axis, and 打印 prints the active board into a file.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr int kMenuBarY = 12;
constexpr int kSystemX = 67, kToolsX = 379;
constexpr int kMenuBorder = 3, kMenuItem = 23;
constexpr const char* kCode = "cu2701";
// 系统's 视图 (its 联动 the seventh item) and 打印; 工具 as the menu bar shows it over a chart (no 板块) and its
// 时区设定.
constexpr int kViewItem = 2, kLinkItem = 6, kPrintItem = 5;
constexpr int kChartToolsX = 331, kZoneItem = 6;
// A point inside the chart; the 联动 row of the chart's menu, after eleven items and four separators.
constexpr int kChartX = 700, kChartY = 500, kChartLinkY = kMenuBorder + 11 * kMenuItem + 4 * 9 + kMenuItem / 2;
// The time axis's labels from 10:00 on (copper's night comes first), right of the pointer's time box at kChartX.
constexpr int kAxisLeft = 950, kAxisTop = 1038, kAxisRight = 1560, kAxisBottom = 1056;
// The print dialog's output file.
constexpr int kOutputX = 189, kOutputY = 118;

class SystemItemsScreen : public ScreenSession {
  protected:
    void TripleClick(int x, int y) {
        MoveTo(x, y);
        Shell("xdotool click --repeat 3 1");
    }
};

// 系统 > 视图 > 联动 links every cell of the page: the chart's own menu shows its 联动 ticked, and a second use
// unticks it. 工具 > 时区设定 with a second zone moves the chart's time axis into that zone at once and stores the
// choice; 交易所 brings the market's own times back.
TEST_F(SystemItemsScreen, LinkageTicksTheChartsOwnLinkAndTheTimeZoneMovesItsAxis) {
    std::ofstream(tree_.Cfg() + "/TimeZone.ini")
        << "[Parameter]\r\nTotalNum=1\r\n[Refer1]\r\nName=UTC+3\r\nTimeZone=3\r\n";
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    Grab trend;
    ASSERT_NO_FATAL_FAILURE(OpenTrendChart(frame, kCode, trend));

    // The chart's 联动 row: its check column against the same column in the menu as first shown (unlinked).
    auto chartMenu = [&](const std::string& name, Grab& g) {
        Click(kChartX, kChartY, 3);
        Window popup;
        EXPECT_TRUE(WaitForPopup(frame, 400, 900, popup, 20)) << "no chart menu";
        // Drawn once two grabs of the menu agree.
        Grab previous;
        EXPECT_TRUE(GrabUntil(
            name, g,
            [&](const Grab& s) {
                const bool still =
                    previous.width != 0 &&
                    s.SameAs(previous, popup.x, popup.y, popup.x + popup.width - 1, popup.y + popup.height - 1);
                previous = s;
                return still;
            },
            20));
        Key("Escape");
        WindowGone(popup.id);
        return popup;
    };
    Grab unlinked;
    const Window popup = chartMenu("chart_menu_unlinked", unlinked);
    const int checkY = popup.y + kChartLinkY;
    auto linkTicked = [&](const std::string& name) {
        Grab g;
        chartMenu(name, g);
        return g.Differing(unlinked, popup.x + 2, checkY - 8, popup.x + 22, checkY + 8) > 10;
    };
    auto useLinkage = [&] {
        Window system, view;
        OpenMenu(frame, kSystemX, system);
        MoveTo(system.x + 40, system.y + kMenuBorder + kViewItem * kMenuItem + kMenuItem / 2);
        Click(system.x + 40, system.y + kMenuBorder + kViewItem * kMenuItem + kMenuItem / 2);
        ASSERT_TRUE(WaitForOther({frame.id, system.id}, 100, 100, view)) << "no 视图 sub-menu";
        MoveTo(view.x + 40, view.y + kMenuBorder + kLinkItem * kMenuItem + kMenuItem / 2);
        Click(view.x + 40, view.y + kMenuBorder + kLinkItem * kMenuItem + kMenuItem / 2);
        WindowGone(view.id);
    };
    ASSERT_NO_FATAL_FAILURE(useLinkage());
    EXPECT_TRUE(linkTicked("chart_menu_linked")) << "联动 did not link the chart";
    ASSERT_NO_FATAL_FAILURE(useLinkage());
    EXPECT_FALSE(linkTicked("chart_menu_unlinked_again")) << "联动 again did not unlink the chart";

    // The axis labels right of the morning, away from the pointer's time box.
    auto axis = [&](const std::string& name) {
        MoveTo(kScreenWidth / 2, kMenuBarY);
        Grab g;
        g.Load(GrabScreen(name));
        return g;
    };
    auto chooseZone = [&](int item) {
        Window tools, zones;
        OpenMenu(frame, kChartToolsX, tools);
        MoveTo(tools.x + 40, tools.y + kMenuBorder + kZoneItem * kMenuItem + kMenuItem / 2);
        Click(tools.x + 40, tools.y + kMenuBorder + kZoneItem * kMenuItem + kMenuItem / 2);
        ASSERT_TRUE(WaitForOther({frame.id, tools.id}, 50, 2 * kMenuItem, zones)) << "no 时区设定 sub-menu";
        MoveTo(zones.x + 30, zones.y + kMenuBorder + item * kMenuItem + kMenuItem / 2);
        Click(zones.x + 30, zones.y + kMenuBorder + item * kMenuItem + kMenuItem / 2);
        WindowGone(zones.id);
    };
    const Grab market = axis("axis_market");
    ASSERT_NO_FATAL_FAILURE(chooseZone(1));
    Grab shifted;
    EXPECT_TRUE(GrabUntil(
        "axis_shifted", shifted,
        [&](const Grab& g) { return g.Differing(market, kAxisLeft, kAxisTop, kAxisRight, kAxisBottom) > 50; }, 20))
        << "the time axis did not move into the chosen zone";
    EXPECT_EQ(IniValue(tree_.User() + "/Setting.ini", "Parameter", "TimeZone"), "1") << "the zone was not stored";
    ASSERT_NO_FATAL_FAILURE(chooseZone(0));
    Grab back;
    EXPECT_TRUE(GrabUntil(
        "axis_back", back,
        [&](const Grab& g) { return g.SameAs(market, kAxisLeft, kAxisTop, kAxisRight, kAxisBottom); }, 20))
        << "交易所 did not bring the market's times back";
}

// 系统 > 打印 with the board active: the print dialog, its output file set into the tree, prints the board's page
// as a PDF file.
TEST_F(SystemItemsScreen, PrintPutsTheActiveBoardOnAPage) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    Window system, dialog;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kSystemX, system));
    MoveTo(system.x + 40, system.y + kMenuBorder + kPrintItem * kMenuItem + kMenuItem / 2);
    Click(system.x + 40, system.y + kMenuBorder + kPrintItem * kMenuItem + kMenuItem / 2);
    ASSERT_TRUE(WaitForOther({frame.id, system.id}, 300, 150, dialog)) << "no print dialog";
    // Keys sent before the dialog has the keyboard go to the frame and the path comes out short.
    ASSERT_TRUE(WaitForFocus(dialog)) << "the print dialog did not take the keyboard";
    const std::string file = tree_.Root() + "/board.pdf";
    TripleClick(dialog.x + kOutputX, dialog.y + kOutputY);
    Key("ctrl+a");
    Type(file);
    GrabScreen("print_dialog");
    Key("Return");
    // The file is whole once its end mark is written.
    std::string printed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((printed = ReadPath(file)).find("%%EOF") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_NE(printed.find("%%EOF"), std::string::npos) << "no whole file printed to " << file;
    EXPECT_EQ(printed.substr(0, 5), "%PDF-");
    EXPECT_NE(printed.find("/Subtype /Image"), std::string::npos) << "the board's picture is not on the page";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
