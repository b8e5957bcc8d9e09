// TTreeView.
#include "vcl/treeview.h"

#include <algorithm>

#include "vcl/imagelist.h"
#include "vcl/scroll_request.h"
#include "win32/wingdi.h"

namespace {

// Draws a tree of nodes as scrolled rows and carries each edit, key, click and scroll through to
// the screen. A node reports a change to its view, which drops the cached list of rows, fits the
// scroll positions and bars to the new content and repaints; between BeginUpdate and EndUpdate
// only the cache is dropped. Rows() rebuilds that list on demand by walking the expanded nodes,
// and hit testing, scrolling and painting work on indexes into it. Expansion goes through
// ChangeExpansion and selection through SetSelected, where event handlers may refuse. A node must
// be reported to NodeDeleting before it is freed, so that the selection doesn't point at it.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Dotted lines as the tree draws them: every other pixel, in a pattern fixed to the content (phase is the
// horizontal scroll), so that scrolled pixels and repainted ones agree.
void DottedH(HDC dc, int x0, int x1, int y, COLORREF c, int phase) {
    // Dots fall where x + phase + y is even. With x0 = 9, phase 0 and y = 8 the first dot is at
    // 10; scrolled by one pixel, x0 = 8 and phase 1 put it at 9, which is the same content pixel.
    for (int x = x0 + ((x0 + phase + y) & 1); x < x1; x += 2) SetPixelV(dc, x, y, c);
}
void DottedV(HDC dc, int x, int y0, int y1, COLORREF c, int phase) {
    for (int y = y0 + ((x + phase + y0) & 1); y < y1; y += 2) SetPixelV(dc, x, y, c);
}

}  // namespace

// ---- nodes ----

TTreeNode::~TTreeNode() {
    // Deleting a node frees its whole subtree by recursion. It neither unlinks the node from its
    // siblings nor tells the view; TTreeNodes::Delete does both around it.
    for (TTreeNode* c : children_) delete c;
}

void TTreeNode::SetText(AnsiString text) {
    text_ = std::move(text);
    if (TTreeView* v = GetTreeView()) v->NodeChanged(this);
}

