// The settlement report: a 5,000-line statement parsed and its whole report made (statistics, chart, page), and a
// 1-MB statement through the cache and back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "trading/settle_cache.h"
#include "trading/settle_report.h"
#include "trading/settle_statements.h"
#include "vcl/graphic.h"

namespace {

// A customer statement with trades, closes and holdings filling 5,000 lines.
std::string LongStatement() {
    // Eight heading lines here, 2,000 trades, 2,000 closes, 980 holdings and seven more total and
    // heading lines make 4,995 lines.
    std::string s =
        "客户帐单_交易编码  8001\n资产帐号  8001\n资产帐号  客户名称  日期\n8001  张三  20261214  人民币\n"
        "客户帐单_资金清单\n100000.00  5000.00  0.00  12.50  0.00  104987.50  90000.00  0.00  14987.50  14.3%\n"
        "成交记录\n成交日期  交易所  品种  成交编号  买卖  成交价  手数  成交金额  开平  手续费\n";
    char row[200];
    for (int i = 0; i < 2000; ++i) {
        // The remainders vary the rows without randomness, so each run gets the same text: sides
        // alternate, lots go from 1 to 5, and each third row opens.
        snprintf(row, sizeof row, "20261214  SHFE  cu26%02d  T%05d  %s  70%03d  %d  350000  %s  5.00\n", i % 12 + 1, i,
                 i % 2 ? "卖" : "买", i % 1000, i % 5 + 1, i % 3 ? "平" : "开");
        s += row;
    }
    s += "合计\n转让盈亏单\n转让日期  交易所  品种  转让编号  买卖  成交价  开仓价  手数  昨结算  转让盈亏  权利金  "
         "开仓日期\n";
    for (int i = 0; i < 2000; ++i) {
        // Days cycle through 1 to 28, so the closes are not in date order and SortClosesByDate has
        // work to do. Profits run from -500 to 499: row 0 gives -500, row 28 is back on day 1 with
        // -304.
        snprintf(row, sizeof row, "202612%02d  SHFE  cu26%02d  T%05d  卖  70500  70000  1  69900  %d  0  20261210\n",
                 i % 28 + 1, i % 12 + 1, i, i * 7 % 1000 - 500);
        s += row;
    }
    s += "合计\n持仓盈亏单\n商品  买持  买均价  卖持  卖均价  结算价  昨结算  持仓盈亏  保证金\n";
    for (int i = 0; i < 980; ++i) {
        snprintf(row, sizeof row, "rb26%02d  %d  3400  %d  3500  3480  3490  %d  7000\n", i % 12 + 1, i % 3, i % 2,
                 i - 490);
        s += row;
    }
    return s + "合计\n";
}

void BM_StatementToReport(benchmark::State& state) {
    const std::string text = LongStatement();
    TBitmap chart;
    for (auto _ : state) {
        // Fresh lists each time, or the rows and equity points would pile up over the iterations.
        StatementLists lists;
        StatementHolder holder;
        ParseStatement(StatementLayout::Customer, text, lists, holder);
        // Twenty equity points for the chart, rising by 137 from 100000 to 102603.
        for (int day = 0; day < 20; ++day) lists.PriceBegin.push_back({"20261214", 100000.0 + day * 137});
        SortClosesByDate(lists);
        BuildCloseStatistics(lists, 1);
        ComputeMarkToMarketTotal(lists);
        // The bitmap outlives the iteration and still has the chart's size; going through 0 by 0
        // makes the next call a real change of size.
        chart.SetSize(0, 0);
        chart.SetSize(kChartWidth, kChartHeight);
        DrawEquityChart(lists.PriceBegin, chart);
        const std::string page = WriteReport(lists, {holder.CustomerName, holder.AccountNo, "20261201", "20261214"}, 2);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(BM_StatementToReport)->Unit(benchmark::kMillisecond);

void BM_CacheRoundTrip(benchmark::State& state) {
    std::string text;
    while (text.size() < (1u << 20)) text += LongStatement();
    // Whole statements overshoot, so the text is cut to exactly 1,048,576 bytes, possibly in
    // mid-line.
    text.resize(1u << 20);
    for (auto _ : state) {
        const std::string file = PackStatement(text);
        std::string back;
        UnpackStatement(file, back);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_CacheRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
