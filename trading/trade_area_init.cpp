// The trading area's two initialisation stages over the seat's, the user's and the account's settings and the bound
// broker library; the panels' state they fill is declared with trade_init.
#include "trading/trade_area.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gbk_cut.h"
#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "core/logger_library.h"
#include "core/order_codes.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "trading/order_entry.h"
#include "trading/stop_orders.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_init.h"
#include "trading/trade_layout.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_login.h"
#include "trading/trade_nav.h"
#include "trading/trade_session.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trader_seats.h"
#include "trading/trading_settings.h"
#include "win32/profile.h"

namespace {

// Fills the trading panels' state from the ini settings and the bound broker library, in two
// stages picked by InitTradePanel. Stage 0 takes the seats and binds a library; with one bound it
// goes on to PrepareLoginPage, which runs the helpers below over one shared TradePanelState and
// then ends the session. Stage 1 follows a login: it reads the account's trading settings, copies
// them to the list settings and the event session, and empties the stores. It also looks through
// the offset items stage 0 left in the panel state, so stage 0 has to come first.
constexpr const char* kSeatFile = "..\\cfg\\consign.ini";
constexpr const char* kUserSettings = "..\\cfg\\usersetting.ini";

int SeatInt(const char* section, const char* key, int def) {
    return int(GetPrivateProfileIntA(section, key, def, kSeatFile));
}

// A profile value read into a buffer of the given size, as the profile functions cut it.
std::string Profile(const char* section, const char* key, const char* def, size_t size, const char* file) {
    std::string buffer(size, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), DWORD(size), file);
    // The returned length leaves out the closing zero, and a cut value reports size - 1, so a size
    // of 50 yields at most 49 bytes.
    buffer.resize(std::min<size_t>(n, size - 1));
    return buffer;
}

}  // namespace

void TradeArea::InitTradePanel(int stage) {
    if (stage == 0)
        InitStage0();
    else if (stage == 1)
        InitStage1();
}

void TradeArea::InitStage0() {
    TradePanelState& p = *panels_;
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    // A single seat binds its own library with its file as it stands: a box with one choice offers nothing.
    p.seats = seats->GetSeatNames();
    p.seatsShown = p.seats.size() >= 2;
    // -1 means no selection, and it stays when the seat box is hidden or the chosen index lies
    // outside the list.
    p.seatIndex = -1;
    p.libraryBound = BindSeatLibrary();
    // Read after the binding, because BindSeatLibrary may first set selectedSeat_ to the stored
    // choice.
    if (p.seatsShown && selectedSeat_ >= 0 && selectedSeat_ < int(p.seats.size())) p.seatIndex = selectedSeat_;
    // Without a library the rest of the panel state keeps what it had; the steps after this ask
    // the library for servers and names.
    if (!p.libraryBound) return;
    PrepareLoginPage();
}

