// The main window's side of the quote boards, the T-boards and the option filter, as their tests stand it in:
// what the boards tell it is recorded, what they ask is answered from a field.
#pragma once

#include <cstdint>
#include <vector>

#include "views/board_services.h"

namespace vxtest {

class RecordingBoardServices : public QuoteBoardServices {
  public:
    struct Notice {
        int code;
        uint32_t contract;
        int32_t a;
        int32_t b;
    };
    void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        notices.push_back({int(code), contract.ToInt(), a, b});
    }
    bool TrendChartFirst() override { return trendFirst; }
    void EditBlocks() override { ++blockEdits; }
    void BuildUserBlockMenu() override { ++menuBuilds; }
    void ClearLinkedMenuCheck() override { ++linkChecksCleared; }
    void PressReportButton() override { ++reportPresses; }
    bool EditTBoardColumns(TComponent*, OptionTableDefsBlock*) override {
        ++columnEdits;
        return false;
    }

    bool trendFirst = false;
    std::vector<Notice> notices;
    int blockEdits = 0;
    int menuBuilds = 0;
    int linkChecksCleared = 0;
    int reportPresses = 0;
    int columnEdits = 0;
};

}  // namespace vxtest
