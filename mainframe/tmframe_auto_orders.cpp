// The automatic orders in the frame's controls: the order-script engine writes its lines to the script page's rich
// edit.
#include <string>

#include "controls/xp_rich_edit.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"

void TMFrame::BindAutoOrders() {
    TradeCalls& calls = Trade->Events().Calls();
    calls.AppendScriptLine = [this](const std::string& line) { XPRichEdit1->Lines->Add(line.c_str()); };
}
