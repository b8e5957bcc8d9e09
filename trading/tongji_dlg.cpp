// The settlement report dialog.
#include "trading/tongji_dlg.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "controls/xp_button.h"
#include "controls/xp_date_time_picker.h"
#include "controls/xp_radio_button.h"
#include "core/dialog_hold.h"
#include "core/dir_helpers.h"
#include "core/gui_thread.h"
#include "core/window_messages.h"
#include "core/workday_mgr.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/settle_cache.h"
#include "trading/settle_report.h"
#include "trading/trade_settle.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "vcl/formbuilder.h"
#include "vcl/graphic.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/webbrowser.h"
#include "win32/fileapi.h"
#include "win32/layer.h"
#include "win32/winuser.h"

// Runs one settlement report from the button press to the page in the browser control. The click
// handler fixes the date range and starts Walk, which consumes cached days in a loop and returns
// at the first day it must ask the broker for; OnStatementReceived resumes it with the answer.
// Either source feeds ParseDay, which adds to Lists, while Advance moves the shared cursor
// CurrentStatementDate. When no date is left, Advance posts WM_STATS_READY and ShowReport builds
// statistics, chart and HTML. running_ stays set across these returns until EndRun, so second
// clicks and late answers are ignored.
TTongJiDlg* TongJiDlg = nullptr;

namespace {

constexpr size_t kLibraryTextLimit = 4096;

// The ranges' clock: the layer's, which tests set.
time_t Now() {
    return time_t(VxNowUtcMillis() / 1000);
}

// The reference to the whole array keeps sizeof at 16 here; a plain pointer would give the
// pointer's size. A date such as 2024-03-05 takes 11 bytes with its terminator.
void DateText(time_t t, char (&out)[16]) {
    struct tm local {};
    localtime_r(&t, &local);
    strftime(out, sizeof out, "%Y-%m-%d", &local);
}

int StatementLayoutValue() {
    char name[12] = {};
    // A library without this function gets layout 2. The name it fills in is discarded; only the
    // return value picks the layout.
    return TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(name) : 2;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    FILE* f = VxFopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and a failed flush
    // of buffered bytes counts as a failure too.
    return fclose(f) == 0 && written;
}

void SetPickerText(TXPDateTimePicker* picker, const char* text) {
    picker->GetHandle();
    if (picker->EditHandle()) SetWindowTextA(picker->EditHandle(), text);
}

std::string PickerText(TXPDateTimePicker* picker) {
    char text[64] = {};
    if (picker->EditHandle()) GetWindowTextA(picker->EditHandle(), text, sizeof text);
    return text;
}

}  // namespace

TTongJiDlg::TTongJiDlg(TComponent* owner) : TForm(owner) {
    SetText("交易及账户报告");
    SetPosition(poScreenCenter);
    SetColor(clWhite);
    GetFont()->SetName("宋体");
    GetFont()->SetHeight(-12);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetWidth(840);
    SetHeight(660);
    // clang-format off
    BuildComponents(this, {
        {Panel1, "Panel1", 0, 0, 832, 77},
        {Label1, "Label1", 16, 30, -1, -1, "时间范围:", "Panel1"},
        {XPRadioButton2, "XPRadioButton2", 90, 27, 80, 20, "最近一周", "Panel1"},
        {XPRadioButton3, "XPRadioButton3", 176, 27, 80, 20, "最近一月", "Panel1"},
        {XPRadioButton4, "XPRadioButton4", 262, 27, 36, 20, "从", "Panel1"},
        {DateTimePicker1, "DateTimePicker1", 300, 26, 120, 22, nullptr, "Panel1"},
        {Label3, "Label3", 428, 30, -1, -1, "到", "Panel1"},
        {DateTimePicker2, "DateTimePicker2", 448, 26, 120, 22, nullptr, "Panel1"},
        {XPButton1, "XPButton1", 600, 24, 120, 26, "生成报告", "Panel1"},
        {XPButtonClose, "XPButtonClose", 728, 24, 80, 26, "关闭", "Panel1"},
        {CppWebBrowser1, "CppWebBrowser1", 0, 77, 832, 550},
    });
    // clang-format on
    Panel1->SetAlign(alTop);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(clWhite);
    CppWebBrowser1->SetAlign(alClient);
    XPButton1->SetDefault(true);
    // Agrees with RangeMode's initial value of 2, so a report can be started without touching the
    // radio buttons.
    XPRadioButton2->SetChecked(true);
    XPRadioButton2->OnClick = [this](TObject* s) { XPRadioButton2Click(s); };
    XPRadioButton3->OnClick = [this](TObject* s) { XPRadioButton3Click(s); };
    XPRadioButton4->OnClick = [this](TObject* s) { XPRadioButton4Click(s); };
    XPButton1->OnClick = [this](TObject* s) { XPButton1Click(s); };
    // A window manager may give the report no title bar to close it by: the dialog has a button of its own.
    XPButtonClose->OnClick = [this](TObject*) { Close(); };
    // Esc closes the report as the close button does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key != VK_ESCAPE) return;
        key = 0;
        Close();
    };
    char today[16], monthAgo[16];
    const time_t now = Now();
    DateText(now, today);
    // Thirty days counted in seconds, not a calendar month: 31 March gives 1 March.
    DateText(now - 30 * 86400, monthAgo);
    // The pickers' dates are the texts of their edit boxes.
    SetPickerText(DateTimePicker2, today);
    SetPickerText(DateTimePicker1, monthAgo);
}

