// The main menu on a real display, on the terminal logged in to the quote simulator, clicked on the menu bar and
// in its drop-downs as a user clicks: a web menu with a direct address opens it and drops nothing down (an empty
// drop-down would wait for a row that is not there), one without drops its links down; 报价网格 draws the page's
// boards with and without their lines (grabs saved as PNG files when VX_GRAB_DIR names a folder); every shown item of
// the news, tools and help menus and of the toolbar's and quote strip's menus, clicked in turn, shows its dialog or
// message, hands its address to the opener or flips its check, and comes back to the terminal; 背景资料 shows the F10
// view of the board's picked row; 系统消息 shows its dialog once the server's messages are fetched; the buttons of
// 期权筛选 and 预警设置 do what their captions say.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "commands/about_boxes.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "info/alarm_data.h"
#include "info/alarm_engine.h"
#include "info/alarm_list_form.h"
#include "info/alarm_windows.h"
#include "info/qq_msg_dlg.h"
#include "mainframe/shell_state.h"
#include "options/option_filter_form.h"
#include "tests/mainframe_xvfb/menu_tree_fixture.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/png_grab.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/label.h"

using namespace vxtest;

namespace {

// The user-information box's server, user name and expiry date, each marked when greyed (not logged in).
std::string LoginShown(TCustomForm* form) {
    std::string shown;
    if (auto* box = dynamic_cast<TAboutBox*>(form))
        for (TLabel* label : {box->Label9, box->Label7, box->Label8})
            shown += std::string(shown.empty() ? "" : "/") + AnsiString(label->Caption).c_str() +
                     (label->Enabled ? "" : "(grey)");
    return shown;
}

// What each shown item of the news, tools and help menus does, the user folder standing as "USER": the program
// folder holds no updater, calculator, probe or colour tool. userInfo: what the user-information box shows besides
// its caption.
std::string NewsToolsAndHelpEffects(const std::string& userInfo) {
    return "F101=view:f10;f10:600003;\nN26=view:news;\nN52=box:无法获取系统消息。  ;\n"
           "N24=box:无法启动更新程序，升级失败。  ;\n"
           "N21=box:无法启动计算器。   ;\n"
           "MenuItemNetDetect=box:无法启动网络诊断工具。   ;\n"
           "Y1=dialog:周期循环次序;\nN35=dialog:设置快捷键;\n"
           "经典黑=none\n明亮白=check;\n交易所=none\n"
           "O1=check;\nS1=box:预警功能已禁用。要启用吗?  ;form:预警设置;\n"
           "L1=box:预警功能已禁用。要启用吗?  ;form:预警系统;\n"
           "O2=dialog:参数设置;\nN67=box:启动配置程序失败。  ;\n"
           "N30=open:1|USER/;\nN55=dialog:循环报价时间设定;\nOptionFilt=form:期权筛选;\n"
           "MenuItem145=hidden\nN22=none\nMenuItem144=dialog:编辑板块;\n"
           "MenuItem167=open:1|http://127.0.0.1:8088/help/manual.htm;\nN47=form:快捷键说明;\nN63=form:免责公告;\n"
           "MenuItem170=dialog:用户信息" +
           userInfo + ";\nF1=open:1|mailto:support@localhost;\nN72=dialog:关于;\n";
}

}  // namespace

TEST_F(MenuTreeOnSimulator, AWebMenuWithADirectAddressOpensItAndOneWithoutDropsItsLinksDown) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(frame_->N92->Visible);
    ASSERT_TRUE(frame_->N91->Visible);
    EXPECT_FALSE(frame_->N90->Visible);
    std::vector<int> dropped;  // the items of each drop-down shown
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        dropped.push_back(GetMenuItemCount(r.menu));
        command = 0;
        return true;
    });
    // Twice: the second click finds the links gone already.
    for (size_t n = 1; n <= 2; ++n) {
        ASSERT_NO_FATAL_FAILURE(ClickOnBar(frame_->N92));
        ASSERT_TRUE(opener_.WaitCalls(n));
        EXPECT_EQ(opener_.LastTarget(), kWapAddress);
        EXPECT_EQ(frame_->N92->Count, 0);
    }
    // A sentinel: the second web menu drops down (and is cancelled) only after the clicks before it were handled.
    ASSERT_NO_FATAL_FAILURE(ClickOnBar(frame_->N91));
    ASSERT_TRUE(PumpUntil([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, std::vector<int>{1}) << "the direct address dropped nothing down";
    EXPECT_EQ(frame_->MenuBar->HotItem(), -1);
    VxSetPopupMenuChooser(nullptr);

    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N91->Items[0]));
    ASSERT_TRUE(opener_.WaitCalls(3));
    EXPECT_EQ(opener_.LastTarget(), kLinkAddress);
}

