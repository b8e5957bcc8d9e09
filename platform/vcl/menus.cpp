// Menus on the native menus.
#include "vcl/menus.h"

#include <algorithm>
#include <atomic>

#include "vcl/application.h"
#include "vcl/wincontrol.h"
#include "win32/winuser.h"

namespace {
// Command ids are never reused, so a late WM_COMMAND finds nothing instead of another item.
std::atomic<UINT> gNextCommand{0x1000};
}  // namespace

// Takes the next id whatever the item becomes, though submenu parents and separators never pass
// theirs to Windows. The first item gets 0x1000.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(gNextCommand++) {}

TMenuItem::~TMenuItem() {
    // Children go first, while this item is still linked to its parent; then it takes itself out
    // of the parent's list so that no dangling pointer stays there.
    Clear();
    if (parent_) parent_->Remove(this);
    if (handle_) DestroyMenu(handle_);
}

TMenuItem* TMenuItem::GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(GetCount(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    // An item can sit in one menu at a time: one that already has a parent is ignored and must be
    // detached with Remove or Delete first.
    if (!item || item->parent_) return;
    // An index out of range is pulled to the nearest end: 7 in a menu of two items becomes 2,
    // which appends.
    index = std::clamp(index, 0, GetCount());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Changed();
}

// Detaches the item without freeing it, unlike Clear; an index out of range does nothing.
void TMenuItem::Delete(int index) {
    TMenuItem* item = GetItem(index);
    if (!item) return;
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        items_.pop_back();
        // Cut the link before deleting, or the item's destructor would call Remove on the list
        // being emptied here.
        item->parent_ = nullptr;
        delete item;
    }
    Changed();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
    for (TMenuItem* i : items_)
        if (i->caption_ == caption) return i;
    return nullptr;
}

// Searches depth first and includes this item, so callers starting at the root must rule the root
// out themselves.
TMenuItem* TMenuItem::FindByCommand(UINT command) {
    if (command_ == command) return this;
    for (TMenuItem* i : items_)
        if (TMenuItem* found = i->FindByCommand(command)) return found;
    return nullptr;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    if (OnClick) OnClick(this);
}

void TMenuItem::SetCaption(AnsiString c) {
    caption_ = std::move(c);
    Changed();
}

// A radio item that gets checked unchecks the others of its group.
void TMenuItem::SetBreak(TMenuBreak b) {
    break_ = b;
    Changed();
}

void TMenuItem::SetDefault(bool d) {
    default_ = d;
    Changed();
}

void TMenuItem::SetChecked(bool c) {
    checked_ = c;
    // Siblings are changed through the field, not through SetChecked, so the whole switch costs
    // one rebuild. With three radio items in group 1, checking the third clears the first two and
    // leaves group 2 alone.
    if (c && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->checked_ = false;
    Changed();
}

void TMenuItem::SetEnabled(bool e) {
    enabled_ = e;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    visible_ = v;
    Changed();
}

// Climbs to the root and rebuilds the menu that owns it. An item not yet added is its own root, so
// it triggers nothing even if the menu is its owner. The csDestroying tests stop a rebuild during
// teardown.
void TMenuItem::Changed() {
    TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    if (root->GetComponentState() & csDestroying) return;
    if (!root->GetOwner() || (root->GetOwner()->GetComponentState() & csDestroying)) return;
    if (auto* menu = dynamic_cast<TMenu*>(root->GetOwner()); menu && menu->GetItems() == root) menu->Rebuild();
}

HMENU TMenuItem::GetHandle() {
    // Builds a new popup on each call, which makes the handle returned earlier invalid.
    if (handle_) DestroyMenu(handle_);
    handle_ = CreatePopupMenu();
    for (TMenuItem* i : items_) i->AppendTo(handle_);
    return handle_;
}

void TMenuItem::AppendTo(HMENU menu) {
    if (!visible_) return;
    if (IsLine()) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    UINT flags = MF_STRING | (checked_ ? MF_CHECKED : MF_UNCHECKED) | (enabled_ ? MF_ENABLED : MF_GRAYED) |
                 (default_ ? MF_DEFAULT : 0) |
                 (break_ == mbBarBreak ? MF_MENUBARBREAK
                  : break_ == mbBreak  ? MF_MENUBREAK
                                       : 0);
    if (!items_.empty()) {
        HMENU sub = CreatePopupMenu();
        for (TMenuItem* i : items_) i->AppendTo(sub);
        // With MF_POPUP the id argument carries the submenu handle. The submenu then belongs to
        // this menu, and DestroyMenu on the parent frees it too.
        AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption_.c_str());
    } else {
        AppendMenuA(menu, flags, command_, caption_.c_str());
    }
    // A radio item shows its check as a dot; the type has no MF_ flag, so it is set on the item just added.
    if (radioItem_) {
        // The position comes from the native menu, because hidden items are skipped and its
        // numbering can differ from items_. With three entries present, the new one is at 2.
        UINT last = static_cast<UINT>(GetMenuItemCount(menu) - 1);
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        // The current type is read first so that adding the radio bit keeps the break flags set
        // above.
        if (GetMenuItemInfoA(menu, last, TRUE, &info)) {
            info.fType |= MFT_RADIOCHECK;
            SetMenuItemInfoA(menu, last, TRUE, &info);
        }
    }
}

