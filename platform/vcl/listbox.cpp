// List controls.
#include "vcl/listbox.h"

#include <algorithm>

#include "vcl/form.h"
#include "vcl/native_controls.h"
#include "win32/wingdi.h"

// Keeps the items of list boxes, check list boxes and combo boxes in a string list outside the
// window, and mirrors changes to the native control while a handle exists. This class is what
// callers edit as the items: it changes the list, tells the control through its item hooks, and
// then sends the change to the window. When a window is created, CreateWnd refills it from the
// list, so items survive a window being recreated. Clicks, selection changes and drawing requests
// come back as messages to each control's Dispatch.
class TListControlStrings : public TStrings {
  public:
    explicit TListControlStrings(TCustomListControl* control) : control_(control) {}
    int GetCount() const override { return list_.GetCount(); }
    AnsiString Get(int index) const override { return list_.Get(index); }
    TObject* GetObject(int index) const override { return list_.GetObject(index); }
    void PutObject(int index, TObject* object) override { list_.PutObject(index, object); }
    void Put(int index, AnsiString s) override {
        if (index < 0 || index >= GetCount()) return;
        // Read before the delete, which would lose it; the replacement is a delete and an insert
        // at the same index, carrying the object over.
        TObject* o = GetObject(index);
        Delete(index);
        InsertObject(index, s, o);
    }
    int Add(const AnsiString& s) override {
        int index = GetCount();
        // A sorted list is scanned for the first item greater than the new one, ignoring case.
        // Adding "b" to a, b, c gives index 2, so equal texts keep the order in which they were
        // added.
        if (control_->GetSorted()) {
            index = 0;
            while (index < GetCount() && list_.Get(index).AnsiCompareIC(s) <= 0) ++index;
        }
        Insert(index, s);
        return index;
    }
    void Insert(int index, const AnsiString& s) override {
        // An index equal to the count is allowed and appends.
        if (index < 0 || index > GetCount()) return;
        list_.Insert(index, s);
        // The hook runs before the window hears of the item, so a check list box already has flags
        // for the row when it is asked to draw it.
        control_->ItemInserted(index);
        if (control_->HandleAllocated()) control_->WindowInsert(index, s);
    }
    void Delete(int index) override {
        if (index < 0 || index >= GetCount()) return;
        list_.Delete(index);
        control_->ItemDeleted(index);
        if (control_->HandleAllocated()) control_->WindowDelete(index);
    }
    void Clear() override {
        list_.Clear();
        control_->ItemsCleared();
        if (control_->HandleAllocated()) control_->WindowClear();
    }
    void SortNow() {
        list_.Sort();
        if (control_->HandleAllocated()) {
            // The window's rows can't be reordered in place, so they are cleared and sent again in
            // the sorted order. This goes straight to the window and leaves the list itself alone.
            control_->WindowClear();
            for (int i = 0; i < GetCount(); ++i) control_->WindowInsert(i, list_.Get(i));
        }
    }

  private:
    TCustomListControl* control_;
    TStringList list_;
};

// ---- TCustomListControl ----

TCustomListControl::TCustomListControl(TComponent* owner) : TWinControl(owner), items_(new TListControlStrings(this)) {
    tabStop_ = true;
    color_ = clWindow;
    brush_->SetColor(color_);
}

TCustomListControl::~TCustomListControl() {
    // The window is closed while items_ still exists, since messages handled during closing may
    // read it.
    DestroyHandle();
    delete items_;
    items_ = nullptr;
}

TStrings* TCustomListControl::GetItems() const {
    return items_;
}
void TCustomListControl::SetItems(TStrings* items) {
    items_->Assign(items);
}

void TCustomListControl::SetSorted(bool v) {
    if (sorted_ == v) return;
    sorted_ = v;
    // Turning sorting on sorts what is there; turning it off keeps the present order and makes
    // later additions go to the end.
    if (v) items_->SortNow();
}

void TCustomListControl::Clear() {
    items_->Clear();
}

void TCustomListControl::FillWindow() {
    // Calls WindowInsert directly: going through Insert would add each text to the list a second
    // time.
    for (int i = 0; i < items_->GetCount(); ++i) WindowInsert(i, items_->Get(i));
    // Restored last, because an index can be selected only once its row exists.
    if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
}

