// What each chart's right-click menu offers: 打印 on both, no K线图 or 价量分布 on the candlestick chart (it is one),
// no 技术分析 on the trend chart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charts/trend_form.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "win32/vxgui.h"
#include "win32/winuser.h"

namespace vxtest {
namespace {

// Every caption of the menu and its submenus, up to the first tab or run of blanks.
void Collect(HMENU menu, std::set<std::string>& out) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        std::string caption = text;
        caption = caption.substr(0, caption.find_first_of("\t "));
        if (!caption.empty()) out.insert(caption);
        if (HMENU sub = GetSubMenu(menu, i)) Collect(sub, out);
    }
}

// The captions of the menu a right click on the chart opens; nothing is chosen.
std::set<std::string> PopupCaptions(TForm* chart) {
    std::set<std::string> captions;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& request, UINT& command) {
        Collect(request.menu, captions);
        command = 0;
        return true;
    });
    POINT at{200, 150};
    ClientToScreen(chart->GetHandle(), &at);
    SendMessageA(chart->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->GetHandle()),
                 MAKELPARAM(at.x, at.y));
    InstallDefaultPopupMenuChooser();
    return captions;
}

class ChartPopupItems : public TechTest {
  protected:
    ChartPopupItems() { RegisterTrendChart(); }
    ~ChartPopupItems() override { RegisterViewClass(ViewKind::Trend, nullptr); }
};

TEST_F(ChartPopupItems, EachChartOffersItsOwnItems) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    std::set<std::string> shown = PopupCaptions(chart);
    EXPECT_TRUE(shown.count(std::string("打印(&P)")));
    EXPECT_TRUE(shown.count(std::string("技术分析(&R)")));
    EXPECT_FALSE(shown.count(std::string("K线图")));
    EXPECT_FALSE(shown.count(std::string("价量分布")));

    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(Ref(kStock, 0));
    auto* trend = dynamic_cast<TRendForm*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return trend->shown != 0; }));
    shown = PopupCaptions(trend);
    EXPECT_TRUE(shown.count(std::string("打印(&P)")));
    EXPECT_TRUE(shown.count(std::string("K线图")));
    EXPECT_FALSE(shown.count(std::string("技术分析(&R)")));
}

}  // namespace
}  // namespace vxtest
