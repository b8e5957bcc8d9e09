// TListView in report style: columns shown by a real header window (LVM_GETHEADER), items with a caption,
// sub-item texts, a data pointer and a small image, one or several selected, drawn by default or through
// OnCustomDrawItem / OnCustomDrawSubItem, scrolled by the window's bars.
#pragma once

#include <vector>

#include "vcl/customcontrol.h"
#include "vcl/strings.h"

// Models a list as columns and items that keep their own values, with one view that shows them. A
// column points straight at the view, while an item reaches it through the collection that owns
// it. The public methods from ColumnsChanged onward are the calls made back along those pointers
// when something changes. Selection is stored in the items themselves, but focus, the Shift anchor
// and the scroll position are stored in the view. Code that removes or moves items therefore has
// to keep both sides in step.
class TListView;
class TListItems;
class TCustomImageList;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };
enum TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };

class TListColumn : public TObject {
  public:
    explicit TListColumn(TListView* view) : view_(view) {}
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(AnsiString c);
    int GetWidth() const { return width_; }
    void SetWidth(int w);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // A column stores no index, unlike TListItem, so its position has to be worked out on request.
    // In return, inserting or deleting a column leaves no stale numbers behind.
    int GetIndex() const;

    // The property members name their getter and setter as template arguments and are given just
    // the object's address. They are declared ahead of the fields, so they are initialised before
    // them and must not read a value at that point.
    Property<TListColumn, AnsiString, &TListColumn::GetCaption, &TListColumn::SetCaption> Caption{this};
    Property<TListColumn, int, &TListColumn::GetWidth, &TListColumn::SetWidth> Width{this};
    Property<TListColumn, TAlignment, &TListColumn::GetAlignment, &TListColumn::SetAlignment> Alignment{this};
    ReadProperty<TListColumn, int, &TListColumn::GetIndex> Index{this};

  private:
    // Friendship lets the view write width_ or caption_ directly, without going through the
    // setters and whatever those set off.
    friend class TListView;
    TListView* view_;
    AnsiString caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TPersistent {
  public:
    explicit TListColumns(TListView* view) : view_(view) {}
    ~TListColumns() override;
    TListColumn* Add();
    void Delete(int index);
    void Clear();
    int GetCount() const { return static_cast<int>(columns_.size()); }
    TListColumn* GetItem(int index) const;
    ReadProperty<TListColumns, int, &TListColumns::GetCount> Count{this};
    IndexedReadProperty<TListColumns, int, TListColumn*, &TListColumns::GetItem> Items{this};
    // Goes through GetItem, so an index is treated the same way here as in a direct call.
    TListColumn* operator[](int index) const { return GetItem(index); }

  private:
    friend class TListColumn;
    friend class TListView;
    TListView* view_;
    // Holds plain pointers: erasing an entry does not free its column, so removal and deletion are
    // two separate steps.
    std::vector<TListColumn*> columns_;
};

class TListItem : public TObject {
  public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(AnsiString c);
    // Hands out the item's own list, not a copy, so strings added through the result become
    // sub-items of this item.
    TStrings* GetSubItems() const { return subItems_; }
    // Copies the strings into the existing list. The subItems_ pointer stays the same, and the
    // caller keeps ownership of s.
    void SetSubItems(TStrings* s) { subItems_->Assign(s); }
    void* GetData() const { return data_; }
    // Stores the pointer and nothing more. The view is not told, so a drawing handler that depends
    // on Data needs an Update or another repaint afterwards.
    void SetData(void* d) { data_ = d; }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    bool GetSelected() const { return selected_; }
    void SetSelected(bool v);
    bool GetFocused() const;
    void SetFocused(bool v);
    // Returns a stored number instead of searching the collection. It is right only while index_
    // equals the item's place in items_: after an insert at 2, items 0 and 1 keep their numbers
    // and those behind need new ones.
    int GetIndex() const { return index_; }
    TListView* GetListView() const;
    void Delete();
    void MakeVisible(bool partialOK);
    TRect DisplayRect(TDisplayCode code) const;
    void Update();

