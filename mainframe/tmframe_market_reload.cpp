// The main frame's reload of one market after the server changed its settings and tables, and the version notice
// of a first start or an upgrade.
#include <cstdio>
#include <ctime>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/sb_stock_data_center.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "info/alarm_engine.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/bond_reference.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/systime.h"

namespace {

// Rebuilds what depends on one market's tables and announces a new program build. ReloadMarket
// saves what must survive, resets the market, reloads bonds, options and blocks, then refreshes
// the open cells and restores the strip and alarms. That order matters, because the later steps
// look things up in the rebuilt tables. ShowVersionNotice is independent of it and compares the
// running build with the last one recorded in an ini file.
constexpr int kAlarmMarketId = 2000;
// Where the notice points for the upgrade log; the maker's page in the shipped program.
constexpr const char* kUpgradeLogAddress = ".\\update.txt";

}  // namespace

// One row of the given market is enough: Init is called once for the whole center and the loop is
// left at once, so no row is read after it. Without a matching row nothing happens.
void TMFrame::ReloadStatusBarStocks(int market) {
    auto* center = dynamic_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    if (!center) return;
    for (int row = 0; row < center->GetRowCount(); ++row) {
        const NAMEITEM* item = center->GetNameItem(row);
        if (item && item->market == market) {
            center->Init(nullptr);
            return;
        }
    }
}

void TMFrame::ReloadMarket(int m) {
    TMarketData* market = GetMarket(m);
    if (!market) return;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // Both flags are taken before the reset, so the restoring steps at the end match exactly what
    // was saved here. Alarms take part only when this market carries the alarm market's id.
    const bool strip = DrawGrid1->Visible;
    const bool alarms = market->marketId == kAlarmMarketId && Alarm;

    // The strip's block and the alarms outlive the tables by name and contract code.
    if (strip)
        settings->WriteString(CFG_SETTING, "Parameter", "QuoteBlock",
                              StripBlock ? BlockNameText(StripBlock->name).c_str() : "");
    if (alarms) Alarm->Save();
    market->ResetForNewDayWithTrend();
    LoadBondsInfo();
    LoadBondValues();
    // The options center is set up again only if the calculator exists and reports options for
    // this market.
    if (OptionsCalculator* options = GetOptionsCalculator(); options && options->MarketHasOptions(market->marketId))
        if (CommonDataCenter* center = GetCenterByType(GetDataCenter(), kOptionsDataCenter)) center->Init(nullptr);
    // First half of a pair: chart cells are told before the blocks are reloaded and get
    // ChartAfterMarketReload once the new data is in place.
    for (ViewKind kind : {ViewKind::Trend, ViewKind::KLine})
        ForEachCell(kind, [&](int cell) { Page->ChartBeforeMarketReload(cell); });
    BlockReloadAll();
    BuildBlockMenu();
    RefreshOpenPickerMarketTree();
    // Bounded by kMaxVarieties as well as by the market's own count, so a larger count from the
    // server cannot run past the limit.
    for (int v = 0; v < market->info.varietyCount && v < kMaxVarieties; ++v)
        DataAgentReloadMarket(uint8_t(m), uint8_t(v));
    if (Page) {
        const int cells = Page->CellCount();
        for (int cell = 0; cell < cells; ++cell) {
            if (!Page->CellHasView(cell)) continue;
            const ViewKind kind = Page->CellViewKind(cell);
            if (kind == ViewKind::QuoteBoard) {
                const int block = Page->BoardBlockId(cell);
                Page->ViewCommand(cell, ViewCommand::BlocksChanged, STKPTR(255, 255, 0xFFFF), block, 0);
                Page->BoardRefreshGrid(cell);
            } else if (kind == ViewKind::Trend || kind == ViewKind::KLine) {
                Page->ChartAfterMarketReload(cell);
            } else if (kind == ViewKind::OptionTBoard) {
                Page->ViewCommand(cell, ViewCommand::BlocksChanged, STKPTR(255, 255, 0xFFFF), m, 0);
            }
        }
    }
    // The block is looked up again by its saved name because the blocks were reloaded in between.
    // An empty name or a block that no longer exists leaves StripBlock null and the id -1.
    if (strip) {
        const std::string name = settings->GetString(CFG_SETTING, "Parameter", "QuoteBlock", "");
        StripBlock = name.empty() ? nullptr : BlockFindByName(name.c_str());
        StripBlockId = StripBlock ? StripBlock->blockId : -1;
        ResizeStrip(*this, true);
        if (DrawGrid1->HandleAllocated()) InvalidateRect(DrawGrid1->GetHandle(), nullptr, TRUE);
    }
    if (alarms) Alarm->Load();
    // Comes last, when the cells and the strip already refer to the reloaded blocks.
    UpdateSubscription(false);
}

void TMFrame::ShowVersionNotice() {
    // Version.ini is not among the shipped settings: the terminal makes it on the first notice, so writing the
    // build seen into it leaves every shipped cfg file as it came.
    const char* versionIni = "..\\cfg\\Version.ini";
    const uint32_t build = ProgramBuildNumber();
    // A missing file or key reads as 0, which stands for a first start. An equal or newer recorded
    // build counts as already announced, so running an older build shows no notice.
    const uint32_t seen = GetPrivateProfileIntA("General", "AppVersion", 0, versionIni);
    if (seen != 0 && seen >= build) {
        // Unasked, nothing to show is no news.
        ShowSystemMessagePage();
        return;
    }
    char number[16];
    snprintf(number, sizeof number, "%u", build);
    // Recorded before the notice is written and shown, so a failure to create update.txt does not
    // bring the notice back at the next start.
    WritePrivateProfileStringA("General", "AppVersion", number, versionIni);

    char version[40];
    // The build number packs three parts: 10020003 gives 1, then 20003 / 10000 = 2, then 3,
    // printed as "1.2.3". The largest 32-bit value gives "429.496.7295", well within the buffer.
    snprintf(version, sizeof version, "%u.%u.%u", build / 10000000, build % 10000000 / 10000, build % 10000);
    SYSTEMTIME today{};
    GetLocalTime(&today);
    if (FILE* f = VxFopen(".\\update.txt", "wb")) {
        fprintf(f, "URL:%s?build=%u\r\n", kUpgradeLogAddress, build);
        if (seen == 0)
            fprintf(f, "欢迎使用衡舟 %s。本版本的更新内容见 %s?build=%u\r\n", version, kUpgradeLogAddress, build);
        else
            fprintf(f, "衡舟已升级到 %s。本次升级的内容见 %s?build=%u\r\n", version, kUpgradeLogAddress, build);
        fprintf(f, "%u-%02u-%02u\r\n", unsigned(today.wYear), unsigned(today.wMonth), unsigned(today.wDay));
        fclose(f);
    }
    ShowSystemMessages('u', seen == 0 ? "欢迎使用" : "软件更新提示");
}
