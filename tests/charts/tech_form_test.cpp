// The candlestick chart view: construction from a page record, data arrival and the deferred computation, view
// commands, periods and forced reloads, ex-rights on the chart, indicator panes and their commands, the data
// subscription and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/param_dlg.h"
#include "formula/input_text_dlg.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "tests/formula/form_input.h"

namespace vxtest {
namespace {

using TechChart = TechTest;

// An index of -1 stands for no subscription, so a negative index gives null without a lookup.
CDataAgent* Agent(int index) {
    return index >= 0 ? GetDataAgent(index) : nullptr;
}

// A null agent ends the loop at once and counts as not subscribed.
bool Subscribed(int index, HWND window) {
    CDataAgent* agent = Agent(index);
    for (uint32_t i = 0; agent && i < agent->windowCount; ++i)
        if (agent->windows[i] == window) return true;
    return false;
}

// Whether the window still takes a series of the contract; released slots are reused by later requests.
bool TakesSeries(HWND window, const STKPTR& contract, DataAgentType type) {
    // All slots are searched, because an index remembered from before a release may by now belong
    // to another series. Type, contract and window must all match.
    for (int i = 0; i < DataAgentTable().GetCount(); ++i) {
        const CDataAgent& agent = DataAgentTable().GetItems()[i];
        if (agent.type == type && agent.SameInstrument(contract.ToInt()) && Subscribed(i, window)) return true;
    }
    return false;
}

// A u8 literal has its own character type in C++20; the cast lets it be compared with a
// std::string and leaves the bytes alone.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

TEST_F(TechChart, ConstructionFromThePageRecord) {
    ASSERT_TRUE(ready);
    struct Case {
        int panes;
        std::vector<const char*> names;
        int expectedPanes;
        std::vector<std::string> shown;
    };
    // The count is brought into 1 to 6: 0 panes become one and 9 become six. An unknown or absent
    // name gives way to K with MA in pane 0 and to VOL in the others, while BAR stands without MA.
    for (const Case& c : std::vector<Case>{{0, {"K"}, 1, {"K,MA"}},
                                           {2, {"NOSUCH", "NOSUCH"}, 2, {"K,MA", "VOL"}},
                                           {9, {"K", "MACD"}, 6, {"K,MA", "MACD", "VOL", "VOL", "VOL", "VOL"}},
                                           {3, {"BAR", "RSI", "KDJ"}, 3, {"BAR", "RSI", "KDJ"}}}) {
        MVCDATA_16 record = Record(c.panes, c.names);
        TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->PaneCount(), c.expectedPanes) << c.panes;
        for (int i = 0; i < c.expectedPanes; ++i) EXPECT_EQ(Chain(chart->panes[i]), c.shown[i]) << c.panes << "/" << i;
        // The last pane is the active sub pane; a chart with pane 0 alone has 0.
        EXPECT_EQ(chart->activeSubPane, c.expectedPanes >= 2 ? c.expectedPanes - 1 : 0);
    }
}

TEST_F(TechChart, SavedRatiosOrTheDefaultsAndRestrictedIndicators) {
    ASSERT_TRUE(ready);
    // A restricted indicator in the store: without user right 20 it is replaced without a word.
    auto* restricted = new CVxIndex;
    // A copy of RSI under the restricted name computes like any other indicator, so only the name
    // can be the reason for its replacement.
    ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex("RSI", restricted));
    strcpy(restricted->name, "JZBD");
    CVxIndexManager::Instance()->firstGroup->AddIndex(restricted);
    MVCDATA_16 record = Record(3, {"K", "JZBD", "MACD"});
    // One zero share is enough to discard the saved set: the 0.5 of the second pane is not used
    // either, and the defaults 0.6 and 0.16 apply.
    record.paneShares[0] = 0;
    record.paneShares[1] = 0.5f;
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(Chain(chart->panes[1]), "VOL");
    EXPECT_DOUBLE_EQ(chart->paneRatios[0], 0.6);
    EXPECT_DOUBLE_EQ(chart->paneRatios[1], 0.16);
    record.paneShares[0] = 0.5f;
    record.paneShares[1] = 0.25f;
    chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_DOUBLE_EQ(chart->paneRatios[0], 0.5);
    // The test sets no third share; 0.25 is what the first two leave, 1 - 0.5 - 0.25.
    EXPECT_DOUBLE_EQ(chart->paneRatios[2], 0.25);
}