    Property<TListItem, AnsiString, &TListItem::GetCaption, &TListItem::SetCaption> Caption{this};
    Property<TListItem, TStrings*, &TListItem::GetSubItems, &TListItem::SetSubItems> SubItems{this};
    Property<TListItem, void*, &TListItem::GetData, &TListItem::SetData> Data{this};
    Property<TListItem, int, &TListItem::GetImageIndex, &TListItem::SetImageIndex> ImageIndex{this};
    Property<TListItem, bool, &TListItem::GetSelected, &TListItem::SetSelected> Selected{this};
    Property<TListItem, bool, &TListItem::GetFocused, &TListItem::SetFocused> Focused{this};
    ReadProperty<TListItem, int, &TListItem::GetIndex> Index{this};

  private:
    friend class TListItems;
    friend class TListView;
    // The item's one route to the view, by way of the collection's view_, so the collection must
    // outlive its items.
    TListItems* owner_;
    AnsiString caption_;
    // Has no initialiser here, and the accessors above use it without a null check, so the
    // constructor has to set it.
    TStringList* subItems_;
    void* data_ = nullptr;
    // Starts at -1, which is no valid position, so a new item does not lay claim to image 0.
    int imageIndex_ = -1;
    bool selected_ = false;
    int index_ = 0;
};

class TListItems : public TPersistent {
  public:
    explicit TListItems(TListView* view) : view_(view) {}
    ~TListItems() override;
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int IndexOf(const TListItem* item) const;
    int GetCount() const { return static_cast<int>(items_.size()); }
    TListItem* GetItem(int index) const;
    TListView* GetOwner() const { return view_; }
    ReadProperty<TListItems, int, &TListItems::GetCount> Count{this};
    IndexedReadProperty<TListItems, int, TListItem*, &TListItems::GetItem> Item{this};
    TListItem* operator[](int index) const { return GetItem(index); }

