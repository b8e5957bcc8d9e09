// The page: its split tree, layout, borders, splitter drags, splits, closes, zooms, the active cell and the cell
// messages; and the overlay on which the splitter guide lines are drawn.
#include "views/mv_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/gui_thread.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/window_messages.h"
#include "views/mv_child.h"
#include "views/mv_cmd_box.h"
#include "views/view_services.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

// The skin numbers, set by the menu bar (controls/menu_bar.h, whose message constants clash with the shared table).
extern int32_t SkinLayout;
// Both numbers must be set before a page is built, because the page constructor puts them into the
// path of the skin file.
extern int32_t SkinNumber;

// One overlay serves all pages. The first page built while a main window exists creates it, and
// its destructor clears this pointer.
TTranspWnd* TranspWnd = nullptr;

namespace {

// The cast to int16_t keeps the sign: a low word of 0xFFFF is -1, not 65535. During a drag the
// mouse is captured, so positions left of or above the page do arrive.
int16_t PointX(LPARAM p) {
    return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFF);
}

int16_t PointY(LPARAM p) {
    return static_cast<int16_t>((static_cast<uint32_t>(p) >> 16) & 0xFFFF);
}

// The reverse of PointX and PointY. The masks stop a negative x from spilling into y: x -1 and y 5
// give 0x0005FFFF.
int32_t PackPoint(int x, int y) {
    return static_cast<int32_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// True for the sides whose splitter moves horizontally; callers then work with x and widths,
// otherwise with y and heights.
bool Across(int32_t side) {
    return side == NodeSide::Left || side == NodeSide::Right;
}

int32_t Opposite(int32_t side) {
    switch (side) {
        case NodeSide::Left:
            return NodeSide::Right;
        case NodeSide::Right:
            return NodeSide::Left;
        case NodeSide::Top:
            return NodeSide::Bottom;
        default:
            return NodeSide::Top;
    }
}

HWND MainWindow() {
    ViewServices* services = GetViewServices();
    return services ? services->MainWindow() : nullptr;
}

// Posted, so the main window handles it after the current cell message is finished.
void PostSubscriptionUpdate() {
    if (HWND main = MainWindow()) PostMessageA(main, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// The guide lines of the overlay: each a three-pixel band drawn in XOR, so drawing one again removes it.
struct GuideLine {
    // For a vertical line p is the x position and from and to are y positions; for a horizontal
    // one the axes are exchanged.
    bool vertical;
    int p, from, to;
    bool operator==(const GuideLine& o) const {
        return vertical == o.vertical && p == o.p && from == o.from && to == o.to;
    }
};
// Shared by the methods of the overlay, which is enough as there is only one. An empty gBeneath
// means the page could not be grabbed, and painting then skips the copy.
std::vector<GuideLine> gGuides;
std::vector<uint32_t> gBeneath;
int gBeneathWidth = 0, gBeneathHeight = 0;

}  // namespace

// Derives a node's rectangle from its parent's, so the parent has to be computed first; the root
// has no parent and keeps what LayoutAll gave it. Right and bottom parts get their size first and
// are then set back from the parent's far edge, so rounding cannot move that edge. In a parent
// with X 10 and Width 400, a right part with Share 0.25 gets Width 100 and X 310.
void ComputeNodeRect(PageNode* node) {
    const PageNode* parent = node->Parent;
    if (!parent) return;
    switch (node->Side) {
        case NodeSide::Left:
            node->X = parent->X;
            node->Width = RoundShare(parent->Width * static_cast<double>(node->Share));
            node->Y = parent->Y;
            node->Height = parent->Height;
            break;
        case NodeSide::Right:
            node->Width = RoundShare(parent->Width * static_cast<double>(node->Share));
            node->X = parent->X + parent->Width - node->Width;
            node->Y = parent->Y;
            node->Height = parent->Height;
            break;
        case NodeSide::Top:
            node->X = parent->X;
            node->Width = parent->Width;
            node->Y = parent->Y;
            node->Height = RoundShare(parent->Height * static_cast<double>(node->Share));
            break;
        default:
            node->X = parent->X;
            node->Width = parent->Width;
            node->Height = RoundShare(parent->Height * static_cast<double>(node->Share));
            node->Y = parent->Y + parent->Height - node->Height;
            break;
    }
}

// ---- the overlay ----

TTranspWnd::TTranspWnd(TComponent* owner, HWND mainWindow) : TForm(owner), main_(mainWindow) {
    SetBorderStyle(bsNone);
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

TTranspWnd::~TTranspWnd() {
    if (TranspWnd == this) TranspWnd = nullptr;
}

// The pointer is kept in a local because the destructor clears TranspWnd. The close is sent, not
// posted, so it is handled while the object still exists.
void CloseSplitterOverlay() {
    if (!TranspWnd) return;
    TTranspWnd* overlay = TranspWnd;
    if (overlay->HandleAllocated()) SendMessageA(overlay->GetHandle(), WM_CLOSE, 0, 0);
    delete overlay;
}

// Makes the form a plain child of the main window. Without a background brush, and with
// WM_ERASEBKGND answered in WndProc, nothing is wiped before the copy is painted.
void TTranspWnd::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.Style = WS_CHILD;
    params.ExStyle = 0;
    params.WndParent = main_;
    params.WindowClass.hbrBackground = nullptr;
}

// inMain is the page's area in client coordinates of the main window. The page has to be grabbed
// before the overlay is shown on top of it, and clearing the guides drops lines left from an
// earlier drag.
void TTranspWnd::ShowOver(HWND page, const RECT& inMain) {
    gGuides.clear();
    // The layer has no see-through child windows: the overlay shows a copy of the page as it is now.
    std::vector<COLORREF> pixels;
    int w = 0, h = 0;
    gBeneath.clear();
    gBeneathWidth = gBeneathHeight = 0;
    if (VxGrabWindow(page, pixels, w, h)) {
        gBeneath.resize(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            COLORREF c = pixels[i];
            // A COLORREF has red in the low byte, a 32-bit DIB has blue there, so the two are
            // exchanged: 0x3F96FF becomes 0xFF963F.
            gBeneath[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
        gBeneathWidth = w;
        gBeneathHeight = h;
    }
    SetWindowPos(GetHandle(), HWND_TOP, inMain.left, inMain.top, inMain.right - inMain.left, inMain.bottom - inMain.top,
                 SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW);
    // SWP_NOREDRAW suppressed the painting, so it is asked for here and done at once.
    InvalidateRect(GetHandle(), nullptr, FALSE);
    UpdateWindow(GetHandle());
}

void TTranspWnd::HideOverlay() {
    gGuides.clear();
    if (HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
}

// Works as a switch: a line that is already in the list is taken out, a new one is added. To move
// a guide from 200 to 230 the caller passes 200 again and then 230. The first call must repeat the
// position and both ends exactly, or the old line stays on screen.
void TTranspWnd::GuideLines(bool vertical, int p, int from, int to) {
    GuideLine line{vertical, p, from, to};
    auto it = std::find(gGuides.begin(), gGuides.end(), line);
    if (it != gGuides.end())
        gGuides.erase(it);
    else
        gGuides.push_back(line);
    InvalidateRect(GetHandle(), nullptr, FALSE);
    UpdateWindow(GetHandle());
}

void TTranspWnd::WndProc(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return;
    }
    if (message.Msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(GetHandle(), &ps);
        if (!gBeneath.empty()) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = gBeneathWidth;
            // A negative height makes the bitmap top-down, so the first row of gBeneath is painted
            // at the top.
            info.bmiHeader.biHeight = -gBeneathHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, gBeneathWidth, gBeneathHeight, 0, 0, 0, gBeneathHeight, gBeneath.data(), &info,
                              DIB_RGB_COLORS);
        }
        {
            ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 255));
            // White in XOR inverts the copy beneath, which must therefore be painted first; this
            // shows the line on dark and light areas alike. The passes from -1 to 1 make a guide
            // at 200 cover 199 to 201.
            int oldRop = SetROP2(dc, R2_XORPEN);
            for (const GuideLine& g : gGuides)
                for (int k = -1; k <= 1; ++k) {
                    if (g.vertical) {
                        MoveToEx(dc, g.p + k, g.from, nullptr);
                        LineTo(dc, g.p + k, g.to);
                    } else {
                        MoveToEx(dc, g.from, g.p + k, nullptr);
                        LineTo(dc, g.to, g.p + k);
                    }
                }
            SetROP2(dc, oldRop);
        }
        EndPaint(GetHandle(), &ps);
        message.Result = 0;
        return;
    }
    TForm::WndProc(message);
}