namespace {

// Order panel A's words: the price kinds, the price words and the offset list.
void PrepareOrderPanelWords(TradePanelState& p, ConfigureMgr* cfg) {
    p.priceTypes = {"限价"};
    if (SeatInt("UI", "AllowMarketPrice", 1)) p.priceTypes.push_back("市价");
    if (SeatInt("UI", "ShowHighLowLimit", 1) == 0) {
        // Erasing index 3 twice removes the fourth and the fifth word, as the fifth moves down
        // after the first erase. The size check lets this run again on a later visit: with three
        // words left nothing is removed.
        for (int i = 0; i < 2; ++i)
            if (p.priceWords.size() > 3) p.priceWords.erase(p.priceWords.begin() + 3);
        p.priceWordsHeight = 40;
    }
    if (GrapPriceMode == 0) {
        p.offsetItems = SplitOffsetList(Profile("UI", "OffsetFlagList", "订立,转让", 50, kSeatFile));
        // One closing word for yesterday's positions in the seat's list is enough to switch
        // CloseIsYesterday on.
        for (const std::string& item : p.offsetItems)
            if (item == "转昨" || item == "平昨") CloseIsYesterday = 1;
        p.offsetDropDownCount = int(p.offsetItems.size());
    }
    p.maxVolumeButtons = cfg->GetInt(CFG_TRADING, "Option", "AllowQuaryMaxVol", 1) != 0;
}

// The navigation: the tree and tabs with the transfer and statistics pages as the seat allows, the bank's name, and
// the user's own tree items and query tabs read once.
void PrepareNavigation(TradePanelState& p, ConfigureMgr* cfg) {
    const bool showTransfer = SeatInt("UI", "ShowTransfer", 1) != 0;
    const bool showStatistics = SeatInt("UI", "ShowStatistics", 1) != 0;
    ApplyNavigationOptions(p.tree, showTransfer, showStatistics);
    const std::string bank = cfg->GetString(CFG_TRADING, "Option", "BankSecuName", "");
    if (!bank.empty() && showTransfer) {
        // Entry 8, the ninth, is the transfer page in both the tree and the tabs. The user's own
        // tree items are appended further down, so they do not move it.
        if (p.tree.size() > 8) p.tree[8].text = BankTreeText(bank);
        if (p.navTabs.size() > 8) p.navTabs[8] = bank;
    }
    if (!p.userTreeItemsLoaded) {
        for (int i = 1;; ++i) {
            const std::string key = "treeItem" + std::to_string(i);
            const std::string value = Profile("treeView", key.c_str(), "", 128, kUserSettings);
            // Numbering must run without a gap: with treeItem1 and treeItem3 set but not
            // treeItem2, one item is loaded.
            if (value.empty()) break;
            p.tree.push_back({SplitTreeItem(value).text, -1});
        }
    }
    // The tab count tells whether the transfer tab is there: 8 without it, 9 with it. Checking the
    // count keeps repeated visits from adding the tab twice or erasing a neighbour.
    if (showTransfer && p.navTabs.size() == 8)
        p.navTabs.push_back(bank.empty() ? "银期转帐" : bank);
    else if (!showTransfer && p.navTabs.size() > 8)
        p.navTabs.erase(p.navTabs.begin() + 8);
    if (!p.userTreeItemsLoaded) {
        for (int i = 1;; ++i) {
            const std::string key = "Item" + std::to_string(i);
            const std::string value = Profile("chaxun", key.c_str(), "", 128, kUserSettings);
            if (!value.empty())
                p.queryTabs.push_back(value);
            else if (i >= 7)
                break;
        }
        // Set after both loops, since both test it; set after the tree loop, it would keep the
        // query tabs from being read.
        p.userTreeItemsLoaded = true;
    }
}

// The list columns the settings hide or show, the position grouping and the funds tabs.
void PrepareListColumns(TradePanelState& p, ConfigureMgr* cfg) {
    // The list is rebuilt on each visit, so entries for another seat's settings do not pile up.
    p.columnWidths.clear();
    auto width = [&p](int list, int column, int w) { p.columnWidths.push_back({list, column, w}); };
    // The hedge column of three lists shares one width: 0 hides it for users who only speculate,
    // 37 shows it.
    const int hedge = cfg->GetInt(CFG_USERSETTING, "Trade", "OnlySpeculation", 0) ? 0 : 37;
    width(3, 11, hedge);
    width(1, 11, hedge);
    width(2, 6, hedge);
    width(3, 12, cfg->GetInt(CFG_USERSETTING, "Trade", "Deposit", 0) ? 90 : 0);
    width(2, 8, cfg->GetInt(CFG_USERSETTING, "Trade", "CloseProfit", 0) ? 90 : 0);
    width(2, 9, cfg->GetInt(CFG_USERSETTING, "Trade", "TradingFee", 0) ? 72 : 0);
    // An entry is written here just for the hidden case, which is also the default when the
    // setting is absent.
    if (!cfg->GetInt(CFG_TRADING, "Option", "ShowCloseYesday", 0)) width(3, 2, 0);
    p.positionGrouping = cfg->GetInt(CFG_TRADING, "Option", "Queryclassification", 0) != 0;
    width(3, 13, 0);
    width(3, 14, 0);
    if (!cfg->GetInt(CFG_TRADING, "Option", "IOfundpwd", 0)) {
        // Drops the password tab a previous seat's settings may have added.
        if (p.fundsTabs.size() > 2) p.fundsTabs.resize(2);
    } else {
        p.fundsTabs = {"出入金操作", "出入金查询", "出入金密码修改"};
    }
}

// The library's servers and the trading system it names, and the server last used.
void PrepareServers(TradePanelState& p, const std::string& login) {
    p.servers.clear();
    const unsigned serverCount = TraderApi.GetServerCount ? TraderApi.GetServerCount() : 0;
    // Both exports are optional: a missing count gives 0 and a missing name function ends the loop
    // at once, leaving the list empty.
    for (unsigned i = 0; i < serverCount && TraderApi.GetServerName; ++i) {
        char name[256] = {};
        TraderApi.GetServerName(int(i), name, sizeof name);
        name[sizeof name - 1] = 0;
        // An empty name ends the list instead of being skipped, so a position in p.servers equals
        // the library's own server number.
        if (!*name) break;
        p.servers.push_back(name);
    }
    char shortName[32] = {};
    if (TraderApi.GetShortNameOfTradeSystem) TraderApi.GetShortNameOfTradeSystem(shortName);
    shortName[sizeof shortName - 1] = 0;
    // Another seat's library may speak another system: the flags follow the library bound now.
    IsForlinkSystem = 0;
    IsWxbxgSystem = 0;
    if (!strcmp(shortName, "FORLINK")) {
        IsForlinkSystem = 1;
        // Replaces the list PrepareOrderPanelWords trimmed earlier in the same visit, so the
        // ShowHighLowLimit setting does not shorten these four words.
        p.priceWords = {"挂单价", "最新价", "涨停价", "跌停价"};
    } else if (!strcmp(shortName, "WXBXG")) {
        IsWxbxgSystem = 1;
    }
    // Eight bytes hold the longest name compared here, FORLINK, with its closing zero. The name is
    // the section of the login settings, so every trading system keeps its own server and
    // accounts.
    char section[8] = {};
    TradeSystemShortName(section);
    const int server = int(GetPrivateProfileIntA(section, "server", 0, login.c_str()));
    // With three servers a stored 5 or -2 falls back to 0, the first; with none the index is -1.
    p.serverIndex = p.servers.empty() ? -1 : (server < 0 || server >= int(p.servers.size()) ? 0 : server);
}

// The security type and the saved accounts of the trading system's section.
void PrepareSavedAccounts(TradePanelState& p, const std::string& login, int noSK) {
    char section[8] = {};
    TradeSystemShortName(section);
    const int secType = int(GetPrivateProfileIntA("UI", "SecType", noSK == 2 ? 1 : 0, login.c_str()));
    // Checked against the current size of securityTypes. Where NoSK = 1 has removed the second
    // type, a stored 1 becomes 0, so the removal in PrepareLoginPage must come before this call.
    p.securityType = secType < 0 || secType >= int(p.securityTypes.size()) ? 0 : secType;
    p.verifyShown = p.securityType == 0;
    p.saveAccount = GetPrivateProfileIntA(section, "SaveAccount", 1, login.c_str()) != 0;
    p.accounts.clear();
    const int accountCount = int(GetPrivateProfileIntA(section, "AccountCount", -1, login.c_str()));
    // The default -1 tells a missing count from a stored 0: without the key the single Account
    // value is taken, while a count of 0 gives an empty list.
    if (accountCount == -1) {
        std::string account = Profile(section, "Account", "", 256, login.c_str());
        if (!account.empty()) p.accounts.push_back(account);
    } else {
        for (int i = 0; i < accountCount; ++i) {
            const std::string key = "Account" + std::to_string(i);
            std::string account = Profile(section, key.c_str(), "", 256, login.c_str());
            // Empty entries are left out, so the list may be shorter than AccountCount.
            if (!account.empty()) p.accounts.push_back(account);
        }
    }
}

}  // namespace