// Counts the ancestors, so a root is at level 0 and its children at level 1.
int TTreeNode::GetLevel() const {
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

// A linear search among the siblings, so the cost grows with their number; the sibling getters
// below pay it too. The result is -1 for a node that isn't in its parent's list.
int TTreeNode::GetIndex() const {
    const auto& s = owner_->SiblingsOf(parent_);
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

// Walks the tree from the first root in GetNext order until it meets this node, counting collapsed
// nodes as well.
int TTreeNode::GetAbsoluteIndex() const {
    int i = 0;
    for (const TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

TTreeNode* TTreeNode::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? children_[index] : nullptr;
}

// The flag matters while there are no children: it gives the node a button and lets
// ChangeExpansion open it, so that an OnExpanding handler can add the children then. With real
// children, GetHasChildren stays true whatever is set here.
void TTreeNode::SetHasChildren(bool v) {
    hasChildren_ = v;
    if (TTreeView* tv = GetTreeView()) tv->NodeChanged(this);
}

void TTreeNode::SetExpanded(bool v) {
    if (v)
        Expand(false);
    else
        Collapse(false);
}

bool TTreeNode::GetSelected() const {
    TTreeView* v = GetTreeView();
    return v && v->GetSelected() == this;
}

// Clearing touches the view only when this node is the selected one, so another node's selection
// is left alone.
void TTreeNode::SetSelected(bool v) {
    TTreeView* tv = GetTreeView();
    if (!tv) return;
    if (v)
        tv->SetSelected(this);
    else if (tv->GetSelected() == this)
        tv->SetSelected(nullptr);
}

void TTreeNode::SetImageIndex(int i) {
    imageIndex_ = i;
    if (TTreeView* v = GetTreeView()) v->NodeChanged(this);
}

void TTreeNode::SetSelectedIndex(int i) {
    selectedIndex_ = i;
    if (TTreeView* v = GetTreeView()) v->NodeChanged(this);
}

TTreeView* TTreeNode::GetTreeView() const {
    return owner_ ? owner_->GetOwner() : nullptr;
}

// Null both for the last sibling and for a node that GetIndex can't find.
TTreeNode* TTreeNode::getNextSibling() const {
    const auto& s = owner_->SiblingsOf(parent_);
    int i = GetIndex();
    return i >= 0 && i + 1 < static_cast<int>(s.size()) ? s[i + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const auto& s = owner_->SiblingsOf(parent_);
    int i = GetIndex();
    return i > 0 ? s[i - 1] : nullptr;
}

// Pre-order: the first child, else the next sibling of the nearest ancestor, or of the node
// itself, that has one. For roots A (children B, C) and D the order is A, B, C, D, and D gives
// null.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no such sibling. With roots A (children B, C) and D, D gives C and B gives A.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* s = getPrevSibling();
    if (!s) return parent_;
    while (!s->children_.empty()) s = s->children_.back();
    return s;
}

// Tells only whether the ancestors are expanded, not whether the row is scrolled into view. A root
// has no ancestors, so it gives true.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

// Like GetNext, but enters only an expanded node. It doesn't look at whether the ancestors are
// expanded, so it must start from a node that itself has a row.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (expanded_ && !children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* s = getPrevSibling();
    if (!s) return parent_;
    while (s->expanded_ && !s->children_.empty()) s = s->children_.back();
    return s;
}

// Goes through the view so that its events run and may refuse. The recursion goes on into the
// children even when this node was refused.
void TTreeNode::Expand(bool recurse) {
    if (TTreeView* v = GetTreeView())
        v->ChangeExpansion(this, true);
    else
        expanded_ = true;
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Expand(true);
}

// The deepest nodes close first. A selected descendant therefore climbs one expanded level at a
// time, by way of ChangeExpansion, until this node takes the selection.
void TTreeNode::Collapse(bool recurse) {
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Collapse(true);
    if (TTreeView* v = GetTreeView())
        v->ChangeExpansion(this, false);
    else
        expanded_ = false;
}

// Opens each collapsed ancestor, the nearest first. OnExpanding may refuse any of them, so the
// node can still lack a row afterwards. The closing NodeChanged drops the row cache even if
// nothing had to open.
void TTreeNode::MakeVisible() {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) p->Expand(false);
    if (TTreeView* v = GetTreeView()) v->NodeChanged(this);
}

void TTreeNode::Delete() {
    owner_->Delete(this);
}

// Takes the last child each time, because each Delete shrinks children_ and would upset an
// iteration over it.
void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back());
}

TRect TTreeNode::DisplayRect(bool textOnly) const {
    TTreeView* v = GetTreeView();
    return v ? v->NodeRect(this, textOnly) : TRect();
}

// ---- the node list ----

TTreeNodes::~TTreeNodes() {
    clearing_ = true;
    for (TTreeNode* n : roots_) delete n;
}

