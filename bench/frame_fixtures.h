#pragma once
// What the shown main frame's benchmarks share: a runtime tree with one index futures market of 3 x 10 contracts,
// the shipped settings and the generated skins, a block of those contracts, and the frame shown past its login
// with the quote strip in three columns over the block.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "analytics/data_center.h"
#include "bench/bench_tree.h"
#include "bench/login_form_pass.h"
#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "tests/shared/test_frame.h"
#include "trading/trader_api.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "win32/win32.h"

namespace bench {

namespace fs = std::filesystem;

constexpr int kColumns = 3;
constexpr int kRows = 10;
constexpr int kCards = kColumns * kRows;

// The market tree with the shipped settings beside it (its own market table kept), the skins in the program
// folder and the user folder made the process's.
class FrameMarket {
  public:
    // instruments: the market's contracts; the strip's block holds the first kCards of them.
    explicit FrameMarket(int instruments = kCards) : tree_({bench::IndexFutures(std::max(instruments, kCards))}) {
        if (!tree_.Made()) return;
        std::error_code ec;
        fs::copy(VX_PROJECT_ROOT "/dist/cfg", tree_.Root() / "vexa/cfg",
                 fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        fs::copy(VX_GENERATED_SKINS, tree_.Root() / "vexa/program/skin", fs::copy_options::recursive, ec);
        fs::create_directories(tree_.Root() / "VexaUser", ec);
        if (ec) return;
        snprintf(savedUser_, sizeof savedUser_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree_.Root().c_str());
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        if (!InitMarkets(1, nullptr)) return;
        TMarketData* market = GetMarket(0);
        market->marketState = kMarketRunning;
        for (int i = 0; i < market->instrumentCount; ++i) {
            QuoteRecord& q = market->quotes[i];
            q.prevClose = q.prevSettlement = 3500000;
            q.open = q.high = q.low = q.last = 3500000;
        }
        memset(&block_, 0, sizeof block_);
        strcpy(block_.name, "strip");
        block_.blockId = 900;
        members_.resize(kCards);
        for (int i = 0; i < kCards; ++i) {
            memset(&members_[size_t(i)], 0, sizeof members_[size_t(i)]);
            members_[size_t(i)].market = 0;
            members_[size_t(i)].index = int16_t(i);
        }
        block_.members = members_.data();
        block_.memberCount = kCards;
        ok_ = true;
    }
    ~FrameMarket() {
        if (ok_ || savedUser_[0]) snprintf(UserPath, sizeof UserPath, "%s", savedUser_);
    }
    FrameMarket(const FrameMarket&) = delete;
    FrameMarket& operator=(const FrameMarket&) = delete;

    bool Ok() const { return ok_; }
    BlockRecord* Block() { return &block_; }

  private:
    bench::Tree tree_;
    bool ok_ = false;
    BlockRecord block_;
    std::vector<BLKSTKPTR> members_;
    char savedUser_[sizeof UserPath] = {};
};

// The frame shown past its login, tall enough for ten rows of cards, the strip in three columns over the block.
class ShownFrame {
  public:
    explicit ShownFrame(BlockRecord* block) {
        bench::PassLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->WindowState = wsNormal;
        frame_->Show();
        frame_->SetBounds(0, 0, 1600, 1200);
        frame_->StripBlock = block;
        frame_->StripBlockId = block->blockId;
        if (!frame_->DrawGrid1->Visible) frame_->Q1->Click();
        frame_->MeasureQuoteStrip();
        frame_->DrawGrid1->ColCount = kColumns;
        frame_->ResizeQuoteStrip(true);
        Application->ProcessMessages();
    }
    ~ShownFrame() {
        frame_->StripBlock = nullptr;
        CloseTestFrame(frame_, false);
        bench::StopAnsweringForms();
        ESockWnd::DeleteShared();
        DataCenter::FreeInstance();
    }
    ShownFrame(const ShownFrame&) = delete;
    ShownFrame& operator=(const ShownFrame&) = delete;

    TMFrame* operator->() const { return frame_; }
    bool StripHoldsEveryCard() const {
        return frame_->DrawGrid1->Visible && frame_->DrawGrid1->ColCount == kColumns &&
               frame_->DrawGrid1->RowCount >= kRows;
    }

  private:
    TMFrame* frame_ = nullptr;
};

// A bound trading library as far as the trading area asks: showing it needs TradeInitialize, the layout's store
// and the order panel the investor.
inline void BindStandInLibrary() {
    TraderApi = {};
    TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
    TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) { return 0; };
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        strcpy(id, "8001");
        return 0;
    };
}

}  // namespace bench