TEST_F(TechChart, SavedOverlaysAndArbitrageLeg) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(1, {"K"});
    record.overlayContracts[0].Set(Ref(kNight, 1));
    // SetNone marks the end of the saved contracts.
    record.overlayContracts[1].SetNone();
    // The flag makes the first saved contract the arbitrage leg and not a plain overlay.
    record.firstOverlayFlag = 1;
    TTechForm* chart = Open(Ref(kNight, 0), 8, &record);
    ASSERT_TRUE(chart->InArbitrage());
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kNight, 1).ToInt());

    // An arbitrage leg that no longer resolves: the saved contracts are tried as overlays.
    record.overlayContracts[0].market = kNight, record.overlayContracts[0].variety = 0,
    record.overlayContracts[0].index = 77;
    record.overlayContracts[1].Set(Ref(kIndexFutures, 0));
    record.overlayContracts[2].SetNone();
    chart = Open(Ref(kNight, 0), 8, &record);
    ASSERT_NE(chart->overlays, nullptr);
    // The flag in the record is still 1, but without a valid leg the chart is not in arbitrage
    // mode, and the one contract that resolves becomes a normal overlay drawn with K.
    EXPECT_FALSE(chart->InArbitrage());
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kIndexFutures, 0).ToInt());
    EXPECT_EQ(chart->overlays->next, nullptr);
    EXPECT_EQ(Chain(chart->overlays->index), "K");
}

TEST_F(TechChart, FirstShowBuildsBarsAxisAndIndicators) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_NE(chart->barAgent, -1);
    EXPECT_EQ(chart->barCount, 300u);
    ASSERT_EQ(chart->axisCount, 300u);
    EXPECT_EQ(chart->timeAxis[0], PackedDateTime::Make(2023, 1, 1).Value());
    // The computed count matches the bar count for the pane's head, for the indicator chained to
    // it and for the sub pane: the first show leaves nothing to a later pass.
    EXPECT_EQ(chart->panes[0]->computedCount, 300u);
    EXPECT_EQ(chart->panes[0]->next->computedCount, 300u);
    EXPECT_EQ(chart->panes[1]->computedCount, 300u);
    EXPECT_STREQ(chart->contractText, "600000");
    EXPECT_GT(chart->renderCount, 0u);
    EXPECT_GT(chart->plotRect.right, 0);
}