// The common path for adding nodes. The index is clamped, so 0 puts the node first and anything
// past the end puts it last. The text and data are set before Changed, since the view measures the
// text when it updates its bars.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const AnsiString& text, void* data) {
    auto* node = new TTreeNode(this, parent);
    node->text_ = text;
    node->data_ = data;
    auto& s = SiblingsOf(parent);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, node);
    Changed();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) {
    return AddObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
    // A null sibling means the roots; otherwise only the sibling's parent counts, and the new node
    // goes after all the siblings, not next to the one given.
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) {
    return InsertAt(sibling ? sibling->parent_ : nullptr, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) {
    return InsertAt(parent, 0, text, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* before, const AnsiString& text) {
    if (!before) return Add(nullptr, text);
    // The new node takes the index of before, which moves one place down together with those after
    // it.
    return InsertAt(before->parent_, before->GetIndex(), text, nullptr);
}

// Ignores null and nodes of another list. The order matters: the view looks for the node among the
// ancestors of its selection while the links still hold, then the node is unlinked and freed with
// its subtree, and Changed makes the view drop rows that still point at it.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this) return;
    if (owner_) owner_->NodeDeleting(node);
    auto& s = SiblingsOf(node->parent_);
    std::erase(s, node);
    delete node;
    Changed();
}

void TTreeNodes::Clear() {
    // Null stands for every node, so the selection is cleared whatever it was.
    if (owner_) owner_->NodeDeleting(nullptr);
    clearing_ = true;
    for (TTreeNode* n : roots_) delete n;
    roots_.clear();
    clearing_ = false;
    Changed();
}

void TTreeNodes::BeginUpdate() {
    ++updating_;
}

// Calls nest, and only the one that brings the count back to 0 refreshes the view. An EndUpdate
// without a BeginUpdate does nothing.
void TTreeNodes::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0) Changed();
}

void TTreeNodes::Changed() {
    if (owner_) owner_->NodesChanged();
}

// Walks the whole tree at each call. GetItem walks as well, so a loop over all indexes takes
// quadratic time; following GetNext visits the same nodes in one pass.
int TTreeNodes::GetCount() const {
    int n = 0;
    for (const TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++n;
    return n;
}

TTreeNode* TTreeNodes::GetItem(int absoluteIndex) const {
    TTreeNode* node = GetFirstNode();
    for (int i = 0; node && i < absoluteIndex; ++i) node = node->GetNext();
    // A negative index skips the loop and would give the first node, hence the check. An index
    // past the end has already run to null.
    return absoluteIndex >= 0 ? node : nullptr;
}

// ---- the view ----

TTreeView::TTreeView(TComponent* owner) : TCustomControl(owner), items_(new TTreeNodes(this)) {
    width_ = 121;
    height_ = 97;
    color_ = clWindow;
    tabStop_ = true;
}

TTreeView::~TTreeView() {
    // With the owner cut first, GetTreeView gives null for the nodes while they are destroyed, so
    // nothing reaches a view that is half gone.
    items_->owner_ = nullptr;
    delete items_;
}

void TTreeView::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Both bars are part of the window style; the ranges set in UpdateScrollBar then decide
    // whether Windows shows them.
    params.Style |= WS_VSCROLL | WS_HSCROLL;
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::CreateWnd() {
    TCustomControl::CreateWnd();
    // Changes made before the window existed left the bars alone, as UpdateScrollBar returns
    // without a handle, so they are set here.
    UpdateScrollBar();
}

// The font height may be negative, as in a LOGFONT, so its size is taken. A height of -11 gives
// 15, raised to the minimum of 16; an image list 20 pixels high makes it 20.
int TTreeView::GetItemHeight() const {
    int h = font_->GetHeight();
    int px = h < 0 ? -h : h;
    int itemHeight = std::max(px + 4, 16);
    if (images_) itemHeight = std::max(itemHeight, images_->GetHeight());
    return itemHeight;
}

// Builds the list only after a change has marked it invalid. The reference is to the cache itself,
// so a later rebuild changes what the caller holds.
const std::vector<TTreeNode*>& TTreeView::Rows() const {
    if (!rowsValid_) {
        rows_.clear();
        for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) rows_.push_back(n);
        rowsValid_ = true;
    }
    return rows_;
}

