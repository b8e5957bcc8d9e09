// The trading report.
#include "trading/settle_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "vcl/graphic.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Indexes ContractCloseStats::Groups, so the order must match how that array is filled and read.
// The two sides are split again by outcome.
enum Group { kAll, kLong, kLongProfit, kLongLoss, kShort, kShortProfit, kShortLoss };

// Adds one close to the contract's statistics, in three groups at once: all, its side, and that
// side's profit or loss. Selling 2 lots at -150 adds one close, 2 lots and -150 to kAll, kLong and
// kLongLoss. A contract seen for the first time is appended, so the report lists contracts in the
// order of their first close.
void Account(StatementLists& lists, const char* contract, const char* direction, int32_t volume, double profit) {
    auto it = std::find_if(lists.PingCangTongJi.begin(), lists.PingCangTongJi.end(),
                           [&](const ContractCloseStats& s) { return strcmp(s.Contract, contract) == 0; });
    if (it == lists.PingCangTongJi.end()) {
        ContractCloseStats fresh{};
        CopyField(fresh.Contract, contract);
        lists.PingCangTongJi.push_back(fresh);
        // push_back may move the elements, so the iterator is taken again.
        it = lists.PingCangTongJi.end() - 1;
    }
    auto add = [&](Group g) {
        it->Groups[g].Count += 1;
        it->Groups[g].Volume += volume;
        it->Groups[g].Profit += profit;
    };
    add(kAll);
    // A close of exactly nothing counts with the profits.
    if (strstr(direction, "卖")) {
        // A closing sale ends a long position, and any other direction is taken as ending a short
        // one.
        add(kLong);
        add(profit >= 0 ? kLongProfit : kLongLoss);
    } else {
        add(kShort);
        add(profit >= 0 ? kShortProfit : kShortLoss);
    }
}

bool Opening(const StatementTrade& t) {
    return strstr(t.OpenClose, "开") != nullptr;
}

double Sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// An empty list counts as 0, so the sums built on it need no test of their own.
double FirstEquity(const std::vector<EquityPoint>& v) {
    return v.empty() ? 0 : v.front().Equity;
}

// Pixels from amounts that may be far outside the plot.
int Pixel(double v) {
    // Converting a NaN, an infinity or a value outside int's range to int is undefined, so the
    // first two become 0 and the rest is clamped first.
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(v, -30000.0, 30000.0));
}

double Power10(int p) {
    return std::pow(10.0, p);
}

// --- The page -------------------------------------------------------------------------------------------------

constexpr const char* kGrey = "#f5f5f5";
constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kTotal = "#ecf9ff";

// Collects the page as one string, a CRLF after each line. Nothing checks the nesting: SectionOpen
// must be paired with SectionClose, and the callers write the tr tags around their cells. Headers
// writes a complete row, but TotalFirst leaves its row open for the total cells and the caller's
// closing tag.
struct Page {
    std::string out;

    void Line(const std::string& s) {
        out += s;
        out += "\r\n";
    }
    void SectionOpen(const char* title, const char* tableAttributes) {
        Line("<div class=\"report_contect_nav\">" + std::string(title) + "</div>");
        Line("<div class=\"report_contect_zi report_tab2\">");
        Line(std::string("<table ") + tableAttributes + ">");
    }
    void SectionClose() {
        Line("</table>");
        Line("</div>");
    }
    void Headers(std::initializer_list<const char*> titles) {
        Line("<tr>");
        for (const char* t : titles)
            Line(std::string("<td bgcolor=\"#13658c\"><span class=\"write\">") + t + "</span></td>");
        Line("</tr>");
    }
    // A value cell; the value is markup already.
    void Cell(const char* colour, const std::string& value) {
        Line(std::string("<td bgcolor=\"") + colour + "\">" + (value.empty() ? "&nbsp;" : value) + "</td>");
    }
    // Always a white cell. Only an amount above zero is red; zero is green here, although Account
    // counts it with the profits.
    void Profit(double v) {
        Line(std::string("<td bgcolor=\"#FFFFFF\"><span class=\"") + (v > 0 ? "red" : "green") + "\">" +
             GeneralAmount(v) + "</span></td>");
    }
    void TotalFirst(const char* word) {
        Line("<tr>");
        Line(std::string("<td bgcolor=\"") + kTotal + "\"><strong>" + word + "</strong></td>");
    }
    void TotalCell(const std::string& value) {
        Line(std::string("<td bgcolor=\"") + kTotal + "\">" +
             (value.empty() ? "&nbsp;" : "<strong>" + value + "</strong>") + "</td>");
    }
    // Fills the columns that have no total, so the amounts after them stay under their headings.
    void TotalEmpty(int n) {
        for (int i = 0; i < n; ++i) TotalCell("");
    }
};

