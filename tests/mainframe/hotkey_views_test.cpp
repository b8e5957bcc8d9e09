// The hot-key commands on the page's charts and views, pressed or typed into the main window as a user does: a
// period typed on a quote board opens the candlestick chart of the board's current row with the board's rows to
// step through; F5 switches between the charts and reuses what the cell showed before; F8 and Shift+F8 walk the
// period cycle and, without one, ask for it; F3 opens the leading index's trend chart; 分时图 and F6.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_rows.h"
#include "board/inte_sort.h"
#include "board/report_form.h"
#include "board/sel_stock_dlg.h"
#include "board/smart_kb.h"
#include "charts/cycle_order_dlg.h"
#include "charts/tech_form.h"
#include "charts/tech_host.h"
#include "charts/trend_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_price_edit.h"
#include "core/cycle_order.h"
#include "core/login_result.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "mainframe/frame_page.h"
#include "commands/commands.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/frame_services.h"
#include "tests/shared/quiet_view.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "vcl/application.h"
#include "vcl/edit.h"
#include "vcl/extctrls.h"
#include "vcl/listbox.h"
#include "vcl/richedit.h"
#include "win32/layer.h"
#include "win32/ole2.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"

namespace {

// A chart as the frame sees it: the attributes it was made with, the contracts it was handed, its tick chart.
class ChartStandIn : public vxtest::QuietView<TChildView> {
  public:
    ChartStandIn(TMultiViewMain* owner, const VIEW_ATTR_15* a, MVCDATA_16* d, EArray<VIEW_ATTR_15>* h, PageNode* n)
        : vxtest::QuietView<TChildView>(owner, a, d, h, n) {
        if (a) attr = *a;
        made = attr;
    }
    ~ChartStandIn() override {
        if (attr.StepListId()) ReleaseStepList(attr.StepListId());
    }
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (code != ViewCommand::ShowContract) return 0;
        handed.push_back(contract);
        if (b && owner && owner->Broadcasting) {
            if (attr.StepListId()) ReleaseStepList(attr.StepListId());
            attr.SetStepList(owner->Broadcasting->StepListId(), owner->Broadcasting->StepIndex());
        }
        attr.contract.Set(contract);
        attr.blockShown = a;
        return 0;
    }
    void ToggleTickChart() override {
        attr.modeBits ^= 8;
        ++toggles;
    }
    VIEW_ATTR_15 made;
    std::vector<STKPTR> handed;
    std::vector<WPARAM> keys;
    int toggles = 0;

  protected:
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_KEYDOWN) keys.push_back(message.WParam);
        TChildView::WndProc(message);
    }
};

TMultiViewChild* MakeStandIn(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                             EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new ChartStandIn(page, a, d, h, n);
}

vxtest::MarketSetup Stocks(int16_t id, const std::string& folder, std::vector<std::string> varieties) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = 0;
    m.folder = folder;
    m.capacity = 100;
    m.varieties.clear();
    for (const std::string& v : varieties) m.varieties.push_back({10, v, {{930, 1130}, {1300, 1500}}});
    return m;
}

