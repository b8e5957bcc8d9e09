// A user block end to end: made in 板块设置(&B) (its name typed, three futures and an option picked from the market
// tree's blocks, one of them by its code), opened from 板块 > 自选板块 the board lists exactly its four contracts;
// chosen for the quote strip through the strip's own menu, the strip shows its four cards, and still does once the
// program has started again on the same tree.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr int kMenuBarY = 12;
constexpr int kSystemX = 67, kBlocksX = 300, kToolsX = 379;
// Drop-down rows: a 3-pixel border, items of 23 pixels, separators of 9.
constexpr int kMenuBorder = 3, kMenuItem = 23, kSeparator = 9;
// 工具's 板块设置(&B), the sixteenth item; 板块's 自选板块 after sixteen items and two separators.
constexpr int kBlockSetupItem = 15;
// 系统's 退出系统, the fifth item.
constexpr int kExitItem = 4;
constexpr int kUserBlocksY = kMenuBorder + 16 * kMenuItem + 2 * kSeparator + kMenuItem / 2;
// 板块's 期货板块, after the market tree's fifteen items and a separator; its third block, 郑州商品期交所.
constexpr int kFuturesGroupY = kMenuBorder + 15 * kMenuItem + kSeparator + kMenuItem / 2;
constexpr int kZhengzhouItem = 2;
// In the block list: 新建, 修改 and 确定.
constexpr int kNewX = 8 + 35, kChangeX = 84 + 35, kNewY = 292 + 11, kListOkX = 405 + 35, kListOkY = 292 + 11;
// In the block editor: the name, the code, the market tree's rows (16 pixels from the first), 添加 and 确定.
constexpr int kNameX = 70 + 80, kNameY = 8 + 10, kCodeX = 388 + 45, kCodeY = 8 + 10;
constexpr int kTreeX = 420, kTreeFirstY = 67, kTreeRow = 16;
constexpr int kFuturesExchangeRow = 2, kFuturesOptionsRow = 9;  // 上海期货交易所, 上期所期权, both closed
constexpr int kAddX = 238 + 40, kAddY = 96 + 12, kEditorOkX = 492 + 37, kEditorOkY = 285 + 12;
constexpr const char* kBlockName = "MyOptions";
constexpr int kMembers = 4;

// The board: its title row found down a column left of the row numbers, as the start board's test finds it.
constexpr int kProbeX = 40, kNumbersLeft = 60, kNumbersRight = 110;

// The quote strip's cards: two a row down the right edge, each as high as this.
constexpr int kStripLeft = 1625, kCardTop = 70, kCardHeight = 96;

class BlockMenuScreen : public ScreenSession {
  protected:
    // 工具 > 板块设置(&B), then a button of the block list (新建 or 修改): the editor over the list.
    void OpenBlockEditor(const Window& frame, int buttonX, Window& list, Window& editor) {
        Window tools;
        ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kToolsX, tools));
        const int setupY = tools.y + kMenuBorder + kBlockSetupItem * kMenuItem + kMenuItem / 2;
        MoveTo(tools.x + 40, setupY);
        Click(tools.x + 40, setupY);
        ASSERT_TRUE(WaitForPopup(frame, 700, 500, list, 20, 300, 200)) << "no block list";
        Click(list.x + buttonX, list.y + kNewY);
        ASSERT_TRUE(WaitForOther({frame.id, list.id}, 500, 250, editor)) << "no block editor";
    }
    // Cards in the frame colour in the strip's first two rows and none below them: the strip shows four cards.
    std::function<bool(const Grab&)> FourCards() {
        const uint32_t frameColour = SchemeColour(31);
        return [frameColour](const Grab& g) {
            return g.Count(frameColour, kStripLeft, kCardTop, kScreenWidth, kCardTop + 2 * kCardHeight - 4) > 100 &&
                   g.Count(frameColour, kStripLeft, kCardTop + 2 * kCardHeight + 4, kScreenWidth,
                           kCardTop + 4 * kCardHeight) == 0;
        };
    }
};

