// A market table with options of every exchange form, built through the real initialisation in a temporary
// runtime tree, with helpers to find contracts by code and to set their prices.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data_center.h"
#include "core/calc_center.h"
#include "core/user_path.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

// One instrument with its trading code (the extra code of a futures market).
struct Contract {
    std::string code, name;
    uint8_t variety;
    // At most 20 bytes of this reach the extra code file; an empty code becomes a field of zero
    // bytes.
    std::string tradeCode;
    int32_t divisor = 1000;  // the price scale
    uint8_t decimals = 2;
};

inline MarketSetup OptionMarket(int16_t id, uint8_t kind, const std::string& folder,
                                std::vector<VarietySetup> varieties) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.varieties = std::move(varieties);
    return m;
}

// Positions: 0 sse (1000), 1 szse (1001, with stock options), 2 shfe (2000, side-first codes), 3 dce (2100,
// dashed codes), 4 czce (2200, side-infix codes), 5 cffex (2300, index options).
inline std::vector<MarketSetup> OptionMarkets() {
    // One pair of sessions is shared by all the varieties below, so no market differs in its
    // trading hours.
    std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
    return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}),
            OptionMarket(1001, 0, "szse", {{1, "ZS", day}, {111, "QQ", day}}),
            OptionMarket(2000, 1, "shfe", {{100, "SR", day}, {110, "SRO", day}}),
            OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}}),
            OptionMarket(2200, 1, "czce", {{100, "SR", day}, {110, "SRO", day}}),
            OptionMarket(2300, 1, "cffex", {{100, "IF", day}, {112, "IO", day}})};
}

// Contracts of one folder, in the order in which they enter both the name table and the extra code
// file. Variety 1 is used only in folders whose market lists two varieties; an unknown folder gets
// an empty list.
inline std::vector<Contract> DefaultContracts(const std::string& folder) {
    if (folder == "sse")
        return {{"000001", "上证指数", 0, ""}, {"000300", "沪深300", 0, ""}, {"000016", "上证50", 0, ""}};
    if (folder == "szse") return {{"399001", "深证成指", 0, ""}, {"10000001", "50ETF购3月", 1, ""}};
    // The options embed the future's trading code and not its table code: C2800SR707 ends in
    // SR707, while the future is listed as SR1707.
    if (folder == "shfe")
        return {{"SR1707", "沪糖1707", 0, "SR707"},
                {"C2800SR707", "沪糖购2800", 1, "C2800SR707"},
                {"p2800SR707", "沪糖沽2800", 1, "p2800SR707"},
                {"C28SR707", "沪糖购28", 1, "C28SR707"}};
    // Besides regular codes such as m1707-P-2700, the list holds one that stops after the side
    // (m1707-P) and one with doubled dashes, to exercise the code parsing. The option names are
    // empty, so a contract can be told only by its code.
    if (folder == "dce")
        return {{"m1707", "豆粕1707", 0, "m1707"},          {"m1709", "豆粕1709", 0, "m1709"},
                {"m1707-P-2700", "", 1, "m1707-P-2700"},    {"m1707-C-2800", "", 1, "m1707-C-2800"},
                {"m1709-C-2900", "", 1, "m1709-C-2900"},    {"m1707-P", "", 1, "m1707-P"},
                {"m1707--C--2600", "", 1, "m1707--C--2600"}};
    // SR707c carries a longer trading code, SR707c6000, so the two codes of a contract cannot be
    // swapped unnoticed here. X1 and X1C5000 are a pair whose code has no month.
    if (folder == "czce")
        return {{"SR1707", "白糖1707", 0, "SR707"},
                {"CU1712", "铜1712", 0, "CU1712"},
                {"SR707C6000", "", 1, "SR707C6000"},
                {"SR707c", "", 1, "SR707c6000"},
                {"CU1712P47000", "", 1, "CU1712P47000"},
                {"X1", "无月份", 0, "X1"},
                {"X1C5000", "", 1, "X1C5000"}};
    // The options start with IO while the future starts with IF. The irregular ones are
    // HO1705-C-2500, with no HO future in the list, IOX-C-3300 without month digits, IO1705
    // without side and strike, and a lower-case code.
    if (folder == "cffex")
        return {{"IF1705", "沪深1705", 0, "IF1705"},       {"IO1705-C-3300", "", 1, "IO1705-C-3300"},
                {"IO1705-P-3300", "", 1, "IO1705-P-3300"}, {"HO1705-C-2500", "", 1, "HO1705-C-2500"},
                {"IOX-C-3300", "", 1, "IOX-C-3300"},       {"IO1705", "", 1, "IO1705"},
                {"io1706-c-3400", "", 1, "io1706-c-3400"}};
    return {};
}

