// TCustomForm and TForm: top-level windows built in their constructors, shown plainly or modally (a nested
// loop in which timers and posted messages keep running, the other windows disabled, until ModalResult is set),
// with close handling, the dialog keys (Tab, the default and cancel buttons) and KeyPreview. TScreen lists them.
// An MDI form (fsMDIForm) holds an MDI client window in the area its aligned bars leave; MDI child forms
// (fsMDIChild) are child windows of that client, a maximised one filling it as it resizes.
#pragma once

#include <functional>
#include <vector>

#include "vcl/customcontrol.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
typedef uint8_t TBorderIcons;

typedef std::function<void(TObject* Sender, TCloseAction& Action)> TCloseEvent;
typedef std::function<void(TObject* Sender, bool& CanClose)> TCloseQueryEvent;

class TMainMenu;

class TCustomForm : public TCustomControl {
  public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    void Show();
    virtual int ShowModal();
    void Close();
    virtual bool CloseQuery();
    void Release();   // frees the form once the messages in hand are done
    void DoCreate();  // raises OnCreate once; a form's constructor calls it after building its components
    void FocusChanged(TWinControl* control);
    void NoteFocus(HWND window);  // a window inside the form's window took the focus
    void SetFocusedControl(TWinControl* control);
    bool DoKeyDown(TMessage& message) override;
    bool DoKeyUp(TMessage& message) override;
    bool DoKeyPress(TMessage& message) override;

    void SetVisible(bool visible) override;
    void SetText(AnsiString text) override;
    bool IsFormWindow() const override { return true; }
    // The client size a form is built with holds once its window (and frame) exists.
    int GetClientWidth() const override;
    void SetClientWidth(int v) override;
    int GetClientHeight() const override;
    void SetClientHeight(int v) override;
    TPoint ClientOrigin() const;

    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool GetKeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TBorderIcons GetBorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle GetFormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    TPosition GetPosition() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState s);
    TWinControl* GetActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* c);
    bool GetActive() const;
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    void ShowMenuBar();  // the window shows the main menu as its menu bar
    bool IsModal() const { return modal_; }
    HWND GetClientHandle() const { return clientHandle_; }
    int GetMDIChildCount() const;
    TCustomForm* GetMDIChild(int index) const;  // topmost first
    TCustomForm* GetActiveMDIChild() const;

    Property<TCustomForm, TModalResult, &TCustomForm::GetModalResult, &TCustomForm::SetModalResult> ModalResult{this};
    Property<TCustomForm, bool, &TCustomForm::GetKeyPreview, &TCustomForm::SetKeyPreview> KeyPreview{this};
    Property<TCustomForm, TFormBorderStyle, &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle> BorderStyle{
        this};
    Property<TCustomForm, TBorderIcons, &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons> BorderIcons{this};
    Property<TCustomForm, TFormStyle, &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle> FormStyle{this};
    Property<TCustomForm, TPosition, &TCustomForm::GetPosition, &TCustomForm::SetPosition> Position{this};
    Property<TCustomForm, TWindowState, &TCustomForm::GetWindowState, &TCustomForm::SetWindowState> WindowState{this};
    Property<TCustomForm, TWinControl*, &TCustomForm::GetActiveControl, &TCustomForm::SetActiveControl> ActiveControl{
        this};
    ReadProperty<TCustomForm, bool, &TCustomForm::GetActive> Active{this};
    Property<TCustomForm, TMainMenu*, &TCustomForm::GetMenu, &TCustomForm::SetMenu> Menu{this};
    ReadProperty<TCustomForm, HWND, &TCustomForm::GetClientHandle> ClientHandle{this};
    ReadProperty<TCustomForm, int, &TCustomForm::GetMDIChildCount> MDIChildCount{this};
    IndexedReadProperty<TCustomForm, int, TCustomForm*, &TCustomForm::GetMDIChild> MDIChildren{this};
    ReadProperty<TCustomForm, TCustomForm*, &TCustomForm::GetActiveMDIChild> ActiveMDIChild{this};

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void AlignControls(TControl* control, TRect& rect) override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    void PlaceOnFirstShow();
    HWND FocusToGiveBack() const;

  private:
    TModalResult modalResult_ = mrNone;
    bool keyPreview_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TWinControl* activeControl_ = nullptr;
    HWND lastFocus_ = nullptr;  // the window inside this one that last had the focus, a hosted view's too
    TMainMenu* menu_ = nullptr;
    HWND clientHandle_ = nullptr;
    bool modal_ = false;
    bool placed_ = false;
    bool created_ = false;
    int wantClientWidth_ = -1, wantClientHeight_ = -1;
};

class TForm : public TCustomForm {
  public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Tests answer modal forms: the responder acts on the shown form (fills fields, clicks buttons); when the form
// still has no ModalResult afterwards, the responder's answer becomes it, so no test waits on a modal form.
// Answering mrRunModalLoop runs the form's real loop instead (for tests of the loop itself, driven by input).
constexpr TModalResult mrRunModalLoop = -1;
typedef std::function<TModalResult(TCustomForm* form)> TModalFormResponder;
void SetModalFormResponder(TModalFormResponder responder);

class TScreen : public TComponent {
  public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    int GetFormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* GetForm(int index) const;
    TCustomForm* GetActiveForm() const;
    TWinControl* GetActiveControl() const;
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    int GetWidth() const;
    int GetHeight() const;
    TRect GetWorkAreaRect() const;
    int GetPixelsPerInch() const { return 96; }

    ReadProperty<TScreen, int, &TScreen::GetFormCount> FormCount{this};
    IndexedReadProperty<TScreen, int, TCustomForm*, &TScreen::GetForm> Forms{this};
    ReadProperty<TScreen, TCustomForm*, &TScreen::GetActiveForm> ActiveForm{this};
    ReadProperty<TScreen, TWinControl*, &TScreen::GetActiveControl> ActiveControl{this};
    Property<TScreen, TCursor, &TScreen::GetCursor, &TScreen::SetCursor> Cursor{this};
    ReadProperty<TScreen, int, &TScreen::GetWidth> Width{this};
    ReadProperty<TScreen, int, &TScreen::GetHeight> Height{this};
    ReadProperty<TScreen, TRect, &TScreen::GetWorkAreaRect> WorkAreaRect{this};
    ReadProperty<TScreen, int, &TScreen::GetPixelsPerInch> PixelsPerInch{this};

    void AddForm(TCustomForm* form) { forms_.push_back(form); }
    void RemoveForm(TCustomForm* form);

  private:
    std::vector<TCustomForm*> forms_;
    TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
