// The main window's commands: the hot-key commands by entry number (1..83) that the hot keys, the keyboard wizard,
// the toolbar and the menus run, and the keys of the main window that match a hot key. The frame builds one and its
// handlers call it; the commands reach the frame through their CommandFrame and the trading area's answers.
#pragma once

struct MSG;
class CommandFrame;
class TMultiViewChild;
class Thotkeydlg;
class TradeArea;

class Commands {
  public:
    Commands(CommandFrame& frame, const TradeArea& trade) : frame_(frame), trade_(trade) {}
    ~Commands();
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // Runs the command of an entry number; nothing outside 1..83 or while there is no page.
    void Execute(int code);
    // A key pressed in the main window that matches a hot key runs its command (function keys even in an edit
    // field); true when it did (the key is then taken).
    bool RunHotKeyMessage(const MSG& msg);
    // The quote board showing the block (-1: its block unchanged): the active board, else a board of the page
    // (activated), else a new one in the active cell already showing the block; null when none could be made.
    TMultiViewChild* ShowQuoteBoard(int blockId);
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

  private:
    bool RunViewCommand(int code);
    CommandFrame& frame_;
    const TradeArea& trade_;
    Thotkeydlg* hotKeyHelp_ = nullptr;
};

// The period F8 (forwards) or Shift+F8 (backwards) goes to from the current one (-1: the minute trend, which takes
// the first shown period); -1 when no period of the cycle is shown.
int NextCyclePeriod(int current, bool forward);
