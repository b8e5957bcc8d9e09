// Forms and keys: subclassing a control's window, Application->OnMessage before the focused control, KeyPreview,
// the dialog keys, and ShowModal's nested loop (timers and posted messages keep running, the owner is disabled,
// ModalResult ends it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/application.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/timer.h"

namespace {

WNDPROC gEditProc = nullptr;
std::vector<WPARAM>* gSubclassSaw = nullptr;

// Swallows 'x' before the edit sees it and passes everything else on.
LRESULT CALLBACK NoXProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR) {
        if (gSubclassSaw) gSubclassSaw->push_back(wParam);
        if (wParam == 'x') return 0;
    }
    return CallWindowProcA(gEditProc, hwnd, msg, wParam, lParam);
}

struct FormWithEdit {
    TForm* form = new TForm(nullptr);
    TEdit* edit = new TEdit(form);
    FormWithEdit() {
        form->BorderStyle = bsNone;
        form->SetBounds(50, 50, 300, 200);
        edit->SetBounds(10, 10, 200, 24);
        edit->Parent = form;
        form->Show();
        edit->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
    }
    ~FormWithEdit() {
        Application->OnMessage = nullptr;
        delete form;
    }
};

// A form of its own whose window lies in a cell of another form's window, as a page hosts its views: a control of
// it is no control of the host form's.
class HostedForm : public TForm {
  public:
    explicit HostedForm(HWND host) : TForm(nullptr), host_(host) {}

  protected:
    void CreateParams(TCreateParams& params) override {
        TForm::CreateParams(params);
        params.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
        params.ExStyle = 0;
        params.WndParent = host_;
    }

  private:
    HWND host_;
};

// Modal forms run their own loop while alive, driven by timers and input.
struct RealModalLoops {
    RealModalLoops() {
        SetModalFormResponder([](TCustomForm*) { return mrRunModalLoop; });
    }
    ~RealModalLoops() { vxtest::InstallDefaultModalFormResponder(); }
};

}  // namespace

TEST(VclKeys, SubclassedEditSeesItsMessagesFirst) {
    FormWithEdit f;
    std::vector<WPARAM> saw;
    gSubclassSaw = &saw;
    gEditProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(f.edit->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoXProc)));
    ASSERT_NE(gEditProc, nullptr);
    vxtest::PressKey(f.edit->Handle, 'A', "a");
    vxtest::PressKey(f.edit->Handle, 'X', "x");
    vxtest::PressKey(f.edit->Handle, 'B', "b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return saw.size() >= 3; }));
    EXPECT_EQ(f.edit->Text, "ab");
    SetWindowLongPtrA(f.edit->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gEditProc));
    gSubclassSaw = nullptr;
}

TEST(VclKeys, OnMessageSeesKeysBeforeTheFocusedControlAndHandledStopsThem) {
    FormWithEdit f;
    std::vector<std::string> order;
    Application->OnMessage = [&](MSG& msg, bool& handled) {
        if (msg.message != WM_CHAR || msg.hwnd != f.edit->GetHandle()) return;
        order.push_back("app " + std::string(1, static_cast<char>(msg.wParam)));
        handled = msg.wParam == 'q';
    };
    f.edit->OnKeyPress = [&](TObject*, char& key) { order.push_back("edit " + std::string(1, key)); };
    vxtest::PressKey(f.edit->Handle, 'Q', "q");
    vxtest::PressKey(f.edit->Handle, 'W', "w");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return order.size() >= 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"app q", "app w", "edit w"}));
    EXPECT_EQ(f.edit->Text, "w");
}

TEST(VclKeys, KeyPreviewGivesTheFormKeysFirst) {
    FormWithEdit f;
    std::vector<std::string> order;
    f.form->KeyPreview = true;
    f.form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        order.push_back("form " + std::to_string(key));
        if (key == VK_F5) key = 0;  // the form keeps F5
    };
    f.edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { order.push_back("edit " + std::to_string(key)); };
    vxtest::PressKey(f.edit->Handle, VK_F5);
    vxtest::PressKey(f.edit->Handle, 'A', "a");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return order.size() >= 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"form 116", "form 65", "edit 65"}));
    f.form->KeyPreview = false;
    order.clear();
    vxtest::PressKey(f.edit->Handle, 'B', "b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !order.empty(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"edit 66"}));
}