class HotkeyViews : public testing::Test {
  protected:
    HotkeyViews() {
        RegisterQuoteBoard();
        RegisterViewClass(ViewKind::Trend, MakeStandIn);
        RegisterViewClass(ViewKind::KLine, MakeStandIn);
        LoadHotKeys();
        frame_ = shipped_.Make(true);
        // Made after the frame: the markets' tree is a runtime tree of its own.
        markets_ = std::make_unique<vxtest::MarketTree>(
            std::vector<vxtest::MarketSetup>{Stocks(1000, "sh", {"SHSE2"}), Stocks(1001, "sz", {"SZSE2"})});
        markets_->NameTable("sh", {{"000001", "上证指数"}, {"600000", "浦发银行"}, {"600519", "贵州茅台"}});
        markets_->NameTable("sz", {{"399001", "深证成指"}, {"000002", "万科A"}});
        EXPECT_TRUE(markets_->Init());
        BlockClearAll(true);
        shA = BlockMakeVariety("上证A股", 0, 0);
        memcpy(savedIds, CycleOrderIds, sizeof savedIds);
        memcpy(savedShown, CycleOrderShown, sizeof savedShown);
    }
    ~HotkeyViews() override {
        memcpy(CycleOrderIds, savedIds, sizeof savedIds);
        memcpy(CycleOrderShown, savedShown, sizeof savedShown);
        vxtest::InstallDefaultModalFormResponder();
        DestroyKeyboardWizard();
        Application->OnMessage = nullptr;
        shipped_.Close(false);
        BlockClearAll(true);
        markets_.reset();
        RegisterViewClass(ViewKind::Trend, nullptr);
        RegisterViewClass(ViewKind::KLine, nullptr);
    }
    TMultiViewMain* Page() const { return FramePageView(frame_->Page); }
    TMultiViewChild* Active() const { return Page() ? Page()->ActiveCell : nullptr; }
    ChartStandIn* Chart() const { return dynamic_cast<ChartStandIn*>(Active()); }
    // The active cell shows a view of the attributes.
    TMultiViewChild* Show(const VIEW_ATTR_15& a) {
        TMultiViewChild* cell = Active();
        return cell ? Page()->CreateView(cell->node, a, true, 1, true) : nullptr;
    }
    TMultiViewChild* ShowKind(ViewKind kind, int row, int32_t modeBits = 0) {
        VIEW_ATTR_15 a;
        InitViewAttr(kind, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable + row));
        a.blockShown = shA;
        a.modeBits = modeBits;
        return Show(a);
    }
    TReport* ShowBoard() {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.blockCount = 1;
        a.blockIds[0] = uint16_t(shA);
        a.blockShown = shA;
        auto* board = dynamic_cast<TReport*>(Show(a));
        EXPECT_NE(board, nullptr);
        if (board) {
            EXPECT_TRUE(vxtest::PumpUntil([&] { return board->rowCount == 3; }));
        }
        return board;
    }
    // A key pressed in the main window, handled before the call returns.
    // The modifiers are held until the key was handled.
    void Press(int vk, UINT keys = 0) {
        HWND target = Active() ? Active()->GetHandle() : frame_->GetHandle();
        SetFocus(target);
        vxtest::KeyDown(target, vk, "", keys);
        vxtest::Drain(target);
        vxtest::KeyUp(target, vk, keys);
        if (keys & MK_SHIFT) vxtest::KeyUp(target, VK_SHIFT);
        if (keys & MK_CONTROL) vxtest::KeyUp(target, VK_CONTROL);
        vxtest::Drain(target);
    }
    // Types the key text of a command into the main window and confirms the wizard's first row with Enter.
    void Type(const std::string& text) {
        int openings = 0;
        SetModalFormResponder([&](TCustomForm* form) {
            auto* w = dynamic_cast<TSmartKB*>(form);
            if (!w) return mrCancel;
            ++openings;
            wizardFlags = {HotKeysBlocked, ModalDialogActive};
            EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(w->Edit1->Text) == AnsiString(text.substr(0, 1)); }));
            for (char c : text.substr(1)) vxtest::PressKey(w->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
            vxtest::PressKey(w->Edit1->Handle, VK_RETURN, "\r");
            EXPECT_TRUE(vxtest::PumpUntil([&] { return w->ModalResult != mrNone; }));
            return mrNone;
        });
        HWND target = frame_->GetHandle();
        SetFocus(target);
        vxtest::KeyDown(target, toupper(uint8_t(text[0])), text.substr(0, 1));
        EXPECT_TRUE(vxtest::PumpUntil([&] { return openings > 0; })) << text;
        vxtest::KeyUp(target, toupper(uint8_t(text[0])));
        vxtest::Drain(target);
        vxtest::InstallDefaultModalFormResponder();
    }
    static void SetCycle(std::vector<std::pair<int, bool>> order) {
        for (size_t i = 0; i < order.size(); ++i) {
            CycleOrderIds[i] = uint8_t(order[i].first);
            CycleOrderShown[i] = order[i].second;
        }
    }
    std::string CodeOf(const STKPTR& p) const { return GetMarket(p.market)->nameTable[p.index].code; }

    vxtest::ShippedSettingsFrame shipped_;
    TMFrame* frame_ = nullptr;
    // The dialog flags while the wizard was open.
    std::pair<uint8_t, uint8_t> wizardFlags{0, 0};
    std::unique_ptr<vxtest::MarketTree> markets_;
    int shA = -1;
    uint8_t savedIds[kChartPeriodCount];
    bool savedShown[kChartPeriodCount];
};

