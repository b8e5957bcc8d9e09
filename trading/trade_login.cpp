// The trading login page's rules: the login button, the saved accounts, the verification code, the soft keyboard
// and the layout.
#include "trading/trade_login.h"

#include <cstdio>
#include <cstring>

#include "controls/gbk_cut.h"
#include "controls/scoped_gdi.h"
#include "core/gui_thread.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/safe_name.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_init.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_window.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// The stores go through a volatile pointer so that the compiler cannot drop them as dead.
void WipeSecret(void* data, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

namespace {

// The limit counts bytes, not characters, because GBK text mixes one-byte and two-byte characters.
std::string Cut(const std::string& text, size_t limit) {
    return text.substr(0, gbk::CutLength(text.data(), text.size(), limit));
}

void Wipe(void* data, size_t size) {
    WipeSecret(data, size);
}
// The bytes are zeroed before clear(), which only resets the length and would leave the secret in
// the buffer.
void Wipe(std::string& text) {
    if (!text.empty()) Wipe(text.data(), text.size());
    text.clear();
}

// Press asks for a text only when TradeInitialize returned something other than 0; a code outside
// the known five gets the general message.
const char* InitFailureText(int result) {
    switch (result) {
        case kTradeInitMissingFile:
            return "登录失败，文件 KSInterB2C.dll 丢失或不正确。";
        case kTradeInitFailed:
            return "登录失败，交易初始化失败。";
        case kTradeInitLoginFailed:
            return "登录失败。";
        case kTradeInitInternal:
            return "登录失败，内部错误。";
        case kTradeInitNoMemory:
            return "登录失败。内存不足，交易无法初始化。";
        default:
            return "登录失败，未知错误。";
    }
}

void WriteInt(const char* section, const char* key, int value, const char* file) {
    // 16 bytes hold any 32-bit value: "-2147483648" takes 11 characters and the zero.
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    WritePrivateProfileStringA(section, key, text, file);
}

}  // namespace

std::string LoginSettingsFile() {
    // No separator is put between the two parts, so UserPath must already end in one.
    return std::string(UserPath) + "Consign.ini";
}

// Runs on the GUI thread. The checks go from the page's input through the lock, the second factor
// and the rights to the library and the log, and the first one that fails ends the press. Every
// return after the password was copied wipes that local copy first, and a new early return must do
// the same.
TradeLoginResult TradeLogin::Press(const TradeLoginInput& in) {
    AssertGuiThread();
    TradeLoginResult r;
    // With the account box empty the press goes on, so that the user gets the message about the
    // missing account.
    if (!in.account.empty() && in.focusInAccountBox) {
        r.ignored = true;
        return r;
    }
    TradeSession& s = session_;
    // Fills r through the reference and returns a copy, so flags set earlier, such as newCode or
    // focusPassword, survive. It also ends AutoRelogin, which makes the next press with
    // securityType 0 need a typed code again.
    auto fail = [&r, &s](const char* text) {
        r.text = text;
        r.colour = TradeLoginResult::Red;
        s.AutoRelogin = false;
        return r;
    };
    if (in.server < 0) return fail("请先选择交易服务器。");
    // 47 bytes of password leave room for the closing zero in the 48 bytes of sessionPassword_.
    std::string account = Cut(in.account, 31), password = Cut(in.password, 47), second = Cut(in.second, 15);
    // An account id names the account's folder: one that would leave the user folder counts as none.
    if (!IsPlainFileName(account.c_str())) account.clear();
    if (account.empty() || password.empty()) {
        Wipe(password);
        return fail("登录失败。请填写用户号及交易密码。");
    }
    // While the area is locked the button only unlocks it: the password is compared with the one
    // kept from the earlier login, and the library is not called. This must stay ahead of the
    // lines that overwrite sessionPassword_, or any password would match itself. A wrong one
    // leaves the lock and AutoRelogin as they were.
    if (tradingLocked_) {
        const bool match = TradePasswordMatches(password.c_str(), sessionPassword_);
        Wipe(password);
        if (!match) {
            r.text = "交易密码错误。";
            return r;
        }
        r.colour = TradeLoginResult::Blue;
        r.unlocked = true;
        s.TradingPage = TradingPage::Trade;
        eventsView_.LayOutTradePages();
        tradingLocked_ = false;
        return r;
    }
    // The whole array is zeroed because memcpy brings no closing zero: after an 8-character
    // password, a 6-character one would otherwise keep the last two old characters.
    Wipe(sessionPassword_, sizeof sessionPassword_);
    memcpy(sessionPassword_, password.data(), password.size());
    // An automatic login again after a dropped session has no code typed for it, and no dynamic password to reuse.
    if (in.securityType == 0) {
        // The code is replaced after each miss, so every further try needs the new picture;
        // newCode tells the page to show it.
        if (!s.AutoRelogin && second != code_) {
            NewVerifyCode();
            r.newCode = true;
            Wipe(password);
            return fail("请填入正确的验证码。");
        }
    } else if (second.empty() || s.AutoRelogin) {
        Wipe(password);
        return fail("请填入正确的动态密码。");
    }
    // Modes 2 and 3 each need their own right bit; modes 0 and 1 pass without a check here.
    if (in.mode == 2 && !FeatureRightGranted(0, 0x10)) {
        Wipe(password);
        return fail("登录失败，您没有使用“快单手”的权限。");
    }
    if (in.mode == 3 && !FeatureRightGranted(0, 0x20)) {
        Wipe(password);
        return fail("登录失败，您没有使用“套利”的权限。");
    }
    // A null function pointer is caught here, before the log is opened or any setting is written.
    if (!TraderApi.TradeInitialize) {
        Wipe(password);
        return fail("登录失败，请重新安装本软件。");
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The day is packed as yyyymmdd: 5 March 2024 gives 20240000 + 300 + 5 = 20240305. Open shows
    // its own error box, so r.text stays empty and AutoRelogin is cleared by hand instead of
    // through fail.
    if (!log_.Open(account.c_str(), now.wYear * 10000 + now.wMonth * 100 + now.wDay)) {
        Wipe(password);
        s.AutoRelogin = false;
        return r;
    }
    const std::string file = LoginSettingsFile();
    // Room for a short name of 7 characters and its zero; the name is the section for this
    // system's server and accounts.
    char section[8] = {};
    TradeSystemShortName(section);
    // The server and the security type are saved before the call, so they are remembered even when
    // the login fails; the account list is saved only after the call returned 0.
    WriteInt(section, "server", in.server, file.c_str());
    WriteInt("UI", "SecType", in.securityType, file.c_str());
    server_ = in.server;
    account_ = account;
    Wipe(password_);
    password_ = password;
    r.called = true;
    // The dynamic password goes along only for securityType 1, otherwise an empty string. The
    // password pointer refers to a local copy that is wiped right after the call.
    r.call = TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, in.server, account.c_str(),
                                       password.c_str(), in.securityType == 1 ? second.c_str() : "", file.c_str());
    Wipe(password);
    if (r.call != 0) {
        r.focusPassword = true;
        return fail(InitFailureText(r.call));
    }
    r.controlsDisabled = true;
    r.colour = TradeLoginResult::Blue;
    r.text = "正在连接服务器...";
    // A mode outside 1 to 3 becomes 0. The keyboard flag and the session's copy are derived from
    // the stored value, so the three agree.
    TradingOptions.OrderPanelMode = in.mode >= 1 && in.mode <= 3 ? in.mode : 0;
    TradingOptions.KeyboardOrderMode = TradingOptions.OrderPanelMode == kOrderPanelB;
    s.OrderPanelMode = TradingOptions.OrderPanelMode;
    WriteInt("Script", "SimpleUI", SimpleUIOf(TradingOptions.OrderPanelMode), "..\\cfg\\consign.ini");
    // SaveAccounts compares with account_, which must already hold the new account.
    SaveAccounts(in, section, file);
    return r;
}

// Keeps the list with the latest account first. With A, B, C saved, a login as C writes C, A, B
// and leaves the count; a login as D writes D, A, B, C and the count 4. Entries behind the found
// one keep their places, so in.accounts must be in the file's order.
void TradeLogin::SaveAccounts(const TradeLoginInput& in, const char* section, const std::string& file) const {
    if (!in.saveAccount) {
        // Only the flag is turned off; accounts saved earlier stay in the file.
        WritePrivateProfileStringA(section, "SaveAccount", "0", file.c_str());
        return;
    }
    WritePrivateProfileStringA(section, "SaveAccount", "1", file.c_str());
    int found = -1;
    for (size_t i = 0; i < in.accounts.size(); ++i)
        if (in.accounts[i] == account_) {
            found = int(i);
            break;
        }
    if (found == 0) return;
    WritePrivateProfileStringA(section, "Account0", account_.c_str(), file.c_str());
    const int before = found < 0 ? int(in.accounts.size()) : found;
    for (int i = 0; i < before; ++i) {
        const std::string key = "Account" + std::to_string(i + 1);
        WritePrivateProfileStringA(section, key.c_str(), in.accounts[size_t(i)].c_str(), file.c_str());
    }
    if (found < 0) WriteInt(section, "AccountCount", int(in.accounts.size()) + 1, file.c_str());
}

void TradeLogin::NewVerifyCode() {
    // A new code is never the one it replaces: a wrong code typed again must not pass.
    char drawn[sizeof code_];
    do {
        for (int j = 0; j < 4; ++j) drawn[j] = char('0' + TradeRandom() % 10);
        drawn[4] = 0;
    } while (strcmp(drawn, code_) == 0);
    memcpy(code_, drawn, sizeof code_);
}

void TradeLogin::SetVerifyCode(const char* code) {
    // Null gives an empty code, and text beyond four characters is cut: "123456" becomes "1234".
    snprintf(code_, sizeof code_, "%s", code ? code : "");
}

HBITMAP TradeLogin::DrawVerifyPicture(int width, int height) const {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC because a new memory DC holds a monochrome one,
    // which would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillSolid(dc, all, 0xFFFFFF);
    SetBkMode(dc, TRANSPARENT);
    for (int j = 0; j < 4 && code_[j]; ++j) {
        // Escapement is in tenths of a degree, so a digit turns by 0 to 29.9 degrees.
        const int escapement = int(TradeRandom() % 300);
        ScopedFont font(dc,
                        CreateFontA(22, 0, escapement, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma"));
        SetTextColor(dc, COLORREF(TradeRandom() % 0x808080));
        TextOutA(dc, 20 * j, 0, &code_[j], 1);
    }
    // The bitmap must leave the DC before the DC is deleted, as the caller goes on using it.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Clears both kept copies of the password; the account and the server index remain.
void TradeLogin::Forget() {
    Wipe(sessionPassword_, sizeof sessionPassword_);
    Wipe(password_);
}

std::string SoftKeyTyped(const std::string& password, char key) {
    // Longer text is cut to 63 first, so a digit at the limit is dropped and backspace on 70
    // characters leaves 62.
    std::string text = password.substr(0, 63);
    if (key >= '0' && key <= '9') {
        if (text.size() < 63) text += key;
    } else if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

LoginPageLayout LayOutLoginPage(const LoginPageInput& in) {
    LoginPageLayout out{};
    out.blockWidth = in.softKeyRight - in.serverListLeft;
    // Each position keeps its distance from the server list. With the list at 10, the soft
    // keyboard ending at 410 and a page of 1000, the block is 400 wide and m is 300. A page
    // narrower than the block gives a negative m, and the block overhangs both sides.
    const int m = (in.pageWidth - out.blockWidth) / 2;
    out.serverLeft = m;
    out.labelLeft = m + (in.label7Left - in.serverListLeft);
    out.fieldLeft = out.labelLeft + (in.comboLeft - in.label7Left);
    out.secondLeft = out.fieldLeft + 86;
    // Lines up the right edge of Label27 with that of XPEdit5.
    out.disclaimerLeft = out.fieldLeft + in.edit5Width - in.label27Width;
    const int x3 = out.fieldLeft + (in.imageLeft - in.comboLeft);
    out.checkLeft = x3 - 1;
    out.clearLeft = out.checkLeft + in.checkWidth + 5;
    out.pictureLeft = x3;
    // The differences cancel out to m - serverListLeft, the shift of the whole block: 290 in the
    // example above.
    out.buttonShift = x3 - in.imageLeft;
    return out;
}
