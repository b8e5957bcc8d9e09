// The system message dialog (texts with an address line, the message page of the web news server, the notice) and
// the pop-up message window (paging, the slow-network check box, its place and its strip), in a runtime tree with
// nginx serving the message pages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "controls/xp_button.h"
#include "controls/xp_rich_edit.h"
#include "core/config_manager.h"
#include "info/message_pages.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "tests/shared/web_fixture.h"
#include "tests/shared/recording_opener.h"
#include "vcl/button.h"
#include "vcl/extctrls.h"
#include "vcl/graphic.h"
#include "vcl/label.h"
#include "vcl/webbrowser.h"

namespace {

using namespace webtest;

// Builds the raw bytes of one record as they stand in a record file, so several results joined
// make a file of several records. The struct starts as zeros, which leaves the rest of the page
// field NUL after a short name; a longer name is cut at the field's size.
std::string Record(uint32_t number, const std::string& page) {
    MessageRecord r{};
    r.number = number;
    memcpy(r.page, page.data(), std::min(page.size(), sizeof r.page));
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Cuts each UTF-16 unit to one char, which is right for ASCII alone. That is enough for the
// browser addresses compared here; Chinese text would be mangled.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Two halves: first which page names are taken from a record, then how the server's setting
// becomes the start of an address. A refused name gives an empty path, not an error.
TEST(MessagePages, APageFieldIsUsedOnlyWhenItNamesAPageOfTheServer) {
    struct Case {
        std::string page;
        bool used;
    };
    // Two dots are refused as a whole path part, at the start, in the middle or at the end, but
    // allowed inside a name as in a..b.html. Spaces, tabs, backslashes and bytes above ASCII are
    // refused too. Length decides the last pair: 127 characters pass and 128 do not.
    for (const Case& c : std::vector<Case>{{"msg/1.html", true},
                                           {"m/a..b.html?x=1", true},
                                           {"", false},
                                           {"../etc/x", false},
                                           {"msg/../../x", false},
                                           {"msg/..", false},
                                           {"a b.html", false},
                                           {"a\\b.html", false},
                                           {"\xd0\xc2.html", false},
                                           {"a\tb", false},
                                           {std::string(128, 'a'), false},
                                           {std::string(127, 'a'), true}}) {
        MessageRecord r{};
        // The copy has no bound, unlike the one in Record, so a case added here must not be longer
        // than the page field.
        memcpy(r.page, c.page.data(), c.page.size());
        EXPECT_EQ(MessagePagePath(r), c.used ? c.page : "") << c.page;
    }
    struct Base {
        const char* setting;
        const char* address;
    };
    WebTree web;
    for (Base b : std::vector<Base>{{"news.test", "http://news.test/msg/1.html"},
                                    {"HTTP://news.test", "HTTP://news.test/msg/1.html"},
                                    {"http:/", ""},
                                    {"", ""}}) {
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", b.setting);
        const std::string base = MessageServerBase();
        // An empty base means there is no server to ask, so no address is built from it and the
        // expected text is empty as well.
        EXPECT_EQ(base.empty() ? std::string() : MessagePageAddress(base, "msg/1.html"), b.address) << b.setting;
    }
}

TEST(MessagePages, RecordFilesOfABadSizeHoldNoRecords) {
    WebTree web;
    struct Case {
        std::string bytes;
        size_t records;
    };
    // The size of the whole file is judged before its contents count: one good record followed by
    // a single stray byte gives 0 records, not 1.
    for (const Case& c : std::vector<Case>{{"", 0},
                                           {Record(1, "a").substr(0, 100), 0},
                                           {Record(1, "a") + "x", 0},
                                           {Record(1, "a") + Record(2, "b"), 2}}) {
        web.Tree().WriteFile("vexa/program/RTMSG.TMP", c.bytes);
        EXPECT_EQ(ReadMessageRecords(".\\RTMSG.TMP").size(), c.records) << c.bytes.size();
    }
    // A file that does not exist reads as an empty list, the same result as a damaged one.
    EXPECT_TRUE(ReadMessageRecords(".\\missing.TMP").empty());
}

// Gives each test its own tree and a main window at a known place, while one web server serves the
// whole suite. The server may fail to start, so tests that need its answers ask Running() first.
// The tree is declared before the main window and therefore outlives it.
class MessageWindows : public testing::Test {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    void SetUp() override {
        // Without a border and with fixed bounds, the main window gives the pop-up test exact
        // numbers to work out its expected position from.
        main_.SetBorderStyle(bsNone);
        main_.SetBounds(100, 80, 800, 600);
        main_.Show();
        std::filesystem::create_directories(web_.Tree().Program() + "/images");
        std::filesystem::copy_file(std::string(VX_GENERATED_IMAGES) + "/qqmsg.bmp",
                                   web_.Tree().Program() + "/images/qqmsg.bmp");
        if (WebServer::Running()) {
            WebServer::Page("msg/1.html", "<html><body>维护</body></html>");
            // The setting carries the port because the server does not listen on the default one.
            // Without a running server the setting is left alone.
            ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                                  "127.0.0.1:" + std::to_string(WebServer::Port()));
        }
    }
    std::string Text(TXPRichEdit* edit) const { return edit->GetText().c_str(); }
    // Counts the logged request lines that contain the text. The server is shared by the suite, so
    // a caller should compare with a count taken beforehand instead of expecting an absolute
    // number.
    static size_t Requests(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : WebServer::Requests()) n += line.find(text) != std::string::npos;
        return n;
    }

