// The main frame's creation after the login: the block menu's server groups in columns of 16, the quote strip's
// settings, the web menus, the first real-time connection, the saved placement, the start page and the page made
// on the first show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "net/real_clnt.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/shell_page_fake.h"
#include "tests/shared/test_frame.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/timer.h"
#include "views/shell_page.h"
#include "win32/layer.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// Each test gets its own file tree with a copy of the shipped settings and writes what it needs
// there before Make, since the frame reads its settings while it is being created. tree_ comes
// before user_, which is built from it, and outlives it.
class AfterLogin : public testing::Test {
  protected:
    AfterLogin() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // The frame is closed before the members go, while its files still exist. A test may have
    // closed it already, so CloseTestFrame has to cope with a second call.
    ~AfterLogin() override {
        CloseTestFrame(frame_, false);
        // The login answer of Make is process-wide and would otherwise answer for the next test.
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    // The answer is installed first because the constructor itself shows the login form. 1 stands
    // for a login that succeeded and 2 for one that failed; atLogin runs inside the form's answer,
    // before the rest of the creation, and lets a test set up what the login would leave behind.
    TMFrame* Make(int loginResult = 1, std::function<void()> atLogin = nullptr) {
        vxtest::AnswerLoginForm([loginResult, atLogin](TClientRight&) {
            if (atLogin) atLogin();
            return loginResult;
        });
        frame_ = new TMFrame(nullptr);
        return frame_;
    }
    void Setting(const char* key, const char* value) {
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, "Parameter", key, value);
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

// The block-type files of one type with the given block names.
void WriteBlockType(const vxtest::RuntimeTree& tree, uint8_t type, const char* typeName,
                    const std::vector<std::string>& names) {
    // The type file is a 4-byte head and one 37-byte record: the type in byte 0, the name from
    // byte 1. The name is copied unchecked and must fit in the remaining 36 bytes.
    std::string types(4, '\0');
    std::string record(37, '\0');
    record[0] = char(type);
    memcpy(&record[1], typeName, strlen(typeName));
    types += record;
    tree.WriteFile("vexa/cfg/Block/BlockType.idx", types);
    // The index file has a 9-byte head with the block count in bytes 5 to 8, then 25-byte entries:
    // the id in the first 4 bytes and up to 16 bytes of name behind it. Forty names give 9 + 40 *
    // 25 = 1009 bytes.
    std::string index(9, '\0');
    const uint32_t count = uint32_t(names.size());
    memcpy(&index[5], &count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        std::string entry(25, '\0');
        const uint32_t id = 1000 + i;
        memcpy(&entry[0], &id, 4);
        memcpy(&entry[4], names[i].data(), std::min<size_t>(names[i].size(), 16));
        index += entry;
    }
    tree.WriteFile("vexa/cfg/Block/Block" + std::to_string(type) + ".idx", index);
}

// A page without a quote board that records the blocks a new board of the active cell is to show.
class BlockPage : public vxtest::FakeShellPage {
  public:
    std::vector<int> blocks;
    // One blank cell, so a click on a block has to create a board instead of changing one that is
    // there.
    int CellCount() const override { return 1; }
    bool CellHasView(int) const override { return false; }
    ViewKind CellViewKind(int) const override { return ViewKind::Blank; }
    STKPTR CellInstrument(int) const override { return STKPTR(); }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    // The parameter is the address of a VIEW_ATTR_15. A request for any other number of blocks
    // than one is not recorded, so the caller's size check fails.
    int CreateBlockViewInActiveCell(LPARAM record) override {
        const auto& attr = *reinterpret_cast<const VIEW_ATTR_15*>(record);
        if (attr.blockCount == 1) blocks.push_back(attr.blockIds[0]);
        return 0;
    }
};

std::vector<std::string> Captions(TMenuItem* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->Count; ++i) out.push_back(AnsiString(menu->Items[i]->Caption).c_str());
    return out;
}

}  // namespace

