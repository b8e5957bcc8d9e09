// The page of the main window as the frame's areas reach it, as their tests stand it in: a page of no cells, where
// every question has the answer of a page without that part and every request does nothing. A test overrides what
// its case needs.
#pragma once

#include <cstdint>

#include "views/shell_page.h"

namespace vxtest {

class FakeShellPage : public ShellPage {
  public:
    int CellCount() const override { return 0; }
    bool CellHasView(int) const override { return false; }
    ViewKind CellViewKind(int) const override { return ViewKind::Blank; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    int BoardSortColumn(int) const override { return 0; }
    void BoardSortRows(int) override {}
    void BoardRefreshGrid(int) override {}
    void BoardClearScrolling(int) override {}
    void ChartAfterMarketReload(int) override {}
    bool HasZoomedCell() const override { return false; }
    int BroadcastStock(LPARAM, bool) override { return 0; }
    ViewKind RecordViewKind(LPARAM) const override { return ViewKind::Blank; }
    int CreateViewInActiveCell(LPARAM) override { return -1; }
    int CreateBlockViewInActiveCell(LPARAM) override { return -1; }
    bool TrendShowsTicks(int) const override { return false; }
    void ToggleTrendTicks(int) override {}
    const char* PageName() const override { return ""; }
    void SavePage(int) override {}
    HWND Window() const override { return nullptr; }
    HWND ActiveCellWindow() const override { return nullptr; }
    int FindView(ViewKind, bool) const override { return -1; }
    void ActivateCell(int) override {}
    int ZoomedCell() const override { return -1; }
    HWND CellWindow(int) const override { return nullptr; }
    int ActiveCell() const override { return -1; }
    TMultiViewChild* CellView(int) const override { return nullptr; }
    void ApplyCellStyle(int) override {}
    void CellApplyDisplayProperty(int) override {}
    void CellOnViewShown(int) override {}
    void SetKLineZoom(int, int) override {}
    void SetTickZoom(int, int) override {}
    bool ViewLinkInfo(LPARAM, STKPTR&, int&) const override { return false; }
    int NewsCellCategory(int) const override { return 0; }
    void NewsCellInsert(int, const char*, int32_t) override {}
    void ChartReloadPositionMarks(int) override {}
    void ChartBeforeMarketReload(int) override {}
    bool ChartPriceCellCentre(int, int, POINT&) const override { return false; }
    int BoardBlockId(int) const override { return -1; }
    void BoardLocateStock(int, const STKPTR&) override {}
    void BoardRemoveBlock(int, int) override {}
    void OpenPage(const char*, int) override {}
};

}  // namespace vxtest