TEST_F(HotkeyViews, AWeekPeriodTypedOnABoardOpensTheCandlestickChartOfItsRowWithItsRowsToStepThrough) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    vxtest::PressKey(board->DrawGrid1->GetHandle(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->DrawGrid1->Row == 2; }));
    const STKPTR second = STKPTR(GetMarket(0)->nameTable + board->rows[1].index);
    const STKPTR shown = board->attr.contract.Get();
    Type("7");  // 周线
    ChartStandIn* chart = Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Kind(), ViewKind::KLine);
    EXPECT_EQ(chart->made.period, 9);
    EXPECT_EQ(CodeOf(chart->attr.contract.Get()), CodeOf(shown));
    const ContractStepList* list = FindContractStepList(chart->attr.StepListId());
    ASSERT_NE(list, nullptr) << "the board's rows";
    EXPECT_EQ(list->Count, 3);
    EXPECT_EQ(list->RefCount, 1);
    EXPECT_EQ(chart->attr.StepIndex(), 1);
    EXPECT_EQ(CodeOf(list->Items[1]), CodeOf(second));
}

// 81 Enter typed over a board shows the Shanghai A-share ranking board in its cell.
TEST_F(HotkeyViews, EightyOneEnterShowsTheShanghaiRankingBoard) {
    RegisterRankingBoard();
    ASSERT_NE(ShowBoard(), nullptr);
    Type("81");
    TMultiViewChild* shown = Active();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Kind(), ViewKind::RankBoard);
    EXPECT_EQ(shown->attr.blockIds[0], shA);
    RegisterViewClass(ViewKind::RankBoard, nullptr);
}

// 系统 > 打印 over the ranking board it opened asks for the printer, as on every other view.
TEST_F(HotkeyViews, SystemPrintOverTheRankingBoardAsksForThePrinter) {
    RegisterRankingBoard();
    ASSERT_NE(ShowBoard(), nullptr);
    Type("81");
    ASSERT_NE(Active(), nullptr);
    ASSERT_EQ(Active()->Kind(), ViewKind::RankBoard);
    {
        vxtest::CommonDialogs print;
        print.Cancel();
        frame_->MenuItem90->Click();
        EXPECT_EQ(print.Asked().size(), 1u) << "the ranking board printed nothing";
    }
    RegisterViewClass(ViewKind::RankBoard, nullptr);
}

TEST_F(HotkeyViews, F5SwitchesBetweenTheChartsKeepingTheListAndReusingWhatTheCellShowedBefore) {
    ChartStandIn* kline = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::KLine, 1));
    ASSERT_NE(kline, nullptr);
    const STKPTR contracts[2] = {STKPTR(GetMarket(0)->nameTable + 1), STKPTR(GetMarket(0)->nameTable + 2)};
    const uint32_t list = NewContractStepList(contracts, 2);
    AddStepListRef(list);
    kline->attr.SetStepList(list, 0);
    kline->attr.period = 5;

    Press(VK_F5);
    ChartStandIn* trend = Chart();
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->Kind(), ViewKind::Trend);
    EXPECT_EQ(trend->attr.StepListId(), list) << "the list survives the candlestick chart's closing";
    ASSERT_NE(FindContractStepList(list), nullptr);
    EXPECT_EQ(CodeOf(trend->attr.contract.Get()), "600000");

    trend->attr.contract.Set(contracts[1]);
    Press(VK_F5);
    ChartStandIn* back = Chart();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Kind(), ViewKind::KLine);
    EXPECT_EQ(back->made.period, 5) << "the remembered candlestick chart";
    EXPECT_EQ(CodeOf(back->attr.contract.Get()), "600519") << "with the trend chart's contract";

    // Not from a ranking board.
    RegisterRankingBoard();
    VIEW_ATTR_15 ranking;
    InitViewAttr(ViewKind::RankBoard, ranking);
    TMultiViewChild* rankingBoard = Show(ranking);
    ASSERT_EQ(rankingBoard->Kind(), ViewKind::RankBoard);
    Press(VK_F5);
    EXPECT_EQ(Active(), rankingBoard);
    RegisterViewClass(ViewKind::RankBoard, nullptr);
}