TEST_F(BlockMenuScreen, AUserBlockMadeInTheEditorShowsOnTheBoardAndStaysInTheStripAcrossARestart) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());

    // 工具 > 板块设置(&B) > 新建: the editor over the block list.
    Window list, editor;
    ASSERT_NO_FATAL_FAILURE(OpenBlockEditor(frame, kNewX, list, editor));

    // The name over the one offered; three futures of the exchange's block by their codes, Enter adding the one
    // hit; the option exchange's first option, picked for the list as its block is chosen.
    Click(editor.x + kNameX, editor.y + kNameY);
    Key("ctrl+a");
    Type(kBlockName);
    // 上海期货交易所 opened by keys: its first variety's block lists its contracts, the first picked.
    Click(editor.x + kTreeX, editor.y + kTreeFirstY + kFuturesExchangeRow * kTreeRow);
    Key("Right");
    Key("Down");
    Click(editor.x + kAddX, editor.y + kAddY);
    // The next variety's first contract.
    Click(editor.x + kTreeX, editor.y + kTreeFirstY + (kFuturesExchangeRow + 1) * kTreeRow);
    Key("Down");
    Click(editor.x + kAddX, editor.y + kAddY);
    // The third variety's block and one of its contracts by its code: Enter adds the one hit.
    Click(editor.x + kTreeX, editor.y + kTreeFirstY + (kFuturesExchangeRow + 2) * kTreeRow);
    Key("Down");
    Click(editor.x + kCodeX, editor.y + kCodeY);
    Type("au2702");
    Key("Return");
    // Back up to the exchange, closed again; down to 上期所期权 and its first block's first option.
    Click(editor.x + kTreeX, editor.y + kTreeFirstY + (kFuturesExchangeRow + 3) * kTreeRow);
    Key("Left");
    Key("Left");
    for (int row = kFuturesExchangeRow; row < kFuturesOptionsRow; ++row) Key("Down");
    Key("Right");
    Key("Down");
    Click(editor.x + kAddX, editor.y + kAddY);
    GrabScreen("user_block_editor");
    Click(editor.x + kEditorOkX, editor.y + kEditorOkY);
    ASSERT_TRUE(WindowGone(editor.id)) << "the editor stayed";
    GrabScreen("user_block_list");
    Click(list.x + kListOkX, list.y + kListOkY);
    ASSERT_TRUE(WindowGone(list.id)) << "the block list stayed";

    // 板块 > 自选板块 > the new block, the second after the one shipped.
    Window blocks, mine;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kBlocksX, blocks));
    MoveTo(blocks.x + 40, blocks.y + kUserBlocksY);
    Click(blocks.x + 40, blocks.y + kUserBlocksY);
    ASSERT_TRUE(WaitForOther({frame.id, blocks.id}, 50, 2 * kMenuItem, mine)) << "no 自选板块 with two blocks";
    EXPECT_EQ(mine.height, 2 * kMenuBorder + 2 * kMenuItem) << "自选板块 lists the shipped block and the new one";
    const int itemY = mine.y + kMenuBorder + kMenuItem + kMenuItem / 2;
    MoveTo(mine.x + 30, itemY);
    Click(mine.x + 30, itemY);

    // The board: the title row over exactly four rows: the second and fourth in the even-row colour, the row
    // numbers' column holding text down to the fourth row and none in the fifth.
    const uint32_t title = SchemeColour(33), evenRow = SchemeColour(62);
    BoardRows board;
    auto fourRows = [&](const Grab& g) {
        if (!FindBoard(g, title, board)) return false;
        const auto rowColour = [&](int n) { return g.At(kProbeX, board.Row(n) + board.rowHeight / 2); };
        const auto numbered = [&](int n) {
            return g.Count(rowColour(n), kNumbersLeft, board.Row(n), kNumbersRight, board.Row(n + 1)) <
                   (kNumbersRight - kNumbersLeft) * board.rowHeight;
        };
        return rowColour(2) == evenRow && rowColour(4) == evenRow && rowColour(6) != evenRow && numbered(4) &&
               !numbered(5);
    };
    Grab shown;
    EXPECT_TRUE(GrabUntil("user_block_board", shown, fourRows, 30))
        << "the board does not list exactly the block's " << kMembers << " contracts";

    // The strip's menu > 选择商品(&B): the block picker; the new block is the second, chosen by keys.
    Click(kScreenWidth - 60, kCardTop + kCardHeight / 2, 3);
    Window strip;
    ASSERT_TRUE(WaitForPopup(frame, 300, 300, strip, 20)) << "no strip menu";
    MoveTo(strip.x + 30, strip.y + kMenuBorder + kMenuItem / 2);
    Click(strip.x + 30, strip.y + kMenuBorder + kMenuItem / 2);
    Window picker;
    ASSERT_TRUE(WaitForPopup(frame, 700, 500, picker, 20, 300, 200)) << "no block picker";
    GrabScreen("strip_picker");
    Key("Down");
    Key("Return");
    ASSERT_TRUE(WindowGone(picker.id)) << "the picker stayed";
    Grab cards;
    EXPECT_TRUE(GrabUntil("strip_user_block", cards, FourCards(), 30)) << "the strip does not show the block's cards";

    // 系统 > 退出系统 and its question answered 是: the program ends through its close path, which keeps the
    // strip's block.
    Window system, question;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kSystemX, system));
    MoveTo(system.x + 40, system.y + kMenuBorder + kExitItem * kMenuItem + kMenuItem / 2);
    Click(system.x + 40, system.y + kMenuBorder + kExitItem * kMenuItem + kMenuItem / 2);
    ASSERT_TRUE(WaitForOther({frame.id, system.id}, 150, 60, question)) << "no question at the exit";
    GrabScreen("exit_question");
    Click(question.x + question.width / 4, question.y + question.height - 24);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProgramRunning() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(ProgramRunning()) << "退出系统 did not end the program";
    program_ = -1;

    // Again on the same tree: the strip comes up on the same block.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    Grab again;
    EXPECT_TRUE(GrabUntil("strip_after_restart", again, FourCards(), 60))
        << "the strip's block was lost at the restart";
}

