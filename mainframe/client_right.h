// TClientRight: the modal login window. The user picks a quote server, enters name and password and logs in;
// the login runs on the login thread, whose messages move the status line, and a failed server hands over to
// the next in the retry queue. Closes with 1 logged in, 2 quit, 3 offline browsing.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_img_edit.h"
#include "controls/xp_list_box.h"
#include "mainframe/login_form_logic.h"
#include "mainframe/login_pictures.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/timer.h"

class TClientRight : public TForm {
  public:
    // relogin: opened from the running main window rather than at start-up.
    TClientRight(TComponent* owner, bool relogin);
    ~TClientRight() override;

    TImage* Image2;
    TLabel* Label6;
    TXPImgEdit* Edit1;
    TXPImgEdit* Edit2;
    TXPCheckBox* CheckBox1;
    TLabel* Label1;
    TXPCheckBox* CheckBox4;
    TLabel* Label2;
    TXPListBox* ListBox1;
    TXPButton* XPButton1;
    TXPButton* XPButton2;
    TXPButton* XPButton3;
    TXPButton* XPButton4;
    TXPButton* XPButton5;
    TXPButton* Button1;
    TXPButton* Button2;
    TXPButton* Button3;
    TXPButton* Button4;
    TXPButton* Button5;
    TLabel* LabelTest;
    TLabel* LabelOption;
    TLabel* LabelOffline;
    TLabel* LabelQuit;
    TPanel* Panel2;
    TImage* Image1;
    TTimer* Timer1;
    TTimer* Timer2;
    TTimer* Timer3;
    TImageList* ImageList1;
    TImageList* ImageList2;
    TImageList* ImageList3;
    TImageList* ImageList4;
    TImageList* ImageList5;
    TImageList* ImageList6;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void XPButton3Click(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    void LabelTestClick(TObject* Sender);
    void LabelOptionClick(TObject* Sender);
    void LabelOfflineClick(TObject* Sender);
    void LabelQuitClick(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void Label1Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void Label2Click(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListBox1Click(TObject* Sender);
    void ListBox1DrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void Image2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Timer3Timer(TObject* Sender);

    // The logic behind the form: rows, status, retry queue and the login thread.
    const LoginFormLogic& Logic() const { return logic_; }

  protected:
    void WndProc(TMessage& message) override;

  private:
    // The construction's steps: the component table, the edits and the list, the buttons and links, the timers.
    void BuildControls();
    void SetUpEdits();
    void SetUpButtons();
    void SetUpTimers();

    // The user's pictures over the form's own, into the background and the six image lists.
    void LoadLoginImages();
    // The window's 1-pixel frame, over whatever the window shows at its edge.
    void DrawFrame();
    // The controls brought in line with the logic: list, edits, enable state, status line, timers, result.
    void ShowState();
    // The edits' text starts after their icon.
    void SetEditRects();
    // Frees the texts of failures still queued for the form once its login thread has ended.
    void DropPendingFailures();
    // The edits' and check box's values handed to the logic before it acts on them.
    void TakeInputs();

    LoginFormLogic logic_;
    LoginPictures pictures_;
    int shownEdits_ = -1;
    int shownInputs_ = -1;
    std::string shownStatus_;
};

// The login form's entry of the main frame's login step: shows TClientRight modally, owned by the frame's form,
// and returns its modal result.
int ShowClientRight(HWND owner, bool relogin);
