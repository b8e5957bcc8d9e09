// Page cells: request ids, the first showing, the blank cell's hint, the popup menu, activation and the order panel
// link, and keys sent to the page.
#include <gtest/gtest.h>

#include "core/util_globals.h"
#include "tests/shared/page_fixture.h"

namespace {

using namespace vxtest;

using Cells = PageTest;

// Drives the cells of a real page with posted messages, clicks and keys, and pumps messages until
// the expected state appears. ProbeView records the calls it receives, while the fixture's host
// and services record subscription updates, tool bar changes and order panel links. A pump stops
// as soon as its condition holds, so where nothing more may happen, the tests drain the queue or
// wait for another sign that the input was handled.
TEST_F(Cells, FirstShowingRunsOnceAndAsksForOneSubscriptionUpdate) {
    MakePage(600, 400);
    auto* probe = new ProbeView(page, ViewKind::Trend);
    // The second cell's request ids start 16 above the first cell's, which leaves each of the two
    // a range of its own.
    EXPECT_EQ(probe->requestBase, Cell(0)->requestBase + 16);
    const int before = host.subscriptionUpdates;
    PostMessageA(probe->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return host.subscriptionUpdates == before + 1; }));
    PostMessageA(probe->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    // A second showing has no effect to wait for, so the queue is emptied before the counts are
    // compared.
    Drain();
    EXPECT_EQ(probe->shownCalls, 1);
    EXPECT_EQ(probe->shown, 1);
    EXPECT_EQ(host.subscriptionUpdates, before + 1);
    delete probe;
    EXPECT_EQ(page->CellCount(), 1);
}

TEST_F(Cells, BlankHintStandsBetween15AndAtMost150) {
    // The right edge keeps 30 short of the width until it reaches 150: width 150 gives 120, 180
    // gives exactly 150, and 181 and 400 stay there.
    for (auto [width, right] : std::vector<std::pair<int, int>>{{150, 120}, {181, 150}, {180, 150}, {400, 150}}) {
        RECT r = BlankHintRect(width);
        EXPECT_EQ((std::vector<int>{int(r.left), int(r.top), int(r.right), int(r.bottom)}),
                  (std::vector<int>{15, 15, right, 40}))
            << width;
    }
}

TEST_F(Cells, WebPageItemShowsOnlyWhenTheSettingAllowsIt) {
    for (auto [setting, expected] : std::vector<std::pair<std::string, bool>>{{"", false}, {"2", false}, {"1", true}}) {
        // Written before MakePage, so the page and its cells are made under this setting. The
        // empty case writes a file without the key.
        tree.WriteFile("vexa/cfg/Setting.ini", setting.empty() ? "" : "[Option]\r\nEnableCreateWebPage=" + setting);
        MakePage(600, 400);
        TMultiViewChild* cell = Cell(0);
        // Both start as the opposite of what is expected, so a menu callback that never ran fails
        // the checks below.
        bool visible = !expected, enabled = !expected;
        std::string zoomCaption;
        {
            PopupMenus menus;
            // The menu items are read while the menu is up and copied into locals, because the
            // checks run after it has closed.
            menus.Choose(0, [&] {
                visible = cell->NMVCWeb->GetVisible();
                enabled = cell->NMVCWeb->GetEnabled();
                zoomCaption = cell->NMVCZoom->GetCaption().c_str();
                return true;
            });
            Click(cell->GetHandle(), 40, 40, 2);
            ASSERT_TRUE(PumpUntil([&] { return menus.Shown().size() == 1; }));
        }
        EXPECT_EQ(visible, expected) << setting;
        EXPECT_EQ(enabled, expected) << setting;
        EXPECT_EQ(zoomCaption, "放大");
        delete page;
        // Each turn makes its own page; the null keeps the deleted one from being used after the
        // last turn.
        page = nullptr;
    }
}

TEST_F(Cells, ActivationShowsTheKindsToolsAndLinksTheOrderPanel) {
    MakePage(600, 400);
    TMultiViewChild* a = Cell(0);
    PostMessageA(Page(), WM_CELL_SPLIT_V, 0, reinterpret_cast<LPARAM>(a));
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    Settle();
    TMultiViewChild* b = Cell(1);
    // The kinds are written straight into the attributes, so both stay plain cells while
    // activation sees a chart and a quote board.
    b->attr.kind = ViewKind::KLine;
    a->attr.kind = ViewKind::QuoteBoard;

    // Cleared after the split, so that the exact comparisons below see only what the click causes.
    services.tools.clear();
    services.links.clear();
    // Set to a value the click must undo; its return to 0 shows that the click was handled.
    HotKeysBlocked = 1;
    Click(b->GetHandle(), 50, 50);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell == b; }));
    // Drawing tools shown, block menu hidden, period buttons shown; the contract goes to the order panel.
    EXPECT_EQ(services.tools, (std::vector<int>{0 * 2 + 1, 3 * 2 + 0, 2 * 2 + 1}));
    EXPECT_EQ(services.links, (std::vector<int>{1}));
    EXPECT_EQ(HotKeysBlocked, 0);

    // Clicking the active candlestick cell again links it again and gives it the focus.
    SetFocus(Page());
    Click(b->GetHandle(), 60, 60);
    ASSERT_TRUE(PumpUntil([&] { return services.links.size() == 2; }));
    EXPECT_EQ(GetFocus(), b->GetHandle());

    Click(a->GetHandle(), 50, 50);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell == a; }));
    // Three links by now: the chart cell activated, the chart cell clicked again, and the quote
    // board activated.
    const size_t links = services.links.size();
    const int releases = services.periodReleases;
    EXPECT_EQ(links, 3u);
    // An active quote board clicked again neither relinks nor touches the tool bar.
    HotKeysBlocked = 1;
    Click(a->GetHandle(), 60, 60);
    // Waiting for the flag proves that the click got through; without it, unchanged counts could
    // just mean that nothing had been handled yet.
    ASSERT_TRUE(PumpUntil([&] { return HotKeysBlocked == 0; }));
    EXPECT_EQ(services.links.size(), links);
    EXPECT_EQ(services.periodReleases, releases);
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(b->active, 0);
}

TEST_F(Cells, KeyPressedOnThePageReachesTheActiveCell) {
    MakePage(600, 400);
    auto* probe = new ProbeView(page, ViewKind::Trend);
    // The key is sent to the page's window, which passes it to the active cell, so the probe has
    // to be active first.
    probe->Activate();
    PressKey(Page(), VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return !probe->keys.empty(); }));
    EXPECT_EQ(probe->keys[0], UINT(VK_NEXT));
    delete probe;
    // Deleting the active cell must leave no pointer to it in the page.
    EXPECT_EQ(page->ActiveCell, nullptr);
}

}  // namespace
