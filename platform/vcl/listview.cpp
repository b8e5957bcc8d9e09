// TListView.
#include "vcl/listview.h"

#include <algorithm>

#include "vcl/imagelist.h"
#include "vcl/native_header.h"
#include "vcl/scroll_request.h"
#include "win32/wingdi.h"

namespace {

// Key messages carry no modifier state, so it is read from the keyboard. GetKeyState sets the high
// bit of its SHORT while a key is down, which makes the result negative.
TShiftState KeyShift() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    return s;
}

// An opaque text call with no characters fills the rectangle with the background colour, so no
// brush has to be created and freed. The DC keeps the new background colour afterwards.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

int HeaderFormat(TAlignment a) {
    return a == taRightJustify ? HDF_RIGHT : a == taCenter ? HDF_CENTER : HDF_LEFT;
}

// Child window identifier of the header; CreateWindowExA takes it in the menu parameter for a
// WS_CHILD window.
constexpr UINT kHeaderId = 0;

}  // namespace

// ---- columns ----

void TListColumn::SetCaption(AnsiString c) {
    // There is no comparison with the old text, so each assignment rebuilds the header through
    // ColumnsChanged, even with the same caption.
    caption_ = std::move(c);
    view_->ColumnsChanged();
}

void TListColumn::SetWidth(int w) {
    // A negative width is stored as 0, so such a column adds nothing to TotalWidth instead of
    // pulling the columns after it to the left.
    width_ = std::max(w, 0);
    view_->ColumnsChanged();
}

void TListColumn::SetAlignment(TAlignment a) {
    alignment_ = a;
    view_->ColumnsChanged();
}

// Columns do not store their position. It is searched for by pointer on each call, and a column
// that is not in the list gives -1.
int TListColumn::GetIndex() const {
    const auto& c = view_->GetColumns()->columns_;
    auto it = std::find(c.begin(), c.end(), this);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

// The list owns its columns. The view is not notified here, because this runs from the view's own
// destructor.
TListColumns::~TListColumns() {
    for (TListColumn* c : columns_) delete c;
}

TListColumn* TListColumns::Add() {
    auto* c = new TListColumn(view_);
    // The column must be in the list before ColumnsChanged runs, since SyncHeader builds the
    // header from that list. The returned pointer stays owned by the list.
    columns_.push_back(c);
    view_->ColumnsChanged();
    return c;
}

void TListColumns::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    delete columns_[index];
    columns_.erase(columns_.begin() + index);
    view_->ColumnsChanged();
}

void TListColumns::Clear() {
    for (TListColumn* c : columns_) delete c;
    columns_.clear();
    view_->ColumnsChanged();
}

// Out-of-range indexes give null rather than an error; the header notifications in Dispatch rely
// on this for an iItem that matches no column.
TListColumn* TListColumns::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? columns_[index] : nullptr;
}

// ---- items ----

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(new TStringList) {
    // Changing a sub-item goes through Update, so it repaints the row and reports ctText just like
    // a new caption. The item owns subItems_, so the captured this lives as long as the list does.
    subItems_->OnChange = [this](TObject*) { Update(); };
}

TListItem::~TListItem() {
    delete subItems_;
}

// Null once the item has been detached from its list. The setters test this result, so they still
// store values on a detached item but notify nobody.
TListView* TListItem::GetListView() const {
    return owner_ ? owner_->GetOwner() : nullptr;
}

void TListItem::SetCaption(AnsiString c) {
    if (caption_ == c) return;
    caption_ = std::move(c);
    if (TListView* v = GetListView()) v->ItemChanged(this, ctText);
}

void TListItem::SetImageIndex(int i) {
    if (imageIndex_ == i) return;
    imageIndex_ = i;
    if (TListView* v = GetListView()) v->ItemChanged(this, ctImage);
}

// The flag is not written here: SelectItem has to do it, as it also deselects other items in
// single-select mode and fires the events.
void TListItem::SetSelected(bool v) {
    if (TListView* lv = GetListView()) lv->SelectItem(this, v);
}

bool TListItem::GetFocused() const {
    TListView* v = GetListView();
    return v && v->GetItemFocused() == this;
}

void TListItem::SetFocused(bool v) {
    TListView* lv = GetListView();
    if (!lv) return;
    if (v)
        lv->SetItemFocused(this);
    else if (lv->GetItemFocused() == this)
        lv->SetItemFocused(nullptr);
}

// The item is destroyed before this returns, so the caller must not touch it afterwards.
void TListItem::Delete() {
    owner_->Delete(index_);
}

void TListItem::MakeVisible(bool partialOK) {
    if (TListView* v = GetListView()) v->EnsureVisible(index_, partialOK);
}

TRect TListItem::DisplayRect(TDisplayCode code) const {
    TListView* v = GetListView();
    return v ? v->ItemRect(index_, code) : TRect();
}

