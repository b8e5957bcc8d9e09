// Grids: TDrawGrid (cells painted by OnDrawCell) and TStringGrid (a text per cell, edited in place). Columns and
// rows with their own sizes, fixed rows and columns that stay put while the rest scrolls, the current cell moved
// by mouse and keys, window scroll bars and columns sized by dragging their lines.
#pragma once

#include <map>
#include <vector>

#include "vcl/customcontrol.h"
#include "vcl/edit.h"

// Declares a grid control that keeps its geometry as one width per column and one height per row,
// with the counts read straight from those two vectors. TCustomGrid holds the scroll position, the
// current cell, the selection's anchor and any mouse drag in progress, and leaves cell painting,
// edit text and reactions to a changed size or a moved column to virtual methods. TStringGrid
// overrides those methods and keeps a text and an object per cell in a map. Its two-index
// properties are small proxy objects that end in the same getters and setters a caller can use
// directly.
enum TGridDrawStateFlag : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
// A sum of the flags above, so a cell can be in several states at once: selected and focused
// together give 3.
typedef uint8_t TGridDrawState;

// Each option is a separate bit, so options are combined with | and tested with &. A new option
// needs an unused power of two.
enum TGridOption : uint32_t {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
// A plain integer rather than the enum, because joining two flags with | no longer gives a
// TGridOption and would need a cast to be stored as one.
typedef uint32_t TGridOptions;

struct TGridCoord {
    int X = 0, Y = 0;
};
// Holds column and row indices, not pixels, which is why the selection uses it in place of TRect.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Declared ahead because TInplaceEdit comes before the grid and keeps a pointer to it.
class TCustomGrid;
typedef std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)> TDrawCellEvent;
// CanSelect is passed by reference, so the handler answers by writing to it.
typedef std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)> TSelectCellEvent;
// Value is a reference the handler can fill in, while the set event below gets it as const and can
// only read the text.
typedef std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)> TGetEditEvent;
typedef std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)> TSetEditEvent;
typedef std::function<void(TObject* Sender, int FromIndex, int ToIndex)> TMovedEvent;

// The in-place editor of an editable grid: an edit over the current cell that gives the grid its navigation keys.
class TInplaceEdit : public TEdit {
  public:
    explicit TInplaceEdit(TCustomGrid* grid);

  protected:
    void Dispatch(TMessage& message) override;

  private:
    // TInplaceEdit is a friend of TCustomGrid, so through this pointer the edit can also reach
    // protected members such as KeyDown.
    TCustomGrid* grid_;
};

