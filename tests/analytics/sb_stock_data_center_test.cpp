// The status-bar stock rows: settings with their built-in defaults, the fixed fourth row, unknown markets.
#include "analytics/sb_stock_data_center.h"

#include <gtest/gtest.h>

#include "core/window_messages.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// Writes a settings file, runs Init on the stock rows and compares label, contract, market and
// column with literal rows. Build has to succeed first, since the expected contracts come from the
// fixture's markets. The cases go from no settings to partly valid ones and then to repeated Init
// calls on one object.
class StatusRows : public OptionTable {
  protected:
    StatusRows() { EXPECT_TRUE(Build()); }
    void Settings(const std::string& section) { tree.Tree().WriteFile("VexaUser/Setting.ini", section); }
    struct Row {
        std::string label;
        std::string code;  // empty: no contract
        int market;
        int32_t column;
    };
    // The ASSERT on a missing contract returns from this helper alone: the column check is
    // skipped, but the calling test carries on with its next row.
    static void Expect(const SBStockDataCenter& rows, int row, const Row& want) {
        EXPECT_EQ(rows.GetLabel(row), want.label) << row;
        NAMEITEM* item = rows.GetNameItem(row);
        if (want.code.empty()) {
            EXPECT_EQ(item, nullptr) << row;
        } else {
            ASSERT_NE(item, nullptr) << row;
            EXPECT_EQ(item->code, want.code) << row;
            EXPECT_EQ(+item->market, want.market) << row;
        }
        EXPECT_EQ(rows.GetColumnId(row), want.column) << row;
    }
};

TEST_F(StatusRows, DefaultsWithoutSettings) {
    SBStockDataCenter rows;
    PostBox box;
    rows.Init(box.Handle());
    std::vector<MSG> posted = box.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_DATACENTER_INIT);
    EXPECT_EQ(posted[0].wParam, 2u);
    EXPECT_EQ(rows.GetRowCount(), 4);
    Expect(rows, 0, {"沪", "000001", 0, 8});
    Expect(rows, 1, {"深", "399001", 1, 8});
    Expect(rows, 2, {"300", "000300", 0, 8});
    Expect(rows, 3, {"300", "000300", 0, 8});
    EXPECT_EQ(rows.GetLabel(4), "");
    EXPECT_EQ(rows.GetNameItem(-1), nullptr);
    EXPECT_EQ(rows.GetColumnId(9), 0);
}

TEST_F(StatusRows, SettingsReplaceRowsThatSplitIntoFourFields) {
    // The last field selects the column: 1 gives 59 and 0 gives 7, while a default row has 8.
    // Market id 1000 comes back as market index 0.
    Settings(
        "[StatusBar]\nStock1=上证,1000,000001\nStock2=五十,1000,000016,1\nStock3=中证,1000,000300,0\n"
        "Stock4=X,1001,399001,1\n");
    SBStockDataCenter rows;
    rows.Init(nullptr);
    Expect(rows, 0, {"沪", "000001", 0, 8});  // three fields: the default row
    Expect(rows, 1, {"五十", "000016", 0, 59});
    Expect(rows, 2, {"中证", "000300", 0, 7});
    Expect(rows, 3, {"300", "000300", 0, 8});  // fixed, whatever Stock4 says
}

TEST_F(StatusRows, UnknownMarketOrCodeKeepsTheContractTheRowHad) {
    Settings("[StatusBar]\nStock1=甲,9999,000001,5\nStock2=乙,1001,999999,x\nStock3=丙,abc,000300,1\n");
    SBStockDataCenter rows;
    rows.Init(nullptr);
    Expect(rows, 0, {"甲", "", 0, 8});
    Expect(rows, 1, {"乙", "", 0, 7});  // a selector that is no number reads as 0
    Expect(rows, 2, {"丙", "", 0, 59});

    // Empty settings load the defaults, so row 0 holds 000001. The next Init finds no market 9999:
    // it replaces the label but leaves that contract, where a fresh object above had none.
    Settings("");
    rows.Init(nullptr);
    Settings("[StatusBar]\nStock1=甲,9999,000001,5\n");
    rows.Init(nullptr);
    Expect(rows, 0, {"甲", "000001", 0, 8});
}

}  // namespace