std::string Count(int64_t v) {
    return std::to_string(v);
}

// A group without closes or lots has a zero divisor and shows "0.0" instead of dividing.
std::string Average(double profit, int64_t divisor) {
    return divisor == 0 ? "0.0" : GeneralAmount(profit / divisor);
}

// Writes the head, the account lines and the summary table. It leaves the report_main and
// report_contect divs open for the later sections; WriteReportFooter closes them. The style sheet
// and the chart picture are named by relative paths, so both must lie beside the saved page.
void WriteReportHeader(Page& p, const StatementLists& l, const ReportHeading& h) {
    p.Line(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
    p.Line("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    p.Line("<head>");
    // The page is GBK: saying so keeps a browser from guessing.
    p.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />");
    p.Line("<title>交易及账户报告</title>");
    p.Line("<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\" />");
    p.Line("</head>");
    p.Line("<body>");
    p.Line("<div class=\"report_main\">");
    p.Line("<div class=\"report_bt\">交易账户报告</div>");
    p.Line("<div class=\"report_contect\">");
    p.Line("<div class=\"report_contect_title\">");
    p.Line("<table width=\"100%\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">");
    p.Line("<tr>");
    p.Line("<td width=\"4%\"><br /></td>");
    p.Line("<td width=\"59%\">账号: " + HtmlText(h.AccountNo) + "<br /></td>");
    p.Line("<td width=\"37%\">&nbsp;</td>");
    p.Line("</tr>");
    p.Line("<tr>");
    p.Line("<td>&nbsp;</td>");
    p.Line("<td>姓名: " + HtmlText(h.CustomerName) + "</td>");
    p.Line("<td>统计区间: " + HtmlText(h.StartDate) + "-" + HtmlText(h.EndDate) + "</td>");
    p.Line("</tr>");
    p.Line("</table>");
    p.Line("</div>");

    p.Line("<div class=\"report_contect_nav\">账户概要</div>");
    p.Line("<div class=\"report_contect_zi report_tab1\">");
    p.Line("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    p.Line("<tr>");
    p.Line("<td width=\"41%\">");
    p.Line("<table width=\"95%\" cellspacing=\"1\" style=\"background:#dcdcdc;\">");
    struct Row {
        const char* label;
        bool shown;
        double value;
        bool wide;
    };
    // Balances take the first entry of their list, while close profit, fees and deposits are
    // summed over the whole list. Every value is evaluated even when its row is not shown, so
    // front() needs its own test for an empty list.
    const Row rows[] = {
        {"最初账户净值", !l.PriceBegin.empty(), FirstEquity(l.PriceBegin), true},
        {"期末账户净值", !l.PriceEnd.empty(), FirstEquity(l.PriceEnd), true},
        {"可用资金", !l.KeYongZiJin.empty(), l.KeYongZiJin.empty() ? 0 : l.KeYongZiJin.front(), true},
        {"持仓占用保证金", !l.BaoZhengJin.empty(), l.BaoZhengJin.empty() ? 0 : l.BaoZhengJin.front(), true},
        {"盯市盈亏汇总", !l.DingShiYingKuiHuiZong.empty(),
         l.DingShiYingKuiHuiZong.empty() ? 0 : l.DingShiYingKuiHuiZong.front(), true},
        {"转让盈亏", !l.PingCangYingKui.empty(), Sum(l.PingCangYingKui), false},
        {"手续费", !l.ShouXuFei.empty(), Sum(l.ShouXuFei), false},
        {"出入金", !l.ChuRuJin.empty(), Sum(l.ChuRuJin), false},
        {"持仓浮动盈亏", !l.ChiCangYingKui.empty(), l.ChiCangYingKui.empty() ? 0 : l.ChiCangYingKui.front(), true},
    };
    for (int i = 0; i < 9; ++i) {
        const Row& r = rows[i];
        // A plain "0" means the statement gave no such figure; a figure that is really zero prints
        // as "0.00".
        const std::string value = r.shown ? FixedAmount(r.value) : "0";
        const bool grey = i == 8;
        const std::string label = grey ? "<font color=\"#AAAAAA\">" + std::string(r.label) + "</font>" : r.label;
        const std::string shown = grey ? "<font color=\"#AAAAAA\">" + value + "</font>" : value;
        p.Line("<tr>");
        p.Line(std::string("<td bgcolor=\"#FFFFFF\"") + (i == 0 ? " width=\"61%\"" : "") + ">" + label + "</td>");
        // The first row sets the column widths, so it keeps the attribute even when its list is
        // empty.
        const bool wide = r.wide && (i == 0 || r.shown);
        p.Line(std::string("<td bgcolor=\"#FFFFFF\"") + (wide ? " width=\"39%\"" : "") + ">" + shown + "</td>");
        p.Line("</tr>");
    }
    p.Line("</table>");
    p.Line("</td>");
    p.Line("<td width=\"59%\" align=\"right\" valign=\"middle\">");
    p.Line("<img src=\".\\images\\Report_05.bmp\" />");
    p.Line("</td>");
    p.Line("</tr>");
    p.Line("</table>");
    p.Line("</div>");
}

// The trades decide whether the section appears, but its rows come from PingCangTongJi, so
// BuildCloseStatistics must have run before. With trades but no closes, only the headings and a
// zero total row are written.
void WriteTradeStatistics(Page& p, const StatementLists& l) {
    if (l.ChengJiaoJiLu.empty()) return;
    p.SectionOpen("交易统计", "border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" id=\"table5\"");
    p.Headers({"品种", "多空", "盈亏", "交易次数", "手数", "净利润", "平均每次利润", "平均每手利润"});
    struct Row {
        const char* colour;
        const char* side;
        const char* outcome;
        Group group;
    };
    // Seven rows per contract: the bold overall row, then each side followed by its profits and
    // losses. A side's name stands only on its first row, and the contract only on the overall
    // row.
    const Row rows[] = {
        {"#f7f5be", "", "", kAll},
        {kGrey, "<span class=\"red\"><strong>多头</strong></span>", "", kLong},
        {kWhite, "", "<span class=\"red\">盈利</span>", kLongProfit},
        {kGrey, "", "<span class=\"green\">亏损</span>", kLongLoss},
        {kWhite, "<span class=\"green\"><strong>空头</strong></span>", "", kShort},
        {kGrey, "", "<span class=\"red\">盈利</span>", kShortProfit},
        {kWhite, "", "<span class=\"green\">亏损</span>", kShortLoss},
    };
    int64_t count = 0, volume = 0;
    double profit = 0;
    for (const ContractCloseStats& s : l.PingCangTongJi) {
        for (const Row& r : rows) {
            const CloseGroup& g = s.Groups[r.group];
            const bool strong = r.group == kAll;
            auto value = [&](const std::string& v) { return strong ? "<strong>" + v + "</strong>" : v; };
            p.Line("<tr>");
            // The contract is escaped before the strong tags go around it, because Cell writes its
            // value as markup.
            p.Cell(r.colour, strong ? value(HtmlText(s.Contract)) : "");
            p.Cell(r.colour, r.side);
            p.Cell(r.colour, r.outcome);
            p.Cell(r.colour, value(Count(g.Count)));
            p.Cell(r.colour, value(Count(g.Volume)));
            p.Cell(r.colour, value(GeneralAmount(g.Profit)));
            // The same profit is divided first by closes, then by lots: 300 from 2 closes of 6
            // lots in all gives 150 and 50.
            p.Cell(r.colour, value(Average(g.Profit, g.Count)));
            p.Cell(r.colour, value(Average(g.Profit, g.Volume)));
            p.Line("</tr>");
        }
        // Only kAll is totalled. The other groups hold the same closes again, and adding them
        // would count each close three times.
        count += s.Groups[kAll].Count;
        volume += s.Groups[kAll].Volume;
        profit += s.Groups[kAll].Profit;
    }
    p.TotalFirst("总计");
    p.TotalEmpty(2);
    p.TotalCell(Count(count));
    p.TotalCell(Count(volume));
    p.TotalCell(GeneralAmount(profit));
    // The total row uses two fixed decimals, unlike the contract rows, and shows 0.00 when there
    // was no close.
    p.TotalCell(FixedAmount(count < 1 ? 0 : profit / count));
    p.TotalCell(FixedAmount(volume < 1 ? 0 : profit / volume));
    p.Line("</tr>");
    p.SectionClose();
}

constexpr const char* kPlainTable = "width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"";

// The holdings' 合计 row, its empty cells before the profit and margin, and the section's end.
void HoldingTotals(Page& p, int emptyBefore, double profit, double margin) {
    p.TotalFirst("合计");
    // The row has emptyBefore + 4 cells: the word, the empty cells, two amounts and a last empty
    // one. So 6 fits the table of 10 columns and 4 the one of 8; a new column must change the
    // number too.
    p.TotalEmpty(emptyBefore);
    p.TotalCell(GeneralAmount(profit));
    p.TotalCell(GeneralAmount(margin));
    p.TotalEmpty(1);
    p.Line("</tr>");
    p.SectionClose();
}

// Chooses list and table by layoutValue. A nonzero layout takes ChiCangMingXiJsd and gives each
// holding two rows, with the settlement price under the average price; zero takes ChiCangMingXi
// with one row each. An empty list writes no section at all, and only the chosen list is looked
// at.
void WriteEndPositions(Page& p, const StatementLists& l, int layoutValue) {
    if (layoutValue != 0) {
        if (l.ChiCangMingXiJsd.empty()) return;
        p.SectionOpen("期末持仓", kPlainTable);
        p.Headers({"交易所", "商品", "买持", "卖持", "日期", "买均价", "卖均价", "持仓盈亏", "占用保证金", "投保"});
        double profit = 0, margin = 0;
        for (const StatementHolding& h : l.ChiCangMingXiJsd) {
            // A side with less than one lot leaves its volume and price cells empty rather than
            // showing zeros.
            const bool buys = h.BuyVolume >= 1, sells = h.SellVolume >= 1;
            p.Line("<tr>");
            p.Cell(kGrey, HtmlText(h.Exchange));
            p.Cell(kGrey, HtmlText(h.Contract));
            p.Cell(kGrey, buys ? Count(h.BuyVolume) : "");
            p.Cell(kGrey, sells ? Count(h.SellVolume) : "");
            p.Cell(kGrey, HtmlText(h.Date));
            p.Cell(kGrey, buys ? GeneralAmount(h.BuyAverage) : "");
            p.Cell(kGrey, sells ? GeneralAmount(h.SellAverage) : "");
            p.Cell(kGrey, "");
            p.Cell(kGrey, GeneralAmount(h.Margin));
            p.Cell(kGrey, HtmlText(h.Hedge));
            p.Line("</tr>");
            p.Line("<tr>");
            // Second row of the holding. These four cells stand under exchange, contract and the
            // two volumes, so that the settlement prices fall below the averages.
            for (int i = 0; i < 4; ++i) p.Cell(kWhite, "");
            p.Cell(kWhite, "期末结算价");
            p.Cell(kWhite, buys ? GeneralAmount(h.SettlePrice) : "");
            p.Cell(kWhite, sells ? GeneralAmount(h.SettlePrice) : "");
            p.Profit(h.PositionProfit);
            p.Cell(kWhite, "");
            p.Cell(kWhite, "");
            p.Line("</tr>");
            profit += h.PositionProfit;
            margin += h.Margin;
        }
        HoldingTotals(p, 6, profit, margin);
        return;
    }
    if (l.ChiCangMingXi.empty()) return;
    p.SectionOpen("期末持仓", kPlainTable);
    p.Headers({"商品", "买持", "买均价", "卖持", "卖均价", "持仓盈亏", "占用保证金", "投保"});
    double profit = 0, margin = 0;
    // One row per holding here, so the colour alternates by holding; in the other table it
    // separates the two rows of a pair.
    bool grey = true;
    for (const BarHolding& h : l.ChiCangMingXi) {
        const char* colour = grey ? kGrey : kWhite;
        grey = !grey;
        const bool buys = h.BuyVolume >= 1, sells = h.SellVolume >= 1;
        p.Line("<tr>");
        p.Cell(colour, HtmlText(h.Contract));
        p.Cell(colour, buys ? Count(h.BuyVolume) : "");
        p.Cell(colour, buys ? GeneralAmount(h.BuyAverage) : "");
        p.Cell(colour, sells ? Count(h.SellVolume) : "");
        p.Cell(colour, sells ? GeneralAmount(h.SellAverage) : "");
        // Page::Profit always paints a white cell, so the coloured span is built here to keep the
        // row's own background.
        p.Cell(colour, std::string("<span class=\"") + (h.PositionProfit > 0 ? "red" : "green") + "\">" +
                           GeneralAmount(h.PositionProfit) + "</span>");
        p.Cell(colour, GeneralAmount(h.Margin));
        p.Cell(colour, HtmlText(h.Hedge));
        p.Line("</tr>");
        profit += h.PositionProfit;
        margin += h.Margin;
    }
    HoldingTotals(p, 4, profit, margin);
}

// Writes two rows per close, the opening above and the closing below, each price in the column of
// the side that was traded. For a short opened at 3500 and closed at 3450, the first row has 3500
// under 卖出 and the second 3450 under 买入. The rows keep the order of the list, so any sorting has
// to be done before.
void WriteCloseRecords(Page& p, const StatementLists& l) {
    if (l.PingCangMingXi.empty()) return;
    p.SectionOpen("转让记录", kPlainTable);
    p.Headers({"交易所", "商品", "手数", "日期", "买入", "昨结", "卖出", "转让盈亏"});
    double profit = 0;
    for (const CloseDetail& c : l.PingCangMingXi) {
        // A closing purchase ends a short position, so the opening was the sale.
        const bool closedShort = strstr(c.Direction, "买") != nullptr;
        p.Line("<tr>");
        p.Cell(kGrey, HtmlText(c.Exchange));
        p.Cell(kGrey, HtmlText(c.Contract));
        p.Cell(kGrey, Count(c.Volume));
        p.Cell(kGrey, HtmlText(c.OpenDate));
        p.Cell(kGrey, closedShort ? "" : GeneralAmount(c.OpenPrice));
        p.Cell(kGrey, "");
        p.Cell(kGrey, closedShort ? GeneralAmount(c.OpenPrice) : "");
        p.Cell(kGrey, "");
        p.Line("</tr>");
        p.Line("<tr>");
        for (int i = 0; i < 3; ++i) p.Cell(kWhite, "");
        p.Cell(kWhite, HtmlText(c.CloseDate));
        p.Cell(kWhite, closedShort ? GeneralAmount(c.ClosePrice) : "");
        // The previous settlement is shown only when the position was opened on another date than
        // it was closed.
        p.Cell(kWhite, strcmp(c.CloseDate, c.OpenDate) != 0 ? GeneralAmount(c.PrevSettle) : "");
        p.Cell(kWhite, closedShort ? "" : GeneralAmount(c.ClosePrice));
        p.Profit(c.CloseProfit);
        p.Line("</tr>");
        profit += c.CloseProfit;
    }
    p.TotalFirst("合计");
    // The word, six empty cells and the profit fill the eight columns.
    p.TotalEmpty(6);
    p.TotalCell(GeneralAmount(profit));
    p.Line("</tr>");
    p.SectionClose();
}

void WriteReportFooter(Page& p) {
    p.Line("<div class=\"report_contect_bot\">");
    p.Line("<p class=\"report_contect_bot_sm\"><strong>报告说明:</strong></p>");
    p.Line("<p>1.本报告仅供参考，所有数据应以结算单为准。 </p>");
    p.Line(
        "<p>2.【转让记录】及【交易统计】中的转让盈亏指一个持仓从订立起至转让止之间产生的盈亏；【 "
        "帐户概要】中的转让盈亏只计算持仓在选定范围内的盈亏。如前者与后者之间不相等也可能为正常情况。</p>");
    // Ends the footer's own div; the next two close report_contect and report_main, opened in
    // WriteReportHeader.
    p.Line("</div>");
    p.Line("</div>");
    p.Line("</div>");
    p.Line("</body>");
    p.Line("</html>");
}

}  // namespace

// Compares the dates as text without regard to case, which is also time order for dates written
// like 20120105. The sort is stable, so closes of one day keep their order from the statement.
void SortClosesByDate(StatementLists& lists) {
    std::stable_sort(
        lists.PingCangMingXi.begin(), lists.PingCangMingXi.end(), [](const CloseDetail& a, const CloseDetail& b) {
            return std::lexicographical_compare(a.CloseDate, a.CloseDate + strlen(a.CloseDate), b.CloseDate,
                                                b.CloseDate + strlen(b.CloseDate), [](char x, char y) {
                                                    // tolower is undefined for negative values, and a
                                                    // plain char above 127 may be negative, hence the
                                                    // casts.
                                                    return tolower(static_cast<unsigned char>(x)) <
                                                           tolower(static_cast<unsigned char>(y));
                                                });
        });
}

// Fills PingCangTongJi, either from the close details directly (layout 2) or from the closing
// trades. In the second case, trades printed without a profit first collect it from the details
// whose CloseNo equals their TradeNo. PingCangTongJi is added to and not cleared, so a second call
// on the same lists would count the closes twice.
void BuildCloseStatistics(StatementLists& lists, int layoutValue) {
    if (layoutValue == 2) {
        for (const CloseDetail& c : lists.PingCangMingXi)
            Account(lists, c.Contract, c.Direction, c.Volume, c.CloseProfit);
        return;
    }
    for (StatementTrade& t : lists.ChengJiaoJiLu) {
        if (Opening(t)) continue;
        // Layouts that print a closing trade's profit need no matching; one that prints none stops it for all.
        if (!t.TradeNo[0] || !(t.CloseProfit > -0.01 && t.CloseProfit < 0.01)) break;
        // One trade may close several positions, so every matching detail is added: 100 and -40
        // make 60.
        for (const CloseDetail& c : lists.PingCangMingXi)
            if (strcmp(c.CloseNo, t.TradeNo) == 0) t.CloseProfit += c.CloseProfit;
    }
    // A separate pass after the matching, because Account needs the finished profit to choose
    // between profit and loss.
    for (const StatementTrade& t : lists.ChengJiaoJiLu)
        if (!Opening(t)) Account(lists, t.Contract, t.Direction, t.Volume, t.CloseProfit);
}

// Solves the balance for the one unknown part: the final equity is the first equity plus deposits,
// close profit and mark-to-market profit, less fees. With 105000 at the end, 50 in fees, 100000 at
// the start, 3000 deposited and 1500 from closes, the total is 550. A missing list counts as 0.
void ComputeMarkToMarketTotal(StatementLists& lists) {
    const double total = FirstEquity(lists.PriceEnd) + Sum(lists.ShouXuFei) - FirstEquity(lists.PriceBegin) -
                         Sum(lists.ChuRuJin) - Sum(lists.PingCangYingKui);
    // Replaces the list with this one value, which WriteReportHeader takes as its first entry.
    lists.DingShiYingKuiHuiZong = {total};
}

// A template that does not load or has no area is replaced by a bitmap of the standard size, so
// DrawEquityChart has something to draw on.
void LoadChartTemplate(const char* templatePath, TBitmap& chart) {
    if (chart.LoadFromFile(templatePath) && chart.GetWidth() > 0 && chart.GetHeight() > 0) return;
    chart.SetSize(kChartWidth, kChartHeight);
}

// Draws the equity curve over the bitmap's present content. The axis ends are rounded to two
// leading digits, the amounts are labelled on the left, and the points are then walked from the
// newest to the oldest, with the grid lines and dates thinned to those that fit. Without points
// the bitmap stays untouched.
void DrawEquityChart(const std::vector<EquityPoint>& points, TBitmap& chart) {
    if (points.empty()) return;
    constexpr int kLeft = 60, kRight = 365, kTop = 25, kBottom = 182;
    HDC dc = chart.CanvasDc();
    HPEN curve = CreatePen(PS_SOLID, 2, RGB(255, 127, 40));
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(219, 217, 218));
    HPEN tick = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    LOGFONTA lf{};
    // The system font serves only to fill the structure; size, weight and face are then replaced.
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = 13;
    lf.lfWeight = 0;
    strcpy(lf.lfFaceName, "宋体");
    const ScopedFont font(dc, CreateFontIndirectA(&lf));
    HGDIOBJ oldPen = SelectObject(dc, curve);
    SetBkMode(dc, TRANSPARENT);

    // max starts at 0, so the top of the axis is not below zero even when every point is. min
    // starts at the first point, so the axis need not reach down to zero.
    double max = 0, min = points.front().Equity;
    for (const EquityPoint& p : points) {
        max = std::max(max, p.Equity);
        min = std::min(min, p.Equity);
    }
    // Avoids the logarithm of zero when no point is positive.
    if (max < 0.01) max = 10000;
    // p10 is the place of the second digit, so rounding up there keeps two digits: 123456 gives
    // p10 4 and a top of 130000.
    int p10 = int(std::log10(max)) - 1;
    max = std::ceil(max / Power10(p10)) * Power10(p10);
    if (min > 0) {
        // The lower end rounds down, away from the curve: 98765 gives p10 3 and 98000.
        p10 = int(std::log10(min)) - 1;
        min = std::trunc(min / Power10(p10)) * Power10(p10);
    } else if (min < 0) {
        // Below zero the magnitude rounds up, so the axis still reaches the lowest point.
        p10 = int(std::log10(-min)) - 1;
        // For -12345 the magnitude 12.345 goes up to 13, and the axis ends at -13000.
        min = -std::ceil(-min / Power10(p10)) * Power10(p10);
    }
    // Equal points on a round value, such as 100000, leave no span, and the y formula would divide
    // by zero.
    if (max == min) max = min + 1;
    const double span = max - min;

    for (int j = 0; j < 5; ++j) {
        char text[400];
        // The labels are in units of ten thousand and stand at 20 to 100 percent of the span; the
        // bottom has none. From 98000 to 130000 the lowest reads 10.44 and the highest 13.00.
        snprintf(text, sizeof text, "%.2f", (min + span * 0.2 * (j + 1)) * 0.0001);
        RECT r{0, kTop + 31 * (4 - j), kLeft, 40 + 31 * (4 - j)};
        DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    const int n = int(points.size());
    // The points spread evenly over 305 pixels, whatever the gaps between their dates: three stand
    // at 60, 212 and 365. A single point goes to the right edge, since n - 1 would be a zero
    // divisor.
    auto x = [&](int i) { return n == 1 ? kRight : Pixel(kLeft + i * 305.0 / (n - 1)); };
    auto y = [&](int i) {
        // min lands on kBottom, and max 157 pixels higher, on kTop.
        const double v = kBottom - (points[size_t(i)].Equity - min) / span * 157;
        return Pixel(std::isfinite(v) ? v : kBottom);
    };
    SIZE dateSize{};
    // The width of a sample date sets the label boxes and the distance between labels.
    GetTextExtentPoint32A(dc, "20120101", 8, &dateSize);
    // The furthest right that the next label may stand. It starts at the right edge, so the newest
    // point is sure of its grid line.
    int limit = kRight;
    MoveToEx(dc, x(n - 1), y(n - 1), nullptr);
    for (int i = n - 1; i >= 0; --i) {
        const int px = x(i), py = y(i);
        // The last pass may have left the tick pen selected.
        SelectObject(dc, curve);
        LineTo(dc, px, py);
        // Points too close to the last labelled one get only their piece of curve. With dates 48
        // pixels wide, a label at 365 allows the next one at 307 or further left.
        if (px <= limit) {
            SelectObject(dc, grid);
            MoveToEx(dc, px, kBottom - 1, nullptr);
            LineTo(dc, px, kTop);
            SelectObject(dc, tick);
            MoveToEx(dc, px, kBottom, nullptr);
            LineTo(dc, px, kBottom + 3);
            // A point without a date still gets its grid line and tick, and still uses up the
            // space.
            if (points[size_t(i)].Date[0]) {
                RECT r{px - dateSize.cx / 2, 190, px + dateSize.cx - dateSize.cx / 2, 213};
                DrawTextA(dc, points[size_t(i)].Date, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            limit = px - dateSize.cx - 10;
        }
        // The grid and tick lines moved the pen position; the next piece of curve must start from
        // this point.
        MoveToEx(dc, px, py, nullptr);
    }
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, oldPen);
    DeleteObject(curve);
    DeleteObject(grid);
    DeleteObject(tick);
}

// Joins the sections in page order; the three in the middle leave themselves out when their list
// is empty. Nothing is calculated beforehand here, so BuildCloseStatistics and
// ComputeMarkToMarketTotal must already have filled the lists.
std::string WriteReport(const StatementLists& lists, const ReportHeading& heading, int layoutValue) {
    Page p;
    WriteReportHeader(p, lists, heading);
    WriteTradeStatistics(p, lists);
    WriteEndPositions(p, lists, layoutValue);
    WriteCloseRecords(p, lists);
    WriteReportFooter(p);
    return p.out;
}

// %g keeps six significant digits and drops trailing zeros: 1500.50 prints as 1500.5, and 1234567
// as 1.23457e+06.
std::string GeneralAmount(double v) {
    char text[64];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string FixedAmount(double v) {
    // The largest double has 309 digits before the point, so the buffer holds any value in this
    // format.
    char text[400];
    snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Escapes text for use in the page. It must be applied exactly once: a second pass would turn
// &amp; into &amp;amp;.
std::string HtmlText(const std::string& text) {
    std::string out;
    // Going byte by byte is sound for GBK, because the second byte of a character is 0x40 or
    // higher and the five escaped characters all lie below that.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