TEST_F(HotkeyViews, F8AndShiftF8WalkTheShownPeriodsOfTheCycle) {
    SetCycle({{0, true},
              {1, false},
              {8, true},
              {2, false},
              {4, false},
              {5, true},
              {6, false},
              {7, false},
              {13, false},
              {14, false},
              {9, false},
              {10, false},
              {11, false},
              {3, false},
              {12, false}});
    // A tick chart goes on after the tick entry; the chart is a candlestick chart afterwards.
    ASSERT_NE(ShowKind(ViewKind::Trend, 1, 8), nullptr);
    Press(VK_F8);
    ASSERT_NE(Chart(), nullptr);
    ASSERT_EQ(Chart()->Kind(), ViewKind::KLine);
    EXPECT_EQ(Chart()->made.period, 8);
    // A minute trend takes the first shown period: the tick chart.
    ChartStandIn* minute = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 1, 0));
    ASSERT_NE(minute, nullptr);
    Press(VK_F8);
    EXPECT_EQ(Chart(), minute);
    EXPECT_TRUE(minute->ShowsTickChart());
    // Backwards from the tick entry wraps to the last shown one.
    Press(VK_F8, MK_SHIFT);
    ASSERT_EQ(Chart()->Kind(), ViewKind::KLine);
    EXPECT_EQ(Chart()->made.period, 5);
}

TEST_F(HotkeyViews, F8WithoutACycleAsksForOneInThePeriodCycleDialog) {
    for (bool& shown : CycleOrderShown) shown = false;
    ChartStandIn* trend = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 1, 8));
    ASSERT_NE(trend, nullptr);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    int dialogs = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TCycleOrder*>(form);
        if (!dialog) return mrCancel;
        ++dialogs;
        EXPECT_EQ(boxes.Count(), 1u) << "the message comes first";
        EXPECT_NE(HotKeysBlocked, 0);
        // Two periods checked and 确定: the cycle is the dialog's.
        dialog->XPCheckListBox1->Checked[0] = true;
        dialog->XPCheckListBox1->Checked[3] = true;
        dialog->Button3Click(dialog->Button3);
        return mrOk;
    });
    Press(VK_F8);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "请先设定周期循环次序。  ");
    EXPECT_EQ(Chart(), trend) << "nothing switched";
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_TRUE(CycleOrderShown[0]);
    EXPECT_TRUE(CycleOrderShown[3]);
}

TEST_F(HotkeyViews, F3ShowsTheShanghaiIndexInALinkedTrendChartOrANewOne) {
    ASSERT_NE(ShowBoard(), nullptr);
    frame_->T1->Checked = false;
    Press(VK_F3);
    ChartStandIn* trend = Chart();
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->Kind(), ViewKind::Trend);
    EXPECT_EQ(CodeOf(trend->attr.contract.Get()), "000001");
    EXPECT_EQ(GetMarket(trend->attr.contract.market)->marketId, 1000);
    EXPECT_FALSE(trend->ShowsTickChart()) << "a new one is the minute trend";

    // F4 hands the Shenzhen index to the linked trend chart, which turns to the tick chart first.
    trend->linked = 1;
    frame_->T1->Checked = true;
    Press(VK_F4);
    EXPECT_EQ(Chart(), trend);
    ASSERT_FALSE(trend->handed.empty());
    EXPECT_EQ(CodeOf(trend->handed.back()), "399001");
    EXPECT_TRUE(trend->ShowsTickChart());
}

TEST_F(HotkeyViews, TheMinuteTrendCommandShowsTheCellsTrendChartWithoutItsTickChart) {
    ChartStandIn* trend = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 1, 8 | 2));
    ASSERT_NE(trend, nullptr);
    ASSERT_NE(ShowBoard(), nullptr);
    frame_->Command->Execute(82);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Chart() != nullptr; }));
    EXPECT_EQ(Chart()->Kind(), ViewKind::Trend);
    EXPECT_FALSE(Chart()->ShowsTickChart());
    EXPECT_EQ(Chart()->made.modeBits & 2, 0) << "no deal list";
    // On a minute trend nothing changes.
    const int toggles = Chart()->toggles;
    frame_->Command->Execute(82);
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(Chart()->toggles, toggles);
}

TEST_F(HotkeyViews, F7ZoomsTheActiveCellAndRestoresIt) {
    TMultiViewMain* page = Page();
    ASSERT_NE(page, nullptr);
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(Active()));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* cell = Active();
    Press(VK_F7);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->ZoomedCell != nullptr; }));
    EXPECT_EQ(page->ZoomedCell, cell);
    Press(VK_F7);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return page->ZoomedCell == nullptr; }));
}

