// The main frame's page over the views' page of cells, and the views' services the frame answers.
#include "mainframe/frame_page.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "info/f10_form.h"
#include "info/news_view.h"
#include "mainframe/frame_boards.h"
#include "mainframe/frame_line_tools.h"
#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "charts/tech_host.h"
#include "mainframe/frame_chart_host.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/tmframe.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/board_services.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// The block a view shows (its current block id when its tab list holds it), or -1.
int ShownBlock(const TMultiViewChild& c) {
    // The loop is bounded by both blockCount and the array's size. The ids are 16 bits wide, so
    // the sign is tested before the cast: a blockShown of -2 would otherwise become 65534, could
    // match an id and would be returned in place of -1.
    const VIEW_ATTR_15& a = c.attr;
    for (int i = 0; i < a.blockCount && i < kMaxTabBlocks; ++i)
        if (a.blockShown >= 0 && a.blockIds[i] == uint16_t(a.blockShown)) return a.blockShown;
    return -1;
}

// Answers the views from the frame's present state and caches nothing, so a changed menu check
// counts at the next call. The frame must outlive it.
class FrameViewServices : public ViewServices {
  public:
    explicit FrameViewServices(TMFrame& frame) : f_(frame) {}
    HWND MainWindow() override { return f_.GetHandle(); }
    HWND PageHost() override {
        // Until there is a client window the frame itself hosts the page.
        HWND client = f_.ClientHandle;
        return client ? client : f_.GetHandle();
    }
    void ShowViewTools(bool show, int group) override { f_.ShowViewTools(show, group); }
    void ShowLineTools(bool candlestick) override { ShowFrameLineTools(f_, candlestick); }
    bool AutoSavePage() override { return f_.N17->Checked; }
    void RebuildPageMenu(int selected) override { f_.RebuildPageMenu(selected); }
    // Without the menu item the trend chart is preferred, as if the item were checked.
    bool PreferTrendChart() override { return !f_.MenuItem94 || f_.MenuItem94->Checked; }
    void ReleasePeriodButtons() override { ReleaseFramePeriodButtons(f_); }
    void PressTrendButton(bool tick) override { PressFrameTrendButton(f_, tick); }
    bool LinkContractToOrderPanel(const STKPTR& contract, int notify) override {
        return f_.LinkContractToOrderPanel(contract, notify != 0);
    }

  private:
    TMFrame& f_;
};

// Lets the shell address the views by cell number while it knows nothing of their classes. Calls
// resolve the number through Cell and then, where needed, cast to the kind of view they serve; a
// wrong number or another kind of view does nothing or gives a neutral answer such as 0, null or
// Blank. IndexOf goes the other way, from a view to its number.
class FramePage : public ShellPage {
  public:
    // The page is the adapter's own, so it goes while the frame's windows are still there.
    FramePage(int mode) : page_(new (std::nothrow) TMultiViewMain(nullptr, mode, "")) {}
    ~FramePage() override { delete page_; }
    // The raw page pointer is owned, so a copied adapter would delete the same page twice.
    FramePage(const FramePage&) = delete;
    FramePage& operator=(const FramePage&) = delete;

    TMultiViewMain* View() const { return page_; }
    // The single range check for cell numbers: null for a missing page, a negative number or one
    // past the last cell. Callers must still test the result.
    TMultiViewChild* Cell(int i) const {
        return page_ && i >= 0 && i < page_->CellCount() ? page_->Cells->GetAt(i) : nullptr;
    }

