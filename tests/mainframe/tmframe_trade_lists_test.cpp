// The trading lists on the real frame: the order list filled and filtered by its push buttons, a double click that
// cancels after the question, the splitter's share stored, and the lost-link banner on the area's splitter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_list_view.h"
#include "controls/xp_push_radio_button.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/shared/trade_area_frame.h"
#include "trading/trade_area.h"
#include "trading/trade_lists.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/listview.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace {

std::vector<std::string> Cancelled;

CVexaOrderField Order(const char* ref, char status, int volume, int traded) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    snprintf(o.orderRef, sizeof o.orderRef, "%s", ref);
    snprintf(o.code, sizeof o.code, "cu2405");
    snprintf(o.insertTime, sizeof o.insertTime, "09:30:00");
    o.direction = '0';
    o.offsetFlag = '1';
    o.hedgeFlag = '1';
    o.orderStatus = status;
    o.priceType = '2';
    o.price = 70000;
    o.volume = volume;
    o.tradedVolume = traded;
    return o;
}

class TradeListsFrame : public vxtest::TradeAreaFrameTest {
  protected:
    TradeListsFrame() {
        frame_->SetBounds(0, 0, 1600, 900);
        Cancelled.clear();
        TraderApi.OrderAction = [](CVexaOrderField* o, const char*) {
            Cancelled.push_back(o->orderRef);
            return 0;
        };
    }
    ~TradeListsFrame() override { VxSetMessageBoxResponder(nullptr); }
    void ShowOnPage(int page) {
        frame_->Show();
        SendMessageA(frame_->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
        ASSERT_TRUE(frame_->Panel7->Visible);
        frame_->Trade->Events().Session().TradingPage = page;
        frame_->Panel7->Height = 300;
        frame_->Panel7Resize(nullptr);
    }
    TListItems* Rows() { return frame_->XPListView1->Items; }
};

TEST_F(TradeListsFrame, OrdersFillTheListAndThePushButtonsFilterItKeepingThePageDigit) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(13));
    TradeStores& stores = frame_->Trade->Stores();
    stores.orders.Add(Order("1", '0', 2, 2));
    stores.orders.Add(Order("2", '3', 2, 0));
    frame_->Trade->TradingLists().RebuildOrders();
    ASSERT_EQ(Rows()->Count, 2);
    EXPECT_STREQ(Rows()->Item[0]->SubItems->Get(11).c_str(), "2");
    frame_->XPListView1->Tag = 10;
    TXPPushRadioButton* cancellable = frame_->XPPushRadioButton3;
    ASSERT_TRUE(cancellable->HandleAllocated() && cancellable->Visible);
    vxtest::Click(cancellable->GetHandle(), 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Rows()->Count == 1; }));
    EXPECT_EQ(frame_->XPListView1->Tag, 11);
}

TEST_F(TradeListsFrame, ADoubleClickAskedAndAnsweredYesCancelsTheWorkingOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(13));
    TradingOptions.DirectCancelOrder = false;
    frame_->Trade->Stores().orders.Add(Order("7", '3', 1, 0));
    frame_->Trade->TradingLists().RebuildOrders();
    std::vector<std::string> asked;
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
        asked.push_back(r.textGbk);
        return IDYES;
    });
    ASSERT_EQ(Rows()->Count, 1);
    const TRect row = Rows()->Item[0]->DisplayRect(drBounds);
    vxtest::DoubleClick(frame_->XPListView1->GetHandle(), row.left + 20, (row.top + row.bottom) / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !Cancelled.empty(); }));
    EXPECT_EQ(asked, (std::vector<std::string>{"撤销选中的委托吗？  "}));
    EXPECT_EQ(Cancelled, (std::vector<std::string>{"7"}));
}

TEST_F(TradeListsFrame, TheSplitterDraggedByTheMouseStoresTheSideBySideShareClamped) {
    frame_->Trade->Lists = {true, 0, 1, 500000, 400000};
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(12));
    // The frame resized once, so the lists lay themselves out on the page's width.
    frame_->SetBounds(0, 0, 1600, 901);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return frame_->Splitter3->Left + frame_->Splitter3->Width < frame_->Panel4->Width;
    })) << int(frame_->Splitter3->Left)
        << " of " << int(frame_->Panel4->Width);
    // Dragged by the mouse on the splitter: half the lists' width and 46.6 % clamp to the same share.
    for (const auto& [share, stored] : {std::pair{0.5, 465000}, std::pair{0.466, 465000}}) {
        TSplitter* splitter = frame_->Splitter3;
        ASSERT_TRUE(splitter->Visible);
        HWND host = splitter->Parent->GetHandle();
        const int y = splitter->Top + splitter->Height / 2;
        const int from = splitter->Left + splitter->Width / 2;
        const int to = from + int(frame_->Panel4->Width * share) - frame_->OwnerDrawPanel3->Width;
        frame_->Trade->Lists.shareWidth = 0;
        vxtest::MouseDown(host, from, y);
        vxtest::MouseMove(host, (from + to) / 2, y, MK_LBUTTON);
        vxtest::MouseMove(host, to, y, MK_LBUTTON);
        vxtest::MouseUp(host, to, y);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Trade->Lists.shareWidth != 0; })) << share;
        EXPECT_EQ(frame_->Trade->Lists.shareWidth, stored) << share;
    }
}

TEST_F(TradeListsFrame, ALostLinkRaisesTheBannerOnTheAreasSplitter) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(12));
    // The link back asks the lists again; the broker takes the query.
    static int queries;
    queries = 0;
    TraderApi.QueryOrder = [](int) {
        ++queries;
        return 0;
    };
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(2, 0), LPARAM(-2));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Splitter2->Tag == -2; }));
    EXPECT_EQ(frame_->Splitter2->Height, 22);
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(2, 0), LPARAM(1));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Splitter2->Tag == 1; }));
    EXPECT_EQ(frame_->Splitter2->Height, 10);
    EXPECT_EQ(queries, 1);
}

}  // namespace
