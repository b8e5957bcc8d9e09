// Tabs: TTabControl (a strip of tabs over a display area), TPageControl with its TTabSheet pages, and TTabSet
// (a row of tabs hanging from the top edge). Clicks and arrow keys change the tab, which OnChanging may refuse and
// OnChange reports; with HotTrack the tab under the pointer repaints as the pointer crosses it.
#pragma once

#include <vector>

#include "vcl/customcontrol.h"
#include "vcl/strings.h"

typedef std::function<void(TObject* Sender, bool& AllowChange)> TTabChangingEvent;

class TCustomTabControl : public TCustomControl {
  public:
    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;

    TStrings* GetTabs() const { return tabs_; }
    void SetTabs(TStrings* tabs);
    int GetTabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    bool GetHotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v) { hotTrack_ = v; }
    int GetTabHeight() const;
    // The tab's rectangle in client coordinates; empty when it is scrolled out of the strip.
    TRect TabRect(int index) const;
    int IndexOfTabAt(int x, int y) const;
    // The tab a click or a key is selecting, while OnChanging decides; -1 at any other time.
    int GetPendingTab() const { return pendingTab_; }
    // The area under the tabs that pages and the form's controls use.
    TRect GetDisplayRect() const;

    Property<TCustomTabControl, TStrings*, &TCustomTabControl::GetTabs, &TCustomTabControl::SetTabs> Tabs{this};
    Property<TCustomTabControl, int, &TCustomTabControl::GetTabIndex, &TCustomTabControl::SetTabIndex> TabIndex{this};
    Property<TCustomTabControl, bool, &TCustomTabControl::GetHotTrack, &TCustomTabControl::SetHotTrack> HotTrack{this};
    ReadProperty<TCustomTabControl, TRect, &TCustomTabControl::GetDisplayRect> DisplayRect{this};

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

  protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    virtual bool CanChange();
    virtual void Change();
    // Selects a tab as a user does: OnChanging may refuse, OnChange follows.
    bool SelectTab(int index);
    virtual void TabsChanged();
    void InvalidateTab(int index);

    TStringList* tabs_;
    int tabIndex_ = -1;
    int pendingTab_ = -1;
    int firstTab_ = 0;  // the first tab shown when they do not all fit
    int hotTab_ = -1;
    bool hotTrack_ = false;
    bool scrollArrows_ = false;
    bool trackingLeave_ = false;
};

class TTabControl : public TCustomTabControl {
  public:
    explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
};

class TPageControl;

class TTabSheet : public TWinControl {
  public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    int GetPageIndex() const;
    void SetPageIndex(int index);
    bool GetTabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int GetTabIndex() const;  // among the visible tabs; -1 when hidden
    void SetText(AnsiString text) override;

    Property<TTabSheet, TPageControl*, &TTabSheet::GetPageControl, &TTabSheet::SetPageControl> PageControl{this};
    Property<TTabSheet, int, &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex> PageIndex{this};
    Property<TTabSheet, bool, &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible> TabVisible{this};
    ReadProperty<TTabSheet, int, &TTabSheet::GetTabIndex> TabIndex{this};

  private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};

class TPageControl : public TCustomTabControl {
  public:
    explicit TPageControl(TComponent* owner) : TCustomTabControl(owner) {}
    ~TPageControl() override;
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* GetPage(int index) const;
    TTabSheet* GetActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);
    void SelectNextPage(bool forward);

    ReadProperty<TPageControl, int, &TPageControl::GetPageCount> PageCount{this};
    IndexedReadProperty<TPageControl, int, TTabSheet*, &TPageControl::GetPage> Pages{this};
    Property<TPageControl, TTabSheet*, &TPageControl::GetActivePage, &TPageControl::SetActivePage> ActivePage{this};
    Property<TPageControl, int, &TPageControl::GetActivePageIndex, &TPageControl::SetActivePageIndex> ActivePageIndex{
        this};

    // What the sheets tell their control.
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void PagesChanged();

  protected:
    void Change() override;
    void Resize() override;

  private:
    void ShowActive();
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};

typedef std::function<void(TObject* Sender, int NewTab, bool& AllowChange)> TTabChangeEvent;

class TTabSet : public TCustomControl {
  public:
    explicit TTabSet(TComponent* owner);
    ~TTabSet() override;
    TStrings* GetTabs() const { return tabs_; }
    void SetTabs(TStrings* tabs);
    int GetTabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    int GetStartMargin() const { return startMargin_; }
    void SetStartMargin(int v);
    int GetEndMargin() const { return endMargin_; }
    void SetEndMargin(int v);
    TColor GetSelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor c);
    TColor GetUnselectedColor() const { return unselectedColor_; }
    void SetUnselectedColor(TColor c);
    int GetFirstIndex() const { return firstIndex_; }
    void SetFirstIndex(int v);
    TRect ItemRect(int index) const;
    int ItemAtPos(const TPoint& p) const;

    Property<TTabSet, TStrings*, &TTabSet::GetTabs, &TTabSet::SetTabs> Tabs{this};
    Property<TTabSet, int, &TTabSet::GetTabIndex, &TTabSet::SetTabIndex> TabIndex{this};
    Property<TTabSet, int, &TTabSet::GetStartMargin, &TTabSet::SetStartMargin> StartMargin{this};
    Property<TTabSet, int, &TTabSet::GetEndMargin, &TTabSet::SetEndMargin> EndMargin{this};
    Property<TTabSet, TColor, &TTabSet::GetSelectedColor, &TTabSet::SetSelectedColor> SelectedColor{this};
    Property<TTabSet, TColor, &TTabSet::GetUnselectedColor, &TTabSet::SetUnselectedColor> UnselectedColor{this};
    Property<TTabSet, int, &TTabSet::GetFirstIndex, &TTabSet::SetFirstIndex> FirstIndex{this};

    TTabChangeEvent OnChange;

  protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  private:
    int TabWidth(int index) const;
    TStringList* tabs_;
    int tabIndex_ = -1;
    int startMargin_ = 5, endMargin_ = 5;
    int firstIndex_ = 0;
    TColor selectedColor_ = clBtnFace, unselectedColor_ = clWindow;
};