TEST_F(AfterLogin, AServerBlockGroupListsItsBlocksInColumnsOf16) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("板块" + std::to_string(i));
    // Has to be on disk before Make, which builds the menu from it; the type name 行业 becomes the
    // group caption 行业板块.
    WriteBlockType(tree_, 7, "行业", names);
    Make();
    TMenuItem* group = nullptr;
    for (int i = 0; i < frame_->N2->Count; ++i)
        if (std::string(AnsiString(frame_->N2->Items[i]->Caption).c_str()) == "行业板块") group = frame_->N2->Items[i];
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Captions(frame_->N2));
    // The group's title block is not a server block.
    ASSERT_EQ(group->Count, 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(std::string(AnsiString(group->Items[i]->Caption).c_str()), names[i]);
        // A bar break starts a new column, so 40 items fall into columns of 16, 16 and 8.
        EXPECT_EQ(group->Items[i]->Break == mbBarBreak, i == 16 || i == 32) << i;
    }
    // A separator follows the server groups; the item's tag is its block id for the click handler.
    const std::vector<std::string> captions = Captions(frame_->N2);
    auto at = std::find(captions.begin(), captions.end(), "行业板块");
    ASSERT_NE(at + 1, captions.end());
    EXPECT_EQ(*(at + 1), "-");
    BlockPage page;
    ShellPage* own = frame_->Page;
    // The page is a local object: the frame's own pointer is put back before the next ASSERT,
    // which could return and leave a dangling one.
    frame_->Page = &page;
    group->Items[3]->Click();
    frame_->Page = own;
    ASSERT_EQ(page.blocks.size(), 1u);
    EXPECT_EQ(BlockFindById(int16_t(page.blocks[0]))->name, names[3]);
}

TEST_F(AfterLogin, TheShippedSettingsShowTheStripInTwoColumnsOnTheShippedBlock) {
    Make();
    EXPECT_TRUE(frame_->Q1->Checked);
    EXPECT_TRUE(frame_->DrawGrid1->Visible);
    EXPECT_TRUE(frame_->Splitter1->Visible);
    EXPECT_EQ(frame_->DrawGrid1->ColCount, 2);
    ASSERT_NE(frame_->StripBlock, nullptr);
    EXPECT_EQ(std::string(frame_->StripBlock->name), "沪深指数");
    EXPECT_EQ(frame_->StripBlockId, frame_->StripBlock->blockId);
}

// A column count below 1 becomes 1, so 0 and -5 both give one column, and a hidden strip still
// takes its 3. The unknown block name gives id -1 and a null block rather than the shipped
// default.
TEST_F(AfterLogin, TheQuoteStripFollowsItsSettingsAndABlockNameNamingNoBlockGivesNone) {
    struct Case {
        const char* board;
        const char* columns;
        bool visible;
        int expectedColumns;
    };
    for (const Case& c : std::vector<Case>{{"1", "0", true, 1}, {"0", "3", false, 3}, {"1", "-5", true, 1}}) {
        Setting("QuoteBoard", c.board);
        Setting("QuoteCol", c.columns);
        Setting("QuoteBlock", "没有这个板块");
        Make();
        EXPECT_EQ(frame_->Q1->Checked, c.visible);
        EXPECT_EQ(frame_->DrawGrid1->Visible, c.visible);
        EXPECT_EQ(frame_->Splitter1->Visible, c.visible);
        EXPECT_EQ(frame_->DrawGrid1->ColCount, c.expectedColumns);
        EXPECT_EQ(frame_->StripBlockId, -1);
        EXPECT_EQ(frame_->StripBlock, nullptr);
        // Measured from the scheme's fonts and fitted keeping its columns.
        EXPECT_GE(frame_->DrawGrid1->DefaultColWidth, frame_->DrawGrid1->DefaultRowHeight);
        EXPECT_GT(frame_->DrawGrid1->DefaultRowHeight, 10);
        EXPECT_EQ(frame_->DrawGrid1->Width, frame_->DrawGrid1->DefaultColWidth * c.expectedColumns);
        CloseTestFrame(frame_, false);
    }
}

