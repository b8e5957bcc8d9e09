// The status-bar stock center: four rows, each a label, a contract and a quote column; rows 0 to 2 from the
// user's StatusBar settings with built-in defaults, row 3 always the CSI 300 index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "marketdata/stkptr.h"

// Quote columns a row may show.
constexpr int32_t kColumnVolume = 7;
constexpr int32_t kColumnAmount = 8;
constexpr int32_t kColumnOpenInterest = 59;

class SBStockDataCenter : public CommonDataCenter {
  public:
    SBStockDataCenter() = default;
    int Init(HWND window) override;

    int32_t GetRowCount() const { return rowCount_; }
    // Empty, null or 0 for a row outside the table.
    std::string GetLabel(int row) const;
    NAMEITEM* GetNameItem(int row) const;
    int32_t GetColumnId(int row) const;

    void LoadRow(int row, const char* defaultText);
    void SetRow(int row, const std::string& text);

  private:
    int32_t rowCount_ = 0;
    std::vector<std::string> labels_;
    std::vector<STKPTR> contracts_;
    std::vector<int32_t> columnIds_;
};