// Lays the trading codes end to end in fields of 21 bytes without separators, so contract i starts
// at byte i * 21 and the order must be that of the name table.
inline std::string ExtraCodeBytes(const std::vector<Contract>& contracts) {
    std::string bytes;
    for (const Contract& c : contracts) {
        std::string field(21, '\0');
        // Copying at most 20 of the 21 bytes keeps a terminating zero in every field: SR707 fills
        // 5 bytes and leaves 16 zeros.
        memcpy(&field[0], c.tradeCode.data(), c.tradeCode.size() < 20 ? c.tradeCode.size() : 20);
        bytes += field;
    }
    return bytes;
}

// The constructor writes the default contracts into the tree; a test may then write its own
// contracts or option lists, and calls Build before it uses the lookups, which read the built
// tables.
class OptionTable : public ::testing::Test {
  protected:
    explicit OptionTable(std::vector<MarketSetup> markets = OptionMarkets()) : tree(markets) {
        // UserPath is a global buffer, so its old text is kept for the destructor to put back for
        // later tests.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        for (const MarketSetup& m : markets) Contracts(m.folder, DefaultContracts(m.folder));
    }
    // The centers are emptied in the body, while the tree member still exists; members are
    // destroyed only after it.
    ~OptionTable() override {
        DataCenter::FreeInstance();
        CalcCenter::Instance()->Clear();
        strcpy(UserPath, savedUserPath_);
    }
    // Writes both files from one list, so that the nth name and the nth trading code belong to the
    // same contract.
    void Contracts(const std::string& folder, const std::vector<Contract>& contracts) {
        std::vector<InstrumentSetup> names;
        for (const Contract& c : contracts) names.push_back({c.code, c.name, c.variety, c.divisor, c.decimals});
        tree.NameTable(folder, names);
        tree.DataFile(folder + "/nametble.vx", ExtraCodeBytes(contracts));
    }
    void OptionList(const std::string& folder, const std::string& xml) { tree.DataFile(folder + "/option.xml", xml); }
    bool Build() { return tree.Init(); }

    static OptionsDataCenter* Index() {
        return static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
    }
    static OptionsCalculator* Calculator() { return GetOptionsCalculator(); }
    // The reference of a contract by market position and code; an invalid one when it is absent.
    static STKPTR Ref(int market, const char* code) {
        // A missing contract is recorded as a failure without ending the test, since a function
        // that returns a value cannot use the ASSERT macros.
        NAMEITEM* item = FindInstrument(code, market);
        EXPECT_NE(item, nullptr) << code;
        STKPTR p;
        p.market = 255;
        p.variety = 255;
        p.index = 0xFFFF;
        return item ? STKPTR(item) : p;
    }
    static std::string CodeOf(const NAMEITEM* item) { return item ? item->code : "(null)"; }
    // Keeps the order of the list, so a test can compare the sequence as well as the content.
    static std::vector<std::string> Codes(const std::vector<STKPTR>& list) {
        std::vector<std::string> out;
        for (const STKPTR& p : list) out.push_back(CodeOf(GetNameItem(p)));
        return out;
    }
    // Writes straight into the market's quote record in stored integer units. The previous
    // settlement is cleared, and so is the previous close unless one is given, so no earlier price
    // lingers.
    static void SetLast(const STKPTR& p, int32_t last, int32_t prevClose = 0) {
        QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
        q.last = last;
        q.prevClose = prevClose;
        q.prevSettlement = 0;
    }

    MarketTree tree;

  private:
    char savedUserPath_[260];
};

}  // namespace vxtest