TEST_F(TechChart, AChangedLastBarComputesPaneZeroAndDefersTheRest) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    HWND window = chart->GetHandle();
    const uint32_t renders = Renders(chart);

    // A load percentage only moves the progress.
    SendMessageA(window, WM_DATA_AGENT, 40, chart->barAgent);
    // The message's wParam is either a percentage or an event code, and its lParam is the agent's
    // index.
    EXPECT_EQ(chart->loadPercent, 40u);
    EXPECT_EQ(Renders(chart), renders);
    EXPECT_FALSE(chart->recomputeAll);

    // An appended bar: every pane has its values at once, nothing is left to the pass.
    CDataAgent* agent = Agent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    auto* agentBars = static_cast<BarRecord*>(agent->records);
    // The new bar is written to the agent's array before the count is raised and the message is
    // sent, so the chart finds a complete record. The day follows the last stored one, 2023-10-27.
    agentBars[agent->count] = DayBar(2023, 10, 28, 10500);
    agent->count += 1;
    SendMessageA(window, WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    EXPECT_EQ(chart->loadPercent, 100u);
    EXPECT_EQ(chart->barCount, 301u);
    EXPECT_EQ(chart->panes[0]->computedCount, 301u);
    EXPECT_EQ(chart->panes[0]->next->computedCount, 301u);
    EXPECT_EQ(chart->panes[1]->computedCount, 301u);
    EXPECT_FALSE(chart->recomputeAll);

    // The same bar changed: pane 0 follows, MA and the sub pane keep their values until the pass.
    CVxIndexVariable* dif = chart->panes[1]->GetVariable(0);
    CVxIndexVariable* ma = chart->panes[0]->next->GetVariable(0);
    ASSERT_TRUE(dif && ma);
    // Index 300 is the newest of the 301 bars, the one changed next.
    const double difBefore = dif->GetValue(300), maBefore = ma->GetValue(300);
    // The count stays the same and only the close moves, which tells this update from an appended
    // bar.
    agentBars[agent->count - 1].close += 900;
    SendMessageA(window, WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    EXPECT_EQ(chart->panes[0]->computedCount, 301u);
    EXPECT_EQ(dif->GetValue(300), difBefore);
    EXPECT_EQ(ma->GetValue(300), maBefore);
    // This flag marks the outstanding work for the periodic pass.
    EXPECT_TRUE(chart->recomputeAll);

    // The Periodic command serves several tasks, told apart by its argument; the wrong one must
    // not trigger the computation.
    chart->ViewCommand(ViewCommand::Periodic, chart->attr.contract.Get(), int32_t(PeriodicTask::Rerank),
                       0);  // another a: nothing
    EXPECT_EQ(dif->GetValue(300), difBefore);
    chart->ViewCommand(ViewCommand::Periodic, chart->attr.contract.Get(), int32_t(PeriodicTask::Recompute), 0);
    // A higher close raises both the moving average and the MACD line, so a plain comparison shows
    // that they were computed again.
    EXPECT_GT(dif->GetValue(300), difBefore);
    EXPECT_GT(ma->GetValue(300), maBefore);
    EXPECT_FALSE(chart->recomputeAll);

    // A reload computes everything at once.
    agentBars[agent->count] = DayBar(2023, 10, 29, 10600);
    agent->count += 1;
    // The event is kAgentLoaded here, where the updates above sent kAgentUpdated.
    SendMessageA(window, WM_DATA_AGENT, kAgentLoaded, chart->barAgent);
    EXPECT_EQ(chart->panes[1]->computedCount, 302u);
    EXPECT_EQ(chart->panes[0]->next->computedCount, 302u);
}

TEST_F(TechChart, ShowingItsOwnContractDoesNothing) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const uint32_t renders = Renders(chart);
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kStock, 0), 0, 0);
    EXPECT_EQ(Renders(chart), renders);
    const int updates = host.subscriptionUpdates;
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kStock, 1), 0, 0);
    EXPECT_EQ(chart->attr.contract.Get().ToInt(), Ref(kStock, 1).ToInt());
    // The old series is looked up by contract, since its slot may already serve the new one.
    EXPECT_FALSE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentDayBars));
    ASSERT_NE(Agent(chart->barAgent), nullptr);
    EXPECT_TRUE(Agent(chart->barAgent)->SameInstrument(Ref(kStock, 1).ToInt()));
    EXPECT_STREQ(chart->contractText, "600001");
    EXPECT_EQ(chart->barCount, 0u);  // no day file for this share
    // The subscription update comes through the message queue, so it is waited for and not read at
    // once.
    EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates > updates; }));
}

