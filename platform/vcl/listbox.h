// Lists on the layer's "LISTBOX" and "COMBOBOX" windows: TListBox (standard or owner-drawn with fixed or
// variable item heights through OnDrawItem / OnMeasureItem), TCheckListBox and TComboBox. Their Items keep the
// strings and objects, and the window shows them.
#pragma once

#include <vector>

#include "vcl/canvas.h"
#include "vcl/strings.h"
#include "vcl/wincontrol.h"

// Item text, selection and drawing are split here between a shared base class and the concrete
// controls. TCustomListControl owns the Items, ItemIndex and Sorted interface and leaves the
// window messages to the pure virtual WindowInsert, WindowDelete and WindowClear, which TListBox
// and TComboBox each implement. A second set of hooks, ItemInserted, ItemDeleted and ItemsCleared,
// lets a derived class keep its own data per item in step with the strings. TCheckListBox uses
// them for its check and enabled flags, and also overrides the drawing and message handling of
// TListBox.
enum TOwnerDrawStateFlag : uint16_t {
    odSelected = 0x1,
    odGrayed = 0x2,
    odDisabled = 0x4,
    odChecked = 0x8,
    odFocused = 0x10,
    odDefault = 0x20,
    odHotLight = 0x40,
    odInactive = 0x80,
    odNoAccel = 0x100,
    odNoFocusRect = 0x200,
    // The jump from 0x200 to 0x1000 follows the Win32 ODS_ bits, which these flags match value for
    // value.
    odComboBoxEdit = 0x1000,
};
// Holds a combination of the flags above, so test it with & and not with ==: a selected item that
// also has the focus carries 0x1 | 0x10 = 0x11.
typedef uint16_t TOwnerDrawState;
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

typedef std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)> TDrawItemEvent;
// Height is passed by reference: a handler answers by changing it in place, and a handler that
// leaves it alone keeps the value it was given.
typedef std::function<void(TWinControl* Control, int Index, int& Height)> TMeasureItemEvent;

// Strings kept by the control and mirrored into its window with the list messages.
class TListControlStrings;

class TCustomListControl : public TWinControl {
  public:
    explicit TCustomListControl(TComponent* owner);
    ~TCustomListControl() override;
    TStrings* GetItems() const;
    void SetItems(TStrings* items);
    virtual int GetItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool v);
    void Clear();

    Property<TCustomListControl, TStrings*, &TCustomListControl::GetItems, &TCustomListControl::SetItems> Items{this};
    // The accessors named here are pure virtual. A call through a member pointer still dispatches
    // virtually, so this one property reaches the override in TListBox or TComboBox.
    Property<TCustomListControl, int, &TCustomListControl::GetItemIndex, &TCustomListControl::SetItemIndex> ItemIndex{
        this};
    Property<TCustomListControl, bool, &TCustomListControl::GetSorted, &TCustomListControl::SetSorted> Sorted{this};

    // The window side of the list, by message family.
    virtual void WindowInsert(int index, const AnsiString& s) = 0;
    virtual void WindowDelete(int index) = 0;
    virtual void WindowClear() = 0;
    // What the control keeps per item follows the items, with or without a window.
    virtual void ItemInserted(int) {}
    // The empty bodies let a control without data per item ignore these hooks. An override must
    // shift its own data in the same way as the items, or later indexes point at the wrong entry.
    virtual void ItemDeleted(int) {}
    virtual void ItemsCleared() {}

  protected:
    void FillWindow();
    // The type is just forward declared in this header, so code that includes nothing more has to
    // reach the strings through GetItems.
    TListControlStrings* items_;
    bool sorted_ = false;
    int pendingIndex_ = -1;
};

class TListBox : public TCustomListControl {
  public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    int GetItemIndex() const override;
    void SetItemIndex(int index) override;
    int ItemAtPos(const TPoint& pos, bool existing) const;
    TRect ItemRect(int index) const;
    void WindowInsert(int index, const AnsiString& s) override;
    void WindowDelete(int index) override;
    void WindowClear() override;

