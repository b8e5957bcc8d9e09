// TTreeView: nodes with a text, a data pointer and images, kept in TTreeNodes; expanded and collapsed by their
// buttons, keys and double clicks; one selected node, whose change OnChanging may refuse and OnChange reports.
#pragma once

#include <vector>

#include "vcl/customcontrol.h"

// Declares a tree control in three parts: nodes that hold the content, a list that owns them, and
// a view that shows them. The list creates, links and frees the nodes; each node points back to
// the list and through it to the view, so a change to a node can reach the screen. The classes are
// friends and work on each other's fields, which lets the view read nodes while painting and the
// list cut nodes out of their siblings. The view holds plain pointers to nodes, in its selection
// and its row cache, so nodes have to be removed through the list, which warns the view first.
class TTreeView;
class TTreeNodes;
class TCustomImageList;

// One entry in the tree, owning its children. Nodes are made by TTreeNodes and freed through
// Delete, not with a plain delete, which would leave a dangling pointer among the siblings.
class TTreeNode : public TObject {
  public:
    // Only records the links. The node isn't part of the tree until InsertAt puts it in the
    // parent's list.
    TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
    ~TTreeNode() override;

    AnsiString GetText() const { return text_; }
    void SetText(AnsiString text);
    void* GetData() const { return data_; }
    // The pointer is stored as it is, with no repaint, and the node doesn't free what it points
    // to.
    void SetData(void* data) { data_ = data; }
    int GetLevel() const;
    TTreeNode* GetParent() const { return parent_; }
    int GetIndex() const;
    int GetAbsoluteIndex() const;
    int GetCount() const { return static_cast<int>(children_.size()); }
    TTreeNode* GetItem(int index) const;
    // True also for a childless node whose flag is set, so it can offer a button before its
    // children are added.
    bool GetHasChildren() const { return !children_.empty() || hasChildren_; }
    void SetHasChildren(bool v);
    bool GetExpanded() const { return expanded_; }
    void SetExpanded(bool v);
    bool GetSelected() const;
    void SetSelected(bool v);
    // The tree has no focus separate from the selection, so this is the same test as GetSelected,
    // whether or not the control has the keyboard focus.
    bool GetFocused() const { return GetSelected(); }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int GetSelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i);
    TTreeView* GetTreeView() const;
    TTreeNodes* GetOwner() const { return owner_; }

    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    TTreeNode* GetNext() const;  // depth first, whatever is expanded
    TTreeNode* GetPrev() const;
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool IsVisible() const;  // every ancestor expanded
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void MakeVisible();
    void Delete();
    void DeleteChildren();
    TRect DisplayRect(bool textOnly) const;

    Property<TTreeNode, AnsiString, &TTreeNode::GetText, &TTreeNode::SetText> Text{this};
    Property<TTreeNode, void*, &TTreeNode::GetData, &TTreeNode::SetData> Data{this};
    ReadProperty<TTreeNode, int, &TTreeNode::GetLevel> Level{this};
    ReadProperty<TTreeNode, TTreeNode*, &TTreeNode::GetParent> Parent{this};
    ReadProperty<TTreeNode, int, &TTreeNode::GetIndex> Index{this};
    ReadProperty<TTreeNode, int, &TTreeNode::GetAbsoluteIndex> AbsoluteIndex{this};
    ReadProperty<TTreeNode, int, &TTreeNode::GetCount> Count{this};
    IndexedReadProperty<TTreeNode, int, TTreeNode*, &TTreeNode::GetItem> Item{this};
    Property<TTreeNode, bool, &TTreeNode::GetHasChildren, &TTreeNode::SetHasChildren> HasChildren{this};
    Property<TTreeNode, bool, &TTreeNode::GetExpanded, &TTreeNode::SetExpanded> Expanded{this};
    Property<TTreeNode, bool, &TTreeNode::GetSelected, &TTreeNode::SetSelected> Selected{this};
    ReadProperty<TTreeNode, bool, &TTreeNode::GetFocused> Focused{this};
    Property<TTreeNode, int, &TTreeNode::GetImageIndex, &TTreeNode::SetImageIndex> ImageIndex{this};
    Property<TTreeNode, int, &TTreeNode::GetSelectedIndex, &TTreeNode::SetSelectedIndex> SelectedIndex{this};
    ReadProperty<TTreeNode, TTreeView*, &TTreeNode::GetTreeView> TreeView{this};

  private:
    friend class TTreeNodes;
    friend class TTreeView;
    // The list this node belongs to. Sibling lookups use it without a null check, while
    // GetTreeView allows for null.
    TTreeNodes* owner_;
    // Null for a root, whose siblings are then the list's roots_.
    TTreeNode* parent_;
    // Owned: the destructor deletes them. The order here is the order on screen.
    std::vector<TTreeNode*> children_;
    AnsiString text_;
    void* data_ = nullptr;
    // Kept even while an ancestor is collapsed, so a subtree reopens in the state it had.
    bool expanded_ = false;
    bool hasChildren_ = false;
    // A negative value means none: with imageIndex_ no image is drawn, and with selectedIndex_ the
    // selected node uses imageIndex_.
    int imageIndex_ = -1, selectedIndex_ = -1;
};

