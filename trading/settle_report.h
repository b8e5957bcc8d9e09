// The trading report of a run of statements: close statistics per contract, the mark-to-market total, the equity
// chart and the XHTML page, all computed from the statement lists.
#pragma once

#include <string>
#include <vector>

#include "trading/settle_statements.h"

class TBitmap;

// Statistics from closing details when the layout value is 2, else from closing trades matched by trade number.
void BuildCloseStatistics(StatementLists& lists, int layoutValue);
// End equity + fees - start equity - deposits - closing profit, as the one element of DingShiYingKuiHuiZong.
void ComputeMarkToMarketTotal(StatementLists& lists);

// The chart's size when its template cannot be read.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 220;
// The template bitmap, or a white one of the template's size when it is missing or unreadable.
void LoadChartTemplate(const char* templatePath, TBitmap& chart);
// The equity curve, its value axis and its dates, drawn over the template.
void DrawEquityChart(const std::vector<EquityPoint>& points, TBitmap& chart);

// What the page's header says of the run.
struct ReportHeading {
    std::string CustomerName, AccountNo, StartDate, EndDate;
};
// The whole page (GBK), in the order header, statistics, holdings, closes, footer.
std::string WriteReport(const StatementLists& lists, const ReportHeading& heading, int layoutValue);

// Amounts as the page writes them: "%g" and "%.2f".
std::string GeneralAmount(double v);
std::string FixedAmount(double v);
// A text made safe for the page's markup.
std::string HtmlText(const std::string& text);

// Closing details in order of their close dates (compared without regard to case).
void SortClosesByDate(StatementLists& lists);
