// The settlement report dialog on screen over the paper broker: a week of statements asked one after the other,
// then 生成报告 shows the report with its equity chart in the dialog's view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "controls/xp_button.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "tests/shared/png_grab.h"
#include "tests/trading/trading_fixture.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/tongji_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trader_seats.h"
#include "vcl/webbrowser.h"
#include "win32/layer.h"

namespace {

using namespace tradingtest;

// Sets up a temporary program tree with the libraries, the seat list, the page's style and picture
// and one account, then logs in with trade events sent to a frame window. The test itself carries
// the statement events from that window to the dialog. The result is judged by counting pixels of
// two exact colours in a screen grab. The globals it changes, TraderApi, UserPath and TongJiDlg,
// are reset on the way out.
TEST(SettlementDialogScreen, AWeekOfPaperStatementsShowsTheReportAndItsChart) {
    vxtest::ScopedTz tz("Asia/Shanghai");
    vxtest::RuntimeTree tree;
    vxtest::TestClock clock(2026, 1, 5, 10, 0, 0);
    // Emptied so that no entry left by an earlier test is called; the seat library has to be bound
    // before TradeInitialize is used below.
    TraderApi = {};
    Install(tree, VX_KCORE_SO, "kcore.so");
    Install(tree, VX_DIZIDERE_SO, "dizidere.so");
    Install(tree, std::string(VX_SIMTRADER_DIR) + "/simtrader.so", "simtrader.so");
    std::filesystem::copy_file(vxtest::ProjectRoot() + "/dist/cfg/TraderSeat.ini", tree.Cfg() + "/TraderSeat.ini");
    std::filesystem::copy_file(vxtest::ProjectRoot() + "/dist/program/style.css", tree.Program() + "/style.css");
    std::filesystem::create_directories(tree.Program() + "/images");
    std::filesystem::copy_file(vxtest::ProjectRoot() + "/dist/program/images/Sample.bmp",
                               tree.Program() + "/images/Sample.bmp");
    WriteAccount(tree, "8001", "paper-pass", 1000000);
    char savedUserPath[260];
    // UserPath is a global buffer, so its text is copied here and put back as the last step.
    strcpy(savedUserPath, UserPath);
    strcpy(UserPath, "..\\..\\VexaUser\\");
    EventWindow frame;
    auto area = std::make_unique<TradeArea>(frame, ProgramStopDialog());
    area->LoadSeats();
    ASSERT_TRUE(area->BindSeatLibrary());
    ASSERT_EQ(TraderApi.TradeInitialize(frame.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "",
                                        "..\\..\\VexaUser\\Consign.ini"),
              0);
    // GetModuleHandleA finds only modules that are already loaded, so this lookup has to follow
    // the binding of the seat library.
    auto control =
        reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control("statements 2"), 0);
    std::vector<std::string> boxes;
    // Answers at once, so an unexpected box cannot hold up the test, and keeps the text for the
    // check that none came.
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
        boxes.push_back(r.textGbk);
        return IDOK;
    });

    {
        auto dlg = std::make_unique<TTongJiDlg>(nullptr);
        TongJiDlg = dlg.get();
        dlg->TodayTradingDay = 20260105;
        bool shown = false;
        dlg->CppWebBrowser1->OnDocumentComplete = [&](TObject*, const std::u16string&) { shown = true; };
        dlg->Show();
        ASSERT_EQ(dlg->Width, 840);
        ASSERT_EQ(dlg->Height, 660);
        // Drops the events of the login, so that the index below starts with the first event the
        // click brings.
        Events().clear();
        vxtest::Click(dlg->XPButton1->Handle, 20, 10);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !dlg->XPButton1->Enabled; }));
        EXPECT_STREQ(dlg->XPButton1->GetText().c_str(), "查询中，请稍候...");
        // Kept outside the polled function, so each event is looked at once however often the
        // condition is tried. The size is read again on every turn, which also takes in events
        // added while a statement is being handled.
        size_t handled = 0;
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] {
                for (; handled < Events().size(); ++handled)
                    if (Events()[handled].code == 4) dlg->OnStatementReceived(Events()[handled].bytes.c_str());
                return shown;
            },
            60000));
        EXPECT_TRUE(boxes.empty());
        EXPECT_STREQ(dlg->XPButton1->GetText().c_str(), "生成报告");

        packgrab::ScreenShot shot(dlg->Handle, dlg->Width, dlg->Height);
        // The view paints the page with its chart once the picture is in.
        auto curve = [&] {
            // A failed grab counts as no curve pixels, so the pump simply tries again.
            if (!shot.Grab()) return 0;
            int n = 0;
            for (COLORREF c : shot.shot) n += (c & 0xFFFFFF) == RGB(255, 127, 40);
            return n;
        };
        // The document can be complete before its picture is painted, hence a second wait, on the
        // curve's colour. The header count below uses this same last grab.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return curve() > 50; }, 30000));
        shot.Save("settle_report_dialog");
        int header = 0;
        for (COLORREF c : shot.shot) header += (c & 0xFFFFFF) == RGB(0x13, 0x65, 0x8c);
        EXPECT_GT(header, 200) << "the page's header colour";
        // Cleared before the dialog is destroyed at the end of the block, so the global never
        // points to a deleted dialog.
        TongJiDlg = nullptr;
    }
    VxSetMessageBoxResponder(nullptr);
    // Called while its entry is still in TraderApi; the seats are cleared and the table emptied
    // only afterwards.
    if (TraderApi.TradeFinalize) TraderApi.TradeFinalize();
    area.reset();
    TraderSeatMgr::Instance()->Clear();
    TraderApi = {};
    strcpy(UserPath, savedUserPath);
}

}  // namespace
