// A T-board made as the page makes it, under a host form standing in for the main window (its subscription posts
// counted, the order-panel links recorded), over a dce series of 40 strikes: 2000 to 3950 by 50, the lowest with a
// put only and the highest with a call only, a second expiry of two strikes, and a second underlying of two expiries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/msg_draw_grid.h"
#include "controls/xp_combo_box.h"
#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "net/ranking_delivery.h"
#include "options/tboard_table_defs.h"
#include "options/tboard_view.h"
#include "testing/harness.h"
#include "tests/shared/options_fixture.h"
#include "tests/shared/scoped_color_scheme.h"
#include "views/contract_step_list.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "tests/shared/view_services_fake.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace vxtest {

class TBoardHost : public TForm {
  public:
    TBoardHost() : TForm(nullptr) { SetBorderStyle(bsNone); }
    int subscriptionUpdates = 0;
    // The charts asked for: kind, contract, and the step list's contracts from the current one.
    struct Opened {
        ViewKind kind;
        uint32_t contract;
        std::vector<uint32_t> steps;
        int32_t index;
    };
    std::vector<Opened> opened;

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_UPDATE_SUBSCRIPTION) ++subscriptionUpdates;
        // A page record to open: taken over as the frame takes it.
        if (m.Msg == WM_QUOTE_EVENT && m.WParam == 0 && m.LParam) {
            auto* record = reinterpret_cast<VIEW_ATTR_15*>(m.LParam);
            Opened o{record->kind, record->contract.Get().ToInt(), {}, record->StepIndex()};
            if (ContractStepList* list = FindContractStepList(record->StepListId()))
                for (int i = 0; i < list->Count; ++i) o.steps.push_back(list->Items[i].ToInt());
            opened.push_back(o);
            if (record->StepListId()) {
                AddStepListRef(record->StepListId());
                ReleaseStepList(record->StepListId());
            }
            GuardedFree(record);
            return;
        }
        TForm::WndProc(m);
    }
};

class TBoardView : public OptionTable {
  protected:
    // With index options, market 2 is cffex with the 40 strikes of IO2601 (3000 to 4950 by 50, all with call and
    // put, priced in tenths) over 沪深300 (priced in hundredths).
    explicit TBoardView(bool indexOptions = false)
        : OptionTable(indexOptions ? WithIndexOptions() : Markets()), services(&host) {
        if (indexOptions) {
            Contracts("sse", {{"000300", "沪深300", 0, "", 100, 2}});
            std::vector<Contract> cffex = {{"IF2601", "沪深2601", 0, "IF2601", 10, 1}};
            for (int k = 0; k < 40; ++k) {
                char code[32];
                for (char side : {'C', 'P'}) {
                    snprintf(code, sizeof code, "IO2601-%c-%d", side, 3000 + 50 * k);
                    cffex.push_back({code, "", 1, code, 10, 1});
                }
            }
            Contracts("cffex", cffex);
        }
        std::vector<Contract> dce = {{"m1707", "豆粕1707", 0, "m1707"}};
        for (int k = 0; k < 40; ++k) {
            const int strike = 2000 + 50 * k;
            char code[32];
            if (k != 0) {
                snprintf(code, sizeof code, "m1707-C-%d", strike);
                dce.push_back({code, "", 1, code});
            }
            if (k != 39) {
                snprintf(code, sizeof code, "m1707-P-%d", strike);
                dce.push_back({code, "", 1, code});
            }
        }
        for (const char* code : {"m1709", "m1709-C-3000", "m1709-P-3000", "m1709-C-3100"})
            dce.push_back({code, code[5] ? "" : "豆粕1709", uint8_t(code[5] ? 1 : 0), code});
        // A second underlying, listed after 豆粕: two strikes on its nearer month, one on the later.
        for (const char* code : {"y1707", "y1707-C-6000", "y1707-P-6000", "y1707-C-6100", "y1709", "y1709-C-6000"})
            dce.push_back({code,
                           code[5]          ? ""
                           : code[4] == '7' ? "豆油1707"
                                            : "豆油1709",
                           uint8_t(code[5] ? 1 : 0), code});
        Contracts("dce", dce);
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
        FreeOptionTableDefs();
        EXPECT_TRUE(SetPrivateTempFolder());
        // The scheme's name, digit and title fonts at 12 pixels.
        for (int f : {11, 12, 16}) ColorScheme.fonts[f].height = 12;
        SetViewServices(&services);
        host.SetBounds(0, 0, 900, 500);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        RegisterOptionTBoard();
    }
    ~TBoardView() override {
        delete view;
        delete page;
        SetViewServices(nullptr);
        RegisterViewClass(ViewKind::OptionTBoard, nullptr);
        FreeOptionTableDefs();
        TempFolder[0] = '\0';
    }
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}),
                OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}})};
    }
    static std::vector<MarketSetup> WithIndexOptions() {
        std::vector<MarketSetup> markets = Markets();
        std::vector<SessionSetup> day = {{930, 1130}, {1300, 1500}};
        markets.push_back(OptionMarket(2300, 1, "cffex", {{100, "IF", day}, {112, "IO", day}}));
        return markets;
    }
    // The view made through the factory's class for the kind, on the contract, sized and shown as the page does.
    TReportTStl* Make(const STKPTR& contract, int width = 800, int height = 400, bool show = true) {
        VIEW_ATTR_15 saved;
        InitViewAttr(ViewKind::OptionTBoard, saved);
        saved.contract.Set(contract);
        ViewConstructor make = ViewClassOf(ViewKind::OptionTBoard);
        EXPECT_NE(make, nullptr);
        if (!make) return nullptr;
        view = static_cast<TReportTStl*>(make(page, 0, &saved, &cell, &history, nullptr));
        view->SetBounds(0, 0, width, height);
        view->Show();
        if (show) SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        return view;
    }
    std::string CurrentCode() const { return CodeOf(GetNameItem(view->attr.contract.Get())); }
    // The code of a row's side as the grid shows it, "" when the row has none.
    std::string SideCode(int gridRow, int side) const {
        const TStlStk* row = view->Chain.GridRow(gridRow);
        if (!row || !(side == kCallSide ? row->CallPresent : row->PutPresent)) return "";
        return CodeOf(GetNameItem(SideContract(side == kCallSide ? row->Call : row->Put)));
    }
    // A ranking reply file in the private temporary folder, delivered to the view as reply number 77.
    void Deliver(const std::string& records, int requestId) {
        tree.Tree().WriteFile("VexaUser/temp/77.tmp", records);
        SendMessageA(view->GetHandle(), WM_SORT_RESULT, 77, LPARAM(requestId));
        EXPECT_FALSE(tree.Tree().Exists("VexaUser/temp/77.tmp")) << "the reply file goes in every case";
    }

    ScopedColorScheme savedScheme;
    TBoardHost host;
    RecordingViewServices services;
    MVCDATA_16 cell{};
    EArray<VIEW_ATTR_15> history{20};
    TMultiViewMain* page = nullptr;
    TReportTStl* view = nullptr;
};

}  // namespace vxtest
