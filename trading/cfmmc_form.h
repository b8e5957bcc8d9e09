// The monitoring centre's statement service (保证金监控中心): a form whose browser posts the investor's login by key,
// as the broker library supplied it, to the service's address, so the trader lands on his statements.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/form.h"

class TCppWebBrowser;

// The login record of the CFMMC answer: company id (bytes 0-10), user id (11-23), key id (24-27) and password
// (28-51), texts up to their zero.
struct CfmmcLogin {
    std::string company, user, password;
    int32_t keyId = 0;
};
CfmmcLogin ReadCfmmcLogin(const uint8_t (&record)[52]);

// The form-urlencoded body of the login, each value percent-encoded, with the terminal's identification and the
// program's build number (major × 10000000 + minor × 10000 + build) as "V<major>.<minor>.<build>".
std::string CfmmcPostBody(const CfmmcLogin& login, uint32_t buildNumber);
// The service's address: key URL of section CFMMC of Setting.ini, the user's value before the shipped one.
std::string CfmmcServiceAddress();

class TQueryCFMMCForm : public TForm {
  public:
    TQueryCFMMCForm(TComponent* owner, const uint8_t (&record)[52]);
    ~TQueryCFMMCForm() override;

    TCppWebBrowser* CppWebBrowser1 = nullptr;

    void FormShow(TObject* sender);

  private:
    // The thirteen 4-byte values as received; wiped with the form.
    uint32_t values_[13] = {};
};