TEST_F(MenuTreeOnSimulator, TheGridLinesItemDrawsThePagesBoardsWithAndWithoutLines) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReport* board = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (board = Board()) != nullptr && board->rowCount >= 4; }));
    auto* grid = board->DrawGrid1;
    const bool before = board->gridLines != 0;
    // The lower edge of the first columns of some rows the cursor is not on, just inside the cell's left side.
    std::vector<POINT> edges;
    for (int row = 1; row <= 4; ++row) {
        if (row == grid->Row) continue;
        for (int col = 1; col <= 3 && col < grid->ColCount; ++col) {
            const TRect r = grid->CellRect(col, row);
            if (r.Width() > 4) edges.push_back(POINT{r.left + 2, r.bottom - 1});
        }
    }
    ASSERT_GE(edges.size(), 6u);
    auto grab = [&](const char* name, bool lines) {
        WindowImage image;
        EXPECT_TRUE(PumpUntil([&] {
            if ((board->gridLines != 0) != lines) return false;
            image = GrabWindow(grid->Handle);
            return image.Valid();
        })) << name;
        packgrab::SavePng(name, image.pixels, image.width, image.height);
        return image;
    };
    const WindowImage first = grab(before ? "board_grid_lines_on" : "board_grid_lines_off", before);
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N51));
    EXPECT_EQ(frame_->N51->Checked, !before);
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "ReportGridding", -1), before ? 0 : 1);
    const WindowImage second = grab(before ? "board_grid_lines_off" : "board_grid_lines_on", !before);
    const WindowImage& on = before ? first : second;
    const WindowImage& off = before ? second : first;
    ASSERT_TRUE(on.Valid() && off.Valid());
    // With the lines every lower edge is drawn in one colour, which without them the cells' fill takes.
    const COLORREF line = on.At(edges[0].x, edges[0].y);
    int differing = 0;
    for (const POINT& p : edges) {
        EXPECT_EQ(on.At(p.x, p.y), line) << p.x << "," << p.y;
        differing += off.At(p.x, p.y) != line;
    }
    EXPECT_EQ(differing, int(edges.size()));
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N51));
    EXPECT_EQ(frame_->N51->Checked, before);
    grab("board_grid_lines_back", before);
}

// Every shown item of the news, tools and help menus, opened from the bar and clicked in its drop-down: each shows
// its dialog, its message, hands its address to the opener or flips its check, and comes back to the terminal.
TEST_F(MenuTreeOnSimulator, EveryShownItemOfTheNewsToolsAndHelpMenusDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EffectRecorder effects(opener_);
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(WalkNewsToolsAndHelp(effects, seen));
    EXPECT_EQ(seen, NewsToolsAndHelpEffects(""));
}

