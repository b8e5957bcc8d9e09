// The main frame's window procedure: the borderless frame's tracking limits, sizing border and frame colours on the
// real frame, and the custom messages (connection loss, theme changes, server pushes, block changes, code-table
// renewals) with the subsystems that come later standing in as recorded entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_rich_edit.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/login_result.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/watched_subscription.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "win32/layer.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// A runtime tree as the user folder, a login form that answers at once, and the frame built on them.
class FrameProc : public testing::Test {
  protected:
    // The user path is switched to the temporary tree and the shipped configuration copied in
    // before any frame exists, so what the frame reads and writes stays in the tree.
    FrameProc() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // The frame is closed before the shared socket window is deleted. The login answer holds a
    // pointer to this fixture, so the default responder has to be back before the fixture goes.
    ~FrameProc() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    // Installs the login answer before the frame is built, because the constructor already asks
    // for a login; a test therefore starts with one login counted. Send uses frame_ unchecked, so
    // Make has to come first.
    TMFrame* Make(int loginResult = 1) {
        logins_ = 0;
        // The result is captured by value, since the answer is used again after Make has returned,
        // for example when a reconnect offers the form a second time.
        vxtest::AnswerLoginForm([this, loginResult](TClientRight& form) {
            ++logins_;
            lastRelogin_ = form.Logic().Relogin();
            loginOwner_ = form.Owner;
            return loginResult;
        });
        frame_ = new TMFrame(nullptr);
        return frame_;
    }
    // Sends and does not post, so the handler has finished when the call returns and a test can
    // check its effects at once.
    LRESULT Send(UINT message, WPARAM w, LPARAM l) { return SendMessageA(frame_->GetHandle(), message, w, l); }

    // The tree is declared before the user path, which is built from it. Destruction runs the
    // other way, so the path is released while the tree still exists.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
    int logins_ = 0;
    bool lastRelogin_ = false;
    TComponent* loginOwner_ = nullptr;
};

// Gives the screen without its task bars, the area against which the tests work out centring and
// maximised size. If the query fails, the rectangle stays all zero.
RECT WorkArea() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

}  // namespace

// ---- frame geometry ----

TEST_F(FrameProc, TheFirstMinMaxCentresA640By460RestoredWindowAndTheTrackSizeDropsAfterTheFirstRestore) {
    Make();
    frame_->WindowState = wsNormal;
    frame_->SetBounds(5, 5, 900, 700);
    // Both flags are globals that building the frame may have changed already, so they are put
    // back to the state before the first size query.
    FirstMinMax = true;
    RestoredOnce = false;
    MINMAXINFO info{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const RECT work = WorkArea();
    // On a work area of 1920 by 1040 at the origin the restored window would be centred at (1920 -
    // 640) / 2 = 640 and (1040 - 460) / 2 = 290.
    const int width = work.right - work.left, height = work.bottom - work.top;
    EXPECT_FALSE(FirstMinMax);
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's length filled in before the call.
    placement.length = sizeof placement;
    GetWindowPlacement(frame_->GetHandle(), &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, work.left + (width - 640) / 2);
    EXPECT_EQ(placement.rcNormalPosition.top, work.top + (height - 460) / 2);
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 640);
    EXPECT_EQ(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, 460);
    // Maximised, the window starts 2 pixels outside the work area and is 4 larger each way, which
    // puts its two-pixel border off every edge.
    EXPECT_EQ(info.ptMaxPosition.x, -2);
    EXPECT_EQ(info.ptMaxPosition.y, -2);
    EXPECT_EQ(info.ptMaxSize.x, width + 4);
    EXPECT_EQ(info.ptMaxSize.y, height + 4);
    EXPECT_EQ(info.ptMinTrackSize.x, 640);
    EXPECT_EQ(info.ptMinTrackSize.y, 460);

    // Later queries leave the restored rectangle alone; the first restore from the system menu lowers the limit.
    frame_->SetBounds(7, 9, 800, 600);
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(frame_->Left, 7);
    EXPECT_EQ(info.ptMinTrackSize.x, 640);
    // The restore command sets RestoredOnce, and from then on the smallest size falls from 640 by
    // 460 to 250 by 275.
    Send(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(RestoredOnce);
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 250);
    EXPECT_EQ(info.ptMinTrackSize.y, 275);
}