// ---- TListBox ----

TListBox::TListBox(TComponent* owner) : TCustomListControl(owner), canvas_(new TCanvas) {
    width_ = 121;
    height_ = 97;
    // The list's own LBN_DBLCLK reports a double click; the control's would report it a second time.
    controlStyle_ = csSetCaption;
}

TListBox::~TListBox() {
    // Closed here and not left to the base destructor: by then canvas_ would be deleted and the
    // overrides of this class no longer reachable.
    DestroyHandle();
    delete canvas_;
}

void TListBox::CreateParams(TCreateParams& params) {
    TCustomListControl::CreateParams(params);
    CreateSubClass(params, "LISTBOX");
    // LBS_HASSTRINGS makes even an owner-drawn list keep its texts, and LBS_NOTIFY brings the
    // selection and double-click notifications. The window isn't asked to sort, so its row numbers
    // stay equal to the indices in items_.
    params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
    if (style_ == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
    if (style_ == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
    if (multiSelect_) params.Style |= LBS_EXTENDEDSEL;
    // A multi-column list box scrolls sideways, so the vertical bar is swapped for a horizontal
    // one.
    if (columns_ > 0) params.Style = (params.Style & ~static_cast<DWORD>(WS_VSCROLL)) | LBS_MULTICOLUMN | WS_HSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    TCustomListControl::CreateWnd();
    if (!handle_) return;
    if (style_ == lbOwnerDrawFixed) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    SetColumnWidth();
    FillWindow();
}

void TListBox::SetColumns(int n) {
    n = std::max(n, 0);
    if (columns_ == n) return;
    // The multi-column style is chosen when the window is created. Going from 0 to 3 columns
    // therefore needs a new window, while going from 3 to 2 needs just a new column width.
    const bool restyle = (columns_ == 0) != (n == 0);
    columns_ = n;
    if (restyle)
        RecreateWnd();
    else
        SetColumnWidth();
}

// Each column takes an equal share of the client width.
void TListBox::SetColumnWidth() {
    if (!handle_ || columns_ <= 0) return;
    RECT r{};
    ::GetClientRect(handle_, &r);
    // A client width of 200 with 3 columns gives 66 pixels each. The lower bound of 1 avoids a
    // zero width when the window is narrower than the number of columns.
    SendMessageA(handle_, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max<LONG>(r.right / columns_, 1)), 0);
}

void TListBox::WindowInsert(int index, const AnsiString& s) {
    SendMessageA(handle_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
}
void TListBox::WindowDelete(int index) {
    SendMessageA(handle_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}
void TListBox::WindowClear() {
    SendMessageA(handle_, LB_RESETCONTENT, 0, 0);
}

int TListBox::GetItemIndex() const {
    if (!handle_) return pendingIndex_;
    // With multiple selection there is no single selected row, so the row holding the caret is
    // returned instead.
    return static_cast<int>(SendMessageA(handle_, multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
    // Remembered even when a window exists, so that FillWindow can select the same row after the
    // window is recreated.
    pendingIndex_ = index;
    if (!handle_) return;
    if (multiSelect_)
        SendMessageA(handle_, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
    else
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::SetStyle(TListBoxStyle s) {
    if (style_ == s) return;
    style_ = s;
    RecreateWnd();
}

int TListBox::GetItemHeight() const {
    // Rows of variable height have no common value to ask the window for, so the stored default is
    // returned for them.
    if (handle_ && style_ != lbOwnerDrawVariable)
        return static_cast<int>(SendMessageA(handle_, LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TListBox::SetItemHeight(int h) {
    if (h <= 0) return;
    itemHeight_ = h;
    if (handle_ && style_ == lbOwnerDrawFixed) {
        SendMessageA(handle_, LB_SETITEMHEIGHT, 0, h);
        Invalidate();
    }
}

void TListBox::SetMultiSelect(bool v) {
    if (multiSelect_ == v) return;
    multiSelect_ = v;
    RecreateWnd();
}

bool TListBox::GetSelected(int index) const {
    // LB_GETSEL answers -1 for an index out of range, which a plain test for non-zero would take
    // as selected.
    return handle_ && SendMessageA(handle_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TListBox::SetSelected(int index, bool v) {
    HandleNeeded();
    if (!handle_) return;
    // LB_SETSEL works just for multiple selection. With single selection, deselecting clears the
    // selection only if the given row holds it; otherwise deselecting row 2 would also clear a
    // selection on row 5.
    if (multiSelect_)
        SendMessageA(handle_, LB_SETSEL, v, index);
    else if (v)
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else if (GetItemIndex() == index)
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int TListBox::GetSelCount() const {
    if (!handle_) return 0;
    // LB_GETSELCOUNT fails on a single-selection list, so the count follows from whether a row is
    // selected.
    if (!multiSelect_) return GetItemIndex() >= 0 ? 1 : 0;
    return static_cast<int>(SendMessageA(handle_, LB_GETSELCOUNT, 0, 0));
}

int TListBox::GetTopIndex() const {
    return handle_ ? static_cast<int>(SendMessageA(handle_, LB_GETTOPINDEX, 0, 0)) : 0;
}

void TListBox::SetTopIndex(int index) {
    if (handle_) SendMessageA(handle_, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

int TListBox::ItemAtPos(const TPoint& pos, bool existing) const {
    HandleNeeded();
    if (!handle_) return -1;
    // The reply holds the nearest row in its low word and a non-zero high word when the point is
    // outside. If the nearest row is 3, an outside point gives -1 when an existing item is
    // required and 4 otherwise.
    LRESULT r = SendMessageA(handle_, LB_ITEMFROMPOINT, 0, MAKELPARAM(pos.x, pos.y));
    int index = LOWORD(r);
    if (HIWORD(r)) return existing ? -1 : index + 1;
    return index;
}

TRect TListBox::ItemRect(int index) const {
    HandleNeeded();
    RECT r{};
    if (handle_) SendMessageA(handle_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return TRect(r);
}

void TListBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_SIZE:
            TCustomListControl::Dispatch(message);
            SetColumnWidth();
            return;
        case CN_COMMAND:
            if (HIWORD(message.WParam) == LBN_SELCHANGE) {
                // Saves the user's choice before Click runs handlers, so a window recreated later
                // selects the same row.
                pendingIndex_ = GetItemIndex();
                Click();
            } else if (HIWORD(message.WParam) == LBN_DBLCLK && OnDblClick) {
                OnDblClick(this);
            }
            return;
        case CN_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
            TOwnerDrawState state = static_cast<TOwnerDrawState>(dis->itemState & 0x13FF);
            canvas_->SetHandle(dis->hDC);
            // Font and brush are reset for each row, because the previous one may have left
            // highlight colours or a handler's changes in the canvas.
            canvas_->Font->Assign(font_);
            canvas_->Brush->Assign(brush_);
            if (state & odSelected) {
                canvas_->Brush->SetColor(clHighlight);
                canvas_->Font->SetColor(clHighlightText);
            }
            TRect r(dis->rcItem);
            // Windows sends an item number of -1 for an empty list that has the focus. The cast
            // turns the unsigned value back into -1, and only the background is filled.
            if (static_cast<int>(dis->itemID) >= 0)
                DrawItem(static_cast<int>(dis->itemID), r, state);
            else
                canvas_->FillRect(r);
            if (state & odFocused) DrawFocusRect(dis->hDC, &dis->rcItem);
            // The device context is lent for this message alone, so the canvas lets go of it
            // before returning.
            canvas_->SetHandle(nullptr);
            message.Result = 1;
            return;
        }
        case CN_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
            int h = itemHeight_;
            // h starts as the default height, so a row keeps it when no handler changes it.
            if (style_ == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mis->itemID), h);
            mis->itemHeight = static_cast<UINT>(h);
            message.Result = 1;
            return;
        }
        default:
            TCustomListControl::Dispatch(message);
    }
}

void TListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    // A handler replaces the standard painting entirely, background included.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_->FillRect(rect);
    if (index < items_->GetCount()) canvas_->TextOut(rect.left + 2, rect.top, items_->Get(index));
}

void TListBox::MeasureItem(int index, int& height) {
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

// ---- TCheckListBox ----

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {
    // Owner drawing makes the window ask for each row to be painted, which is how DrawItem gets to
    // add the check box.
    style_ = lbOwnerDrawFixed;
}

bool TCheckListBox::GetChecked(int index) const {
    return index >= 0 && index < static_cast<int>(flags_.size()) && flags_[static_cast<size_t>(index)].checked;
}

void TCheckListBox::SetChecked(int index, bool v) {
    if (index < 0 || index >= static_cast<int>(flags_.size())) return;
    flags_[static_cast<size_t>(index)].checked = v;
    Invalidate();
}

bool TCheckListBox::GetItemEnabled(int index) const {
    // An index out of range counts as disabled, so a click or the space key can't toggle it.
    return index >= 0 && index < static_cast<int>(flags_.size()) && flags_[static_cast<size_t>(index)].enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool v) {
    if (index < 0 || index >= static_cast<int>(flags_.size())) return;
    flags_[static_cast<size_t>(index)].enabled = v;
    Invalidate();
}

void TCheckListBox::ItemInserted(int index) {
    // Keeps flags_ parallel to the items: inserting at 1 shifts the flags of later rows along with
    // their texts. An index equal to the size appends.
    if (index >= 0 && index <= static_cast<int>(flags_.size())) flags_.insert(flags_.begin() + index, Flags{});
}

void TCheckListBox::ItemDeleted(int index) {
    if (index >= 0 && index < static_cast<int>(flags_.size())) flags_.erase(flags_.begin() + index);
}

void TCheckListBox::Dispatch(TMessage& message) {
    // The second press of a quick pair arrives as a double click, so without it two fast clicks
    // would toggle the box just once.
    if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
        int x = GET_X_LPARAM(message.LParam);
        // The row is found before the list handles the press, since that can scroll the rows or
        // run handlers that change them.
        int index = ItemAtPos(TPoint(x, GET_Y_LPARAM(message.LParam)), true);
        TListBox::Dispatch(message);
        // Only the left 16 pixels toggle, the same strip that DrawItem reserves for the box.
        if (index >= 0 && x < 16 && GetItemEnabled(index)) {
            SetChecked(index, !GetChecked(index));
            if (OnClickCheck) OnClickCheck(this);
        }
        return;
    }
    if (message.Msg == WM_KEYDOWN && message.WParam == VK_SPACE) {
        int index = GetItemIndex();
        if (index >= 0 && GetItemEnabled(index)) {
            SetChecked(index, !GetChecked(index));
            if (OnClickCheck) OnClickCheck(this);
        }
        // The space key ends here and isn't passed on, so the list's own response to it doesn't
        // follow.
        return;
    }
    TListBox::Dispatch(message);
}

void TCheckListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    // A 13 pixel square, centred vertically: in a row 17 high it starts 2 pixels down and ends at
    // 15.
    TRect box(rect.left + 2, rect.top + (rect.Height() - 13) / 2, rect.left + 15,
              rect.top + (rect.Height() - 13) / 2 + 13);
    TRect text(rect.left + 16, rect.top, rect.right, rect.bottom);
    // The handler gets the rectangle without the check strip, and the box is painted afterwards
    // either way.
    if (OnDrawItem) {
        OnDrawItem(this, index, text, state);
    } else {
        canvas_->FillRect(text);
        if (index < items_->GetCount()) canvas_->TextOut(text.left + 2, text.top, items_->Get(index));
    }
    HDC dc = canvas_->GetHandle();
    RECT white{rect.left, rect.top, rect.left + 16, rect.bottom};
    FillRect(dc, &white, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    // The tick is drawn three times, each pass one pixel lower, to give it thickness.
    if (GetChecked(index))
        for (int i = 0; i < 3; ++i) {
            MoveToEx(dc, box.left + 3, box.top + 5 + i, nullptr);
            LineTo(dc, box.left + 5, box.top + 7 + i);
            LineTo(dc, box.left + 10, box.top + 2 + i);
        }
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* owner) : TCustomListControl(owner) {
    width_ = 145;
    height_ = 21;
    controlStyle_ = csSetCaption | csDoubleClicks;
}

void TComboBox::CreateParams(TCreateParams& params) {
    TCustomListControl::CreateParams(params);
    CreateSubClass(params, "COMBOBOX");
    // Only csDropDown and csSimple have an editable text; other styles become drop-down lists
    // limited to their items.
    switch (style_) {
        case csDropDown:
            params.Style |= CBS_DROPDOWN | CBS_AUTOHSCROLL;
            break;
        case csSimple:
            params.Style |= CBS_SIMPLE;
            break;
        case csOwnerDrawFixed:
            params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
            break;
        default:
            params.Style |= CBS_DROPDOWNLIST;
            break;
    }
    params.Style |= CBS_HASSTRINGS | WS_VSCROLL;
}

void TComboBox::CreateWnd() {
    // Copied before the window is created, so that text set earlier can be put into the edit after
    // the items are filled in.
    AnsiString text = text_;
    TCustomListControl::CreateWnd();
    if (!handle_) return;
    if (maxLength_) SendMessageA(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    FillWindow();
    // A pending selection already supplies the text, so the saved one is used just when nothing is
    // selected.
    if (style_ == csDropDown && pendingIndex_ < 0) SetWindowTextA(handle_, text.c_str());
}

void TComboBox::WindowInsert(int index, const AnsiString& s) {
    SendMessageA(handle_, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
}
void TComboBox::WindowDelete(int index) {
    SendMessageA(handle_, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}
void TComboBox::WindowClear() {
    SendMessageA(handle_, CB_RESETCONTENT, 0, 0);
}

int TComboBox::GetItemIndex() const {
    return handle_ ? static_cast<int>(SendMessageA(handle_, CB_GETCURSEL, 0, 0)) : pendingIndex_;
}

void TComboBox::SetItemIndex(int index) {
    pendingIndex_ = index;
    if (handle_) SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A drop-down list shows only its items: text that is no item selects nothing.
void TComboBox::SetText(AnsiString text) {
    if (style_ != csDropDown && style_ != csSimple) {
        int i = items_->IndexOf(text);
        SetItemIndex(i);
        return;
    }
    TCustomListControl::SetText(std::move(text));
}

HWND TComboBox::GetEditHandle() const {
    if (!handle_) return nullptr;
    COMBOBOXINFO info{};
    // Windows requires the structure's size to be filled in before the call.
    info.cbSize = sizeof info;
    SendMessageA(handle_, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // A combo box without an inner edit can report itself as the item window, so its own handle
    // counts as no edit.
    return info.hwndItem != handle_ ? info.hwndItem : nullptr;
}

bool TComboBox::GetDroppedDown() const {
    return handle_ && SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0);
}

void TComboBox::SetDroppedDown(bool v) {
    HandleNeeded();
    if (handle_) SendMessageA(handle_, CB_SHOWDROPDOWN, v, 0);
}

void TComboBox::SetStyle(TComboBoxStyle s) {
    if (style_ == s) return;
    style_ = s;
    RecreateWnd();
}

void TComboBox::SetMaxLength(int n) {
    // CB_LIMITTEXT takes 0 as no practical limit, and negative values are treated the same way.
    maxLength_ = n < 0 ? 0 : n;
    if (handle_) SendMessageA(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TComboBox::Dispatch(TMessage& message) {
    // The window's focus messages pass between the box and its inner edit; entering and leaving the box as a
    // whole come as CBN_SETFOCUS / CBN_KILLFOCUS.
    if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) {
        DefaultHandler(message);
        return;
    }
    if (message.Msg == CN_COMMAND) {
        switch (HIWORD(message.WParam)) {
            case CBN_SETFOCUS:
                // The form learns of the new focus before DoEnter runs.
                if (TCustomForm* form = GetParentForm(this)) form->FocusChanged(this);
                DoEnter();
                return;
            case CBN_KILLFOCUS:
                DoExit();
                return;
            case CBN_SELCHANGE:
                // Picking an item doesn't bring CBN_EDITCHANGE, so OnChange is raised here too,
                // after OnSelect and Click. The index is stored before any of these handlers run.
                pendingIndex_ = GetItemIndex();
                if (OnSelect) OnSelect(this);
                Click();
                if (OnChange) OnChange(this);
                return;
            case CBN_EDITCHANGE:
                if (OnChange) OnChange(this);
                return;
            case CBN_DROPDOWN:
                if (OnDropDown) OnDropDown(this);
                return;
            case CBN_CLOSEUP:
                if (OnCloseUp) OnCloseUp(this);
                return;
            default:
                return;
        }
    }
    TCustomListControl::Dispatch(message);
}
