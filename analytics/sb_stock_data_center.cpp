// The status-bar stock center.
#include "analytics/sb_stock_data_center.h"

#include <cstdio>

#include "analytics/decimal_text.h"
#include "core/common_calculator.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/winuser.h"

namespace {

// Holds the status-bar rows in three parallel vectors, for label, contract and column, that share
// the row number. Init sizes them before it fills them, because SetRow ignores a row beyond the
// current size. Each row text has four comma-separated fields: label, market code, instrument code
// and column selector.
constexpr int kRows = 4;
const char* const kDefaultRows[kRows] = {"沪,1000,000001,2", "深,1001,399001,2", "300,1000,000300,2",
                                         "300,1000,000300,2"};

// A reference that leads nowhere: no market sits at position 255.
STKPTR NoContract() {
    STKPTR p;
    p.market = 255;
    p.variety = 255;
    p.index = 0xFFFF;
    return p;
}

std::vector<std::string> SplitRow(const std::string& text) {
    std::vector<std::string> fields;
    CommonCalculator().SplitString(text.c_str(), ",", fields);
    return fields;
}

}  // namespace

int SBStockDataCenter::Init(HWND window) {
    if (window) PostMessageA(window, WM_DATACENTER_INIT, 2, 0);
    rowCount_ = kRows;
    labels_.resize(kRows);
    // resize gives the placeholder only to added elements, so a repeated Init keeps the earlier
    // contracts until SetRow finds new ones.
    contracts_.resize(kRows, NoContract());
    columnIds_.resize(kRows, 0);
    for (int row = 0; row < 3; ++row) LoadRow(row, kDefaultRows[row]);
    SetRow(3, kDefaultRows[3]);
    return 0;
}

void SBStockDataCenter::LoadRow(int row, const char* defaultText) {
    char key[24];
    // Rows count from 0 but the setting names from 1: row 0 reads "Stock1".
    snprintf(key, sizeof key, "Stock%d", row + 1);
    std::string value = ConfigureMgr::Instance()->GetString(CFG_SETTING, "StatusBar", key, defaultText, false);
    // A setting without exactly four fields is replaced by the default as a whole, never field by
    // field.
    SetRow(row, SplitRow(value).size() == 4 ? value : std::string(defaultText));
}

void SBStockDataCenter::SetRow(int row, const std::string& text) {
    std::vector<std::string> fields = SplitRow(text);
    if (fields.size() != 4 || row < 0 || row >= static_cast<int>(labels_.size())) return;
    labels_[row] = fields[0];
    int16_t id = static_cast<int16_t>(DecimalValue(fields[1].c_str()));
    if (TMarketData* market = GetMarketByCode(id)) {
        if (NAMEITEM* item = FindInstrument(fields[2].c_str(), market->marketIndex)) contracts_[row] = STKPTR(item);
    }
    int32_t selector = DecimalValue(fields[3].c_str());
    // Selector 0 gives column 7 and 1 gives column 59; every other value, such as the 2 in the
    // defaults, gives 8.
    columnIds_[row] = selector == 0 ? kColumnVolume : selector == 1 ? kColumnOpenInterest : kColumnAmount;
}

std::string SBStockDataCenter::GetLabel(int row) const {
    return row >= 0 && row < static_cast<int>(labels_.size()) ? labels_[row] : std::string();
}

NAMEITEM* SBStockDataCenter::GetNameItem(int row) const {
    // The leading :: is needed: without it the name would resolve to this member, which takes a
    // row number.
    return row >= 0 && row < static_cast<int>(contracts_.size()) ? ::GetNameItem(contracts_[row]) : nullptr;
}

int32_t SBStockDataCenter::GetColumnId(int row) const {
    return row >= 0 && row < static_cast<int>(columnIds_.size()) ? columnIds_[row] : 0;
}
