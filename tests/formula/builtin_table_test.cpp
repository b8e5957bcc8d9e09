/*
 * Checks the built-in function table through lookups by name, by name with a length, and by index,
 * each copying a record into the caller's struct or returning the procedure pointer. Some tests
 * compare those records with literal values. Others walk the table itself and hold each lookup
 * against a plain scan, so they go on holding when entries are added in order.
 */
#include "formula/builtin_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>

TEST(BuiltinTable, FindsNamesInAnyCase) {
    BuiltinFunctionInfo a{}, b{}, c{};
    ASSERT_TRUE(FindBuiltinFunction("close", &a));
    ASSERT_TRUE(FindBuiltinFunction("Close", &b));
    ASSERT_TRUE(FindBuiltinFunction("CLOSE", &c));
    EXPECT_STREQ(a.name, "CLOSE");
    EXPECT_EQ(a.proc, c.proc);
    EXPECT_EQ(b.category, 1);
    // CLOSEX extends a real name, SAR_ is cut from SAR_VEXA, and ZZZ sorts after ZIG, the last
    // record, so a search must also end properly past the table's end.
    for (const char* missing : {"CLOSEX", "", "AAA", "ZZZ", "SAR_", "EMA3"})
        EXPECT_FALSE(FindBuiltinFunction(missing, &a)) << missing;
    EXPECT_EQ(GetBuiltinFunctionProc("CLOSEX"), nullptr);
}

TEST(BuiltinTable, BinarySearchAgreesWithLinearSearch) {
    for (int i = 0; i < GetBuiltinFunctionCount(); ++i) {
        BuiltinFunctionInfo record{};
        ASSERT_TRUE(GetBuiltinFunctionAt(i, &record));
        if (i > 0) {
            // Strictly less, so two names differing only in case fail as well. strcasecmp compares
            // in lower case, which puts '_' (0x5F) before the letters; an entry placed by
            // upper-case order could break this.
            EXPECT_LT(strcasecmp(BuiltinFunctionTable[i - 1].name, record.name), 0) << record.name;
        }
        BuiltinFunctionInfo found{};
        ASSERT_TRUE(FindBuiltinFunction(record.name, &found)) << record.name;
        EXPECT_STREQ(found.name, record.name);
        EXPECT_NE(found.proc, nullptr);
        // Every name with one byte more or less is found exactly when a linear search finds it.
        std::string name = record.name;
        // For MA the probes are MAX, MA0 and M. MAX is itself a function, so the expected answer
        // has to come from the scan and can't be a fixed false. A one-letter name also gives an
        // empty probe.
        for (std::string probe : {name + "X", name + "0", name.substr(0, name.size() - 1)}) {
            bool linear = false;
            for (const auto& r : BuiltinFunctionTable) linear = linear || strcasecmp(r.name, probe.c_str()) == 0;
            EXPECT_EQ(FindBuiltinFunction(probe.c_str(), &found), linear) << probe;
        }
    }
}

TEST(BuiltinTable, AliasesShareOneProcedure) {
    const char* pairs[][2] = {{"EMA2", "WMA"},
                              {"C", "CLOSE"},
                              {"H", "HIGH"},
                              {"L", "LOW"},
                              {"O", "OPEN"},
                              {"V", "VOL"},
                              {"IF", "IFELSE"},
                              {"ISLASTBAR", "ISLASTPERIOD"},
                              {"ISCONTRACT", "ISSTOCK"}};
    for (auto& p : pairs) EXPECT_EQ(GetBuiltinFunctionProc(p[0]), GetBuiltinFunctionProc(p[1])) << p[0];
    // Without these two counter-checks, a table giving one procedure to all names would pass the
    // loop above.
    EXPECT_NE(GetBuiltinFunctionProc("MA"), GetBuiltinFunctionProc("EMA"));
    EXPECT_NE(GetBuiltinFunctionProc("C"), GetBuiltinFunctionProc("O"));
}

TEST(BuiltinTable, IndexAndSpanLimits) {
    BuiltinFunctionInfo record{};
    ASSERT_TRUE(GetBuiltinFunctionAt(99, &record));
    EXPECT_STREQ(record.name, "ZIG");
    EXPECT_EQ(record.flags, 3);
    // The fill pattern shows whether a failed lookup writes to the record: index 100 is one past
    // the last, and the name must keep its 0x5A.
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_FALSE(GetBuiltinFunctionAt(100, &record));
    EXPECT_EQ(record.name[0], 0x5A);
    EXPECT_FALSE(FindBuiltinFunctionN("ABCDEFGHIJKLMNOP", 16, &record));
    EXPECT_EQ(GetBuiltinFunctionProcN("ABSXXXXXXXXXXXXX", 16), nullptr);
    // The length ends the name, so a parser can pass a pointer into the formula: 2 bytes of
    // "MA(C,5)" find MA.
    EXPECT_TRUE(FindBuiltinFunctionN("MA(C,5)", 2, &record));
    EXPECT_STREQ(record.name, "MA");
    ASSERT_TRUE(FindBuiltinFunction("BARSCOUNT", &record));
    EXPECT_EQ(record.minArgs, 0);
    EXPECT_EQ(record.maxArgs, 1);
    ASSERT_TRUE(FindBuiltinFunction("MAX", &record));
    EXPECT_EQ(record.maxArgs, 16);
}

TEST(BuiltinTable, HelpTextsFollowThePattern) {
    BuiltinFunctionInfo record{};
    ASSERT_TRUE(FindBuiltinFunction("C", &record));
    EXPECT_STREQ(record.help, "求收盘价。\n用法：C\n参数：无。");
    ASSERT_TRUE(FindBuiltinFunction("ABS", &record));
    EXPECT_STREQ(record.help, "求绝对值。\n用法：ABS(X)\n参数：X可为变量或常数。\n示例：ABS(-17)返回17。");
    for (const auto& r : BuiltinFunctionTable) {
        EXPECT_NE(std::strstr(r.help, "\n用法："), nullptr) << r.name;
        EXPECT_TRUE(r.category >= 1 && r.category <= 10) << r.name;
    }
    ASSERT_TRUE(FindBuiltinFunction("SAR_VEXA", &record));
    // size() counts bytes, not characters, so the cut falls exactly at the end of the expected
    // prefix.
    EXPECT_EQ(std::string(record.help).substr(0, std::string("抛物转向（衡舟传统算法）。").size()),
              "抛物转向（衡舟传统算法）。");
    EXPECT_STREQ(DrawKeywordTable[29].help, "加（正）。\n说明：进行加法运算或定义一个正数。");
    EXPECT_EQ(DrawKeywordTable[8].flags, 2);
    EXPECT_EQ(DrawKeywordTable[10].flags, 2);
    EXPECT_STREQ(DrawKeywordTable[42].name, "\"\"");
}