    WebTree web_;
    TForm main_{nullptr};
};

// The prefix is matched with its case and its colon: "url:" and "URL" stay in the text as ordinary
// lines. A first line starting with "URL:" is taken out of the text even when no address follows,
// but the button then stays hidden.
TEST_F(MessageWindows, TheFirstLineOfTheUpdateNotesOffersItsAddress) {
    struct Case {
        const char* file;
        const char* url;
        bool button;
        const char* text;
    };
    for (Case c : std::vector<Case>{{"URL:http://x\r\n新版本\r\n", "http://x", true, "新版本"},
                                    {"url:http://x\r\n新版本\r\n", "", false, "url:http://x\r\n新版本"},
                                    {"URL:\r\n新版本\r\n", "", false, "新版本"},
                                    {"URL\r\n新版本\r\n", "", false, "URL\r\n新版本"}}) {
        SCOPED_TRACE(c.file);
        web_.Tree().WriteFile("vexa/program/update.txt", c.file);
        web_.Tree().WriteFile("vexa/program/tradead.txt", c.file);
        // Kind 'u' reads update.txt and kind 'd' reads tradead.txt; both files hold the same text,
        // so both kinds must give the same result.
        for (char kind : {'u', 'd'}) {
            TSysMsgDlg dialog(&main_, kind);
            EXPECT_STREQ(dialog.url, c.url);
            EXPECT_EQ(dialog.XPButton2->GetVisible(), c.button);
            EXPECT_EQ(Text(dialog.XPRichEdit1), c.text);
            // The text box and the browser change places instead of being hidden: the one in use
            // stands at left 8, the other is put aside at 800.
            EXPECT_EQ(dialog.XPRichEdit1->GetLeft(), 8);
            EXPECT_EQ(dialog.CppWebBrowser1->GetLeft(), 800);
        }
    }
}

// The address line is offered by the button whatever its scheme; the scheme is judged at the
// click. An http address reaches the opener, a file address ends in a message box.
TEST_F(MessageWindows, ViewOpensOnlyWebAddresses) {
    RecordingOpener opener(web_.Tree().Root() + "/bin");
    web_.Tree().WriteFile("vexa/program/update.txt", "URL:http://127.0.0.1/log\r\n说明\r\n");
    TSysMsgDlg dialog(&main_, 'u');
    dialog.Show();
    vxtest::Click(dialog.XPButton2->GetHandle(), 10, 10);
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.LastTarget(), "http://127.0.0.1/log");

    web_.Tree().WriteFile("vexa/program/update.txt", "URL:file:///etc/passwd\r\n说明\r\n");
    TSysMsgDlg other(&main_, 'u');
    other.Show();
    vxtest::MessageBoxes boxes;
    // The answer is set before the click, because the box opens while the click is being handled
    // and waits for one.
    boxes.Answer(IDOK);
    vxtest::Click(other.XPButton2->GetHandle(), 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"无法启动浏览器。  "));
    // The one call is that of the first dialog; the file address added none.
    EXPECT_EQ(opener.Calls().size(), 1u);
}

