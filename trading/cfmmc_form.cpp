// The monitoring centre's query form.
#include "trading/cfmmc_form.h"

#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/login_result.h"
#include "trading/trade_login.h"
#include "vcl/webbrowser.h"
#include "win32/layer.h"

namespace {

// Logs the investor in to the monitoring centre by posting a form from an embedded browser. The
// 52-byte login record is kept in the form until its destructor wipes it. Each time the form is
// shown, FormShow cuts the record into its fields, builds the url-encoded body and sends it to the
// configured address. The working copies of the record, password and body are wiped as soon as
// each has served its step.
std::string RecordText(const uint8_t* from, size_t size) {
    const char* text = reinterpret_cast<const char*>(from);
    return std::string(text, strnlen(text, size));
}

// Reserved and non-ASCII bytes as %XX, so a value holding '&' or '=' arrives whole.
std::string PercentEncoded(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is taken as unsigned so that c >> 4 stays within 0 to 15 for GBK bytes as well:
    // 0xB1 becomes "%B1", and '&' becomes "%26".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

CfmmcLogin ReadCfmmcLogin(const uint8_t (&record)[52]) {
    CfmmcLogin login;
    login.company = RecordText(record, 11);
    login.user = RecordText(record + 11, 13);
    // The fields lie back to back, 11 + 13 + 4 + 24 = 52 bytes. The number is copied bytewise, so
    // the record needs no alignment.
    memcpy(&login.keyId, record + 24, sizeof login.keyId);
    login.password = RecordText(record + 28, 24);
    return login;
}

std::string CfmmcPostBody(const CfmmcLogin& login, uint32_t build) {
    char version[48];
    // A build number of 50123045 splits into 5, 12 and 3045 and gives "V5.12.3045".
    snprintf(version, sizeof version, "V%u.%u.%u", build / 10000000, build / 10000 % 1000, build % 10000);
    return "companyID=" + PercentEncoded(login.company) + "&userid=" + PercentEncoded(login.user) +
           "&keyid=" + std::to_string(login.keyId) + "&passwd=" + PercentEncoded(login.password) +
           "&pcompinfo=VX&productinfo=QMR&productversion=" + PercentEncoded(version);
}

std::string CfmmcServiceAddress() {
    return ConfigureMgr::Instance()->GetString(CFG_SETTING, "CFMMC", "URL", "http://127.0.0.1/loginByKey.do");
}

TQueryCFMMCForm::TQueryCFMMCForm(TComponent* owner, const uint8_t (&record)[52]) : TForm(owner) {
    memcpy(values_, record, sizeof values_);
    SetText("保证金监控中心");
    SetWidth(883);
    SetHeight(709);
    SetPosition(poScreenCenter);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    GetFont()->SetName("宋体");
    GetFont()->SetHeight(12);
    CppWebBrowser1 = new TCppWebBrowser(this);
    CppWebBrowser1->SetParent(this);
    CppWebBrowser1->SetAlign(alClient);
    // The login is posted on showing, not on construction, so creating the form sends nothing.
    OnShow = [this](TObject* s) { FormShow(s); };
}

TQueryCFMMCForm::~TQueryCFMMCForm() {
    WipeSecret(values_, sizeof values_);
}

void TQueryCFMMCForm::FormShow(TObject*) {
    uint8_t record[52];
    // values_ itself stays intact, because a later showing reads it again.
    memcpy(record, values_, sizeof record);
    CfmmcLogin login = ReadCfmmcLogin(record);
    WipeSecret(record, sizeof record);
    std::string body = CfmmcPostBody(login, ProgramBuildNumber());
    WipeSecret(login.password.data(), login.password.size());
    const std::u16string address = VxGbkToUtf16(CfmmcServiceAddress());
    CppWebBrowser1->Navigate2(address.c_str(), navNoReadFromCache | navNoWriteToCache, nullptr, &body,
                              u"Content-Type: application/x-www-form-urlencoded\r\n");
    // The body contains the password too, so it is wiped once Navigate2 has returned.
    WipeSecret(body.data(), body.size());
}