// Through the main window's own message hook: an edit field of any kind and the trading area keep the keys a hot
// key would take (Home steps a candlestick chart's indicators), while the function keys still run their commands.
TEST_F(HotkeyViews, EditFieldsAndTheTradingAreaKeepTheirKeysButNotTheFunctionKeys) {
    TMultiViewMain* page = Page();
    ASSERT_NE(page, nullptr);
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(Active()));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
    ChartStandIn* chart = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::KLine, 1));
    ASSERT_NE(chart, nullptr);
    Press(VK_HOME);
    EXPECT_TRUE(chart->keys.empty()) << "on the page Home is the candlestick chart's hot key";

    // No broker library is bound here: the area is shown on its login page as the trading button would.
    frame_->Panel7->Visible = true;
    ASSERT_TRUE(vxtest::Drain(frame_->GetHandle()));
    auto* combo = new TComboBox(frame_);
    combo->Style = csDropDown;
    auto* price = new TXPPriceEdit(frame_);
    auto* memo = new TMemo(frame_);
    auto* rich = new TRichEdit(frame_);
    int top = 0;
    for (TWinControl* c : std::vector<TWinControl*>{combo, price, memo, rich}) {
        c->SetBounds(300, top += 30, 120, 24);
        c->Parent = frame_;
        c->BringToFront();
    }
    combo->GetHandle();
    const HWND comboEdit = combo->EditHandle;
    ASSERT_NE(comboEdit, nullptr);
    std::vector<WORD> areaKeys;
    frame_->XPButton5->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { areaKeys.push_back(key); };
    // Home and then F7 with the focus on the window; whether Home reached it, and F7 zoomed or restored the cell.
    auto keys = [&](HWND focus, const std::function<bool()>& homeArrived) {
        SetFocus(focus);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == focus; }));
        vxtest::KeyDown(focus, VK_HOME);
        vxtest::KeyUp(focus, VK_HOME);
        ASSERT_TRUE(vxtest::Drain(focus));
        EXPECT_TRUE(homeArrived());
        const bool zoomed = page->ZoomedCell != nullptr;
        vxtest::KeyDown(focus, VK_F7);
        vxtest::KeyUp(focus, VK_F7);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return (page->ZoomedCell != nullptr) != zoomed; }));
    };
    // An edit's caret at its end goes to the start with Home.
    auto caretHome = [](HWND edit) {
        SendMessageA(edit, WM_SETTEXT, 0, LPARAM("600000"));
        SendMessageA(edit, EM_SETSEL, 6, 6);
        return [edit] {
            DWORD start = 9, end = 9;
            SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
            return start == 0 && end == 0;
        };
    };
    for (HWND edit : {comboEdit, price->GetHandle(), memo->GetHandle(), rich->GetHandle()}) {
        SCOPED_TRACE(edit);
        SetFocus(edit);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit; }));
        keys(edit, caretHome(edit));
    }
    keys(frame_->XPButton5->GetHandle(), [&] { return areaKeys == std::vector<WORD>{VK_HOME}; });
    frame_->XPButton5->OnKeyDown = nullptr;
    EXPECT_TRUE(chart->keys.empty());
}

TEST_F(HotkeyViews, TheIndicatorKeysStayWithAViewThatIsNotACandlestickChart) {
    ChartStandIn* trend = dynamic_cast<ChartStandIn*>(ShowKind(ViewKind::Trend, 1));
    ASSERT_NE(trend, nullptr);
    Press(VK_HOME);
    Press(VK_F2);  // a hot key the view never sees
    EXPECT_EQ(trend->keys, std::vector<WPARAM>{VK_HOME});
}

TEST_F(HotkeyViews, F6ShowsTheUsersFirstBlockMakingMyBlockOnce) {
    BlockGroupRecord& group = BlockGroups[BlockGroupCount++];
    memset(&group, 0, sizeof group);
    group.kind = kGroupUser;
    group.groupId = int16_t(BlockGroupCount - 1);
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    Press(VK_F6);
    const BlockRecord* mine = BlockFindByName("我的板块");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->kind, kBlockUser);
    EXPECT_EQ(group.blockCount, 1);
    EXPECT_EQ(vxtest::UserBlockMenuItems(*frame_), std::vector<std::string>{"我的板块"}) << "the main menu offers it";
    // The board takes its tab and shows the empty block, ready to be filled.
    ASSERT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->tabBlockIds[1], mine->blockId);
    EXPECT_EQ(board->Tabs->TabIndex, 1);
    EXPECT_EQ(board->attr.blockShown, mine->blockId);
    EXPECT_EQ(board->rowCount, 0);
    Press(VK_F6);
    EXPECT_EQ(group.blockCount, 1) << "the same block again";
    EXPECT_EQ(vxtest::UserBlockMenuItems(*frame_), std::vector<std::string>{"我的板块"});
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->attr.blockShown, mine->blockId);
}