// Closing the update notes does not hide the dialog but turns the same window into the system
// messages, kind 'a'. A second press of the same button then closes it.
TEST_F(MessageWindows, ClosingTheUpdateNotesTurnsToTheSystemMessages) {
    if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
    web_.Tree().WriteFile("vexa/program/update.txt", "URL:http://x\r\n新版本\r\n");
    // The record must be in place before the button is pressed, since the change to kind 'a'
    // depends on it.
    web_.Tree().WriteFile("vexa/program/SYSMSG.TMP", Record(1, "msg/1.html"));
    auto* dialog = new TSysMsgDlg(&main_, 'u');
    // A different title is set first, so that the check for the new one below proves that the
    // dialog changed it.
    dialog->SetText("软件更新提示");
    dialog->Show();
    const size_t before = Requests("GET /msg/1.html?temp=");
    vxtest::Click(dialog->Button1->GetHandle(), 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog->kind == 'a'; }));
    EXPECT_TRUE(dialog->GetVisible());
    EXPECT_EQ(std::string(dialog->GetText().c_str()), "系统消息");
    EXPECT_FALSE(dialog->XPButton2->GetVisible());
    EXPECT_STREQ(dialog->url, "");
    EXPECT_EQ(dialog->CppWebBrowser1->GetLeft(), 8);
    EXPECT_EQ(dialog->XPRichEdit1->GetLeft(), 800);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Requests("GET /msg/1.html?temp=") == before + 1; }));
    const std::string prefix = "http://127.0.0.1:" + std::to_string(WebServer::Port()) + "/msg/1.html?temp=";
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        // The value after temp= is not fixed by the test, so the address is compared by its
        // beginning only.
        return Narrow(dialog->CppWebBrowser1->GetLocationURL()).rfind(prefix, 0) == 0;
    })) << Narrow(dialog->CppWebBrowser1->GetLocationURL());
    vxtest::Click(dialog->Button1->GetHandle(), 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !dialog->GetVisible(); }));
    delete dialog;
}

// Kind 'a' survives construction only with a usable record and a base; otherwise it becomes '0'. A
// missing file leaves the browser aside at 800, while a file that is there but unusable still
// brings it to 8.
TEST_F(MessageWindows, TheSystemMessagePageNeedsAGoodRecordAndABase) {
    struct Case {
        const char* name;
        std::string file;  // empty: none
        std::string base;
        char kind;
        int browserLeft;
    };
    // Without a server the base is "x", which still lets the good case become kind 'a': the kind
    // does not depend on the page being answered.
    const std::string base = WebServer::Running() ? "HTTP://127.0.0.1:" + std::to_string(WebServer::Port()) : "x";
    for (const Case& c : std::vector<Case>{{"missing", "", base, '0', 800},
                                           {"short", Record(1, "msg/1.html").substr(0, 200), base, '0', 8},
                                           {"empty page", Record(1, ""), base, '0', 8},
                                           {"climbing page", Record(1, "../1.html"), base, '0', 8},
                                           {"no base", Record(1, "msg/1.html"), "", '0', 8},
                                           {"good", Record(1, "msg/1.html"), base, 'a', 8}}) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so the file of the case before has to go, or "missing" would
        // find a record.
        std::filesystem::remove(web_.Tree().Program() + "/SYSMSG.TMP");
        if (!c.file.empty()) web_.Tree().WriteFile("vexa/program/SYSMSG.TMP", c.file);
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", c.base);
        TSysMsgDlg dialog(&main_, 'a');
        EXPECT_EQ(dialog.kind, c.kind);
        EXPECT_EQ(dialog.CppWebBrowser1->GetLeft(), c.browserLeft);
        // A base given with its scheme in capitals gets no second one.
        if (c.kind == 'a') {
            EXPECT_EQ(Narrow(dialog.CppWebBrowser1->GetLocationURL()).find("http://HTTP"), std::string::npos);
        }
    }
}

