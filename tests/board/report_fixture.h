// A quote board made from a saved cell as the page makes it, under a host form that stands in for the main window
// (its subscription posts counted, the order-panel links recorded).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/report_form.h"
#include "board_fixture.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "views/mv_main.h"
#include "tests/shared/view_services_fake.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace vxtest {

class BoardHost : public TForm {
  public:
    BoardHost() : TForm(nullptr) { SetBorderStyle(bsNone); }
    int subscriptionUpdates = 0;
    int quoteEvents = 0;            // WM_QUOTE_EVENT that reached the window (not taken off the queue by the test)
    std::vector<int> blockChanges;  // the block ids of WM_BLOCK_CHANGED

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_UPDATE_SUBSCRIPTION) ++subscriptionUpdates;
        if (m.Msg == WM_QUOTE_EVENT) ++quoteEvents;
        if (m.Msg == WM_BLOCK_CHANGED) blockChanges.push_back(int(m.WParam));
        TForm::WndProc(m);
    }
};

// Reply records: the 4-byte contract id, then the column's numbers.
inline std::string Id(const STKPTR& p) {
    const int16_t market = GetMarketCode(p.market);
    const uint16_t index = p.index;
    std::string out(4, '\0');
    memcpy(&out[0], &market, 2);
    memcpy(&out[2], &index, 2);
    return out;
}
template <typename T>
std::string Bytes(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// A board host over any market-table fixture.
template <class Tables>
class BoardOn : public Tables {
  protected:
    template <class... Args>
    explicit BoardOn(Args&&... args) : Tables(std::forward<Args>(args)...), services(&host) {
        SetViewServices(&services);
        host.SetBounds(0, 0, 800, 500);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
    }
    ~BoardOn() override {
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
    // Sorts by the column (no info client: nothing is asked) and delivers the reply as file 77 of the private
    // temporary folder.
    void Reply(int column, const std::string& records, bool descending = true, int sequence = -1) {
        SendMessageA(board->GetHandle(), WM_BOARD_SORT, WPARAM(column), 0);
        board->sortDescending = descending ? 1 : 0;
        this->tree.Tree().WriteFile("VexaUser/temp/77.tmp", records);
        SendMessageA(board->GetHandle(), WM_SORT_RESULT, 77, LPARAM(sequence < 0 ? board->rankingSequence : sequence));
        EXPECT_FALSE(this->tree.Tree().Exists("VexaUser/temp/77.tmp")) << "the reply file goes in every case";
    }

    BoardHost host;
    RecordingViewServices services;
    MVCDATA_16 cell;
    EArray<VIEW_ATTR_15> history{20};
    TMultiViewMain* page = nullptr;
    TReport* board = nullptr;
};

class ReportTest : public BoardOn<BoardTables> {
  protected:
    ReportTest() : ReportTest(false) {}
    explicit ReportTest(bool serverMarket) : BoardOn<BoardTables>(serverMarket) {}
};

}  // namespace vxtest
