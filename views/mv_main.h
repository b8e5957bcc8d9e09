// TMultiViewMain: the page, the main window's working area divided by a binary tree of splits into cells; it lays
// the cells out, draws their borders, drags the splitters, splits, closes, zooms and activates cells and answers the
// cells' messages. TTranspWnd: the overlay the splitter guide lines are drawn on during a drag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/earray.h"
#include "net/ranking_delivery.h"
#include "vcl/form.h"
#include "views/view_attr.h"

class TMultiViewChild;

enum NodeSide : int32_t { Left = 1, Right = 2, Top = 3, Bottom = 4 };

struct PageNode {
    PageNode* Parent = nullptr;
    PageNode* First = nullptr;
    PageNode* Second = nullptr;
    TMultiViewChild* Cell = nullptr;
    int32_t X = 0, Y = 0;
    int32_t Width = 1, Height = 1;
    int32_t Side = NodeSide::Left;
    float Share = 1.0f;
};

// round(v) of the page geometry: the integer part of v + 0.5.
inline int32_t RoundShare(double v) {
    return static_cast<int32_t>(v + 0.5);
}
// A node's rectangle from its parent's by its side and share.
void ComputeNodeRect(PageNode* node);

class TTranspWnd : public TForm {
  public:
    TTranspWnd(TComponent* owner, HWND mainWindow);
    ~TTranspWnd() override;
    // Shows the overlay over a rectangle of the main window's client area with a copy of what lies beneath.
    void ShowOver(HWND page, const RECT& inMain);
    void HideOverlay();
    // Three one-pixel XOR lines at p - 1, p, p + 1 across the span; drawing them again erases them.
    void GuideLines(bool vertical, int p, int from, int to);

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    HWND main_;
};

// The one overlay, made by the first page.
extern TTranspWnd* TranspWnd;
// The overlay closed and freed as the program ends; nothing when there is none.
void CloseSplitterOverlay();

class TMultiViewMain : public TForm, public RankingDelivery {
  public:
    TMultiViewMain(TComponent* owner, int mode, const char* pageName);
    ~TMultiViewMain() override;

    void FormCreate(TObject* sender);
    void FormResize(TObject* sender);
    void FormPaint(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    // Fills the page host's client area, as a maximised child does.
    void FitToHost();

    void OpenPage(const char* name, int type);
    void DestroyTree(PageNode* node);
    void LayoutNode(PageNode* node, bool moveWindows, bool fillEmpty);
    void LayoutAll();
    TMultiViewChild* SplitCell(PageNode* node, const VIEW_ATTR_15& attributes, float share, int kind);
    void CloseCell(TMultiViewChild* cell);
    void ZoomCell(TMultiViewChild* cell, bool on);
    void SetActiveCell(TMultiViewChild* cell);
    // The keyboard back to the active cell's view, as when it became active.
    void FocusActiveCell();
    void PaintBorders(PageNode* node, HDC dc);
    void ShowOtherCells(PageNode* node, bool show);
    PageNode* HitTestEdge(PageNode* node, int32_t& side, LPARAM point);
    int CountCellsAcross(PageNode* node, int direction);
    bool CheckMinSize(int32_t& size, PageNode* node, int direction);
    bool DragSplitter(PageNode*& dragNode, int32_t& dragEdge, LPARAM point, int32_t& lastPoint);

    // The view factory and the page-wide view services.
    TMultiViewChild* CreateView(PageNode* node, const VIEW_ATTR_15& attributes, bool activateMain, uint8_t newsList,
                                bool captureOld);
    TMultiViewChild* FindView(ViewKind kind, bool any);
    // Linked trend, candlestick and F10 cells get ViewCommand 1 with b = 1: the sender's attributes are in
    // Broadcasting for the call.
    bool BroadcastStock(const VIEW_ATTR_15& attributes, bool zoomFirst);
    void SwitchCellView(UINT message, TMultiViewChild* cell, WPARAM wParam = 0);
    TMultiViewChild* ShowPreviousView(TMultiViewChild* cell);
    void CaptureCellData(TMultiViewChild* cell);
    // A cell made by kind: the registered class, else a blank cell (a kind with a class of its own that is not built
    // yet keeps its kind, attributes and cell data, so a page saved again keeps it).
    TMultiViewChild* MakeCell(PageNode* node, const VIEW_ATTR_15& attributes, MVCDATA_16* cellData, uint8_t newsList);

    // Page files.
    void LoadPageFile(const char* path);
    PageNode* ReadPageNode(PageNode* parent, const uint8_t* body, uint32_t length, int version, uint32_t offset,
                           int depth = 0);
    // 0 in place (or save as for a page never saved), 1 save as, 2 in place only. True when a file was written.
    bool SavePage(int mode);
    void WritePageNode(std::vector<uint8_t>& out, PageNode* node, size_t recordAt);
    // The whole file of this page under a name: header, then the tree in pre-order.
    bool BuildPageImage(const char* name, std::vector<uint8_t>& out);
    // Save as without the naming dialog: the next free user page number, the list, the index and the last page.
    bool SavePageAsNamed(const char* name);

    // Whether a pointer names one of this page's cells (a cell message's LParam may be stale).
    bool IsOwnCell(const TMultiViewChild* cell) const;
    // Called by a cell's destructor: the cell leaves the list and every reference to it.
    void ForgetCell(TMultiViewChild* cell);

    // The main frame's subscription sources.
    int CellCount() const;
    void CollectStocks(int cell, EArray<STKMS>& list);
    // The ranking delivery of the page's cells.
    HWND FindCellWindow(uint32_t requester) override;
    void RepaintSpeedColumn(uint32_t requester) override;

    PageNode* Root = nullptr;
    uint8_t Dragging = 0;
    int32_t Mode = 0;
    int32_t DragLast = 0;
    int32_t DragEdge = 0;
    PageNode* DragNode = nullptr;
    EArray<TMultiViewChild*>* Cells;
    TMultiViewChild* ActiveCell = nullptr;
    TMultiViewChild* ZoomedCell = nullptr;
    std::string PagePath;
    COLORREF SubWndBorder = 0;
    COLORREF SubWndBorderInner = 0;
    COLORREF ActiveSubWndBorder = 0;
    const VIEW_ATTR_15* Broadcasting = nullptr;
    uint8_t UrlDialogOpen = 0;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void Resize() override;

  private:
    bool SavePageAs();
    void AutoSave();
    PageNode* NewRoot();
    void ClearPageState();
    void FrameNode(HDC dc, const PageNode* node, COLORREF color, int inset);
    void FrameClient(HDC dc, COLORREF color, int inset);
    TMultiViewChild* MakeBlankCell(PageNode* node);
    void PlaceZoomed();
    void SplitMessage(TMultiViewChild* cell, bool sideBySide);
    void StartDrag(LPARAM point);
    void DragGuide(int32_t edge, PageNode* node, int p);
    void SwapBoxButton(TMultiViewChild* cell, int32_t from, int32_t to);
    void ArrowToCell(TMultiViewChild* cell, UINT message);
    bool closing_ = false;
};

// A cell's attribute history: its entries hold a reference to their step lists, let go when they leave it.
void DropHistoryEntries(EArray<VIEW_ATTR_15>* history, int from, int count);
void FreeAttributeHistory(EArray<VIEW_ATTR_15>* history);