int TTreeView::RowOf(const TTreeNode* node) const {
    const auto& rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int TTreeView::GetVisibleCount() const {
    return std::max(GetClientRect().Height() / GetItemHeight(), 0);
}

// The root column is counted only when roots are shown with buttons or lines. With an indent of 19
// and no scroll, a root is then at 0 and its child at 19; without that column they are at -19 and
// 0, and content, one indent further on, starts at 0 for a root.
int TTreeView::NodeLeft(const TTreeNode* node) const {
    return (node->GetLevel() + (showRoot_ && (showButtons_ || showLines_) ? 1 : 0)) * indent_ - indent_ - left_;
}

int TTreeView::ContentWidth() const {
    if (!HandleAllocated()) return 0;
    HDC dc = GetDC(GetHandle());
    HGDIOBJ old = SelectObject(dc, font_->GetHandle());
    int widest = 0;
    for (const TTreeNode* n : Rows()) {
        SIZE size{};
        GetTextExtentPoint32A(dc, n->text_.c_str(), n->text_.Length(), &size);
        // Adding left_ cancels the scroll that NodeLeft took off. For a child at level 1 with
        // roots shown, an indent of 19, no images and a text of 50 pixels, the right edge is 19 +
        // 19 + 50 + 4 = 92.
        int right = NodeLeft(n) + left_ + indent_ + (images_ ? images_->GetWidth() + 2 : 0) + size.cx + 4;
        widest = std::max(widest, right);
    }
    SelectObject(dc, old);
    ReleaseDC(GetHandle(), dc);
    return widest;
}

TRect TTreeView::NodeRect(const TTreeNode* node, bool textOnly) const {
    int row = RowOf(node);
    // A node under a collapsed ancestor has no row and gets an empty rectangle. One that is merely
    // scrolled away gets a rectangle outside the client area.
    if (row < 0) return TRect();
    int h = GetItemHeight(), y = (row - top_) * h;
    if (!textOnly) return TRect(0, y, GetClientRect().right, y + h);
    int x = NodeLeft(node) + indent_ + (images_ ? images_->GetWidth() + 2 : 0);
    HDC dc = GetDC(GetHandle());
    HGDIOBJ old = SelectObject(dc, font_->GetHandle());
    SIZE size{};
    GetTextExtentPoint32A(dc, node->text_.c_str(), node->text_.Length(), &size);
    SelectObject(dc, old);
    ReleaseDC(GetHandle(), dc);
    return TRect(x, y, x + size.cx + 4, y + h);
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    (void)x;
    // Integer division rounds toward zero, so without this check a point just above the client
    // area would hit the top row.
    if (y < 0) return nullptr;
    int row = top_ + y / GetItemHeight();
    const auto& rows = Rows();
    return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

TTreeNode* TTreeView::GetTopItem() const {
    const auto& rows = Rows();
    return top_ < static_cast<int>(rows.size()) ? rows[top_] : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* node) {
    int row = RowOf(node);
    if (row >= 0) ScrollToRow(row);
}

void TTreeView::NodesChanged() {
    // The cache is dropped even during an update, because it may hold nodes that have been freed;
    // only the scrolling and painting wait for EndUpdate.
    rowsValid_ = false;
    if (items_->updating_) return;
    // Asking for the same top row again clamps it, which matters when the list has become shorter.
    ScrollToRow(top_);
    UpdateScrollBar();
    Invalidate();
}

void TTreeView::NodeChanged(TTreeNode*) {
    rowsValid_ = false;
    if (items_->updating_) return;
    UpdateScrollBar();  // a longer name may need the sideways bar
    Invalidate();
}

void TTreeView::NodeDeleting(TTreeNode* node) {
    // A node that goes takes the selection with it, quietly: its handlers would find the node gone.
    if (!selected_) return;
    if (!node) {
        selected_ = nullptr;
        return;
    }
    // Deleting a node frees its descendants too, so the selection goes if the node is the selected
    // one or any of its ancestors.
    for (TTreeNode* n = selected_; n; n = n->parent_)
        if (n == node) {
            selected_ = nullptr;
            return;
        }
}

// Returns true only if the state changed. The node must differ from the wanted state, have
// children or the HasChildren flag to open, and pass OnExpanding or OnCollapsing; OnExpanded or
// OnCollapsed runs last, when the rows are up to date.
bool TTreeView::ChangeExpansion(TTreeNode* node, bool expand) {
    if (!node || node->expanded_ == expand) return false;
    if (!node->GetHasChildren() && expand) return false;
    bool allow = true;
    if (expand && OnExpanding) OnExpanding(this, node, allow);
    if (!expand && OnCollapsing) OnCollapsing(this, node, allow);
    if (!allow) return false;
    node->expanded_ = expand;
    // A collapse that hides the selected node selects the node collapsed.
    if (!expand && selected_ && selected_ != node) {
        for (TTreeNode* p = selected_->parent_; p; p = p->parent_)
            if (p == node) {
                // expanded_ is already false here, and MakeVisible inside SetSelected drops the
                // row cache, so the row scrolled to is counted without the hidden children.
                SetSelected(node);
                break;
            }
    }
    NodesChanged();
    if (expand && OnExpanded) OnExpanded(this, node);
    if (!expand && OnCollapsed) OnCollapsed(this, node);
    return true;
}

void TTreeView::FullExpand() {
    // The update bracket leaves one layout and repaint for the end, while the expansion events
    // still run for each node.
    items_->BeginUpdate();
    for (TTreeNode* n : std::vector<TTreeNode*>(items_->Roots())) n->Expand(true);
    items_->EndUpdate();
}

void TTreeView::FullCollapse() {
    items_->BeginUpdate();
    for (TTreeNode* n : std::vector<TTreeNode*>(items_->Roots())) n->Collapse(true);
    items_->EndUpdate();
}

// Null clears the selection, and a node of another tree is ignored. OnChanging is asked before
// anything changes; OnChange runs last, when the node is selected and scrolled to.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) return;
    if (node && node->owner_ != items_) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, node, allow);
    if (!allow) return;
    if (node) node->MakeVisible();
    selected_ = node;
    Invalidate();
    // If an ancestor refused to open, RowOf gives -1 and EnsureRowVisible does nothing.
    if (node) EnsureRowVisible(RowOf(node));
    if (OnChange) OnChange(this, node);
}