TEST_F(TechChart, ThePeriodPrompt) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kNight, 0), 8);
    const int agent = chart->barAgent;
    techHost.periods.clear();
    chart->SetPeriod(8);  // the same period: nothing
    EXPECT_EQ(chart->barAgent, agent);
    EXPECT_TRUE(techHost.periods.empty());

    struct Case {
        const char* typed;
        bool ok;
        int period, n;
    };
    // Entries without a positive number keep period 8 even when confirmed, and 25 is typed but
    // cancelled. Of "7x" the leading digits count. That last case starts with the chart already on
    // period 3, and the prompt must still appear, although choosing an unchanged period 8 did
    // nothing above.
    for (const Case& c : std::vector<Case>{
             {"abc", true, 8, 0}, {"0", true, 8, 0}, {"25", false, 8, 0}, {"10", true, 3, 10}, {"7x", true, 3, 7}}) {
        techHost.periods.clear();
        int asked = 0;
        SetModalFormResponder([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TInputTextDlg*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            ++asked;
            EXPECT_EQ(AnsiString(dialog->Caption), "任意分钟技术分析");
            // The global is 1 while the dialog is open and has to be back at 0 once SetPeriod
            // returns.
            EXPECT_EQ(ModalDialogActive, 1);
            forminput::TypeInto(dialog->Edit1, c.typed);
            if (!c.ok) {
                PressKey(dialog->Edit1->Handle, VK_ESCAPE, "\x1b");
                EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult == mrCancel; }));
            } else {
                forminput::ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
            }
            // The key or the button has already set the dialog's own result, so the responder adds
            // none.
            return mrNone;
        });
        chart->SetPeriod(3);
        EXPECT_EQ(asked, 1) << c.typed;
        EXPECT_EQ(chart->attr.period, c.period) << c.typed;
        // For period 3 attr.firstRow carries the number of minutes.
        if (c.period == 3) {
            EXPECT_EQ(chart->attr.firstRow, c.n) << c.typed;
        }
        ASSERT_FALSE(techHost.periods.empty()) << c.typed;
        // The host is told the resulting period even if it did not change, so it hears 8 after a
        // refused entry.
        EXPECT_EQ(techHost.periods.back(), c.period) << c.typed;
        EXPECT_EQ(ModalDialogActive, 0);
    }
    // The setting keeps the last accepted number, 7.
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "LastAnyMin", 1), 7);
    // The responder refers to variables of the finished loop, so it must be removed before
    // anything else can open a dialog.
    InstallDefaultModalFormResponder();
    chart->SetPeriod(4);
    EXPECT_EQ(chart->attr.period, 4);
    DataAgentType type = 0;
    int period = 0;
    // The expected agent type comes from the same conversion function, so the test does not fix
    // its value.
    ChartPeriodToAgentType(4, 0, type, period);
    ASSERT_NE(Agent(chart->barAgent), nullptr);
    EXPECT_EQ(Agent(chart->barAgent)->type, type);
    EXPECT_EQ(techHost.periods.back(), 4);
}

TEST_F(TechChart, ForcedReloadsWithinTwoSeconds) {
    ASSERT_TRUE(ready);
    // The test moves the time itself, so the two-second limit does not depend on the machine's
    // speed.
    TestClock clock(2024, 3, 12, 10, 0);
    TTechForm* chart = Open(Ref(kNight, 0), 8);
    // Puts the files back so that the next reload has something to delete. The file of au2408
    // shows whether another contract is touched.
    auto lay = [&] {
        markets.DataFile("shfe/day/au2406.da2", DayBars(3, 4500));
        markets.DataFile("shfe/trend/au2406.tr4", "x");
        markets.DataFile("shfe/tick/au2406.nt2", "x");
        markets.DataFile("shfe/day/au2408.da2", DayBars(3, 4500));
    };
    lay();
    chart->ReloadData();
    EXPECT_FALSE(markets.DataExists("shfe/day/au2406.da2"));
    EXPECT_FALSE(markets.DataExists("shfe/trend/au2406.tr4"));
    EXPECT_FALSE(markets.DataExists("shfe/tick/au2406.nt2"));
    EXPECT_TRUE(markets.DataExists("shfe/day/au2408.da2"));
    lay();
    // 1500 ms is inside the limit, so the files laid again must survive the second reload.
    clock.Advance(1500);
    chart->ReloadData();
    EXPECT_TRUE(markets.DataExists("shfe/day/au2406.da2"));  // within 2000 ms: once

    // Another contract reloads at once; then the first one again.
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kNight, 1), 0, 0);
    chart->ReloadData();
    EXPECT_FALSE(markets.DataExists("shfe/day/au2408.da2"));
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kNight, 0), 0, 0);
    // The clock has not moved since the refused reload, yet the files go: the limit applies to the
    // contract reloaded last, and au2408 has taken that place.
    chart->ReloadData();
    EXPECT_FALSE(markets.DataExists("shfe/day/au2406.da2"));

    // Offline nothing is deleted.
    lay();
    techHost.connected = false;
    // 3000 ms is past the limit, so only the missing connection can be what keeps the files.
    clock.Advance(3000);
    chart->ReloadData();
    EXPECT_TRUE(markets.DataExists("shfe/day/au2406.da2"));
}