void TListItem::Update() {
    if (TListView* v = GetListView()) v->ItemChanged(this, ctText);
}

TListItems::~TListItems() {
    for (TListItem* i : items_) {
        // Detaching first makes GetListView return null, so a change reported by subItems_ while
        // the item is being destroyed does not reach the view.
        i->owner_ = nullptr;
        delete i;
    }
}

TListItem* TListItems::Add() {
    return Insert(GetCount());
}

TListItem* TListItems::Insert(int index) {
    // An index outside the list is moved to the nearest end: with 3 items, 99 appends at 3 and -1
    // inserts at 0.
    index = std::clamp(index, 0, GetCount());
    auto* item = new TListItem(this);
    items_.insert(items_.begin() + index, item);
    // The new item has no valid index_ yet and the items behind it have moved up by one, so
    // numbering restarts at the insertion point. This must come before ItemsChanged, as drawing
    // and hit testing use the indexes.
    Renumber(index);
    view_->ItemsChanged();
    return item;
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    TListItem* item = items_[index];
    // The view has to let go of the item while it still exists, otherwise focused_ would point at
    // freed memory.
    view_->ItemDeleting(item);
    items_.erase(items_.begin() + index);
    item->owner_ = nullptr;
    delete item;
    // With items 0 to 4, deleting 1 leaves the former 2, 3 and 4 at positions 1, 2 and 3, and
    // their stored indexes must follow.
    Renumber(index);
    view_->ItemsChanged();
}

void TListItems::Clear() {
    // Null stands for all items here: the view drops both the focused item and the selection
    // anchor.
    view_->ItemDeleting(nullptr);
    for (TListItem* i : items_) {
        i->owner_ = nullptr;
        delete i;
    }
    items_.clear();
    view_->ItemsChanged();
}

// Calls nest. While the counter is above zero, ItemsChanged and ItemChanged return at once, so
// neither repaints nor ctText and ctImage reports happen; SelectItem still fires its events.
void TListItems::BeginUpdate() {
    ++updating_;
}

void TListItems::EndUpdate() {
    // The last matching call does a single refresh for the whole batch: after two BeginUpdate
    // calls, the second EndUpdate triggers it. A surplus EndUpdate is ignored because the counter
    // is tested before it is lowered.
    if (updating_ > 0 && --updating_ == 0) view_->ItemsChanged();
}

// Answers from the stored index_ without searching, which is why each insertion and deletion
// renumbers. Null or an item of another list gives -1.
int TListItems::IndexOf(const TListItem* item) const {
    return item && item->owner_ == this ? item->index_ : -1;
}

TListItem* TListItems::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? items_[index] : nullptr;
}

void TListItems::Renumber(int from) {
    for (int i = from; i < GetCount(); ++i) items_[i]->index_ = i;
}

// ---- the view ----

TListView::TListView(TComponent* owner)
    : TCustomControl(owner), columns_(new TListColumns(this)), items_(new TListItems(this)) {
    width_ = 250;
    height_ = 150;
    color_ = clWindow;
    tabStop_ = true;
}

TListView::~TListView() {
    delete items_;
    // Set to null so that ItemsChanged, ItemChanged, Resize and UpdateScrollBars, which all test
    // this pointer, do no list work if they are reached during teardown. ColumnsChanged tests
    // columns_ in the same way.
    items_ = nullptr;
    delete columns_;
    columns_ = nullptr;
}

void TListView::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style |= WS_VSCROLL | WS_HSCROLL;
    // The edge is a window style applied at creation, which is why SetBorderStyle recreates an
    // existing window.
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListView::CreateWnd() {
    TCustomControl::CreateWnd();
    VclRegisterHeaderClass();
    // Created hidden and with no size. SyncHeader then fills in the columns, and LayoutHeader
    // gives it a position and shows it if the view has a header at all.
    header_ = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | HDS_BUTTONS, 0, 0, 0, 0, GetHandle(),
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kHeaderId)), nullptr, nullptr);
    SendMessageA(header_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->GetHandle()), FALSE);
    SyncHeader();
    LayoutHeader();
    UpdateScrollBars();
}

void TListView::DestroyWnd() {
    // The header is a child and goes away with the parent window. Clearing the handle first makes
    // SyncHeader and LayoutHeader return early instead of sending to a dead window.
    header_ = nullptr;
    TCustomControl::DestroyWnd();
}

// A negative font height means character height, so the sign is dropped: -13 gives 13 + 5 = 18.
// Images 32 pixels high would raise that to 33. The result is at least 5, so callers can divide by
// it.
int TListView::GetRowHeight() const {
    int h = font_->GetHeight();
    int px = h < 0 ? -h : h;
    int row = px + 5;
    if (smallImages_) row = std::max(row, smallImages_->GetHeight() + 1);
    return row;
}