// 板块设置(&B) > 修改 on the shipped block, renamed to a longer name and given a contract: 板块 > 自选板块 lists it
// under that name at once, so its drop-down grows wider, with no restart.
TEST_F(BlockMenuScreen, ABlockRenamedInTheEditorTakesItsNewNameInTheBlockMenuAtOnce) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    // 板块 > 自选板块 with the shipped block; Esc twice closes the drop-downs.
    auto openUserBlocks = [&](const char* name, Window& mine) {
        Window blocks;
        ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kBlocksX, blocks));
        MoveTo(blocks.x + 40, blocks.y + kUserBlocksY);
        Click(blocks.x + 40, blocks.y + kUserBlocksY);
        ASSERT_TRUE(WaitForOther({frame.id, blocks.id}, 30, kMenuItem, mine)) << "no 自选板块";
        GrabScreen(name);
        EXPECT_EQ(mine.height, 2 * kMenuBorder + kMenuItem) << "自选板块 lists the one block";
        Key("Escape");
        Key("Escape");
        ASSERT_TRUE(WindowGone(mine.id));
        ASSERT_TRUE(WindowGone(blocks.id));
    };
    Window before;
    ASSERT_NO_FATAL_FAILURE(openUserBlocks("user_blocks_before_rename", before));

    // 工具 > 板块设置(&B) > 修改 on the first block, selected as the list opens; the new name over the old.
    Window list, editor;
    ASSERT_NO_FATAL_FAILURE(OpenBlockEditor(frame, kChangeX, list, editor));
    Click(editor.x + kNameX, editor.y + kNameY);
    Key("ctrl+a");
    Type("RenamedLongName");
    // The shipped block is empty and 确定 takes no empty block: the first contract of 上海期货交易所's first variety.
    Click(editor.x + kTreeX, editor.y + kTreeFirstY + kFuturesExchangeRow * kTreeRow);
    Key("Right");
    Key("Down");
    Click(editor.x + kAddX, editor.y + kAddY);
    GrabScreen("renaming_editor");
    Click(editor.x + kEditorOkX, editor.y + kEditorOkY);
    ASSERT_TRUE(WindowGone(editor.id)) << "the editor stayed";
    Click(list.x + kListOkX, list.y + kListOkY);
    ASSERT_TRUE(WindowGone(list.id)) << "the block list stayed";

    Window after;
    ASSERT_NO_FATAL_FAILURE(openUserBlocks("user_blocks_after_rename", after));
    EXPECT_GT(after.width, before.width) << "自选板块 still lists the old name";
}

// The board's block tabs along its bottom, under the trading area's place: tabs of "^" and seven Chinese
// characters, 114 pixels wide from the first's left edge; the selected one in a near-white gradient, the others
// dark blue.
constexpr int kTabsLeft = 33, kTabWidth = 114, kTabsTop = 1000, kTabsBottom = 1070;

// The selected tab's place (0 the first), from the near-white run along the strip's top rows; -1 when no one run.
int SelectedTab(const Grab& g) {
    for (int y = kTabsTop; y < kTabsBottom; ++y) {
        std::vector<int> starts;
        int length = 0;
        for (int x = kTabsLeft - 4; x <= 1200; ++x) {
            const uint32_t c = x < 1200 ? g.At(x, y) : 0;
            if ((c & 0xFF) > 240 && (c >> 8 & 0xFF) > 240 && (c >> 16 & 0xFF) > 240) {
                ++length;
                continue;
            }
            if (length > kTabWidth / 2) starts.push_back(x - length);
            length = 0;
        }
        if (starts.size() == 1) return (starts[0] - kTabsLeft + kTabWidth / 2) / kTabWidth;
    }
    return -1;
}

// 板块 > 期货板块 > 郑州商品期交所 with the start board keeping each exchange in a tab of its own: its own tab, the
// third, is selected; the first keeps 上海期货交易所, so no exchange shows in two tabs.
TEST_F(BlockMenuScreen, AnExchangeFromTheFuturesGroupSelectsItsOwnTab) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    Grab start;
    ASSERT_TRUE(GrabUntil(
        "futures_tabs_start", start, [](const Grab& g) { return SelectedTab(g) == 0; }, 30))
        << "the start board's first tab is not the selected one";

    Window blocks, futures;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kBlocksX, blocks));
    GrabScreen("futures_block_menu");
    MoveTo(blocks.x + 40, blocks.y + kFuturesGroupY);
    Click(blocks.x + 40, blocks.y + kFuturesGroupY);
    ASSERT_TRUE(WaitForOther({frame.id, blocks.id}, 50, 4 * kMenuItem, futures)) << "no 期货板块 sub-menu";
    GrabScreen("futures_group_menu");
    const int zhengzhouY = futures.y + kMenuBorder + kZhengzhouItem * kMenuItem + kMenuItem / 2;
    MoveTo(futures.x + 30, zhengzhouY);
    Click(futures.x + 30, zhengzhouY);
    Grab shown;
    EXPECT_TRUE(GrabUntil(
        "futures_tabs_zhengzhou", shown, [](const Grab& g) { return SelectedTab(g) == 2; }, 30))
        << "the exchange's own tab is not selected; the selected tab is " << SelectedTab(shown);
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