// The buttons of the two forms 工具 opens, 期权筛选 and 预警设置, clicked as a user clicks them, each row with the
// answer its question gets: the filter refuses an empty block name, runs its progress dialog and stores what it found
// in a new block, or closes; the alarm list adds through the contract picker, edits in the edit dialog, asks before it
// deletes one or all (No keeps them), shows the triggered alarms and switches the sound.
TEST_F(MenuTreeOnSimulator, TheOptionFilterAndAlarmListButtonsDoWhatTheirCaptionsSay) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReport* board = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (board = Board()) != nullptr && board->rowCount >= 2; }));
    // Two alarms of the board's first rows, so that the list has items to edit and delete.
    ASSERT_TRUE(frame_->Alarm);
    for (int row = 0; row < 2; ++row) {
        AlarmData item = NewAlarmItem(RowContract(board->rows[row]));
        item.limits[kLimitPriceUp] = 1e9f;
        ASSERT_GE(frame_->Alarm->AddItem(item), 0);
    }
    // The option index the program's login builds, which the filter finds the underlyings in.
    if (CommonDataCenter* center = GetCenterByType(GetDataCenter(), kOptionsDataCenter)) center->Init(nullptr);
    auto filter = [] { return static_cast<TCustomForm*>(OptionFilterForm); };
    auto alarms = [this] {
        return static_cast<TCustomForm*>(frame_->AlarmForms ? frame_->AlarmForms->ListForm() : nullptr);
    };
    auto list = [this] { return frame_->AlarmForms->ListForm(); };
    auto shown = [](TCustomForm* form) { return form && IsWindowVisible(form->GetHandle()); };
    EffectRecorder effects(opener_);
    effects.LetRun("当前进度");
    // Besides what is on show, the forms gone from view, the alarm items and the sound switch.
    effects.Watch([&] {
        std::vector<std::string> seen = OnShow();
        for (TCustomForm* form : {filter(), alarms()})
            if (form && !shown(form)) seen.push_back("hidden:" + std::string(AnsiString(form->Caption).c_str()));
        seen.push_back("alarms:" + std::to_string(frame_->Alarm->Count()));
        seen.push_back(std::string("sound:") + (frame_->Alarm->SoundOn ? "on" : "off"));
        return seen;
    });
    auto press = [](TWinControl* control) { Click(control->Handle, control->Width / 2, control->Height / 2); };
    auto tool = [&](TToolButton* TAlartfm::*button) {
        return [&, button] {
            TToolButton* b = list()->*button;
            Click(list()->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        };
    };
    auto typeBlockName = [&](const std::string& name) {
        TXPComboBox* combo = OptionFilterForm->XPComboBox1;
        HWND edit = GetWindow(combo->Handle, GW_CHILD);
        HWND target = edit ? edit : combo->Handle;
        Click(target, 10, 8);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == target; }));
        PressKey(target, VK_END);
        for (size_t n = std::string(AnsiString(combo->Text).c_str()).size(); n > 0; --n)
            PressKey(target, VK_BACK, "\b");
        for (size_t i = 0; i < name.size(); i += 2) PressKey(target, 0, name.substr(i, 2));
        ASSERT_TRUE(PumpUntil([&] { return std::string(AnsiString(combo->Text).c_str()) == name; }));
    };
    struct Case {
        const char* button;
        TMenuItem* opens;  // the item that shows the button's form when it is hidden
        std::function<TCustomForm*()> form;
        std::function<void()> click;
        int answer;  // to the message boxes
        bool asks;   // it ends with a message box
        const char* effect;
    };
    const Case cases[] = {
        {"执行筛选", frame_->OptionFilt, filter, [&] { press(OptionFilterForm->XPButton1); }, IDOK, true,
         "box:板块名称过长或为空！;"},
        {"执行筛选 into 筛选结果", frame_->OptionFilt, filter,
         [&] {
             typeBlockName("筛选结果");
             press(OptionFilterForm->XPButton1);
         },
         IDOK, true, "dialog:当前进度;box:筛选到178个期权品种\r\n并成功存储到筛选结果板块;hidden:期权筛选;"},
        {"放弃", frame_->OptionFilt, filter, [&] { press(OptionFilterForm->XPButton2); }, IDOK, false,
         "hidden:期权筛选;"},
        {"添加", frame_->S1, alarms, tool(&TAlartfm::BAdd), IDNO, false, "dialog:选择商品;"},
        {"修改", frame_->S1, alarms, tool(&TAlartfm::BModify), IDNO, false, "dialog:修改预警条件;"},
        {"删除 No", frame_->S1, alarms, tool(&TAlartfm::BEraise), IDNO, true, "box:删除 沪样本01 ？  ;"},
        {"删除 Yes", frame_->S1, alarms, tool(&TAlartfm::BEraise), IDYES, true, "box:删除 沪样本01 ？  ;alarms:1;"},
        {"清空列表 No", frame_->S1, alarms, tool(&TAlartfm::BRemoveAll), IDNO, true, "box:删除全部项目？  ;"},
        {"清空列表 Yes", frame_->S1, alarms, tool(&TAlartfm::BRemoveAll), IDYES, true,
         "box:删除全部项目？  ;alarms:0;"},
        {"清空列表 empty", frame_->S1, alarms, tool(&TAlartfm::BRemoveAll), IDYES, false, "none"},
        {"报警记录", frame_->S1, alarms, tool(&TAlartfm::tbToolBar1), IDNO, false, "form:预警系统;"},
        {"预警时播放声音", frame_->S1, alarms, [&] { press(list()->CBSound); }, IDNO, false, "sound:off;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (!shown(c.form())) {
            effects.Boxes().AnswerAllWith(IDNO);
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(c.opens));
            ASSERT_TRUE(PumpUntil([&] { return shown(c.form()); }));
            ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
        }
        effects.Boxes().AnswerAllWith(c.answer);
        effects.Begin();
        const size_t asked = effects.Boxes().Count();
        ASSERT_NO_FATAL_FAILURE(c.click());
        // A question or a run's message first (a run's progress dialog holds the frame meanwhile); then the help
        // menu, which comes only after the button's work.
        if (c.asks) {
            ASSERT_TRUE(PumpUntil([&] { return effects.Boxes().Count() > asked; }, 30000));
        }
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
        EXPECT_EQ(effects.End(false), c.effect);
    }
}

