// The account's contract shortcuts and quick-order key slots, read back after a restart, the per-contract setting
// key and the product group label, and the tradable contract lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/trade_account.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"

namespace {

// Account settings are written as files into a temporary program tree, loaded through the real
// functions and compared, both in memory and as bytes on disk. AccountFiles covers the contract
// shortcuts in Consign.ini and the key slots in OptionShortcut.dat for account 8001. ContractKeys
// sets up a small market so that setting keys and group labels can draw on quote names, and the
// last test looks contracts up in a plain array. A restart is played by dropping the arrays and
// loading again, so only what reached the files survives.
class AccountFiles : public ::testing::Test {
  protected:
    // Replaces the whole file. The [UI] section in front is there so that a test can check that
    // saving the shortcuts leaves other sections alone.
    void Consign(const std::string& shortcuts) {
        tree_.WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\nWndHeight=200\r\n[ShortCut]\r\n" + shortcuts);
    }
    // Flattens the store into one text, so a single comparison covers count, order and content.
    static std::string Listed(const EArray<ShortContractName>& s) {
        std::string text;
        for (int i = 0; i < s.GetCount(); ++i)
            text += std::string(s.GetItems()[i].shortcut) + "=" + s.GetItems()[i].code + ";";
        return text;
    }

    vxtest::RuntimeTree tree_;
    tradetest::Account8001 account_;
};

// Reading stops at the first missing number, but a value that is present without a usable code is
// only skipped. In the second case sc2 and sc3 are passed over and sc4 is read, then the missing
// sc5 hides sc6. Only the first comma separates, so "cu2405,x" is one code. Texts too long are
// cut, the shortcut to 7 characters and the code to 29.
TEST_F(AccountFiles, ShortcutsAreReadUpToTheFirstGapSkippingValuesWithoutACode) {
    struct Case {
        const char* section;
        const char* loaded;
    };
    for (const Case& c : std::vector<Case>{
             {"sc1=ag,ag2406\r\nsc3=ru,ru2409\r\n", "ag=ag2406;"},
             {"sc1=ag,ag2406\r\nsc2=nocomma\r\nsc3=x,\r\nsc4=ru,ru2409\r\nsc6=zn,zn2405\r\n", "ag=ag2406;ru=ru2409;"},
             {"sc1=abcdefghij,cu2405,x\r\n", "abcdefg=cu2405,x;"},
             {"sc1=s,0123456789012345678901234567890123\r\n", "s=01234567890123456789012345678;"},
             {"", ""}}) {
        Consign(c.section);
        EArray<ShortContractName> shortcuts(32);
        LoadContractShortcuts(shortcuts);
        EXPECT_EQ(Listed(shortcuts), c.loaded) << c.section;
    }
}

// The section holds 34 entries for a store made with 32 places. Entry 33 needs the store to grow,
// which the fault prevents. The 32 already read stay, and a single message covers both lost
// entries.
TEST_F(AccountFiles, AShortcutStoreThatCannotGrowKeepsWhatWasRead) {
    std::string section;
    for (int i = 1; i <= 34; ++i)
        section += "sc" + std::to_string(i) + "=s" + std::to_string(i) + ",c" + std::to_string(i) + "\r\n";
    Consign(section);
    EArray<ShortContractName> shortcuts(32);
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    {
        // The fault is confined to this block, so the checks after it run with allocation working
        // again.
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        LoadContractShortcuts(shortcuts);
    }
    EXPECT_EQ(shortcuts.GetCount(), 32);
    EXPECT_STREQ(shortcuts.GetItems()[31].code, "c32");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，部分快捷键设置未能读入。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    // Masking looks only at the two wanted flags; other bits in the type are not judged.
    EXPECT_EQ(boxes.Asked()[0].type & (MB_ICONWARNING | MB_TOPMOST), UINT(MB_ICONWARNING | MB_TOPMOST));
}

TEST_F(AccountFiles, BothShortcutStoresReadBackUnchangedAfterARestart) {
    Consign("sc1=a,a2405\r\nsc2=b,b2405\r\nsc3=c,c2405\r\n");
    {
        EArray<ShortContractName> shortcuts(32);
        LoadContractShortcuts(shortcuts);
        // Takes out a and b. The remaining c moves from sc3 to sc1 and the new entry becomes sc2,
        // so an sc3 left in the file would come back as a third shortcut.
        shortcuts.Delete(0, 2);
        ShortContractName added{};
        strcpy(added.shortcut, "tt");
        strcpy(added.code, "TF2406");
        shortcuts.Add(added);
        ASSERT_TRUE(SaveContractShortcuts(shortcuts));
        EArray<OptionShortcut> keys(16);
        LoadOptionShortcuts(keys);
        // No save is called for the keys: setting a slot has to write the file itself, or the
        // reload below would not find the change. Slot 0 replaces a default, while slot 9 is new
        // and makes a tenth record.
        SetOptionShortcut(keys, 0, '7', 0);
        SetOptionShortcut(keys, 9, 'q', 1);
    }
    EArray<ShortContractName> shortcuts(32);
    LoadContractShortcuts(shortcuts);
    EXPECT_EQ(Listed(shortcuts), "c=c2405;tt=TF2406;") << "the section holds the store, no old sc3 left over";
    EXPECT_NE(tree_.ReadFile("VexaUser/8001/Consign.ini").find("WndHeight=200"), std::string::npos);
    EArray<OptionShortcut> keys(16);
    LoadOptionShortcuts(keys);
    ASSERT_EQ(keys.GetCount(), 10);
    char key;
    int32_t parameter;
    FindOptionShortcut(keys, 0, key, &parameter);
    EXPECT_EQ(key, '7');
    FindOptionShortcut(keys, 9, key, &parameter);
    EXPECT_EQ(key, 'q');
    EXPECT_EQ(parameter, 1);
    // Ten records of 8 bytes.
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/OptionShortcut.dat").size(), 80u);
}

TEST_F(AccountFiles, AFreshAccountGetsTheDefaultKeyTable) {
    std::filesystem::create_directories(tree_.User() + "/8001/tradelog");  // made by the login's trade log
    EArray<OptionShortcut> keys(16);
    LoadOptionShortcuts(keys);
    const std::string file = tree_.ReadFile("VexaUser/8001/OptionShortcut.dat");
    // The slot byte is a literal of its own because an octal escape would swallow the digit after
    // it: "\01" is one byte, not two. The length of 72, nine records of 8 bytes, is given
    // explicitly since the text would otherwise end at its first nul.
    const std::string expected = std::string(
        "\0"
        "1\0\0\0\0\0\0"
        "\1"
        "3\0\0\1\0\0\0"
        "\2"
        "1\0\0\0\0\0\0"
        "\3"
        "3\0\0\1\0\0\0"
        "\4"
        "2\0\0\2\0\0\0"
        "\5"
        "1\0\0\0\0\0\0"
        "\6"
        "2\0\0\0\0\0\0"
        "\7"
        "3\0\0\0\0\0\0"
        "\10"
        "4\0\0\0\0\0\0",
        72);
    EXPECT_EQ(file, expected);
    struct Case {
        int slot;
        char key;
        int32_t parameter;
    };
    for (const Case& c : std::vector<Case>{{4, '2', 2}, {1, '3', 1}, {8, '4', 0}, {12, 0, 0}, {-1, 0, 0}}) {
        // Starting from values no case expects shows that both outputs are written even when the
        // slot is not found, as for 12 and -1, where they become 0.
        char key = 'x';
        int32_t parameter = 99;
        FindOptionShortcut(keys, c.slot, key, &parameter);
        EXPECT_EQ(key, c.key) << c.slot;
        EXPECT_EQ(parameter, c.parameter) << c.slot;
    }
}

TEST_F(AccountFiles, AKeyFileOfAPartRecordIsSetAsideForTheDefaults) {
    // 13 bytes are one whole record and 5 bytes of a second. The intact first record is not used
    // either: slot 0 must give the default '1' and not the '9' stored here.
    tree_.WriteFile("VexaUser/8001/OptionShortcut.dat", std::string("\0"
                                                                    "9\0\0\0\0\0\0"
                                                                    "\1"
                                                                    "8\0\0\0",
                                                                    13));
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    EArray<OptionShortcut> keys(16);
    LoadOptionShortcuts(keys);
    EXPECT_EQ(keys.GetCount(), 9);
    char key;
    // The parameter may be left out by passing null.
    FindOptionShortcut(keys, 0, key, nullptr);
    EXPECT_EQ(key, '1');
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/OptionShortcut.old").size(), 13u) << "kept to look at, never deleted";
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/OptionShortcut.dat").size(), 72u);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(AccountFiles, WithoutAnAccountNothingIsReadOrWritten) {
    // The call reports success but delivers an id that is not accepted as an account. The keys
    // then come from the defaults, and saving is refused with false.
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        strcpy(id, "..");
        return 0;
    };
    EArray<OptionShortcut> keys(16);
    LoadOptionShortcuts(keys);
    EXPECT_EQ(keys.GetCount(), 9) << "the defaults, for this run only";
    EXPECT_FALSE(SaveOptionShortcuts(keys));
    EXPECT_FALSE(tree_.Exists("VexaUser/OptionShortcut.dat"));
}

