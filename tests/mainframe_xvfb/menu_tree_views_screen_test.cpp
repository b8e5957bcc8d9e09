// The system, page and analysis menus on a real display, on the terminal logged in to the quote simulator, every
// shown item opened from the menu bar and clicked in its drop-down as a user clicks, with the view it needs active:
// each shows its dialog or message, flips its check, changes the page's cells or the active view, or shows its
// window, and comes back to the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
              "起始页=box:是否保存当前页面？  ;view:board;\n"
              "N57=none\n"
              "N58=cells:2;\nN59=cells:3;\n"
              "N14=none\nTICK1=view:trend;\nN15=none\nN16=view:kline;period:8;\nT5=view:tboard;\n");
}
