// TMFrame: the terminal's main window, one borderless MDI form built from its component table. Its handlers are
// declared here in one block per subsystem and defined in that subsystem's tmframe_<what>.cpp files; the state of
// each area lives in the area object its folder declares. Messages reach the areas through one dispatch table per
// message number, the one-second timer through the shell's ordered timer steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mainframe/main_skin.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/toolbar.h"
#include "vcl/updown.h"

// The components' classes: the form holds pointers only, so the files that reach into a component include its
// header themselves (this one is included by every part of the form).
enum class TradingPage : int32_t;
class EMenuBar;
class FrameViewServiceSet;
class TBannerSplitter;
class TButton;
class TComboBox;
class TImage;
class TImageList;
class TLabel;
class TMainMenu;
class TMenuItem;
class TOwnerDrawPanel;
class TPanel;
class TPopupMenu;
class TSplitter;
class TTimer;
class TUpDown;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;
class TXPListView;
class TXPMemo;
class TXPPriceEdit;
class TXPPushRadioButton;
class TXPRadioButton;
class TXPRichEdit;
class TXPTabControl;
class TXPTreeView;
class TXPUpDown;
class AlarmFrame;
class TNewsIndex;
class AlarmWindows;
class TTreeNode;
class Commands;
class CommandFrame;
class TAlarm;
class TradeArea;
class TradeFrame;
class TradeEventsView;
class TradeListsView;
class TListItem;
struct CContractInfo;
struct CVexaOrderField;
struct InvestorPosition_Lite;
class ShellState;
class ShellFrame;
class ShellPage;
class PageSide;
class DisplayOptionsFrame;
class QuoteOptionRunner;
class EToolTip;
class EWnd;
class LineToolHost;
class TLineToolBox;
class TBlockGroup;
class CommonCalculator;
class OrderEntry;
struct OffsetItems;
struct QuoteRecord;
struct LinkPositionRow;
struct LinkOrderRow;
struct BlockRecord;
struct ConditionOrder;
class TMFrame;
class TQQMsgDlg;
class TSysMsgDlg;
class TPrintDialog;
class AccountPagesView;
class AppHookFrame;
class AppMessageHook;
struct MSG;
struct PasswordOutcome;

// The skin's side of the frame: its page and view tools (mainframe/tmframe_shell.cpp).
std::unique_ptr<MainSkinSide> MakeFrameSkinSide(TMFrame& frame);

// Flags of a component row.
constexpr int kHidden = 1;   // not visible in the form
constexpr int kUnnamed = 2;  // a submenu the form leaves unnamed

// One row of the component table.
struct FrameComponentRow {
    const char* cls;
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* caption;
    const char* hint;
    intptr_t tag;
    int flags;
    const char* events;  // "Event=Handler" pairs, blank-separated
};
// The whole table, in build order.
const std::vector<FrameComponentRow>& FrameComponentTable();
// The form's own events.
extern const char* const kFrameFormEvents;

// One handler of a block: its name and how it binds to an event of a component (false: an event it cannot take).
struct FrameHandler {
    const char* name;
    bool (*bind)(TMFrame& frame, TComponent* component, const std::string& event);
};
using FrameHandlerBlock = std::vector<FrameHandler>;

// An event of the table that a handler was bound to.
struct FrameBinding {
    std::string component;  // "TMFrame" for the form's own events
    std::string event;
    std::string handler;
};

// The support client's windows are asked to quit (WM_PEER_CLOSE); the enumeration callback always goes on.
void CloseSupportClient();
BOOL PostPeerCloseToProcessWindows(HWND window, LPARAM processId);
// The tooltip position of the last hint, in screen coordinates.
extern POINT HintPoint;

// The shell's side of the frame: what the shell's area reaches of the frame's components.
std::unique_ptr<ShellFrame> MakeShellSide(TMFrame& frame);
// The frame's sides of the commands and of the trading area.
std::unique_ptr<CommandFrame> MakeCommandSide(TMFrame& frame);
std::unique_ptr<AppHookFrame> MakeAppHookSide(TMFrame& frame);
std::unique_ptr<TradeFrame> MakeTradeSide(TMFrame& frame);
// The trading area's list views and account pages as the frame's controls show them.
std::unique_ptr<TradeListsView> MakeListsSide(TMFrame& frame);
std::unique_ptr<AccountPagesView> MakeAccountSide(TMFrame& frame);
// What the trading events ask of the frame's controls (mainframe/tmframe_trade_sequence.cpp).
std::unique_ptr<TradeEventsView> MakeEventsSide(TMFrame& frame);
// The frame's side of the price alarms (mainframe/frame_alarms.cpp).
std::unique_ptr<AlarmFrame> MakeAlarmSide(TMFrame& frame);

class TMFrame : public TForm {
  public:
    explicit TMFrame(TComponent* owner);
    ~TMFrame() override;
    TMFrame(const TMFrame&) = delete;
    TMFrame& operator=(const TMFrame&) = delete;