// The notice has no border icons, which leaves its button and Esc as the ways out tried here. Its
// first line is plain text: the address stays in view and no button offers it.
TEST_F(MessageWindows, TheNoticeIsLeftByItsButtonOrByEsc) {
    web_.Tree().WriteFile("vexa/program/notice.txt", "URL:http://x\r\n风险提示\r\n");
    for (bool escape : {false, true}) {
        auto* dialog = new TSysMsgDlg(&main_, 'c');
        dialog->Show();
        EXPECT_EQ(dialog->GetBorderIcons(), 0);
        EXPECT_EQ(std::string(dialog->Button1->GetText().c_str()), "确定");
        EXPECT_EQ(Text(dialog->XPRichEdit1), "URL:http://x\r\n风险提示");
        EXPECT_FALSE(dialog->XPButton2->GetVisible());
        if (escape)
            vxtest::PressKey(dialog->GetHandle(), VK_ESCAPE);
        else
            vxtest::Click(dialog->Button1->GetHandle(), 10, 10);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !dialog->GetVisible(); })) << escape;
        delete dialog;
    }

    // Missing texts: the box names the file it could not read, and the dialog still shows.
    struct Case {
        char kind;
        const char* text;
    };
    for (Case c : std::vector<Case>{{'u', "无法读取文件 update.txt。"},
                                    {'d', "无法读取文件 tradead.txt。"},
                                    {'c', "无法读取文件 notice.txt。"}}) {
        // This test wrote notice.txt alone, so removing it leaves all three kinds without their
        // file.
        std::filesystem::remove(web_.Tree().Program() + "/notice.txt");
        TSysMsgDlg missing(&main_, c.kind);
        missing.Show();
        EXPECT_EQ(Text(missing.XPRichEdit1), c.text) << c.kind;
        EXPECT_TRUE(missing.GetVisible());
    }
}

TEST_F(MessageWindows, ThePopUpPagesThroughItsRecords) {
    web_.Tree().WriteFile("vexa/program/RTMSG.TMP",
                          Record(1, "msg/1.html") + Record(2, "msg/2.html") + Record(3, "msg/3.html"));
    auto* popup = new TQQMsgDlg(&main_);
    popup->SetKind(2);
    // Placed at the main window's corner, without taking the focus.
    EXPECT_EQ(popup->GetLeft(), 100 + 800 - 393 - 1);
    // Worked out, left is 900 - 393 - 1 = 506 and top is 680 - 283 - 16 = 381, where 900 and 680
    // are the main window's right and bottom edges.
    EXPECT_EQ(popup->GetTop(), 80 + 600 - 283 - 16);
    EXPECT_TRUE(popup->GetVisible());
    EXPECT_NE(GetActiveWindow(), popup->GetHandle());
    struct Step {
        const char* label;
        bool previous, next;
    };
    // The label counts from 1 while current counts from 0, so "1/3" belongs to current 0. The
    // buttons are disabled at the ends; paging does not wrap round.
    const Step steps[] = {{"1/3", false, true}, {"2/3", true, true}, {"3/3", true, false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(popup->Label1->GetText().c_str()), steps[i].label);
        EXPECT_EQ(popup->XPButton2->GetEnabled(), steps[i].previous) << i;
        EXPECT_EQ(popup->XPButton1->GetEnabled(), steps[i].next) << i;
        // The label is centred between x 255, which is 190 + 65, and the next button. The gap is
        // the room the label leaves there: with a gap of 50 it would start at 280.
        const int gap = popup->XPButton1->GetLeft() - 190 - 65 - popup->Label1->GetWidth();
        EXPECT_EQ(popup->Label1->GetLeft(), 190 + 65 + gap / 2);
        if (i < 2) vxtest::Click(popup->XPButton1->GetHandle(), 10, 10);
        // On the last round nothing is clicked, and current is expected to stay at 2.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return popup->current == std::min(i + 1, 2); }));
    }
    vxtest::Click(popup->XPButton2->GetHandle(), 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return popup->current == 1; }));
    if (WebServer::Running()) {
        // The address is exact here, as the pop-up adds no temp query, unlike the system message
        // dialog.
        const std::string second = "http://127.0.0.1:" + std::to_string(WebServer::Port()) + "/msg/2.html";
        EXPECT_TRUE(vxtest::PumpUntil([&] { return Narrow(popup->CppWebBrowser1->GetLocationURL()) == second; }))
            << Narrow(popup->CppWebBrowser1->GetLocationURL());
    }
    delete popup;

    web_.Tree().WriteFile("vexa/program/RTMSG.TMP", Record(1, "msg/1.html") + "x");
    TQQMsgDlg bad(&main_);
    // One byte too many makes the file hold no records, and with none both buttons are off.
    EXPECT_EQ(std::string(bad.Label1->GetText().c_str()), "0/0");
    EXPECT_FALSE(bad.XPButton1->GetEnabled());
    EXPECT_FALSE(bad.XPButton2->GetEnabled());
}