// The toolbar's and the status bar's menu (right button on the toolbar) and the quote strip's menu (right button on
// the strip), each item chosen in the menu as it drops down: each does its work and comes back to the terminal.
TEST_F(MenuTreeOnSimulator, ThePopupMenusItemsDoTheirWorkAndComeBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EffectRecorder effects(opener_);
    std::string seen;
    auto run = [&](const std::string& name, const std::function<void()>& click, TMenuItem* item) {
        effects.Begin();
        const bool checked = item && item->Checked;
        click();
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166)) << name;
        seen += name + "=" + effects.End(item && item->Checked != checked) + "\n";
    };
    // The menu of a right click at the middle of a window, its item at a place.
    auto popupItem = [&](TWinControl* on, TMenuItem* item) {
        return [&, on, item] {
            MenuPath path({LaidOutPlace(item)});
            Click(on->Handle, on->Width / 2, on->Height / 2, 2);
            ASSERT_TRUE(PumpUntil([&] { return path.Done(); })) << AnsiString(item->Name).c_str();
        };
    };
    // 工具栏 last: it hides the toolbar the menu is opened on.
    for (TMenuItem* item : {frame_->N4, frame_->N4, frame_->N6, frame_->N6, frame_->C3, frame_->N5})
        ASSERT_NO_FATAL_FAILURE(run(AnsiString(item->Name).c_str(), popupItem(frame_->ToolBar1, item), item));
    for (TMenuItem* item : {frame_->N210, frame_->N310, frame_->N110, frame_->N34})
        ASSERT_NO_FATAL_FAILURE(run(AnsiString(item->Name).c_str(), popupItem(frame_->DrawGrid1, item), item));
    EXPECT_EQ(seen,
              "N4=check;\nN4=check;\nN6=check;\nN6=check;\nC3=dialog:参数设置;\nN5=check;\n"
              "N210=check;\nN310=none\nN110=none\nN34=dialog:选择报价排板块;\n");
}

