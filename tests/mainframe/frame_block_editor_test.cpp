// 板块设置 of a quote board's menu, chosen by a right click on a board of the main window's page: the main window's
// block editor opens on the user's blocks, with hot keys held off while it is up, and the user-block menu is
// rebuilt after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/block_picker.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "core/util_globals.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/frame_services.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "views/mv_child.h"
#include "views/mv_main.h"

namespace {

// Checks the path from a right click on a quote board to the main window's block editor and back.
// The fixture builds a frame, a market with two contracts and one user block; ShowBoard puts a
// board on the page's active cell, and the popup choice then opens the editor as a modal form. A
// modal responder stands in for the user: it records what the editor shows while it is open, then
// cancels it. The block tables and hot-key flags are globals, so the fixture clears the blocks on
// both sides of a test.
class FrameBlockEditor : public testing::Test {
  protected:
    FrameBlockEditor() {
        RegisterQuoteBoard();
        frame_ = shipped_.Make(true);
        // Made after the frame: the markets' tree is a runtime tree of its own.
        markets_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{vxtest::MarketSetup{}});
        markets_->NameTable("mkt", {{"IF2401", "沪深2401"}, {"IF2402", "沪深2402"}});
        EXPECT_TRUE(markets_->Init());
        BlockClearAll(true);
        market_ = BlockMakeVariety("股指", 0, 0);
        BlockGroupRecord& group = BlockGroups[BlockGroupCount++];
        memset(&group, 0, sizeof group);
        // The group is built by hand in the global table. The count has already moved past it, so
        // its id is the count less one, which is its own index: placed in slot 1, the count is 2
        // and the id 1. The block and the group must name each other, through groupId and
        // blockIds.
        group.kind = kGroupUser;
        group.groupId = int16_t(BlockGroupCount - 1);
        BlockRecord* mine = BlockAllocate();
        CopyBlockName(mine->name, "自选一");
        mine->groupId = group.groupId;
        group.blockIds[group.blockCount++] = mine->blockId;
    }
    ~FrameBlockEditor() override {
        // The test's responder captures that test's locals by reference, and they are gone by now,
        // so it is replaced before closing the frame can run a modal form.
        vxtest::InstallDefaultModalFormResponder();
        shipped_.Close(false);
        BlockClearAll(true);
        markets_.reset();
    }
    // Returns null if the page has no active cell or the new view is not a board. Otherwise it
    // waits for two rows, one for each contract in the market, so that the later click lands on a
    // filled grid.
    TReport* ShowBoard() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || !page->ActiveCell) return nullptr;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.blockCount = 1;
        a.blockIds[0] = uint16_t(market_);
        a.blockShown = market_;
        auto* board = dynamic_cast<TReport*>(page->CreateView(page->ActiveCell->node, a, true, 1, true));
        if (board) {
            EXPECT_TRUE(vxtest::PumpUntil([&] { return board->rowCount == 2; }));
        }
        return board;
    }

    vxtest::ShippedSettingsFrame shipped_;
    TMFrame* frame_ = nullptr;
    std::unique_ptr<vxtest::MarketTree> markets_;
    int market_ = -1;
};

TEST_F(FrameBlockEditor, TheBoardsBlockSettingsItemOpensTheUserBlockEditor) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    struct Seen {
        int opened = 0;
        int mode = -1;
        std::string caption;
        std::vector<std::string> listed;
        bool editButtons = false;
        bool hotKeysHeld = false;
    } seen;
    // Runs while the editor is up, so everything about the form is copied into seen here for
    // checking afterwards. Any other modal form is cancelled without being counted.
    SetModalFormResponder([&](TCustomForm* form) {
        auto* editor = dynamic_cast<TEdtBlk*>(form);
        if (!editor) return mrCancel;
        ++seen.opened;
        seen.mode = editor->mode;
        seen.caption = AnsiString(editor->Caption).c_str();
        for (int i = 0; i < editor->ListBox1->Items->Count; ++i)
            seen.listed.push_back(editor->ListBox1->Items->Get(i).c_str());
        seen.editButtons = editor->Button3->Visible && editor->Button4->Visible && editor->Button5->Visible;
        seen.hotKeysHeld = HotKeysBlocked && ModalDialogActive;
        // The user-block menu starts out empty, so finding items in it later proves that the
        // rebuild came after the editor.
        EXPECT_TRUE(vxtest::UserBlockMenuItems(*frame_).empty()) << "the menu is rebuilt after the editor closes";
        return mrCancel;
    });
    vxtest::PopupMenus menus;
    // The choice is set before the click, because the popup menu is answered from inside the
    // click's own message handling.
    menus.Choose(board->N12->GetCommand());
    vxtest::Click(board->DrawGrid1->GetHandle(), board->DrawGrid1->Width / 2, 40, 2);
    // Waits for both effects, since the editor counts as opened before it has closed and the menu
    // is filled only after that.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return seen.opened == 1 && !vxtest::UserBlockMenuItems(*frame_).empty(); }))
        << "menus " << menus.Shown().size() << ", editors " << seen.opened;
    EXPECT_EQ(vxtest::UserBlockMenuItems(*frame_), std::vector<std::string>{"自选一"});
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(seen.caption, "编辑板块");
    EXPECT_EQ(seen.listed, std::vector<std::string>{"自选一"}) << "only the user's blocks";
    EXPECT_TRUE(seen.editButtons);
    EXPECT_TRUE(seen.hotKeysHeld);
    EXPECT_FALSE(HotKeysBlocked);
    EXPECT_FALSE(ModalDialogActive);
}

}  // namespace