// Stepping past either end of the tree yields null, which must keep the selection rather than
// clear it.
void TTreeView::SelectByUser(TTreeNode* node) {
    if (node) SetSelected(node);
}

void TTreeView::SetRowSelect(bool v) {
    rowSelect_ = v;
    Invalidate();
}

void TTreeView::SetHideSelection(bool v) {
    hideSelection_ = v;
    Invalidate();
}

void TTreeView::SetIndent(int v) {
    indent_ = std::max(v, 0);
    Invalidate();
}

void TTreeView::SetShowButtons(bool v) {
    showButtons_ = v;
    Invalidate();
}

void TTreeView::SetShowLines(bool v) {
    showLines_ = v;
    Invalidate();
}

void TTreeView::SetShowRoot(bool v) {
    showRoot_ = v;
    Invalidate();
}

void TTreeView::SetImages(TCustomImageList* images) {
    // The free notification lets Notification drop the pointer when the image list is destroyed
    // first. It is moved from the old list to the new one, and null removes the images.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_) images_->FreeNotification(this);
    // Images can change the row height and the text offset, so the rows are laid out again, not
    // just repainted.
    NodesChanged();
}

void TTreeView::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

void TTreeView::SetBorderStyle(TBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    // The border is an extended window style read in CreateParams, so an existing window has to be
    // made again.
    if (HandleAllocated()) RecreateWnd();
}

// ---- scrolling ----

void TTreeView::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    int count = static_cast<int>(Rows().size());
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(count - 1, 0),
                  static_cast<UINT>(std::max(GetVisibleCount(), 1)),
                  top_,
                  0};
    SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
    // Names wider than the view scroll sideways.
    int width = ContentWidth();
    int client = GetClientRect().Width();
    int left = std::clamp(left_, 0, std::max(width - client, 0));
    // When the content has become narrower or the view wider, the sideways position is pulled back
    // before it is reported to the bar.
    if (left != left_) ScrollToPixel(left);
    SCROLLINFO h{sizeof h,
                 SIF_RANGE | SIF_PAGE | SIF_POS,
                 0,
                 std::max(width - 1, 0),
                 static_cast<UINT>(std::max(client, 1)),
                 left_,
                 0};
    SetScrollInfo(GetHandle(), SB_HORZ, &h, TRUE);
}