// ---- the page ----

TMultiViewMain::TMultiViewMain(TComponent* owner, int mode, const char* pageName) : TForm(owner) {
    Cells = new EArray<TMultiViewChild*>(20);
    char path[MAX_PATH];
    snprintf(path, sizeof path, ".\\skin\\%i\\%i\\skin.ini", SkinLayout, SkinNumber);
    // A missing file or key gives 0, which is black.
    ActiveSubWndBorder = static_cast<COLORREF>(GetPrivateProfileIntA("Color", "ActiveSubWndBorder", 0, path));
    SubWndBorder = static_cast<COLORREF>(GetPrivateProfileIntA("Color", "SubWndBorder", 0, path));
    SubWndBorderInner = static_cast<COLORREF>(GetPrivateProfileIntA("Color", "SubWndBorderInner", 0, path));
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    // Maximised in its host, so the host keeps it filling its area whenever the frame's bars change (the trading
    // area shown, hidden or resized, a bar switched off), not only when the frame itself resizes.
    SetWindowState(wsMaximized);
    GetFont()->SetName("Tahoma");
    GetFont()->SetHeight(-12);
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // The tree and the drag state are set up before HandleNeeded, because creating the window can
    // already send messages that reach FormResize and WndProc.
    Root = NewRoot();
    Mode = mode;
    PagePath = mode == 2 ? "Default" : (pageName ? pageName : "");
    ClearPageState();
    AssertGuiThread();
    if (!TranspWnd && MainWindow()) TranspWnd = new TTranspWnd(owner, MainWindow());
    SetRankingDelivery(this);
    FitToHost();
    HandleNeeded();
    FormCreate(this);
    SetVisible(true);
    FormResize(this);
}

// The tree goes first, then the cells still in the list. That loop relies on each deleted cell
// leaving the list, as it would not end otherwise.
TMultiViewMain::~TMultiViewMain() {
    closing_ = true;
    if (Root) DestroyTree(Root);
    Root = nullptr;
    while (Cells && Cells->GetCount() > 0) delete Cells->GetLast();
    // Set to null after the delete because ForgetCell, IsOwnCell and CellCount test the pointer
    // before using the list.
    delete Cells;
    Cells = nullptr;
    // Another page may have registered since; its registration is left in place.
    if (GetRankingDelivery() == this) SetRankingDelivery(nullptr);
}

