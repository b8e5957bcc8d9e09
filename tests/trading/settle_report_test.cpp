// The trading report: close statistics from trades or details, the mark-to-market total, the equity chart's points
// and axis, and the page's sections and cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trading/settle_report.h"
#include "vcl/graphic.h"
#include "win32/wingdi.h"

namespace {

// Checks the report's calculations, its chart and its HTML without any statement files. Trade and
// Close build records with only the fields the tests need, and the tests put them into a
// StatementLists, the one structure that the calculations fill and the page writer reads.
// BuildCloseStatistics therefore has to run before WriteReport wherever a test expects statistics
// on the page. The chart tests draw into a bitmap and probe single pixels, so their coordinates
// hold for a 400 by 220 chart only.
StatementTrade Trade(const char* contract, const char* direction, const char* openClose, const char* no, double profit,
                     int volume = 1) {
    StatementTrade t{};
    CopyField(t.Contract, contract);
    CopyField(t.Direction, direction);
    CopyField(t.OpenClose, openClose);
    CopyField(t.TradeNo, no);
    t.CloseProfit = profit;
    t.Volume = volume;
    return t;
}

// The default dates make a position closed on a later day than it was opened. Passing equal dates
// gives a same-day close, for which the page leaves the previous settlement empty.
CloseDetail Close(const char* contract, const char* direction, const char* no, double profit,
                  const char* closeDate = "20261214", const char* openDate = "20261210") {
    CloseDetail c{};
    CopyField(c.Contract, contract);
    CopyField(c.Direction, direction);
    CopyField(c.CloseNo, no);
    CopyField(c.CloseDate, closeDate);
    CopyField(c.OpenDate, openDate);
    c.CloseProfit = profit;
    c.Volume = 1;
    c.OpenPrice = 70000;
    c.ClosePrice = 70500;
    c.PrevSettle = 69900;
    return c;
}

size_t Count(const std::string& page, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches are counted too.
    for (size_t at = page.find(part); at != std::string::npos; at = page.find(part, at + 1)) ++n;
    return n;
}

TEST(CloseStatistics, TradesMatchedByNumberGetTheirDetailsProfit) {
    StatementLists l;
    // T1 opens a position and must not be counted. T2 has two details, 300 and -100, yet remains
    // one close with a profit of 200; T3 is a buy that closes a short at a loss.
    l.ChengJiaoJiLu = {Trade("cu2601", "买", "开", "T1", 0), Trade("cu2601", "卖", "平", "T2", 0),
                       Trade("rb2605", "买", "平", "T3", 0)};
    l.PingCangMingXi = {Close("cu2601", "卖", "T2", 300), Close("cu2601", "卖", "T2", -100),
                        Close("rb2605", "买", "T3", -50)};
    BuildCloseStatistics(l, 1);
    ASSERT_EQ(l.PingCangTongJi.size(), 2u);
    const ContractCloseStats& cu = l.PingCangTongJi[0];
    EXPECT_STREQ(cu.Contract, "cu2601");
    // Groups[0] covers all closes of the contract. The checks here and in the next test place long
    // closes in 1, profitable long closes in 2, short closes in 4, profitable short ones in 5 and
    // losing short ones in 6.
    EXPECT_EQ(cu.Groups[0].Count, 1);
    EXPECT_EQ(cu.Groups[0].Profit, 200) << "the sum of both details";
    EXPECT_EQ(cu.Groups[1].Count, 1) << "a sell closes a long";
    EXPECT_EQ(cu.Groups[2].Count, 1);
    const ContractCloseStats& rb = l.PingCangTongJi[1];
    EXPECT_EQ(rb.Groups[4].Count, 1);
    EXPECT_EQ(rb.Groups[6].Profit, -50);
}

TEST(CloseStatistics, LayoutTwoCountsDetailsAndZeroIsAProfit) {
    StatementLists l;
    // The trade closes a long while both details close shorts. The trade would show up in
    // Groups[1], so the 0 expected there proves that layout 2 counts the details alone.
    l.ChengJiaoJiLu = {Trade("cu2601", "卖", "平", "T2", 0)};
    l.PingCangMingXi = {Close("cu2601", "买", "", 0), Close("cu2601", "买", "", 0)};
    BuildCloseStatistics(l, 2);
    ASSERT_EQ(l.PingCangTongJi.size(), 1u);
    EXPECT_EQ(l.PingCangTongJi[0].Groups[0].Count, 2);
    EXPECT_EQ(l.PingCangTongJi[0].Groups[5].Count, 2) << "short closes of 0 count as profits";
    EXPECT_EQ(l.PingCangTongJi[0].Groups[1].Count, 0);
}

TEST(CloseStatistics, AProfitAlreadyPrintedStopsTheMatching) {
    StatementLists l;
    // T1 already carries a profit, so the details are not consulted at all. Had T2 taken its 300,
    // the total would be 800 instead of 500.
    l.ChengJiaoJiLu = {Trade("cu2601", "卖", "平", "T1", 500), Trade("cu2601", "卖", "平", "T2", 0)};
    l.PingCangMingXi = {Close("cu2601", "卖", "T2", 300)};
    BuildCloseStatistics(l, 0);
    EXPECT_EQ(l.PingCangTongJi[0].Groups[0].Profit, 500);
}

TEST(CloseStatistics, VolumesOfAWholeRunAddUpPastTheWidthOfOneRow) {
    StatementLists l;
    const int32_t most = INT32_MAX;
    l.ChengJiaoJiLu = {Trade("cu2601", "卖", "平", "T1", 10, most), Trade("cu2601", "卖", "平", "T2", 10, most)};
    BuildCloseStatistics(l, 0);
    ASSERT_EQ(l.PingCangTongJi.size(), 1u);
    // Twice INT32_MAX is 4294967294, which no 32-bit signed sum can hold. The cast comes before
    // the multiplication so that the expected value does not overflow either.
    EXPECT_EQ(l.PingCangTongJi[0].Groups[0].Volume, 2 * int64_t(most));
    const std::string page = WriteReport(l, {}, 0);
    EXPECT_NE(page.find(std::to_string(2 * int64_t(most))), std::string::npos) << "the total is printed whole";
}

TEST(MarkToMarket, EndPlusFeesLessStartDepositsAndClosingProfit) {
    StatementLists l;
    l.PriceBegin = {{"", 100000}, {"20261214", 104000}};
    l.PriceEnd = {{"20261214", 104000}};
    l.ShouXuFei = {10, 20};
    l.ChuRuJin = {5000, -1000};
    l.PingCangYingKui = {300, -100};
    ComputeMarkToMarketTotal(l);
    // Worked through: end 104000 plus fees 30, less start 100000, net deposits 5000 - 1000 = 4000
    // and closing profit 300 - 100 = 200, gives -170.
    EXPECT_EQ(l.DingShiYingKuiHuiZong, (std::vector<double>{104000 + 30 - 100000 - 4000 - 200}));
    StatementLists empty;
    // A run without any data still gets one total, 0, rather than an empty list.
    ComputeMarkToMarketTotal(empty);
    EXPECT_EQ(empty.DingShiYingKuiHuiZong, (std::vector<double>{0}));
}

COLORREF Pixel(TBitmap& b, int x, int y) {
    return GetPixel(b.CanvasDc(), x, y);
}

// Searches a 5 by 5 square for the curve's exact colour, so a point may land up to two pixels away
// through rounding or line width.
bool CurveNear(TBitmap& b, int x, int y) {
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (Pixel(b, x + dx, y + dy) == RGB(255, 127, 40)) return true;
    return false;
}

TEST(EquityChart, TwoPointsLieAtTheEnds) {
    TBitmap chart;
    // The file does not exist; the chart must still come out at the size that the pixel positions
    // below rely on.
    LoadChartTemplate("no such template.bmp", chart);
    ASSERT_EQ(chart.GetWidth(), 400);
    ASSERT_EQ(chart.GetHeight(), 220);
    // 100000 and 110000: the axis runs from the one to the other.
    DrawEquityChart({{"", 100000}, {"20261214", 110000}}, chart);
    // The lower equity sits at the bottom left and the higher at the top right. The third probe is
    // the middle of the straight line between them: x (61 + 364) / 2 and y (181 + 26) / 2, about
    // 212 and 104.
    EXPECT_TRUE(CurveNear(chart, 61, 181));
    EXPECT_TRUE(CurveNear(chart, 364, 26));
    EXPECT_TRUE(CurveNear(chart, 212, 104));
    // The grid line at the last point, none right of the label limit.
    EXPECT_EQ(Pixel(chart, 365, 100), RGB(219, 217, 218));
}

TEST(EquityChart, CrowdedPointsGetNoGridLine) {
    TBitmap chart;
    chart.SetSize(400, 220);
    std::vector<EquityPoint> points;
    // 31 points leave 30 gaps over roughly 305 pixels, about 10 each, too narrow for a label at
    // every point.
    for (int i = 0; i < 31; ++i) points.push_back({"20261201", 100000.0 + i * 10});
    DrawEquityChart(points, chart);
    // Point 30 is at 365 and gets a line; point 29 (x 354) lies right of the limit and gets none.
    EXPECT_EQ(Pixel(chart, 365, 60), RGB(219, 217, 218));
    EXPECT_NE(Pixel(chart, 354, 60), RGB(219, 217, 218));
    // Point 29 is 290 above the lowest. On an axis spanning 10000 over the 155 pixels from 181 up
    // to 26, that is about 4.5 pixels, hence a height near 177.
    EXPECT_TRUE(CurveNear(chart, 354, 177)) << "the curve still passes through it";
}

TEST(EquityChart, OddRangesDrawWithoutFault) {
    // All equities below 0.01 (axis to 10000), a minimum below 0, amounts far too large for pixels.
    for (const std::vector<EquityPoint>& points :
         {std::vector<EquityPoint>{{"", 0}, {"", 0.001}}, std::vector<EquityPoint>{{"", -1234}, {"", 5000}},
          std::vector<EquityPoint>{{"", -1e300}, {"", 1e300}}}) {
        TBitmap chart;
        chart.SetSize(400, 220);
        DrawEquityChart(points, chart);
        // The line at the right edge shows that the chart was still drawn; the first equity in the
        // message tells which set failed.
        EXPECT_EQ(Pixel(chart, 365, 100), RGB(219, 217, 218)) << points[0].Equity;
    }
    // Near zero the axis tops at 10000, so both points lie on its floor.
    TBitmap low;
    low.SetSize(400, 220);
    DrawEquityChart({{"", 0}, {"", 0.001}}, low);
    // 0.001 on an axis of 10000 is far less than a pixel, so even the middle of the curve stays on
    // the floor at 181.
    EXPECT_TRUE(CurveNear(low, 212, 181));
    // One point stands alone at the right end.
    TBitmap one;
    one.SetSize(400, 220);
    DrawEquityChart({{"20261214", 5000}}, one);
    EXPECT_EQ(Pixel(one, 365, 100), RGB(219, 217, 218));
    EXPECT_NE(Pixel(one, 60, 100), RGB(219, 217, 218));
}

TEST(ReportPage, SectionsFollowWhatTheRunHolds) {
    StatementLists l;
    // The angle brackets in the name test the escaping: raw, they would be read as a tag.
    const ReportHeading heading{"张<三>", "8001", "20261201", "20261214"};
    std::string page = WriteReport(l, heading, 1);
    EXPECT_NE(page.find("charset=gbk"), std::string::npos);
    EXPECT_NE(page.find("张&lt;三&gt;"), std::string::npos);
    EXPECT_EQ(page.find(">交易统计</div>"), std::string::npos);
    EXPECT_EQ(page.find(">期末持仓</div>"), std::string::npos);
    EXPECT_EQ(Count(page, ">0</td>"), 8u) << "every summary value 0 but the greyed one";
    EXPECT_NE(page.find("<font color=\"#AAAAAA\">0</font>"), std::string::npos);
    EXPECT_NE(page.find("src=\".\\images\\Report_05.bmp\""), std::string::npos);

    // Closing details without trades: no statistics, the closes are listed.
    l.PingCangMingXi = {Close("cu2601", "买", "", 0, "20261214", "20261214"), Close("cu2601", "卖", "", 1234.5)};
    page = WriteReport(l, heading, 1);
    EXPECT_EQ(page.find(">交易统计</div>"), std::string::npos);
    EXPECT_NE(page.find(">转让记录</div>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"green\">0</span>"), std::string::npos) << "0 shows green";
    EXPECT_NE(page.find("<span class=\"red\">1234.5</span>"), std::string::npos);
    // The close on its opening day leaves 昨结 empty; the other shows it.
    EXPECT_EQ(Count(page, ">69900</td>"), 1u);
}

TEST(ReportPage, ShortOnlyHoldingAndAmounts) {
    StatementLists l;
    // Zeroed first, so the buy volume and buy average stay 0, and the page must show those as
    // blank cells instead of zeros.
    StatementHolding h{};
    CopyField(h.Exchange, "SHFE");
    CopyField(h.Contract, "rb2605");
    h.SellVolume = 2;
    h.SellAverage = 3500;
    h.SettlePrice = 3480;
    h.PositionProfit = 12345678;
    h.Margin = 7000;
    l.ChiCangMingXiJsd = {h};
    const std::string page = WriteReport(l, {}, 1);
    const size_t start = page.find(">期末持仓</div>");
    ASSERT_NE(start, std::string::npos);
    // Cut down to this one table, so that an equal cell elsewhere on the page cannot satisfy the
    // checks.
    const std::string section = page.substr(start, page.find("</table>", start) - start);
    // Row one: 买持 and 买均价 empty; row two: the settlement under 卖均价 only.
    EXPECT_NE(section.find("<td bgcolor=\"#f5f5f5\">rb2605</td>\r\n<td bgcolor=\"#f5f5f5\">&nbsp;</td>\r\n"
                           "<td bgcolor=\"#f5f5f5\">2</td>"),
              std::string::npos);
    EXPECT_NE(
        section.find("期末结算价</td>\r\n<td bgcolor=\"#FFFFFF\">&nbsp;</td>\r\n<td bgcolor=\"#FFFFFF\">3480</td>"),
        std::string::npos);
    EXPECT_NE(section.find("1.23457e+07"), std::string::npos);
    // Amounts keep six significant digits and drop trailing zeros. 1234.5 fits as it is, while
    // 12345678 has eight digits and turns into exponent form.
    EXPECT_EQ(GeneralAmount(1234.5), "1234.5");
    EXPECT_EQ(GeneralAmount(12345678), "1.23457e+07");
}

TEST(ReportPage, StatisticsRowsAndTotal) {
    StatementLists l;
    // The trade has no number and there are no details, so its profit stays 0. It still counts as
    // a close, and as a sell it belongs to the long side checked below.
    l.ChengJiaoJiLu = {Trade("cu2601", "卖", "平", "", 0)};
    BuildCloseStatistics(l, 1);
    const std::string page = WriteReport(l, {}, 1);
    EXPECT_NE(page.find("id=\"table5\""), std::string::npos);
    EXPECT_NE(page.find("<strong>总计</strong>"), std::string::npos);
    EXPECT_EQ(Count(page, "<td bgcolor=\"#f7f5be\">"), 8u) << "one contract's all-closes row";
    EXPECT_NE(page.find("<td bgcolor=\"#f5f5f5\"><span class=\"red\"><strong>多头</strong></span></td>"),
              std::string::npos);
    EXPECT_NE(page.find("<strong>0.00</strong>"), std::string::npos);
}

}  // namespace
