// The help menu "帮助" as a deployment tailors it in usersetting.ini, and the maker's contact texts of the trading
// area's information panel.
#pragma once

#include <string>

// The items of "帮助" in menu order, shown or not.
struct HelpMenuItems {
    bool manual = true;   // 使用说明(&H)
    bool faq = true;      // 常见问题(&F)
    bool hotKeys = true;  // 快捷键(&K)
    bool firstSeparator = true;
    bool disclaimer = true;  // 免责条款(&N)
    bool userInfo = true;    // 用户信息(&U)
    bool secondSeparator = true;
    bool onlineSupport = true;
    bool feedback = true;  // 意见反馈(&S)
    bool about = true;     // 关于(&A)
};

// Hides the items the settings turn off (the settings only hide; an item hidden already stays hidden), then shows
// each separator exactly when it stands between shown items of both its groups.
void ApplyHelpSettings(HelpMenuItems& items);

struct InfoTexts {
    std::string company, copyright, telephone, webSite, helpAddress;
    bool onlySpeculation = false;  // the hedge-flag choice is taken out of order entry
};
InfoTexts LoadInfoTexts();

// The configured addresses, read at each use.
std::string ManualAddress();
std::string MailAddress();