TEST_F(TechChart, ExRightsOnTheChart) {
    ASSERT_TRUE(ready);
    WeightRecord w{};
    w.date = PackedDateTime::Make(2023, 10, 27).Value();  // the last bar's day
    w.bonus = 10000;
    // The weight files are written before the charts open, as the charts load them then.
    markets.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    markets.DataFile("shfe/weight/au2406.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    TTechForm* future = Open(Ref(kNight, 0), 8);
    EXPECT_EQ(future->weights.count, 0u);  // a future never loads weights
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_EQ(chart->weights.count, 1u);
    ASSERT_EQ(chart->barCount, 300u);
    // Bar 298 is the day before the ex-day and bar 299 the ex-day itself, so each mode changes
    // exactly one of the two.
    const int32_t before = chart->bars[298].close, exDay = chart->bars[299].close;
    // One handler serves the three menu items and takes the mode from its sender: N27 adjusts
    // forward, N28 backward and N25 turns the adjustment off.
    chart->N25Click(chart->N27);
    EXPECT_EQ(chart->ExRightsMode(), 1);
    // The stored close is 10069, and 10069 * 10 / 11 truncates to 9153.
    EXPECT_EQ(chart->bars[298].close, static_cast<int32_t>(before * 10 / 11.0));
    EXPECT_EQ(chart->bars[299].close, exDay);
    EXPECT_EQ(chart->panes[0]->computedCount, 300u);
    chart->N25Click(chart->N28);
    // A change of mode starts again from the stored prices. Undoing the adjusted 9153 would give
    // 10068, not 10069.
    EXPECT_EQ(chart->bars[298].close, before);
    EXPECT_EQ(chart->bars[299].close, static_cast<int32_t>(exDay * 11 / 10.0));
    chart->N25Click(chart->N25);
    EXPECT_EQ(chart->bars[299].close, exDay);
    EXPECT_TRUE(chart->HasExRightsInRange(w.date, w.date));
}

TEST_F(TechChart, IndicatorsInstalledIntoPanes) {
    ASSERT_TRUE(ready);
    // Written before the chart opens, since with this setting at 0 a K pane starts without MA.
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT_CHART, "Parameter", "MaOnK", 0);
    MVCDATA_16 record = Record(1, {"K"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_EQ(Chain(chart->panes[0]), "K");
    const int updates = host.subscriptionUpdates;
    // MA joins K in pane 0 instead of taking a pane of its own, and the setting is saved as 1 for
    // later charts.
    chart->ApplyIndicator("MA", true);
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "MaOnK", 0), 1);
    chart->ApplyIndicator("MA", true);  // already chained
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");

    // With no sub pane yet, MACD gets a new one; the two panes share the height 0.6 to 0.4.
    chart->ApplyIndicator("MACD", true);
    ASSERT_EQ(chart->PaneCount(), 2);
    EXPECT_EQ(Chain(chart->panes[1]), "MACD");
    EXPECT_EQ(chart->panes[1]->computedCount, 300u);
    EXPECT_DOUBLE_EQ(chart->paneRatios[0], 0.6);
    EXPECT_DOUBLE_EQ(chart->paneRatios[1], 0.4);
    EXPECT_EQ(chart->activeSubPane, 1);
    // A sub pane exists by now, so RSI replaces MACD in the active one and adds no third.
    chart->ApplyIndicator("RSI", true);
    EXPECT_EQ(Chain(chart->panes[1]), "RSI");

    // BAR takes K's place at the head of the chain, and the MA behind it is kept.
    chart->ApplyIndicator("BAR", true);
    EXPECT_EQ(Chain(chart->panes[0]), "BAR,MA");
    chart->ApplyIndicator("NOSUCH", true);
    EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates >= updates + 5; }));
}

TEST_F(TechChart, ParameterSyncFollowsThePeriod) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    // Opened on period 4, so that the message's period can match it or not.
    TTechForm* chart = Open(Ref(kStock, 0), 4, &record);
    struct Case {
        LPARAM period;
        bool reloads;
    };
    // The lParam names the period whose parameters changed: 8 is another period and is ignored, 4
    // is the chart's own, and 0 addresses every period.
    for (auto c : std::vector<Case>{{8, false}, {4, true}, {0, true}}) {
        const uint32_t renders = Renders(chart);
        SendMessageA(chart->GetHandle(), WM_KLINE_SYNC, 0, c.period);
        EXPECT_EQ(Renders(chart) > renders, c.reloads) << c.period;
    }
}