    int CellCount() const override { return page_ ? page_->CellCount() : 0; }
    bool CellHasView(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c && c->Kind() != ViewKind::Blank;
    }
    ViewKind CellViewKind(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c ? c->Kind() : ViewKind::Blank;
    }
    STKPTR CellInstrument(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c ? c->attr.contract.Get() : STKPTR(255, 255, 0xFFFF);
    }
    // The type needs its leading :: because this method's name hides it inside the class.
    void ViewCommand(int cell, ::ViewCommand code, const STKPTR& instrument, int32_t a, int32_t b) override {
        if (TMultiViewChild* c = Cell(cell)) c->ViewCommand(code, instrument, a, b);
    }
    int BoardSortColumn(int cell) const override {
        const TReport* board = CellBoard(Cell(cell));
        return board ? board->attr.sortColumn : 0;
    }
    void BoardSortRows(int cell) override {
        if (TReport* board = CellBoard(Cell(cell))) board->SortRows(false);
    }
    void BoardRefreshGrid(int cell) override {
        if (TReport* board = CellBoard(Cell(cell))) board->DrawGrid1->Invalidate();
    }
    void BoardClearScrolling(int cell) override {
        if (TReport* board = CellBoard(Cell(cell))) board->wheelScrolling = 0;
    }
    // Before the tables go the chart keeps its board's blocks by name; after, it finds its contract and them again.
    void ChartBeforeMarketReload(int cell) override {
        if (auto* chart = dynamic_cast<TDrawView*>(Cell(cell))) chart->BeforeMarketReload();
    }
    void ChartAfterMarketReload(int cell) override {
        if (auto* chart = dynamic_cast<TDrawView*>(Cell(cell))) chart->AfterMarketReload();
    }
    bool ChartPriceCellCentre(int cell, int priceCell, POINT& screen) const override {
        const auto* chart = dynamic_cast<const TDrawView*>(Cell(cell));
        return chart && chart->PanelPriceCellCentre(priceCell, screen);
    }
    void ChartReloadPositionMarks(int cell) override {
        TMultiViewChild* view = Cell(cell);
        if (auto* trend = dynamic_cast<TRendForm*>(view)) {
            // The marks are loaded before the chart is invalidated, so the repaint draws the new
            // ones. The two chart classes have separate dirty flags, hence the two branches.
            trend->LoadPositionMarks();
            trend->Invalidate(TrendDirty::Layout);
        } else if (auto* candles = dynamic_cast<TTechForm*>(view)) {
            candles->LoadPositionMarks();
            candles->Invalidate(ChartDirty::Picture);
        }
    }
    // The pointer leads into the page's own string. Copy the text before opening another page or
    // closing this one.
    const char* PageName() const override { return page_ ? page_->PagePath.c_str() : ""; }
    HWND Window() const override { return page_ ? page_->GetHandle() : nullptr; }
    HWND ActiveCellWindow() const override {
        return page_ && page_->ActiveCell ? page_->ActiveCell->GetHandle() : nullptr;
    }
    int ActiveCellIndex() const { return IndexOf(page_ ? page_->ActiveCell : nullptr); }
    int IndexOf(const TMultiViewChild* cell) const {
        // A null view skips the loop and gives -1, so callers can pass an active, zoomed or newly
        // created view untested.
        for (int i = 0; cell && i < CellCount(); ++i)
            if (Cell(i) == cell) return i;
        return -1;
    }

