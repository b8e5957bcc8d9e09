// The F10 view and the message windows on a real display: the F10 header at 900 and 600 pixels drawn from nginx's
// pages, the notice dialog, and the pop-up at its frame's corner, ticked, dragged by its strip and closed by its box
// (each grab saved as PNG when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/xp_rich_edit.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "info/f10_form.h"
#include "info/f10_option.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "marketdata/info_client.h"
#include "tests/shared/web_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/table_fixture.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/richedit.h"
#include "views/mv_main.h"
#include "views/view_factory.h"

namespace {

using namespace webtest;

// In C++20 a u8 literal is made of char8_t, which does not convert to std::string, so the bytes
// are reread as char and copied unchanged as UTF-8.
std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Polls until the grab is valid, since a window just shown may not be painted yet. A timeout is
// only a non-fatal failure and returns the invalid image, so callers that read pixels assert
// Valid() first.
vxtest::WindowImage Shown(HWND window, const char* name) {
    vxtest::WindowImage image;
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        image = vxtest::GrabWindow(window);
        return image.Valid();
    }));
    if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
    return image;
}

class MessageScreens : public testing::Test {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    // ColorScheme is a process-wide object, so it is copied here and put back in TearDown. The
    // header test looks for two of these colours by exact value: slot 45 as (30, 200, 30) and slot
    // 58 as (200, 30, 30).
    void SetUp() override {
        StartWinsock();
        savedScheme_ = ColorScheme;
        ColorScheme.colors[58] = int32_t(RGB(200, 30, 30));
        ColorScheme.colors[59] = int32_t(RGB(230, 230, 0));
        ColorScheme.colors[45] = int32_t(RGB(30, 200, 30));
        ColorScheme.colors[26] = int32_t(RGB(0, 0, 40));
        ColorScheme.fonts[kFontTextView] = FontSetting{0, "宋体", 14};
    }
    void TearDown() override { ColorScheme = savedScheme_; }
    COLORSCHEME savedScheme_;
};