// The page's candlestick charts are the real ones: the frame is their host.
class FrameChartHost : public HotkeyViews {
  protected:
    FrameChartHost() {
        OleInitialize(nullptr);
        RegisterTechChart();
    }
    ~FrameChartHost() override { OleUninitialize(); }
    TTechForm* Tech() {
        auto* chart = dynamic_cast<TTechForm*>(ShowKind(ViewKind::KLine, 1));
        EXPECT_NE(chart, nullptr);
        if (chart) {
            EXPECT_TRUE(vxtest::PumpUntil([&] { return chart->shown != 0; }));
        }
        return chart;
    }
    void ClickToolButton(TToolButton* b) {
        frame_->ToolBar1->Visible = true;
        b->Visible = true;
        vxtest::Drain(frame_->ToolBar1->Handle);
        vxtest::Click(frame_->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        vxtest::Drain(frame_->ToolBar1->Handle);
    }
};

TEST_F(FrameChartHost, TheValueAxisItemsOfTheFrameAndTheChartFollowEachOther) {
    EXPECT_EQ(GetTechChartHost() != nullptr, true) << "the frame hosts the charts";
    TTechForm* chart = Tech();
    ASSERT_NE(chart, nullptr);
    frame_->P1->Click();
    EXPECT_TRUE(chart->P1->Checked) << "the chart's own item";
    EXPECT_FALSE(chart->V1->Checked);
    EXPECT_TRUE(frame_->P1->Checked);
    EXPECT_FALSE(frame_->V1->Checked);
    // The chart's own item checks the frame's.
    chart->V1->Click();
    EXPECT_TRUE(frame_->V1->Checked);
    EXPECT_FALSE(frame_->P1->Checked);
    EXPECT_FALSE(frame_->L2->Checked);
}

TEST_F(FrameChartHost, APeriodButtonF8AndThePeriodItemsSwitchTheChartAndPressTheirButton) {
    SetCycle({{0, false},
              {1, false},
              {8, true},
              {2, false},
              {4, false},
              {5, false},
              {6, false},
              {7, false},
              {13, false},
              {14, false},
              {9, true},
              {10, false},
              {11, false},
              {3, false},
              {12, false}});
    TTechForm* chart = Tech();
    ASSERT_NE(chart, nullptr);
    ClickToolButton(frame_->Cycle1);  // 日线
    EXPECT_EQ(chart->attr.period, 8);
    EXPECT_TRUE(frame_->Cycle1->Down);
    EXPECT_TRUE(frame_->MenuItem119->Checked);
    Press(VK_F8);
    EXPECT_EQ(Active(), chart) << "the same chart";
    EXPECT_EQ(chart->attr.period, 9);
    EXPECT_TRUE(frame_->Cycle2->Down);
    EXPECT_FALSE(frame_->Cycle1->Down);
    frame_->N28->Click();  // 1分钟
    EXPECT_EQ(chart->attr.period, 1);
    EXPECT_TRUE(frame_->Cycle6->Down);
    EXPECT_TRUE(frame_->N28->Checked);
    EXPECT_FALSE(frame_->MenuItem120->Checked);
}

TEST_F(FrameChartHost, TheChartKeysOfTheMainWindowRunTheChartsCommands) {
    TTechForm* chart = Tech();
    ASSERT_NE(chart, nullptr);
    Press(VK_F1);
    EXPECT_TRUE(chart->DrawGrid1->GetVisible()) << "the bar table";
    EXPECT_NE(chart->attr.modeBits & 2, 0);
    Press('R', MK_CONTROL);
    EXPECT_TRUE(chart->N37->Checked) << "inverted";
    Press('R', MK_CONTROL);
    EXPECT_FALSE(chart->N37->Checked);
    // Ctrl+V turns the forward adjustment on and, when on, off; Ctrl+B the backward one.
    Press('V', MK_CONTROL);
    EXPECT_TRUE(chart->N27->Checked);
    Press('V', MK_CONTROL);
    EXPECT_TRUE(chart->N25->Checked);
    EXPECT_FALSE(chart->N27->Checked);
    Press('B', MK_CONTROL);
    EXPECT_TRUE(chart->N28->Checked);
}

// An indicator typed into the keyboard wizard over a candlestick chart is installed on it; over a board it is not.
TEST_F(FrameChartHost, AnIndicatorChosenInTheWizardIsInstalledOnTheCandlestickChart) {
    std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_->Tree().Cfg(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    CVxIndexManager::Instance()->Clear();
    // The system store loads; the user has no store of his own.
    CVxIndexManager::Instance()->LoadFiles();
    ASSERT_NE(CVxIndexManager::Instance()->firstGroup, nullptr);
    const auto shows = [](const TTechForm& chart, const char* name) {
        for (const CVxIndex* pane : chart.panes)
            for (const CVxIndex* c = pane; c; c = c->next)
                if (SameIndexName(c->name, name)) return true;
        return false;
    };
    TTechForm* chart = Tech();
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(shows(*chart, "KDJ"));
    Type("KDJ");
    EXPECT_TRUE(shows(*chart, "KDJ"));
    EXPECT_EQ(Active(), chart);
    CVxIndexManager::Instance()->Clear();
}

TEST_F(FrameChartHost, PeriodCycleSettingsOpensTheDialogModally) {
    int dialogs = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        if (dynamic_cast<TCycleOrder*>(form)) ++dialogs;
        EXPECT_NE(ModalDialogActive, 0);
        return mrCancel;
    });
    ASSERT_TRUE(frame_->Y1->Enabled);
    ASSERT_TRUE(bool(frame_->Y1->OnClick));
    frame_->Y1->Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ModalDialogActive, 0);
}