// Owns the roots and, through them, every node. It does the structural changes and reports each to
// the view, unless owner_ has been cleared.
class TTreeNodes : public TPersistent {
  public:
    explicit TTreeNodes(TTreeView* owner) : owner_(owner) {}
    ~TTreeNodes() override;

    // Add puts a node last among the siblings of sibling (a root when sibling is null); AddChild last under parent.
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
    // A null before appends a root at the end.
    TTreeNode* Insert(TTreeNode* before, const AnsiString& text);  // before a sibling
    // Frees the node with its whole subtree, so pointers to any of its descendants are invalid
    // afterwards.
    void Delete(TTreeNode* node);
    void Clear();
    // Put this and EndUpdate around a batch of changes, so that the view measures and repaints
    // once rather than for each node.
    void BeginUpdate();
    void EndUpdate();

    int GetCount() const;  // every node, at any level
    TTreeNode* GetItem(int absoluteIndex) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
    TTreeView* GetOwner() const { return owner_; }
    const std::vector<TTreeNode*>& Roots() const { return roots_; }

    ReadProperty<TTreeNodes, int, &TTreeNodes::GetCount> Count{this};
    IndexedReadProperty<TTreeNodes, int, TTreeNode*, &TTreeNodes::GetItem> Item{this};

  private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* InsertAt(TTreeNode* parent, int index, const AnsiString& text, void* data);
    // Gives the vector itself, not a copy, so InsertAt and Delete change the tree through it. Null
    // selects the roots, which spares callers a separate case.
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
    void Changed();
    // Cleared by the view's destructor; the methods that report changes check it for null.
    TTreeView* owner_;
    std::vector<TTreeNode*> roots_;
    // Depth of nested BeginUpdate calls; the view puts off its layout while it isn't 0.
    int updating_ = 0;
    bool clearing_ = false;
};

typedef std::function<void(TObject* Sender, TTreeNode* Node)> TTVChangedEvent;
// AllowChange arrives as true, and a handler sets it to false to keep the present selection. Node
// is the one about to be selected, or null when the selection is being cleared.
typedef std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)> TTVChangingEvent;
// Serves OnCollapsing as well as OnExpanding; false in AllowExpansion then refuses the collapse.
typedef std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)> TTVExpandingEvent;
typedef std::function<void(TObject* Sender, TTreeNode* Node)> TTVExpandedEvent;