TEST_F(AfterLogin, WebMenusTakeTheirNamesUntilTheDefaultNameAndHideWhenEmpty) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    settings->WriteString(CFG_USERSETTING, "Web", "MenuName1", "资讯");
    settings->WriteString(CFG_USERSETTING, "Web", "Wap1", "m");
    // Only the first menu has links of its own.
    settings->WriteString(CFG_USERSETTING, "WEB", "Web11", "链接:http://127.0.0.1:8080/a");
    // In the entry before, the text up to the first colon is the caption and the rest the address,
    // which has colons of its own; Web12 has no colon and so no address.
    settings->WriteString(CFG_USERSETTING, "WEB", "Web12", "无址");
    RecordingOpener opener(tree_.Root() + "/opener");
    Make();
    EXPECT_TRUE(frame_->N92->Visible);
    EXPECT_EQ(std::string(AnsiString(frame_->N92->Caption).c_str()), "资讯");
    EXPECT_EQ(Captions(frame_->N92), (std::vector<std::string>{"链接", "无址", "-", "掌上财富"}));
    frame_->N92->Items[1]->Click();
    frame_->N92->Items[0]->Click();
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.LastTarget(), "http://127.0.0.1:8080/a");
    // The entry without an address was clicked first: an opener it started has ended and logged by now.
    vxtest::Drain(frame_->GetHandle());
    ASSERT_TRUE(opener.WaitIdle());
    EXPECT_EQ(opener.Calls().size(), 1u) << "an entry without an address opens nothing";
    // The second menu gets the default name and, without links, stays hidden; the loop ends there.
    EXPECT_EQ(std::string(AnsiString(frame_->N91->Caption).c_str()), "网站");
    EXPECT_FALSE(frame_->N91->Visible);
    for (TMenuItem* menu : {frame_->N90, frame_->N50, frame_->N93, frame_->N25}) {
        EXPECT_FALSE(menu->Visible);
        EXPECT_EQ(std::string(AnsiString(menu->Caption).c_str()), "");
    }
}

// The trading menu: the programs of Trading.ini after the fixed items, the first with the key of its command.
TEST_F(AfterLogin, TheTradingMenuListsTheProgramsOfItsSettingsAfterItsFixedItems) {
    WritePrivateProfileStringA("CONSIGN", "Name0", "下单", "..\\cfg\\Trading.ini");
    // Name1 is left out: the list runs on past the gap, and the entry of Name2 carries its slot
    // plus one, 3, in its Tag.
    WritePrivateProfileStringA("CONSIGN", "Name2", "另一个", "..\\cfg\\Trading.ini");
    // The keys, as the program's start loads them; run alone, no earlier test has.
    LoadHotKeys();
    Make();
    EXPECT_EQ(Captions(frame_->MenuItem142).size(), 4u);
    ASSERT_GE(frame_->MenuItem142->Count, 4);
    EXPECT_EQ(frame_->MenuItem142->Items[0], frame_->N37);
    EXPECT_EQ(frame_->MenuItem142->Items[1], frame_->N61);
    EXPECT_EQ(std::string(AnsiString(frame_->MenuItem142->Items[2]->Caption).c_str()), "下单        F12");
    EXPECT_EQ(frame_->MenuItem142->Items[3]->Tag, 3);
    EXPECT_TRUE(frame_->MenuItem142->Visible);
}

TEST_F(AfterLogin, AFailedFirstRealtimeLoginSaysSoAndLeavesTheReconnectDisarmedAnOfflineOneIsSilent) {
    // The server is this machine on a port nobody listens on, so the connection fails without
    // leaving the host.
    tree_.WriteFile("vexa/program/server.ini",
                    "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" + std::to_string(peers::UnusedPort()) + "\r\n");
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        // The client is set while the login form answers, since the frame makes its first
        // connection after that. After the failure it is gone, the countdown is disarmed, and the
        // timer runs on.
        Make(1, [] { SetRealClient(new TRealDataClnt()); });
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "连接服务器失败，无法取得即时数据。  ");
        EXPECT_EQ(GetRealClient(), nullptr);
        EXPECT_EQ(frame_->Shell->ReconnectCountdown, kReconnectDisarmed);
        EXPECT_TRUE(frame_->Timer1->Enabled);
    }
    CloseTestFrame(frame_, false);
    vxtest::MessageBoxes none;
    // No client was set at this login, so there is no connection to try and nothing to report.
    Make(1);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(frame_->Shell->ReconnectCountdown, kReconnectDisarmed);
}

