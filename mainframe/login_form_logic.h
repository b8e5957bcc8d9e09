// The login form without its window: the server rows and the chosen one, the name and password as the edits
// hold them, the login attempt (the settings written, the account check, the login thread), the thread's
// progress and failure messages, the retry of the other servers, the time-out, the dots and the form's result.
// The form hands its input in and shows this state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mainframe/login_form_model.h"
#include "net/speed_server_row.h"
#include "win32/wintypes.h"

class LoginThread;

class LoginFormLogic {
  public:
    explicit LoginFormLogic(bool relogin);
    // Joins the login thread as the form's close does.
    ~LoginFormLogic();
    LoginFormLogic(const LoginFormLogic&) = delete;
    LoginFormLogic& operator=(const LoginFormLogic&) = delete;

    // The window the login thread reports to and message boxes belong to.
    void SetWindow(HWND form) { window_ = form; }

    // The form's creation: the account library, the personal keys, the stored name and password, the server
    // list, the row to select and its speeds.
    void Load();
    // After the server dialog: the rows read again (not zeroed first), the dialog's row and the speeds.
    void ReloadRows(int selectRow);
    void LoadSpeeds();

    int RowCount() const { return count_; }
    const SpeedServerRow& Row(int row) const { return rows_[row]; }
    const std::string& RowLine(int row) const { return lines_[size_t(row)]; }
    int Selected() const { return selected_; }
    // Selects a listed row and fills the edits from the stored name and password as the check box says.
    void SelectServer(int row);
    // A click in the list: only the selection moves.
    void SetSelected(int row);

    bool LibraryLoaded() const { return library_ != nullptr; }
    bool VerifyBound() const { return verifyBound_; }
    bool Relogin() const { return relogin_; }

    // The inputs, as the form's controls hold them.
    std::string UserText;
    std::string PasswordText;
    bool SavePass = true;
    // Bumped when the edits were filled here, so the form copies them back.
    int EditsFilled = 0;

    bool InputsEnabled() const { return inputsEnabled_; }
    // Bumped each time the inputs were enabled or disabled, so the form sets its controls and the focus.
    int InputChanges = 0;
    bool DotsRunning() const { return dotsRunning_; }
    // The login time-out's interval while armed, 0 while off.
    UINT TimeoutMs() const { return timeoutMs_; }
    std::string StatusShown() const { return status_.Shown(); }
    int ModalResult() const { return modalResult_; }
    bool Attempting() const { return thread_ != nullptr; }

    // The login button, Enter in the password edit or the list (fromUser), or the retry of the next server.
    void Login(bool fromUser);
    // The login thread's and the data initialisation's messages; true when handled without default processing.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Timer3 (250 ms); the returned line is what the status label shows.
    std::string DotsTick();
    // Timer1 expired.
    void LoginTimedOut();
    // The "换台" link.
    void ChangeServerLink();
    // The offline and quit links.
    void OfflineClick();
    void QuitClick();
    // The speed test's or server dialog's OK with its row.
    void AfterSpeedTest(int row);
    // The automatic speed test's check when the form shows: [SpeedTest] of the program copy and today's date.
    bool AutoSpeedTestDue() const;
    // The speed-test dialog closed: on OK its row is selected, the speeds read and today stored as the last test.
    void SpeedTestClosed(bool ok, int row);
    // Runs an inner dialog (speed test, server settings) with ModalDialogActive set, restoring the value found.
    static int RunInnerDialog(const std::function<int()>& show);
    // The "update market codes" box: Setting.ini [Parameter] DownEach.
    static bool DownEach();
    static void SetDownEach(bool on);
    // The form closes: the login thread is stopped (closing its connections only when the form was quit) and
    // deleted.
    void Close();

  private:
    void SetStatus(std::string text);
    std::string AllFailedText() const;
    void EnableInput(bool enabled);
    void NextServer();
    void WriteLoginSettings(const SpeedServerRow& row);
    // False when the account check refused the login (the inputs are back).
    bool CheckAccount(const SpeedServerRow& row);
    // Stops and deletes the thread within the limits; close true closes its connections first.
    void EndThread(bool close);
    int ReadRows();

    bool relogin_;
    HWND window_ = nullptr;
    HMODULE library_ = nullptr;
    bool verifyBound_ = false;
    SpeedServerRow rows_[kMaxServerRows] = {};
    std::string lines_[kMaxServerRows];
    int count_ = 0;
    int selected_ = -1;
    int chosen_ = -1;
    std::string storedUser_;
    // The step the last attempt ran out of time at ("下载 holiday.ini 超时"); empty when it failed otherwise.
    std::string timedOutStep_;
    std::string storedPassword_;
    bool storedSavePass_ = true;
    ServerRetryQueue queue_;
    bool queueUsedUp_ = true;
    LoginStatusLine status_;
    bool inputsEnabled_ = true;
    bool dotsRunning_ = false;
    UINT timeoutMs_ = 0;
    int modalResult_ = 0;
    LoginThread* thread_ = nullptr;
};