// The control itself. It owns the node list but not the image list, and turns the expanded part of
// the tree into rows of equal height.
class TTreeView : public TCustomControl {
  public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes* GetItems() const { return items_; }
    TTreeNode* GetSelected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    TTreeNode* GetTopItem() const;
    void SetTopItem(TTreeNode* node);
    // Only y decides, so a point beside the text still finds the row's node; below the last row
    // the result is null.
    TTreeNode* GetNodeAt(int x, int y) const;
    void FullExpand();
    void FullCollapse();
    int GetVisibleCount() const;  // rows that fit in the client area

    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool GetRowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    int GetIndent() const { return indent_; }
    void SetIndent(int v);
    bool GetShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    bool GetShowLines() const { return showLines_; }
    void SetShowLines(bool v);
    bool GetShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v);
    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* images);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    int GetItemHeight() const;

    ReadProperty<TTreeView, TTreeNodes*, &TTreeView::GetItems> Items{this};
    Property<TTreeView, TTreeNode*, &TTreeView::GetSelected, &TTreeView::SetSelected> Selected{this};
    Property<TTreeView, TTreeNode*, &TTreeView::GetTopItem, &TTreeView::SetTopItem> TopItem{this};
    Property<TTreeView, bool, &TTreeView::GetReadOnly, &TTreeView::SetReadOnly> ReadOnly{this};
    Property<TTreeView, bool, &TTreeView::GetRowSelect, &TTreeView::SetRowSelect> RowSelect{this};
    Property<TTreeView, bool, &TTreeView::GetHideSelection, &TTreeView::SetHideSelection> HideSelection{this};
    Property<TTreeView, int, &TTreeView::GetIndent, &TTreeView::SetIndent> Indent{this};
    Property<TTreeView, bool, &TTreeView::GetShowButtons, &TTreeView::SetShowButtons> ShowButtons{this};
    Property<TTreeView, bool, &TTreeView::GetShowLines, &TTreeView::SetShowLines> ShowLines{this};
    Property<TTreeView, bool, &TTreeView::GetShowRoot, &TTreeView::SetShowRoot> ShowRoot{this};
    Property<TTreeView, TCustomImageList*, &TTreeView::GetImages, &TTreeView::SetImages> Images{this};
    Property<TTreeView, TBorderStyle, &TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle> BorderStyle{this};

    // Runs after the selection has changed through SetSelected. Deleting the selected node clears
    // the selection without it.
    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVExpandingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;

    // What the nodes tell their view.
    void NodesChanged();
    // To be called before the node is freed; null means that all nodes are going.
    void NodeDeleting(TTreeNode* node);
    void NodeChanged(TTreeNode* node);
    // The path by which buttons, keys and the nodes' own methods open and close nodes, so that the
    // events and the move of a hidden selection happen in each case.
    bool ChangeExpansion(TTreeNode* node, bool expand);
    TRect NodeRect(const TTreeNode* node, bool textOnly) const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

  private:
    const std::vector<TTreeNode*>& Rows() const;  // the nodes that show, top to bottom
    int RowOf(const TTreeNode* node) const;
    int NodeLeft(const TTreeNode* node) const;  // where its button column starts
    void ScrollToRow(int top);
    void ScrollToPixel(int left);
    int ContentWidth() const;  // the right edge of the widest row shown, unscrolled
    void EnsureRowVisible(int row);
    void UpdateScrollBar();
    // Ignores null, unlike SetSelected, so a key that leads nowhere leaves the selection as it is.
    void SelectByUser(TTreeNode* node);
    void PaintNode(HDC dc, const TTreeNode* node, int row);

    TTreeNodes* items_;
    // Not owned; null when nothing is selected. NodeDeleting clears it before the node or one of
    // its ancestors is freed.
    TTreeNode* selected_ = nullptr;
    // Cache behind Rows(), mutable so that const methods can fill it. Its pointers may be stale
    // while rowsValid_ is false, so read it through Rows().
    mutable std::vector<TTreeNode*> rows_;
    mutable bool rowsValid_ = false;
    // An index into Rows(), not a pixel offset, so vertical scrolling moves by whole rows.
    int top_ = 0;   // first row shown
    int left_ = 0;  // pixels scrolled sideways
    bool readOnly_ = false, rowSelect_ = false, hideSelection_ = true;
    // Pixels for each level, and also the width of the column that holds the button and lines.
    int indent_ = 19;
    bool showButtons_ = true, showLines_ = true, showRoot_ = true;
    // Not owned; set to null by Notification when the list is destroyed.
    TCustomImageList* images_ = nullptr;
    TBorderStyle borderStyle_ = bsSingle;
};