void TTreeView::ScrollToPixel(int left) {
    left = std::clamp(left, 0, std::max(ContentWidth() - GetClientRect().Width(), 0));
    if (left == left_) return;
    int dx = left_ - left;
    left_ = left;
    if (!HandleAllocated()) return;
    ScrollWindowEx(GetHandle(), dx, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    SetScrollPos(GetHandle(), SB_HORZ, left_, TRUE);
}

void TTreeView::ScrollToRow(int top) {
    int count = static_cast<int>(Rows().size());
    // With 20 rows of which 6 fit, top stays within 0 to 14. At least one row counts as fitting,
    // so a very low view can still reach the last row.
    top = std::clamp(top, 0, std::max(count - std::max(GetVisibleCount(), 1), 0));
    if (top == top_) return;
    // A positive dy moves the pixels down. Going from row 2 to row 5 with rows of 16 pixels gives
    // -48: the content moves up and only the uncovered strip is invalidated.
    int dy = (top_ - top) * GetItemHeight();
    top_ = top;
    if (HandleAllocated()) {
        ScrollWindowEx(GetHandle(), 0, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        UpdateScrollBar();
    }
}

// Scrolls no further than needed. With top_ at 0 and a page of 5, row 7 makes row 3 the top, so
// rows 3 to 7 show; a row above the top becomes the top.
void TTreeView::EnsureRowVisible(int row) {
    if (row < 0) return;
    int page = std::max(GetVisibleCount(), 1);
    if (row < top_)
        ScrollToRow(row);
    else if (row >= top_ + page)
        ScrollToRow(row - page + 1);
}

void TTreeView::Resize() {
    ScrollToRow(top_);
    UpdateScrollBar();
    TCustomControl::Resize();
}

// ---- input ----

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus() && !Focused()) SetFocus();
    TTreeNode* node = GetNodeAt(x, y);
    if (node && (button == mbLeft || button == mbRight)) {
        int buttonLeft = NodeLeft(node);
        // The button's hit area is the full indent column, not just the small box. Roots have a
        // button only when showRoot_ is set, as in PaintNode.
        bool onButton = showButtons_ && node->GetHasChildren() && x >= buttonLeft && x < buttonLeft + indent_ &&
                        (node->parent_ || showRoot_);
        // The second press of a double click doesn't toggle here but selects the node, and the
        // WM_LBUTTONDBLCLK case then toggles it. Toggling in both places would cancel out.
        if (button == mbLeft && onButton && !(shift & ssDouble))
            ChangeExpansion(node, !node->expanded_);
        else
            SelectByUser(node);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TTreeView::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_GETDLGCODE:
            // Asks a dialog to pass on the arrow keys and characters, which it would otherwise use
            // for its own navigation.
            message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        case WM_LBUTTONDBLCLK: {
            TTreeNode* node = GetNodeAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
            // OnDblClick runs first; the node then opens or closes unless the handler selected another.
            TCustomControl::Dispatch(message);
            // If the handler deleted the node, NodeDeleting has cleared selected_, so the
            // comparison fails before the node is used.
            if (node && selected_ == node) ChangeExpansion(node, !node->expanded_);
            return;
        }
        case WM_KEYDOWN: {
            TTreeNode* cur = selected_;
            const auto& rows = Rows();
            // A page step is one row less than what fits, so a row of context remains: with 10
            // rows visible it moves by 9.
            int page = std::max(GetVisibleCount() - 1, 1);
            switch (message.WParam) {
                case VK_UP:
                    if (cur)
                        SelectByUser(cur->GetPrevVisible());
                    else if (!rows.empty())
                        SelectByUser(rows.front());
                    return;
                case VK_DOWN:
                    if (cur)
                        SelectByUser(cur->GetNextVisible());
                    else if (!rows.empty())
                        SelectByUser(rows.front());
                    return;
                case VK_HOME:
                    if (!rows.empty()) SelectByUser(rows.front());
                    return;
                case VK_END:
                    if (!rows.empty()) SelectByUser(rows.back());
                    return;
                case VK_PRIOR:
                case VK_NEXT: {
                    if (rows.empty()) return;
                    int row = cur ? RowOf(cur) : 0;
                    row += message.WParam == VK_NEXT ? page : -page;
                    // Clamping makes a page key near either end land on the first or last row.
                    SelectByUser(rows[std::clamp(row, 0, static_cast<int>(rows.size()) - 1)]);
                    return;
                }
                case VK_LEFT:
                    if (!cur) return;
                    // The first press closes an open node and the next goes to its parent; a root
                    // has none and stays selected. VK_RIGHT mirrors this, opening the node and
                    // then going to its first child.
                    if (cur->expanded_)
                        ChangeExpansion(cur, false);
                    else
                        SelectByUser(cur->parent_);
                    return;
                case VK_RIGHT:
                    if (!cur) return;
                    if (!cur->expanded_)
                        ChangeExpansion(cur, true);
                    else
                        SelectByUser(cur->getFirstChild());
                    return;
                case VK_ADD:
                    if (cur) ChangeExpansion(cur, true);
                    return;
                case VK_SUBTRACT:
                    if (cur) ChangeExpansion(cur, false);
                    return;
                case VK_MULTIPLY:
                    if (cur) cur->Expand(true);
                    return;
                default:
                    break;
            }
            break;
        }
        case WM_VSCROLL:
            // LParam is 0 when the window's own bar sends the message; a separate scroll bar
            // control puts its handle there, and that case is left to the base class.
            if (message.LParam == 0) {
                int page = std::max(GetVisibleCount(), 1);
                if (auto to = ScrollRequestTarget(GetHandle(), SB_VERT, LOWORD(message.WParam), top_, 1, page,
                                                  static_cast<int>(Rows().size())))
                    ScrollToRow(*to);
                message.Result = 0;
                return;
            }
            break;
        case WM_HSCROLL:
            if (message.LParam == 0) {
                int page = std::max<int>(GetClientRect().Width(), 1);
                if (auto to =
                        ScrollRequestTarget(GetHandle(), SB_HORZ, LOWORD(message.WParam), left_, 8, page, 1 << 30))
                    ScrollToPixel(*to);
                message.Result = 0;
                return;
            }
            break;
        case WM_MOUSEWHEEL:
            // One wheel notch is a delta of 120 and moves three rows: from row 10, +120 goes to
            // row 7 and -120 to row 13.
            ScrollToRow(top_ - GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA * 3);
            message.Result = 0;
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(message);
            // The selection's colours and focus rectangle depend on the focus, so they are redrawn
            // after the base class has handled the change.
            Invalidate();
            return;
        case WM_ERASEBKGND:
            // Claims the background as erased, because Paint fills the clip area itself; erasing
            // here as well would flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

// ---- painting ----

void TTreeView::PaintNode(HDC dc, const TTreeNode* node, int row) {
    int h = GetItemHeight();
    int y = (row - top_) * h;
    TRect client = GetClientRect();
    int left = NodeLeft(node);
    int mid = y + h / 2;
    COLORREF lineColor = ColorToRGB(clGray);
    bool rootButtons = showRoot_ || node->parent_;
    if (showLines_) {
        // The line to this node from its parent's column, and the columns of the ancestors that go on below.
        int cx = left + indent_ / 2;
        if (rootButtons) {
            DottedH(dc, cx, left + indent_, mid, lineColor, left_);
            bool hasAbove = node->parent_ || node->getPrevSibling();
            // The vertical line runs from the row's top when something is above, and to its bottom
            // when a sibling follows. With y = 32 and a height of 16, a last child's line covers
            // 32 to 40, ending at the level of the horizontal one.
            DottedV(dc, cx, hasAbove ? y : mid, node->getNextSibling() ? y + h : mid + 1, lineColor, left_);
        }
        for (const TTreeNode* a = node->parent_; a; a = a->parent_) {
            // An ancestor's column passes through this row only if that ancestor has a sibling
            // further down to connect to.
            if (!a->getNextSibling() || (!a->parent_ && !showRoot_)) continue;
            int ax = NodeLeft(a) + indent_ / 2;
            DottedV(dc, ax, y, y + h, lineColor, left_);
        }
    }
    if (showButtons_ && node->GetHasChildren() && rootButtons) {
        int cx = left + indent_ / 2;
        // The right and bottom edges are exclusive, so the box is 9 by 9 pixels, centred on cx and
        // mid.
        RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
        FillSolid(dc, box, ColorToRGB(clWindow));
        HBRUSH frame = CreateSolidBrush(lineColor);
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        COLORREF sign = ColorToRGB(clBlack);
        FillSolid(dc, RECT{cx - 2, mid, cx + 3, mid + 1}, sign);
        // The horizontal bar alone makes a minus; this vertical one turns it into a plus for a
        // collapsed node.
        if (!node->expanded_) FillSolid(dc, RECT{cx, mid - 2, cx + 1, mid + 3}, sign);
    }
    int x = left + indent_;
    bool selected = node == selected_;
    if (images_) {
        // A selected node without an index of its own for that state keeps its normal image.
        int index = selected && node->selectedIndex_ >= 0 ? node->selectedIndex_ : node->imageIndex_;
        if (index >= 0) {
            TCanvas* c = GetCanvas();
            images_->Draw(c, x, y + (h - images_->GetHeight()) / 2, index);
        }
        // The image's width is reserved even if the node has none, so that texts at one level line
        // up.
        x += images_->GetWidth() + 2;
    }
    SelectObject(dc, font_->GetHandle());
    SIZE size{};
    GetTextExtentPoint32A(dc, node->text_.c_str(), node->text_.Length(), &size);
    // The 4 extra pixels leave 2 on each side of the text, which is drawn from x + 2. NodeRect
    // uses the same width, so the two must change together.
    RECT text{x, y, rowSelect_ ? client.right : x + size.cx + 4, y + h};
    bool focused = Focused();
    bool showSel = selected && (focused || !hideSelection_);
    COLORREF back = ColorToRGB(color_);
    // A selection without the focus is filled with the button face colour, and only when
    // hideSelection_ is off; otherwise it looks like any other row.
    COLORREF fill = showSel ? ColorToRGB(focused ? clHighlight : clBtnFace) : back;
    FillSolid(dc, text, fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(showSel && focused ? clHighlightText : font_->GetColor()));
    ExtTextOutA(dc, x + 2, y + (h - size.cy) / 2, ETO_CLIPPED, &text, node->text_.c_str(),
                static_cast<UINT>(node->text_.Length()), nullptr);
    if (selected && focused) DrawFocusRect(dc, &text);
}

void TTreeView::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    RECT clip;
    GetClipBox(dc, &clip);
    TRect client = GetClientRect();
    // Filling the whole clip area also covers the space beside and below the rows, which nothing
    // else erases.
    FillSolid(dc, clip, ColorToRGB(color_));
    int h = GetItemHeight();
    const auto& rows = Rows();
    // Starts at the first row the clip area touches. With rows of 16 pixels, top_ at 10 and
    // clip.top at 40, that is row 12, whose top is at 32.
    int first = std::max(top_ + clip.top / h, top_);
    for (int row = first; row < static_cast<int>(rows.size()); ++row) {
        int y = (row - top_) * h;
        if (y >= clip.bottom || y >= client.bottom) break;
        PaintNode(dc, rows[row], row);
    }
}