    TListBoxStyle GetStyle() const { return style_; }
    void SetStyle(TListBoxStyle s);
    int GetItemHeight() const;
    void SetItemHeight(int h);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool GetSelected(int index) const;
    void SetSelected(int index, bool v);
    int GetSelCount() const;
    int GetTopIndex() const;
    void SetTopIndex(int index);
    TCanvas* GetCanvas() const { return canvas_; }
    // Columns > 0: the items run down a column and on into the next, that many columns across the client width.
    int GetColumns() const { return columns_; }
    void SetColumns(int n);

    Property<TListBox, TListBoxStyle, &TListBox::GetStyle, &TListBox::SetStyle> Style{this};
    Property<TListBox, int, &TListBox::GetItemHeight, &TListBox::SetItemHeight> ItemHeight{this};
    Property<TListBox, bool, &TListBox::GetMultiSelect, &TListBox::SetMultiSelect> MultiSelect{this};
    IndexedProperty<TListBox, int, bool, &TListBox::GetSelected, &TListBox::SetSelected> Selected{this};
    ReadProperty<TListBox, int, &TListBox::GetSelCount> SelCount{this};
    Property<TListBox, int, &TListBox::GetTopIndex, &TListBox::SetTopIndex> TopIndex{this};
    ReadProperty<TListBox, TCanvas*, &TListBox::GetCanvas> Canvas{this};
    Property<TListBox, int, &TListBox::GetColumns, &TListBox::SetColumns> Columns{this};

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    // Virtual so that a derived list can change how an item looks without handling the owner-draw
    // messages itself; TCheckListBox overrides it.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    void SetColumnWidth();

    TListBoxStyle style_ = lbStandard;
    int itemHeight_ = 16;
    bool multiSelect_ = false;
    // Has no initializer here, unlike the fields around it, so the constructor must set it before
    // GetCanvas hands it out.
    TCanvas* canvas_;
    int columns_ = 0;
};

typedef std::function<void(TObject* Sender, int Index)> TCheckListClickEvent;

class TCheckListBox : public TListBox {
  public:
    explicit TCheckListBox(TComponent* owner);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool v);
    bool GetItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    IndexedProperty<TCheckListBox, int, bool, &TCheckListBox::GetChecked, &TCheckListBox::SetChecked> Checked{this};
    IndexedProperty<TCheckListBox, int, bool, &TCheckListBox::GetItemEnabled, &TCheckListBox::SetItemEnabled>
        ItemEnabled{this};
    TNotifyEvent OnClickCheck;
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    // Dropping the entries together with the items keeps flags of removed items from lingering in
    // flags_.
    void ItemsCleared() override { flags_.clear(); }

  protected:
    // Overrides TListBox::Dispatch and so sees a message first; what it does not handle has to be
    // passed on, or the list box behaviour for it is lost.
    void Dispatch(TMessage& message) override;
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;

  private:
    // A default-built entry is unchecked and enabled, so enabled needs its explicit true: a plain
    // zeroed entry would be a disabled item.
    struct Flags {
        bool checked = false;
        bool enabled = true;
    };
    std::vector<Flags> flags_;
};

class TComboBox : public TCustomListControl {
  public:
    explicit TComboBox(TComponent* owner);
    int GetItemIndex() const override;
    void SetItemIndex(int index) override;
    void WindowInsert(int index, const AnsiString& s) override;
    void WindowDelete(int index) override;
    void WindowClear() override;
    void SetText(AnsiString text) override;
    HWND GetEditHandle() const;  // the inner edit window of a drop-down combo box (null for a drop-down list)
    bool GetDroppedDown() const;
    void SetDroppedDown(bool v);

    TComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    int GetDropDownCount() const { return dropDownCount_; }
    // Just stores the number and sends nothing to the window, unlike a setter that acts at once;
    // the value matters when later code reads dropDownCount_.
    void SetDropDownCount(int n) { dropDownCount_ = n; }
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int n);

    Property<TComboBox, TComboBoxStyle, &TComboBox::GetStyle, &TComboBox::SetStyle> Style{this};
    Property<TComboBox, int, &TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount> DropDownCount{this};
    Property<TComboBox, int, &TComboBox::GetMaxLength, &TComboBox::SetMaxLength> MaxLength{this};
    ReadProperty<TComboBox, HWND, &TComboBox::GetEditHandle> EditHandle{this};
    Property<TComboBox, bool, &TComboBox::GetDroppedDown, &TComboBox::SetDroppedDown> DroppedDown{this};

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;

  private:
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
};