// With the test tools on (set before the login builds the menus), every shown item of 测试工具 but 产生致命错误, which
// ends the program by design: the market-opening and clock items ask for the market, the switches flip their checks,
// the timing and latency records are written.
class MenuTreeWithTestTools : public MenuTreeOnSimulator {
  protected:
    MenuTreeWithTestTools()
        : MenuTreeOnSimulator([] { ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Debug", "EnableTestTools", 1); }) {}
    // What is on show, and besides it the timing records' folder and the latency record (named by the day) in the
    // program folder.
    std::vector<std::string> ShownAndRecorded() const {
        std::vector<std::string> shown = OnShow();
        const std::filesystem::path program = markets_.Tree().Program();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(program)) {
            const std::string name = std::filesystem::relative(entry.path(), program).generic_string();
            if (name.rfind("SpeedTest", 0) == 0) shown.push_back("file:" + name);
            if (name.rfind("Lt", 0) == 0 && name.size() == 14 && name.ends_with(".csv")) shown.push_back("file:Lt.csv");
        }
        return shown;
    }
    // The paths from the bar of the shown items below a menu of 测试工具, 产生致命错误 left out.
    std::vector<std::vector<int>> TestToolLeaves(TMenuItem* menu) const {
        std::vector<int> to;
        for (TMenuItem* at = frame_->TestTool; at->Parent; at = at->Parent)
            to.insert(to.begin(), at->Parent->IndexOf(at));
        if (menu != frame_->TestTool) to.push_back(frame_->TestTool->IndexOf(menu));
        std::vector<std::vector<int>> paths, walked;
        Leaves(menu, {}, paths);
        for (const std::vector<int>& path : paths) {
            std::vector<int> whole = to;
            whole.insert(whole.end(), path.begin(), path.end());
            if (Resolve(frame_->MainMenu1->Items, whole) != frame_->E1) walked.push_back(whole);
        }
        return walked;
    }
};

TEST_F(MenuTreeWithTestTools, EveryTestToolDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_TRUE(frame_->TestTool->Visible);
    EffectRecorder effects(opener_);
    effects.Watch([this] { return ShownAndRecorded(); });
    // Its hidden and disabled items first, tried as a user tries them: the average modes are off while the
    // server's average is taken.
    std::vector<TMenuItem*> kept;
    Unreachables(frame_->TestTool, kept);
    std::string reach;
    for (TMenuItem* item : kept) reach += std::string(AnsiString(item->Name).c_str()) + "=" + Reach(item) + "\n";
    EXPECT_EQ(reach, "N86=grey\nN87=grey\nN88=grey\nR4=grey\n");
    EXPECT_EQ(Walk(TestToolLeaves(frame_->TestTool), effects),
              "O3=dialog:市场选择;\nN84=check;\nKH1=check;\nT2=check;\nN111=dialog:市场选择;\nS3=none\nT4=none\n"
              "V2=file:SpeedTest;\nV3=file:Lt.csv;\n");
    // The server's average let go (its own item left alone), the modes are chosen.
    std::vector<std::vector<int>> modes = TestToolLeaves(frame_->MenuAvgCalcMode);
    ASSERT_FALSE(modes.empty());
    modes.erase(modes.begin());
    EXPECT_EQ(Walk(modes, effects), "N86=none\nN87=check;\nN88=check;\n");
}

// With the server gone by itself and the terminal trying again in the background, the test tools do as connected
// but the latency record, which is written only with a real-time client.
TEST_F(MenuTreeWithTestTools, WithTheServerGoneTheTestToolsDoTheirWorkButTheLatencyRecord) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(LoseServer());
    EffectRecorder effects(opener_);
    effects.Watch([this] { return ShownAndRecorded(); });
    effects.KeepAside("网络故障，与服务器的连接已断开。是否重新连接？  ");
    EXPECT_EQ(Walk(TestToolLeaves(frame_->TestTool), effects),
              "O3=dialog:市场选择;\nN84=check;\nKH1=check;\nT2=check;\nN111=dialog:市场选择;\nS3=none\nT4=none\n"
              "V2=file:SpeedTest;\nV3=none\n");
    EXPECT_EQ(GetConnectionState(), 0u);
}

// Every hidden or disabled item, the outermost of each branch, over the page's board and connected, tried as a user
// tries it: a hidden menu has no place on the bar, a hidden item is left out of its drop-down, a disabled one is
// drawn grey and its row, clicked, runs nothing.
TEST_F(MenuTreeOnSimulator, HiddenAndDisabledItemsCannotBeReached) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    std::vector<TMenuItem*> items;
    Unreachables(frame_->MainMenu1->Items, items);
    std::string seen;
    for (TMenuItem* item : items) {
        std::string name = AnsiString(item->Name).c_str();
        if (name.empty()) name = AnsiString(item->Caption).c_str();
        seen += name + "=" + Reach(item) + "\n";
    }
    EXPECT_EQ(seen,
              "MenuItem117=off the bar\nN161=not listed\nN44=not listed\nN45=not listed\n"
              "N90=off the bar\nN50=off the bar\nN93=off the bar\nN25=off the bar\nMenuItem142=off the bar\n"
              "TestTool=not listed\nN66=not listed\nN64=not listed\n");
}

// Disconnected by the user (系统 > 断开, answered yes), every shown item of the news, tools and help menus still does
// its work or says why it cannot.
TEST_F(MenuTreeOnSimulator, DisconnectedTheReachableItemsDoTheirWorkOrSayWhyNot) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    {
        MessageBoxes yes;
        yes.AnswerAllWith(IDYES);
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->C1));
        ASSERT_TRUE(PumpUntil([&] { return GetConnectionState() == 0; }));
        ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
    }
    EffectRecorder effects(opener_);
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(WalkNewsToolsAndHelp(effects, seen));
    EXPECT_EQ(seen, NewsToolsAndHelpEffects("")) << "as connected";
}

