// The statement parsers: each layout's sections, rows and totals into the record lists, over small hand-made
// statements; a run of days; cut lines and fields; flags that start fresh with each statement.
#include <gtest/gtest.h>

#include <string>

#include "tests/trading/settle_fixtures.h"
#include "trading/settle_statements.h"

namespace {

struct Parsed {
    StatementLists lists;
    StatementHolder holder;
};

Parsed Parse(StatementLayout layout, const std::string& text) {
    Parsed p;
    ParseStatement(layout, text, p.lists, p.holder);
    return p;
}

TEST(CustomerStatement, ReadsHeaderFundsTradesClosesAndHoldings) {
    const Parsed p = Parse(StatementLayout::Customer, settlefix::Customer());
    const StatementLists& l = p.lists;
    // The first 资产帐号 after the title only clears it; the row after the second one names the holder.
    EXPECT_STREQ(p.holder.AccountNo, "8001");
    EXPECT_STREQ(p.holder.CustomerName, "张三");
    // 5000 in, nothing out: one deposit; the funds row's "%" does not stop the row.
    EXPECT_EQ(l.ChuRuJin, (std::vector<double>{5000}));
    EXPECT_EQ(l.ShouXuFei, (std::vector<double>{12.5}));
    EXPECT_EQ(l.KeYongZiJin, (std::vector<double>{90000}));
    EXPECT_EQ(l.BaoZhengJin, (std::vector<double>{14987.5}));
    ASSERT_EQ(l.PriceBegin.size(), 2u);
    EXPECT_EQ(l.PriceBegin[0].Equity, 100000);
    EXPECT_STREQ(l.PriceBegin[0].Date, "20261214");
    EXPECT_EQ(l.PriceBegin[1].Equity, 104987.5);
    ASSERT_EQ(l.PriceEnd.size(), 1u);
    EXPECT_EQ(l.PriceEnd[0].Equity, 104987.5);

    ASSERT_EQ(l.ChengJiaoJiLu.size(), 2u);
    const StatementTrade& t = l.ChengJiaoJiLu[1];
    EXPECT_STREQ(t.TradeNo, "T002");
    EXPECT_STREQ(t.Direction, "卖");
    EXPECT_EQ(t.Price, 70500);
    EXPECT_EQ(t.Amount, 352500);
    EXPECT_STREQ(t.OpenClose, "平");
    EXPECT_EQ(t.Fee, 5);
    EXPECT_EQ(t.CloseProfit, 0);

    ASSERT_EQ(l.PingCangMingXi.size(), 1u);
    const CloseDetail& c = l.PingCangMingXi[0];
    EXPECT_STREQ(c.CloseNo, "T002");
    EXPECT_EQ(c.ClosePrice, 70500);
    EXPECT_EQ(c.OpenPrice, 70000);
    EXPECT_EQ(c.Volume, 1);
    EXPECT_EQ(c.PrevSettle, 69900);
    EXPECT_EQ(c.CloseProfit, 2500);
    EXPECT_STREQ(c.OpenDate, "20261210");

    ASSERT_EQ(l.ChiCangMingXiJsd.size(), 1u);
    EXPECT_STREQ(l.ChiCangMingXiJsd[0].Contract, "cu2601");
    EXPECT_EQ(l.ChiCangMingXiJsd[0].SettlePrice, 70200);
    EXPECT_EQ(l.ChiCangMingXiJsd[0].PositionProfit, 200);
    EXPECT_EQ(l.ChiCangMingXiJsd[0].Margin, 35000);
    EXPECT_EQ(l.ChiCangYingKui, (std::vector<double>{200}));
    EXPECT_EQ(l.PingCangYingKui, (std::vector<double>{2500}));
}

TEST(CustomerStatement, TwoDaysGiveTwoTotalsOneEndAndThreeEquityPoints) {
    StatementLists l;
    StatementHolder h;
    ParseCustomerStatement(settlefix::Customer("20261214", 100000, 104987.5), l, h);
    ParseCustomerStatement(settlefix::Customer("20261215", 104987.5, 106000), l, h);
    EXPECT_EQ(l.PingCangYingKui.size(), 2u);
    EXPECT_EQ(l.ShouXuFei.size(), 2u);
    ASSERT_EQ(l.PriceEnd.size(), 1u);
    EXPECT_STREQ(l.PriceEnd[0].Date, "20261215");
    ASSERT_EQ(l.PriceBegin.size(), 3u);
    EXPECT_EQ(l.PriceBegin[0].Equity, 100000);
    EXPECT_EQ(l.PriceBegin[2].Equity, 106000);
    // Holdings are those of the last day.
    EXPECT_EQ(l.ChiCangMingXiJsd.size(), 1u);
    EXPECT_STREQ(l.ChiCangMingXiJsd[0].Date, "20261215");
}

TEST(CustomerStatement, SectionsStartClosedInEachStatement) {
    // A day whose trades section has no 合计 must not read the next day's funds lines as trades.
    std::string broken = settlefix::Customer("20261214");
    broken = broken.substr(0, broken.find("合计  2\n"));
    StatementLists l;
    StatementHolder h;
    ParseCustomerStatement(broken, l, h);
    const size_t trades = l.ChengJiaoJiLu.size();
    ParseCustomerStatement(settlefix::Customer("20261215"), l, h);
    EXPECT_EQ(l.ChengJiaoJiLu.size(), trades + 2);
    EXPECT_EQ(l.PriceEnd[0].Equity, 104987.5);
}

TEST(FloatingStatement, TheTitleLineRereadsTheFileByTheFloatingRules) {
    const Parsed p = Parse(StatementLayout::Customer, settlefix::Floating());
    const StatementLists& l = p.lists;
    EXPECT_STREQ(p.holder.AccountNo, "8002");
    EXPECT_STREQ(p.holder.CustomerName, "李四");
    ASSERT_EQ(l.PriceBegin.size(), 2u);
    EXPECT_EQ(l.PriceBegin[0].Equity, 100000);
    EXPECT_EQ(l.PriceEnd[0].Equity, 101000);
    EXPECT_EQ(l.ChuRuJin, (std::vector<double>{-2000}));
    EXPECT_EQ(l.ShouXuFei, (std::vector<double>{10.5}));
    EXPECT_EQ(l.BaoZhengJin, (std::vector<double>{30000}));
    EXPECT_EQ(l.PingCangYingKui, (std::vector<double>{3010.5}));
    EXPECT_EQ(l.KeYongZiJin, (std::vector<double>{71000}));
    // The trades end at the line starting "0": the row after it is no trade.
    ASSERT_EQ(l.ChengJiaoJiLu.size(), 1u);
    EXPECT_STREQ(l.ChengJiaoJiLu[0].TradeNo, "T1");
    EXPECT_EQ(l.ChengJiaoJiLu[0].Price, 70500);
    EXPECT_EQ(l.ChengJiaoJiLu[0].Fee, 5.25);
    ASSERT_EQ(l.ChiCangMingXiJsd.size(), 2u);
    EXPECT_STREQ(l.ChiCangMingXiJsd[0].Contract, "rb2605");
    EXPECT_EQ(l.ChiCangMingXiJsd[0].SellVolume, 2);
    EXPECT_EQ(l.ChiCangYingKui, (std::vector<double>{120}));
}

TEST(SpacedStatement, ReadsWordsOfEachSection) {
    const Parsed p = Parse(StatementLayout::Spaced, settlefix::Spaced());
    const StatementLists& l = p.lists;
    EXPECT_STREQ(p.holder.AccountNo, "8001");
    EXPECT_STREQ(p.holder.CustomerName, "张三");
    ASSERT_EQ(l.TongJiRiQi.size(), 1u);
    EXPECT_STREQ(l.TongJiRiQi[0].Date, "20261214");
    // The start equity carries no date; the end equity the statement's.
    ASSERT_EQ(l.PriceBegin.size(), 2u);
    EXPECT_STREQ(l.PriceBegin[0].Date, "");
    EXPECT_EQ(l.PriceBegin[0].Equity, 100000);
    EXPECT_STREQ(l.PriceBegin[1].Date, "20261214");
    EXPECT_EQ(l.PriceEnd[0].Equity, 101000);
    EXPECT_EQ(l.KeYongZiJin, (std::vector<double>{80000}));
    EXPECT_EQ(l.ChuRuJin, (std::vector<double>{0}));
    EXPECT_EQ(l.ShouXuFei, (std::vector<double>{10}));
    EXPECT_EQ(l.BaoZhengJin, (std::vector<double>{21000}));
    EXPECT_EQ(l.PingCangYingKui, (std::vector<double>{1010}));
    // "共" ends the trades: the row after it is not read.
    ASSERT_EQ(l.ChengJiaoJiLu.size(), 1u);
    const StatementTrade& t = l.ChengJiaoJiLu[0];
    EXPECT_STREQ(t.Contract, "cu2601");
    EXPECT_STREQ(t.Hedge, "投");
    EXPECT_EQ(t.CloseProfit, 1010);
    EXPECT_EQ(t.Amount, 352500);
    ASSERT_EQ(l.PingCangMingXi.size(), 1u);
    EXPECT_EQ(l.PingCangMingXi[0].PrevSettle, 69900) << "the whole part only";
    EXPECT_STREQ(l.PingCangMingXi[0].OpenDate, "20261210");
    EXPECT_EQ(l.PingCangMingXi[0].CloseProfit, 500);
    ASSERT_EQ(l.ChiCangMingXiJsd.size(), 1u);
    EXPECT_EQ(l.ChiCangMingXiJsd[0].SettlePrice, 70200);
    EXPECT_STREQ(l.ChiCangMingXiJsd[0].Hedge, "投");
    EXPECT_EQ(l.ChiCangYingKui, (std::vector<double>{200}));
}

TEST(BarStatement, ReadsBarRowsAndLabelledTotals) {
    const Parsed p = Parse(StatementLayout::BarTable, settlefix::Bar());
    const StatementLists& l = p.lists;
    EXPECT_STREQ(p.holder.AccountNo, "8001");
    EXPECT_STREQ(p.holder.CustomerName, "张三");
    ASSERT_EQ(l.PriceBegin.size(), 2u);
    EXPECT_EQ(l.PriceBegin[0].Equity, 100000);
    EXPECT_EQ(l.PriceEnd[0].Equity, 101000);
    EXPECT_TRUE(l.ChuRuJin.empty()) << "a deposit below 1 is not taken";
    EXPECT_EQ(l.ShouXuFei, (std::vector<double>{10}));
    EXPECT_EQ(l.BaoZhengJin, (std::vector<double>{21000}));
    EXPECT_EQ(l.PingCangYingKui, (std::vector<double>{1010}));
    EXPECT_EQ(l.ChiCangYingKui, (std::vector<double>{200}));
    EXPECT_EQ(l.KeYongZiJin, (std::vector<double>{80000}));
    ASSERT_EQ(l.ChengJiaoJiLu.size(), 1u);
    EXPECT_STREQ(l.ChengJiaoJiLu[0].Contract, "cu2601");
    EXPECT_STREQ(l.ChengJiaoJiLu[0].TradeNo, "T1");
    EXPECT_EQ(l.ChengJiaoJiLu[0].CloseProfit, 1010);
    ASSERT_EQ(l.PingCangMingXi.size(), 1u);
    EXPECT_EQ(l.PingCangMingXi[0].PrevSettle, 69900);
    EXPECT_EQ(l.PingCangMingXi[0].ClosePrice, 70500);
    ASSERT_EQ(l.ChiCangMingXi.size(), 1u);
    EXPECT_STREQ(l.ChiCangMingXi[0].Contract, "rb2605");
    EXPECT_EQ(l.ChiCangMingXi[0].SellVolume, 2);
    EXPECT_EQ(l.ChiCangMingXi[0].Margin, 7000);
    EXPECT_STREQ(l.ChiCangMingXi[0].Hedge, "投");
}

TEST(BarStatement, SmallStartEquityAndRepeatedDate) {
    StatementLists l;
    StatementHolder h;
    ParseBarStatement(settlefix::Bar("20261214", "0.80", "2000"), l, h);
    // A start equity of at most 1 is not taken; the end equity is.
    ASSERT_EQ(l.PriceBegin.size(), 1u);
    EXPECT_EQ(l.PriceBegin[0].Equity, 101000);
    EXPECT_EQ(l.ChuRuJin, (std::vector<double>{2000}));
    // The same day again adds nothing after its 日期 line.
    ParseBarStatement(settlefix::Bar("20261214"), l, h);
    EXPECT_EQ(l.ChengJiaoJiLu.size(), 1u);
    EXPECT_EQ(l.ShouXuFei.size(), 1u);
    EXPECT_EQ(l.TongJiRiQi.size(), 1u);
}

TEST(StatementLines, OverLongLinesAreCutAndReadingGoesOn) {
    // A line longer than the reader's width loses its tail; the lines after it are still read.
    std::string text = settlefix::Customer();
    text.insert(text.find("成交记录"), std::string(5000, 'x') + "\n");
    const Parsed p = Parse(StatementLayout::Customer, text);
    EXPECT_EQ(p.lists.ChengJiaoJiLu.size(), 2u);
    EXPECT_EQ(p.lists.ChiCangMingXiJsd.size(), 1u);
}

TEST(StatementLines, FieldsAreCutToTheirWidth) {
    std::string text = settlefix::Customer();
    const std::string longNo = std::string(60, '9');
    const size_t at = text.find("T001");
    text.replace(at, 4, longNo);
    const Parsed p = Parse(StatementLayout::Customer, text);
    ASSERT_EQ(p.lists.ChengJiaoJiLu.size(), 2u);
    EXPECT_EQ(std::string(p.lists.ChengJiaoJiLu[0].TradeNo), std::string(31, '9'));
    EXPECT_EQ(p.lists.ChengJiaoJiLu[0].Price, 70000) << "the columns after a long one are still read";
    // A GBK character is never split.
    char field[4];
    CopyField(field, "卖卖");
    EXPECT_STREQ(field, "卖");
}

TEST(StatementLines, HeaderLinesCutShortAreReadAsFarAsTheyGo) {
    // A name label at a line's end, or an account label behind the name, leaves nothing to read after it.
    const std::string firstLine = "客户号:8001 客户名称:张三";
    for (const std::string header : {"客户号:8001 客户名称", "客户名称客户号:"}) {
        std::string text = settlefix::Spaced();
        text.replace(text.find(firstLine), firstLine.size(), header);
        const Parsed p = Parse(StatementLayout::Spaced, text);
        EXPECT_FALSE(p.lists.ChengJiaoJiLu.empty()) << header << ": the sections after it are still read";
    }
}

TEST(StatementLines, FiftyEmptyLinesEndTheStatement) {
    std::string text = settlefix::Customer();
    text.insert(text.find("成交记录"), std::string(50, '\n'));
    const Parsed p = Parse(StatementLayout::Customer, text);
    EXPECT_TRUE(p.lists.ChengJiaoJiLu.empty());
    EXPECT_EQ(p.lists.PingCangYingKui, (std::vector<double>{0}));
}

}  // namespace