TTongJiDlg::~TTongJiDlg() {
    // ShowSettlementReport clears the pointer itself before its dialog dies; the test keeps the
    // destruction of one dialog from clearing a pointer to another.
    if (TongJiDlg == this) TongJiDlg = nullptr;
}

// The three radio handlers only record the mode; nothing is queried until XPButton1Click reads it.
// Modes 2 and 3 go to RecentRange, 4 takes the dates from the pickers.
void TTongJiDlg::XPRadioButton2Click(TObject*) {
    RangeMode = 2;
}

void TTongJiDlg::XPRadioButton3Click(TObject*) {
    RangeMode = 3;
}

void TTongJiDlg::XPRadioButton4Click(TObject*) {
    RangeMode = 4;
}

std::string TTongJiDlg::AccountFolder() const {
    // The leading :: picks the free function; without it the member would call itself endlessly.
    return ::AccountFolder();
}

// The date text itself is the file name, so the read in Walk and the write in OnStatementReceived
// must pass the same form; both use CurrentStatementDate.
std::string TTongJiDlg::CachePath(const char* date) const {
    return AccountFolder() + "settle\\" + date;
}

void TTongJiDlg::LoadTodayTradingDay() {
    for (int i = 0; i < 128; ++i) {
        TMarketData* market = MarketInSlot(i);
        if (!market || market->info.kind != 1) continue;
        const DateTimeParts day = market->TradingDayOfNow();
        // Packs the date into one number: 2024, 3 and 5 give 20240305. The first market of kind 1
        // decides; without one the former value stays.
        TodayTradingDay = day.year * 10000 + day.month * 100 + day.day;
        return;
    }
}