    // The components of the table.
#define VX_FRAME_COMPONENT(cls, name, ...) cls* name = nullptr;
#include "mainframe/tmframe_components.inc"
#undef VX_FRAME_COMPONENT

    // Shell handlers (mainframe/).
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormActivate(TObject* Sender);
    void FormResize(TObject* Sender);
    void MenuItem95Click(TObject* Sender);
    void C1Click(TObject* Sender);
    void N73Click(TObject* Sender);
    // The trading area shown or hidden; hiding stores its layout for the investor.
    void ToolButton17Click(TObject* Sender);
    void N37Click(TObject* Sender);
    void OnTradeHideClick(TObject* Sender);
    void ToggleTradeArea(const char* investor);
    void ShowSplitterAboveArea();
    void SaveTradeAreaLayout(const char* investor);
    // The trading area's initialisation and its login page (mainframe/tmframe_trade_login.cpp).
    void InitTradePanel(int stage);
    void ShowTradePanelState();
    void ShowStage1();
    void XPButton5Click(TObject* Sender);
    void XPComboBox1KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void XPComboBoxSeatsChange(TObject* Sender);
    void XPComboBoxSecurityTypeChange(TObject* Sender);
    void PanelVerifyClick(TObject* Sender);
    void Label1Click(TObject* Sender);
    void PanelVerifyDraw(TObject* Sender, HDC DC, RECT* Rect);
    void ImageSoftKeyClick(TObject* Sender);
    void XPButton7Click(TObject* Sender);
    void XPButton7Exit(TObject* Sender);
    void XPEdit5Exit(TObject* Sender);
    void XPRadioButtonUI1Click(TObject* Sender);
    void Panel11Resize(TObject* Sender);
    void EnableLoginControls(bool enabled);
    // The confirmation page's list and the condition orders' page laid out (mainframe/tmframe_auto_orders.cpp).
    void SetUpAutoOrderPages();
    std::vector<int> SelectedPositions() const;
    void OnPositionCloseClick(TObject* Sender);
    void OnPositionReverseClick(TObject* Sender);
    void OnPositionLockClick(TObject* Sender);
    void XPButton60Click(TObject* Sender);
    void XPButton40Click(TObject* Sender);
    void XPButton26Click(TObject* Sender);
    void XPButton41Click(TObject* Sender);
    void XPListView3LButtonDblClk(int X, int Y);
    // The close of a position prepared in the active order panel; nothing is sent.
    void PreparePositionClose(const InvestorPosition_Lite& position);
    // The confirmation page: its list shows the area's rows; 删除 and 全部删除.
    void ShowAutoOrderConfirmList();
    void DeleteConfirmRow(int row);
    void XPButton51Click(TObject* Sender);
    void XPListView5MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void XPListView5ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void XPListView5CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw);
    void XPListView5SelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void XPButton50Click(TObject* Sender);
    void XPButton19Click(TObject* Sender);
    // The condition-order page: its tabs and list, pause, change, delete and fire by hand; the panels' 条件单.
    void BindConditionOrderPage();
    void XPTabControl4Change(TObject* Sender);
    void XPTabControl4Resize(TObject* Sender);
    void PanelConditionOrderResize(TObject* Sender);
    void XPButtonCOPauseClick(TObject* Sender);
    void XPListViewConditionOrderSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void Button6Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void XPButton29Click(TObject* Sender);
    void XPButton128Click(TObject* Sender);
    void AddConditionOrderRow(const ConditionOrder& order, int index, const std::string& caption, int decimals);
    // The identities of the selected rows of the first tab, in list order.
    std::vector<uint32_t> SelectedConditionOrders() const;
    int ConditionPageBox(const char* text, UINT flags);
    bool EditConditionOrder(uint32_t id);
    // Row i of the first tab shows the condition order with identity ConditionRowIds[i].
    std::vector<uint32_t> ConditionRowIds;
    // The order panels and the quick-deal strip copy each other's fields; the focus goes back to the trading area by
    // a click (mainframe/tmframe_order_copies.cpp).
    void CopyOrderPanelToQuickDeal(bool contract, bool volume, bool price);
    void CopyQuickDealToOrderPanel(bool contract, bool volume, bool price);
    void RestoreOrderPanelFocus();
    void RestoreTradeAreaFocus();
    // F12 that showed the area in keyboard ordering clicks panel B's button strip for the keyboard.
    void ClickKeyboardOrderPanel();
    void OrderPanelContractChange(TObject* Sender);
    void OrderPanelVolumeChange(TObject* Sender);
    void OrderPanelPriceChange(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    // The order panels: set-up, prices, painting, focus, offset, volume, hedge, contract boxes and links
    // (mainframe/tmframe_order_entry.cpp).
    OrderEntry& Entry();
    void SetUpOrderPanels();
    void RefreshOrderPanel(uint32_t contract, const QuoteRecord* quote);
    void ShowPriceCaptions(const std::string& buy, const std::string& sell);
    void XPEdit1002Change(TObject* Sender);
    void XPEdit2Change(TObject* Sender);
    void XPEdit1002Exit(TObject* Sender);
    void XPEdit2Exit(TObject* Sender);
    void XPEdit1002Click(TObject* Sender);
    void XPButton127Click(TObject* Sender);
    void XPListBox1012Click(TObject* Sender);
    void XPListBox2Click(TObject* Sender);
    void SpinPrice(bool panelB, bool& allowChange, TUpDownDirection direction);
    void XPUpDown1003ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPUpDown3ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void ComboBox1005Change(TObject* Sender);
    void Label20Click(TObject* Sender);
    void XPButton1032DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void XPButton32DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void XPButton38DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void OwnerDrawPanel1Enter(TObject* Sender);
    void OwnerDrawPanel1Exit(TObject* Sender);
    void XPButton39Exit(TObject* Sender);
    void OwnerDrawPanel1Click(TObject* Sender);
    void FocusFromPanel(TPanel* panel, TComboBox* box);
    void Panel1012Click(TObject* Sender);
    void Panel12Click(TObject* Sender);
    void OrderPanelMouseMove(TObject* Sender);
    OffsetItems PanelOffset();
    void ShowWarningLine();
    void UpdatePanelForOffset();
    void ShowClosableVolumes();
    void SetDefaultOrderVolume(int context);
    void ComboBox1002YYChange(TObject* Sender);
    // The offset box is a plain combo box drawn by its owner; it has no canvas, so the item's device context comes
    // along.
    void ComboBox1002DrawItem(TWinControl* Control, HDC DC, int Index, TRect Rect, uint16_t State);
    void SetArbitrageItem(bool offer);
    void SetHedgeIndex(int index);
    void HedgeBoxChanged(TComboBox* box, TComboBox* other);
    void ComboBoxHedge2Change(TObject* Sender);
    void ComboBoxHedgeChange(TObject* Sender);
    void SetHedgeBoxes(char hedge, const char* code);
    void XPButton1002Click(TObject* Sender);
    void XPEdit1001Click(TObject* Sender);
    void XPEdit1Click(TObject* Sender);
    void XPButton80Click(TObject* Sender);
    void XPButton118Click(TObject* Sender);
    void XPEdit1001Change(TObject* Sender);
    void XPEdit1Change(TObject* Sender);
    void XPEdit1001Exit(TObject* Sender);
    void XPEdit1Exit(TObject* Sender);
    // A volume edit stepped by its spin or keys: the number it shows moved by the spin's increment within its range.
    void StepPanelVolume(TWinControl* edit, TUpDown* spin, int direction);
    void UpDown1001ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void UpDown1ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void ContractBoxDropDown(TComboBox* box);
    void ComboBox1001DropDown(TObject* Sender);
    void ComboBox1DropDown(TObject* Sender);
    void ContractBoxChange(bool panelB);
    void ComboBox1001Change(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void SyncActiveView(uint32_t contract);
    void ContractBoxExit(bool panelB, bool withSender);
    void ComboBox1001Exit(TObject* Sender);
    void ComboBox1Exit(TObject* Sender);
    bool LinkContractToOrderPanel(const STKPTR& contract, bool notify);
    bool LinkContractWithPrice(const STKPTR& contract, double price, int side);
    void GetContractPositionsAndOrders(const char* code, const char* secondCode, LinkPositionRow* positions,
                                       int positionRoom, LinkOrderRow* orders, int orderRoom, const STKPTR& contract);
    // Sending from the panels (mainframe/tmframe_order_entry.cpp): true when the order went out or was kept for the
    // open.
    bool SendPanelOrder(bool buy, char offset, int volume);
    void AfterPanelSend();
    void XPButton1032Click(TObject* Sender);
    void XPButton32Click(TObject* Sender);
    void ChartDoubleClickOrder();
    // The quick-deal strip, the collapse button and the filter strip (mainframe/tmframe_quick_deal.cpp).
    void XPComboBox8Change(TObject* Sender);
    void XPComboBox8Exit(TObject* Sender);
    void XPPriceEdit2Exit(TObject* Sender);
    void XPUpDown2ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPButton42Click(TObject* Sender);
    void XPButton42DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void XPButton48Click(TObject* Sender);
    void XPButton48DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void XPListView2Resize(TObject* Sender);
    void OwnerDrawPanel2Click(TObject* Sender);
    void XPEdit12Change(TObject* Sender);
    void XPPriceEdit2Change(TObject* Sender);
    void LayOutQuickDealStrip();
    // The quick-order panel (mainframe/tmframe_quick_order.cpp).
    void SetUpQuickOrderPanel();
    void SetupQuickOrderPanel();
    void XPComboBoxF1Change(TObject* Sender);
    void XPComboBoxF1Exit(TObject* Sender);
    void XPComboBoxF9Change(TObject* Sender);
    void XPUpDownF12ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPUpDownF14ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction);
    void XPButtonF53Click(TObject* Sender);
    void XPButtonF54Click(TObject* Sender);
    void XPButtonF55Click(TObject* Sender);
    void XPEditF20Change(TObject* Sender);
    void LabelF83DblClick(TObject* Sender);
    void LabelF84DblClick(TObject* Sender);
    void XPCheckBoxF4Click(TObject* Sender);
    void XPCheckBoxF5Click(TObject* Sender);
    // State is the list controls' TOwnerDrawState.
    void XPComboBoxF9DrawItem(TWinControl* Control, int Index, TRect Rect, uint16_t State);
    void XPButtonF54DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void XPButtonF53MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void XPButtonF53MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LayOutQuickOrderPanel();
    void OneKeyFromActiveView();
    HBITMAP VerifyBitmap = nullptr;
    // The trading area's layout, frame, lock, close and navigation (mainframe/tmframe_trade_area.cpp).
    void BindTradeArea();
    void FillTradeNavigation();
    void SubclassTradeWindows();
    TradingPage TradePage() const;
    void SetTradePage(TradingPage page);
    void Panel7Resize(TObject* Sender);
    void Panel4Resize(TObject* Sender);
    void SetPositionLeftOrNot();
    void Panel8Resize(TObject* Sender);
    void OnTradeFloatClick(TObject* Sender);
    bool FloatingTradeWindow() const;
    void Panel7NcHittest(TObject* Sender, int X, int Y, int& Result);
    void Panel7SetCursor(TObject* Sender, int HitTest, bool& Handled);
    void Panel7GetMinMaxInfo(TObject* Sender, MINMAXINFO* Info);
    void Panel7Draw(TObject* Sender, HDC DC, RECT* Rect);
    void PanelCmdBtnDraw(TObject* Sender, HDC DC, RECT* Rect);
    void XPButtonCmdCloseDrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void OnTradeLockClick(TObject* Sender);
    void AutoLockTradeArea(uint32_t now);
    void OnTradeCloseClick(TObject* Sender);
    void XPTreeView1Changing(TObject* Sender, TTreeNode* Node, bool& AllowChange);
    void XPTreeView1Change(TObject* Sender, TTreeNode* Node);
    void XPTabControl1Changing(TObject* Sender, bool& AllowChange);
    void XPTabControl1Change(TObject* Sender);
    void NavigationChanging(TTreeNode* Parent, int Index, bool& AllowChange);
    void OpenTradePage(TTreeNode* Parent, int Index);
    void RunTradeOptions();
    // The account pages (mainframe/tmframe_account_pages.cpp): the openable-volume buttons, the query page, the
    // password forms, the bank and funds in/out pages.
    void BindAccountPages();
    void XPButton1026Click(TObject* Sender);
    void XPButton39Click(TObject* Sender);
    int AccountQueryTab() const;
    void XPTabControl2Change(TObject* Sender);
    void XPTabControl2Resize(TObject* Sender);
    void Panel17Resize(TObject* Sender);
    void XPRadioButton6Click(TObject* Sender);
    void XPButton27Click(TObject* Sender);
    void XPButtonCFMMCClick(TObject* Sender);
    void XPButton36Click(TObject* Sender);
    void ApplyPasswordOutcome(const PasswordOutcome& out, TXPEdit* current, TXPEdit* fresh, TXPEdit* again);
    void XPButton25Click(TObject* Sender);
    void XPButton61Click(TObject* Sender);
    void XPTabControl3Change(TObject* Sender);
    void XPTabControl3Resize(TObject* Sender);
    void PanelBankResize(TObject* Sender);
    void XPComboBoxBankChange(TObject* Sender);
    void BankTransfer(bool toFutures);
    void XPButtonBank1Click(TObject* Sender);
    void XPButtonBank2Click(TObject* Sender);
    void XPButtonBank3Click(TObject* Sender);
    void XPButtonBank4Click(TObject* Sender);
    void XPButton53QueryClick(TObject* Sender);
    void XPTabControl6Change(TObject* Sender);
    void XPTabControl6Resize(TObject* Sender);
    void Panel18Resize(TObject* Sender);
    void InOutTransfer(bool toFutures);
    void XPButton56Click(TObject* Sender);
    void XPButton54Click(TObject* Sender);
    void XPButton55Click(TObject* Sender);
    void XPButton53Click(TObject* Sender);
    void XPListViewInOutSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    TPrintDialog* PrintDialog1 = nullptr;
    // The trading lists (mainframe/tmframe_trade_lists.cpp): the order, trade and position lists, their buttons and
    // menus, the list panels' layouts, the splitter's share and the lost-link banner.
    void BindTradeLists();
    void ShowTradeLink();
    void OnOrderRadioClick(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    std::vector<int> SelectedOrders() const;
    void OnOrderCancelClick(TObject* Sender);
    void OnOrderCancelAllClick(TObject* Sender);
    void XPButton30Click(TObject* Sender);
    void XPListView1LButtonDblClk(int X, int Y);
    void LinkListCode(const std::string& code);
    const CContractInfo* LinkQuickOrderCode(const std::string& code);
    void XPListView1SelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void DrawListRow(TCustomControl* Sender, TListItem* Item, TCustomDrawState State,
                     int (*colour)(int column, const std::string& text));
    void XPListView1CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw);
    int TrackListMenu(TControl* control, TPoint at, const std::vector<std::pair<int, const char*>>& items);
    void XPListView1ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void OwnerDrawPanel2ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void FillPanelFromOrder(const CVexaOrderField& order, int volume);
    void PrepareCloseFromOrder(const CVexaOrderField& order, bool closeToday);
    void OnTradeRadioClick(TObject* Sender);
    void XPButton20Click(TObject* Sender);
    void XPListView2SelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void XPListView2CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw);
    void Panel14Resize(TObject* Sender);
    void XPPushRadioButton1Click(TObject* Sender);
    void OnPositionRefreshClick(TObject* Sender);
    void XPButton31Click(TObject* Sender);
    void XPRadioButton1Click(TObject* Sender);
    void XPRadioButton2Click(TObject* Sender);
    void XPListView3SelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void XPListView3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void XPListView3CustomDrawItem(TCustomControl* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw);
    void XPListView3ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void OwnerDrawPanel3Resize(TObject* Sender);
    void Panel16Resize(TObject* Sender);
    void OwnerDrawPanel2Resize(TObject* Sender);
    void OwnerDrawPanel2Draw(TObject* Sender, HDC DC, RECT* Rect);
    void XPPushRadioButton1DrawCaption(TObject* Sender, HDC DC, RECT* Rect);
    void Splitter3Moved(TObject* Sender);
    void Panel13Resize(TObject* Sender);
    void Panel21Resize(TObject* Sender);
    void Splitter2Paint(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void StatusBarResize(TObject* Sender);
    void ToolBar1AdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw);
    void ToolBar1AdvancedCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                          TCustomDrawStage Stage, bool& DefaultDraw);
    void PageLeftPanelDraw(TObject* Sender, HDC DC, RECT* Rect);
    void Panel9Resize(TObject* Sender);
    void OnAppHint(TObject* Sender);
    // The application's hook on every queued message (mainframe/tmframe_app_message.cpp), installed at creation.
    void OnAppMessage(MSG& msg, bool& handled);
    void InstallAppMessageHook();
    void ShowViewTools(bool show, int group);
    void ApplyLayout();
    void LoadViewTimings();
    bool ShowLoginForm(bool relogin);
    void OnActivateMsg(TMessage& message);
    void OnNcMouseMove(TMessage& message);
    // The window procedure's frame geometry and custom messages, and the creation after the login.
    bool FrameGeometryMessage(TMessage& message);
    void PaintFrameBorder();
    void AddFrameMessages();
    void ForEachCell(ViewKind kind, const std::function<void(int cell)>& fn, bool lastFirst = false);
    void OnThemeChanged(LPARAM kind);
    void OnConnectionLost(WPARAM how, LPARAM block);
    void ShowOffline();
    void OnNewsFlash(LPARAM record);
    void OnLinkedStock(LPARAM sender);
    void OnLinkEvent(WPARAM what, LPARAM body);
    void OnTradeFocusOut(LPARAM control);
    void OnServerPush(WPARAM wParam, LPARAM lParam);
    void OnCodeTableRenewed(WPARAM wParam, LPARAM head);
    void OnBlockChanged(WPARAM wParam);
    void ReloadStatusBarStocks(int market);
    void ReloadMarket(int market);
    void ShowVersionNotice();
    void CreateAfterLogin();
    // Status bar panels, quote strip, page menu and page bar (mainframe/).
    void Panel2Draw(TObject* Sender, HDC DC, RECT* Rect);
    void Panel2DblClick(TObject* Sender);
    void Panel1Draw(TObject* Sender, HDC DC, RECT* Rect);
    void Panel1DblClick(TObject* Sender);
    void Panel3Draw(TObject* Sender, HDC DC, RECT* Rect);
    void Panel3Click(TObject* Sender);
    void Panel3ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void Panel5Draw(TObject* Sender, HDC DC, RECT* Rect);
    void Panel6Draw(TObject* Sender, HDC DC, RECT* Rect);
    void DrawStatusStock(int row, HDC dc);
    void MeasureQuoteStrip();
    void ResizeQuoteStrip(bool keepColumns);
    void RedrawQuoteStripCell(int packed);
    // Rebuilds the real-time subscription from everything shown (incremental: only news goes in front).
    void UpdateSubscription(bool incremental);
    void DrawGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DrawGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawGrid1Click(TObject* Sender);
    void DrawGrid1DblClick(TObject* Sender);
    void Splitter1Moved(TObject* Sender);
    void PopupMenu3Popup(TObject* Sender);
    void N34Click(TObject* Sender);
    void N110Click(TObject* Sender);
    void N41Click(TObject* Sender);
    void Q1Click(TObject* Sender);
    void RebuildPageMenu(int selected);
    void OpenPageClick(TObject* Sender);
    void ToolButton4Click(TObject* Sender);
    void N10Click(TObject* Sender);
    void N12Click(TObject* Sender);
    void N19Click(TObject* Sender);
    void N53Click(TObject* Sender);
    void N17Click(TObject* Sender);
    void SysPageClick(TObject* Sender);
    void PageBarAdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw);
    void DrawPageButton(HDC dc, TToolButton* button, bool hot);
    // Drawing tools (mainframe/tmframe_line_tools.cpp): the toolbar button opens and closes the tool box; the items of
    // "画线工具" arm a tool, delete every drawn line or toggle the 螺历 panel of the active candlestick chart.
    void LineBtnClick(TObject* Sender);
    void MenuItem128Click(TObject* Sender);
    void LineClick(TObject* Sender);
    void Line28Click(TObject* Sender);
    // Chart commands (mainframe/tmframe_charts.cpp): the period buttons and items, the value-axis items and the
    // average-price items.
    void CycleClick(TObject* Sender);
    void MenuItem119Click(TObject* Sender);
    void V1Click(TObject* Sender);
    void N84Click(TObject* Sender);
    void OnAvgCalcModeClick(TObject* Sender);
    // View and chart commands on the active cell (mainframe/tmframe_view_commands.cpp): the charts, zoom, back and
    // reload buttons, the page menu's cell items, "分析" with its chart forwards and indicator items, "特色功能".
    void ToolButton1Click(TObject* Sender);
    void ToolButton3Click(TObject* Sender);
    void CycleTrendClick(TObject* Sender);
    void ToolButton6Click(TObject* Sender);
    void ToolButton7Click(TObject* Sender);
    void ToolButton9Click(TObject* Sender);
    void N22Click(TObject* Sender);
    void CycleReportClick(TObject* Sender);
    void N14Click(TObject* Sender);
    void TICK1Click(TObject* Sender);
    void N15Click(TObject* Sender);
    void N16Click(TObject* Sender);
    void T5Click(TObject* Sender);
    void N57Click(TObject* Sender);
    void N58Click(TObject* Sender);
    void N59Click(TObject* Sender);
    void MenuItem145Click(TObject* Sender);
    void N40Click(TObject* Sender);
    void MenuItem117Click(TObject* Sender);
    void N65Click(TObject* Sender);
    void R1Click(TObject* Sender);
    void A1Click(TObject* Sender);
    void Q2Click(TObject* Sender);
    void G1Click(TObject* Sender);
    void CtrlR1Click(TObject* Sender);
    void S2Click(TObject* Sender);
    void MenuItem127Click(TObject* Sender);
    void R3Click(TObject* Sender);
    void N81Click(TObject* Sender);
    void N70Click(TObject* Sender);
    void HistoryRecall(TObject* Sender);
    void N75Click(TObject* Sender);
    void N76Click(TObject* Sender);
    void N77Click(TObject* Sender);
    void N78Click(TObject* Sender);
    void RefreshIndex(TObject* Sender);
    // The block editor (mainframe/tmframe_block_editor.cpp).
    void MenuItem144Click(TObject* Sender);
    // The item "自选板块" at the end of "板块", made again from the block table: one item per user block, and no
    // item while the user has none (mainframe/tmframe_after_login.cpp).
    void BuildUserBlockMenu();
    // The whole of "板块": the block tree, the server blocks by group, the other groups and "自选板块".
    void BuildBlockMenu();
    // Menus (mainframe/tmframe_menus.cpp): a block item of "板块" (Tag: the block id) and an item of the block tree
    // (Tag: its tree node).
    void NClick(TObject* Sender);
    void OnBlockTreeClick(TObject* Sender);
    // The web menus (number 1..6) and their items' click; the trading programs' items after N61 and their click
    // (without an item: the first program).
    void BuildWebMenu(TMenuItem* menu, int number);
    void WebClick(TObject* Sender);
    void BuildTradingProgramMenu();
    void MenuItem142Click(TObject* Sender);
    // System and tools (mainframe/tmframe_system_tools.cpp): "系统" opening, the view preferences, the toolbar and
    // status bar (from the menu and the popup), the linkage, printing, exit, the time zone and colour scheme items,
    // the "显示风格" and page cycle buttons, the alarm switch and windows.
    void N1Click(TObject* Sender);
    void MenuItem94Click(TObject* Sender);
    void T1Click(TObject* Sender);
    void MenuItem100Click(TObject* Sender);
    void MenuItem103Click(TObject* Sender);
    void N11Click(TObject* Sender);
    void MenuItem90Click(TObject* Sender);
    void MenuItem109Click(TObject* Sender);
    void ReferZoneClick(TObject* Sender);
    void ColorClick(TObject* Sender);
    void ToolButton15Click(TObject* Sender);
    void ToolButton23Click(TObject* Sender);
    void O1Click(TObject* Sender);
    void S1Click(TObject* Sender);
    void L1Click(TObject* Sender);
    void ToolButton19Click(TObject* Sender);
    // The sibling tools of the tools menu: the calculator, the network diagnosis, the updater.
    void N21Click(TObject* Sender);
    void MenuItemNetDetectClick(TObject* Sender);
    void N24Click(TObject* Sender);
    // The scheme becomes the current one: colours and fonts loaded, every cell restyled, the strip recoloured and
    // measured again, the whole subscription rebuilt.
    void ApplyColorScheme(int scheme);
    // Commands (mainframe/tmframe_commands.cpp): the news and F10 buttons, the F10 item, the cell zoom item and
    // the period cycle item.
    void ToolButton5Click(TObject* Sender);
    void ToolButton14Click(TObject* Sender);
    void F101Click(TObject* Sender);
    void N54Click(TObject* Sender);
    void Y1Click(TObject* Sender);
    // Message windows (mainframe/tmframe_messages.cpp): the pop-up of a message notice (kind 2 real-time messages, 3
    // the slow-network notice), the system message dialog of a kind with its caption, "系统消息(&S)" and the
    // trading area's disclaimer link. Each replaces the window of its kind shown before.
    void ShowPopupMessages(int kind);
    void ShowSystemMessages(int kind, const char* caption);
    void N52Click(TObject* Sender);
    // The system message page in its dialog; false, nothing shown, when there is none.
    bool ShowSystemMessagePage();
    void Label27Click(TObject* Sender);
    TQQMsgDlg* PopupMessages = nullptr;
    TSysMsgDlg* SystemMessages = nullptr;
    // Information and web links (mainframe/tmframe_info_menu.cpp): the news items (the hidden ones run commands
    // 49 to 51), the disclaimer, the FAQ, the six web-link items, the information panel's links, 网上开户, the
    // re-login watchdog and the browser bar switch, which has nothing to switch here.
    void N26Click(TObject* Sender);
    void N161Click(TObject* Sender);
    void N44Click(TObject* Sender);
    void N45Click(TObject* Sender);
    void N63Click(TObject* Sender);
    void N66Click(TObject* Sender);
    void N92Click(TObject* Sender);
    void N91Click(TObject* Sender);
    void N90Click(TObject* Sender);
    void N50Click(TObject* Sender);
    void N93Click(TObject* Sender);
    void N25Click(TObject* Sender);
    void Label38Click(TObject* Sender);
    void Label41Click(TObject* Sender);
    void XPButton28Click(TObject* Sender);
    void Timer3Timer(TObject* Sender);
    void ShowIE(const char* barClass, bool show);
    // Tools (mainframe/tmframe_tools_menu.cpp): grid lines, "工具" as it opens, the user folder, quote cycling and
    // the test tools.
    void N51Click(TObject* Sender);
    void MenuItem143Click(TObject* Sender);
    // "期权筛选(&O)" and its tool button: the option filter form, made on first use.
    void OptionFiltClick(TObject* Sender);
    void N30Click(TObject* Sender);
    void N55Click(TObject* Sender);
    void KH1Click(TObject* Sender);
    void T2Click(TObject* Sender);
    void S3Click(TObject* Sender);
    void T4Click(TObject* Sender);
    void V2Click(TObject* Sender);
    void R4Click(TObject* Sender);
    void V3Click(TObject* Sender);
    // Hot keys and help (mainframe/tmframe_hotkey_help.cpp): the hot-key dialog and help window, the manual and the
    // feedback mail; the help menu and the information panel's texts, set once at creation.
    void N35Click(TObject* Sender);
    void N47Click(TObject* Sender);
    // Sibling programs (mainframe/tmframe_siblings.cpp).
    void N67Click(TObject* Sender);
    void N64Click(TObject* Sender);
    void ToolButton18Click(TObject* Sender);
    void MenuItem167Click(TObject* Sender);
    void F1Click(TObject* Sender);
    void SetupHelpMenu();
    void LoadInfoTexts();
    // Small dialogs (mainframe/tmframe_small_dialogs.cpp): the screen capture, the user-information and about
    // boxes, and the test tools' simulated opening, market clock and fatal error.
    void N71Click(TObject* Sender);
    void MenuItem170Click(TObject* Sender);
    void N72Click(TObject* Sender);
    void O3Click(TObject* Sender);
    void N111Click(TObject* Sender);
    void E1Click(TObject* Sender);
    // "%d,%d,%d,%d,%d": state (1 full screen, 2 maximised or minimised, 0 normal), left, top, width, height.
    std::string WindowPlacementText() const;

    // The dispatch table: one handler per message number, filled by the areas when the frame is built.
    using MessageHandler = std::function<void(TMessage&)>;
    bool AddMessage(UINT message, MessageHandler handler);

    // Area objects.
    std::unique_ptr<ShellState> Shell;
    ShellFrame& ShellSide() {
        return *shellSide_;
    }
    // The skin's side is made before the skin, which holds it.
    std::unique_ptr<MainSkinSide> SkinSide = MakeFrameSkinSide(*this);
    MainSkin Skin{*SkinSide};
    MainSkinParts SkinParts;
    std::unique_ptr<EMenuBar> MenuBar;
    std::unique_ptr<TradeArea> Trade;
    std::unique_ptr<Commands> Command;
    std::unique_ptr<AppMessageHook> AppHook;
    // The price alarms (mainframe/tmframe_alarms.cpp): the engine made after the login and its windows; the
    // quote fan-out, the timer and the day reset call the engine while it exists.
    std::unique_ptr<TAlarm> Alarm;
    std::unique_ptr<AlarmWindows> AlarmForms;
    void CreateAlarms();
    void CloseAlarmWindows();
    void DestroyAlarms();
    void AlarmFired();
    // The news index (mainframe/tmframe_news.cpp): read back when the frame is made, saved when it goes; the ticker
    // finds its items in it by title.
    std::unique_ptr<TNewsIndex> News;
    void CreateNewsIndex();
    void DestroyNewsIndex();
    bool FindNewsByTitle(const char* title, uint32_t& newsClass, uint32_t& newsId);
    // The display options (mainframe/tmframe_display_options.cpp): the dialog the views open from their properties
    // items, registered while the frame lives; "选项(&O)", "自定义(&C)" and the restyling the dialog asks for.
    std::unique_ptr<DisplayOptionsFrame> displayOptionsSide;
    std::unique_ptr<QuoteOptionRunner> DisplayOptions;
    void SetUpDisplayOptions();
    void DropDisplayOptions();
    void O2Click(TObject* Sender);
    void C3Click(TObject* Sender);
    // The status bar's contract rows read again, the subscription renewed and the rows repainted.
    void RenewStatusBarRows();
    void ApplyStyleToBoards();
    void RefreshChartSidePanels();

    // Frame members.
    ShellPage* Page = nullptr;
    // The views' services, installed while the frame lives; before the page, so they outlast it.
    std::unique_ptr<FrameViewServiceSet> ViewServiceSet;
    std::unique_ptr<ShellPage> OwnPage;     // the views' page, when no other page is set
    std::unique_ptr<PageSide> OwnPageSide;  // the views' page list and manager, when no other page side is set
    EToolTip* ToolTip = nullptr;
    TLineToolBox* LineToolBox = nullptr;         // the drawing-tool palette, made by its command on first use
    std::unique_ptr<LineToolHost> OwnLineTools;  // the drawing tools' host, while no other is set
    int32_t LineToolKind = -1;
    TBlockGroup* Blocks = nullptr;
    // The quote strip's block (-1 and null: none).
    int32_t StripBlockId = -1;
    BlockRecord* StripBlock = nullptr;
    CommonCalculator* CommonCalc = nullptr;
    // The current user page's name (its first 28 bytes).
    char CurrentUserPage[32] = {};
    // Where creation stopped: false after a cancelled login (the user's settings then stay as saved).
    bool CreatedPastLogin = false;

    // The events of the table a handler was bound to, in binding order.
    const std::vector<FrameBinding>& Bindings() const {
        return bindings_;
    }
    TComponent* FindFrameComponent(const std::string& name) const;

  protected:
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

  private:
    void BuildComponents();
    void BindEvents(TComponent* component, const char* componentName, const char* events);
    void FillSkinParts();
    void AddShellMessages();

    std::unique_ptr<ShellFrame> shellSide_;
    std::unique_ptr<TradeFrame> tradeSide_;
    std::unique_ptr<CommandFrame> commandSide_;
    std::unique_ptr<AlarmFrame> alarmSide_;
    std::unique_ptr<AppHookFrame> appHookSide_;
    // The installed hook's way to the frame; cleared when the frame goes, as other hooks may still wrap it.
    std::shared_ptr<TMFrame*> hookedFrame_;
    std::unordered_map<std::string, TComponent*> byName_;
    std::unordered_map<UINT, MessageHandler> messages_;
    std::vector<FrameBinding> bindings_;
};

// The handler blocks of the form: every "const FrameHandlerBlock& <Name>HandlerBlock() {" that a
// mainframe/tmframe_<what>.cpp defines, listed by the build. The frame binds every block's handlers by name.
const std::vector<const FrameHandlerBlock*>& FrameHandlerBlocks();