void TradeArea::PrepareLoginPage() {
    AssertGuiThread();
    TradePanelState& p = *panels_;
    ConfigureMgr* cfg = ConfigureMgr::Instance();
    PrepareOrderPanelWords(p, cfg);
    PrepareNavigation(p, cfg);

    events_->Session().TradeLinkState = 0;
    // The setting is in seconds: the default 10 becomes 10000 ms. The session's copy is unsigned,
    // hence the floor of 0 on the next line.
    p.queryIntervalMs = SeatInt("UI", "QueryInterval", 10) * 1000;
    events_->Session().QueryIntervalMs = uint32_t(std::max(p.queryIntervalMs, 0));
    const int noSK = SeatInt("UI", "NoSK", 0);
    // The size check makes the removal happen once, however often the login page is prepared.
    if (noSK == 1 && p.securityTypes.size() == 2) p.securityTypes.pop_back();
    p.passwordKinds = {"交易密码"};
    if (GetPrivateProfileIntA("Parameter", "AllowChangeFundPwd", 0, kUserSettings))
        p.passwordKinds.push_back("资金密码");

    PrepareListColumns(p, cfg);
    const std::string login = LoginSettingsFile();
    PrepareServers(p, login);

    // The login fields.
    TradingLocked = false;
    p.openAccountShown = !Profile("OpenAccountOnNet", "web", "", 1024, kUserSettings).empty();
    p.disclaimer = Profile("UserInfo", "TradeAD", "", 256, kUserSettings);
    p.softKeys = ShuffleSoftKeys();
    login_->NewVerifyCode();
    PrepareSavedAccounts(p, login, noSK);
    // A first value from the seat's file; stage 1 reads TradingOptions anew after the login and
    // copies the mode to the session again.
    TradingOptions.OrderPanelMode = OrderPanelModeOf(SeatInt("Script", "SimpleUI", 1));
    events_->Session().OrderPanelMode = TradingOptions.OrderPanelMode;
    char systemName[256] = {};
    // If the export is missing the name stays empty and the hint reads 请使用网上交易软件的银期转帐功能。
    if (TraderApi.GetNameOfTradeSystem) TraderApi.GetNameOfTradeSystem(systemName);
    systemName[sizeof systemName - 1] = 0;
    p.bankHint = std::string("请使用") + systemName + "网上交易软件的银期转帐功能。";
    p.cfmmcShown = TraderApi.QueryCFMMC != nullptr;

    // Back to the login page, the session closed.
    events_->Session().TradingPage = TradingPage::Login;
    // Ending the session comes last, after the library has been asked for its servers and names.
    EndSession();
}