TEST_F(FrameProc, TheTwoPixelBorderIsASizingBorderCornersIncludedAndTheClientIsFourPixelsSmaller) {
    Make();
    frame_->WindowState = wsNormal;
    frame_->SetBounds(100, 100, 800, 600);
    RECT client{};
    GetClientRect(frame_->GetHandle(), &client);
    // Two pixels of border on each side take 4 from 800 and from 600.
    EXPECT_EQ(client.right, 796);
    EXPECT_EQ(client.bottom, 596);
    // The points come in pairs around the edges: screen x 101 is client -1 and belongs to the
    // border, 102 is client 0 and does not; 897 is client 795, the last inside, and 898 is client
    // 796, the first on the right border.
    struct Case {
        int x, y;  // screen
        LRESULT hit;
    };
    // Client coordinates start at 102, 102: x < 0 and x >= W - 4 (796) are the side borders.
    for (const Case& c : std::vector<Case>{{100, 100, HTTOPLEFT},
                                           {101, 400, HTLEFT},
                                           {101, 102 + 596, HTBOTTOMLEFT},
                                           {102 + 796, 101, HTTOPRIGHT},
                                           {102 + 796, 400, HTRIGHT},
                                           {899, 699, HTBOTTOMRIGHT},
                                           {400, 101, HTTOP},
                                           {400, 102 + 596, HTBOTTOM},
                                           {102 + 795, 102 + 595, HTCLIENT},
                                           {102, 102, HTCLIENT}})
        EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
    // Maximised, the frame has no sizing border of its own.
    frame_->Show();
    frame_->WindowState = wsMaximized;
    RECT r{};
    // The maximised rectangle is read back from the window, so the point tested is its real last
    // column, halfway down and clear of the corners.
    GetWindowRect(frame_->GetHandle(), &r);
    EXPECT_NE(Send(WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, (r.top + r.bottom) / 2)), HTRIGHT);
}

TEST_F(FrameProc, DraggingTheBorderSizesTheFrameWithinItsTrackingLimits) {
    vxtest::MessageBoxes boxes;
    Make();
    // With the flag still set, the first size query of the drag would centre the window at 640 by
    // 460 and spoil the widths measured below.
    FirstMinMax = false;
    RestoredOnce = false;
    frame_->WindowState = wsNormal;
    frame_->Show();
    frame_->SetBounds(50, 40, 900, 700);
    HWND hwnd = frame_->GetHandle();
    struct Case {
        int dx;
        bool restoredOnce;
        int width;
    };
    // From a width of 900, a drag of -100 gives 800. A drag of -700 would give 200 and is held at
    // 640 before the first restore and at 250 after it.
    for (const Case& c : std::vector<Case>{{-100, false, 800}, {-700, false, 640}, {-700, true, 250}}) {
        // The flag is set before the frame is put back to 900 pixels, so the bounds and the drag
        // both run under the limit of this pass.
        RestoredOnce = c.restoredOnce;
        frame_->SetBounds(50, 40, 900, 700);
        // The right border: client x from W - 4 on (the client starts 2 pixels in).
        vxtest::MouseDown(hwnd, 897, 300);
        // The client is 896 wide, so the press at 897 lies on the right border. The move carries
        // the pressed button in its flags, as a real drag does.
        vxtest::MouseMove(hwnd, 897 + c.dx, 300, MK_LBUTTON);
        vxtest::MouseUp(hwnd, 897 + c.dx, 300);
        vxtest::Drain(hwnd);
        EXPECT_EQ(frame_->Width, c.width) << c.dx;
        // The left edge and the height must not change: dragging the right border moves that edge
        // alone.
        EXPECT_EQ(frame_->Left, 50);
        EXPECT_EQ(frame_->Height, 700);
    }
}

TEST_F(FrameProc, TheFrameIsDrawnInTheSkinsThreeBorderColours) {
    Make();
    // Three plainly different colours, so that a pixel tells which ring of the border it belongs
    // to.
    frame_->Skin.WindowBorderOuter = RGB(200, 0, 0);
    frame_->Skin.WindowBorderMiddle = RGB(0, 200, 0);
    frame_->Skin.WindowBorderInner = RGB(0, 0, 200);
    frame_->WindowState = wsNormal;
    frame_->Show();
    frame_->SetBounds(20, 20, 400, 300);
    // A WPARAM of 1 asks for the whole non-client area to be painted, not just a region of it.
    Send(WM_NCPAINT, 1, 0);
    // The window's own device context has its origin at the outer corner, border included. In a
    // 400 by 300 window (399, 150) is therefore on the outermost ring and (200, 298) on the second
    // one from the bottom.
    HDC dc = GetWindowDC(frame_->GetHandle());
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 399, 150), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dc, 200, 298), RGB(0, 200, 0));
    ReleaseDC(frame_->GetHandle(), dc);
}

// ---- connection loss ----

