// TWinControl: a control that owns a real layer window, so its Handle is an HWND, its WndProc can be
// overridden and SetWindowLongPtr(GWLP_WNDPROC) subclassing works on it. It lays out its children (Align and
// Anchors), paints its graphic children over its own background, routes mouse messages to them, reflects
// notifications back to the child they concern (CN_), and gives keys to the form first when KeyPreview is set.
#pragma once

#include <vector>

#include "vcl/control.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

struct TCreateParams {
    AnsiString Caption;
    DWORD Style;
    DWORD ExStyle;
    int X, Y;
    int Width, Height;
    HWND WndParent;
    void* Param;
    WNDCLASSA WindowClass;
    char WinClassName[64];
};

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    HWND GetHandle() const;  // creates the window on first use
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() const { GetHandle(); }
    void RecreateWnd();
    void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    bool ContainsControl(TControl* control) const;
    TControl* ControlAtPos(const TPoint& pos, bool allowDisabled) const;
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void Broadcast(TMessage& message);
    void PaintControls(HDC dc, TControl* first);
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void Repaint() override;
    TRect GetClientRect() const override;
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    AnsiString GetText() const override;
    void SetText(AnsiString text) override;
    bool HasHandleParent() const override;

    int GetControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const;
    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    int GetTabOrder() const;
    void SetTabOrder(int order);
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TBrush* GetBrush() const { return brush_; }
    HWND GetParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND hwnd) { parentWindow_ = hwnd; }
    bool GetDoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
    WNDPROC GetDefWndProc() const { return defWndProc_; }

    ReadProperty<TWinControl, HWND, &TWinControl::GetHandle> Handle{this};
    ReadProperty<TWinControl, int, &TWinControl::GetControlCount> ControlCount{this};
    IndexedReadProperty<TWinControl, int, TControl*, &TWinControl::GetControl> Controls{this};
    Property<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{this};
    Property<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{this};
    Property<TWinControl, int, &TWinControl::GetBorderWidth, &TWinControl::SetBorderWidth> BorderWidth{this};
    ReadProperty<TWinControl, TBrush*, &TWinControl::GetBrush> Brush{this};
    Property<TWinControl, HWND, &TWinControl::GetParentWindow, &TWinControl::SetParentWindow> ParentWindow{this};
    Property<TWinControl, bool, &TWinControl::GetDoubleBuffered, &TWinControl::SetDoubleBuffered> DoubleBuffered{this};

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // The layer's window procedure of every framework window: finds the control and runs its WindowProc.
    static LRESULT CALLBACK InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static TWinControl* FindControl(HWND hwnd);

  protected:
    friend class TControl;
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateHandle();
    virtual void DestroyHandle();
    virtual void DestroyWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    // Makes the window class a subclass of a native one ("EDIT", "BUTTON" …): its procedure becomes DefWndProc.
    void CreateSubClass(TCreateParams& params, const char* controlClassName);
    virtual void PaintWindow(HDC dc);
    virtual void PaintHandler(TMessage& message);
    virtual void AlignControls(TControl* control, TRect& rect);
    virtual void AdjustClientRect(TRect& rect);
    virtual bool DoKeyDown(TMessage& message);
    virtual bool DoKeyUp(TMessage& message);
    virtual bool DoKeyPress(TMessage& message);
    virtual void DoEnter();
    virtual void DoExit();
    virtual bool IsFormWindow() const { return false; }
    bool HasGraphicChildren() const;
    void UpdateBounds();
    void UpdateControlState();
    TControl* MouseControl(const TMessage& message, TPoint& local) const;

    mutable HWND handle_ = nullptr;
    WNDPROC defWndProc_ = nullptr;
    std::vector<TControl*> controls_;  // z-order: the last is on top
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int borderWidth_ = 0;
    TBrush* brush_;
    HWND parentWindow_ = nullptr;
    bool doubleBuffered_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool alignPending_ = false;
    bool settingBounds_ = false;
    TControl* mouseControl_ = nullptr;    // the graphic child under the pointer
    TControl* captureControl_ = nullptr;  // the graphic child that took the button
    int lastClientWidth_ = -1, lastClientHeight_ = -1;
};

// The form a control sits on (its top-level TWinControl that is a form), or null.
class TCustomForm;
TCustomForm* GetParentForm(TControl* control);