TEST_F(TechChart, ParameterEntriesThatChangeNothingSaveNothing) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    chart->N3Click(chart->N3);  // nothing selected
    // With nothing selected the command ends with this message, before any dialog.
    EXPECT_EQ(boxes.LastText(), Utf8(u8"请先选中要修改参数的指标。  "));
    chart->panes[1]->selected = 1;
    const double first = chart->panes[1]->params[0].value;
    const double maximum = chart->panes[1]->params[0].maximum;
    struct Case {
        std::string typed;
        bool changes;
    };
    // The unchanged value, one above the maximum, and a valid new value. The changing case stands
    // last, so the other two run against the same parameter.
    for (const Case& c : std::vector<Case>{{std::to_string(int(first)), false},
                                           {std::to_string(int(maximum) + 1), false},
                                           {std::to_string(int(first) + 1), true}}) {
        boxes.AnswerAllWith(IDYES);  // the dialog's out-of-range question: keep the typed value
        SetModalFormResponder([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TIndexParamDlg*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            forminput::TypeInto(dialog->Edits[0], c.typed);
            return mrOk;
        });
        const uint32_t renders = Renders(chart);
        chart->N3Click(chart->N3);
        MSG msg;
        // The message is posted to the host window and taken out here, so that it can't be counted
        // again in the next round.
        const bool sent = PeekMessageA(&msg, host.GetHandle(), WM_KLINE_SYNC, WM_KLINE_SYNC, PM_REMOVE) != 0;
        EXPECT_EQ(sent, c.changes) << c.typed;
        EXPECT_EQ(Renders(chart) > renders, c.changes) << c.typed;
        if (sent) {
            // The message names the sending chart and its period.
            EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(chart));
            EXPECT_EQ(msg.lParam, 8);
        }
    }
    // Only the last entry was stored; the one above the maximum was neither kept nor cut down to
    // it.
    EXPECT_DOUBLE_EQ(chart->panes[1]->params[0].value, first + 1);
}

TEST_F(TechChart, AFormulaEditOfAFixedIndicatorIsRefused) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    MessageBoxes boxes;
    // One answer for each of the two boxes that follow.
    boxes.Answer(IDOK).Answer(IDOK);
    chart->F1Click(chart->F1);
    EXPECT_EQ(boxes.LastText(), Utf8(u8"请先选中要修改的指标。  "));
    // K heads pane 0 and can't be edited; the refusal names it.
    chart->panes[0]->selected = 1;
    chart->F1Click(chart->F1);
    EXPECT_EQ(boxes.LastText(), Utf8(u8"指标 K 不可修改。  "));
}

TEST_F(TechChart, EditedIndicatorsReloadByName) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    // Set to zero by hand, because a recomputation of unchanged bars would otherwise leave the
    // same 300 and prove nothing.
    chart->panes[1]->computedCount = 0;
    const uint32_t renders = Renders(chart);
    // In lower case on purpose: the name is matched without regard to case.
    char name[16] = "macd";
    // The name travels as a pointer to a local buffer, which works because SendMessage returns
    // only after the chart has handled it.
    SendMessageA(chart->GetHandle(), WM_INDEX_RELOAD, reinterpret_cast<WPARAM>(name), 0);
    EXPECT_EQ(chart->panes[1]->computedCount, 300u);
    EXPECT_GT(Renders(chart), renders);
    const uint32_t after = Renders(chart);
    strcpy(name, "KDJ");
    SendMessageA(chart->GetHandle(), WM_INDEX_RELOAD, reinterpret_cast<WPARAM>(name), 0);
    // KDJ is in none of the panes, so nothing is drawn.
    EXPECT_EQ(Renders(chart), after);
}

