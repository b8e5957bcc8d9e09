// A quote board made from a saved cell as the page makes it, under a host form that stands in for the main window
// (its subscription posts counted, the order-panel links recorded).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "board_fixture.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "views/mv_main.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace vxtest {

class BoardHost : public TForm {
  public:
    BoardHost() : TForm(nullptr) { SetBorderStyle(bsNone); }
    int subscriptionUpdates = 0;

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_UPDATE_SUBSCRIPTION) ++subscriptionUpdates;
        TForm::WndProc(m);
    }
};

class BoardServices : public ViewServices {
  public:
    explicit BoardServices(BoardHost* host) : host_(host) {}
    HWND MainWindow() override { return host_->GetHandle(); }
    bool LinkContractToOrderPanel(const STKPTR& p, int) override {
        links.push_back(p.ToInt());
        return true;
    }
    std::vector<uint32_t> links;

  private:
    BoardHost* host_;
};

class ReportTest : public BoardTables {
  protected:
    ReportTest() : ReportTest(false) {}
    explicit ReportTest(bool serverMarket) : BoardTables(serverMarket), services(&host) {
        SetViewServices(&services);
        host.SetBounds(0, 0, 800, 500);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
    }
    ~ReportTest() override {
        delete board;
        delete page;
        SetViewServices(nullptr);
    }
    // A board over the given blocks, showing the first (or current), on the contract, with the columns.
    TReport* Make(std::vector<int> blocks, int current, const STKPTR& contract,
                  std::vector<uint8_t> columns = {0, 9, 6}, bool show = true) {
        cell.blockCount = int32_t(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) cell.blockIds[i] = uint16_t(blocks[i]);
        cell.blockShown = current;
        cell.columnCount = int32_t(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) cell.columnIds[i] = columns[i];
        cell.sortColumn = 0;
        VIEW_ATTR_15 saved;
        InitViewAttr(ViewKind::QuoteBoard, saved);
        saved.contract.Set(contract);
        board = new TReport(page, &saved, &cell, &history, nullptr);
        board->SetBounds(0, 0, 640, 400);
        if (show) SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        return board;
    }
    std::vector<std::string> RowCodes() const {
        std::vector<std::string> out;
        for (int i = 0; i < board->rowCount; ++i)
            out.push_back(GetNameItem(STKPTR(uint8_t(board->rows[i].market), board->rows[i].variety,
                                             uint16_t(board->rows[i].index)))
                              ->code);
        return out;
    }
    std::string CurrentCode() const { return GetNameItem(board->attr.contract.Get())->code; }

    BoardHost host;
    BoardServices services;
    MVCDATA_16 cell;
    EArray<VIEW_ATTR_15> history{20};
    TMultiViewMain* page = nullptr;
    TReport* board = nullptr;
};

}  // namespace vxtest