TEST_F(FrameProc, ASocketLossIsSilentAndTheExhaustedReconnectAsksAndConnectsOnYes) {
    Make();
    // Any value but 0 will do: it makes the drop to 0 visible as a result of the message.
    frame_->Panel5->Tag = 3;
    {
        vxtest::MessageBoxes none;
        Send(WM_CONNECTION_LOST, 0, 7);
        EXPECT_EQ(none.Count(), 0u);
        // No question, but the loss shows at once, not when a reconnect is asked about.
        EXPECT_EQ(frame_->Panel5->Tag, 0);
        EXPECT_EQ(std::string(AnsiString(frame_->Panel5->Hint).c_str()), "未联机");
    }
    {
        // Each step has its own recorder in its own block, so the box counts start from zero and
        // an earlier answer does not carry over.
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDNO);
        Send(WM_CONNECTION_LOST, 1, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "网络故障，与服务器的连接已断开。是否重新连接？  ");
        EXPECT_EQ(frame_->Panel5->Tag, 0);
        EXPECT_EQ(std::string(AnsiString(frame_->Panel5->Hint).c_str()), "未联机");
        // The single login is the one from building the frame; after a No the form is not offered
        // again.
        EXPECT_EQ(logins_, 1);
    }
    {
        // Yes runs the connect command, which offers the login form again.
        vxtest::MessageBoxes boxes;
        // After a Yes the second login must be marked as a repeated one and be owned by the frame,
        // both recorded by the answer that Make installed.
        boxes.Answer(IDYES);
        Send(WM_CONNECTION_LOST, 1, 0);
        EXPECT_EQ(logins_, 2);
        EXPECT_TRUE(lastRelogin_);
        EXPECT_EQ(loginOwner_, frame_);
    }
}

TEST_F(FrameProc, ASameNameLoginElsewhereShowsTheBlocksTextWithinItsBlockOrTheFixedText) {
    Make();
    // The text starts at byte 20, so the block's size decides what can be shown: 64 holds it all,
    // 26 leaves 26 - 20 = 6 letters of ten, 20 leaves none, and 0 stands for no block at all. The
    // last two must fall back to the fixed text.
    struct Case {
        size_t size;
        std::string text;  // at byte 20, as much as fits
        const char* shown;
    };
    const std::string fixed = "由于其他同名用户登录，您已被行情服务器断开。  ";
    for (const Case& c : std::vector<Case>{{64, "您的账号在别处登录。", "您的账号在别处登录。"},
                                           // A text running to the block's end is cut there.
                                           {26, "ABCDEFGHIJ", "ABCDEF"},
                                           {20, "", nullptr},
                                           {0, "", nullptr}}) {
        // The countdown is armed and the tag set anew for each size, so every pass has to switch
        // both off itself.
        frame_->Shell->ReconnectCountdown = kReconnectArmed;
        frame_->Panel5->Tag = 2;
        LPARAM block = 0;
        if (c.size) {
            // The block comes from the guarded heap and carries no length in the message. It is
            // zeroed first, so a text shorter than the room ends in a zero, and it is not freed
            // here after sending.
            auto* bytes = static_cast<char*>(GuardedAlloc(c.size));
            memset(bytes, 0, c.size);
            // Copies no more than the room behind byte 20. The inner minimum keeps the unsigned
            // subtraction from wrapping round if a size below 20 were added to the table.
            memcpy(bytes + 20, c.text.data(), std::min(c.text.size(), c.size - std::min<size_t>(c.size, 20)));
            block = reinterpret_cast<LPARAM>(bytes);
        }
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        Send(WM_CONNECTION_LOST, 2, block);
        ASSERT_EQ(boxes.Count(), 1u) << c.size;
        EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), c.shown ? std::string(c.shown) : fixed) << c.size;
        // Being pushed out by another login must stop the automatic reconnect, or the two clients
        // would keep disconnecting each other.
        EXPECT_EQ(frame_->Shell->ReconnectCountdown, kReconnectDisarmed);
        EXPECT_EQ(frame_->Panel5->Tag, 0);
        EXPECT_EQ(GetConnectionState(), 0u);
    }
}

// ---- theme changes ----