TEST_F(TechChart, Subscription) {
    ASSERT_TRUE(ready);
    // The big-volume settings are in place before the chart opens, since they decide whether it
    // takes the deal series.
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BVEnabled", 1);
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BigVol", 5);
    MVCDATA_16 record = Record(1, {"K"});
    record.overlayContracts[0].Set(Ref(kIndexFutures, 0));
    record.overlayContracts[1].Set(Ref(kStock, 0));  // the chart's own contract: listed once
    record.overlayContracts[2].SetNone();
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_NE(chart->dealsAgent, -1);
    EXPECT_NE(chart->recentDealsAgent, -1);
    EXPECT_NE(chart->trendAgent, -1);
    EXPECT_NE(chart->overlays->agent1, -1);

    EArray<STKMS> list;
    chart->CollectStocks(&list);
    ASSERT_EQ(list.GetCount(), 2);
    // The chart's own contract comes first, then the overlays.
    EXPECT_TRUE(list.GetAt(0) == STKMS(Ref(kStock, 0)));
    EXPECT_TRUE(list.GetAt(1) == STKMS(Ref(kIndexFutures, 0)));

    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BVEnabled", 0);
    // Changing the setting alone releases nothing; the subscription has to be made again.
    EXPECT_TRUE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentTicks));
    chart->SubscribeData(0, true);
    EXPECT_EQ(chart->dealsAgent, -1);
    EXPECT_FALSE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentTicks));

    // An extended code, upper-cased, is the text handed to the formula engine.
    TMarketData* market = GetMarket(kStock);
    // One row for each share of the stock market, found by the contract's index; the second share
    // has no extended code.
    static char extra[2][21] = {"sh600000x", ""};
    market->extraCodes = extra;
    chart->SubscribeData(0, false);
    EXPECT_STREQ(chart->contractText, "SH600000X");
    // Reset so that the market does not go on using the test's array.
    market->extraCodes = nullptr;
}

TEST_F(TechChart, AMarketReloadThatRenumberedFindsTheContractByCode) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 1), 8);
    EXPECT_STREQ(chart->codeCopy, "600001");
    // The two shares change places, so 600001 moves from index 1 to index 0.
    markets.NameTable("sh", {{"600001", "邯郸钢铁", 0}, {"600000", "浦发银行", 0}});
    ASSERT_TRUE(markets.Init());
    chart->AfterMarketReload();
    // The chart finds its contract through the code it had copied; the old index 1 would now point
    // at 600000.
    EXPECT_EQ(chart->attr.contract.Get().index, 0);
    EXPECT_STREQ(GetNameItem(chart->attr.contract.Get())->code, "600001");
    // 600001 has no day file. The 300 bars of 600000 here would mean the chart had followed the
    // index.
    EXPECT_EQ(chart->barCount, 0u);
}

TEST_F(TechChart, NoMemoryForTheBarsShowsTheErrorAndNoBars) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    // Without a buffer BuildBarSeries has to allocate one, which is where the fault strikes. The
    // pointer is cleared so that the freed memory is not used again.
    GuardedFree(chart->bars);
    chart->bars = nullptr;
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    {
        // The fault lasts only for this block, so the second attempt below can succeed.
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(chart->BuildBarSeries(false, false, 2));
    }
    EXPECT_EQ(boxes.LastText(), Utf8(u8"内存不足，无法显示指标。  "));
    // The failure is reported once, not for every pane or buffer.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(chart->barCount, 0u);
    // The failed attempt must leave the chart in a state from which the same call builds all bars
    // again.
    EXPECT_TRUE(chart->BuildBarSeries(false, false, 2));
    EXPECT_EQ(chart->barCount, 300u);
}

TEST_F(TechChart, ClosingReleasesAgentsAndBuffers) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    // Makes sure there is a subscription to lose; otherwise the checks after the close would prove
    // nothing.
    ASSERT_TRUE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentDayBars));
    TCloseAction action = caNone;
    // Calling the handler directly keeps the chart object alive: caFree only asks for its release,
    // so the fields can still be read below.
    chart->FormClose(chart, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(chart->barAgent, -1);
    EXPECT_EQ(chart->bars, nullptr);
    EXPECT_EQ(chart->panes[0], nullptr);
    EXPECT_FALSE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentDayBars));
    EXPECT_FALSE(TakesSeries(chart->GetHandle(), Ref(kStock, 0), kAgentTrend));
}

}  // namespace
}  // namespace vxtest