TEST_F(MessageScreens, TheF10HeaderAtTwoWidths) {
    // The skip stands in this test and not in SetUp, because the pop-up tests on the same fixture
    // run without the web server.
    if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
    vxtest::MarketSetup futures;
    futures.id = 1000;
    futures.kind = 1;
    futures.folder = "shfe";
    vxtest::MarketTree tree({futures});
    tree.NameTable("shfe", {{"cu2405", "沪铜2405"}, {"cu2406", "沪铜2406"}});
    nettest::ScopedUserPath user(tree.Tree().User());
    // MktMap turns the market id 1000, set above, into 12, the number in the page names served
    // below, such as idx-12-cu2405-.xml. The two must change together.
    tree.Tree().WriteFile("vexa/cfg/F10Info.ini",
                          "[MktMap]\r\n1000=12\r\n[Server]\r\nAddress0=127.0.0.1\r\nUser=vxa\r\nLicense=10001\r\n");
    ASSERT_TRUE(tree.Init());
    TheF10Option().Clear();
    LoadF10Config(1);
    vxtest::ScriptedClient::Log log;
    vxtest::ScriptedClient client(&log);
    // The shared pointer now refers to a local object, so it has to be reset before the test
    // returns.
    SetInfoClient(&client);
    SetHttpServerPortForTests(WebServer::Port());
    std::string index = U8(u8"<Indexes>");
    const char8_t* names[] = {u8"公司概况", u8"产品", u8"交易规则", u8"保证金", u8"交割", u8"手续费",
                              u8"涨跌停",   u8"持仓", u8"结算",     u8"品种",   u8"月份"};
    // Eleven titles with ids 0 to 10. Finding the last one in entries[10] later shows that the
    // whole index was taken in.
    for (int i = 0; i < 11; ++i)
        index += "<Index ID=\"" + std::to_string(i) + "\"><Title>" + U8(names[i]) + "</Title></Index>";
    WebServer::Page("f10/idx-12-cu2405-.xml", index + "</Indexes>");
    WebServer::Page("f10/txt-12-cu2405-0.xml",
                    U8(u8"<News><Content>沪铜期货合约\n交易单位：5吨/手\n详见 http://127.0.0.1/cu</Content></News>"));

    TForm host(nullptr);
    host.SetBorderStyle(bsNone);
    host.SetBounds(40, 40, 1000, 500);
    host.Show();
    auto* page = new TMultiViewMain(&host, 1, nullptr);
    RegisterF10View();
    MVCDATA_16 cell{};
    EArray<VIEW_ATTR_15> history{20};
    // Each pass builds a new view from fresh attributes starting at contract 0, because the Page
    // Down at the end of a pass leaves the old view on contract 1.
    for (int width : {900, 600}) {
        SCOPED_TRACE(width);
        VIEW_ATTR_15 attrs;
        InitViewAttr(ViewKind::F10Text, attrs);
        attrs.contract.Set(STKPTR(0, 0, 0));
        auto* view = static_cast<TTextForm*>(ViewClassOf(ViewKind::F10Text)(page, 0, &attrs, &cell, &history, nullptr));
        view->SetBounds(0, 0, width, 400);
        view->Show();
        // SendMessage returns only after the handler has run, so the titles can be checked at once
        // without pumping messages.
        SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        ASSERT_STREQ(view->titles.entries[10].text, "月份");
        const std::string name = "f10_" + std::to_string(width) + ".png";
        const vxtest::WindowImage image = Shown(view->GetHandle(), name.c_str());
        ASSERT_TRUE(image.Valid());
        const int columns = F10TitleColumns(width);
        // The probe moves down from y = 56 at width 900 to y = 80 at width 600, as the narrower
        // view places its titles in fewer columns.
        EXPECT_EQ(image.At(5, width < 810 ? 80 : 56), RGB(30, 200, 30));
        // Columns are 75 pixels apart starting at x = 95, so this probes the left edge of the last
        // one. With three columns, for example, it would be x = 95 + 150 = 245.
        EXPECT_EQ(image.At(95 + 75 * (columns - 1), 10), RGB(200, 30, 30));
        // A tab clicked shows its text; Page Down moves to the next contract.
        vxtest::Click(view->GetHandle(), 95 + 75 + 30, 14);
        // The click at x = 95 + 75 + 30 = 200 lies 30 pixels into the second column, which is
        // title 1.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return view->titles.selected == 1; }));
        SetFocus(view->GetHandle());
        vxtest::PressKey(view->GetHandle(), VK_NEXT);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return view->attr.contract.Get().index == 1; }));
        delete view;
    }
    // The views and their page go first, while the client is still set; then the registration,
    // client pointer, port and options, which would outlast this test, are reset.
    delete page;
    RegisterViewClass(ViewKind::F10Text, nullptr);
    SetInfoClient(nullptr);
    SetHttpServerPortForTests(0);
    TheF10Option().Clear();
}