namespace {

// Both fields hold 0 or 1, so that they compare directly with the expected column of the theme
// table.
struct StyleLog {
    int measured = 0, resized = 0;
};

// The page's record of restyled and zoomed cells starts again.
void RecordStyles(shelltest::FakePage& page) {
    page.styled.clear();
    page.klineZoom.clear();
    page.tickZoom.clear();
}

// The strip's grid marked with sizes that its measurement and its fitting both replace.
void MarkStrip(TMFrame& frame) {
    frame.DrawGrid1->DefaultRowHeight = 1;
    frame.DrawGrid1->DefaultColWidth = 1;
    frame.DrawGrid1->Width = 3;
}
// Anything other than the marks counts as replaced, so this tells something only after MarkStrip
// and with one message in between.
void ReadStripMarks(TMFrame& frame, StyleLog& log) {
    log.measured = frame.DrawGrid1->DefaultRowHeight != 1;
    log.resized = frame.DrawGrid1->Width != 3;
}

// A frame over one market, so the server can reload it.
class FrameOverAMarket : public testing::Test {
  protected:
    // The market tree also serves as the user folder, so it comes first and the user path is taken
    // from it.
    FrameOverAMarket() : markets_({vxtest::MarketSetup{}}), user_(markets_.Tree().User()) {
        // Files that the market tree has written already are kept and only the missing ones are
        // copied, unlike in FrameProc, where the shipped files win.
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // The names go in before Init, and Init comes before the frame, which is built over a
        // market that is already loaded.
        markets_.NameTable("mkt", {{"IF2401", "沪深2401"}});
        EXPECT_TRUE(markets_.Init());
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
    }
    ~FrameOverAMarket() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    LRESULT Send(UINT message, WPARAM w, LPARAM l) { return SendMessageA(frame_->GetHandle(), message, w, l); }

    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

// A market the server reloads reads the blocks again; "板块" is made whole from what was read, whatever came before
// it was first built, and a second reload adds nothing twice.
TEST_F(FrameOverAMarket, AMarketReloadMakesTheBlockMenuWholeFromTheBlocksReadAgain) {
    ASSERT_GT(int(MarketCount), 0);
    // A null menu gives an empty list, so the captions can be taken even if the submenu is not
    // there yet.
    const auto captions = [&](TMenuItem* menu) {
        std::vector<std::string> list;
        for (int i = 0; menu && i < menu->Count; ++i) list.push_back(AnsiString(menu->Items[i]->Caption).c_str());
        return list;
    };
    // Searches for the submenu again on each call, because a reload may rebuild the items and a
    // pointer kept from before would then be stale.
    const auto mine = [&]() -> TMenuItem* {
        for (int i = 0; i < frame_->N2->Count; ++i)
            if (AnsiString(frame_->N2->Items[i]->Caption) == "自选板块") return frame_->N2->Items[i];
        return nullptr;
    };
    // The user's block file gains a block after the menu was built.
    BlockGroupRecord* group = BlockFindUserGroup();
    ASSERT_NE(group, nullptr);
    BlockRecord* block = BlockAllocate();
    ASSERT_NE(block, nullptr);
    CopyBlockName(block->name, "新能源");
    // The new block takes the next free place: in a group of two it gets position 2, its number
    // goes into blockIds[2] and the count becomes 3. The position has to be read before the count
    // goes up.
    block->groupId = group->groupId;
    block->position = group->blockCount;
    group->blockIds[group->blockCount++] = block->blockId;
    // The reload reads the blocks from disk again, so a change made only in memory would be lost.
    BlockSaveUserGroup();
    // Taken after the save but before the reload, so it still holds the old items; the expected
    // menu is this list with the new block at its end.
    const std::vector<std::string> before = captions(mine());

    Send(WM_SERVER_PUSH, MAKEWPARAM(0, kServerPushMarketReload), 0);
    ASSERT_NE(mine(), nullptr) << "the reloaded user block has its item";
    std::vector<std::string> expected = before;
    expected.push_back("新能源");
    EXPECT_EQ(captions(mine()), expected);
    // The whole menu is compared this time, so an item doubled outside the user's submenu would
    // show up too.
    const std::vector<std::string> whole = captions(frame_->N2);
    Send(WM_SERVER_PUSH, MAKEWPARAM(0, kServerPushMarketReload), 0);
    EXPECT_EQ(captions(frame_->N2), whole);
}

}  // namespace

TEST_F(FrameProc, AThemeChangeRestylesByKind) {
    Make();
    shelltest::FakePage page;
    // Cell 3 is unused and must not turn up in any result. The two candlestick cells, 1 and 4,
    // show that a kind reaches every matching cell and not just the first.
    page.cells = {{true, ViewKind::QuoteBoard},
                  {true, ViewKind::KLine},
                  {true, ViewKind::Trend},
                  {false, ViewKind::Blank},
                  {true, ViewKind::KLine}};
    frame_->Page = &page;
    // The zoom lists are flat pairs of cell and level: {1, 16, 4, 16} means cells 1 and 4, both at
    // level 16. Kinds 0 and 1 restyle all used cells and the strip, 2 and 4 the candlestick cells,
    // while 3 and 5 only zoom.
    struct Case {
        LPARAM kind;
        std::vector<int> styled, klineZoom, tickZoom;
        int measured;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 1, 2, 4}, {}, {}, 1},
                                           {1, {0, 1, 2, 4}, {}, {}, 1},
                                           {2, {1, 4}, {}, {}, 0},
                                           {4, {1, 4}, {}, {}, 0},
                                           {3, {}, {1, 16, 4, 16}, {}, 0},
                                           {5, {}, {}, {2, 3}, 0}}) {
        StyleLog log;
        // The records and the strip's marks are reset right before each message, so that what is
        // read afterwards belongs to this kind alone.
        RecordStyles(page);
        MarkStrip(*frame_);
        Send(WM_THEME_CHANGED, 0, c.kind);
        ReadStripMarks(*frame_, log);
        EXPECT_EQ(page.styled, c.styled) << c.kind;
        EXPECT_EQ(page.klineZoom, c.klineZoom) << c.kind;
        EXPECT_EQ(page.tickZoom, c.tickZoom) << c.kind;
        EXPECT_EQ(log.measured, c.measured) << c.kind;
        EXPECT_EQ(log.resized, c.measured) << c.kind;
    }
    // The zoom levels come from the chart settings; the scheme reload recolours the strip.
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", 9);
    RecordStyles(page);
    Send(WM_THEME_CHANGED, 0, 3);
    // The same two cells, now at level 9: the setting is read when the message arrives and not
    // kept from an earlier one.
    EXPECT_EQ(page.klineZoom, (std::vector<int>{1, 9, 4, 9}));
    Send(WM_THEME_CHANGED, 0, 0);
    EXPECT_EQ(COLORREF(frame_->DrawGrid1->Color), COLORREF(ColorScheme.colors[16]));
}

