// Menus on the layer's native menus: TMenuItem trees, TMainMenu (a form's menu bar) and TPopupMenu (a popup
// that returns the chosen command and runs the item's OnClick).
#pragma once

#include <vector>

#include "vcl/component.h"
#include "vcl/events.h"
#include "win32/wintypes.h"

typedef uint16_t TShortCut;

// Where an item starts a new column of its menu: mbBarBreak with a dividing line.
enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);  // takes the item out without freeing it, as the VCL's Delete
    void Remove(TMenuItem* item);
    void Clear();  // frees the children
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Find(const AnsiString& caption) const;
    virtual void Click();
    UINT GetCommand() const { return command_; }
    HMENU GetHandle();  // the submenu of an item with children
    TMenuItem* FindByCommand(UINT command);

    int GetCount() const { return static_cast<int>(items_.size()); }
    TMenuItem* GetItem(int index) const;
    TMenuItem* GetParent() const { return parent_; }
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(AnsiString c);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool c);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    bool GetRadioItem() const { return radioItem_; }
    void SetRadioItem(bool r) { radioItem_ = r; }
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    TShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s) { shortCut_ = s; }
    AnsiString GetHint() const { return hint_; }
    void SetHint(AnsiString h) { hint_ = std::move(h); }
    bool IsLine() const { return caption_ == "-"; }
    TMenuBreak GetBreak() const { return break_; }
    void SetBreak(TMenuBreak b);
    bool GetDefault() const { return default_; }
    void SetDefault(bool d);

    ReadProperty<TMenuItem, int, &TMenuItem::GetCount> Count{this};
    IndexedReadProperty<TMenuItem, int, TMenuItem*, &TMenuItem::GetItem> Items{this};
    ReadProperty<TMenuItem, TMenuItem*, &TMenuItem::GetParent> Parent{this};
    Property<TMenuItem, AnsiString, &TMenuItem::GetCaption, &TMenuItem::SetCaption> Caption{this};
    Property<TMenuItem, bool, &TMenuItem::GetChecked, &TMenuItem::SetChecked> Checked{this};
    Property<TMenuItem, bool, &TMenuItem::GetEnabled, &TMenuItem::SetEnabled> Enabled{this};
    Property<TMenuItem, bool, &TMenuItem::GetVisible, &TMenuItem::SetVisible> Visible{this};
    Property<TMenuItem, bool, &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem> RadioItem{this};
    Property<TMenuItem, int, &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex> GroupIndex{this};
    Property<TMenuItem, TShortCut, &TMenuItem::GetShortCut, &TMenuItem::SetShortCut> ShortCut{this};
    Property<TMenuItem, AnsiString, &TMenuItem::GetHint, &TMenuItem::SetHint> Hint{this};
    Property<TMenuItem, TMenuBreak, &TMenuItem::GetBreak, &TMenuItem::SetBreak> Break{this};
    Property<TMenuItem, bool, &TMenuItem::GetDefault, &TMenuItem::SetDefault> Default{this};
    TMenuItem* operator[](int index) const { return GetItem(index); }

    TNotifyEvent OnClick;

    // Builds this item's entries into a native menu.
    void AppendTo(HMENU menu);

  private:
    void Changed();
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    AnsiString caption_;
    AnsiString hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, radioItem_ = false, default_ = false;
    TMenuBreak break_ = mbNone;
    int groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    UINT command_;
    HMENU handle_ = nullptr;

    friend class TMenu;
};

class TMenu : public TComponent {
  public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* GetItems() const { return items_; }
    virtual HMENU GetHandle() = 0;
    bool DispatchCommand(UINT command);  // runs the item's Click; false when no item has the command
    void Rebuild();                      // the native menu follows a change of the items
    ReadProperty<TMenu, TMenuItem*, &TMenu::GetItems> Items{this};

  protected:
    TMenuItem* items_;
    HMENU handle_ = nullptr;
};

class TMainMenu : public TMenu {
  public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    HMENU GetHandle() override;
    // The window whose menu bar shows this menu (the form's); the bar follows changes of the items.
    void SetWindow(HWND window) { window_ = window; }
    HWND GetWindow() const { return window_; }

  private:
    HWND window_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
  public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    HMENU GetHandle() override;
    // Shows the menu at the screen point, runs the chosen item's Click and returns it (null when none).
    virtual TMenuItem* Popup(int x, int y);
    TComponent* GetPopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    bool GetAutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool a) { autoPopup_ = a; }

    Property<TPopupMenu, TComponent*, &TPopupMenu::GetPopupComponent, &TPopupMenu::SetPopupComponent> PopupComponent{
        this};
    Property<TPopupMenu, bool, &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup> AutoPopup{this};
    TNotifyEvent OnPopup;
    TPopupAlignment Alignment = paLeft;

  private:
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};

// "Ctrl+S" style short cuts: the virtual key in the low byte, scShift/scCtrl/scAlt above it.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
inline TShortCut ShortCut(WORD key, uint16_t shift) {
    return static_cast<TShortCut>(key | shift);
}
