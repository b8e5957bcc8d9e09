// TQuoteOptionDlg ("参数设置"): the user's display options in four pages (界面, 报价窗口, 走势图和K线图,
// 状态栏和工具栏), and what it needs of the main frame: its window, the restyling of the boards and of the charts'
// side panels, and the colour tool.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/display_options.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "views/view_dialogs.h"

class TGroupBox;
class TLabel;
class TPanel;
class TXPButton;
class TXPCheckBox;
class TXPCheckListBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;
class TXPTabControl;
class TXPUpDown;
struct NAMEITEM;

class DisplayOptionsFrame {
  public:
    virtual ~DisplayOptionsFrame() = default;
    // The main frame's window: the colour tool and the chart settings report to it.
    virtual HWND MainWindow() const = 0;
    // Every quote board and T-board takes the row style and the bid/ask zoom in force.
    virtual void ApplyStyleToBoards() = 0;
    // Every chart repaints its side quote panel and its price-volume box.
    virtual void RefreshChartSidePanels() = 0;
    // Starts the colour tool (".\acctool.exe HWND:%d MSG:%d THEME:%d"); false when it could not be started.
    virtual bool StartColourTool() = 0;
};

class TQuoteOptionDlg : public TForm {
  public:
    TQuoteOptionDlg(TComponent* owner, DisplayOptionsFrame& frame);

    // The calling view's contract; it picks the detail list of a dialog without the page list.
    STKPTR Contract{uint32_t{0}};

    void SelectPage(int page);
    void SetupForView(bool showPageList, uint32_t viewKind);
    bool IsFullDialog() const { return fullDialog_; }
    void LoadSettings(bool defaultsOnly);

    void XPListBox1Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    void XPButton5Click(TObject* Sender);
    void XPButton6Click(TObject* Sender);
    void XPComboBox4Change(TObject* Sender);
    void XPEditF3Change(TObject* Sender);
    void XPCheckBoxF13Click(TObject* Sender);
    void StatusBarStockSelectClick(TObject* Sender);
    void StatusBarStockNameChange(TObject* Sender);
    // The chart page.
    void LoadChartPage(bool fullDialog, bool defaultsOnly);
    void XPTabControl1Changing(TObject* Sender, bool& AllowChange);
    void XPTabControl1Change(TObject* Sender);
    void XPButton3Click(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    void XPEditF4Change(TObject* Sender);

    TXPListBox* XPListBox1 = nullptr;
    TPanel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
    TXPButton *XPButton1 = nullptr, *XPButton2 = nullptr, *XPButton5 = nullptr, *XPButton6 = nullptr;
    // 界面
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    TXPComboBox *XPComboBox4 = nullptr, *XPComboBox5 = nullptr;
    // 报价窗口
    TLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TXPComboBox* XPComboBox2 = nullptr;
    TXPEdit* XPEditF3 = nullptr;
    TXPUpDown* XPUpDownF2 = nullptr;
    TXPCheckBox *XPCheckBoxF13 = nullptr, *XPCheckBoxF14 = nullptr, *XPCheckBoxHighLightLimit = nullptr;
    // 走势图和K线图
    TXPCheckBox *XPCheckBox7 = nullptr, *XPCheckBox3 = nullptr, *XPCheckBox10 = nullptr, *XPCheckBox14 = nullptr;
    TLabel *Label6 = nullptr, *Label7 = nullptr;
    TXPEdit* XPEditF4 = nullptr;
    TXPUpDown* XPUpDownF1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;  // 走势图
    TXPCheckBox *XPCheckBox5 = nullptr, *XPCheckBox11 = nullptr, *XPCheckBox12 = nullptr, *XPCheckBox13 = nullptr;
    TLabel* Label8 = nullptr;
    TXPComboBox* XPComboBox6 = nullptr;
    TGroupBox* GroupBox1 = nullptr;  // K 线图
    TXPCheckBox *XPCheckBox1 = nullptr, *XPCheckBox6 = nullptr, *XPCheckBox4 = nullptr, *XPCheckBox8 = nullptr,
                *XPCheckBox9 = nullptr;
    TLabel *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    TXPComboBox *XPComboBox3 = nullptr, *XPComboBox1 = nullptr;
    TXPEdit *XPEdit1 = nullptr, *XPEdit2 = nullptr;
    TXPTabControl* XPTabControl1 = nullptr;
    TXPCheckListBox* XPCheckListBox1 = nullptr;
    TXPButton *XPButton3 = nullptr, *XPButton4 = nullptr;
    // 状态栏和工具栏
    TXPEdit *StatusBarStock1Name = nullptr, *StatusBarStock2Name = nullptr, *StatusBarStock3Name = nullptr;
    TXPEdit *StatusBarStock1 = nullptr, *StatusBarStock2 = nullptr, *StatusBarStock3 = nullptr;
    TXPComboBox *StatusBarStock1Vol = nullptr, *StatusBarStock2Vol = nullptr, *StatusBarStock3Vol = nullptr;
    TXPButton *StatusBarStock1Select = nullptr, *StatusBarStock2Select = nullptr, *StatusBarStock3Select = nullptr;

    // Each dialog's own rows, so no row outlives the controls it names.
    struct StatusBarRow {
        TXPEdit* name;
        TXPEdit* contract;
        TXPComboBox* column;
        TXPButton* select;
    };
    StatusBarRow StatusBarRows[3] = {};

    // Rows of detail ids by kind, in display order, ended by the first 0.
    uint8_t DetailItemTable[9][128] = {};

  private:
    void BuildPages();
    void BuildChartPage();
    void LoadStatusBarRow(int row, bool defaultsOnly);
    void ShowStatusBarStock(int row, const NAMEITEM* item);
    // The chart page's save; false when an indicator list is refused (the dialog then stays open).
    bool SaveChartPage();
    void ShowDetailList(int kind);
    std::vector<DetailRow> ReadDetailList() const;
    void FillDetailList(const std::vector<DetailRow>& list);
    int ShownDetailKind() const;
    void RefuseSave(const std::string& message);

    DisplayOptionsFrame& frame_;
    bool fullDialog_ = true;
    // The kind of each tab shown.
    std::vector<int> tabKinds_;
    // Set while a zoom handler writes its clamped value back into its edit.
    bool zoomTextBusy_ = false;
};

// Creates the dialog for the contract, selects the page, sets it up for the view, loads it and shows it modally;
// true on OK. The caller holds the dialog flags and refreshes what it shows.
bool RunQuoteOptionDlg(TComponent* owner, DisplayOptionsFrame& frame, const STKPTR& contract, int page,
                       bool showPageList, uint32_t viewKind);

// The dialog as the boards, the T-board and the charts open it: the one page of their kind, without the page list.
class QuoteOptionRunner : public DisplayOptionsDialog {
  public:
    explicit QuoteOptionRunner(DisplayOptionsFrame& frame) : frame_(frame) {}
    bool Run(TComponent* owner, const STKPTR& contract, int page, uint32_t viewKind) override;

  private:
    DisplayOptionsFrame& frame_;
};