// ---- server pushes, block changes and code tables ----

TEST_F(FrameProc, TheVersionNoticeWelcomesAFirstRunAnnouncesAnUpgradeAndElseOpensTheSystemMessages) {
    Make();
    const uint32_t build = ProgramBuildNumber();
    const std::string versionIni = tree_.Cfg() + "/Version.ini";
    // The default of -1 tells a missing key from a stored 0.
    auto appVersion = [&] { return GetPrivateProfileIntA("General", "AppVersion", -1, "..\\cfg\\Version.ini"); };
    struct Case {
        const char* stored;  // null: no key
        const char* caption;
    };
    // With a build of 0 or 1 there is no older build above zero; the value becomes 0, which counts
    // as a first run, and the expected caption in the table changes with it.
    const std::string older = std::to_string(build > 1 ? build - 1 : 0);
    const std::string newer = std::to_string(build + 1);
    for (const Case& c : std::vector<Case>{{nullptr, "欢迎使用"},
                                           {"0", "欢迎使用"},
                                           {older.c_str(), build > 1 ? "软件更新提示" : "欢迎使用"},
                                           {newer.c_str(), nullptr}}) {
        // Both files are removed before each pass, so an update.txt found afterwards was written
        // by this message and its absence for the newer build means something.
        std::filesystem::remove(versionIni);
        std::filesystem::remove(tree_.Program() + "/update.txt");
        if (c.stored) WritePrivateProfileStringA("General", "AppVersion", c.stored, "..\\cfg\\Version.ini");
        Send(WM_SERVER_PUSH, MAKEWPARAM(1, kServerPushSystemMessage), 0);
        // The pointer is read again in each pass, because a message window may have been replaced
        // by a new one.
        TSysMsgDlg* dialog = frame_->SystemMessages;
        ASSERT_NE(dialog, nullptr);
        if (!c.caption) {
            // The system messages, with no message page to show: the dialog stays hidden.
            EXPECT_EQ(dialog->kind, '0');
            EXPECT_FALSE(dialog->GetVisible());
            EXPECT_FALSE(tree_.Exists("vexa/program/update.txt"));
            continue;
        }
        EXPECT_EQ(dialog->kind, 'u');
        EXPECT_TRUE(dialog->GetVisible());
        EXPECT_EQ(std::string(dialog->GetText().c_str()), c.caption);
        // The running build is stored after the notice, so the next start is no longer taken for a
        // first run or an upgrade.
        EXPECT_EQ(uint32_t(appVersion()), build);
        const std::string notice = tree_.ReadFile("vexa/program/update.txt");
        EXPECT_EQ(notice.rfind("URL:.\\update.txt", 0), 0u) << notice;
        // The address line is offered by "查看", not shown.
        EXPECT_EQ(std::string(dialog->url).rfind(".\\update.txt?build=", 0), 0u);
        EXPECT_TRUE(dialog->XPButton2->GetVisible());
        char version[40];
        // The build number packs three parts: 10203456 gives 10203456 / 10000000 = 1, then 203456
        // / 10000 = 20 and the last four digits 3456, written as 1.20.3456.
        snprintf(version, sizeof version, "%u.%u.%u", build / 10000000, build % 10000000 / 10000, build % 10000);
        EXPECT_NE(notice.find(version), std::string::npos) << notice;
    }
}

