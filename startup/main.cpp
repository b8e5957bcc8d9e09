// The process entry of the terminal.
#include "analytics/options_calculator.h"
#include "board/inte_sort.h"
#include "board/report_form.h"
#include "charts/trend_form.h"
#include "charts/tech_form.h"
#include "core/current_packed_time.h"
#include "core/refer_mgr.h"
#include "core/workday_mgr.h"
#include "startup/process_entry.h"
#include "startup/program_entries.h"
#include "startup/util_data.h"
#include "win32/layer.h"
#include "win32/winuser.h"

int main(int argc, char** argv) {
    VxInitApplication(argc, argv);
    int code = 0;
    {
        // What static initialisation builds before the entry runs, in its order; destroyed in reverse at the end.
        CurrentPackedTime = PackedDateTime::FromValue(0);
        ReferMgr();
        WorkdayMgr();
        RegisterOptionsCalculator();
        // The quote board is the page's board view.
        RegisterQuoteBoard();
        RegisterTrendChart();
        RegisterTechChart();
        RegisterRankingBoard();
        FillProgramEntries();
        TUtilData utilData;
        code = WinMain();
    }
    VxShutdownApplication();
    return code;
}