TEST_F(MessageWindows, TheSlowNetworkNoticeRemembersTheDay) {
    vxtest::TestClock clock(2026, 3, 10, 9, 30);
    // The stored day is the one before the test clock's, so the box must start empty.
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "Networkblocked", 20260309);
    auto pixel = [](TQQMsgDlg& p, int x, int y) {
        // Reads the pop-up's own bitmap, not the screen. The mask drops the top byte so that the
        // value compares with RGB().
        return GetPixel(p.Image1->GetPicture()->GetBitmap()->CanvasDc(), x, y) & 0xFFFFFF;
    };
    constexpr COLORREF kTick = RGB(33, 161, 33);
    {
        TQQMsgDlg popup(&main_);
        popup.SetKind(2);
        vxtest::Click(popup.GetHandle(), 12, 266);
        // Nothing is expected to change, so there is no condition to wait for; the queued click is
        // worked off before the state is checked.
        vxtest::Drain(popup.GetHandle());
        EXPECT_EQ(popup.remindOff, 0) << "kind 2 has no check box";
    }
    {
        TQQMsgDlg popup(&main_);
        popup.SetKind(3);
        EXPECT_EQ(popup.remindOff, 0);
        EXPECT_EQ(pixel(popup, 12, 266), RGB(255, 255, 255)) << "the empty box is shown";
        vxtest::Click(popup.GetHandle(), 12, 266);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return popup.remindOff == 1; }));
        struct Point {
            int x, y;
        };
        // Five points lie on the tick, and the point beside them at (11, 264) must not, so a box
        // filled with the tick's colour would fail.
        for (Point p : std::vector<Point>{{16, 264}, {10, 266}, {14, 266}, {12, 268}, {12, 270}})
            EXPECT_EQ(pixel(popup, p.x, p.y), kTick) << p.x << "," << p.y;
        EXPECT_NE(pixel(popup, 11, 264), kTick);
        // What the user sees: the tick on screen too.
        const vxtest::WindowImage image = vxtest::GrabWindow(popup.GetHandle());
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.At(12, 270), kTick);
        // The close box closes; the day is stored.
        vxtest::Click(popup.GetHandle(), 380, 10);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !popup.GetVisible(); }));
        // The day is stored as one number, year * 10000 + month * 100 + day, taken from the test
        // clock.
        EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "Networkblocked", 0), 20260310);
    }
    {
        // The same day: the box state is set, its tick not drawn until a click, which clears it.
        TQQMsgDlg popup(&main_);
        popup.SetKind(3);
        EXPECT_EQ(popup.remindOff, 1);
        EXPECT_NE(pixel(popup, 12, 270), kTick);
        // The click lands at x 40, well to the right of the box at 12, and still switches it: the
        // area that reacts is wider than the box.
        vxtest::Click(popup.GetHandle(), 40, 266);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return popup.remindOff == 0; }));
        EXPECT_EQ(pixel(popup, 12, 270), RGB(255, 255, 255));
    }
}

TEST_F(MessageWindows, ThePopUpIsDraggedByItsTopStrip) {
    TQQMsgDlg popup(&main_);
    struct Case {
        int x, y;
    };
    // The strip includes x 366 and y 21. The points at x 367 and y 22 lie one pixel outside it and
    // must count as client area.
    for (Case c : std::vector<Case>{{10, 10}, {366, 21}, {367, 10}, {10, 22}, {200, 150}}) {
        POINT p{c.x, c.y};
        // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
        ClientToScreen(popup.GetHandle(), &p);
        const LRESULT hit = SendMessageA(popup.GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        EXPECT_EQ(hit, c.x > 366 || c.y > 21 ? HTCLIENT : HTCAPTION) << c.x << "," << c.y;
    }
    const int left = popup.GetLeft(), top = popup.GetTop();
    vxtest::MouseDown(popup.GetHandle(), 50, 10);
    // The pointer goes from (50, 10) to (20, 5), and the window must follow by the same -30 and
    // -5.
    vxtest::MouseMove(popup.GetHandle(), 20, 5, MK_LBUTTON);
    vxtest::MouseUp(popup.GetHandle(), 20, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return popup.GetLeft() != left; }));
    EXPECT_EQ(popup.GetLeft(), left - 30);
    EXPECT_EQ(popup.GetTop(), top - 5);
}

}  // namespace