    void OpenPage(const char* name, int mode) override {
        if (page_) page_->OpenPage(name, mode);
    }
    void SavePage(int mode) override {
        if (page_) page_->SavePage(mode);
    }
    bool HasZoomedCell() const override { return page_ && page_->ZoomedCell; }
    int BroadcastStock(LPARAM record, bool zoom) override {
        // The LPARAM carries the address of a VIEW_ATTR_15. Only zero is refused, so the caller
        // must pass a real record that lives through the call.
        return page_ && record ? page_->BroadcastStock(*reinterpret_cast<const VIEW_ATTR_15*>(record), zoom) : 0;
    }
    ViewKind RecordViewKind(LPARAM record) const override {
        return record ? reinterpret_cast<const VIEW_ATTR_15*>(record)->kind : ViewKind::Blank;
    }
    int CreateViewInActiveCell(LPARAM record) override {
        // The new view is made at the active cell's node, so without an active cell there is no
        // place for it and -1 is returned.
        if (!page_ || !record || !page_->ActiveCell) return -1;
        const auto& attr = *reinterpret_cast<const VIEW_ATTR_15*>(record);
        // The number is looked up after the creation, in the page as it then stands; a null view
        // gives -1.
        return IndexOf(page_->CreateView(page_->ActiveCell->node, attr, true, 1, true));
    }
    int CreateBlockViewInActiveCell(LPARAM record) override {
        if (!page_ || !record || !page_->ActiveCell) return -1;
        const auto& attr = *reinterpret_cast<const VIEW_ATTR_15*>(record);
        // The active cell's block list is filled before CreateView is called for the same node. A
        // cell without data skips this and the view is still created.
        if (MVCDATA_16* data = page_->ActiveCell->data) {
            // A count of -3 is stored as 0 and one above kMaxTabBlocks as kMaxTabBlocks, so later
            // loops over the ids stay inside the array.
            data->blockCount = std::clamp(attr.blockCount, 0, kMaxTabBlocks);
            // The whole array is copied whatever the count, sized by the destination, so both id
            // arrays must keep the same length.
            memcpy(data->blockIds, attr.blockIds, sizeof data->blockIds);
            data->blockShown = attr.blockShown;
        }
        return IndexOf(page_->CreateView(page_->ActiveCell->node, attr, true, 1, false));
    }
    bool TrendShowsTicks(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c && c->Kind() == ViewKind::Trend && c->ShowsTickChart();
    }
    void ToggleTrendTicks(int cell) override {
        TMultiViewChild* c = Cell(cell);
        if (c && c->Kind() == ViewKind::Trend) c->ToggleTickChart();
    }
    int FindView(ViewKind kind, bool any) const override { return page_ ? IndexOf(page_->FindView(kind, any)) : -1; }
    void ActivateCell(int cell) override {
        // A cell was found, so page_ cannot be null here.
        if (TMultiViewChild* c = Cell(cell)) page_->SetActiveCell(c);
    }
    int ZoomedCell() const override { return IndexOf(page_ ? page_->ZoomedCell : nullptr); }
    HWND CellWindow(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c ? c->GetHandle() : nullptr;
    }
    int ActiveCell() const override { return ActiveCellIndex(); }
    TMultiViewChild* CellView(int cell) const override { return Cell(cell); }
    int NewsCellCategory(int cell) const override {
        const auto* news = dynamic_cast<const TMsgForm*>(Cell(cell));
        // 0 also answers for a cell that holds no news view.
        return news ? news->CurrentType() : 0;
    }
    void NewsCellInsert(int cell, const char* line, int32_t newsId) override {
        if (auto* news = dynamic_cast<TMsgForm*>(Cell(cell))) news->InsertFlashLine(line, newsId);
    }
    void ApplyCellStyle(int cell) override {
        if (TMultiViewChild* c = Cell(cell)) c->ApplyStyle();
    }
    void CellOnViewShown(int cell) override {
        if (TMultiViewChild* c = Cell(cell)) c->OnViewShown();
    }
    void SetKLineZoom(int cell, int level) override {
        if (auto* chart = dynamic_cast<TTechForm*>(Cell(cell))) chart->SetZoomLevel(level);
    }
    void SetTickZoom(int cell, int level) override {
        if (auto* trend = dynamic_cast<TRendForm*>(Cell(cell))) trend->SetTickZoom(unsigned(level));
    }
    void CellApplyDisplayProperty(int cell) override {
        TMultiViewChild* c = Cell(cell);
        // A board is called directly and gets no message. Other views are sent one, but only if
        // their window exists, and SendMessage returns after the view has handled it.
        if (TReport* board = CellBoard(c)) {
            board->ApplyDisplayProperty();
        } else if (c && c->HandleAllocated()) {
            // The view applies the changed display options itself when it knows them.
            SendMessageA(c->GetHandle(), WM_OPTIONS_CHANGED, 0, 0);
        }
    }
    bool ViewLinkInfo(LPARAM view, STKPTR& instrument, int& blockId) const override {
        auto* c = reinterpret_cast<TMultiViewChild*>(view);
        // The order matters: the page is asked whether the pointer is one of its cells before this
        // method reads a member through it. On false, instrument and blockId keep the caller's
        // values.
        if (!page_ || !c || !page_->IsOwnCell(c) || !c->linked) return false;
        instrument = c->attr.contract.Get();
        // A view without a listed block reports 0 here, where BoardBlockId reports -1 for the same
        // view.
        blockId = std::max(ShownBlock(*c), 0);
        return true;
    }
    int BoardBlockId(int cell) const override {
        const TMultiViewChild* c = Cell(cell);
        return c ? ShownBlock(*c) : -1;
    }
    void BoardLocateStock(int cell, const STKPTR& contract) override {
        if (TReport* board = CellBoard(Cell(cell))) board->LocateStock(contract);
    }
    void BoardRemoveBlock(int cell, int blockId) override {
        if (TReport* board = CellBoard(Cell(cell))) board->RemoveBlock(blockId);
    }

