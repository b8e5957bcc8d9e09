// The process entry of the terminal.
#include <cstring>

#include "analytics/options_calculator.h"
#include "core/current_packed_time.h"
#include "core/refer_mgr.h"
#include "core/workday_mgr.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/page_views.h"
#include "options/tboard_view.h"
#include "startup/process_entry.h"
#include "startup/util_data.h"
#include "win32/layer.h"
#include "win32/winuser.h"

int main(int argc, char** argv) {
    VxInitApplication(argc, argv);
    // A process that faulted starts the program again only to show its report.
    if (argc == 3 && strcmp(argv[1], kCrashReportSwitch) == 0) {
        const int report = RunCrashReportMode(argv[2]);
        VxShutdownApplication();
        return report;
    }
    int code = 0;
    {
        // What static initialisation builds before the entry runs, in its order; destroyed in reverse at the end.
        CurrentPackedTime = PackedDateTime::FromValue(0);
        ReferMgr();
        WorkdayMgr();
        RegisterOptionsCalculator();
        RegisterPageViews();
        UseContractPicker();
        TUtilData utilData;
        code = WinMain();
    }
    VxShutdownApplication();
    return code;
}