TEST_F(FrameProc, EachMessageWindowReplacesTheOneBeforeIt) {
    Make();
    // Counts the frame's components of one window class. The argument only carries the type, so a
    // null pointer is passed and not followed.
    auto owned = [&](auto* kind) {
        int n = 0;
        for (int i = 0; i < frame_->GetComponentCount(); ++i)
            n += dynamic_cast<decltype(kind)>(frame_->GetComponent(i)) != nullptr;
        return n;
    };
    // "系统消息(&S)": the message page of the web news server for the first record.
    MessageRecord record{};
    strcpy(record.page, "msg/1.html");
    // The list of messages is written as the raw bytes of one record, so it has to have the same
    // layout as the structure the program reads.
    tree_.WriteFile("vexa/program/SYSMSG.TMP", std::string(reinterpret_cast<const char*>(&record), sizeof record));
    // The news server is set to the local machine, so that opening the page asks no outside
    // server.
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", "127.0.0.1:9");
    frame_->N52->Click();
    ASSERT_NE(frame_->SystemMessages, nullptr);
    EXPECT_EQ(frame_->SystemMessages->kind, 'a');
    EXPECT_TRUE(frame_->SystemMessages->GetVisible());
    EXPECT_EQ(std::string(frame_->SystemMessages->GetText().c_str()), "系统消息");

    // The trading area's disclaimer link: the trading system's disclaimer under its own title, else the notice.
    struct Case {
        const char* tradeAd;
        char kind;
        const char* caption;
    };
    for (Case c : std::vector<Case>{{"", 'c', "免责公告"}, {"交易免责声明", 'd', "交易免责声明"}}) {
        // Written right before the click, since the same label has to choose between the two texts
        // by the setting: empty gives kind 'c', a title gives 'd' and becomes the caption.
        WritePrivateProfileStringA("UserInfo", "TradeAD", c.tradeAd, "..\\cfg\\usersetting.ini");
        frame_->Label27->Click();
        ASSERT_NE(frame_->SystemMessages, nullptr);
        EXPECT_EQ(frame_->SystemMessages->kind, c.kind);
        EXPECT_EQ(std::string(frame_->SystemMessages->GetText().c_str()), c.caption);
        EXPECT_TRUE(frame_->SystemMessages->GetVisible());
        // One window must be left although the menu and the label have opened several. A window
        // that was only hidden would still be owned by the frame and be counted.
        EXPECT_EQ(owned(static_cast<TSysMsgDlg*>(nullptr)), 1);
    }

    // Kind 2 comes twice with 3 in between, so the replacement is seen in both directions and not
    // only on the first change.
    for (int kind : {2, 3, 2}) {
        Send(WM_SERVER_PUSH, MAKEWPARAM(kind, kServerPushSystemMessage), 0);
        ASSERT_NE(frame_->PopupMessages, nullptr);
        EXPECT_EQ(frame_->PopupMessages->kind, kind);
        EXPECT_EQ(owned(static_cast<TQQMsgDlg*>(nullptr)), 1);
    }
}

TEST_F(FrameProc, AServerPushOfAnUnknownKindOrAMarketBeyondTheTableChangesNothing) {
    Make();
    vxtest::MessageBoxes none;
    // Market 200 lies beyond the table, so the handler has to check the index before it uses it.
    Send(WM_SERVER_PUSH, MAKEWPARAM(0, kServerPushMarketReload), 200);
    Send(WM_SERVER_PUSH, MAKEWPARAM(0, kServerPushBondInfo), 0);
    Send(WM_SERVER_PUSH, MAKEWPARAM(0, 77), 0);
    Send(WM_SERVER_PUSH, MAKEWPARAM(4, kServerPushSystemMessage), 0);
    EXPECT_EQ(frame_->PopupMessages, nullptr);
    EXPECT_EQ(frame_->SystemMessages, nullptr);
    // A known kind still opens its window, which shows that the silence before came from the
    // values sent and not from a message that does not arrive.
    Send(WM_SERVER_PUSH, MAKEWPARAM(3, kServerPushSystemMessage), 0);
    ASSERT_NE(frame_->PopupMessages, nullptr);
    EXPECT_EQ(frame_->PopupMessages->kind, 3);
}