  private:
    TMultiViewMain* page_ = nullptr;
};

FramePage* AsFramePage(ShellPage* page) {
    // Gives null for a null page and for any other ShellPage class, so callers need one test.
    return dynamic_cast<FramePage*>(page);
}

}  // namespace

// Owns the service objects and lends them to the global slots as plain pointers, so this set must
// live as long as views and charts may ask for services. The slots are filled in the body, after
// every object has been built.
FrameViewServiceSet::FrameViewServiceSet(TMFrame& frame)
    : views_(std::make_unique<FrameViewServices>(frame)),
      boards_(MakeFrameBoardServices(frame)),
      charts_(MakeFrameChartServices(frame)),
      techHost_(MakeFrameTechHost(frame)) {
    SetViewServices(views_.get());
    SetQuoteBoardServices(boards_.get());
    // The board services object also answers the F10 views. The cast finds that second interface
    // and gives null if the object lacks it.
    SetF10Services(dynamic_cast<F10Services*>(boards_.get()));
    SetChartServices(charts_.get());
    SetTechChartHost(techHost_.get());
}

// Each slot is emptied only while it still holds this set's object, so a set registered later
// keeps its services. The body runs before the members are destroyed, so no slot is left pointing
// at a freed object of this set.
FrameViewServiceSet::~FrameViewServiceSet() {
    if (GetViewServices() == views_.get()) SetViewServices(nullptr);
    if (GetQuoteBoardServices() == boards_.get()) SetQuoteBoardServices(nullptr);
    // The slot is tested for null first because a failed cast is null too and would equal an empty
    // slot.
    if (GetF10Services() && GetF10Services() == dynamic_cast<F10Services*>(boards_.get())) SetF10Services(nullptr);
    if (GetChartServices() == charts_.get()) SetChartServices(nullptr);
    if (GetTechChartHost() == techHost_.get()) SetTechChartHost(nullptr);
}

std::unique_ptr<ShellPage> MakeFramePage(TMFrame&, int mode) {
    auto page = std::make_unique<FramePage>(mode);
    // The page is allocated with nothrow, so a failure leaves an adapter without a view. It is
    // dropped here, and the caller has only the returned pointer to test.
    if (!page->View()) return nullptr;
    return page;
}

TMultiViewMain* FramePageView(ShellPage* page) {
    FramePage* p = AsFramePage(page);
    return p ? p->View() : nullptr;
}

void FitFramePage(ShellPage* page) {
    if (TMultiViewMain* view = FramePageView(page)) view->FitToHost();
}

void CloseFramePage(TMFrame& frame) {
    // The pointer is kept because handling WM_CLOSE may change frame.Page.
    ShellPage* page = frame.Page;
    if (!page) return;
    // The message is handled before the next line runs, while the adapter is still the frame's
    // page.
    if (HWND window = page->Window()) SendMessageA(window, WM_CLOSE, 0, 0);
    // Compared only after the message: a page the frame does not own, or no longer owns, is left
    // alone.
    if (frame.OwnPage.get() == page) {
        // Cleared before the adapter is destroyed, so code that runs during the destruction finds
        // no page instead of a half-destroyed one.
        frame.Page = nullptr;
        frame.OwnPage.reset();
    }
}