class TCustomGrid : public TCustomControl {
  public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    // The vector's length is the count, so no separate counter has to be kept in step. Changing
    // the count means resizing the vector.
    int GetColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int n);
    int GetRowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int n);
    int GetFixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);
    int GetFixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int GetDefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);
    int GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h);
    int GetColWidth(int col) const;
    void SetColWidth(int col, int w);
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int h);
    int GetGridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int w);
    TGridOptions GetOptions() const { return options_; }
    void SetOptions(TGridOptions o);
    TColor GetFixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    bool GetDefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v);

    int GetTopRow() const { return topRow_; }
    void SetTopRow(int row);
    int GetLeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int GetVisibleRowCount() const;
    int GetVisibleColCount() const;
    int GetRow() const { return row_; }
    void SetRow(int row);
    int GetCol() const { return col_; }
    void SetCol(int col);
    TGridRect GetSelection() const;
    void SetSelection(TGridRect r);
    // Both parts are needed: a missing editor reads as false, and so does one that exists but is
    // hidden at the moment.
    bool GetEditorMode() const { return editor_ && editorShown_; }
    void SetEditorMode(bool v);

    // Each property is bound to this grid and names its getter and setter as template arguments,
    // so assigning 5 to ColCount runs SetColCount(5) with all its side effects. Plain fields would
    // skip those.
    Property<TCustomGrid, int, &TCustomGrid::GetColCount, &TCustomGrid::SetColCount> ColCount{this};
    Property<TCustomGrid, int, &TCustomGrid::GetRowCount, &TCustomGrid::SetRowCount> RowCount{this};
    Property<TCustomGrid, int, &TCustomGrid::GetFixedCols, &TCustomGrid::SetFixedCols> FixedCols{this};
    Property<TCustomGrid, int, &TCustomGrid::GetFixedRows, &TCustomGrid::SetFixedRows> FixedRows{this};
    Property<TCustomGrid, int, &TCustomGrid::GetDefaultColWidth, &TCustomGrid::SetDefaultColWidth> DefaultColWidth{
        this};
    Property<TCustomGrid, int, &TCustomGrid::GetDefaultRowHeight, &TCustomGrid::SetDefaultRowHeight> DefaultRowHeight{
        this};
    // The indexed form passes the index on as the first argument: ColWidths[2] = 80 ends in
    // SetColWidth(2, 80).
    IndexedProperty<TCustomGrid, int, int, &TCustomGrid::GetColWidth, &TCustomGrid::SetColWidth> ColWidths{this};
    IndexedProperty<TCustomGrid, int, int, &TCustomGrid::GetRowHeight, &TCustomGrid::SetRowHeight> RowHeights{this};
    Property<TCustomGrid, int, &TCustomGrid::GetGridLineWidth, &TCustomGrid::SetGridLineWidth> GridLineWidth{this};
    Property<TCustomGrid, TGridOptions, &TCustomGrid::GetOptions, &TCustomGrid::SetOptions> Options{this};
    Property<TCustomGrid, TColor, &TCustomGrid::GetFixedColor, &TCustomGrid::SetFixedColor> FixedColor{this};
    Property<TCustomGrid, TScrollStyle, &TCustomGrid::GetScrollBars, &TCustomGrid::SetScrollBars> ScrollBars{this};
    Property<TCustomGrid, TBorderStyle, &TCustomGrid::GetBorderStyle, &TCustomGrid::SetBorderStyle> BorderStyle{this};
    Property<TCustomGrid, bool, &TCustomGrid::GetDefaultDrawing, &TCustomGrid::SetDefaultDrawing> DefaultDrawing{this};
    Property<TCustomGrid, int, &TCustomGrid::GetTopRow, &TCustomGrid::SetTopRow> TopRow{this};
    Property<TCustomGrid, int, &TCustomGrid::GetLeftCol, &TCustomGrid::SetLeftCol> LeftCol{this};
    // Has no setter because the number is worked out by a const getter and isn't a setting of its
    // own.
    ReadProperty<TCustomGrid, int, &TCustomGrid::GetVisibleRowCount> VisibleRowCount{this};
    ReadProperty<TCustomGrid, int, &TCustomGrid::GetVisibleColCount> VisibleColCount{this};
    Property<TCustomGrid, int, &TCustomGrid::GetRow, &TCustomGrid::SetRow> Row{this};
    Property<TCustomGrid, int, &TCustomGrid::GetCol, &TCustomGrid::SetCol> Col{this};
    Property<TCustomGrid, TGridRect, &TCustomGrid::GetSelection, &TCustomGrid::SetSelection> Selection{this};
    Property<TCustomGrid, bool, &TCustomGrid::GetEditorMode, &TCustomGrid::SetEditorMode> EditorMode{this};

    // The cell's rectangle in client coordinates without its grid lines; empty when the cell is scrolled away.
    TRect CellRect(int col, int row) const;
    // The cell under a client point; -1 for a coordinate past the last column or row.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    // With goColMoving, a title dragged onto another scrolling column's title.
    TMovedEvent OnColumnMoved;

  protected:
    friend class TInplaceEdit;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;

    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    virtual bool CanEditShow() const;
    // The base class has no field for cell text, so a grid that stores text overrides this getter
    // together with the setter below, as TStringGrid does. Overriding just one of them would
    // separate what the editor shows from what is kept.
    virtual AnsiString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const AnsiString& value);
    // The key is passed by reference, so an override can change it and the caller sees the new
    // value.
    virtual void KeyDown(WORD& key, TShiftState shift);
    // The column or row count changed from the old counts.
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    // A column moved, its width with it; tells OnColumnMoved.
    virtual void ColumnMoved(int fromIndex, int toIndex);

    // Moves the current cell (and the selection's anchor unless extending), scrolling it into view.
    void MoveCurrent(int col, int row, bool extend = false);
    void ShowEditor();
    void HideEditor(bool commit);
    void UpdateScrollBars();
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);

    int FixedWidth() const;
    int FixedHeight() const;
    int ColLeft(int col) const;  // client x of a column's left edge (fixed or from LeftCol); -1 when hidden
    int RowTop(int row) const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ScrollTo(int leftCol, int topRow);
    void ScrollMessage(bool vertical, int code);
    int SizingColumnAt(int x, int y) const;

    // Indexed by column, fixed columns included. A width belongs to its position here, so moving a
    // column has to move its entry as well.
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    // Fixed columns and rows are counted from index 0, so with one of each, column 0 and row 0
    // hold the titles and cell 1,1 is the first that scrolls.
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    // The five lowest bits, 0x1F in all: every line is drawn and ranges can be selected, but
    // editing, column sizing and column moving stay off until a caller sets them.
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    bool defaultDrawing_ = true;
    // These starting values match one fixed row and one fixed column: scrolling begins at the
    // first cell past the titles, and the current cell starts there too.
    int topRow_ = 1, leftCol_ = 1;
    int row_ = 1, col_ = 1;
    // The corner of the selection that stays put while the current cell is extended away from it.
    // Starting equal to row_ and col_, it makes the selection a single cell.
    int anchorRow_ = 1, anchorCol_ = 1;
    bool selecting_ = false;
    // Idle is -1 because 0 is a valid column index. movingCol_ follows the same rule.
    int sizingCol_ = -1;  // the column whose right line is being dragged
    int sizingStart_ = 0, sizingWidth_ = 0;
    int movingCol_ = -1;  // the column whose title is being dragged
    TInplaceEdit* editor_ = nullptr;
    bool editorShown_ = false;
};

