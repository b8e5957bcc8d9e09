// The trading dialogs as drawn on the display: the stop dialog's rows, title and red note, and the options dialog's
// pages with the automatic-stop list's highlighted line. Grabs go to VX_GRAB_DIR when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_tab_control.h"
#include "core/user_path.h"
#include "marketdata/stkptr.h"
#include "testing/harness.h"
#include "tests/shared/png_grab.h"
#include "trading/option_dlg.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "trading/trader_api.h"
#include "vcl/label.h"

namespace {

using namespace vxtest;
using packgrab::SavePng;

class NoFrame : public TradeFrame {
  public:
    HWND AreaWindow() const override { return nullptr; }
};

class TradeDialogsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        tree_.WriteFile("VexaUser/8001/Consign.ini", "");
        tree_.WriteFile("vexa/cfg/usersetting.ini", "[Parameter]\r\nSelectContractTwice=1\r\n");
    }
    void TearDown() override {
        ReleasePositionStopOrders(area_);
        strcpy(UserPath, savedUserPath_);
        TraderApi = {};
    }
    // The number of pixels of a colour inside a control's rectangle of a form's grab.
    static int Count(const WindowImage& image, TControl* c, COLORREF colour) {
        int n = 0;
        for (int y = c->Top; y < c->Top + c->Height && y < image.height; ++y)
            for (int x = c->Left; x < c->Left + c->Width && x < image.width; ++x)
                if ((image.At(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    }

    RuntimeTree tree_;
    TestClock clock_{2024, 3, 12, 9, 30, 0};
    NoFrame frame_;
    TradeArea area_{frame_};
    char savedUserPath_[260];
};

TEST_F(TradeDialogsScreen, TheStopDialogShowsItsRowsTitleAndNote) {
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    strcpy(p.code, "cu2405");
    p.direction = '2';
    p.hedgeFlag = '1';
    p.volume = 5;
    p.stkptr = kInvalidStkPtr;
    area_.Stores().positions.Add(p);
    InvestorPosition_Lite& line = area_.Stores().positions.GetItems()[0];
    ASSERT_TRUE(AddStopOrder(area_, line, 2, 69950, 0, 71000, 0, 0));
    TSetStopOrderDlg dialog(nullptr, area_);
    dialog.SetPosition(line, 10, 2);
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.XPListView1->Handle); }));
    EXPECT_EQ(dialog.ClientWidth, 434);
    EXPECT_EQ(dialog.ClientHeight, 373);
    EXPECT_EQ(dialog.XPListView1->Items->Count, 2);
    WindowImage image;
    ASSERT_TRUE(PumpUntil([&] {
        image = GrabWindow(dialog.Handle);
        return image.Valid() && Count(image, dialog.Label12, RGB(255, 0, 0)) > 20;
    })) << "the note is red";
    SavePng("stop_dialog", image.pixels, image.width, image.height);
}

TEST_F(TradeDialogsScreen, TheOptionPagesAsTheTabsShowThem) {
    for (const char* code : {"cu1905", "cu1906", "ru1905"}) {
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, code);
        c.DefVol = 1;
        c.buyStopTicks = code[0] == 'c' ? 5 : 0;
        area_.Stores().contracts.Add(c);
    }
    TOptionDlg dialog(nullptr, area_);
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.XPButton1->Handle); }));
    EXPECT_EQ(dialog.ClientWidth, 648);
    EXPECT_EQ(dialog.ClientHeight, 443);
    const char* names[] = {"options_0", "options_1", "options_2", "options_3",
                           "options_4", "options_5", "options_6", "options_7"};
    for (int tab = 0; tab < 8; ++tab) {
        const TRect r = dialog.XPTabControl1->TabRect(tab);
        Click(dialog.XPTabControl1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return dialog.XPTabControl1->TabIndex == tab; })) << tab;
        PumpFor(50);
        const WindowImage image = GrabWindow(dialog.Handle);
        ASSERT_TRUE(image.Valid());
        SavePng(names[tab], image.pixels, image.width, image.height);
        if (tab == 3) {
            // The cu long line carries stops: its background is light blue.
            const WindowImage list = GrabWindow(dialog.XPListBox2->Handle);
            ASSERT_TRUE(list.Valid());
            EXPECT_EQ(list.At(list.width - 8, 6) & 0xFFFFFF, RGB(185, 217, 255));
            EXPECT_EQ(list.At(list.width - 8, 6 + 20) & 0xFFFFFF, RGB(255, 255, 255)) << "the short line has none";
        }
    }
}

}  // namespace