// Also serves as the y where the rows begin, so 0 means both that no header is shown and that rows
// start at the top. A font height of -13 gives 21.
int TListView::GetHeaderHeight() const {
    if (viewStyle_ != vsReport || !showColumnHeaders_) return 0;
    int h = font_->GetHeight();
    return (h < 0 ? -h : h) + 8;
}

int TListView::TotalWidth() const {
    int w = 0;
    for (TListColumn* c : columns_->columns_) w += c->width_;
    return w;
}

void TListView::SyncHeader() {
    if (!header_) return;
    // While the flag is set, Dispatch ignores width notifications from the header, so a
    // half-rebuilt header cannot write back into the columns.
    syncingHeader_ = true;
    while (SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0) > 0) SendMessageA(header_, HDM_DELETEITEM, 0, 0);
    for (int i = 0; i < columns_->GetCount(); ++i) {
        TListColumn* c = columns_->columns_[i];
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
        // The structure is shared with calls that read text back, so its pointer is not const; an
        // insertion just reads it.
        item.pszText = const_cast<char*>(c->caption_.c_str());
        item.fmt = HeaderFormat(c->alignment_);
        item.cxy = c->width_;
        SendMessageA(header_, HDM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    syncingHeader_ = false;
}

void TListView::LayoutHeader() {
    if (!header_) return;
    int h = GetHeaderHeight();
    TRect client = GetClientRect();
    if (h == 0) {
        ShowWindow(header_, SW_HIDE);
        return;
    }
    // The header is moved left by the scroll offset and made wide enough to reach the right client
    // edge. With a client width of 250, left_ 40 and columns of 400 in total, it sits at -40 and
    // is 400 wide; with columns of just 270 it would be 290.
    SetWindowPos(header_, nullptr, -left_, 0, std::max<int>(client.Width() + left_, TotalWidth()), h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TListView::ColumnsChanged() {
    if (!columns_) return;
    SyncHeader();
    // Narrower columns can leave the offset beyond the end: with 400 pixels of columns in a client
    // width of 250, left_ may be 150 at most. This comes before LayoutHeader, which places the
    // header by left_.
    left_ = std::clamp(left_, 0, std::max(TotalWidth() - GetClientRect().Width(), 0));
    LayoutHeader();
    UpdateScrollBars();
    Invalidate();
}

void TListView::SetViewStyle(TViewStyle v) {
    viewStyle_ = v;
    // The header exists just in report style, so a change of style moves the top of the rows and
    // changes how many fit.
    LayoutHeader();
    UpdateScrollBars();
    Invalidate();
}

void TListView::SetRowSelect(bool v) {
    rowSelect_ = v;
    Invalidate();
}

void TListView::SetGridLines(bool v) {
    gridLines_ = v;
    Invalidate();
}

void TListView::SetMultiSelect(bool v) {
    if (multiSelect_ == v) return;
    multiSelect_ = v;
    if (!v) {
        // The first selected item in list order survives. The others go through SelectItem, so
        // handlers are told about each one.
        TListItem* keep = GetSelected();
        for (TListItem* i : items_->items_)
            if (i != keep && i->selected_) SelectItem(i, false);
    }
}

void TListView::SetHideSelection(bool v) {
    hideSelection_ = v;
    Invalidate();
}

void TListView::SetShowColumnHeaders(bool v) {
    showColumnHeaders_ = v;
    LayoutHeader();
    UpdateScrollBars();
    Invalidate();
}

void TListView::SetSmallImages(TCustomImageList* images) {
    if (smallImages_) smallImages_->RemoveFreeNotification(this);
    smallImages_ = images;
    // Asks to be told when the image list is destroyed, so that Notification can drop the pointer
    // before GetRowHeight or PaintItem uses it again.
    if (smallImages_) smallImages_->FreeNotification(this);
    // The images may change the row height, and with it the number of visible rows and the lowest
    // allowed top_.
    ItemsChanged();
}

void TListView::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == smallImages_) smallImages_ = nullptr;
}

void TListView::SetBorderStyle(TBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    if (HandleAllocated()) RecreateWnd();
}

// ---- items and selection ----

void TListView::ItemsChanged() {
    if (!items_ || items_->updating_) return;
    // Keeps the last page full: with 20 items and 8 visible rows, top_ may be 12 at most, so 15
    // becomes 12. A window too small for one whole row counts as showing one, which lets the last
    // item still be reached.
    top_ = std::clamp(top_, 0, std::max(items_->GetCount() - std::max(GetVisibleRowCount(), 1), 0));
    UpdateScrollBars();
    Invalidate();
}

// Without a window, or between BeginUpdate and EndUpdate, this neither repaints nor fires
// OnChange.
void TListView::ItemChanged(TListItem* item, TItemChange change) {
    if (!items_ || items_->updating_ || !HandleAllocated()) return;
    TRect r = ItemRect(item->index_, drBounds);
    if (r.Height() > 0) InvalidateRect(GetHandle(), &r, FALSE);
    // Selection changes are left out because SelectItem fires OnChange with ctState itself.
    if (change != ctState && OnChange) OnChange(this, item, change);
}

void TListView::ItemDeleting(TListItem* item) {
    if (!item || item == focused_) focused_ = nullptr;
    if (!item) anchor_ = -1;
}

// The single place where the selected flag changes, so painting and events stay consistent. Null,
// an item of another list, or a flag that already has the wanted value does nothing and fires
// nothing.
void TListView::SelectItem(TListItem* item, bool selected) {
    if (!item || item->owner_ != items_ || item->selected_ == selected) return;
    // In single-select mode the old selection is removed first, so handlers hear of the
    // deselection before the new selection. The nested call passes false and therefore does not
    // come back into this loop.
    if (selected && !multiSelect_)
        for (TListItem* other : items_->items_)
            if (other != item && other->selected_) SelectItem(other, false);
    item->selected_ = selected;
    if (HandleAllocated() && !items_->updating_) {
        TRect r = ItemRect(item->index_, drBounds);
        if (r.Height() > 0) InvalidateRect(GetHandle(), &r, FALSE);
    }
    if (OnSelectItem) OnSelectItem(this, item, selected);
    if (OnChange) OnChange(this, item, ctState);
}

TListItem* TListView::GetSelected() const {
    for (TListItem* i : items_->items_)
        if (i->selected_) return i;
    return nullptr;
}

// Deselects the other items even when multiple selection is on, unlike SelectItem, which adds to
// the selection in that mode.
void TListView::SetSelected(TListItem* item) {
    if (!item) {
        ClearSelection();
        return;
    }
    for (TListItem* other : items_->items_)
        if (other != item && other->selected_) SelectItem(other, false);
    SelectItem(item, true);
}

int TListView::GetItemIndex() const {
    TListItem* s = GetSelected();
    return s ? s->index_ : -1;
}

// An index outside the list, such as -1, makes GetItem return null, and SetSelected then clears
// the selection.
void TListView::SetItemIndex(int index) {
    SetSelected(items_->GetItem(index));
}

// Moves the focus mark without touching the selection or scrolling. Both the old and the new row
// are invalidated, because one loses its focus rectangle and the other gains it.
void TListView::SetItemFocused(TListItem* item) {
    if (item == focused_) return;
    TListItem* old = focused_;
    focused_ = item;
    if (HandleAllocated()) {
        for (TListItem* i : {old, item}) {
            if (!i) continue;
            TRect r = ItemRect(i->index_, drBounds);
            if (r.Height() > 0) InvalidateRect(GetHandle(), &r, FALSE);
        }
    }
}

int TListView::GetSelCount() const {
    int n = 0;
    for (TListItem* i : items_->items_) n += i->selected_;
    return n;
}

void TListView::ClearSelection() {
    for (TListItem* i : items_->items_)
        if (i->selected_) SelectItem(i, false);
}

void TListView::SelectAll() {
    if (!multiSelect_) return;
    for (TListItem* i : items_->items_)
        if (!i->selected_) SelectItem(i, true);
}

// ---- geometry ----

int TListView::GetVisibleRowCount() const {
    // Counts whole rows: with a client height of 150, a header of 21 and rows of 18, 129 / 18
    // gives 7, and the partly visible eighth is left out. A window shorter than the header gives
    // 0.
    return std::max((GetClientRect().Height() - GetHeaderHeight()) / GetRowHeight(), 0);
}

TListItem* TListView::GetTopItem() const {
    return items_->GetItem(top_);
}

TRect TListView::ItemRect(int index, TDisplayCode code) const {
    if (index < 0 || index >= items_->GetCount()) return TRect();
    int h = GetRowHeight();
    // Rows scrolled out of view still get real coordinates, negative above the top. With a header
    // of 21, top_ 5 and rows of 18, item 7 starts at 21 + 2 * 18 = 57.
    int y = GetHeaderHeight() + (index - top_) * h;
    // A row reaches at least to the right client edge, so filling it leaves no unpainted strip
    // beside the last column.
    int width = std::max<int>(TotalWidth(), GetClientRect().Width() + left_);
    TRect row(-left_, y, -left_ + width, y + h);
    if (code == drBounds) return row;
    int first = columns_->GetCount() ? columns_->columns_[0]->width_ : width;
    int image = smallImages_ ? smallImages_->GetWidth() + 2 : 0;
    if (code == drIcon) return TRect(row.left + 2, y, row.left + 2 + image, y + h);
    if (code == drLabel) return TRect(row.left + 2 + image, y, row.left + first, y + h);
    return rowSelect_ ? TRect(row.left, y, row.left + TotalWidth(), y + h)
                      : TRect(row.left, y, row.left + first, y + h);
}

TListItem* TListView::GetItemAt(int x, int y) const {
    int top = GetHeaderHeight();
    if (y < top || x < 0) return nullptr;
    // Inverse of the calculation in ItemRect: y 57 with a header of 21 and rows of 18 is two rows
    // below top_. Below the last item, GetItem turns the index into null.
    int index = top_ + (y - top) / GetRowHeight();
    if (x + left_ >= TotalWidth() && columns_->GetCount()) return nullptr;
    return items_->GetItem(index);
}

void TListView::EnsureVisible(int index, bool partialOK) {
    if (index < 0 || index >= items_->GetCount()) return;
    // Scrolls no further than needed: an item above the view becomes the top row, one below it the
    // last whole row. With 7 visible rows and top_ 5, item 14 gives 14 - 7 + 1 = 8, so rows 8 to
    // 14 show.
    int page = std::max(GetVisibleRowCount(), 1);
    (void)partialOK;
    if (index < top_)
        ScrollRows(index);
    else if (index >= top_ + page)
        ScrollRows(index - page + 1);
}

// ---- scrolling ----

void TListView::UpdateScrollBars() {
    if (!HandleAllocated() || !items_) return;
    TRect client = GetClientRect();
    // The range includes its maximum, hence the count minus one. With 20 items and a page of 7,
    // the bar stops at 19 - 7 + 1 = 13, the same limit that ScrollRows applies.
    SCROLLINFO v{sizeof v,
                 SIF_RANGE | SIF_PAGE | SIF_POS,
                 0,
                 std::max(items_->GetCount() - 1, 0),
                 static_cast<UINT>(std::max(GetVisibleRowCount(), 1)),
                 top_,
                 0};
    SetScrollInfo(GetHandle(), SB_VERT, &v, TRUE);
    // Outside report style the horizontal range is empty, so there is nothing to scroll sideways.
    int total = viewStyle_ == vsReport ? TotalWidth() : 0;
    SCROLLINFO h{sizeof h,
                 SIF_RANGE | SIF_PAGE | SIF_POS,
                 0,
                 std::max(total - 1, 0),
                 static_cast<UINT>(std::max<int>(client.Width(), 1)),
                 left_,
                 0};
    SetScrollInfo(GetHandle(), SB_HORZ, &h, TRUE);
}

void TListView::ScrollRows(int top) {
    top = std::clamp(top, 0, std::max(items_->GetCount() - std::max(GetVisibleRowCount(), 1), 0));
    if (top == top_) return;
    // Going back to a smaller top moves the picture down: from 8 to 5 with rows of 18, dy is 54.
    int dy = (top_ - top) * GetRowHeight();
    // Stored before the window test, so the position also holds for a view without a window, and
    // before scrolling, so repainting uses the new top.
    top_ = top;
    if (!HandleAllocated()) return;
    TRect client = GetClientRect();
    // The area starts below the header, so the header stays in place. Existing pixels are shifted
    // and just the uncovered strip is invalidated.
    RECT area{0, GetHeaderHeight(), client.right, client.bottom};
    ScrollWindowEx(GetHandle(), 0, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
    UpdateScrollBars();
}

void TListView::ScrollPixels(int left) {
    left = std::clamp(left, 0, std::max<int>(TotalWidth() - GetClientRect().Width(), 0));
    if (left == left_) return;
    int dx = left_ - left;
    left_ = left;
    if (!HandleAllocated()) return;
    TRect client = GetClientRect();
    RECT area{0, GetHeaderHeight(), client.right, client.bottom};
    ScrollWindowEx(GetHandle(), dx, 0, &area, &area, nullptr, nullptr, SW_INVALIDATE);
    // The scrolled area leaves out the header, so it has to be moved separately to stay over its
    // columns.
    LayoutHeader();
    UpdateScrollBars();
}

void TListView::Scroll(int dx, int dy) {
    // dy is in pixels but the list scrolls by whole rows, so the rest is dropped: 40 with rows of
    // 18 scrolls two rows, and 10 scrolls none.
    int rows = dy / std::max(GetRowHeight(), 1);
    if (rows) ScrollRows(top_ + rows);
    if (dx) ScrollPixels(left_ + dx);
}

void TListView::Resize() {
    // A larger window allows less scrolling, so both offsets are pulled back to their new limits
    // before the header and scroll bars are placed from them.
    if (items_) {
        top_ = std::clamp(top_, 0, std::max(items_->GetCount() - std::max(GetVisibleRowCount(), 1), 0));
        left_ = std::clamp(left_, 0, std::max<int>(TotalWidth() - GetClientRect().Width(), 0));
        LayoutHeader();
        UpdateScrollBars();
    }
    TCustomControl::Resize();
}

// ---- input ----

void TListView::ClickItem(TListItem* item, TShiftState shift) {
    // Ctrl is tested first, so Ctrl with Shift toggles like Ctrl alone. Ctrl and plain clicks move
    // the anchor; a Shift click leaves it, so the next Shift click measures its range from the
    // same item.
    if (multiSelect_ && (shift & ssCtrl)) {
        SelectItem(item, !item->selected_);
        anchor_ = item->index_;
    } else if (multiSelect_ && (shift & ssShift) && anchor_ >= 0) {
        // The range may run either way: anchor 6 and a click on 2 give a = 2 and b = 6. Items
        // outside it are deselected before those inside are selected.
        int a = std::min(anchor_, item->index_), b = std::max(anchor_, item->index_);
        for (TListItem* i : items_->items_)
            if (i->selected_ && (i->index_ < a || i->index_ > b)) SelectItem(i, false);
        for (int k = a; k <= b; ++k) SelectItem(items_->items_[k], true);
    } else {
        SetSelected(item);
        anchor_ = item->index_;
    }
    SetItemFocused(item);
    EnsureVisible(item->index_, false);
}

void TListView::MoveFocus(int index, TShiftState shift) {
    if (items_->GetCount() == 0) return;
    // Lets the key handling pass positions beyond either end, such as -2 for the up key when no
    // item has the focus.
    index = std::clamp(index, 0, items_->GetCount() - 1);
    TListItem* item = items_->items_[index];
    // Just Shift is passed on, since ClickItem would take Ctrl as a toggle and flip items while
    // the user moves with the arrow keys.
    ClickItem(item, shift & ssShift);
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus() && !Focused()) SetFocus();
    TListItem* item = GetItemAt(x, y);
    // Without whole-row selection only the first column's cell takes a click.
    if (item && !rowSelect_ && columns_->GetCount() && x + left_ >= columns_->columns_[0]->width_) item = nullptr;
    // The press that completes a double click is skipped, otherwise a Ctrl double click would
    // toggle the item a second time.
    if (button == mbLeft && !(shift & ssDouble)) {
        if (item)
            ClickItem(item, shift);
        else if (!(shift & (ssCtrl | ssShift)))
            ClearSelection();
    } else if (button == mbRight && item && !item->selected_) {
        // A right click on an unselected item selects it alone, while one on a selected item keeps
        // a multiple selection as it is.
        ClickItem(item, 0);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

// Cases that return have answered the message; those that break fall through to the base class at
// the end.
void TListView::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case LVM_GETHEADER:
            message.Result = reinterpret_cast<LRESULT>(header_);
            return;
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            message.Result = (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) | exStyle_;
            return;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            // Read before anything changes, because the message answers with the previous style.
            LRESULT old = (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) | exStyle_;
            // A zero mask means that all style bits are to be set.
            DWORD mask = message.WParam ? static_cast<DWORD>(message.WParam) : 0xFFFFFFFF;
            DWORD style = static_cast<DWORD>(message.LParam);
            // Styles without a look of their own here (flat scroll bars …) are kept and reported back.
            DWORD others = mask & ~(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
            // Bits outside the mask keep their old value and bits inside it come from the new
            // style. Full-row selection and grid lines are excluded because they live in
            // rowSelect_ and gridLines_, and are merged back in when the style is read.
            exStyle_ = (exStyle_ & ~others) | (style & others);
            if (mask & LVS_EX_FULLROWSELECT) SetRowSelect(style & LVS_EX_FULLROWSELECT);
            if (mask & LVS_EX_GRIDLINES) SetGridLines(style & LVS_EX_GRIDLINES);
            message.Result = old;
            return;
        }
        case LVM_GETITEMCOUNT:
            message.Result = items_->GetCount();
            return;
        case LVM_GETTOPINDEX:
            message.Result = top_;
            return;
        case LVM_GETCOUNTPERPAGE:
            message.Result = GetVisibleRowCount();
            return;
        case LVM_ENSUREVISIBLE:
            EnsureVisible(static_cast<int>(message.WParam), message.LParam != 0);
            message.Result = TRUE;
            return;
        case LVM_SCROLL:
            Scroll(static_cast<int>(message.WParam), static_cast<int>(message.LParam));
            message.Result = TRUE;
            return;
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMHDR*>(message.LParam);
            // The extra test of header_ matters when both handles are null, which would otherwise
            // count as a match.
            if (nm && nm->hwndFrom == header_ && header_) {
                auto* hn = reinterpret_cast<NMHEADERA*>(message.LParam);
                TListColumn* column = columns_->GetItem(hn->iItem);
                if (nm->code == HDN_ITEMCLICKA && column && OnColumnClick) OnColumnClick(this, column);
                if (nm->code == HDN_ITEMCHANGEDA && column && hn->pitem && (hn->pitem->mask & HDI_WIDTH) &&
                    !syncingHeader_) {
                    // Stored directly rather than through SetWidth, which would rebuild the whole
                    // header while the user is still dragging its divider.
                    column->width_ = hn->pitem->cxy;
                    LayoutHeader();
                    UpdateScrollBars();
                    Invalidate();
                }
                message.Result = 0;
                return;
            }
            break;
        }
        case WM_GETDLGCODE:
            // Without this answer a dialog would use the arrow keys to move between controls and
            // the list would not see them.
            message.Result = DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN: {
            int cur = focused_ ? focused_->index_ : -1;
            // One row less than a full page, so a row of context stays in view: with 7 visible
            // rows, a page key moves by 6.
            int page = std::max(GetVisibleRowCount() - 1, 1);
            TShiftState shift = KeyShift();
            switch (message.WParam) {
                case VK_UP:
                    MoveFocus(cur - 1, shift);
                    return;
                case VK_DOWN:
                    MoveFocus(cur + 1, shift);
                    return;
                case VK_PRIOR:
                    MoveFocus(cur - page, shift);
                    return;
                case VK_NEXT:
                    // With no focused item cur is -1, and page down then starts at the first item
                    // instead of jumping a page ahead.
                    MoveFocus(cur < 0 ? 0 : cur + page, shift);
                    return;
                case VK_HOME:
                    MoveFocus(0, shift);
                    return;
                case VK_END:
                    MoveFocus(items_->GetCount() - 1, shift);
                    return;
                case VK_LEFT:
                    ScrollPixels(left_ - 10);
                    return;
                case VK_RIGHT:
                    ScrollPixels(left_ + 10);
                    return;
                default:
                    break;
            }
            break;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            // A zero LParam means the window's own scroll bar; messages from a separate scroll bar
            // control go to the base class.
            if (message.LParam == 0) {
                bool vertical = message.Msg == WM_VSCROLL;
                int pos = vertical ? top_ : left_;
                int line = vertical ? 1 : 10;
                int page = vertical ? std::max(GetVisibleRowCount(), 1) : std::max<int>(GetClientRect().Width(), 1);
                // The large upper bound leaves the limiting to ScrollRows and ScrollPixels, and a
                // request without a target keeps the current position.
                pos = ScrollRequestTarget(GetHandle(), vertical ? SB_VERT : SB_HORZ, LOWORD(message.WParam), pos, line,
                                          page, 1 << 30)
                          .value_or(pos);
                if (vertical)
                    ScrollRows(pos);
                else
                    ScrollPixels(pos);
                message.Result = 0;
                return;
            }
            break;
        case WM_MOUSEWHEEL:
            // Turning the wheel away from the user gives a positive delta and lowers the top row:
            // one notch of 120 moves three rows up, 240 moves six.
            ScrollRows(top_ - GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA * 3);
            message.Result = 0;
            return;
        case WM_SETFONT:
            // The base class goes first, and the header is laid out last, because its height is
            // calculated from the font.
            TCustomControl::Dispatch(message);
            if (header_) SendMessageA(header_, WM_SETFONT, message.WParam, TRUE);
            LayoutHeader();
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(message);
            // The selection colour and the focus rectangle depend on whether the control has the
            // focus, so the rows must be drawn again.
            Invalidate();
            return;
        case WM_ERASEBKGND:
            // Claims the background as erased. Paint fills the rows and the space below them
            // itself, so erasing first would just cause flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

// ---- painting ----

void TListView::PaintItem(HDC dc, int index, const TRect& row) {
    TListItem* item = items_->items_[index];
    TCanvas* canvas = GetCanvas();
    bool focusedCtrl = Focused();
    bool showSel = item->selected_ && (focusedCtrl || !hideSelection_);
    TCustomDrawState state = 0;
    if (showSel) state |= cdsSelected;
    if (focusedCtrl && item == focused_) state |= cdsFocused;
    canvas->Brush->Color = showSel ? (focusedCtrl ? clHighlight : clBtnFace) : color_;
    // Starts again from the control's own font for each row, so colours left by the previous row
    // or its handler do not carry over.
    canvas->Font->Assign(font_);
    if (showSel && focusedCtrl) canvas->Font->Color = clHighlightText;
    if (OnCustomDrawItem) {
        bool defaultDraw = true;
        // A handler may change the canvas brush and font and leave the drawing to the code below,
        // which is why the colours are read from the canvas after this call. If it clears
        // defaultDraw, it has to paint the whole row, background included.
        OnCustomDrawItem(this, item, state, defaultDraw);
        if (!defaultDraw) return;
    }
    COLORREF selBack = ColorToRGB(canvas->Brush->Color), back = ColorToRGB(color_);
    COLORREF text = ColorToRGB(canvas->Font->Color);
    HGDIOBJ oldFont = SelectObject(dc, canvas->Font->GetHandle());
    int total = TotalWidth();
    TRect sel = ItemRect(index, drSelectBounds);
    // The row's background, the selected extent in the selection's colour.
    FillSolid(dc, row, back);
    // A brush colour set by the handler counts too, so a row can get its own background without
    // being selected.
    if (showSel || selBack != back) FillSolid(dc, sel, selBack);
    SetBkMode(dc, TRANSPARENT);
    int x = row.left;
    int columns = std::max(columns_->GetCount(), 1);
    for (int c = 0; c < columns; ++c) {
        int w = columns_->GetCount() ? columns_->columns_[c]->width_ : total;
        TRect cell(x, row.top, x + w, row.bottom);
        x += w;
        // Cells scrolled off to the left or without width are skipped, but x has already advanced,
        // so the following cells stay in place.
        if (cell.right <= 0 || cell.Width() <= 0) continue;
        if (c > 0 && OnCustomDrawSubItem) {
            bool defaultDraw = true;
            OnCustomDrawSubItem(this, item, c, state, defaultDraw);
            if (!defaultDraw) continue;
            // The sub-item handler may have changed the font, so it is selected again and its
            // colour read anew; both also apply to the columns that follow.
            SelectObject(dc, canvas->Font->GetHandle());
            text = ColorToRGB(canvas->Font->Color);
        }
        bool inSel = rowSelect_ || c == 0;
        SetTextColor(dc, inSel ? text : ColorToRGB(font_->GetColor()));
        // Column 0 shows the caption and column c shows sub-item c - 1. An item with fewer
        // sub-items than columns leaves the remaining cells empty.
        AnsiString s =
            c == 0 ? item->caption_ : (c - 1 < item->subItems_->GetCount() ? item->subItems_->Get(c - 1) : "");
        // Cells after the first get a wider margin: one from 100 to 180 leaves 106 to 174 for its
        // text.
        RECT tr{cell.left + (c == 0 ? 2 : 6), cell.top, cell.right - (c == 0 ? 2 : 6), cell.bottom};
        if (c == 0 && smallImages_) {
            if (item->imageIndex_ >= 0)
                smallImages_->Draw(canvas, cell.left + 2, cell.top + (cell.Height() - smallImages_->GetHeight()) / 2,
                                   item->imageIndex_);
            tr.left += smallImages_->GetWidth() + 2;
            // Drawing the image uses the same canvas, so the font, background mode and text colour
            // are set again before the caption is drawn.
            SelectObject(dc, canvas->Font->GetHandle());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, text);
        }
        TAlignment a = columns_->GetCount() ? columns_->columns_[c]->alignment_ : taLeftJustify;
        UINT align = a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
        if (!s.IsEmpty() && tr.right > tr.left)
            DrawTextA(dc, s.c_str(), s.Length(), &tr,
                      align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // Drawn last, since the fills and text above would paint over it.
    if (focusedCtrl && item == focused_) DrawFocusRect(dc, &sel);
    SelectObject(dc, oldFont);
}

void TListView::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    RECT clip;
    GetClipBox(dc, &clip);
    TRect client = GetClientRect();
    int top = GetHeaderHeight(), h = GetRowHeight();
    int count = items_->GetCount();
    int width = std::max<int>(TotalWidth(), client.Width() + left_);
    // Starts at the first row the clip touches: with clip.top 75, a header of 21 and rows of 18,
    // 54 / 18 skips three rows. A clip that begins in the header starts at top_.
    int first = top_ + std::max(static_cast<int>(clip.top) - top, 0) / h;
    int y = top + (first - top_) * h;
    for (int i = first; i < count && y < clip.bottom && y < client.bottom; ++i, y += h)
        PaintItem(dc, i, TRect(-left_, y, -left_ + width, y + h));
    // Fills what the rows left uncovered below the last item; as the background is not erased
    // beforehand, old pixels would otherwise remain there.
    if (y < clip.bottom)
        FillSolid(dc, RECT{clip.left, std::max<int>(y, clip.top), clip.right, clip.bottom}, ColorToRGB(color_));
    // The lines come after the rows, whose background fill would cover them. They continue below
    // the last item down to the client edge.
    if (gridLines_ && viewStyle_ == vsReport) {
        COLORREF line = GetSysColor(COLOR_BTNFACE);
        for (int ly = top + h - 1; ly < client.bottom; ly += h)
            FillSolid(dc, RECT{0, ly, std::min<int>(TotalWidth() - left_, client.right), ly + 1}, line);
        int x = -left_;
        for (TListColumn* c : columns_->columns_) {
            x += c->width_;
            // The line takes the last pixel of its column: a first column of 100 with no scrolling
            // gets it at x 99. Lines outside the client width are skipped.
            if (x - 1 >= 0 && x - 1 < client.right) FillSolid(dc, RECT{x - 1, top, x, client.bottom}, line);
        }
    }
}
