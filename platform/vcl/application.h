// TApplication: the program's message loop, its title and main form, the message hook that sees every queued
// message first (OnMessage with Handled), hints and exceptions. `Application` is the one instance.
#pragma once

#include <functional>

#include "vcl/component.h"
#include "vcl/events.h"
// MessageBox is a Win32 macro name; with it always defined, every unit sees the same member name.
#include "win32/winuser.h"

struct MSG;
class TForm;
class Exception;
class TIcon;

typedef std::function<void(MSG& Msg, bool& Handled)> TMessageEvent;
typedef std::function<void(TObject* Sender, Exception* E)> TExceptionEvent;

class TApplication : public TComponent {
  public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    // Shows the main form and runs the message loop until Terminate (closing the main form terminates).
    void Run();
    void Terminate();
    void ProcessMessages();
    void HandleMessage();  // waits for and handles the next message
    void ShowException(Exception* e);
    int MessageBox(const char* text, const char* caption, int flags);
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        reference = new T(this);
        if (!mainForm_) mainForm_ = reference;
    }

    AnsiString GetTitle() const { return title_; }
    void SetTitle(AnsiString title);
    AnsiString GetHint() const { return hint_; }
    void SetHint(AnsiString hint);
    TForm* GetMainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    bool GetTerminated() const { return terminated_; }
    AnsiString GetExeName() const;
    HWND GetHandle() const;
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }
    TIcon* GetIcon() const;

    Property<TApplication, AnsiString, &TApplication::GetTitle, &TApplication::SetTitle> Title{this};
    Property<TApplication, AnsiString, &TApplication::GetHint, &TApplication::SetHint> Hint{this};
    Property<TApplication, TForm*, &TApplication::GetMainForm, &TApplication::SetMainForm> MainForm{this};
    ReadProperty<TApplication, bool, &TApplication::GetTerminated> Terminated{this};
    ReadProperty<TApplication, AnsiString, &TApplication::GetExeName> ExeName{this};
    ReadProperty<TApplication, HWND, &TApplication::GetHandle> Handle{this};
    Property<TApplication, bool, &TApplication::GetShowHint, &TApplication::SetShowHint> ShowHint{this};
    ReadProperty<TApplication, TIcon*, &TApplication::GetIcon> Icon{this};

    TMessageEvent OnMessage;
    TNotifyEvent OnHint;
    TExceptionEvent OnException;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // The layer's message hook; installed once the event loop exists (Initialize, Run, ProcessMessages, modal
    // loops), so OnMessage sees every queued message before dispatch.
    void HookMessages();
    bool FilterMessage(MSG& msg);

  private:
    void ShowMainFormHook();
    AnsiString title_;
    AnsiString hint_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool showHint_ = true;
    bool hooked_ = false;
    mutable HWND handle_ = nullptr;
    mutable TIcon* icon_ = nullptr;
};

extern TApplication* Application;
