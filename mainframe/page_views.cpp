/*
 * Hands the view factory seven kinds of page view in one call, and takes the same kinds back by
 * registering a null class for each.
 */
#include "mainframe/page_views.h"

#include "board/inte_sort.h"
#include "board/report_form.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "info/f10_form.h"
#include "info/news_view.h"
#include "options/tboard_view.h"
#include "views/view_factory.h"

void RegisterPageViews() {
    // The quote board is the page's board view.
    RegisterQuoteBoard();
    RegisterTrendChart();
    RegisterTechChart();
    RegisterRankingBoard();
    RegisterOptionTBoard();
    RegisterF10View();
    RegisterNewsView();
}

void UnregisterPageViews() {
    // A view added above needs its kind here too, or it stays registered.
    for (ViewKind kind : {ViewKind::QuoteBoard, ViewKind::Trend, ViewKind::KLine, ViewKind::RankBoard,
                          ViewKind::OptionTBoard, ViewKind::F10Text, ViewKind::News})
        RegisterViewClass(kind, nullptr);
}
