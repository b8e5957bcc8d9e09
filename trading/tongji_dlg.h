// TTongJiDlg: the settlement report dialog (交易及账户报告). It walks the trading days of a range, takes each day's
// statement from the account's cache or asks the broker for it, and when every day is in shows the trading report.
#pragma once

#include <ctime>
#include <string>

#include "trading/settle_statements.h"
#include "trading/settle_walk.h"
#include "vcl/form.h"

class TPanel;
class TLabel;
class TXPButton;
class TXPRadioButton;
class TXPDateTimePicker;
class TCppWebBrowser;

class TTongJiDlg : public TForm {
  public:
    explicit TTongJiDlg(TComponent* owner);
    ~TTongJiDlg() override;

    void XPRadioButton2Click(TObject* sender);
    void XPRadioButton3Click(TObject* sender);
    void XPRadioButton4Click(TObject* sender);
    void XPButton1Click(TObject* sender);
    // The broker's answer to a statement query: the path of the day's statement, or its "未发布"/"未生成" note.
    void OnStatementReceived(const char* text);
    void LoadTodayTradingDay();

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TXPRadioButton* XPRadioButton2 = nullptr;
    TXPRadioButton* XPRadioButton3 = nullptr;
    TXPRadioButton* XPRadioButton4 = nullptr;
    TXPDateTimePicker* DateTimePicker1 = nullptr;
    TLabel* Label3 = nullptr;
    TXPDateTimePicker* DateTimePicker2 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* XPButtonClose = nullptr;
    TCppWebBrowser* CppWebBrowser1 = nullptr;

    char CustomerName[32] = {};
    char AccountNo[16] = {};
    char EndDate[16] = {};
    char StartDate[16] = {};
    int RangeMode = 2;
    int DayCount = 0;
    int TodayTradingDay = 0;  // yyyymmdd
    char CurrentStatementDate[16] = {};

    StatementLists Lists;
    // Where the run's files go: the account's folder (empty while the library names no plain account).
    std::string AccountFolder() const;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void Walk();
    bool Advance();
    void ParseDay(const std::string& statement);
    std::string CachePath(const char* date) const;
    void ShowReport();
    void ReportFailure(WPARAM text);
    void EndRun();
    bool running_ = false;
    StatementWalk walk_;
};

// The open settlement dialog, null while none is open.
extern TTongJiDlg* TongJiDlg;

// The dialog of the trading tree's 交易统计, shown modally over the owner.
void ShowSettlementReport(TComponent* owner);
