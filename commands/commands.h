// The main window's commands: the hot-key commands by entry number (1..83) that the hot keys, the keyboard wizard,
// the toolbar and the menus run, and the keys of the main window that match a hot key. The frame builds one and its
// handlers call it; the commands reach the frame through their CommandFrame and the trading area's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "views/view_attr.h"
#include "views/view_command.h"
#include "win32/wintypes.h"

struct MSG;
class CommandFrame;
class TComponent;
class TMenuItem;
class TMultiViewChild;
class TObject;
class Thotkeydlg;
class TradeArea;
class STKPTR;

// What "分析" shows of the active candlestick chart when it opens.
struct AnalysisMenuState {
    bool exRightsShown = false;  // 除权状态: a domestic stock's chart
    int exRightsMode = 0;        // 0 不除权, 1 前复权, 2 后复权
    bool overlayAxisShown = false;
    bool overlayRelative = true;
    bool percentAxisShown = true;
    bool reverseAxisOn = false;  // 坐标反转 启用
};

class Commands {
  public:
    Commands(CommandFrame& frame, const TradeArea& trade) : frame_(frame), trade_(trade) {}
    ~Commands();
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // Runs the command of an entry number; nothing outside 1..83 or while there is no page.
    void Execute(int code);
    // The command of the hot key that matches the key and the modifiers held, run; false when none does (or its
    // command leaves the key to the view).
    bool RunHotKey(UINT key);
    // The quote board showing the block (-1: its block unchanged): the active board, else a board of the page
    // (activated), else a new one in the active cell already showing the block; null when none could be made.
    TMultiViewChild* ShowQuoteBoard(int blockId);
    // A block item of "板块": a quote board of the page (the active one first) is activated and shows the block's
    // tab, a 65th tab refused with a message; without a board the active cell becomes a board of that block alone.
    void ShowMenuBlock(int blockId);
    // A contract of the block tree: handed to the linked charts, then shown on a linked trend chart (made in the
    // active cell when there is none) in the tick or minute mode "闪电图优先(&T)" asks for.
    void ShowTreeContract(const STKPTR& contract);
    // A contract chosen in the keyboard wizard over a view that is no chart: handed to the linked cells, then shown
    // on a linked chart of the preferred kind (made in the active cell when there is none).
    void ShowChosenContract(const STKPTR& contract, bool trendFirst);
    // The active cell shows the chart period (0 the tick chart; 3 and 12 ask for N).
    void SwitchChartPeriod(int period);
    // "周期设置(&Y)": the period cycle dialog, modal.
    void OpenCycleOrderDialog();
    // The active cell of the page, or null.
    TMultiViewChild* ActiveView();
    // The main window's items and buttons show the keys of their commands as the hot-key table has them now; then
    // every view of the page does the same for its own menus.
    void UpdateHotkeyCaptions();
    // "热键定义(&H)": the hot-key dialog, modal; after OK the captions show the new keys.
    void EditHotKeys();
    // "快捷键(&K)": a shown help window is closed and deleted; otherwise the one window is made when absent and shown.
    void ToggleHotKeyHelp();
    Thotkeydlg* HotKeyHelp() const { return hotKeyHelp_; }
    // "使用说明(&H)": the configured manual in the browser. "意见反馈(&S)": the support address in the mail program.
    void OpenManual();
    void WriteFeedback();

    // The view and chart commands on the active cell (a command on a cell it does not serve does nothing).
    // "K线图" and "走势图": the active cell's contract to a candlestick or trend chart, a linked one reused.
    void ShowKLineChart();
    void ShowTrendChart();
    // "放大" (in) and "缩小": a trend chart takes an arrow key, any other view a font step.
    void ZoomActiveView(bool in);
    // "后退 ESC": Escape to the active cell's focused control.
    void StepBack();
    // A cell message (show a view, split, close) posted to the page with the active cell.
    void PostCellMessage(UINT message, WPARAM wParam = 0);
    // "数据刷新": a chart loads its data again.
    void ReloadChart();
    // "报价栏目(&E)": the active board's column editor.
    void EditBoardColumns();
    // Whether the active cell shows a view of the kind; a command given to the active view when it is of the kind,
    // and its answer (0 when it is not).
    bool ActiveIs(ViewKind kind);
    int32_t TellActiveView(ViewKind kind, ViewCommand code, int32_t a = 0);
    AnalysisMenuState AnalysisMenu();
    // The indicator menus: every item under the menu freed, then one item per group of the store with one item per
    // indicator that runs onClick.
    void BuildIndicatorMenu(TMenuItem* menu, TComponent* owner, const std::function<void(TObject*)>& onClick);
    // An indicator item chosen: the active cell becomes a candlestick chart first, then installs the indicator.
    void ChooseIndicator(const char* caption);
    // The indicator of that name installed on the active candlestick chart (nothing over any other view).
    void ApplyIndicator(const char* name);
    // "历史回忆": the active cell becomes a trend chart first, then recalls the days of the item's Tag.
    void RecallHistory(TObject* item);
    // "指标管理": the manager, modal, while the store is held.
    void RunIndicatorManager();
    // The message queue run for half a second after a view switch, so the new view comes up; false when a pump is
    // already running (the command started inside it then ends).
    bool PumpAfterSwitch();
    bool Pumping() const { return pumping_; }