  private:
    friend class TListItem;
    friend class TListView;
    void Renumber(int from);
    TListView* view_;
    std::vector<TListItem*> items_;
    // A counter rather than a flag, which leaves room for nested updates: two BeginUpdate calls
    // need two EndUpdate calls before the list is out of its update.
    int updating_ = 0;
};

// The event types are std::function, and calling an empty one throws, so an event must be tested
// before it is raised.
typedef std::function<void(TObject* Sender, TListItem* Item, bool Selected)> TLVSelectItemEvent;
typedef std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)> TLVChangeEvent;
typedef std::function<void(TObject* Sender, TListColumn* Column)> TLVColumnClickEvent;
// DefaultDraw is a reference so that the handler's answer gets back to the painting code. It needs
// a defined value before the call, because a handler may leave it untouched.
typedef std::function<void(TCustomControl* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>
    TLVCustomDrawItemEvent;
typedef std::function<void(TCustomControl* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                           bool& DefaultDraw)>
    TLVCustomDrawSubItemEvent;

class TListView : public TCustomControl {
  public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns* GetColumns() const { return columns_; }
    TListColumn* GetColumn(int index) const { return columns_->GetItem(index); }
    TListItems* GetItems() const { return items_; }
    TListItem* GetSelected() const;
    void SetSelected(TListItem* item);
    int GetItemIndex() const;
    void SetItemIndex(int index);
    TListItem* GetItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);
    int GetSelCount() const;
    TListItem* GetTopItem() const;
    int GetVisibleRowCount() const;
    TListItem* GetItemAt(int x, int y) const;
    void Scroll(int dx, int dy);
    void ClearSelection();
    void SelectAll();
    HWND GetHeaderHandle() const { return header_; }

    TViewStyle GetViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v);
    bool GetRowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool GetGridLines() const { return gridLines_; }
    void SetGridLines(bool v);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool GetReadOnly() const { return readOnly_; }
    // Just records the flag; nothing is redrawn or passed to the window.
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool GetShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool v);
    TCustomImageList* GetSmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* images);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

    ReadProperty<TListView, TListColumns*, &TListView::GetColumns> Columns{this};
    IndexedReadProperty<TListView, int, TListColumn*, &TListView::GetColumn> Column{this};
    ReadProperty<TListView, TListItems*, &TListView::GetItems> Items{this};
    Property<TListView, TListItem*, &TListView::GetSelected, &TListView::SetSelected> Selected{this};
    Property<TListView, int, &TListView::GetItemIndex, &TListView::SetItemIndex> ItemIndex{this};
    Property<TListView, TListItem*, &TListView::GetItemFocused, &TListView::SetItemFocused> ItemFocused{this};
    ReadProperty<TListView, int, &TListView::GetSelCount> SelCount{this};
    ReadProperty<TListView, TListItem*, &TListView::GetTopItem> TopItem{this};
    ReadProperty<TListView, int, &TListView::GetVisibleRowCount> VisibleRowCount{this};
    Property<TListView, TViewStyle, &TListView::GetViewStyle, &TListView::SetViewStyle> ViewStyle{this};
    Property<TListView, bool, &TListView::GetRowSelect, &TListView::SetRowSelect> RowSelect{this};
    Property<TListView, bool, &TListView::GetGridLines, &TListView::SetGridLines> GridLines{this};
    Property<TListView, bool, &TListView::GetMultiSelect, &TListView::SetMultiSelect> MultiSelect{this};
    Property<TListView, bool, &TListView::GetReadOnly, &TListView::SetReadOnly> ReadOnly{this};
    Property<TListView, bool, &TListView::GetHideSelection, &TListView::SetHideSelection> HideSelection{this};
    Property<TListView, bool, &TListView::GetShowColumnHeaders, &TListView::SetShowColumnHeaders> ShowColumnHeaders{
        this};
    Property<TListView, TCustomImageList*, &TListView::GetSmallImages, &TListView::SetSmallImages> SmallImages{this};
    Property<TListView, TBorderStyle, &TListView::GetBorderStyle, &TListView::SetBorderStyle> BorderStyle{this};

    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnChange;
    TLVColumnClickEvent OnColumnClick;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;

    // What the items and columns tell their view.
    void ColumnsChanged();
    void ItemsChanged();
    void ItemChanged(TListItem* item, TItemChange change);
    // Takes the item itself, so it has to be called while the item is still alive. Afterwards
    // focused_ must not point at it.
    void ItemDeleting(TListItem* item);
    void SelectItem(TListItem* item, bool selected);
    void EnsureVisible(int index, bool partialOK);
    TRect ItemRect(int index, TDisplayCode code) const;
    int GetRowHeight() const;
    int GetHeaderHeight() const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;
    // The VCL calls this when a component is inserted or removed. It matters here because
    // smallImages_ refers to a component that can be freed before the view.
    void Notification(TComponent* component, TOperation operation) override;

  private:
    void LayoutHeader();
    void SyncHeader();
    void UpdateScrollBars();
    void ScrollRows(int top);
    void ScrollPixels(int left);
    void ClickItem(TListItem* item, TShiftState shift);
    void MoveFocus(int index, TShiftState shift);
    void PaintItem(HDC dc, int index, const TRect& row);
    int TotalWidth() const;

    TListColumns* columns_;
    TListItems* items_;
    // A window of its own, and null until one is created, so GetHeaderHandle can return null.
    // Window handles do not survive a recreated window, so the value should not be kept elsewhere.
    HWND header_ = nullptr;
    // Focus is separate from selection: one item at most has it, even when several are selected or
    // none is.
    TListItem* focused_ = nullptr;
    // This is a position, not an item, with -1 for none. If the anchor is 4 and row 1 is deleted,
    // the same item sits at 3.
    int anchor_ = -1;  // where a Shift range starts
    // Vertical scrolling counts rows and horizontal scrolling counts pixels, so the two cannot be
    // mixed. With top_ at 10 and rows 18 pixels high, row 12 starts (12 - 10) * 18 = 36 pixels
    // below the first row shown.
    int top_ = 0;      // first row shown
    int left_ = 0;     // pixels scrolled horizontally
    TViewStyle viewStyle_ = vsIcon;
    bool rowSelect_ = false, gridLines_ = false, multiSelect_ = false, readOnly_ = false;
    bool hideSelection_ = true, showColumnHeaders_ = true;
    TCustomImageList* smallImages_ = nullptr;
    TBorderStyle borderStyle_ = bsSingle;
    // A header control notifies its parent of width changes made by code as well as by the user. A
    // flag like this lets the two be told apart, so that a width sent to the header does not come
    // back as a new change.
    bool syncingHeader_ = false;
    DWORD exStyle_ = 0;
};