// Adds no state or behaviour to TCustomGrid; its cells are painted through the inherited
// OnDrawCell.
class TDrawGrid : public TCustomGrid {
  public:
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
};

class TStringGrid : public TDrawGrid {
  public:
    explicit TStringGrid(TComponent* owner);

    AnsiString GetCell(int col, int row) const;
    void SetCell(int col, int row, const AnsiString& text);
    TObject* GetObject(int col, int row) const;
    void SetObject(int col, int row, TObject* object);

    // Cells[ACol][ARow] and Objects[ACol][ARow], as the grid's two-index properties read.
    template <class T, T (TStringGrid::*Get)(int, int) const, void (TStringGrid::*Set)(int, int, const T&)>
    class CellProperty {
      public:
        // Stands for one cell without holding its value. Cells[2][5] = "x" first makes a Column
        // for 2, then an Element for 2 and 5, whose assignment calls SetCell(2, 5, "x"); reading
        // the same expression converts it through GetCell.
        class Element {
          public:
            Element(TStringGrid* g, int c, int r) : g_(g), c_(c), r_(r) {}
            operator T() const { return (g_->*Get)(c_, r_); }
            Element& operator=(const T& v) {
                (g_->*Set)(c_, r_, v);
                return *this;
            }
            // Needed for Cells[1][1] = Cells[2][2]. The implicit copy assignment would copy the
            // pointer and indices of the other proxy, leaving the cell's text untouched; this one
            // reads the source value and writes it through the setter.
            Element& operator=(const Element& other) { return *this = static_cast<T>(other); }
            // For objects the stored pointer itself is returned. A text comes from the getter by
            // value and is wrapped, so the arrow works on a copy and a change made through it
            // never reaches the setter.
            auto operator->() const {
                if constexpr (std::is_pointer_v<T>)
                    return (g_->*Get)(c_, r_);
                else
                    return vcl_detail::Arrow<T>{(g_->*Get)(c_, r_)};
            }

          private:
            TStringGrid* g_;
            int c_, r_;
        };
        class Column {
          public:
            Column(TStringGrid* g, int c) : g_(g), c_(c) {}
            // No range check happens here: whatever indices are given reach the getter or setter
            // unchanged.
            Element operator[](int r) const { return Element(g_, c_, r); }

          private:
            TStringGrid* g_;
            int c_;
        };
        explicit CellProperty(TStringGrid* g) : g_(g) {}
        // A copy would stay bound to the grid it was taken from, so assigning one grid's Cells to
        // another is refused at compile time.
        CellProperty(const CellProperty&) = delete;
        CellProperty& operator=(const CellProperty&) = delete;
        Column operator[](int c) const { return Column(g_, c); }

      private:
        TStringGrid* g_;
    };
    // CellProperty expects a setter that takes const T&, which for a pointer type is TObject*
    // const&. SetObject takes its pointer by value and so has a different member pointer type;
    // this forwards to it.
    void SetObjectRef(int col, int row, TObject* const& object) { SetObject(col, row, object); }
    CellProperty<AnsiString, &TStringGrid::GetCell, &TStringGrid::SetCell> Cells{this};
    CellProperty<TObject*, &TStringGrid::GetObject, &TStringGrid::SetObjectRef> Objects{this};

  protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    // The map's keys contain column indices, so a column's move changes which keys belong to its
    // cells, and the base class knows nothing of them.
    void ColumnMoved(int fromIndex, int toIndex) override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;

  private:
    // Text and object share one entry, so they're found and removed together. The object is a
    // plain pointer: dropping the entry doesn't free it.
    struct CellData {
        AnsiString text;
        TObject* object = nullptr;
    };
    // Keyed by a pair of cell indices rather than stored as a full table, so a large grid with few
    // texts needs few entries, and a cell may have no entry at all.
    std::map<std::pair<int, int>, CellData> cells_;
};