TEST_F(FrameProc, TheOneSecondTimerRunsTheTradingStepBetweenTheAlarmsAndTheIdleRules) {
    Make();
    std::vector<std::string> order;
    // The trading step ended the step below, whose line the script page shows.
    const auto stepRun = [&] { return AnsiString(frame_->XPRichEdit1->Text).Pos("下单完毕") != 0; };
    OrderScript step;  // followed, without a wait: the watchdog ends it with one line
    memset(&step, 0, sizeof step);
    strcpy(step.orderRef, "1");
    step.waitSeconds = -1;
    step.followed = 1;
    // The script waits in the queue until the timer's trading step handles it; its finishing line
    // is the only sign the recorders below look for.
    frame_->Trade->Scripts().Queue().Add(step);
    TimerSteps& steps = frame_->Shell->Timer1Steps;
    ASSERT_TRUE(steps.Has(TimerStage::TradeStep));
    // The real alarms and idle rules are taken out and recorders put in their stages. Each notes
    // whether the script's line is there yet, so a trading step that ran too early would be
    // recorded as "trading step" and one that ran too late as "idle before trading".
    steps.Remove(TimerStage::Alarms);
    steps.Remove(TimerStage::IdleRules);
    steps.Add(TimerStage::Alarms, [&](uint32_t) { order.push_back(stepRun() ? "trading step" : "alarms"); });
    steps.Add(TimerStage::IdleRules, [&](uint32_t) { order.push_back(stepRun() ? "idle" : "idle before trading"); });
    // One tick is run by a direct call, without waiting for the real timer.
    frame_->Shell->Timer1Timer();
    EXPECT_EQ(order, (std::vector<std::string>{"alarms", "idle"}));
}

TEST_F(FrameProc, ADeletedBlockLeavesAVisibleStripButNotAHiddenOneAndEveryBoardDropsIt) {
    Make();
    shelltest::FakePage page;
    page.cells = {{true, ViewKind::QuoteBoard}, {true, ViewKind::KLine}, {true, ViewKind::QuoteBoard}};
    frame_->Page = &page;
    std::vector<int>& removed = page.removedBlocks;
    int resized = 0;
    vxtest::WatchedSubscription subscription;
    // Only its number and its address matter: they give the strip a block to hold and to drop.
    BlockRecord block{};
    block.blockId = 42;
    struct Case {
        bool visible;
        int changed;
        int32_t stripAfter;
    };
    // The strip lets go of its block only when it is visible and the numbers agree. Hidden with 42
    // and visible with 41 both leave 42 in place.
    for (const Case& c : std::vector<Case>{{false, 42, 42}, {true, 41, 42}, {true, 42, -1}}) {
        // The strip's state is built up again in every pass, as the last case clears the block
        // number and its pointer.
        frame_->DrawGrid1->Visible = c.visible;
        frame_->StripBlockId = 42;
        frame_->StripBlock = &block;
        removed.clear();
        subscription.Mark(*frame_, true);
        // Fitted keeping its columns, the grid is as wide as its columns of cards.
        frame_->DrawGrid1->DefaultColWidth = 40;
        frame_->DrawGrid1->ColCount = 2;
        frame_->DrawGrid1->Width = 3;
        Send(WM_BLOCK_CHANGED, MAKEWPARAM(c.changed, 0), 0);
        // Two columns of 40 make 80, which means fitted, and 3 is the untouched mark. Any other
        // width becomes 100 and fails whichever result is expected.
        resized = frame_->DrawGrid1->Width == 80 ? 1 : frame_->DrawGrid1->Width == 3 ? 0 : 100;
        EXPECT_EQ(frame_->StripBlockId, c.stripAfter);
        EXPECT_EQ(frame_->StripBlock == nullptr, c.stripAfter == -1);
        EXPECT_EQ(resized, c.stripAfter == -1 ? 1 : 0);
        EXPECT_EQ(subscription.Sent(), c.stripAfter == -1) << "only a dropped strip block changes the subscription";
        // Pairs of cell and block: the quote boards in cells 0 and 2 are told in every case,
        // whether or not the strip drops its block, and the chart in cell 1 is passed over.
        EXPECT_EQ(removed, (std::vector<int>{0, c.changed, 2, c.changed}));
    }
}