void TradeArea::EndSession() {
    events_->View().CloseTrading();
    login_->Forget();
}

std::string TradeArea::LoginSettingsFile() const {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::LoginSettingsFile();
}

void TradeArea::InitStage1() {
    AssertGuiThread();
    // An account id that is no plain folder name reads no file: the settings take their defaults.
    const std::string folder = AccountFolder();
    const std::string file = folder.empty() ? folder : folder + "Consign.ini";
    // Called for its return value, the number of the system kind; the null buffer means the name
    // is not wanted here.
    int kind = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
    std::vector<std::string> clamped;
    ReadTradingSettings(TradingOptions, file.empty() ? nullptr : file.c_str(), kSeatFile, kind, &clamped);
    // The settings reader collects its records in clamped, and they go to the trade log one by
    // one.
    for (const std::string& record : clamped) log_->Write(0, record.c_str());
    // Overrides whatever the settings gave: a new session starts as speculation, here and in the
    // session below.
    TradingOptions.HedgeFlag = kHedgeSpeculation;
    ListSettings().sideBySide = TradingOptions.Left;
    ListSettings().first = TradingOptions.LayOut1;
    ListSettings().second = TradingOptions.LayOut2;
    ListSettings().share = TradingOptions.PPercent;
    ListSettings().shareWidth = TradingOptions.PPercentWidth;
    StopExpiredDefault = TradingOptions.StopExpiredDefault;
    TradeSession& s = events_->Session();
    s.PlayDealSound = TradingOptions.PlayDealSound;
    s.DealSound = TradingOptions.DealSound;
    s.OrderPanelMode = TradingOptions.OrderPanelMode;

    // The order panels start from nothing.
    stores_->contracts.Clear();
    Entry().Contract = kInvalidStkPtr;
    Entry().PriceKindA = Entry().PriceKindB = TradingOptions.DefaultPrice;
    s.HedgeFlag = kHedgeSpeculation;
    TradeStage1View& v = *stage1_;
    char shortName[8] = {};
    TradeSystemShortName(shortName);
    // strcmp is non-zero for another system, so 对手价 needs DefaultPrice 0 and a system other than
    // FORLINK, whose word list in PrepareServers has no 对手价.
    v.priceText = TradingOptions.DefaultPrice == 0 && strcmp(shortName, "FORLINK") ? "对手价" : "挂单价";
    v.offsetItem = -1;
    for (size_t i = 0; i < panels_->offsetItems.size(); ++i)
        if (panels_->offsetItems[i] == TradeSystemTerm("订立")) {
            v.offsetItem = int(i);
            break;
        }

    // Orders, trades, positions: the stores emptied so the new session's queries start from nothing.
    stores_->orders.Clear();
    if (TradingOptions.OrderPanelMode == kQuickOrderStrip) {
        v.orderListTag = 10;
        v.cancellableOnly = true;
        v.allShown = false;
        v.oneKeyOrder = true;
    } else {
        v.allShown = true;
        v.orderListTag = TradingOptions.OrderTag;
        // The tens digit holds the filter: tags 10 to 19 give 1 and show cancellable orders, a tag
        // of 20 gives 2 and does not.
        v.cancellableOnly = v.orderListTag / 10 == 1;
        v.oneKeyOrder = false;
    }
    stores_->trades.Clear();
    // Rebuilt right after the clearing, so the list does not go on showing trades the store no
    // longer has.
    lists_->RebuildTrades();
    s.TradeListMode = 0;
    v.arbitrageShown = TradingOptions.OrderPanelMode == kArbitragePanel;
    // The release takes the position lines themselves, so it must run before Clear removes them.
    ReleasePositionStopOrders(stores_->positions);
    stores_->positions.Clear();
    stopFiles_->NewSession();
}