// ---- TMenu ----

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {
    // Makes the menu the root's owner, which is how Changed finds its way from an item to the
    // menu.
    InsertComponent(items_);
}

TMenu::~TMenu() {
    if (handle_) DestroyMenu(handle_);
    handle_ = nullptr;
}

bool TMenu::DispatchCommand(UINT command) {
    TMenuItem* item = items_->FindByCommand(command);
    // The root stands for the menu itself and cannot be chosen. For any other match the result is
    // true, even if the item is disabled and Click does nothing.
    if (!item || item == items_) return false;
    item->Click();
    return true;
}

void TMenu::Rebuild() {
    // With no native menu built yet there is nothing to refresh; the first GetHandle will read the
    // current items.
    if (!handle_) return;
    HMENU old = handle_;
    // Clearing the field makes GetHandle build afresh instead of returning the old menu. The old
    // one is destroyed last, after the window has been switched to its replacement.
    handle_ = nullptr;
    GetHandle();
    if (auto* main = dynamic_cast<TMainMenu*>(this); main && main->GetWindow() && GetMenu(main->GetWindow()) == old)
        SetMenu(main->GetWindow(), handle_);
    DestroyMenu(old);
}

HMENU TMainMenu::GetHandle() {
    if (!handle_) {
        handle_ = CreateMenu();
        for (int i = 0; i < items_->GetCount(); ++i) items_->GetItem(i)->AppendTo(handle_);
    }
    return handle_;
}

HMENU TPopupMenu::GetHandle() {
    if (!handle_) {
        handle_ = CreatePopupMenu();
        for (int i = 0; i < items_->GetCount(); ++i) items_->GetItem(i)->AppendTo(handle_);
    }
    return handle_;
}

TMenuItem* TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    // Runs after OnPopup, so the menu shown has whatever the handler changed.
    Rebuild();
    HMENU menu = GetHandle();
    HWND owner = nullptr;
    if (auto* control = dynamic_cast<TWinControl*>(popupComponent_); control && control->HandleAllocated())
        owner = control->GetHandle();
    // A menu needs an owner window; without a control the application's hidden window owns it.
    if (!owner) owner = Application->GetHandle();
    UINT align = Alignment == paRight ? TPM_RIGHTALIGN : (Alignment == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN);
    UINT command =
        static_cast<UINT>(TrackPopupMenu(menu, align | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
    if (!command) return nullptr;
    TMenuItem* item = items_->FindByCommand(command);
    if (item && item != items_) item->Click();
    return item;
}