TEST(VclKeys, EnterAndEscapeClickTheDefaultAndCancelButtons) {
    FormWithEdit f;
    auto* ok = new TButton(f.form);
    auto* cancel = new TButton(f.form);
    ok->SetBounds(10, 50, 75, 25);
    cancel->SetBounds(100, 50, 75, 25);
    ok->Default = true;
    cancel->Cancel = true;
    ok->Parent = f.form;
    cancel->Parent = f.form;
    std::vector<std::string> clicks;
    ok->OnClick = [&](TObject*) { clicks.push_back("ok"); };
    cancel->OnClick = [&](TObject*) { clicks.push_back("cancel"); };
    f.edit->SetFocus();
    vxtest::PressKey(f.edit->Handle, VK_RETURN, "\r");
    vxtest::PressKey(f.edit->Handle, VK_ESCAPE, "\x1b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return clicks.size() >= 2; }));
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
    // Tab moves the focus on in tab order.
    vxtest::PressKey(f.edit->Handle, VK_TAB, "\t");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ok->Focused(); }));
}

// A focused button takes Enter itself, as Space, before the form's default button.
TEST(VclKeys, EnterClicksTheFocusedButtonRatherThanTheDefaultOne) {
    FormWithEdit f;
    auto* ok = new TButton(f.form);
    auto* buy = new TButton(f.form);
    ok->SetBounds(10, 50, 75, 25);
    buy->SetBounds(100, 50, 75, 25);
    ok->Default = true;
    ok->Parent = f.form;
    buy->Parent = f.form;
    std::vector<std::string> clicks;
    ok->OnClick = [&](TObject*) { clicks.push_back("ok"); };
    buy->OnClick = [&](TObject*) { clicks.push_back("buy"); };
    buy->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return buy->Focused(); }));
    vxtest::PressKey(buy->Handle, VK_RETURN, "\r");
    vxtest::PressKey(buy->Handle, VK_SPACE, " ");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return clicks.size() >= 2; }));
    EXPECT_EQ(clicks, (std::vector<std::string>{"buy", "buy"}));
}

TEST(VclModal, ShowModalKeepsTimersAndPostedMessagesRunningAndEndsWithModalResult) {
    RealModalLoops loops;
    auto* owner = new TForm(nullptr);
    owner->SetBounds(10, 10, 200, 150);
    owner->Show();
    auto* dialog = new TForm(owner);
    dialog->SetBounds(40, 40, 160, 100);
    int ticks = 0;
    bool posted = false, ownerDisabled = false;
    TTimer timer(nullptr);
    timer.Interval = 10;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 3) PostMessageA(dialog->Handle, WM_USER + 5, 0, 0);
    };
    auto base = dialog->WindowProc;
    dialog->WindowProc = [&, base](TMessage& m) {
        if (m.Msg == WM_USER + 5) {
            posted = true;
            ownerDisabled = !IsWindowEnabled(owner->Handle);
            dialog->ModalResult = mrRetry;
            return;
        }
        base(m);
    };
    EXPECT_EQ(dialog->ShowModal(), mrRetry);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle));
    EXPECT_FALSE(dialog->Visible);
    dialog->WindowProc = base;
    delete owner;
}

