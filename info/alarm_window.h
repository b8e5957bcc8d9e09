// TAlarmWin, the triggered-alarm window: the fired items, newest in the list first, with the price now and the
// reason; the stop of the sounds and the trend chart of a fired contract.
#pragma once

#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_string_grid.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"

class AlarmWindows;
struct AlarmData;

// The four cells of a fired item: name, trigger time, the contract's last price now and the reason.
void TriggeredAlarmCells(const AlarmData& item, std::string (&cells)[4]);

class TAlarmWin : public TForm {
  public:
    TAlarmWin(AlarmWindows& windows);

    void Refresh();
    void XPButton1Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);
    void XPButton3Click(TObject* Sender);
    void XPButton4Click(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TXPStringGrid* AlarmGrid = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TXPButton* XPButton4 = nullptr;  // 中止声音
    TXPButton* XPButton1 = nullptr;  // 查看走势
    TXPButton* XPButton2 = nullptr;  // 设置
    TXPButton* XPButton3 = nullptr;  // 关闭
    // The contract of each data row, in row order.
    std::vector<STKPTR> RowContracts;

  private:
    AlarmWindows& windows_;
};