// The text holds state, left, top, width and height. State 0 on the screen is applied as it
// stands; 0 at 30000,30000 lies off the screen, and state 2 is not a normal window, so both stay
// maximised.
TEST_F(AfterLogin, TheSavedPlacementRestoresAWindowOnTheScreenAndAnythingElseStaysMaximised) {
    struct Case {
        const char* placement;
        bool restored;
    };
    // The text's own rules are the placement parser's table; here the frame applies a parsed one.
    for (const Case& c : std::vector<Case>{
             {"0,100,50,1024,768", true}, {"0,30000,30000,1024,768", false}, {"2,100,50,1024,768", false}}) {
        Setting("WndPos", c.placement);
        Make();
        frame_->Show();
        if (c.restored) {
            EXPECT_EQ(frame_->WindowState, wsNormal) << c.placement;
            EXPECT_EQ(frame_->Left, 100);
            EXPECT_EQ(frame_->Top, 50);
            EXPECT_EQ(frame_->Width, 1024);
            EXPECT_EQ(frame_->Height, 768);
        } else {
            EXPECT_EQ(frame_->WindowState, wsMaximized) << c.placement;
        }
        CloseTestFrame(frame_, false);
    }
}

// The https address holds a space and a semicolon and must still arrive as a single argument,
// logged as 1| and the whole text. The file and javascript schemes and the bare program name start
// nothing and bring up one message.
TEST_F(AfterLogin, TheStartPageOpensOnlyWebAndMailAddressesAsOneArgument) {
    RecordingOpener opener(tree_.Root() + "/bin");
    struct Case {
        const char* address;
        bool opened;
    };
    for (const Case& c : std::vector<Case>{{"https://example.com/a b;rm -rf x", true},
                                           {"mailto:desk@example.com", true},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"calc.exe", false}}) {
        // Drops the calls of the case before, as one opener serves all cases.
        opener.Forget();
        WritePrivateProfileStringA("UserInfo", "UserWeb", c.address, "..\\cfg\\usersetting.ini");
        vxtest::MessageBoxes boxes;
        if (!c.opened) boxes.Answer(IDOK);
        Make();
        if (c.opened) {
            EXPECT_EQ(boxes.Count(), 0u) << c.address;
            ASSERT_TRUE(opener.WaitCalls(1)) << c.address;
            EXPECT_EQ(opener.Calls(), std::vector<std::string>{std::string("1|") + c.address});
        } else {
            ASSERT_EQ(boxes.Count(), 1u) << c.address;
            EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "无法启动浏览器。  ");
            EXPECT_TRUE(opener.Calls().empty()) << c.address;
        }
        CloseTestFrame(frame_, false);
    }
}

TEST_F(AfterLogin, TheBoardOptionsTestToolsAndSwitchesComeFromTheSettings) {
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "SelectedRowParam", 5);
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom2", 2);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Debug", "EnableTestTools", 1);
    Setting("ToolBar", "0");
    Make();
    EXPECT_EQ(BoardRowStyle, 5);
    // Level 2 is stored as such and also turned into the factor 2.0. These board options are
    // globals, so they are read without the frame.
    EXPECT_EQ(BoardZoomLevel, 2);
    EXPECT_FLOAT_EQ(BoardZoomFactor, 2.0f);
    EXPECT_TRUE(frame_->TestTool->Visible);
    EXPECT_FALSE(frame_->MenuItem100->Checked);
    EXPECT_FALSE(frame_->ToolBar1->Visible);
    EXPECT_TRUE(frame_->Timer1->Enabled);
    EXPECT_TRUE(Application->OnHint);
}

// The page is a child of the frame's client window and fills it. FormShow is called directly for
// the second show, and must leave the existing page in place.
TEST_F(AfterLogin, TheFirstShowMakesThePageInTheClientAreaAndAFailedLoginMakesNone) {
    Make();
    frame_->Show();
    ASSERT_NE(frame_->Page, nullptr);
    HWND page = frame_->Page->Window();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), frame_->ClientHandle);
    RECT host{}, own{};
    GetClientRect(frame_->ClientHandle, &host);
    GetClientRect(page, &own);
    EXPECT_EQ(own.right, host.right);
    EXPECT_EQ(own.bottom, host.bottom);
    // A second show keeps the page.
    ShellPage* first = frame_->Page;
    frame_->FormShow(frame_);
    EXPECT_EQ(frame_->Page, first);
    CloseTestFrame(frame_, false);

    // After a failed login the frame still exists and its show handler can run, but no page is
    // made.
    Make(2);
    frame_->FormShow(frame_);
    EXPECT_EQ(frame_->Page, nullptr);
}