TEST_F(MessageScreens, TheNoticeAndThePopUpAtTheFramesCorner) {
    WebTree web;
    std::filesystem::create_directories(web.Tree().Program() + "/images");
    std::filesystem::copy_file(std::string(VX_GENERATED_IMAGES) + "/qqmsg.bmp",
                               web.Tree().Program() + "/images/qqmsg.bmp");
    web.Tree().WriteFile("vexa/program/notice.txt", "期货交易有风险，入市需谨慎。\r\n");
    TForm main(nullptr);
    main.SetBorderStyle(bsNone);
    main.SetBounds(100, 80, 1000, 700);
    main.Show();

    TSysMsgDlg notice(&main, 'c');
    notice.SetText("免责公告");
    notice.Show();
    Shown(notice.GetHandle(), "notice.png");
    EXPECT_EQ(std::string(notice.Button1->GetText().c_str()), "确定");

    std::string records;
    // The file is the raw bytes of consecutive MessageRecord structs, numbered 1 to 3 and naming
    // msg/rt1.html to msg/rt3.html. It is written before the pop-up is created.
    for (uint32_t n = 1; n <= 3; ++n) {
        MessageRecord r{};
        r.number = n;
        snprintf(r.page, sizeof r.page, "msg/rt%u.html", n);
        records.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    web.Tree().WriteFile("vexa/program/RTMSG.TMP", records);
    TQQMsgDlg popup(&main);
    popup.SetKind(3);
    // The frame's right edge is at 1100 and its bottom edge at 780, which puts the pop-up's left
    // at 706 and its top at 481.
    EXPECT_EQ(popup.GetLeft(), 100 + 1000 - 393 - 1);
    EXPECT_EQ(popup.GetTop(), 80 + 700 - 283 - 16);
    vxtest::Click(popup.GetHandle(), 12, 266);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return popup.remindOff == 1; }));
    const vxtest::WindowImage ticked = Shown(popup.GetHandle(), "popup_ticked.png");
    ASSERT_TRUE(ticked.Valid());
    // Two separate points of the tick are probed, so one stray green pixel is not enough to pass.
    EXPECT_EQ(ticked.At(12, 270), RGB(33, 161, 33));
    EXPECT_EQ(ticked.At(16, 264), RGB(33, 161, 33));

    // The press at (60, 10) and the move to (20, 4) differ by (-40, -6), and the window must shift
    // by just that much: from 706, 481 to 666, 475.
    const int left = popup.GetLeft(), top = popup.GetTop();
    vxtest::MouseDown(popup.GetHandle(), 60, 10);
    vxtest::MouseMove(popup.GetHandle(), 20, 4, MK_LBUTTON);
    vxtest::MouseUp(popup.GetHandle(), 20, 4);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return popup.GetLeft() == left - 40 && popup.GetTop() == top - 6; }));
    vxtest::Click(popup.GetHandle(), 380, 10);
    // Closing only hides the pop-up. The object lives on the stack, so its state can still be
    // polled here.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !popup.GetVisible(); }));
}

}  // namespace

namespace {

using namespace webtest;

// A message pushed while the user types: the pop-up comes up in front, but the keyboard stays where it was, and the
// next key lands there.
TEST_F(MessageScreens, ThePopUpLeavesTheKeyboardWithTheUsersWork) {
    WebTree web;
    std::filesystem::create_directories(web.Tree().Program() + "/images");
    std::filesystem::copy_file(std::string(VX_GENERATED_IMAGES) + "/qqmsg.bmp",
                               web.Tree().Program() + "/images/qqmsg.bmp");
    TForm main(nullptr);
    main.SetBorderStyle(bsNone);
    main.SetBounds(100, 80, 1000, 700);
    auto* edit = new TEdit(&main);
    edit->SetParent(&main);
    edit->SetBounds(10, 10, 200, 22);
    main.Show();
    edit->SetFocus();
    // Focus can arrive late on a real display. Without this wait the later check could not tell a
    // pop-up that took the keyboard from an edit that never had it.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->GetHandle(); }));

    TQQMsgDlg popup(&main);
    popup.SetKind(2);
    Shown(popup.GetHandle(), "popup_over_work.png");
    ASSERT_TRUE(IsWindowVisible(popup.GetHandle()));
    // Both windows' pending messages are handled before focus is read; otherwise a focus change
    // still in the queue would go unnoticed.
    ASSERT_TRUE(vxtest::Drain(popup.GetHandle()));
    ASSERT_TRUE(vxtest::Drain(main.GetHandle()));
    EXPECT_EQ(GetFocus(), edit->GetHandle());
    // The key goes to whichever window has the focus, not straight to the edit, so the text "a"
    // proves where typing really lands.
    vxtest::PressKey(GetFocus(), 'A', "a");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return std::string(edit->GetText().c_str()) == "a"; }));
    // Its buttons still answer a click: the close box hides it.
    vxtest::Click(popup.GetHandle(), 380, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !popup.GetVisible(); }));
}

}  // namespace