// With a page host the form becomes its child window; without one it keeps the default parameters.
// WS_CLIPCHILDREN keeps the background fill in FormPaint from painting over the cells.
void TMultiViewMain::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    ViewServices* services = GetViewServices();
    HWND host = services ? services->PageHost() : nullptr;
    if (!host) return;
    params.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    params.ExStyle = 0;
    params.WndParent = host;
}

void TMultiViewMain::FitToHost() {
    ViewServices* services = GetViewServices();
    HWND host = services ? services->PageHost() : nullptr;
    if (!host) return;
    RECT client;
    ::GetClientRect(host, &client);
    SetBounds(0, 0, client.right - client.left, client.bottom - client.top);
}

PageNode* TMultiViewMain::NewRoot() {
    return new PageNode;
}

// Only forgets the pointers and frees nothing, so it belongs after the old tree is destroyed or
// before there is one.
void TMultiViewMain::ClearPageState() {
    Dragging = 0;
    DragLast = 0;
    DragEdge = 0;
    DragNode = nullptr;
    ActiveCell = nullptr;
    ZoomedCell = nullptr;
}

void TMultiViewMain::AutoSave() {
    ViewServices* services = GetViewServices();
    if (services && services->AutoSavePage()) SavePage(2);
}

// Replaces the whole page in the same window. Type 1 skips the automatic save of the page being
// left, and type 2 opens the default page whatever the name. The save has to come first, while the
// old tree still exists.
void TMultiViewMain::OpenPage(const char* name, int type) {
    if (type != 1) AutoSave();
    if (Root) DestroyTree(Root);
    Cells->Clear();
    Root = NewRoot();
    Mode = type == 2 ? 2 : 0;
    PagePath = type == 2 ? "Default" : (name ? name : "");
    ClearPageState();
    FormCreate(this);
    FormResize(this);
}

// Saves while the tree is still there. Root is null afterwards, so the destructor does not destroy
// the tree again and a late resize does nothing.
void TMultiViewMain::FormClose(TObject*, TCloseAction& action) {
    AutoSave();
    if (Root) DestroyTree(Root);
    Root = nullptr;
    action = caFree;
}

void TMultiViewMain::Resize() {
    TForm::Resize();
    FormResize(this);
}

void TMultiViewMain::FormResize(TObject*) {
    if (!Root || !HandleAllocated()) return;
    LayoutAll();
    Invalidate();
}

void TMultiViewMain::FrameNode(HDC dc, const PageNode* node, COLORREF color, int inset) {
    RECT r{node->X + inset, node->Y + inset, node->X + node->Width - 1 - inset, node->Y + node->Height - 1 - inset};
    FrameSolid(dc, r, color);
}

void TMultiViewMain::FrameClient(HDC dc, COLORREF color, int inset) {
    RECT r;
    ::GetClientRect(GetHandle(), &r);
    InflateRect(&r, -inset, -inset);
    FrameSolid(dc, r, color);
}

// While a cell is zoomed the other cells are hidden, so one double frame round the page replaces
// the borders of the tree.
void TMultiViewMain::FormPaint(TObject*) {
    HDC dc = GetCanvas()->GetHandle();
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    FillSolid(dc, client, static_cast<COLORREF>(ColorScheme.colors[kColorBackground]));
    if (ZoomedCell) {
        FrameClient(dc, ActiveSubWndBorder, 0);
        FrameClient(dc, ActiveSubWndBorder, 1);
    } else if (Root) {
        PaintBorders(Root, dc);
    }
}

// The active cell gets two rings in the active colour, the others one, and a quote board a second
// inner one. SetActiveCell draws the same rings directly, so a change here has to be made there
// too.
void TMultiViewMain::PaintBorders(PageNode* node, HDC dc) {
    if (!node) return;
    if (TMultiViewChild* cell = node->Cell) {
        if (cell->active) {
            FrameNode(dc, node, ActiveSubWndBorder, 0);
            FrameNode(dc, node, ActiveSubWndBorder, 1);
        } else {
            FrameNode(dc, node, SubWndBorder, 0);
            if (cell->Kind() == ViewKind::QuoteBoard) FrameNode(dc, node, SubWndBorderInner, 1);
        }
    }
    PaintBorders(node->First, dc);
    PaintBorders(node->Second, dc);
}

// Frees a whole branch. History and data are released here and their pointers cleared before the
// cell is deleted, and the node goes last because ForgetCell reads cell->node. Root is reset when
// it is the node being destroyed.
void TMultiViewMain::DestroyTree(PageNode* node) {
    if (!node) return;
    if (TMultiViewChild* cell = node->Cell) {
        FreeAttributeHistory(cell->history);
        cell->history = nullptr;
        delete cell->data;
        cell->data = nullptr;
        // The close handler asks to free the form; the page is its one owner and frees it here, so the release
        // it posted finds no window.
        SendMessageA(cell->GetHandle(), WM_CLOSE, 0, 0);
        delete cell;
    } else {
        DestroyTree(node->First);
        DestroyTree(node->Second);
    }
    if (node == Root) Root = nullptr;
    delete node;
}

TMultiViewChild* TMultiViewMain::MakeBlankCell(PageNode* node) {
    auto* cell = new TBareCell(this, nullptr, nullptr, node);
    node->Cell = cell;
    return cell;
}

