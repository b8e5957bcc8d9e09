// The main window over a copper market, for the screen suites that drive the whole frame: the program's shipped
// settings, a name table of cu2401 onward, the frame shown, a block "铜" of every contract, and a quote board of
// that block on the page's active cell.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"

namespace vxtest {

inline MarketSetup CopperMarket() {
    MarketSetup m;
    m.id = 3100;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{1, "CU", {{900, 1130}, {1330, 1500}}}};
    return m;
}

class FrameOverCopper : public testing::Test {
  protected:
    // contracts: cu2401 onward, all "沪铜". The board and K-line chart are registered and the login form answers
    // at once; the frame is made by ShowFrame, so that a suite can add its own set-up before it.
    explicit FrameOverCopper(int contracts) : markets_({CopperMarket()}), user_(markets_.Tree().User()) {
        contracts_ = contracts;
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::vector<InstrumentSetup> items;
        for (int i = 0; i < contracts; ++i) items.push_back({"cu" + std::to_string(2401 + i), "沪铜", 0});
        markets_.NameTable("shfe", items);
        EXPECT_TRUE(markets_.Init());
        RegisterQuoteBoard();
        RegisterTechChart();
        vxtest::AnswerLoginForm();
    }
    // A suite that must stop something between the frame's close and the rest closes the frame itself first.
    ~FrameOverCopper() override {
        CloseTestFrame(frame_, false);
        Application->OnMessage = nullptr;
        InstallDefaultModalFormResponder();
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
        RegisterViewClass(ViewKind::KLine, nullptr);
        ESockWnd::DeleteShared();
    }

    // The frame shown, and the block of every contract, last prices 70000 + 10 i.
    void ShowFrame() {
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        std::vector<STKPTR> members;
        for (int i = 0; i < contracts_; ++i) {
            members.push_back(STKPTR(GetMarket(0)->nameTable + i));
            GetMarket(0)->quotes[i].last = 70000 + i * 10;
        }
        block_ = BlockMakeList("铜", members.data(), int(members.size()));
    }

    // The page's active cell turned into a board of the block with these columns, sorted by the first; null when
    // the page has no cell or the board does not show every row.
    TReport* ShowBoard(const std::vector<int>& columns) {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        MVCDATA_16* data = cell->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block_);
        data->blockShown = block_;
        data->columnCount = int32_t(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) data->columnIds[i] = uint8_t(columns[i]);
        data->sortColumn = 0;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable));
        a.blockShown = block_;
        auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
        if (!board) return nullptr;
        // The frame's small test window leaves the page no width of its own.
        page->SetBounds(0, 0, 600, 500);
        board->Activate();
        EXPECT_TRUE(PumpUntil([&] { return board->rowCount == contracts_ && board->shown != 0; }));
        return board;
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
    int block_ = -1;

  private:
    int contracts_ = 0;
};

}  // namespace vxtest
