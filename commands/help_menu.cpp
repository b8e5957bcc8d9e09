// The help menu's settings and the information panel's texts.
#include "commands/help_menu.h"

#include "core/config_manager.h"

namespace {

// Turns user settings into the visible items of the help menu, the texts of the information panel
// and two addresses. ApplyHelpSettings changes the caller's struct in place, first the items and
// then the separators that depend on them. The other functions return fresh values, with built-in
// defaults for missing keys.
bool Shown(const char* key, int def) {
    return ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Help", key, def) != 0;
}

std::string Text(const char* section, const char* key, const char* def) {
    return ConfigureMgr::Instance()->GetString(CFG_USERSETTING, section, key, def);
}

}  // namespace

void ApplyHelpSettings(HelpMenuItems& items) {
    // In this branch hotKeys, userInfo and firstSeparator keep the values the caller passed in.
    if (ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Parameter", "OlInfoAndQk", 0) != 0) {
        // The reduced menu: the Show keys are not read.
        items.manual = items.faq = items.disclaimer = items.secondSeparator = false;
        items.onlineSupport = items.feedback = items.about = false;
        return;
    }
    items.manual &= Shown("ShowManual", 1);
    // Unlike the other items, this one is hidden unless the setting turns it on.
    items.faq &= Shown("ShowFAQ", 0);
    items.hotKeys &= Shown("ShowHotkey", 1);
    items.disclaimer &= Shown("ShowDisclaimer", 1);
    items.userInfo &= Shown("ShowUserInfo", 1);
    items.onlineSupport &= Shown("ShowOnlineSrv", 1);
    items.feedback &= Shown("ShowFeedback", 1);
    items.about &= Shown("ShowAbout", 1);
    // Must follow the items, since the separators come from their final state. With both notices
    // hidden, neither separator is shown, whatever the other groups hold.
    const bool help = items.manual || items.faq || items.hotKeys;
    const bool notices = items.disclaimer || items.userInfo;
    const bool support = items.onlineSupport || items.feedback || items.about;
    items.firstSeparator = help && notices;
    items.secondSeparator = notices && support;
}

InfoTexts LoadInfoTexts() {
    InfoTexts texts;
    texts.company = Text("UserInfo", "company", "衡舟数据公司");
    texts.copyright = Text("UserInfo", "Copyright", "版权所有 (C) 衡舟数据公司");
    texts.telephone = Text("UserInfo", "telephone", "电话: 400-820-0000");
    texts.webSite = Text("UserInfo", "WebSite", "http://127.0.0.1:8088/");
    texts.helpAddress = Text("Trade", "HelpURL", "http://127.0.0.1:8088/help/trade.htm");
    texts.onlySpeculation = ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Trade", "OnlySpeculation", 0) != 0;
    return texts;
}

std::string ManualAddress() {
    return Text("Help", "ManualURL", "http://127.0.0.1:8088/help/manual.htm");
}

std::string MailAddress() {
    return Text("Help", "MailURL", "mailto:support@localhost");
}