// F5 from a trend chart to a linked candlestick chart beside it on another contract: the chart takes the contract
// and the trend chart's list, one reference each holder.
TEST_F(FrameChartHost, F5HandsTheTrendChartsContractAndListToALinkedCandlestickChart) {
    TMultiViewMain* page = Page();
    TTechForm* kline = Tech();
    ASSERT_NE(kline, nullptr);
    kline->linked = 1;
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(kline)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* beside = page->Cells->GetAt(0) == kline ? page->Cells->GetAt(1) : page->Cells->GetAt(0);
    const STKPTR contracts[2] = {STKPTR(GetMarket(0)->nameTable + 1), STKPTR(GetMarket(0)->nameTable + 2)};
    const uint32_t list = NewContractStepList(contracts, 2);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(contracts[1]);
    a.blockShown = shA;
    a.SetStepList(list, 1);
    TMultiViewChild* trend = page->CreateView(beside->node, a, false, 1, false);
    ASSERT_NE(trend, nullptr);
    page->SetActiveCell(trend);
    Press(VK_F5);
    EXPECT_EQ(page->ActiveCell, static_cast<TMultiViewChild*>(kline));
    EXPECT_EQ(CodeOf(kline->attr.contract.Get()), "600519");
    EXPECT_EQ(kline->attr.StepListId(), list);
    ASSERT_NE(FindContractStepList(list), nullptr);
    EXPECT_EQ(FindContractStepList(list)->RefCount, 2) << "the trend chart's and the candlestick chart's";
}

// The page's trend charts are the real ones.
class RealTrendChart : public HotkeyViews {
  protected:
    RealTrendChart() {
        OleInitialize(nullptr);
        RegisterTrendChart();
    }
    ~RealTrendChart() override { OleUninitialize(); }
};

// F5 from a board to a linked trend chart already on the board's contract: the chart keeps what it shows, and the
// list made of the board's rows, which no view took, is let go again instead of being left behind.
TEST_F(RealTrendChart, F5ToATrendChartAlreadyOnTheBoardsContractLeavesNoListBehind) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    TMultiViewMain* page = Page();
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(board)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* beside = page->Cells->GetAt(0) == board ? page->Cells->GetAt(1) : page->Cells->GetAt(0);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(RowContract(board->rows[board->DrawGrid1->Row - 1]));
    a.blockShown = shA;
    TMultiViewChild* trend = page->CreateView(beside->node, a, false, 1, false);
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->Kind(), ViewKind::Trend);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return trend->shown != 0; }));
    trend->linked = 1;
    page->SetActiveCell(board);
    // Lists are numbered in order: the one F5 makes of the board's rows comes right after this probe.
    const uint32_t probe = NewContractStepList(nullptr, 0);
    AddStepListRef(probe);
    ReleaseStepList(probe);
    Press(VK_F5);
    EXPECT_EQ(page->ActiveCell, trend);
    EXPECT_EQ(trend->attr.StepListId(), 0u);
    EXPECT_EQ(FindContractStepList(probe + 1), nullptr) << "the board's rows as a list, held by no view";
}