TEST_F(FrameProc, TheNameTableHeadIsFreedWithItsSendersAllocatorWithOrWithoutAnInfoClient) {
    Make();
    // Without an info client nothing is asked; the head is still released (the leak checker watches).
    void* head = malloc(14);
    // The head comes from plain malloc, not from the guarded heap, and the test does not free it:
    // whoever handles the message has to release it with the matching free.
    memset(head, 0, 14);
    Send(WM_CODE_TABLE_RENEWED, MAKEWPARAM(1, 0), reinterpret_cast<LPARAM>(head));
    // The same message with no head has to be accepted for each of the three kinds.
    Send(WM_CODE_TABLE_RENEWED, MAKEWPARAM(2, 0), 0);
    Send(WM_CODE_TABLE_RENEWED, MAKEWPARAM(3, 0), 0);
    Send(WM_CODE_TABLE_RENEWED, MAKEWPARAM(1, 0), 0);
}

TEST_F(FrameProc, SubscriptionRequestsAndTheMenuBarsTradingCommandReachTheFrame) {
    TMFrame* frame = Make();
    shelltest::FakePage page;
    frame->Page = &page;
    vxtest::WatchedSubscription subscription;
    // Asked for an incremental rebuild with nothing changed, the client is sent nothing; a complete one always goes.
    std::vector<std::string> calls;
    for (WPARAM wParam : {0, 1}) {
        subscription.Mark(*frame, false);
        Send(WM_UPDATE_SUBSCRIPTION, wParam, 0);
        calls.push_back(subscription.Sent() ? "sent" : "nothing");
    }
    // Marked once for the whole stretch that follows, so the last entry in the calls tells whether
    // anything was sent from here until the area is hidden again.
    subscription.Mark(*frame, true);
    Send(WM_MENUBAR_COMMAND, 0, 0);
    // The menu bar's trading command and the toggle show the area only while a broker library is bound.
    Send(WM_MENUBAR_COMMAND, 1, 0);
    Send(WM_TOGGLE_TRADE_PANEL, 0, 0);
    EXPECT_FALSE(frame->N37->Checked);
    // Binds just the two entries needed to show the area: a version equal to the one the program
    // was built for, and an initialisation that returns 0.
    TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
    TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) { return 0; };
    Send(WM_TOGGLE_TRADE_PANEL, 0, 0);
    EXPECT_TRUE(frame->N37->Checked);
    EXPECT_TRUE(frame->Panel7->Visible);
    // The same command that had no effect without a library now hides the area, so it works as a
    // toggle like the message before it.
    Send(WM_MENUBAR_COMMAND, 1, 0);
    EXPECT_FALSE(frame->N37->Checked);
    EXPECT_FALSE(frame->Panel7->Visible);
    calls.push_back(subscription.Sent() ? "sent" : "nothing");
    EXPECT_EQ(calls, (std::vector<std::string>{"nothing", "sent", "sent"})) << "the trading area's show renews it";
    // The table of broker functions is global and is emptied, so the stubs do not stay bound for
    // later tests.
    TraderApi = {};
    // A message the frame does not handle goes to the form unchanged.
    EXPECT_EQ(Send(WM_USER + 999, 1, 2), 0);
}

TEST_F(FrameProc, ATradeEventGoesToTheTradingAreaWhichHandsItsRecordBack) {
    TMFrame* frame = Make();
    static int freed = 0;
    // The counter is static because the stub captures nothing, so it is set back for a repeated
    // run.
    freed = 0;
    TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
    // Releases the record with free, matching the calloc below, and counts the call. The event
    // handler must hand each record back through this entry and not free it itself.
    TraderApi.TraderDllFree = [](void* block) {
        ++freed;
        free(block);
    };
    // An order report, as the library posts it, becomes today's order.
    auto* order = static_cast<CVexaOrderField*>(calloc(1, sizeof(CVexaOrderField)));
    strcpy(order->code, "cu2601");
    strcpy(order->orderRef, "12");
    order->orderStatus = '3';
    order->volume = 2;
    order->price = 70000;
    IsForlinkSystem = 1;
    PostMessageA(frame->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(21, 0), reinterpret_cast<LPARAM>(order));
    // Waiting for the record's return also shows that the event has been handled. The order is
    // read from the store after that, when the posted record no longer exists, so the store must
    // hold its own copy.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return freed == 1; }));
    ASSERT_EQ(frame->Trade->Stores().orders.GetCount(), 1);
    EXPECT_STREQ(frame->Trade->Stores().orders.GetItems()[0].orderRef, "12");
    // Both globals are put back for the tests that follow.
    IsForlinkSystem = 0;
    TraderApi = {};
}