TEST(VclModal, AButtonWithModalResultClosesTheModalForm) {
    RealModalLoops loops;
    auto* dialog = new TForm(nullptr);
    dialog->BorderStyle = bsNone;
    dialog->SetBounds(40, 40, 200, 100);
    auto* button = new TButton(dialog);
    button->SetBounds(10, 10, 80, 30);
    button->ModalResult = mrOk;
    button->Parent = dialog;
    TTimer clicker(nullptr);
    clicker.Interval = 20;
    clicker.OnTimer = [&](TObject*) {
        clicker.Enabled = false;
        vxtest::Click(button->Handle, 5, 5);
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // A refusing OnCloseQuery keeps the form up until it agrees.
    int asked = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    clicker.Enabled = true;
    TTimer again(nullptr);
    again.Interval = 60;
    again.OnTimer = [&](TObject*) {
        if (asked == 1) vxtest::Click(button->Handle, 5, 5);
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    delete dialog;
}

// Esc cancels a modal dialog whose cancel button is hidden (a picker that offers OK only), without running the
// hidden button.
TEST(VclModal, EscCancelsAModalFormWhoseCancelButtonIsHidden) {
    RealModalLoops loops;
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(40, 40, 200, 100);
    auto* edit = new TEdit(dialog);
    edit->SetBounds(10, 10, 100, 24);
    edit->Parent = dialog;
    auto* cancel = new TButton(dialog);
    cancel->SetBounds(10, 50, 75, 25);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    cancel->Visible = false;
    cancel->Parent = dialog;
    int clicks = 0;
    cancel->OnClick = [&](TObject*) { ++clicks; };
    TTimer presser(nullptr);
    presser.Interval = 20;
    presser.OnTimer = [&](TObject*) {
        if (!edit->Focused()) {
            edit->SetFocus();
            return;
        }
        presser.Enabled = false;
        vxtest::PressKey(edit->Handle, VK_ESCAPE, "\x1b");
    };
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(clicks, 0);
    delete dialog;
}

TEST(VclModal, ResponderAnswersModalFormsUnderTest) {
    auto* dialog = new TForm(nullptr);
    auto* edit = new TEdit(dialog);
    edit->Parent = dialog;
    std::string seen;
    SetModalFormResponder([&](TCustomForm* form) {
        seen = form == dialog ? "dialog" : "other";
        edit->Text = "filled";
        return mrYes;
    });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    vxtest::InstallDefaultModalFormResponder();
    EXPECT_EQ(seen, "dialog");
    EXPECT_EQ(edit->Text, "filled");
    delete dialog;
}

TEST(VclApplication, RunShowsTheMainFormAndEndsWhenItCloses) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm, main);
    bool shown = false;
    main->OnShow = [&](TObject*) { shown = true; };
    TTimer closer(nullptr);
    closer.Interval = 20;
    closer.OnTimer = [&](TObject*) {
        closer.Enabled = false;
        main->Close();
    };
    Application->Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(main->Visible);
    delete main;
    EXPECT_EQ(Application->MainForm, nullptr);
}

TEST(VclForms, CloseHidesOrFreesAsOnCloseDecides) {
    auto* form = new TForm(nullptr);
    form->Show();
    int closes = 0;
    TCloseAction next = caHide;
    form->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        EXPECT_EQ(action, caHide);
        action = next;
    };
    bool refuse = true;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = !refuse; };
    form->Close();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form->Visible);
    refuse = false;
    form->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->Visible);
    form->Show();
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    next = caFree;
    PostMessageA(form->Handle, WM_CLOSE, 0, 0);  // as the window manager's close button does
    EXPECT_TRUE(vxtest::PumpUntil([&] { return destroyed; }));
    EXPECT_EQ(closes, 2);
}

// The window system's notice that a form is active can come late: after a modal form closed and the focus went
// back, and while the focus is away for a moment. The form then gives the focus back to the window inside it that
// had it last, a hosted view's control too, not to the control of its own that had it before.
TEST(VclForms, ALateActivationGivesTheFocusBackToTheWindowThatLastHadItAHostedViewsToo) {
    FormWithEdit frame;  // its own edit focused first
    auto* view = new HostedForm(frame.form->Handle);
    view->SetBounds(10, 50, 200, 100);
    auto* grid = new TEdit(view);
    grid->SetBounds(5, 5, 100, 24);
    grid->Parent = view;
    view->Show();
    grid->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == grid->Handle; }));
    {
        FormWithEdit other;  // takes the focus and the activation
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetActiveWindow() == other.form->Handle; }));
        SendMessageA(frame.form->Handle, WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(GetFocus(), grid->Handle)
            << "the focus went to the host form's own edit: " << (GetFocus() == frame.edit->Handle);
        // The host form's own control, focused last, is the one given back.
        frame.edit->SetFocus();
        other.edit->SetFocus();
        SendMessageA(frame.form->Handle, WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(GetFocus(), frame.edit->Handle);
    }
    delete view;
}

TEST(VclKeys, AltF4InAChildControlClosesItsForm) {
    FormWithEdit f;
    int queries = 0;
    f.form->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = true;
    };
    vxtest::PressKey(f.edit->Handle, VK_F4, "", 0, true);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.form->Visible; }));
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(f.edit->Text, "") << "the key types nothing into the edit";
}