// With the server's web messages switched on and the message pages' server known, the login fetches the system
// message (its record kept in SYSMSG.TMP) and 系统消息 shows it in its dialog; without them, as in the walks above,
// the item shows nothing: there is no page to show.
class MenuTreeWithMessages : public MenuTreeOnSimulator {
  protected:
    MenuTreeWithMessages()
        : MenuTreeOnSimulator([] {
              ConfigureMgr* settings = ConfigureMgr::Instance();
              settings->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 1);
              settings->WriteString(CFG_SETTING, "News", "URL", "127.0.0.1:8088");
          }) {}
};

TEST_F(MenuTreeWithMessages, TheSystemMessageItemShowsTheServersMessageInItsDialog) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(markets_.Tree().Program() + "/SYSMSG.TMP"); }));
    // The instant messages the same login fetched pop up on their own; the walk starts once they have.
    ASSERT_TRUE(PumpUntil([&] { return frame_->PopupMessages && frame_->PopupMessages->Visible; }));
    EffectRecorder effects(opener_);
    effects.Watch([this] { return OnShow(); });
    std::vector<std::vector<int>> paths;
    Leaves(frame_->N18, {frame_->MainMenu1->Items->IndexOf(frame_->N18)}, paths);
    TakeFirst(paths, frame_->MainMenu1->Items, frame_->F101);
    EXPECT_EQ(Walk(paths, effects), "F101=view:f10;f10:600001;\nN26=view:news;\nN52=form:系统消息;\n");
}

// The server gone by itself (the simulator stopped while the terminal runs): the status says the terminal is offline
// and it tries again in the background, each attempt under its watchdog. Meanwhile every shown item of the news, tools
// and help menus does its work or says why not, as connected but that the user-information box shows no login; once
// the attempts are used up the terminal asks whether to reconnect, once, and answered no it stays offline with no
// attempt running.
TEST_F(MenuTreeOnSimulator, WithTheServerGoneTheReachableItemsDoTheirWorkWhileTheTerminalTriesAgain) {
    const std::string question = "网络故障，与服务器的连接已断开。是否重新连接？  ";
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(LoseServer());
    EffectRecorder effects(opener_);
    // The question comes by the clock, about a minute after the loss, within the walk or after it.
    effects.KeepAside(question);
    effects.Describe(LoginShown);
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(WalkNewsToolsAndHelp(effects, seen));
    EXPECT_EQ(seen, NewsToolsAndHelpEffects(" 未登录(grey)/－(grey)/－(grey)"));
    EXPECT_EQ(GetConnectionState(), 0u);

    auto asked = [&] {
        int n = 0;
        for (const VxMessageBoxRequest& box : effects.Boxes().Asked()) n += box.textGbk == question;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return asked() == 1; }, 120000));
    ASSERT_TRUE(PeekMenu(frame_->MenuItem166));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(frame_->Shell->ReconnectCountdown, kReconnectDisarmed);
    EXPECT_FALSE(frame_->Timer3->Enabled);
    EXPECT_EQ(GetConnectionState(), 0u);
    EXPECT_EQ(std::string(AnsiString(frame_->Panel5->Hint).c_str()), "未联机");
}

// The server drops the connection but stays up: the terminal notices, comes back by itself on its first attempt with
// no word to the user, says so in its status, and acts connected again: the user-information box shows the login.
TEST_F(MenuTreeOnSimulator, AfterTheServerDropsTheConnectionTheTerminalComesBackByItself) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return Board() != nullptr; }));
    frame_->Shell->ReconnectCountdown = kReconnectArmed;
    EffectRecorder effects(opener_);
    effects.Describe(LoginShown);
    sim_.CloseClients(quotesim::Channel::Info);
    sim_.CloseClients(quotesim::Channel::Realtime);
    ASSERT_TRUE(PumpUntil([&] { return GetConnectionState() != 3; }));
    ASSERT_TRUE(PumpUntil([&] { return GetConnectionState() == 3; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(frame_->Panel5->Hint) == "已联机，网络正常"; }));
    EXPECT_FALSE(frame_->Timer3->Enabled);
    const int index = frame_->MainMenu1->Items->IndexOf(frame_->MenuItem166);
    std::vector<std::vector<int>> paths;
    Leaves(frame_->MenuItem166, {index}, paths);
    std::erase_if(paths, [&](const auto& p) { return Resolve(frame_->MainMenu1->Items, p) != frame_->MenuItem170; });
    EXPECT_EQ(Walk(paths, effects), "MenuItem170=dialog:用户信息 127.0.0.1/trader01/2027年01月05日;\n");
    EXPECT_EQ(effects.Boxes().Count(), 0u);
}