// A chart asks for its contract only where the login granted the market's right.
TEST_F(RealTrendChart, ATrendChartCollectsItsContractOnlyWithTheMarketsRight) {
    auto* trend = dynamic_cast<TRendForm*>(ShowKind(ViewKind::Trend, 2));
    ASSERT_NE(trend, nullptr);
    struct Restore {
        MarketRight saved[96];
        Restore() { memcpy(saved, MarketRightTable, sizeof saved); }
        ~Restore() { memcpy(MarketRightTable, saved, sizeof saved); }
    } restore;
    memset(MarketRightTable, 0, sizeof MarketRightTable);
    EArray<STKMS> list;
    trend->CollectStocks(&list);
    EXPECT_EQ(list.GetCount(), 0);
    MarketRightTable[0] = {1000, 0xFFFFFFFFu};
    trend->CollectStocks(&list);
    EXPECT_EQ(list.GetCount(), 1);
}

// A contract chosen in the keyboard wizard over a zoomed board goes to the linked trend chart beside it, which comes
// to the front in place of the board showing the tick chart as "闪电图优先(&T)" asks; the wizard holds the hot keys
// and the dialog flag while it is open.
TEST_F(HotkeyViews, AContractChosenInTheWizardOverAZoomedBoardBringsTheLinkedTrendChartToTheFront) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    TMultiViewMain* page = Page();
    PostMessageA(page->GetHandle(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(board)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* beside = page->Cells->GetAt(0) == board ? page->Cells->GetAt(1) : page->Cells->GetAt(0);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(STKPTR(GetMarket(0)->nameTable + 1));
    a.blockShown = shA;
    auto* trend = dynamic_cast<ChartStandIn*>(page->CreateView(beside->node, a, false, 1, false));
    ASSERT_NE(trend, nullptr);
    trend->linked = 1;
    if (trend->ShowsTickChart()) trend->ToggleTickChart();
    frame_->T1->Checked = true;
    frame_->MenuItem94->Checked = true;
    page->SetActiveCell(board);
    PostMessageA(page->GetHandle(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(static_cast<TMultiViewChild*>(board)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page->ZoomedCell == board; }));
    Type("600519");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return page->ZoomedCell == static_cast<TMultiViewChild*>(trend); }));
    EXPECT_EQ(page->ActiveCell, static_cast<TMultiViewChild*>(trend));
    EXPECT_EQ(CodeOf(trend->attr.contract.Get()), "600519");
    EXPECT_TRUE(trend->ShowsTickChart());
    EXPECT_EQ(wizardFlags, (std::pair<uint8_t, uint8_t>{1, 1}));
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

// Without a linked chart the chosen contract opens one of the preferred kind in the active cell.
TEST_F(HotkeyViews, AContractChosenInTheWizardWithoutALinkedChartOpensThePreferredOne) {
    for (const bool trendFirst : {true, false}) {
        ASSERT_NE(ShowBoard(), nullptr);
        frame_->MenuItem94->Checked = trendFirst;
        Type("600519");
        ASSERT_TRUE(vxtest::PumpUntil([&] { return Chart() != nullptr; })) << trendFirst;
        EXPECT_EQ(Chart()->Kind(), trendFirst ? ViewKind::Trend : ViewKind::KLine);
        EXPECT_EQ(CodeOf(Chart()->attr.contract.Get()), "600519");
    }
}

// A market reload pushed by the server, as the frame receives it: the candlestick chart that took a board's place
// keeps that board's blocks by name before the tables go, and an open contract picker lists the reloaded blocks
// instead of the freed ones.
TEST_F(FrameChartHost, AMarketReloadRunsTheChartsBeforeStepAndRefillsAnOpenPicker) {
    ASSERT_NE(ShowBoard(), nullptr);
    TTechForm* chart = Tech();
    ASSERT_NE(chart, nullptr);
    chart->keptBlockNames.clear();
    auto* picker = new TSelStockDlg(frame_, 3, shA);
    picker->Show();
    ActiveContractPicker = picker;
    picker->Chosen = STKPTR(GetMarket(0)->nameTable + 1);

    SendMessageA(frame_->GetHandle(), WM_SERVER_PUSH, MAKEWPARAM(0, kServerPushMarketReload), 0);
    EXPECT_EQ(chart->keptBlockNames, (std::vector<std::string>{"上证A股"}));
    EXPECT_EQ(picker->XPTreeView1->Selected, nullptr) << "the tree was filled again";
    EXPECT_EQ(picker->Chosen.index, 0) << "a choice made in the old tables is gone";
    ActiveContractPicker = nullptr;
    delete picker;
}

}  // namespace
