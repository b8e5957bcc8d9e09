// The trading login page: the login button's checks and its call of the broker library, the saved accounts, the
// verification code and its picture, the soft keyboard and the page's layout. The frame's handlers read the page's
// controls into a TradeLoginInput and show the TradeLoginResult.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "win32/wintypes.h"

class TradeLog;
struct TradeSession;
class TradeFrame;
class TradeEventsView;

// Zeroes a secret in place.
void WipeSecret(void* data, size_t size);

struct TradeLoginInput {
    int server = -1;  // the selected item of XPListBox1, -1 none
    std::string account, password, second;
    int securityType = 0;  // 0 verification code, 1 dynamic password
    int mode = 0;          // the checked mode radio button: 0 普通, 1 键盘下单, 2 快单手, 3 套利
    bool saveAccount = true;
    std::vector<std::string> accounts;  // XPComboBox1's items
    bool focusInAccountBox = false;     // the keyboard focus is in the account box
};

struct TradeLoginResult {
    enum Colour { Red, Blue };
    bool ignored = false;           // Enter in the account box: nothing done
    std::string text;               // Label10
    Colour colour = Red;            // red size 11, blue size 9
    bool newCode = false;           // a new verification code was drawn
    bool controlsDisabled = false;  // the login controls stay disabled: the login runs
    bool focusPassword = false;     // the controls enabled again and the password edit clicked
    bool unlocked = false;          // the locked area opened on the order page
    int call = 0;                   // TradeInitialize's result when it was called
    bool called = false;
};

// The user's login settings (Consign.ini in the user folder): the saved accounts and the last server.
std::string LoginSettingsFile();

class TradeLogin {
  public:
    TradeLogin(TradeLog& log, TradeSession& session, TradeFrame& frame, TradeEventsView& eventsView,
               bool& tradingLocked)
        : log_(log), session_(session), frame_(frame), eventsView_(eventsView), tradingLocked_(tradingLocked) {}

    TradeLoginResult Press(const TradeLoginInput& in);

    // Four new random digits.
    void NewVerifyCode();
    const char* VerifyCode() const { return code_; }
    void SetVerifyCode(const char* code);
    // The code's picture on white, width x height: each digit in Tahoma 22 at x = 20 j, turned by a random
    // escapement, in a random dark colour. The caller owns the bitmap.
    HBITMAP DrawVerifyPicture(int width, int height) const;

    // The session's passwords are wiped when it closes.
    void Forget();
    const char* SessionPassword() const { return sessionPassword_; }
    const std::string& TradeAccount() const { return account_; }
    const std::string& TradePassword() const { return password_; }
    int TradeServerIndex() const { return server_; }

  private:
    void SaveAccounts(const TradeLoginInput& in, const char* section, const std::string& file) const;

    TradeLog& log_;
    TradeSession& session_;
    TradeFrame& frame_;
    TradeEventsView& eventsView_;
    bool& tradingLocked_;
    char code_[5] = {};
    char sessionPassword_[48] = {};
    std::string account_, password_;
    int server_ = 0;
};

// A soft-keyboard key on the password: a digit appended below 63 characters, any other key (backspace) takes the
// last character away.
std::string SoftKeyTyped(const std::string& password, char key);

// The login page laid out for its width: the block from the server list to the soft keyboard centred.
struct LoginPageLayout {
    int serverLeft;  // Label26, XPListBox1, Label10 (Label10 gets the block's width)
    int blockWidth;
    int labelLeft;       // LabelSeats, Label7, Label8, LabelSK1
    int fieldLeft;       // XPComboBoxSeats, XPComboBox1, XPEdit5, XPComboBoxSecurityType
    int secondLeft;      // XPEditSK1
    int disclaimerLeft;  // Label27
    int checkLeft;       // XPCheckBox1
    int clearLeft;       // Label1
    int pictureLeft;     // ImageSoftKey, PanelVerify, PanelSoftKey
    int buttonShift;     // XPButton5, XPButton6, XPButton28 move by it
};
struct LoginPageInput {
    int pageWidth;
    int serverListLeft, softKeyRight;  // XPListBox1's left, PanelSoftKey's right edge
    int label7Left, comboLeft, imageLeft;
    int edit5Width, label27Width, checkWidth;
};
LoginPageLayout LayOutLoginPage(const LoginPageInput& in);