void TTongJiDlg::XPButton1Click(TObject*) {
    if (running_) return;
    Lists.PriceBegin.clear();
    Lists.PriceEnd.clear();
    Lists.ClearAfterRun();
    walk_.StatementWalkIndex = 0;
    CurrentStatementDate[0] = 0;
    const std::string folder = AccountFolder();
    if (folder.empty()) {
        MessageBoxA(GetHandle(), "查询交易日失败，请稍后重试", "提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    EMakeDirPath((folder + "settle").c_str());

    StatementRange range;
    if (RangeMode == 4) {
        const int first = ParseDateText(PickerText(DateTimePicker1).c_str());
        const int last = ParseDateText(PickerText(DateTimePicker2).c_str());
        if (!first || !last) {
            MessageBoxA(nullptr, "日期格式不正确，请按“年-月-日”输入。  ", "提示", MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (!ExplicitRange(first, last, range)) {
            MessageBoxA(nullptr, "开始日期必须早于结束日期。  ", "提示", MB_OK | MB_ICONINFORMATION);
            return;
        }
    } else if (!RecentRange(RangeMode, Now(), range)) {
        // A mode that RecentRange declines falls back on the range the walk already holds.
        range = walk_.Range;
    }
    walk_.Range = range;
    // Copies the full 16 bytes of each member, so the text fields of StatementRange must be at
    // least that long.
    memcpy(StartDate, range.StartDate, sizeof StartDate);
    memcpy(EndDate, range.EndDate, sizeof EndDate);
    DayCount = range.DayCount;

    LoadTodayTradingDay();
    walk_.TodayTradingDay = TodayTradingDay;
    // Takes the packed day apart again: 20240305 gives 2024, 3 and 5. The lambda captures nothing,
    // so it can stay in walk_ after this call returns.
    walk_.TradingDay = [](int day) {
        const uint8_t market = FindMarketByCode(2000);
        return WorkdayMgr().IsTradingDay(market, DateTimeParts(day / 10000, day / 100 % 100, day % 100));
    };
    // The first date is fetched before running_ is set, so an empty range ends here with the
    // button still enabled.
    walk_.NextStatementDate(CurrentStatementDate);
    if (!CurrentStatementDate[0]) {
        MessageBoxA(GetHandle(), "当前日期区间内没有结算信息", "提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    running_ = true;
    XPButton1->SetText("查询中，请稍候...");
    XPButton1->SetEnabled(false);
    Walk();
}

// Cached days are read one after the other; the first day not cached is asked from the broker, whose answer goes on
// with the walk.
void TTongJiDlg::Walk() {
    while (running_) {
        std::string statement;
        if (ExpandStatementFile(CachePath(CurrentStatementDate).c_str(), statement) == CacheRead::Statement) {
            ParseDay(statement);
            if (!Advance()) return;
            continue;
        }
        // Zero means the query was accepted. The function then returns with running_ still set and
        // the button disabled, and the answer carries the walk on. A missing function or a refusal
        // ends the run.
        if (!TraderApi.QuerySettlementInfo || TraderApi.QuerySettlementInfo(CurrentStatementDate, 1, 0) != 0) {
            MessageBoxA(GetHandle(), "查询交易日失败，请稍后重试", "提示", MB_OK | MB_ICONINFORMATION);
            EndRun();
        }
        return;
    }
}

// False tells both callers to stop: either the range is used up, or the dialog's window no longer
// exists.
bool TTongJiDlg::Advance() {
    walk_.NextStatementDate(CurrentStatementDate);
    if (!CurrentStatementDate[0]) {
        // Posted rather than sent, so the report is built from the message loop after Walk or the
        // broker's callback has returned.
        PostMessageA(GetHandle(), WM_STATS_READY, 0, 0);
        return false;
    }
    return HandleAllocated();
}

void TTongJiDlg::ParseDay(const std::string& statement) {
    // The day's text lies in our own working file, never in one the library named.
    const std::string folder = AccountFolder();
    // The result is ignored because parsing works on the string in memory. Each day overwrites the
    // same file.
    if (!folder.empty()) WriteWhole(folder + "temp", statement);
    StatementHolder holder;
    ParseStatement(StatementLayoutOf(StatementLayoutValue()), statement, Lists, holder);
    // A statement without a name or account number leaves the one found on an earlier day in
    // place.
    if (holder.CustomerName[0]) memcpy(CustomerName, holder.CustomerName, sizeof CustomerName);
    if (holder.AccountNo[0]) memcpy(AccountNo, holder.AccountNo, sizeof AccountNo);
}

void TTongJiDlg::OnStatementReceived(const char* text) {
    if (!running_ || !text) return;
    const std::string answer(text, strnlen(text, kLibraryTextLimit));
    // A day with either note is skipped without being cached, and the walk goes on to the next
    // date.
    if (answer.find("未发布") == std::string::npos && answer.find("未生成") == std::string::npos) {
        if (!CurrentStatementDate[0]) memcpy(CurrentStatementDate, StartDate, sizeof CurrentStatementDate);
        std::filesystem::path file;
        std::string statement;
        // Only a file the library laid in the program folder is read; an unreadable one is neither parsed nor
        // cached, so the day is asked again next time.
        if (InProgramFolder(answer, file) && ReadStatementFile(file.string().c_str(), statement)) {
            ParseDay(statement);
            const std::string cache = CachePath(CurrentStatementDate);
            // An existing cache file is left as it is; only a day without one is written.
            if (GetFileAttributesA(cache.c_str()) == INVALID_FILE_ATTRIBUTES)
                CompressStatementFile(statement, cache.c_str());
        }
    }
    // Reached whether or not the day could be read, so one unreadable statement leaves a gap
    // instead of ending the run.
    if (Advance()) Walk();
}

void TTongJiDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_STATS_READY) {
        // Between posting and delivery the run may have ended, for instance through ReportFailure,
        // which has emptied the lists by then.
        if (running_) ShowReport();
    } else if (message.Msg == WM_STATS_FAILED) {
        ReportFailure(message.WParam);
    }
    TForm::WndProc(message);
}

// A non-zero record is text allocated by the library and handed over to this method, which must
// free it; zero selects the out-of-memory message.
void TTongJiDlg::ReportFailure(WPARAM record) {
    std::string text = "查询结算单失败，系统内存不足。";
    if (record) {
        const auto* library = reinterpret_cast<const char*>(record);
        // Copied before the record is freed, and bounded at 4096 bytes in case no terminator
        // comes.
        text.assign(library, strnlen(library, kLibraryTextLimit));
        if (TraderApi.TraderDllFree) TraderApi.TraderDllFree(reinterpret_cast<void*>(record));
    }
    MessageBoxA(GetHandle(), text.c_str(), "错误", MB_OK | MB_ICONERROR);
    EndRun();
}

// Everything that reads Lists has to come before EndRun, which clears them for the next run.
void TTongJiDlg::ShowReport() {
    const int layout = StatementLayoutValue();
    SortClosesByDate(Lists);
    BuildCloseStatistics(Lists, layout);
    ComputeMarkToMarketTotal(Lists);
    const std::string folder = AccountFolder();
    {
        TBitmap chart;
        LoadChartTemplate(".\\images\\Sample.bmp", chart);
        DrawEquityChart(Lists.PriceBegin, chart);
        EMakeDirPath((folder + "images").c_str());
        chart.SaveToFile((folder + "images\\Report_05.bmp").c_str());
    }
    const std::string report = WriteReport(Lists, {CustomerName, AccountNo, StartDate, EndDate}, layout);
    if (folder.empty() || !WriteWhole(folder + "toji.txt", report)) {
        MessageBoxA(nullptr, "创建交易成交报告出错，请检查磁盘空间是否足够", "提示", MB_OK | MB_ICONINFORMATION);
        EndRun();
        return;
    }
    // The report is written once as text and copied under an .html name, which is the file the
    // browser opens.
    CopyFileA((folder + "toji.txt").c_str(), (folder + "toji.html").c_str(), FALSE);
    // The page's style sheet lies beside it; a copy left by an older report gives way to the shipped one.
    CopyFileA(".\\style.css", (folder + "style.css").c_str(), FALSE);
    // Navigate takes UTF-16 while the path is GBK. The cast relies on a 16-bit WCHAR, and page
    // must live until the call returns.
    const std::u16string page = VxGbkToUtf16(VxResolvePath((folder + "toji.html").c_str()));
    CppWebBrowser1->Navigate(reinterpret_cast<LPCWSTR>(page.c_str()));
    EndRun();
}

// The common end of a run, successful or not. A path that stops a started run without it would
// leave the button disabled and later clicks ignored.
void TTongJiDlg::EndRun() {
    running_ = false;
    Lists.ClearAfterRun();
    XPButton1->SetText("生成报告");
    XPButton1->SetEnabled(true);
}

void ShowSettlementReport(TComponent* owner) {
    AssertGuiThread();
    if (TongJiDlg) return;
    std::unique_ptr<TTongJiDlg> dialog(new TTongJiDlg(owner));
    // Set before ShowModal so that code outside can reach the dialog while the modal loop runs. It
    // also makes a second call return at once. The unique_ptr destroys the dialog on leaving,
    // after the hold, which is declared later.
    TongJiDlg = dialog.get();
    DialogHold hold;
    dialog->ShowModal();
    TongJiDlg = nullptr;
}