CContractInfo Contract(const char* code, uint32_t stkptr = kInvalidStkPtr) {
    CContractInfo c;
    memset(&c, 0, sizeof c);
    // Copies at most the field's size and adds no terminator, so a code of 32 characters fills the
    // field completely. snprintf would cut its last character and the full-field cases would test
    // nothing.
    memcpy(c.code, code, strnlen(code, sizeof c.code));
    c.stkptr = stkptr;
    return c;
}

class ContractKeys : public ::testing::Test {
  protected:
    ContractKeys() : market_({Futures()}) {}
    static vxtest::MarketSetup Futures() {
        vxtest::MarketSetup m;
        m.id = 2100;
        m.kind = 1;
        m.folder = "dce";
        m.varieties = {{100, "A", {{900, 1500}}}};
        return m;
    }
    // The table is written before Init, which reads it. Quote refers to these rows by position: 0
    // is a1205 and 1 is cu1205.
    void SetUp() override {
        market_.NameTable("dce", {{"a1205", "豆一1205"}, {"cu1205", "沪铜 1205"}});
        market_.Tree().WriteFile("vexa/cfg/holiday.ini", "");
        ASSERT_TRUE(market_.Init());
    }
    // Rewrites the settings file between cases without a new Init, so the switch has to take
    // effect on the following call.
    void Switch(bool on) {
        market_.Tree().WriteFile("vexa/cfg/usersetting.ini",
                                 std::string("[Parameter]\r\nSelectContractTwice=") + (on ? "1" : "0") + "\r\n");
    }
    uint32_t Quote(int index) { return STKPTR(&GetMarket(0)->nameTable[index]).ToInt(); }