    // The test tools over the market selection dialog. "模拟市场开盘(&O)": the chosen market runs and the frame is
    // told as the real-time client tells an opening. "市场时间-1": the chosen market's clock one calendar day back.
    // True when a market was chosen (the frame then asks for the code tables soon).
    bool SimulateMarketOpening();
    bool MarketClockDayBack();
    // "用户信息(&U)": the user-information box with the frame's connection bits, login user (16 bytes) and the
    // account's expiry yyyymmdd. "关于(&A)": the about box of the build. Both modal under the dialog flags.
    void ShowUserInfo(unsigned connectionState, const char* userName, uint32_t expiryDate);
    void ShowAbout(uint32_t buildNumber);
    // "屏幕截图(&B)": the screen capture over the frame once the menu is gone; nothing when the screen cannot be
    // copied.
    void CaptureScreen();
    // "产生致命错误(&E)": an access fault nobody handles, for the crash filter and its report.
    [[noreturn]] void RaiseFatalError();

    // Sibling programs (commands/sibling_programs.cpp), each started with a one-time ticket of its role on the
    // peer channel, which the first start opens. The colour tool may tell the main window of a changed scheme;
    // the support client may be asked to quit; nothing else crosses.
    void OpenSiblingChannel();
    // The colour tool with the main window's alias, the message it posts back and the scheme; false when it
    // does not start. "颜色字体(&T)" reports that failure.
    bool StartColourTool(int scheme);
    void RunColourTool(int scheme);
    // The online-support item by its mode: 0 the support client while connected, 1 the configured program, 2 the
    // forum, others nothing.
    void StartOnlineSupport(int mode, bool connected, const char* loginName);
    // The messenger, handed the main window's alias; neither checked nor waited for.
    void StartMessenger();

    // The information, tools and web-link commands (commands/info_tools.cpp).
    // "报价网格(&G)": the setting, then every quote board of the page, the last cell first, with or without lines.
    void SetBoardGridLines(bool on);
    // "报价栏目(&E)" is offered only over a quote board.
    bool ActiveIsQuoteBoard();
    // "我的目录(&D)": the user folder in the desktop's file manager.
    void OpenUserFolder();
    // "循环报价": the interval asked; 开始循环 takes the typed seconds (the old ones when empty) and writes them.
    // True when the boards are to cycle.
    bool AskQuoteCycling(uint32_t& pageTime);
    // A web page in the browser; false after the message when it does not open.
    bool OpenInBrowser(const std::string& address);
    // A web-link item of the menu bar (number 1..6): a direct address takes the place of the item's links and
    // opens; false when there is none, so the links drop down.
    bool OpenWebLink(TMenuItem* item, int number);
    // "常见问题(&F)" and "网上开户" (the latter silent when the page does not open).
    void OpenFaq();
    void OpenAccountOnNet();
    // "清空" of the login panel: asked first; the section's saved accounts go in one write of the file. True when
    // the user said yes.
    bool ForgetSavedAccounts(const std::string& file, const char* section);

  private:
    bool RunViewCommand(int code);
    bool StartSibling(int role, const char* application, const std::string& commandLine, const char* folder);
    bool pumping_ = false;
    bool siblingChannel_ = false;
    CommandFrame& frame_;
    const TradeArea& trade_;
    Thotkeydlg* hotKeyHelp_ = nullptr;
};

// The length of the longest prefix of a NUL-terminated text within limit bytes that ends on a whole GBK character.
size_t GbkPrefixLength(const char* text, size_t limit);

// The number a text starts with, at most nine digits of it; 0 when it starts with none.
int LeadingNumber(const char* text);
// The period F8 (forwards) or Shift+F8 (backwards) goes to from the current one (-1: the minute trend, which takes
// the first shown period); -1 when no period of the cycle is shown.
int NextCyclePeriod(int current, bool forward);