// Computes the rectangles from the top down. moveWindows is false during a drag, when only the
// numbers change and the windows stay put. fillEmpty gives each empty child a blank cell, or lets
// its neighbour take the space. Such a merge changes the node's children, so the loop then runs
// again for the same node.
void TMultiViewMain::LayoutNode(PageNode* node, bool moveWindows, bool fillEmpty) {
    for (;;) {
        ComputeNodeRect(node);
        // While a cell is zoomed only the rectangles are updated; LayoutAll moves the windows once
        // the zoom ends.
        if (moveWindows && !ZoomedCell && node->Cell) {
            TMultiViewChild* cell = node->Cell;
            // Leaves room for the border on all sides: a node with X 100 and Width 200 puts the
            // window on 102 to 296, with two pixels free on the left and three on the right.
            SetWindowPos(cell->GetHandle(), nullptr, node->X + 2, node->Y + 2, node->Width - 5, node->Height - 5,
                         SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
            if (!cell->shown) PostMessageA(cell->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        }
        bool again = false;
        // The list holds copies of the pointers, so after a merge it must be left before a deleted
        // child is looked at.
        for (PageNode* child : {node->Second, node->First}) {
            if (!child) continue;
            if (child->Cell || child->First || child->Second || !fillEmpty) {
                LayoutNode(child, moveWindows, fillEmpty);
                continue;
            }
            PageNode* other = child == node->First ? node->Second : node->First;
            const bool across = Across(child->Side);
            const int span = across ? node->Width : node->Height;
            const int minimum = across ? 100 : 50;
            // A new cell needs 100 pixels across or 50 down. With a span of 300 and a share of 0.2
            // the child would get 60, so it is raised to a third and the other part takes two
            // thirds. With a span of 150 there is no room for two, and the other part takes the
            // node.
            if (static_cast<int>(span * static_cast<double>(child->Share)) < minimum) {
                if (span < 2 * minimum || !other) {
                    // Too small for a cell of its own: the other part takes the whole node again.
                    node->First = other ? other->First : nullptr;
                    node->Second = other ? other->Second : nullptr;
                    node->Cell = other ? other->Cell : nullptr;
                    if (node->First) node->First->Parent = node;
                    if (node->Second) node->Second->Parent = node;
                    if (node->Cell) node->Cell->node = node;
                    // Only the two node objects go; the children and the cell of the other part
                    // already hang on node.
                    delete other;
                    delete child;
                    again = true;
                    break;
                }
                child->Share = static_cast<float>(minimum) / static_cast<float>(span);
                other->Share = 1.0f - child->Share;
                // The second child was laid out earlier in this pass with its old share and has to
                // be done again. When the empty child is the second one, the first is still to
                // come.
                if (child == node->First) LayoutNode(node->Second, moveWindows, fillEmpty);
            }
            TMultiViewChild* cell = MakeBlankCell(child);
            LayoutNode(child, moveWindows, fillEmpty);
            // If LayoutNode moved the window it has posted this message already, so it is posted
            // here only in the other cases.
            if (!cell->shown && !(moveWindows && !ZoomedCell))
                PostMessageA(cell->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        }
        if (!again) return;
    }
}

// The root is one pixel larger than the client area, 801 by 601 for 800 by 600, because FrameNode
// takes one pixel off and the border then reaches the page's edge. The root's children are laid
// out directly, since the root has no share of a parent. A zoomed cell is placed last.
void TMultiViewMain::LayoutAll() {
    if (!Root || !HandleAllocated()) return;
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    Root->Width = client.right + 1;
    Root->Height = client.bottom + 1;
    if (Root->First) LayoutNode(Root->First, true, true);
    if (Root->Second) LayoutNode(Root->Second, true, true);
    if (ZoomedCell) PlaceZoomed();
}

// ZoomedCell must be set. The margin of two pixels on each side is where FrameClient draws its two
// rings.
void TMultiViewMain::PlaceZoomed() {
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    TMultiViewChild* cell = ZoomedCell;
    SetWindowPos(cell->GetHandle(), nullptr, client.left + 2, client.top + 2, client.right - client.left - 4,
                 client.bottom - client.top - 4, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    if (!cell->shown) PostMessageA(cell->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
}

// A node with a cell becomes an inner node: its cell moves down into a new first part and the new
// cell goes into the second, so the link from the node's parent stays valid. Kind 1 puts the new
// part below, another value to the right, and share is the new part's size. A node without a cell
// gets a single leaf over its whole area. The new cell's window is not placed here; SplitMessage
// does that with LayoutNode.
TMultiViewChild* TMultiViewMain::SplitCell(PageNode* node, const VIEW_ATTR_15& attributes, float share, int kind) {
    if (!node) return nullptr;
    if (TMultiViewChild* kept = node->Cell) {
        auto* placed = new PageNode;
        auto* old = new PageNode;
        placed->Parent = old->Parent = node;
        placed->Share = share;
        old->Share = 1.0f - share;
        if (kind == 1) {
            placed->Side = NodeSide::Bottom;
            old->Side = NodeSide::Top;
            placed->X = old->X = node->X;
            placed->Width = old->Width = node->Width;
            placed->Height = RoundShare(static_cast<double>(share) * node->Height);
            // The kept part gets whatever the rounded new part leaves, so the two add up to the
            // node's size exactly.
            placed->Y = node->Y + node->Height - placed->Height;
            old->Y = node->Y;
            old->Height = node->Height - placed->Height;
        } else {
            placed->Side = NodeSide::Right;
            old->Side = NodeSide::Left;
            placed->Y = old->Y = node->Y;
            placed->Height = old->Height = node->Height;
            placed->Width = RoundShare(static_cast<double>(share) * node->Width);
            placed->X = node->X + node->Width - placed->Width;
            old->X = node->X;
            old->Width = node->Width - placed->Width;
        }
        old->Cell = kept;
        kept->node = old;
        node->Cell = nullptr;
        node->First = old;
        node->Second = placed;
        TMultiViewChild* cell = MakeCell(placed, attributes, nullptr, 1);
        Invalidate();
        return cell;
    }
    auto* leaf = new PageNode;
    leaf->Parent = node;
    leaf->X = node->X;
    leaf->Y = node->Y;
    leaf->Width = node->Width;
    leaf->Height = node->Height;
    // The left side with a full share makes ComputeNodeRect give the leaf the parent's whole
    // rectangle.
    leaf->Side = NodeSide::Left;
    leaf->Share = 1.0f;
    node->First = leaf;
    return MakeCell(leaf, attributes, nullptr, 1);
}

// Removes a cell and lets its sibling take over the parent node: the sibling's cell or children
// move up into the parent, and the emptied sibling object is deleted. The last cell of the page, a
// lone child of the root, is not closed.
void TMultiViewMain::CloseCell(TMultiViewChild* cell) {
    PageNode* n = cell->node;
    PageNode* p = n ? n->Parent : nullptr;
    if (!p || (p == Root && !Root->Second)) return;
    // Another cell is made active while this one is still whole, because SetActiveCell calls into
    // the previous cell and frames its node.
    if (cell == ActiveCell && Cells->GetCount() > 1) {
        TMultiViewChild* next = Cells->GetAt(0) == cell ? Cells->GetAt(1) : Cells->GetAt(0);
        next->Activate();
    }
    PageNode* sibling = p->First == n ? p->Second : p->First;
    p->Cell = sibling ? sibling->Cell : nullptr;
    p->First = sibling ? sibling->First : nullptr;
    p->Second = sibling ? sibling->Second : nullptr;
    if (p->Cell) p->Cell->node = p;
    if (p->First) p->First->Parent = p;
    if (p->Second) p->Second->Parent = p;
    delete sibling;
    FreeAttributeHistory(cell->history);
    cell->history = nullptr;
    delete cell->data;
    cell->data = nullptr;
    // Noted now, as ForgetCell clears ZoomedCell for a cell that goes.
    const bool wasZoomed = cell == ZoomedCell;
    SendMessageA(cell->GetHandle(), WM_CLOSE, 0, 0);
    delete n;
    // The node is gone by this point, and ForgetCell would otherwise read it through the cell.
    cell->node = nullptr;
    delete cell;
    if (wasZoomed) {
        ZoomedCell = nullptr;
        // Windows were not moved while the cell was zoomed, so the whole page is laid out; in the
        // other case the parent's area is enough.
        LayoutAll();
    } else {
        LayoutNode(p, true, true);
    }
    Invalidate();
}

// Looks only at the first button and changes it only if it carries the expected code. The zoom
// button therefore has to stand first in a box, and boxes without one are left alone.
void TMultiViewMain::SwapBoxButton(TMultiViewChild* cell, int32_t from, int32_t to) {
    if (!cell->cmdBox || cell->cmdBox->count < 1 || cell->cmdBox->codes[0] != from) return;
    cell->cmdBox->codes[0] = to;
    cell->cmdBox->Refresh();
}

void TMultiViewMain::ZoomCell(TMultiViewChild* cell, bool on) {
    if (on) {
        if (cell->zoomed) return;
        // Zooming straight from one cell to another: the earlier one loses its flag and gets its
        // zoom button back before ShowOtherCells hides it.
        if (ZoomedCell && ZoomedCell != cell) {
            ZoomedCell->zoomed = 0;
            SwapBoxButton(ZoomedCell, kBoxRestore, kBoxZoom);
        }
        // Must be set before ShowOtherCells and PlaceZoomed, which both work from this pointer.
        ZoomedCell = cell;
        SwapBoxButton(cell, kBoxZoom, kBoxRestore);
        cell->zoomed = 1;
        ShowOtherCells(Root, false);
        PlaceZoomed();
        if (cell != ActiveCell) cell->Activate();
    } else {
        if (cell != ZoomedCell) return;
        SwapBoxButton(cell, kBoxRestore, kBoxZoom);
        cell->zoomed = 0;
        // Cleared before LayoutAll, because LayoutNode moves and shows the windows again only when
        // no cell is zoomed.
        ZoomedCell = nullptr;
        LayoutAll();
    }
    Invalidate();
}

void TMultiViewMain::ShowOtherCells(PageNode* node, bool show) {
    if (!ZoomedCell || !node) return;
    if (node->Cell && node->Cell != ZoomedCell) ShowWindow(node->Cell->GetHandle(), show ? SW_SHOW : SW_HIDE);
    ShowOtherCells(node->First, show);
    ShowOtherCells(node->Second, show);
}

void TMultiViewMain::FocusActiveCell() {
    if (ActiveCell && ActiveCell->HandleAllocated()) ActiveCell->FocusView();
}

// Moves the active state and redraws just the two frames concerned, without repainting the page.
// Null is accepted and leaves no cell active. The window DC is fetched only if the page has a
// handle, so the state changes even when nothing can be drawn.
void TMultiViewMain::SetActiveCell(TMultiViewChild* cell) {
    if (cell == ActiveCell) return;
    HDC dc = HandleAllocated() ? GetDC(GetHandle()) : nullptr;
    if (TMultiViewChild* previous = ActiveCell) {
        previous->active = 0;
        previous->OnDeactivated();
        if (!ZoomedCell && dc && previous->node) {
            // The inner ring was in the active colour. A quote board gets its own inner colour
            // back, other views the background, which wipes the ring.
            FrameNode(dc, previous->node, SubWndBorder, 0);
            FrameNode(dc, previous->node,
                      previous->Kind() == ViewKind::QuoteBoard
                          ? SubWndBorderInner
                          : static_cast<COLORREF>(ColorScheme.colors[kColorBackground]),
                      1);
        }
    }
    ActiveCell = cell;
    if (cell) {
        cell->active = 1;
        cell->OnActivated();
        if (dc) {
            if (ZoomedCell) {
                FrameClient(dc, ActiveSubWndBorder, 0);
                FrameClient(dc, ActiveSubWndBorder, 1);
            } else if (cell->node) {
                FrameNode(dc, cell->node, ActiveSubWndBorder, 0);
                FrameNode(dc, cell->node, ActiveSubWndBorder, 1);
            }
        }
        ShowWindow(cell->GetHandle(), SW_SHOW);
        cell->FocusView();
    }
    if (dc) ReleaseDC(GetHandle(), dc);
}

// Finds the node whose border, two pixels wide on the inside, lies under the point. A node is
// tested before its children, so on a shared edge the outermost one wins and the page's own edge
// gives the root. With X 100 and Width 200 the left zone is 100 to 101 and the right one 298 to
// 299. side is written only on a hit.
PageNode* TMultiViewMain::HitTestEdge(PageNode* node, int32_t& side, LPARAM point) {
    if (!node) return nullptr;
    const int x = PointX(point), y = PointY(point);
    const bool inY = y >= node->Y && y < node->Y + node->Height;
    const bool inX = x >= node->X && x < node->X + node->Width;
    if (x >= node->X && x < node->X + 2 && inY) return side = NodeSide::Left, node;
    if (x >= node->X + node->Width - 2 && x < node->X + node->Width && inY) return side = NodeSide::Right, node;
    if (y >= node->Y && y < node->Y + 2 && inX) return side = NodeSide::Top, node;
    if (y >= node->Y + node->Height - 2 && y < node->Y + node->Height && inX) return side = NodeSide::Bottom, node;
    if (PageNode* hit = HitTestEdge(node->First, side, point)) return hit;
    return HitTestEdge(node->Second, side, point);
}

// Counts how many minimum-size cells must fit in one direction, 1 being across. Parts split along
// that direction add up, otherwise the larger count holds. A cell beside a stack of two gives 2
// across, and also 2 down, from the stack.
int TMultiViewMain::CountCellsAcross(PageNode* node, int direction) {
    if (!node) return 0;
    if (node->Cell || (!node->First && !node->Second)) return 1;
    const int a = CountCellsAcross(node->First, direction), b = CountCellsAcross(node->Second, direction);
    const bool sideBySide = node->First && node->First->Side == NodeSide::Left;
    if (sideBySide == (direction == 1)) return a + b;
    return a > b ? a : b;
}

// Raises size to the minimum and returns false when it is too small; three cells across need 300.
// An empty node passes with any size, since LayoutNode settles its size when the button is
// released.
bool TMultiViewMain::CheckMinSize(int32_t& size, PageNode* node, int direction) {
    if (!node->Cell && !node->First && !node->Second) return true;
    const int minimum = (node->Cell ? 1 : CountCellsAcross(node, direction)) * (direction == 1 ? 100 : 50);
    if (size >= minimum) return true;
    size = minimum;
    return false;
}

void TMultiViewMain::DragGuide(int32_t edge, PageNode* node, int p) {
    if (!TranspWnd || !node) return;
    if (Across(edge))
        TranspWnd->GuideLines(true, p, node->Y, node->Y + node->Height);
    else
        TranspWnd->GuideLines(false, p, node->X, node->X + node->Width);
}

// Handles one mouse step of a drag and returns true if something changed. Only shares and
// rectangles are updated here; the windows follow when the button is released. The node, edge and
// last point are references because a drag from the page's edge changes what is being dragged.
bool TMultiViewMain::DragSplitter(PageNode*& dragNode, int32_t& dragEdge, LPARAM point, int32_t& lastPoint) {
    if (!dragNode) return false;
    const bool across = Across(dragEdge);
    int d = across ? PointX(point) - PointX(lastPoint) : PointY(point) - PointY(lastPoint);
    if (d == 0) return false;
    if (dragNode == Root) {
        // A drag from the page's edge opens a new part, so only movement into the page counts.
        const bool inward = (dragEdge == NodeSide::Left || dragEdge == NodeSide::Top) ? d > 0 : d < 0;
        if (ZoomedCell || !inward || !Root->First) return false;
        PageNode* top = Root->First;
        auto* strip = new PageNode;
        auto* inner = new PageNode;
        // Puts inner between the root and its only child, with the empty strip and the former
        // content as its two parts. Dragging the left edge of an 800 pixel page by 40 gives the
        // strip a share of 0.05 and the content 0.95.
        inner->Parent = Root;
        inner->X = top->X;
        inner->Y = top->Y;
        inner->Width = top->Width;
        inner->Height = top->Height;
        inner->Side = NodeSide::Left;
        inner->Share = 1.0f;
        strip->Parent = inner;
        strip->Side = dragEdge;
        strip->Share = static_cast<float>(std::abs(d)) / static_cast<float>(across ? top->Width : top->Height);
        top->Parent = inner;
        top->Side = Opposite(dragEdge);
        top->Share = 1.0f - strip->Share;
        if (dragEdge == NodeSide::Left || dragEdge == NodeSide::Top) {
            inner->First = strip;
            inner->Second = top;
        } else {
            inner->First = top;
            inner->Second = strip;
        }
        Root->First = inner;
        const int oldP = across ? PointX(lastPoint) : PointY(lastPoint);
        DragGuide(dragEdge, Root, oldP);
        // The drag goes on with the strip's inner edge: a strip opened at the left is now held by
        // its right side, and the next step takes the ordinary path below.
        dragNode = strip;
        dragEdge = Opposite(dragEdge);
        // fillEmpty is false, so the strip stays empty while it is pulled open; the layout on
        // release gives it a blank cell or merges it away.
        LayoutNode(inner, false, false);
        DragGuide(dragEdge, strip, across ? PointX(point) : PointY(point));
        lastPoint = static_cast<int32_t>(point);
        return true;
    }
    PageNode* parent = dragNode->Parent;
    if (!parent) return false;
    const bool leading = dragEdge == NodeSide::Left || dragEdge == NodeSide::Top;
    // Only the edge between two siblings can move: the right or bottom of the first, or the left
    // or top of the second. Other edges belong to a split further up.
    if (leading ? parent->Second != dragNode : parent->First != dragNode) return false;
    PageNode* a = parent->First;
    PageNode* b = parent->Second;
    if (!a || !b) return false;
    const int direction = across ? 1 : 2;
    const int aSize = across ? a->Width : a->Height;
    const int bSize = across ? b->Width : b->Height;
    const int parentSize = across ? parent->Width : parent->Height;
    // The part that shrinks limits the step. With the first part at 150, a minimum of 100 and d at
    // -80, the size 70 is raised to 100 and d becomes -50.
    if (d < 0) {
        int32_t size = aSize + d;
        if (!CheckMinSize(size, a, direction)) d = size - aSize;
    } else {
        int32_t size = bSize - d;
        if (!CheckMinSize(size, b, direction)) d = bSize - size;
    }
    if (d == 0) return false;
    a->Share = static_cast<float>(aSize + d) / static_cast<float>(parentSize);
    b->Share = 1.0f - a->Share;
    LayoutNode(a, false, true);
    LayoutNode(b, false, true);
    const int oldP = across ? PointX(lastPoint) : PointY(lastPoint);
    // The first call removes the guide drawn at the last position, the second draws the new one.
    // The node's extent along the line has not changed, so the first call matches.
    DragGuide(dragEdge, dragNode, oldP);
    DragGuide(dragEdge, dragNode, oldP + d);
    // Stores where the line stands, not where the mouse is. After a limited step the next distance
    // is measured from the line, so the two do not drift apart.
    lastPoint = across ? PackPoint(oldP + d, 0) : PackPoint(0, oldP + d);
    return true;
}

// Begins a drag if the point is on an edge. The overlay has to be shown before the first guide is
// drawn, since ShowOver clears the list, and the capture keeps the mouse messages coming when the
// pointer leaves the page.
void TMultiViewMain::StartDrag(LPARAM point) {
    int32_t side = 0;
    PageNode* node = HitTestEdge(Root, side, point);
    if (!node) return;
    if (TranspWnd && MainWindow()) {
        // The page's corner is taken through screen coordinates into those of the main window, the
        // overlay's parent.
        POINT origin{0, 0};
        ::ClientToScreen(GetHandle(), &origin);
        ::ScreenToClient(MainWindow(), &origin);
        RECT client;
        ::GetClientRect(GetHandle(), &client);
        RECT inMain{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        TranspWnd->ShowOver(GetHandle(), inMain);
    }
    DragGuide(side, node, Across(side) ? PointX(point) : PointY(point));
    Dragging = 1;
    SetCapture(GetHandle());
    DragLast = static_cast<int32_t>(point);
    DragEdge = side;
    DragNode = node;
}

// Splits a cell in halves, refusing when a half would fall below the minimum: a width of 199 is
// turned down, 200 gives 100 each. Nothing is split while a cell is zoomed.
void TMultiViewMain::SplitMessage(TMultiViewChild* cell, bool sideBySide) {
    if (ZoomedCell) return;
    PageNode* node = cell->node;
    if (!node) return;
    if (sideBySide ? node->Width < 200 : node->Height < 100) {
        MessageBoxA(GetHandle(), "已有窗口太小，无法切分。  ", "提示", MB_TOPMOST | MB_ICONERROR);
        return;
    }
    VIEW_ATTR_15 blank;
    blank.kind = ViewKind::Blank;
    TMultiViewChild* made = SplitCell(node, blank, 0.5f, sideBySide ? 2 : 1);
    cell->Activate();
    // The parent of the new node is the cell's former node, so this one call places both halves.
    if (made && made->node && made->node->Parent) LayoutNode(made->node->Parent, true, true);
}

// Hands a step to the chart as the key it understands: left and right for the K-line and for
// ticks, down and up for the trend.
void TMultiViewMain::ArrowToCell(TMultiViewChild* cell, UINT message) {
    const bool right = message == WM_CELL_ARROW_RIGHT;
    if (cell->Kind() == ViewKind::KLine) {
        cell->SimulatedKeyDown(right ? VK_RIGHT : VK_LEFT);
    } else if (cell->Kind() == ViewKind::Trend) {
        const bool ticks = (cell->attr.modeBits & 8) != 0;
        cell->SimulatedKeyDown(ticks ? (right ? VK_RIGHT : VK_LEFT) : (right ? VK_UP : VK_DOWN));
    }
}

// Compares pointers without following them, so it may be asked about a cell that has been deleted.
bool TMultiViewMain::IsOwnCell(const TMultiViewChild* cell) const {
    if (!cell || !Cells) return false;
    for (int i = 0; i < Cells->GetCount(); ++i)
        if (Cells->GetAt(i) == cell) return true;
    return false;
}

// Clears the page's references to a cell that is going away. cell->node must be null or still
// exist, and its Cell is cleared only if it still points to this cell; in CreateView it holds the
// successor by then.
void TMultiViewMain::ForgetCell(TMultiViewChild* cell) {
    if (!Cells) return;
    Cells->Remove(cell);
    if (ActiveCell == cell) ActiveCell = nullptr;
    if (ZoomedCell == cell) ZoomedCell = nullptr;
    if (cell->node && cell->node->Cell == cell) cell->node->Cell = nullptr;
}

int TMultiViewMain::CellCount() const {
    return Cells ? Cells->GetCount() : 0;
}

void TMultiViewMain::CollectStocks(int cell, EArray<STKMS>& list) {
    if (cell >= 0 && cell < CellCount()) Cells->GetAt(cell)->CollectStocks(&list);
}

// Searches from the end, so the later of two cells with the same number is found. CreateView has
// two such cells for a moment, the old view and its successor.
HWND TMultiViewMain::FindCellWindow(uint32_t requester) {
    for (int i = CellCount() - 1; i >= 0; --i)
        if (static_cast<uint32_t>(Cells->GetAt(i)->requestBase) == requester) return Cells->GetAt(i)->GetHandle();
    return nullptr;
}

void TMultiViewMain::RepaintSpeedColumn(uint32_t requester) {
    for (int i = CellCount() - 1; i >= 0; --i)
        if (static_cast<uint32_t>(Cells->GetAt(i)->requestBase) == requester) {
            Cells->GetAt(i)->RepaintSpeedColumn();
            return;
        }
}

// Cases that return have answered the message themselves; those that break also pass it on to
// TForm.
void TMultiViewMain::WndProc(TMessage& message) {
    const UINT msg = message.Msg;
    switch (msg) {
        case WM_ERASEBKGND:
            message.Result = 1;
            return;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off.
            // Swallowing both commands keeps the page maximised in its host.
            if ((message.WParam & 0xFFF0) == SC_RESTORE || (message.WParam & 0xFFF0) == SC_MINIMIZE) {
                message.Result = 0;
                return;
            }
            break;
        case WM_KEYDOWN:
            if (ActiveCell) PostMessageA(ActiveCell->GetHandle(), WM_KEYDOWN, message.WParam, message.LParam);
            break;
        case WM_MOUSEMOVE:
            // The comparison is exact, so the drag rests while Ctrl, Shift or another button is
            // held. Zero in DragEdge means no drag.
            if (DragEdge != 0 && message.WParam == MK_LBUTTON) {
                // Node and edge are passed as copies and taken back only if the step succeeded;
                // DragLast is passed directly.
                PageNode* node = DragNode;
                int32_t edge = DragEdge;
                if (DragSplitter(node, edge, message.LParam, DragLast)) {
                    DragNode = node;
                    DragEdge = edge;
                }
            } else if (!Dragging) {
                int32_t side = 0;
                PageNode* hit = ZoomedCell ? nullptr : HitTestEdge(Root, side, message.LParam);
                SetCursor(!hit ? crDefault : (Across(side) ? crHSplit : crVSplit));
            }
            break;
        case WM_LBUTTONDOWN:
            if (!ZoomedCell) StartDrag(message.LParam);
            break;
        case WM_LBUTTONUP:
            if (Dragging) {
                if (TranspWnd) TranspWnd->HideOverlay();
                // The drag changed only the numbers; this layout moves the windows and fills or
                // merges an empty strip.
                LayoutAll();
                DragLast = 0;
                DragEdge = 0;
                DragNode = nullptr;
                Dragging = 0;
                ReleaseCapture();
                Invalidate();
            }
            break;
        case WM_CELL_ZOOM:
        case WM_CELL_RESTORE:
        case WM_CELL_SPLIT_H:
        case WM_CELL_SPLIT_V:
        case WM_CELL_CLOSE:
        case WM_CELL_SHOW_BOARD:
        case WM_CELL_SHOW_TICK:
        case WM_CELL_SHOW_TREND:
        case WM_CELL_SHOW_KLINE:
        case WM_CELL_SHOW_F10:
        case WM_CELL_SHOW_NEWS:
        case WM_CELL_SHOW_WEB:
        case WM_CELL_TOGGLE_VIEW:
        case WM_CELL_ARROW_LEFT:
        case WM_CELL_ARROW_RIGHT:
        case WM_CELL_SHOW_TBOARD: {
            message.Result = 0;
            auto* cell = reinterpret_cast<TMultiViewChild*>(message.LParam);
            // A cell closed since the message was posted is no longer in the list; its pointer is not followed.
            if (!IsOwnCell(cell)) return;
            if (msg == WM_CELL_ZOOM || msg == WM_CELL_RESTORE) {
                ZoomCell(cell, msg == WM_CELL_ZOOM);
                PostSubscriptionUpdate();
            } else if (msg == WM_CELL_SPLIT_H || msg == WM_CELL_SPLIT_V) {
                SplitMessage(cell, msg == WM_CELL_SPLIT_V);
            } else if (msg == WM_CELL_CLOSE) {
                // A zoomed cell has to be restored before it can be closed this way.
                if (cell != ZoomedCell) CloseCell(cell);
            } else if (msg == WM_CELL_ARROW_LEFT || msg == WM_CELL_ARROW_RIGHT) {
                ArrowToCell(cell, msg);
            } else if (msg == WM_CELL_TOGGLE_VIEW) {
                ShowPreviousView(cell);
            } else {
                // The WM_CELL_SHOW messages are left over here; wParam can carry a date for the
                // trend.
                SwitchCellView(msg, cell, message.WParam);
            }
            return;
        }
        default:
            break;
    }
    TForm::WndProc(message);
}