    vxtest::MarketTree market_;
};

// With the switch on, contracts of one product share a key: cu1205 gives "cu", and the label takes
// the quote name without its month. SR105C5000 keeps its full code as key but is still grouped
// under "SR". With the switch off, key and label use the full code. A code of 12 characters still
// finds its group, while one of 13 falls under the catch-all label.
TEST_F(ContractKeys, SettingKeyAndGroupLabelByCodeAndSwitch) {
    struct Case {
        const char* code;
        int quote;  // -1: no quote contract
        bool on;
        const char* key;
        const char* label;
    };
    // Declared outside the table because the cases hold only a pointer into it. It fills the code
    // field without a terminator, yet the key must come back as a proper C string.
    const std::string longCode(32, 'x');
    for (const Case& c : std::vector<Case>{{"cu1205", 1, true, "cu", "cu 沪铜"},
                                           {"IF1203", -1, true, "IF", "IF"},
                                           {"SR105C5000", -1, true, "SR105C5000", "SR"},
                                           {"a1205", 0, true, "a", "a  豆一"},
                                           {"cu1205", 1, false, "cu1205", "cu1205 沪铜 1205"},
                                           {"a1205", 0, false, "a1205", "a1205 豆一1205"},
                                           {"SR105C50001X", -1, true, "SR105C50001X", "SR"},
                                           {"SR105C500012X", 0, true, "SR105C500012X", "其它"},
                                           {longCode.c_str(), -1, false, longCode.c_str(), "其它"}}) {
        Switch(c.on);
        const CContractInfo contract = Contract(c.code, c.quote < 0 ? kInvalidStkPtr : Quote(c.quote));
        EXPECT_STREQ(ContractSettingKey(contract), c.key) << c.code << " " << c.on;
        char label[32];
        // Filled with a visible character, so a label written without its terminator would show up
        // in the comparison.
        memset(label, 'Z', sizeof label);
        ContractGroupLabel(contract, label);
        EXPECT_STREQ(label, c.label) << c.code << " " << c.on;
    }
}

// Two codes differing only in case are stored, and the lookup must return the first of them. A
// mere beginning such as "cu240" is no match, and a null code gives null.
TEST(TradeContracts, FoundByCodeWithoutRegardToCaseFirstOneWins) {
    EArray<CContractInfo> contracts(64);
    contracts.Add(Contract("cu2405"));
    contracts.Add(Contract("CU2405"));
    const std::string full(32, 'y');
    contracts.Add(Contract(full.c_str()));
    EXPECT_EQ(FindTradeContract(contracts, "Cu2405"), &contracts.GetItems()[0]);
    EXPECT_EQ(FindTradeContract(contracts, full.c_str()), &contracts.GetItems()[2]) << "a code filling its field";
    EXPECT_EQ(FindTradeContract(contracts, "cu240"), nullptr);
    EXPECT_EQ(FindTradeContract(contracts, nullptr), nullptr);
}

}  // namespace
